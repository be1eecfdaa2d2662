// Overhead of the character objects: bars, target mark, name plates and the quest marker (see
// character_overhead.h).

#include "client/world/character_overhead.h"

#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_tables.h"
#include "client/tables/text_layout.h"
#include "client/tables/game_state.h"
#include "client/itemtext/text_tips.h"
#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/composite_table.h"
#include "client/tables/item_table.h"
#include "client/tables/set_tables.h"
#include "client/tables/stage_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/character_objects.h"
#include "client/world/character_table.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_runner.h"
#include "client/world/world_camera.h"
#include "client/world/world_cursor.h"
#include "client/tables/rules.h"
#include "client/world/world_requests.h"
#include "engine/objects/character_sprites.h"
#include "engine/draw/draw_command.h"
#include "engine/platform/platform.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

std::int32_t State_GetPartyIndex(std::int32_t id);
std::int32_t Tbl_IsNpcId(std::int32_t id);
std::int32_t Win_Face_GetNpcPortraitShape(std::int32_t code);

namespace {

using namespace overhead;

constexpr std::int32_t kHeadHeight = 96;  // pixels above the feet at full scale
constexpr std::size_t kCharacterOverheadWarWord = 115659, kCharacterOverheadStageModeFiveWord = 115679;
constexpr std::size_t kGradeOffset = 120, kArmyNameOffset = 62, kArmyNameBytes = 19;
constexpr std::int32_t kLastPlayerId = 7200000, kCharacterOverheadLastSoldierId = 100000000;
constexpr std::uint32_t kOwnLabelShown = 0x1000u;  // client state: the own name label is on
constexpr std::int32_t kDeadAction = 27;
constexpr std::int32_t kTitleLinePitch = 22;
constexpr std::size_t kTitleItemOffset = 105, kSetByteOffset = 118;

std::int32_t CharacterOverheadGameWord(std::size_t offset) {
  const GameState* g = State_GetGameState();
  if (g == nullptr) return 0;
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(g) + offset, 4);
  return v;
}

const WorldCharacter* CharacterOverheadOwnRecord() {
  const GameState* g = State_GetGameState();
  return g ? &g->own.head : nullptr;
}

bool CharacterOverheadIsPlayerId(std::int32_t id) { return id > 0 && id <= kLastPlayerId; }
bool CharacterOverheadIsSoldierId(std::int32_t id) { return id > kLastPlayerId && id <= kCharacterOverheadLastSoldierId; }

std::uint8_t RecordByte(const WorldCharacter* r, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(r)[offset];
}

// The record's fixed name fields need not end inside their bytes.
void CopyField(const WorldCharacter* r, std::size_t offset, std::size_t bytes, char* out) {
  std::memcpy(out, reinterpret_cast<const std::uint8_t*>(r) + offset, bytes);
  out[bytes] = '\0';
}

std::int32_t StageMode() {
  const StageRecord* s = Tbl_GetStageRecord(World_GetSceneState().currentScene);
  return s != nullptr ? s->stageMode : 0;
}

bool IsOwnObject(SceneObject* o) { return (o->processCode & 0xFFFF) == 21; }

bool OwnSoldier(SceneObject* o) { return (World_GetCharacterFlags(o) & kCharFlagOwnSoldier) != 0; }

// A bar: the frame shape and its fill (the next shape) clipped to `fill` pixels.
void DrawBar(ShapeId frame, std::int32_t x, std::int32_t y, std::int32_t fill) {
  Gfx_DrawShape(0, x, y, frame, kPlane, 0);
  if (fill > 0) Gfx_DrawShapeClipped(0, x, y, frame + 1, kPlane, 0, 0x10000, 0x10000, x, y, x + fill, y + 64);
}

void DrawProgress(SceneObject* o, const WorldCharacter* r, const OverheadAnchor& a) {
  const CharacterFields* f = World_GetCharacterFields(o);
  if (f == nullptr || f->actionCountdown <= 1 || (r->stateFlags & char_objects::kNeverDrawn)) return;
  if (CharacterOverheadGameWord(kCharacterOverheadWarWord) != 0 && !IsOwnObject(o)) return;
  const ShapeId sheet = Shape_LookupName("Shape\\Name01.shp");
  if (sheet < 0) return;
  const std::int32_t start = f->actionCountdownStart > 0 ? f->actionCountdownStart : f->actionCountdown;
  const std::int32_t fill = kProgressWidth - kProgressWidth * f->actionCountdown / start;
  DrawBar(sheet, a.x - 49, a.headY - 16, fill);
}

