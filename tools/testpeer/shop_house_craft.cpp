// The sample road's crafting shop: its entrance and synthesis (see shop_house.h).

#include <algorithm>

#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/shop_house.h"

namespace testpeer {

namespace {

enum : uint16_t { kCraftChoice = 3093, kCraftSynthesis = 3142, kCraftPage = 4090, kCraftEntrance = 4125,
                  kCraftProperties = 4022 };
constexpr uint16_t kCraftHerb = 1040, kCraftOre = 1041, kCraftTonic = 1042;
constexpr std::size_t kCraftRequestBytes = 28;
// The property entry of a synthesis outcome (type 60, success in the first word).
constexpr uint16_t kCraftOutcome = 60;

uint32_t CraftGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
void CraftPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The recipes the road knows: (ingredient, count) pairs and the result (0: works on an item).
struct CraftRecipe {
  uint32_t code;
  uint16_t parts[2][2];
  uint16_t result;
};
// A {0, 0} pair pads a recipe with a single ingredient, and the loops below skip it.
constexpr CraftRecipe kCraftRecipes[] = {
    {1, {{kCraftHerb, 2}, {kCraftOre, 1}}, kCraftTonic},
    {2, {{kCraftOre, 1}, {0, 0}}, 0},
    {3, {{kCraftHerb, 3}, {0, 0}}, kCraftTonic},
};

}  // namespace

// Returns false only for requests that are not the crafting shop's, so the caller can try the next
// handler. A synthesis that can't be carried out returns true without an answer and leaves the bag
// as it was.
bool ShopHouse::OnCraftRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out) {
  if (code == kCraftChoice) {
    if (request.size() != 8 || CraftGet32(request, 0) != kRoadCraftChoice) return false;
    Bytes end(12, 0);
    CraftPut(end, 0, 1, 4);
    out->push_back({kCraftPage, end, 0});
    // The herbalist hands over the ingredients once.
    for (const auto& [item, count] : {std::pair{kCraftHerb, kRoadCraftHerbs}, std::pair{kCraftOre, kRoadCraftOres}}) {
      // A single piece left in any stack counts as held, so the gift is skipped for that item.
      // Each ingredient is checked on its own, and one can be handed over without the other.
      bool held = false;
      for (const Slot& s : bag) held = held || (s.count != 0 && s.code == item);
      if (held) continue;
      // With no room in the bag the item is left out, but the entrance still opens.
      if (Slot* s = StackOrFree(item)) {
        *s = Slot{item, count, nextUid_++};
        PushSlot(s, out);
      }
    }
    Bytes entrance(8, 0);
    CraftPut(entrance, 0, kRoadCraftType, 4);
    CraftPut(entrance, 4, kRoadCraftShop, 4);
    out->push_back({kCraftEntrance, entrance, 0});
    return true;
  }
  if (code != kCraftSynthesis) return false;
  if (request.size() != kCraftRequestBytes) return true;
  const uint32_t recipe = CraftGet32(request, 4);
  const auto amount = static_cast<int32_t>(CraftGet32(request, 8));
  const CraftRecipe* r = nullptr;
  for (const CraftRecipe& c : kCraftRecipes) r = c.code == recipe ? &c : r;
  if (r == nullptr) return true;
  // A recipe without a product runs once, whatever amount was asked for.
  const int32_t times = r->result != 0 ? amount : 1;
  // The cap also keeps the products below small: 3 herbs * 999 is 2,997.
  if (times <= 0 || times > 999) return true;
  // Every ingredient must be there before anything is taken.
  for (const auto& part : r->parts) {
    if (part[0] == 0) continue;
    // Sums over all stacks, so an ingredient may be spread across slots. Recipe 1 made 4 times
    // needs 8 herbs and 4 ores.
    int32_t held = 0;
    for (const Slot& s : bag) held += s.count != 0 && s.code == part[0] ? s.count : 0;
    if (held < part[1] * times) return true;
  }
  std::vector<const Slot*> changed;
  for (const auto& part : r->parts)
    if (part[0] != 0) TakeFromBag(part[0], part[1] * times, &changed);
  if (r->result != 0) AddToBag(r->result, times, &changed);
  // Sent only after all changes are done, so a slot noted twice shows its final contents both
  // times. The pointers stay valid because the bag is a fixed array.
  for (const Slot* s : changed) PushSlot(s, out);
  Bytes outcome(16, 0);
  CraftPut(outcome, 0, 1, 4);
  CraftPut(outcome, 4, kCraftOutcome, 2);
  CraftPut(outcome, 8, 1, 4);
  out->push_back({kCraftProperties, outcome, 0});
  return true;
}

// Empties stacks from the lowest slot up: needing 7 from stacks of 5 and 4 clears the first and
// leaves 2 in the second. A shortage is not reported, so the crafting and alchemy handlers count
// the items first.
void ShopHouse::TakeFromBag(uint16_t code, int32_t need, std::vector<const Slot*>* changed) {
  for (Slot& s : bag) {
    if (need <= 0) break;
    if (s.count == 0 || s.code != code) continue;
    const int32_t take = std::min<int32_t>(need, s.count);
    s.count = static_cast<uint16_t>(s.count - take);
    if (s.count == 0) s.code = 0;
    need -= take;
    changed->push_back(&s);
  }
}

// An empty result means that no slot could take the item.
std::vector<ShopPush> ShopHouse::GiveToBag(uint16_t code, int32_t count) {
  std::vector<const Slot*> changed;
  AddToBag(code, count, &changed);
  std::vector<ShopPush> out;
  for (const Slot* s : changed) PushSlot(s, &out);
  return out;
}

void ShopHouse::AddToBag(uint16_t code, int32_t count, std::vector<const Slot*>* changed) {
  // Without a stack or free slot nothing is added, and `changed` stays as it was; that is the
  // caller's only sign.
  if (Slot* s = StackOrFree(code)) {
    // A free slot is rebuilt with a new unique id and a count of 0, so the addition below serves
    // new and existing stacks alike. An existing stack keeps its id.
    if (s->count == 0) *s = Slot{code, 0, nextUid_++};
    s->count = static_cast<uint16_t>(s->count + count);
    changed->push_back(s);
  }
}

}  // namespace testpeer
