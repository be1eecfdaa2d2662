// The stage table and the cooldown map (see stage_table.h).

#include "client/tables/stage_table.h"

#include <cstdio>
#include <map>

#include "client/tables/table_read.h"
#include "client/tables/table_store.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {


// Each row ties a key of a stage block to a record member. The load and Tbl_DescribeStageRecord
// share these rows, so a key added here shows up in both. Values that depend on other keys are
// worked out in StagePostRead instead, and the describe call appends those by hand.
const FieldDesc kStageFields[] = {
    TBL_INT(StageRecord, code, "code", -1),
    TBL_INT(StageRecord, name, "name", 1),
    TBL_INT(StageRecord, pic, "pic", 0),
    TBL_INT(StageRecord, music, "music", 0),
    TBL_LIST(StageRecord, sfx1, "sfx1", FieldKind::kList),
    TBL_LIST(StageRecord, sfx2, "sfx2", FieldKind::kList),
    TBL_LIST(StageRecord, sfx3, "sfx3", FieldKind::kList),
    TBL_LIST(StageRecord, sfx4, "sfx4", FieldKind::kList),
    TBL_INT(StageRecord, stageMode, "stage_mode", 0),
    TBL_INT(StageRecord, pkLeft, "pk_left", 0),
    TBL_INT(StageRecord, pkRight, "pk_right", 0),
    TBL_INT(StageRecord, effectMode, "effect_mode", 0),
    TBL_INT(StageRecord, moveMode, "move_mode", 0),
    TBL_TEXT(StageRecord, floorAni, "floor_ani"),
    TBL_LIST(StageRecord, bg1, "bg1", FieldKind::kList),
    TBL_INT(StageRecord, bg2, "bg2", 0),
    TBL_INT(StageRecord, bg3, "bg3", 0),
    TBL_INT(StageRecord, bg4, "bg4", 0),
    TBL_INT(StageRecord, landType, "land_type", 0),
    TBL_INT(StageRecord, lightMode, "light_mode", 0),
    TBL_INT(StageRecord, mark, "mark", 0),
    TBL_INT(StageRecord, bg3YZoom, "bg3_yzoom", 0),
    TBL_INT(StageRecord, noUseCnpc, "no_use_cnpc", 0),
    TBL_INT(StageRecord, noUseHorse, "no_use_horse", 0),
    TBL_INT(StageRecord, ftPosX, "ft_pos_x", 0),
    TBL_INT(StageRecord, ftPosY, "ft_pos_y", 0),
    TBL_INT(StageRecord, specialEffect, "special_effect", 0),
};

// The keys whose reading depends on other keys.
struct StagePostRead {
  // Runs on a record whose plain fields are already filled in: the pk test below reads pkLeft and
  // pkRight as the rows left them.
  void operator()(StageRecord& r, BlockRef block, std::int32_t) const {
    if (block.Int("no_default_object", 0) != 0) r.flags |= kStageNoDefaultObject;
    if (block.Int("floor", 0) != 0) r.flags |= kStageFloor;
    if (block.Int("force_pk", 0) != 0) r.flags |= kStageForcePk;
    // An explicit 0 counts the same as a missing key. With both at 0 only pkLeft takes the range,
    // 350 by default, and pkRight stays 0; pk_right = 200 alone leaves pkLeft at 0.
    if (r.pkLeft == 0 && r.pkRight == 0) r.pkLeft = block.Int("pk_x_range", 350);

    std::int32_t pay[2] = {};
    // Kind and value are stored together or not at all: "3, 50" or a lone "1" leaves both at 0, so
    // kind 0 means no paymap.
    if (block.Value("paymap") != nullptr && block.List("paymap", pay, 2) >= 2 && (pay[0] == 1 || pay[0] == 2)) {
      r.paymapKind = pay[0];
      r.paymapValue = pay[1];
    }

    // A missing line reads as 0, 0: the 80 stands in only for the second value of a line that
    // gives the first alone.
    std::int32_t effect[2] = {0, 0};
    if (block.List("effect_data", effect, 2) == 1) effect[1] = 80;
    // The cap comes before the narrowing to 16 bits, so 70000 becomes 30 and not 4464. A line "45,
    // 120" is stored as 30, 100, and "12" alone as 12, 80.
    r.effectData[0] = static_cast<std::uint16_t>(effect[0] > 30 ? 30 : effect[0]);
    r.effectData[1] = static_cast<std::uint16_t>(effect[1] > 100 ? 100 : effect[1]);

    // Without a frame name format the number stays 0, which marks the floor as not animated, even
    // if the block gives a number.
    if (block.Value("floor_ani") != nullptr) {
      r.floorAniNumber = block.Int("floor_ani_number", 0);
      r.floorAniDelay = block.Int("floor_ani_delay", 0);
    }
  }
};

struct StageState {
  IndexedPool<StageRecord> table;
  // Cooldown id to the tick count at which it ends.
  std::map<std::int32_t, std::uint32_t> cooldowns;
  char picturePath[32] = {};
};
StageState& StageTableSt() {
  static StageState s;
  return s;
}

const TableShape kStageShape = [] {
  TableShape shape{"stage"};
  // Code 0 is a real stage, so codes 0..3999 need 4000 slots. The default code of -1 lies outside
  // them, which keeps a block without a code from passing as stage 0.
  shape.capacity = kStageMaxCode + 1;
  shape.codeZeroValid = true;
  shape.codeDefault = -1;
  return shape;
}();

}  // namespace

// Neither the rows nor StagePostRead set warKind, so the history battles have to be applied after
// this load.
void Tbl_LoadStageTable(const char* path) {
  StageTableSt().table.Load(path, kStageShape, kStageFields, StagePostRead{});
}