void DrawVitalBars(SceneObject* o, const WorldCharacter* r, const OverheadAnchor& a) {
  if (r->action == kDeadAction) return;
  const bool party = IsOwnObject(o) || State_GetPartyIndex(r->id) > 0;
  // Most figures on screen get no bar: the bar's shape is looked up only for those that do.
  if (!party && !OwnSoldier(o)) return;
  const ShapeId bar = Shape_LookupName("Shape\\Menu\\Team_hp01.SHP");
  if (bar < 0) return;
  if (party) {
    DrawBar(bar, a.x - kPartyBarWidth / 2, a.headY - 8, World_BarFill(kPartyBarWidth, r->hpPercent, 100));
    if (IsOwnObject(o))
      DrawBar(bar, a.x - kPartyBarWidth / 2, a.headY - 4, World_BarFill(kPartyBarWidth, r->mpPercent, 100));
  } else if (OwnSoldier(o)) {
    DrawBar(bar, a.x - kSoldierBarWidth / 2, a.headY - 8, World_BarFill(kSoldierBarWidth, r->hpPercent, 100));
  }
}

// The ground-cursor frame of the target mark at the feet, under and over the figures.
void DrawTargetMark(const WorldCharacter* r) {
  const ShapeId base = Shape_LookupName("SHAPE\\Rect01_01.SHP");
  if (base < 0) return;
  std::int32_t at[2] = {0, 0};
  const std::int32_t scale = Win_View_ProjectPoint(r->x, r->y, 0, at);
  if (scale <= 0) return;
  const ShapeId frame = base + Hud_GetTargetMarkFrame();
  Gfx_DrawShapeZoomed(0, at[0], at[1], frame, 5, 10, 0, scale, scale);
  Gfx_DrawShapeZoomed(0, at[0], at[1], frame, kPlane, 6, 0, scale, scale);
}

void DrawText(std::int32_t x, std::int32_t y, const char* text, std::uint32_t colour) {
  Text_Draw(1, 0, x, y, text, kPlane, 0, 0, 0, 300000, 300000, colour);
}
void DrawCentred(std::int32_t x, std::int32_t y, std::int32_t width, const char* text, std::uint32_t colour) {
  Text_DrawCentered(1, 0, x, y, text, kPlane, 0, 0, 0, 300000, 300000, colour, width);
}

PlatePortraitFn g_platePortrait = nullptr;

// The officer title of a record (its officer code's name), or null.
const char* OfficerTitle(const WorldCharacter* r) {
  const OfficerRecord* o = Tbl_GetOfficerRecord(State_GetOfficerCode(r));
  if (o == nullptr || o->name == 0) return nullptr;
  const char* t = Text_GetName(o->name);
  return t != nullptr && t[0] != '\0' ? t : nullptr;
}

// The frame around a box: `which` 0 for the 169 x 64 box, 1 for the 156 x 40 one.
void DrawPlateFrame(std::int32_t x, std::int32_t y, std::int32_t which, std::uint32_t tint) {
  const ShapeId frame = Shape_LookupName(kPlateFrameShape);
  if (frame < 0) return;
  Gfx_DrawShape(tint != 0 ? static_cast<std::uint32_t>(kDrawHalfTint) : 0u, x, y, frame + which, kPlane, tint);
}

// The info tip under an army officer's box or plate (x, y: the box's bottom left): the drop list
// while the quick toggle is off, the magic values while it is on.
void DrawInfoTip(const WorldCharacter* r, const char* name, std::int32_t x, std::int32_t y) {
  if (r == nullptr || State_GetOfficerCode(r) <= 1 || State_InTempStage() != 0) return;
  const std::string body = World_PlateTipText(r, App_GetQuickToggle() == 0);
  if (body.empty()) return;
  ItemText_ShowTitledTip(x, y, 0, reinterpret_cast<std::uintptr_t>(r), App_GetQuickToggle() != 0 ? 2 : 1, name,
                         body.c_str());
}

