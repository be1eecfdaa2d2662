// Set values, the soldier-owner lookup, synthesis success and drawing heights (see
// record_accessors.h).

#include "client/tables/record_accessors.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/rules.h"
#include "client/tables/table_store.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_image.h"

// Answers questions about characters and items from loaded tables plus a few built-in numbers. The
// set-value table sits in one function-local static: the loader fills it in two passes per block,
// the clear empties it and the getter reads it. The synthesis rate is plain arithmetic over a
// skill level and an item's extra value. The draw height joins the most parts: the height of the
// object's image, the zoom of the scale record and the lift of the mount, which comes from the
// item record or else from the built-in ranges.
static_assert(std::is_trivially_copyable_v<SetValueRecord>);

namespace {


// Read from every block, while the named constants below wait for the second pass in SetValuePost.
const FieldDesc kCodeField[] = {TBL_INT(SetValueRecord, code, "code", 0)};
// Only the record of code 4 reads these.
const FieldDesc kNamedFields[] = {
    TBL_INT(SetValueRecord, maxStAddCell, "setgameMAX_ST_ADD_CELL", 0),
    TBL_INT(SetValueRecord, stStartLevel, "setgameVAL_ST_START_LEVEL", 0),
    TBL_INT(SetValueRecord, maxStLevel, "setgameMAX_ST_LEVEL", 0),
    TBL_INT(SetValueRecord, maxItemBlessNum, "setgameMAX_ITEM_BLESS_NUM", 0),
    TBL_INT(SetValueRecord, maxArmorBless, "setgameMAX_ARMOR_BLESS", 0),
    TBL_INT(SetValueRecord, maxMagicResist, "setgameMAX_MAGIC_RESIST", 0),
    TBL_INT(SetValueRecord, luAttrPoint, "setgameLU_ATTR_POINT", 0),
    TBL_INT(SetValueRecord, cwarResurrectDelayTime, "setCWAR_RESURRECT_DELAY_TIME", 0),
    TBL_INT(SetValueRecord, charKillCountUnit, "setCHAR_KILL_COUNT_UNIT", 0),
    TBL_INT(SetValueRecord, nwMaxItemBlessNum, "setnwgameMAX_ITEM_BLESS_NUM", 0),
    TBL_INT(SetValueRecord, nwMaxItemBlessNumMax, "setnwgameMAX_ITEM_BLESS_NUMMAX", 0),
    TBL_LIST(SetValueRecord, nwItemBlessRatio, "setnwgameITEM_BLESS_ratio", FieldKind::kList),
    TBL_INT(SetValueRecord, fxMaxItemBlessNum, "setfxgameMAX_ITEM_BLESS_NUM", 0),
    TBL_INT(SetValueRecord, fxMaxItemBlessNumMax, "setfxgameMAX_ITEM_BLESS_NUMMAX", 0),
    TBL_LIST(SetValueRecord, fxItemBlessRatio, "setfxgameITEM_BLESS_ratio", FieldKind::kList),
    TBL_INT(SetValueRecord, maxJobType, "setgameMAX_JOB_TYPE", 0),
    TBL_INT(SetValueRecord, superResWeaken, "setSUPER_RES_WEAKEN", 0),
    TBL_INT(SetValueRecord, helpAddAtkX2RatioMin, "setHELP_ADD_ATK_X2_RATIO_MIN", 0),
    TBL_INT(SetValueRecord, helpAddAtkX2RatioMax, "setHELP_ADD_ATK_X2_RATIO_MAX", 0),
    TBL_INT(SetValueRecord, helpAddMagicX2RatioMin, "setHELP_ADD_MAGIC_X2_RATIO_MIN", 0),
    TBL_INT(SetValueRecord, helpAddMagicX2RatioMax, "setHELP_ADD_MAGIC_X2_RATIO_MAX", 0),
};

// Handed to Load as the second pass. A block with any code but 4 leaves the named fields
// untouched, even when it spells them out.
struct SetValuePost {
  void operator()(SetValueRecord& r, BlockRef block, std::int32_t code) const {
    if (code == 4) Tbl_ApplyFields(block, kNamedFields, &r, sizeof r);
  }
};

// Built on first use, so a call made during static initialisation still finds a constructed table.
CodeTable<SetValueRecord>& SetValues() {
  static CodeTable<SetValueRecord> table;
  return table;
}

// Both ends of a range are inclusive, and the ranges do not overlap, so row order does not matter.
// The height is subtracted from the drawing height: 5 lowers names by 5, while -48 raises them by
// 48.
struct MountHeight {
  std::int16_t height;
  std::uint16_t first, last;
};
// Mounts whose items carry no horse_height of their own.
constexpr MountHeight kMountHeights[] = {
    {5, 4001, 4004},   {5, 4012, 4014},   {5, 4016, 4016},   {5, 4020, 4020},   {5, 4028, 4028},
    {5, 4037, 4038},   {5, 4059, 4062},   {2, 4005, 4008},   {2, 4017, 4019},   {2, 4039, 4039},
    {2, 4052, 4053},   {2, 4070, 4070},   {7, 4032, 4032},   {7, 4044, 4045},   {7, 4056, 4056},
    {7, 4090, 4090},   {12, 4092, 4092},  {14, 4069, 4069},  {16, 4067, 4067},  {18, 4088, 4088},
    {20, 4051, 4051},  {20, 4057, 4057},  {28, 4084, 4084},  {33, 4095, 4095},  {34, 4058, 4058},
    {34, 4122, 4122},  {-3, 4011, 4011},  {-3, 4033, 4033},  {-3, 4073, 4073},  {-5, 4066, 4066},
    {-7, 4026, 4027},  {-7, 4034, 4034},  {-7, 4065, 4065},  {-7, 4072, 4072},  {-13, 4021, 4022},
    {-13, 9501, 9501}, {-15, 4015, 4015}, {-15, 4023, 4024}, {-15, 4055, 4055}, {-15, 4063, 4064},
    {-18, 4025, 4025}, {-18, 4094, 4094}, {-18, 4098, 4099}, {-18, 9514, 9516}, {-20, 4076, 4076},
    {-22, 4031, 4031}, {-22, 4035, 4035}, {-24, 4043, 4043}, {-24, 4048, 4048}, {-24, 4091, 4091},
    {-40, 4074, 4074}, {-42, 4030, 4030}, {-42, 4036, 4036}, {-44, 4047, 4047}, {-48, 4029, 4029},
    {-48, 4046, 4046}, {-48, 4068, 4068}, {-68, 4075, 4075}, {-68, 4096, 4096},
};

// A handle without an object, or an object without an image, counts as height 0, so the sums that
// use it still work.
std::int32_t ObjectHeight(const WorldCharacter* c) {
  const SceneObject* object = Obj_FromHandle(static_cast<ObjectHandle>(c->objectHandle));
  return object != nullptr && object->shape != nullptr ? object->shape->height : 0;
}

// A percentage, where 0 means no scaling. Callers must test for 0 before multiplying, or the
// height would collapse to nothing.
std::int32_t ScaleZoom(const WorldCharacter* c) {
  const CharacterRecord* scale = c->scaleCode != 0 ? Tbl_GetCharacterRecord(c->scaleCode) : nullptr;
  return scale != nullptr ? scale->zoom : 0;
}

}  // namespace