void Tbl_ClearStageTable() { StageTableSt().table.Clear(); }

bool Tbl_PutStageRecord(const StageRecord& record) {
  // Resetting only when no table is loaded keeps the records that are already there.
  if (!StageTableSt().table.loaded()) StageTableSt().table.Reset(kStageMaxCode + 1);
  return StageTableSt().table.Put(record.code, record);
}

const StageRecord* Tbl_GetStageRecord(std::int32_t code) { return StageTableSt().table.Get(code); }
StageRecord* Tbl_GetMutableStageRecord(std::int32_t code) { return StageTableSt().table.Mutable(code); }
bool Tbl_IsStageTableLoaded() { return StageTableSt().table.loaded(); }
std::int32_t Tbl_GetStageCount() { return StageTableSt().table.count(); }

namespace {
// One field of a stage's record, 0 for a code without a record.
template <typename Field>
std::int32_t StageField(std::int32_t code, Field StageRecord::*field) {
  const StageRecord* r = Tbl_GetStageRecord(code);
  // The member pointer lets 32-bit and 8-bit fields share one null check. A result of 0 may be a
  // stored 0 or a missing record.
  return r ? static_cast<std::int32_t>(r->*field) : 0;
}
}  // namespace

std::int32_t Tbl_GetStageNameId(std::int32_t code) { return StageField(code, &StageRecord::name); }
std::int32_t Tbl_GetStageMode(std::int32_t code) { return StageField(code, &StageRecord::stageMode); }
std::int32_t Tbl_GetStageNoHorse(std::int32_t code) { return StageField(code, &StageRecord::noUseHorse); }
std::int32_t Tbl_GetStageNoSoldier(std::int32_t code) { return StageField(code, &StageRecord::noUseCnpc); }
std::int32_t Tbl_GetStageGroupFlag(const StageRecord* record) { return record ? record->mark : 0; }

const char* Tbl_GetStagePicturePath(std::int32_t code) {
  const StageRecord* r = Tbl_GetStageRecord(code);
  if (r == nullptr) return nullptr;
  // Pic 7 gives STAGE007 and 1234 gives STAGE1234. Even the longest 32-bit number needs only 25 of
  // the 32 bytes.
  std::snprintf(StageTableSt().picturePath, sizeof StageTableSt().picturePath, "SPL\\STAGE%03d.JPG", r->pic);
  return StageTableSt().picturePath;
}

std::int32_t Tbl_GetStageImageId(std::int32_t code) {
  const StageRecord* r = Tbl_GetStageRecord(code);
  if (r == nullptr) return 0;
  char name[32];
  std::snprintf(name, sizeof name, "SPL\\STAGE%03d.SHP", r->pic);
  std::int32_t first = 0, count = 0;
  if (!Shape_FindByPrefix(name, &first, &count) || count <= 0) return 0;
  return first;
}

const ShapeImage* Tbl_GetStageImage(std::int32_t code) {
  const std::int32_t id = Tbl_GetStageImageId(code);
  return id > 0 ? Shape_GetData(id) : nullptr;
}

std::int32_t Tbl_GetStageMusic(std::int32_t code) {
  // The order matters: a forced track wins over everything, and both it and the war track are
  // answered even for a code without a record.
  if (const std::int32_t forced = State_GetForcedMusic(); forced != 0) return forced;
  if (State_IsWarStageActive(code)) return 7;
  const StageRecord* r = Tbl_GetStageRecord(code);
  return r ? r->music : -1;
}

std::string Tbl_DescribeStageRecord(std::int32_t code) {
  const StageRecord* r = Tbl_GetStageRecord(code);
  if (r == nullptr) return "";
  std::string s = Tbl_FormatFields(kStageFields, r, sizeof *r);
  s += " flags=" + std::to_string(r->flags) + " effect_data=" + std::to_string(r->effectData[0]) + "," +
       std::to_string(r->effectData[1]) + " floor_ani_number=" + std::to_string(r->floorAniNumber) +
       " floor_ani_delay=" + std::to_string(r->floorAniDelay) + " paymap=" + std::to_string(r->paymapKind) + "," +
       std::to_string(r->paymapValue) + " war_kind=" + std::to_string(r->warKind);
  // The path cannot be null here because the record was found above. This music is the track in
  // effect, which can differ from the record's own value printed among the fields; the call also
  // overwrites the shared picture path.
  s += std::string(" picture=") + Tbl_GetStagePicturePath(code) + " music=" + std::to_string(Tbl_GetStageMusic(code));
  return s;
}

void Tbl_ClearCooldownMap() { StageTableSt().cooldowns.clear(); }

void Tbl_StartCooldown(std::int32_t id, std::uint32_t length) {
  const std::uint32_t expiry = Plat_GetTicks() + length;
  auto [it, added] = StageTableSt().cooldowns.try_emplace(id, expiry);
  // A cooldown can be lengthened but not shortened. Started at tick 1000 for 5000 it ends at 6000;
  // a start at 2000 for 1000 would end at 3000 and is ignored.
  if (!added && expiry >= it->second) it->second = expiry;
}

std::int32_t Tbl_IsCooldownRunning(std::int32_t id) {
  auto it = StageTableSt().cooldowns.find(id);
  if (it == StageTableSt().cooldowns.end()) return 0;
  const std::uint32_t now = Plat_GetTicks();
  // Testing now against the expiry first keeps the unsigned subtraction from wrapping. A remainder
  // of 200000 ticks or more counts as stale.
  if (now < it->second && it->second - now < 200000u) return 1;
  // The lookup changes the map. A stale expiry left in place would outlast new, shorter starts,
  // since Tbl_StartCooldown keeps the later of the two.
  StageTableSt().cooldowns.erase(it);
  return 0;
}