// The large box of players and army officers: frame, the portrait at +2 / +2, the officer title
// at +58 / +3, the name at +24 and the army name at +45, all centred in the 108 pixels right of
// the portrait.
void DrawLargePlate(const OverheadAnchor& a, const WorldCharacter* r, const char* name, const char* army,
                    const NameColours& c, std::uint32_t tint) {
  constexpr std::int32_t w = 169, h = 64, column = 58, textWidth = 108;
  const std::int32_t x = a.x - 85, y = a.headY - 12 - h;
  Menu_FillBox(x, y, x + w, y + h, kPlane, 0);
  DrawPlateFrame(x, y, 0, tint);
  if (CharacterOverheadIsPlayerId(r->id)) {
    if (g_platePortrait != nullptr) g_platePortrait(r->id, r, x + 2, y + 2, kPlane);
  } else if (const ShapeId face = Win_Face_GetNpcPortraitShape(r->scaleCode); face >= 0) {
    Gfx_DrawShape(0, x + 2, y + 2, face, kPlane, 0);
  }
  if (const char* title = OfficerTitle(r)) DrawCentred(x + column, y + 3, textWidth, title, c.army);
  DrawCentred(x + column, y + 24, textWidth, name, c.name);
  if (army[0] != '\0') DrawCentred(x + column, y + 45, textWidth, army, c.army);
  DrawInfoTip(r, name, x, y + h);
}

// The soldiers' box with the name (and army name) centred in it.
void DrawSoldierPlate(const OverheadAnchor& a, const WorldCharacter* r, const char* name, const char* army,
                      const NameColours& c) {
  constexpr std::int32_t w = 156, h = 40, textWidth = 114;
  const std::int32_t x = a.x - w / 2, y = a.headY - 12 - h;
  Menu_FillBox(x, y, x + w, y + h, kPlane, 0);
  DrawPlateFrame(x, y, 1, 0);
  if (const ShapeId face = Win_Face_GetNpcPortraitShape(r->scaleCode); face >= 0)
    Gfx_DrawShape(0, x + 2, y + 2, face, kPlane, 0);
  const std::int32_t tx = x + (w - textWidth) / 2;
  DrawCentred(tx, y + 21, textWidth, name, c.name);
  if (army[0] != '\0') DrawCentred(tx, y + 2, textWidth, army, c.army);
  DrawInfoTip(r, name, x, y + h);
}

// Left cap, a middle piece stretched to the name and a right cap, the name on it; the info tip
// of `r` (may be null) below it.
void DrawThreePiecePlate(const OverheadAnchor& a, const WorldCharacter* r, const char* name, std::uint32_t colour) {
  const std::int32_t w = Text_MeasureWidth(name, 1, 0);
  const std::int32_t y = a.headY - 32;
  const ShapeId pieces = Shape_LookupName("Shape\\Menu\\Sys\\TargetBar01_01.SHP");
  std::int32_t capH = 30;
  if (pieces >= 0) {
    std::int32_t hx = 0, hy = 0, capW = 0, midW = 0, midH = 0;
    Shape_GetInfo(pieces, &hx, &hy, &capW, &capH);
    Shape_GetInfo(pieces + 1, &hx, &hy, &midW, &midH);
    const std::int32_t left = a.x - w / 2;
    Gfx_DrawShape(0, left - capW, y, pieces, kPlane, 0);
    if (midW > 0) Gfx_DrawShapeZoomed(0, left, y, pieces + 1, kPlane, 0, 0, (w << 16) / midW, 0x10000);
    Gfx_DrawShape(0, left + w, y, pieces + 2, kPlane, 0);
  }
  DrawText(a.x - w / 2, y + 2, name, colour);
  DrawInfoTip(r, name, a.x - w / 2, y + capH);
}

// The mark over a talk NPC the pointer rests on: four frames of the mark sprite (the cursor
// animation's name-bar frame), centred above the plate.
void DrawNpcMark(const OverheadAnchor& a) {
  const ShapeId mark = Shape_LookupName(kNpcMarkShape);
  if (mark < 0) return;
  const ShapeId frame = mark + (Hud_GetNameBarFrame() & 3);
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  Shape_GetInfo(frame, &hx, &hy, &w, &h);
  Gfx_DrawShape(0, a.x - w / 2, a.headY - 36 - h, frame, kPlane, 0);
}