void Tbl_LoadSetValueTable(const char* path) {
  TableShape shape{"set_val"};
  shape.capacity = kSetValueMaxCode + 1;
  SetValues().Load(path, shape, kCodeField, SetValuePost{});
}

void Tbl_ClearSetValueTable() { SetValues().Clear(); }

const SetValueRecord* Tbl_GetSetValueRecord(std::int32_t code) {
  // A slot whose code is still 0 was never filled and is reported as missing.
  const SetValueRecord* r = SetValues().Get(code);
  return r != nullptr && r->code != 0 ? r : nullptr;
}

// Goes from id to soldier index to owner. Soldier index 11 gives (11 - 1) / 10 + 1 = owner 2.
std::int32_t Tbl_GetSoldierOwnerId(std::int32_t id) {
  return Tbl_IsSoldierId(id) ? Tbl_SoldierOwnerIndex(Tbl_SoldierIndexOfId(id)) : 0;
}

std::int32_t Tbl_CompositeSuccessOf(std::int32_t failRatio, std::int32_t bless, const std::uint8_t* skillTables,
                                    const void* item) {
  // Summed in 64 bits so that large table values cannot overflow. With a fail ratio of 30,
  // blessing on and an extra value of 2, fail is 50 and the result is 50 percent.
  std::int64_t fail = failRatio;
  if (item != nullptr && bless != 0)
    fail += 10 * static_cast<std::int64_t>(
                     Tbl_GetExtraValue(26, static_cast<const std::uint8_t*>(item) + carried::kExtraPairs));
  std::int64_t base = 100;
  if (skillTables != nullptr) {
    // One level byte per skill, starting at offset 2003; skill 270 is therefore byte 2273.
    const std::int32_t level = skillTables[2003 + 270];
    if (level != 0)
      if (const MagicRecord* magic = Tbl_GetMagicRecord(270)) base += Tbl_GetMagicSpecial(magic, level);
  }
  // Neither end is left open: a failure part of 500 still gives 5, and a raised base with no
  // failure part stops at 100.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(base - fail, 5, 100));
}

