// The HUD's party and soldier frames (see hud_frames.h).

#include "client/itemtext/soldier_text.h"
#include "client/world/hud_frames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#include "client/itemtext/label_boxes.h"
#include "client/itemtext/text_tips.h"
#include "client/itemtext/tip_cache.h"
#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/window_elements.h"
#include "client/shell/upper_hooks.h"
#include "client/script/script_host.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/cooldowns.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_objects.h"
#include "client/world/character_table.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_objects.h"
#include "client/world/hud_status_icons.h"
#include "client/world/minimap.h"
#include "client/world/player_view.h"
#include "client/tables/safe_format.h"
#include "client/world/status_bar.h"
#include "client/world/world_cursor.h"
#include "engine/draw/draw_command.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"

// Draws the party members' and soldiers' frames on the HUD, handles the mouse over them, and
// offers the text tips and small icons other HUD code can use. Hud_CreateMemberFrames makes one
// object per place and stores the place number in it; RunFrame then switches an object to draw
// calls on its first frame and draws it on each draw pass. The draw functions read the game state
// anew every time and keep only lookups: party portraits in a module table that owns them, a
// soldier's object handle and portrait shape in the frame object's own data words. Hovering is
// tested while drawing, so tips, clicks and the armed skill's target all come out of the draw
// pass.
struct PortraitSlot;
PortraitSlot* Win_Face_GetPortraitShape(std::int32_t serverId, const void* characterRecord);
void Win_Face_ReleasePortrait(PortraitSlot* slot);
void Win_Face_DrawPortrait(PortraitSlot* portrait, std::int32_t x, std::int32_t y, std::uint32_t flags,
                           std::int32_t value, std::int32_t plane);
void Win_Soldier_RequestStore(std::int32_t slot);