// The rectangle of a player's name label (5 pixels left of the name to 4 right of it, 20 high)
// becomes the object's click rectangle, so the pointer picks the player on the label too.
// Answers the name's left edge and the label's top.
void StoreLabelRect(SceneObject* o, const OverheadAnchor& a, const char* name, std::int32_t* left,
                    std::int32_t* top) {
  const std::int32_t w = Text_MeasureWidth(name, 1, 0);
  const std::int32_t x = a.x - w / 2, y = a.headY - 28;
  if (CharacterFields* f = World_GetCharacterFields(o)) {
    f->labelShown = true;
    f->labelX1 = x - 5;
    f->labelY1 = y;
    f->labelX2 = x + w + 4;
    f->labelY2 = y + 20;
  }
  *left = x;
  *top = y;
}

// The name label of a player: a translucent box from 5 pixels left of the name to 4 right of it.
// Answers the label's top.
std::int32_t DrawLabel(SceneObject* o, const OverheadAnchor& a, const char* name, std::uint32_t colour) {
  std::int32_t x = 0, y = 0;
  StoreLabelRect(o, a, name, &x, &y);
  const std::int32_t w = Text_MeasureWidth(name, 1, 0);
  Menu_FillBox(x - 5, y, x + w + 4, y + 20, kPlane, 0);
  DrawText(x, y + 2, name, colour);
  return y;
}

// The lines above a player's label, one per line, 22 pixels apart upwards from the label: the
// officer title of a transformed figure (the grade colours for codes 901-1000), the title the
// record's title item grants, and inside a temporary stage the set name in a box. An army-wide
// switch that would show the officer title of untransformed players too is not something the
// client keeps (no army record, window or saved option carries one), so only the transformation
// decides.
void DrawTitleLines(const OverheadAnchor& a, const WorldCharacter* r, std::int32_t labelTop) {
  std::int32_t y = labelTop;
  const auto line = [&](const char* text, std::uint32_t colour, bool boxed) {
    if (text == nullptr || text[0] == '\0') return;
    y -= kTitleLinePitch;
    const std::int32_t w = Text_MeasureWidth(text, 1, 0);
    const std::int32_t x = a.x - w / 2;
    if (boxed) Menu_FillBox(x - 5, y, x + w + 4, y + 20, kPlane, 0);
    DrawText(x, y + 2, text, colour);
  };
  if (r->transformCode >= 1 && r->transformCode <= 8999) {
    const std::int32_t code = State_GetOfficerCode(r);
    const std::uint32_t colour =
        code >= 901 && code <= 1000 ? Tbl_GetGradeColor((code - 1) % 5 + 1) : static_cast<std::uint32_t>(kTextColour1);
    line(OfficerTitle(r), colour, false);
  }
  std::uint16_t titleItem = 0;
  std::memcpy(&titleItem, reinterpret_cast<const std::uint8_t*>(r) + kTitleItemOffset, 2);
  if (const ItemRecord* item = titleItem != 0 ? Tbl_GetItemRecord(titleItem) : nullptr) {
    // The item's first use parameter names the title it grants.
    const OfficerRecord* o = Tbl_GetOfficerRecord(item->itemUseParam1);
    if (o != nullptr && o->name != 0) line(Text_GetName(o->name), kTextColour1, false);
  }
  if (State_InTempStage() != 0) {
    const std::int32_t set = RecordByte(r, kSetByteOffset);
    const std::int32_t id = set != 0 ? Tbl_GetSetNameId(set) : 0;
    if (id != 0) line(Text_GetName(id), kTextColour1, true);
  }
}

}  // namespace

void World_SetPlatePortraitHook(PlatePortraitFn hook) { g_platePortrait = hook; }
PlatePortraitFn World_GetPlatePortraitHook() { return g_platePortrait; }

