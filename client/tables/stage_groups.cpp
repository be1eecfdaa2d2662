// Stage groups and worn sets (see stage_groups.h).

#include "client/tables/stage_groups.h"

#include <map>
#include <set>
#include <vector>

#include "client/tables/client_utils.h"
#include "client/tables/item_table.h"

namespace {

void Register(std::int32_t stage, std::int32_t group) {
  if (stage == 0 || group == 0 || App_IsGroupedStage(stage)) return;
  App_AddStageGroup(stage, group);
}

struct WornSets {
  std::set<std::int32_t> counted;
  std::map<std::uint16_t, std::int32_t> pieces;
  std::vector<std::uint16_t> order;
};
WornSets& W() {
  static WornSets w;
  return w;
}

}  // namespace

void Tbl_RegisterStageGroupCall(std::int32_t function, std::span<const std::int32_t> args) {
  if (args.size() < 4) return;
  if (function == 55) {
    Register(args[3], static_cast<std::int32_t>(static_cast<std::uint16_t>(args[3])));
  } else if (function == 57) {
    // The group is the first argument, even where that one is refused.
    const std::int32_t group = static_cast<std::int32_t>(static_cast<std::uint16_t>(args[0]));
    for (std::size_t i = 0; i < 4; ++i) Register(args[i], group);
  }
}

void Tbl_RegisterScriptStageGroups() { Tbl_ForEachScriptCall(Tbl_RegisterStageGroupCall); }

// The talk and script entries carry no floor-animation shapes of their own here; what the boot
// needs of this step is the stage-group map, once their tables have loaded.
void Tbl_BindFloorAnimations() { Tbl_RegisterScriptStageGroups(); }

void Tbl_ClearWornSets() { W() = WornSets{}; }

void Tbl_CountWornPiece(std::int32_t code) {
  if (code == 0) return;
  const ItemRecord* item = Tbl_GetItemRecord(code);
  if (item == nullptr || item->setCode == 0) return;
  WornSets& w = W();
  if (!w.counted.insert(code).second) return;
  auto [at, fresh] = w.pieces.try_emplace(item->setCode, 0);
  ++at->second;
  if (fresh) w.order.push_back(item->setCode);
}

std::int32_t Tbl_CountWornSets() { return static_cast<std::int32_t>(W().order.size()); }

void Tbl_GetWornSet(std::int32_t n, std::int32_t* setCode, std::int32_t* count) {
  std::int32_t code = 0, pieces = 0;
  if (n >= 1 && static_cast<std::size_t>(n) <= W().order.size()) {
    code = W().order[static_cast<std::size_t>(n - 1)];
    pieces = W().pieces[static_cast<std::uint16_t>(code)];
  }
  if (setCode != nullptr) *setCode = code;
  if (count != nullptr) *count = pieces;
}