namespace {

constexpr std::int32_t kCreatePlane = 397;
constexpr std::uint32_t kDim = kDrawHalfTint;
constexpr std::uint32_t kLeftDown = 0x10000u, kRightDown = 0x20000u;
constexpr std::int32_t kDotColour = 0x02BB;
// The tips' box is pale yellow: their text is in the palette's black (9), not white.
constexpr std::uint32_t kTipTextColour = 9;

// The frames' words: the slot they show, and the soldier frame's cached object handle,
// portrait code and shape.
constexpr int kSlotWord = 0, kHandleWord = 1, kCodeWord = 2, kShapeWord = 3;

// The portrait is owned here until Release gives it back. A nonzero memberId with a null slot
// means the lookup gave nothing for that member; it is not repeated until the id changes.
struct PartyPortrait {
  PortraitSlot* slot = nullptr;
  std::int32_t memberId = 0;
};
// Indexed by party place, not by member: when members move up a place, the id check in
// DrawPartyFrame reloads the portrait.
std::array<PartyPortrait, kPartyFrames> g_portraits;
bool g_portraitsCleared = false;  // the first world entry of the process clears them

// Resetting the entry after the release makes a second call harmless and forces a new lookup at
// the next draw.
void Release(PartyPortrait& p) {
  if (p.slot != nullptr) Win_Face_ReleasePortrait(p.slot);
  p = PartyPortrait{};
}

// The shape clipped to `percent` of its width from the left.
void HudFramesDrawBar(const char* name, std::int32_t x, std::int32_t y, std::int32_t fullWidth, std::int32_t percent) {
  const ShapeId shape = Shape_LookupName(name);
  if (shape < 0) return;
  // Multiplying before dividing keeps the fraction: a width of 50 at 33 percent gives 16. The
  // percentages come from raw bytes that may exceed 100, hence the clamp.
  const std::int32_t w = fullWidth * std::clamp(percent, 0, 100) / 100;
  if (w <= 0) return;
  Native_DrawSprite(kDrawOwnClip, x, y, shape, kHudFramePlane, 0, 0x10000, 0x10000, x, y, x + w, y + 16);
}

// Answers 0 when there is no object, no record or no tint, and callers take 0 as "draw untinted".
// Only the low six state bits choose the tint.
std::uint32_t TintOf(SceneObject* character) {
  const WorldCharacter* r = character != nullptr ? World_GetCharacterInfo(character) : nullptr;
  if (r == nullptr) return 0;
  return World_CharacterTint(r->stateFlags & 0x3Fu, 0) & 0xFFFFu;
}

void DrawPartyFrame(SceneObject* o) {
  GameState* gs = State_GetGameState();
  const std::int32_t slot = o->data[kSlotWord];
  if (gs == nullptr || slot < 0 || slot >= kPartyFrames) return;
  // Layout used here: id at byte 0, name at 4, health percent at 23 and mana percent at 24.
  const std::uint8_t* entry = gs->party[slot];
  const std::int32_t id = static_cast<std::int32_t>(LoadLe32(entry));
  PartyPortrait& p = g_portraits[static_cast<std::size_t>(slot)];
  // An empty place draws nothing, but the portrait of a member who has left must still be given
  // back.
  if (id == 0) {
    Release(p);
    return;
  }
  // Portraits are looked up only when the place's id changes, not at every draw. The lookup gets a
  // zeroed record with just id and name; at most 15 name bytes are copied, so a terminating zero
  // remains.
  if (p.memberId != id) {
    Release(p);
    WorldCharacter member{};
    member.id = id;
    std::memcpy(member.name, entry + 4, std::min(sizeof member.name - 1, std::size_t{15}));
    p.slot = Win_Face_GetPortraitShape(g_UpperHooks.loginServerId(), &member);
    p.memberId = id;
  }
  SceneObject* character = Obj_FromHandle(gs->partyHandles[slot]);
  // A handle that no longer leads to an object is dropped, so the member counts as out of sight
  // from here on.
  if (character == nullptr) gs->partyHandles[slot] = 0;
  const std::int32_t x = o->x, y = o->y;
  std::uint32_t portraitFlags = 0, portraitValue = 0;
  // Three cases: a member with an object here gets its state tint; one without an object but on
  // the own map at a known position gets a minimap dot and an undimmed portrait; any other is
  // dimmed.
  if (character != nullptr) {
    portraitValue = TintOf(character);
    if (portraitValue != 0) portraitFlags = kDim;
  } else if (static_cast<std::int32_t>(gs->partyMaps[slot]) == State_GetOwnMap() &&
             gs->partyPositions[slot][0] != party_block::kUnknownX) {
    Minimap_AddDot(gs->partyPositions[slot][0], gs->partyPositions[slot][1], kDotColour, 4, 4, 2);
    const ShapeId digits = Shape_LookupName("Shape\\Menu\\s0.SHP");
    // Marks count from 1: the first place takes member 1 of the digit series.
    if (digits >= 0) Minimap_DrawMarkShape(1, 5, Shape_SeriesMember(digits, slot + 1));
  } else {
    portraitFlags = kDim;
  }
  const ShapeId frame = Shape_LookupName(kPartyFramePicture);
  if (frame >= 0) Gfx_DrawShape(0, x, y, frame, kHudFramePlane, 0);
  if (p.slot != nullptr) Win_Face_DrawPortrait(p.slot, x + 1, y + 1, portraitFlags, static_cast<std::int32_t>(portraitValue), kHudFramePlane);
  HudFramesDrawBar(kPartyHpBar, x, y + 62, kPartyFrameWidth, entry[23]);
  HudFramesDrawBar(kPartyMpBar, x, y + 66, kPartyFrameWidth, entry[24]);
  Hud_DrawMemberStatusIcons(character, o, nullptr);
  // Everything below is for the hovered frame only. The test also makes this member the armed
  // skill's target where the skill allows it.
  if (!Hud_IsFrameHovered(x, y, kPartyFrameWidth, kPartyFrameHeight, id, 0)) return;
  char text[512];
  ItemText_BuildMemberText(text, entry, gs, slot, sizeof text);
  ItemText_DrawLabelBox(1, 0, x + kPartyFrameWidth / 2, y + kPartyFrameHeight + 4, text, kTipPlane, kTipTextColour);
  if (g_InputState.mouse & kRightDown) {
    const char* name = reinterpret_cast<const char*>(entry + 4);
    // The buffer is zeroed and at most 19 bytes are copied, so the name is terminated even if the
    // entry's own is not.
    char bounded[20] = {};
    std::memcpy(bounded, name, strnlen(name, sizeof bounded - 1));
    // The flag is 1 when partySwitch holds the player's own id. The separate test for nonzero
    // keeps an unset partySwitch from matching a player id of 0.
    Menu_OpenPartyMemberMenu(g_InputState.mouseX, g_InputState.mouseY, id,
                             gs->partySwitch != 0 && gs->partySwitch == World_GetPlayerId() ? 1 : 0, bounded);
  }
}

// The soldier's object, found again by its id when the cached handle no longer shows it.
SceneObject* SoldierObject(SceneObject* o, std::int32_t soldierId) {
  if (soldierId == 0) return nullptr;
  // A live handle is not proof enough, because its object may show another character by now; the
  // record's id decides. If the search fails too, 0 is stored and the search runs again at the
  // next draw.
  SceneObject* c = Obj_FromHandle(static_cast<ObjectHandle>(o->data[kHandleWord]));
  const WorldCharacter* r = c != nullptr ? World_GetCharacterInfo(c) : nullptr;
  if (r != nullptr && r->id == soldierId) return c;
  c = World_FindCharacterObject(soldierId);
  o->data[kHandleWord] = c != nullptr ? static_cast<std::int32_t>(Obj_GetHandle(c)) : 0;
  return c;
}

// A soldier with an item code at byte 41 takes its character code from that item's useMagicId;
// otherwise the code is at byte 72. An item code without a table record gives 0.
std::int32_t SoldierCharacterCode(const std::uint8_t* rec) {
  const std::int32_t card = LoadLe16(rec + 41);
  if (card != 0) {
    const ItemRecord* item = Tbl_GetItemRecord(card);
    return item != nullptr ? item->useMagicId : 0;
  }
  return LoadLe16(rec + 72);
}

// Takes only an item (kind 1) dragged from source 1. The drag ends whether the item is used or
// held back by its cooldown, so later draws with the button still down cannot use it twice. The
// soldier's id is the target; the point is 0, 0 when the soldier has no object here.
void UseDraggedItemOn(const std::uint8_t* rec, SceneObject* soldier) {
  if (Hud_GetDragKind() != 1 || Hud_GetDragSource() != 1) return;
  const std::int32_t item = Hud_GetDragId();
  if (Tbl_UseItemCooldown(item, World_GetPlayerId(), 0) != 0) {
    Hud_ClearDrag();
    return;
  }
  const std::int32_t x = soldier != nullptr ? soldier->x : 0, y = soldier != nullptr ? soldier->y : 0;
  Win_Bag_UseItem(Hud_GetDragSlot(), item, static_cast<std::int32_t>(LoadLe32(rec + 37)), x, y);
  Hud_ClearDrag();
}

void DrawSoldierFrame(SceneObject* o) {
  GameState* gs = State_GetGameState();
  const std::int32_t slot = o->data[kSlotWord];
  const std::uint8_t* rec = World_GetSoldier(slot);
  if (gs == nullptr || rec == nullptr) return;
  if (LoadLe16(rec + 41) == 0 && LoadLe16(rec + 72) == 0) return;  // an empty place
  const std::int32_t soldierId = static_cast<std::int32_t>(LoadLe32(rec + 37));
  SceneObject* character = SoldierObject(o, soldierId);
  const std::int32_t code = SoldierCharacterCode(rec);
  if (o->data[kCodeWord] != code || o->data[kShapeWord] == 0) {
    o->data[kCodeWord] = code;
    // Kept one higher so that shape 0 differs from an empty word: shape 41 is stored as 42. A
    // result of -1 becomes 0, which draws no portrait and is looked up again at the next draw.
    o->data[kShapeWord] = Win_Face_GetNpcPortraitShape(code) + 1;  // 0: not looked up yet
  }
  const std::int32_t x = o->x, y = o->y;
  const ShapeId frame = Shape_LookupName(kSoldierFramePicture);
  if (frame >= 0) Gfx_DrawShape(0, x, y, frame, kHudFramePlane, 0);
  const ShapeId portrait = o->data[kShapeWord] - 1;
  if (portrait >= 0) {
    std::uint32_t flags = 0, value = TintOf(character);
    if (value != 0) flags = kDim;
    // A zero at byte 21 marks the soldier as fallen, and its look replaces the state tint.
    if (LoadLe32(rec + 21) == 0) {
      // A fallen soldier fades back in as its revival nears.
      if (LoadLe16(rec + 85) > 180) {
        flags = kDim;
        value = 0;
      } else {
        flags = kDrawLevel;
        value = 8;
      }
    }
    // Tested last because this bit overrides both the tint and the fallen look.
    if (LoadLe32(rec + 76) & 0x4000000u) {
      flags = kDim;
      value = 0;
    }
    // The clip leaves a one-pixel border at the left, top and right and stops 4 pixels above the
    // frame's bottom, clear of the bar that starts 3 above it.
    Native_DrawSprite(flags | kDrawOwnClip, x + 1, y + 1, portrait, kHudFramePlane, value, 0x10000, 0x10000, x + 1, y + 1,
                      x + kSoldierFrameWidth - 1, y + kSoldierFrameHeight - 4);
  }
  Hud_DrawSoldierIcon(rec, x + 1, y + 1, kHudFramePlane);
  // Despite its name, the soldierFlags byte is used as the bar's percentage.
  HudFramesDrawBar(kSoldierBar, x, y + kSoldierFrameHeight - 3, kSoldierFrameWidth, gs->soldierFlags[slot]);
  Hud_DrawMemberStatusIcons(character, o, rec);
  if (!Hud_IsFrameHovered(x, y, kSoldierFrameWidth, kSoldierFrameHeight, soldierId, 1)) return;
  ItemText_ShowSoldierTip(x + kSoldierFrameWidth / 2, y, kSoldierFrameHeight, rec);
  if (g_InputState.mouse & kRightDown) Win_Soldier_RequestStore(slot);
  if (g_InputState.mouse & kLeftDown) UseDraggedItemOn(rec, character);
}

// A call with flags -1 is the draw pass. Any other call only trades the first-frame flag for the
// draw-call flag, which happens once per object.
void RunFrame(SceneObject* o, std::int32_t flags, void (*draw)(SceneObject*)) {
  if (o == nullptr) return;
  if (flags == -1) {
    draw(o);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
}

}  // namespace

// Besides answering, this tags `id` as the target while a skill is armed: with mode 1 (soldiers)
// for any skill, with mode 0 (party) only when the select type is 1. Call it just for frames that
// may be targeted, or pass id 0 to leave the target alone.
std::int32_t Hud_IsFrameHovered(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t id,
                                std::int32_t mode) {
  if (!Menu_IsMouseInRect(x, y, w, h)) return 0;
  // A hit rectangle under the mouse lies over the frame and takes the hover, so neither tip nor
  // target comes through it.
  if (Obj_FindHitRectAt(g_InputState.mouseX, g_InputState.mouseY, 0, 0, 0, 0) != nullptr) return 0;
  std::int32_t level = 0;
  if (id != 0 && Hud_GetCursorSkill(&level) != 0) {
    const std::int32_t select = World_GetCursorSelectType();
    if (mode == 1 || select == 1) World_SetCursorTagTarget(id);
  }
  return 1;
}

void Hud_PartyFrameProc(SceneObject* frame, std::int32_t flags) { RunFrame(frame, flags, &DrawPartyFrame); }
void Hud_SoldierFrameProc(SceneObject* frame, std::int32_t flags) { RunFrame(frame, flags, &DrawSoldierFrame); }

void Hud_CreateMemberFrames() {
  if (!g_portraitsCleared) {
    g_portraitsCleared = true;
    Hud_ClearPartyPortraits();
  }
  // Party frames run rightwards 54 pixels apart: place 2 stands at x = 2 + 108 = 110.
  for (std::int32_t i = 0; i < kPartyFrames; ++i)
    if (SceneObject* o = Hud_CreateObject(2 + 54 * i, 2, nullptr, kCreatePlane, &Hud_PartyFrameProc)) {
      o->plane = kHudFramePlane;
      o->data[kSlotWord] = i;
    }
  const std::int32_t extra = Win_Hud_GetExtraWidth2();
  // Soldier frames fill rows of five from right to left, 48 pixels apart downwards. Index 7 stands
  // at x = 980 - 76 = 904 plus the extra width, y = 3 + 48 = 51.
  for (std::int32_t i = 0; i < kSoldierFrames; ++i)
    if (SceneObject* o =
            Hud_CreateObject(980 - 38 * (i % 5) + extra, 3 + 48 * (i / 5), nullptr, kCreatePlane, &Hud_SoldierFrameProc)) {
      // The object is created on one plane and moved to the frames' plane afterwards.
      o->plane = kHudFramePlane;
      o->data[kSlotWord] = i;
    }
}

// The portrait stays owned by the table and is valid only until its place is released or reloaded.
// For a bad slot `memberId` is left untouched.
const void* Hud_GetPartyPortrait(std::int32_t slot, std::int32_t* memberId) {
  if (slot < 0 || slot >= kPartyFrames) return nullptr;
  if (memberId != nullptr) *memberId = g_portraits[static_cast<std::size_t>(slot)].memberId;
  return g_portraits[static_cast<std::size_t>(slot)].slot;
}

// Safe to call while frames are shown: the ids are cleared too, so the next draw looks up each
// present member again.
void Hud_ClearPartyPortraits() {
  for (PartyPortrait& p : g_portraits) Release(p);
}

void Hud_ShowTextLines(std::int32_t x, std::int32_t y, std::int32_t w, const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  const std::int32_t lines = Menu_CountTextLines(text);
  // The box moves up 16 pixels per line so that it ends near y: three lines at y = 200 start at
  // 152.
  ItemText_DrawLabelBox(1, 0, x + w / 2, y - 16 * std::max(1, lines), text, kTipPlane, kTipTextColour);
}

namespace {
// A text of the text tables filled with the caller's values (never read as a printf format).
std::string FormatTip(const char* format, std::initializer_list<FormatArg> args) {
  // The text is returned as a string because this buffer ends with the call.
  char text[1024];
  Text_FormatSafe(text, sizeof text, format, args);
  return text;
}
}  // namespace

// The fixed 16-pixel lift suits a single line; longer texts belong in Hud_ShowTextLines, which
// counts its lines. `w` only serves to centre the box.
void Hud_ShowTextAbove(std::int32_t x, std::int32_t y, std::int32_t w, const char* text) {
  ItemText_DrawLabelBox(1, 0, x + w / 2, y - 16, text, kTipPlane, kTipTextColour);
}

void Hud_ShowTextIdAbove(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t textId) {
  Hud_ShowTextAbove(x, y, w, Text_GetName(textId));
}

void Hud_ShowTextLines(std::int32_t x, std::int32_t y, std::int32_t w, const char* format,
                       std::initializer_list<FormatArg> args) {
  // The temporary string lives until the call returns, so the text must be consumed during the
  // call.
  Hud_ShowTextLines(x, y, w, FormatTip(format, args).c_str());
}

void Hud_ShowTextIdBlock(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t textId,
                         std::initializer_list<FormatArg> args) {
  Hud_ShowTextLines(x, y, w, Text_GetName(textId), args);
}

// Differs from Hud_ShowTextLines in the box style and colour, and in the lift, which stays at 16
// pixels however many lines the text has.
void Hud_ShowTextLines2(std::int32_t x, std::int32_t y, std::int32_t w, const char* format,
                        std::initializer_list<FormatArg> args) {
  const std::string text = FormatTip(format, args);
  ItemText_DrawLabelBox2(2, 0, x + w / 2, y - 16, text.c_str(), kTipPlane, 0xFFFF);
}

void Hud_ShowTextIdLines2(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t textId,
                          std::initializer_list<FormatArg> args) {
  Hud_ShowTextLines2(x, y, w, Text_GetName(textId), args);
}

// Tests the rectangle alone: unlike Hud_IsFrameHovered, it ignores hit rectangles and never
// touches the skill target.
void Hud_ShowTextIfHovered(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text) {
  if (Menu_IsMouseInRect(x, y, w, h)) Hud_ShowTextAbove(x, y, w, text);
}

void Hud_ShowTextIdIfHovered(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t textId) {
  if (Menu_IsMouseInRect(x, y, w, h)) Hud_ShowTextIdAbove(x, y, w, textId);
}

void Hud_DrawSelectionFrameOf(const SceneObject* object, std::int32_t blink) {
  if (object != nullptr) Menu_DrawSelectionFrame(object->x - 4, object->y - 2, object->plane, blink);
}

void Hud_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane) {
  if (item == nullptr) return;
  const std::int32_t code = LoadLe16(item->raw + carried::kCode);
  // No sign for an empty place, a busy item or an item outside classes 1, 2 and 4.
  if (code == 0 || LoadLe32(item->raw + carried::kBusy) != 0 || !Tbl_ItemHasClass(code, 1 | 2 | 4)) return;
  const ShapeId first = Shape_LookupName(kSoldierSignIcon);
  if (first < 0) return;
  const bool marked = (LoadLe16(item->raw + carried::kFlags) & 0x80u) != 0;
  // The two signs are neighbours in the shape series: the first for a marked item, the next for an
  // unmarked one.
  Gfx_DrawShape(0, x, y, first + (marked ? 0 : 1), plane, 0);
}

// Only a fallen soldier (zero at byte 21) gets a sign. The bit that dims the portrait in
// DrawSoldierFrame also picks the first sign here instead of the second.
void Hud_DrawSoldierIcon(const std::uint8_t* soldier, std::int32_t x, std::int32_t y, std::int32_t plane) {
  if (soldier == nullptr || LoadLe32(soldier + 21) != 0) return;
  const ShapeId first = Shape_LookupName(kSoldierSignIcon);
  if (first < 0) return;
  Gfx_DrawShape(0, x, y, first + ((LoadLe32(soldier + 76) & 0x4000000u) ? 0 : 1), plane, 0);
}