std::string World_PlateTipText(const WorldCharacter* r, bool drops) {
  const CharacterRecord* cr = r != nullptr ? Tbl_GetCharacterRecord(r->bodyCode) : nullptr;
  const DropRecord* list = cr != nullptr && cr->drop != 0 ? Tbl_GetDropRecord(cr->drop) : nullptr;
  if (list == nullptr) return {};
  std::string out;
  std::int32_t shown = 0;
  const auto add = [&](const char* piece, std::int32_t perLine, const char* gap) {
    if (shown > 0) out += shown % perLine == 0 ? "#" : gap;
    out += piece;
    ++shown;
  };
  if (drops) {
    for (const auto& pair : list->pairs) {
      if (pair[0] == 0) break;
      if (pair[1] != 1) continue;
      const ItemRecord* item = Tbl_GetItemRecord(pair[0]);
      const char* itemName = item != nullptr ? Text_GetName(item->name) : nullptr;
      if (itemName != nullptr) add(itemName, 2, "  ");
    }
    return out;
  }
  char piece[128];
  for (std::int32_t i = 0; i < 8; ++i) {
    const char* format = Text_GetName(31037 + i);
    Text_FormatSafe(piece, sizeof piece, format != nullptr ? format : "", {std::int32_t{cr->magicAttackType[i + 1]}});
    add(piece, 4, ", ");
  }
  for (std::int32_t i = 0; i < 8; ++i) {
    const char* format = Text_GetName(31045 + i);
    const std::int32_t value = static_cast<std::int8_t>(cr->magicDefenseType[i + 1]);
    Text_FormatSafe(piece, sizeof piece, format != nullptr ? format : "", {value});
    add(piece, 4, ", ");
  }
  return out;
}

std::uint32_t World_PlateFrameTint(std::int32_t side) {
  // The colours of the sides' markers: blue, red, green.
  switch (side) {
    case 1: return 0x319Fu;
    case 2: return 0xF8A3u;
    case 3: return 0x2EA5u;
    default: return 0;
  }
}

bool World_OverheadAnchor(SceneObject* o, OverheadAnchor* out) {
  if (o == nullptr || out == nullptr) return false;
  std::int32_t feet[2] = {0, 0}, head[2] = {0, 0};
  const std::int32_t scale = Win_View_ProjectPoint(o->x, o->y, o->baseHeight, feet);
  if (scale <= 0) return false;
  Win_View_ProjectPoint(o->x, o->y, o->baseHeight + kHeadHeight, head);
  *out = OverheadAnchor{feet[0], feet[1], head[1], scale};
  return true;
}

std::int32_t World_BarFill(std::int32_t width, std::int32_t part, std::int32_t whole) {
  if (whole <= 0 || part <= 0) return 0;
  if (part >= whole) return width;
  return static_cast<std::int32_t>(std::int64_t(width) * part / whole);
}

NameColours World_NameColours(SceneObject* o, const WorldCharacter* r, bool flagged) {
  NameColours c{Tbl_GetGradeColor(RecordByte(r, kGradeOffset)), kTextColour1};
  const WorldCharacter* own = CharacterOverheadOwnRecord();
  const bool war = CharacterOverheadGameWord(kCharacterOverheadWarWord) != 0;
  const bool sideRules = war || CharacterOverheadGameWord(kCharacterOverheadStageModeFiveWord) != 0;
  const bool sideDiffers = own != nullptr && r->side != own->side;
  if (!flagged && Tbl_IsNpcId(r->id)) {
    // NPC plates: text colour 1, the enemy colour for a side-ruled record of the other side.
    c.name = c.army = ((r->stateFlags & kRecordSideRules) && sideRules && sideDiffers) ? kEnemyColour : kTextColour1;
    return c;
  }
  if (!Tbl_IsNpcId(r->id) || r->kind == 6 || (r->stateFlags & kRecordSideRules)) {
    const bool ownArmy = own != nullptr && own->armyId != 0 && own->armyId == r->armyId;
    const bool isOwn = own != nullptr && r->id == own->id;
    if (StageMode() == 3 && r->kind != 6 && !isOwn && !(o != nullptr && OwnSoldier(o)) && !ownArmy) {
      c.name = c.army = kEnemyColour;
    } else if (World_IsOwnFlag24() || (r->stateFlags & kFlag24)) {
      c.name = c.army = kEnemyColour;
    } else if (sideRules) {
      c.name = c.army = sideDiffers ? kEnemyColour : kTextColour1;
    }
  }
  // The label of a player during a war also shows the other forces as enemies.
  if (!flagged && war && own != nullptr && r->force != own->force) c.name = kEnemyColour;
  return c;
}