std::int32_t Tbl_GetMountHeightOfItem(std::int32_t code) {
  // A height of 0 counts as not given, so such an item falls through to the built-in ranges, as
  // does a code without an item record.
  if (const ItemRecord* item = Tbl_GetItemRecord(code); item != nullptr && item->horseHeight != 0)
    return item->horseHeight;
  for (const MountHeight& m : kMountHeights)
    if (code >= m.first && code <= m.last) return m.height;
  return 0;
}

std::int32_t Tbl_GetMountHeight(const WorldCharacter* character) {
  return character == nullptr ? 0 : Tbl_GetMountHeightOfItem(character->mountItem);
}

std::int32_t Tbl_GetCharacterDrawHeight(const WorldCharacter* c) {
  if (c == nullptr) return 55;
  const std::int32_t h = ObjectHeight(c);
  const bool mounted = c->mountItem != 0;
  // Without a body code, or while transformed, neither the zoom nor the limit of 300 applies.
  // Mounted with image height 90 and mount height 5, the result is 90 - 5 + 108 = 193.
  if (c->bodyCode == 0 || c->transformCode != 0) return mounted ? h - Tbl_GetMountHeight(c) + 108 : 55;
  const std::int32_t zoom = ScaleZoom(c);
  if (mounted) {
    // Image height 90 and mount height -20 give 218; a zoom of 150 makes that 327, which the limit
    // cuts to 300.
    std::int64_t lift = static_cast<std::int64_t>(h) + 108 - Tbl_GetMountHeight(c);
    if (zoom != 0) lift = lift * zoom / 100;
    return static_cast<std::int32_t>(std::min<std::int64_t>(lift, 300));
  }
  // With no live object there is no image to measure, so a fixed height stands in, before the body
  // record is looked at.
  if (Obj_FromHandle(static_cast<ObjectHandle>(c->objectHandle)) == nullptr) return 108;
  const CharacterRecord* body = Tbl_GetCharacterRecord(c->bodyCode);
  // The body record's height takes precedence over the image's. A height of 120 with zoom 150
  // gives 180.
  std::int64_t height = body != nullptr ? body->height : h;
  if (zoom != 0) height = static_cast<std::int64_t>(zoom) * height / 100;
  return static_cast<std::int32_t>(std::min<std::int64_t>(height, 300));
}
