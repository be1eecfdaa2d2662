// The drag-and-drop state (see drag_state.h).

#include "client/world/drag_state.h"

#include <cstdio>
#include <cstring>

#include "client/shell/input_state.h"
#include "client/tables/magic_table.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Holds the single record of what is on the cursor and answers for its name, picture and identity.
// Hud_BeginDrag fills it and builds the name before calling the link hook; windows then query it,
// reduce its count or clear it. A kind of 0 means nothing is held, whatever the other fields still
// contain. The drawing call looks the shape up afresh from kind and id each time.
DragState g_drag;

void CopyName(const char* text) {
  std::memset(g_drag.name, 0, sizeof g_drag.name);
  if (text == nullptr) return;
  // Cut on a character boundary: a lead byte never stands alone at the end.
  std::size_t n = 0;
  // One byte is kept for the terminator, so 31 are usable. With 30 taken, a two-byte character
  // would need 32 and the copy stops at 30.
  const std::size_t cap = sizeof g_drag.name - 1;
  while (text[n] != '\0') {
    // A lead byte right before the terminator counts as one byte, so the loop cannot step over the
    // end of the text.
    const bool lead = static_cast<unsigned char>(text[n]) >= 0x81 && text[n + 1] != '\0';
    const std::size_t width = lead ? 2 : 1;
    if (n + width > cap) break;
    n += width;
  }
  std::memcpy(g_drag.name, text, n);
}

void RebuildName() {
  if (g_drag.kind & kDragItem) {
    // 16 bytes fit even the longest int: "Item", eleven characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "Item%04d", static_cast<int>(g_drag.id));
    CopyName(text);
  } else if (g_drag.kind & kDragSkill) {
    CopyName(Tbl_GetMagicNameText(g_drag.id));
  } else {
    CopyName(nullptr);
  }
}

}  // namespace

void Hud_BeginDrag(std::int32_t kind, std::int32_t source, std::int32_t slot, std::int32_t id, std::int32_t extra) {
  g_drag.kind = static_cast<std::uint32_t>(kind);
  g_drag.source = static_cast<std::uint32_t>(source);
  g_drag.slot = slot;
  g_drag.id = id;
  g_drag.extra = extra;
  // The hook takes no arguments, so the record must be complete before it runs. Options are not
  // set here and keep their bits.
  RebuildName();
  Form_LinkDraggedItem();
}

void Hud_ClearDrag() {
  // Source, slot, extra and name keep their old values, so test the kind before reading them.
  g_drag.kind = 0;
  g_drag.id = 0;
  g_drag.options = 0;
}

void Hud_SetDragOptions(std::uint32_t bits) { g_drag.options = bits; }
std::uint32_t Hud_GetDragOptions() { return g_drag.options; }

void Hud_ReduceDragExtra(std::int32_t amount) {
  // Taking 2 from 5 leaves 3 held; taking 5 or more ends the drag.
  g_drag.extra -= amount;
  if (g_drag.extra > 0) RebuildName();
  else Hud_ClearDrag();
}

std::int32_t Hud_GetDragKind() { return static_cast<std::int32_t>(g_drag.kind); }
std::int32_t Hud_GetDragSource() { return static_cast<std::int32_t>(g_drag.source); }
std::int32_t Hud_GetDragSlot() { return g_drag.slot; }
std::int32_t Hud_GetDragId() { return g_drag.id; }
std::int32_t Hud_GetDragExtra() { return g_drag.extra; }
const DragState& Hud_GetDragState() { return g_drag; }

bool Hud_IsDragMatch(std::int32_t kind, std::int32_t source, std::int32_t slot, std::int32_t id) {
  return g_drag.kind == static_cast<std::uint32_t>(kind) && g_drag.source == static_cast<std::uint32_t>(source) &&
         g_drag.slot == slot && g_drag.id == id;
}

std::int32_t Hud_GetDragShape(std::int32_t* xOffset, std::int32_t* yOffset) {
  *xOffset = *yOffset = 0;
  std::int32_t shape = -1;
  // The cases compare the whole low half, so combined bits match none. A bag item taken up for use
  // has no case either and yields -1.
  switch (g_drag.kind & 0xFFFFu) {
    case kDragItem:
    case kDragItemB:
    case kDragItemC: shape = ItemText_GetItemShape(g_drag.id); break;
    case kDragSkill: shape = ItemText_GetMagicShape(g_drag.id); break;
    // A raw shape returns early, with both offsets 0 and no centring.
    case kDragShape: return g_drag.id;
    case kDragSymbol: shape = Win_AltKey_SymbolShape(g_drag.id); break;
    case kDragNpcFace: shape = Win_Face_GetNpcPortraitShape(g_drag.id); break;
    case kDragFace: {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Face\\%03d.shp", static_cast<int>(g_drag.id));
      shape = Shape_LookupName(name);
      break;
    }
    default: return -1;
  }
  if (shape < 0) return -1;
  std::int32_t hotX = 0, hotY = 0, width = 0, height = 0;
  // A hot spot of 10 in a width of 32 gives an x offset of -6. If the lookup fails, the offsets
  // stay 0.
  if (Shape_GetInfo(shape, &hotX, &hotY, &width, &height)) {
    *xOffset = hotX - width / 2;
    *yOffset = hotY - height / 2;
  }
  return shape;
}

std::int32_t Hud_DrawDragShape(std::int32_t plane) {
  if (g_drag.kind == 0) return 0;
  std::int32_t dx = 0, dy = 0;
  const std::int32_t shape = Hud_GetDragShape(&dx, &dy);
  // A held thing without a shape draws nothing, yet the result is still 1.
  if (shape >= 0) Gfx_DrawShape(0, g_InputState.mouseX + dx, g_InputState.mouseY + dy, shape, plane, 0);
  return 1;
}

std::int32_t Hud_IsDragging() { return g_drag.kind != 0 ? 1 : 0; }
void Hud_DropDrag() { Hud_ClearDrag(); }
void Hud_ResetDrag() { g_drag = DragState{}; }