void World_DrawOverhead(SceneObject* o) {
  if (o == nullptr) return;
  // The label's click rectangle holds only while the label is drawn (or covered by the plate
  // the pointer brought up by hovering it).
  bool labelWasShown = false;
  if (CharacterFields* f = World_GetCharacterFields(o)) {
    labelWasShown = f->labelShown;
    f->labelShown = false;
  }
  if (o->stateFlags & char_objects::kHiddenThisFrame) return;
  WorldCharacter* r = Shape_GetSpriteOwner(o);
  OverheadAnchor a{};
  if (r == nullptr || !World_OverheadAnchor(o, &a)) return;
  // 1, 2.
  DrawProgress(o, r, a);
  DrawVitalBars(o, r, a);
  // 3.
  r->x = o->x;
  r->y = o->y;
  // 4.
  const bool flagged = World_GetCursorState().characterId == r->id || r->kind == 6;
  if (r->id != 0 && Msg_GetLastTarget() == r->id) {
    o->stateFlags |= char_objects::kLastAttacked;
    DrawTargetMark(r);
  }
  if ((r->stateFlags & kRecordEndsMarks) != 0) return;
  char name[sizeof r->name + 1];
  CopyField(r, offsetof(WorldCharacter, name), sizeof r->name, name);
  char army[kArmyNameBytes + 1];
  CopyField(r, kArmyNameOffset, kArmyNameBytes, army);
  const NameColours c = World_NameColours(o, r, flagged);
  const bool quick = App_GetQuickToggle() != 0;
  // Army plates of other characters take the side's tint only when side rules apply to them.
  const auto OtherTint = [](const WorldCharacter* w) {
    return (w->stateFlags & kRecordSideRules) ? World_PlateFrameTint(w->side) : 0u;
  };
  // 6.
  if (flagged) {
    if (CharacterOverheadIsPlayerId(r->id)) {
      DrawLargePlate(a, r, name, army, c, World_PlateFrameTint(r->side));
      std::int32_t left = 0, top = 0;
      if (labelWasShown && r->kind != 6) StoreLabelRect(o, a, name, &left, &top);
    } else if (CharacterOverheadIsSoldierId(r->id)) DrawSoldierPlate(a, r, name, army, c);
    else if (army[0] != '\0' && r->officerCode > 1) DrawLargePlate(a, r, name, army, c, OtherTint(r));
    else DrawThreePiecePlate(a, r, name, c.name);
    if (World_IsTalkNpc(o) && World_CanTargetWithMagic(r->id, 0) == 0) DrawNpcMark(a);
    return;
  }
  // 7.
  if (Tbl_IsNpcId(r->id) && army[0] != '\0') {
    if (quick) DrawLargePlate(a, r, name, army, c, OtherTint(r));
    else DrawThreePiecePlate(a, nullptr, name, c.name);  // no info tip on the plain plate
  } else if (CharacterOverheadIsPlayerId(r->id)) {
    const bool own = IsOwnObject(o);
    if ((quick && !own) || (own && (ClientStateFlags & kOwnLabelShown))) DrawTitleLines(a, r, DrawLabel(o, a, name, c.name));
  }
}

std::int32_t World_QuestMarkerFrame(std::int32_t questState, std::uint32_t tick) {
  if (questState != 1 && questState != 2) return -1;
  return (questState == 1 ? 0 : 2) + static_cast<std::int32_t>((tick / 500u) & 1u);
}

void World_DrawQuestMarker(SceneObject* o) {
  if (o == nullptr || (o->stateFlags & char_objects::kHiddenThisFrame)) return;
  const std::int32_t frame = World_QuestMarkerFrame(Win_Util_ObjectQuestState(o), Plat_GetTicks());
  if (frame < 0) return;
  const ShapeId marker = Shape_LookupName("Shape\\Menu\\Sys\\Mis_Tip00.SHP");
  OverheadAnchor a{};
  if (marker < 0 || !World_OverheadAnchor(o, &a)) return;
  Gfx_DrawShape(0, a.x, a.headY - 40, marker + frame, kPlane, 0);
}
