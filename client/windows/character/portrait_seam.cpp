// The three portrait operations the component head test replaces with recorders: making a
// character's slot, giving it back and drawing it (see portraits.h).
// Link seam: kept out of the unity batches, so a test's own definitions are the only ones linked.

#include <cstring>

#include "client/tables/rules.h"
#include "client/windows/character/portrait_table.h"
#include "client/windows/character/portraits.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_bank.h"

using namespace portrait_detail;

// Makes, gives back and draws character portraits held in the shared slot table. A new slot takes
// its built-in or NPC face first and the character id next, because the custom picture's cache
// path and server request are built from that id. Only then is a custom picture looked for, and it
// needs a non-zero stamp, permission and a player id. Giving a slot back clears canvas and id,
// which makes it free for reuse, and drawing skips a slot whose id is 0.
PortraitSlot* Win_Face_GetPortraitShape(std::int32_t serverId, const void* record) {
  if (record == nullptr) return nullptr;
  const RecordFields f = ReadRecord(record);
  PortraitSlot* handle = nullptr;
  PortraitSlot* slot = StartSlot(serverId, f, &handle);
  if (slot == nullptr) return nullptr;
  slot->stamp = f.stamp;
  if (f.npcFace == 0 || Tbl_IsPlayerId(f.id) != 0) {
    Win_Face_SetBuiltinFace(handle, f.characterClass, f.sex);
  } else {
    slot->builtinShape = Win_Face_GetNpcPortraitShape(f.npcFace);
  }
  slot->characterId = f.id;
  if (slot->stamp == 0) return handle;
  if (Win_Face_AllowCustomPortrait(f.id) == 0) {
    slot->stamp = 0;
    return handle;
  }
  if (Tbl_IsPlayerId(f.id) != 0) LoadCustom(slot, handle);
  return handle;
}

void Win_Face_ReleasePortrait(PortraitSlot* value) {
  PortraitSlot* slot = Resolve(value);
  if (slot == nullptr) return;
  slot->canvas.reset();
  slot->keep = 0;
  slot->characterId = 0;
  slot->flags = 0;
  // The freed index may lie below the hint, and allocation starts at the hint, so without this the
  // slot would not be found again.
  LowerHint(Win_Face_HandleOf(value) & 0xFFFFu);
}

void Win_Face_DrawPortraitEx(PortraitSlot* value, std::int32_t x, std::int32_t y, std::uint32_t flags, std::int32_t level,
                             std::int32_t plane, std::int32_t zoomX, std::int32_t zoomY, std::int32_t clipX1,
                             std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2) {
  PortraitSlot* slot = Resolve(value);
  if (slot == nullptr || slot->characterId == 0) return;
  DrawCommand& d = g_faces.draw;
  d = DrawCommand{};
  d.flags = flags;
  d.x = x;
  d.y = y;
  d.plane = plane;
  d.colour = static_cast<std::uint32_t>(level);
  d.zoomX = zoomX;
  d.zoomY = zoomY;
  d.clipX1 = clipX1;
  d.clipY1 = clipY1;
  d.clipX2 = clipX2;
  d.clipY2 = clipY2;
  if (slot->canvas) {
    const std::uint8_t layout = DisplayLayout();
    // The display's 16-bit layout can change after the picture was stored, so the canvas is
    // converted in place once and its new layout noted.
    if (slot->layout != layout) {
      if (layout == 1) To555(CanvasPixels(*slot)); else To565(CanvasPixels(*slot));
      slot->layout = layout;
    }
    d.shape = reinterpret_cast<const ShapeImage*>(slot->canvas.get());
  } else if (slot->builtinShape != 0 && slot->builtinShape != -1) {
    d.shape = Shape_GetData(slot->builtinShape);
  }
  if (d.shape != nullptr) Gfx_AddDrawCommand(&d);
}
