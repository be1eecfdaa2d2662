// The sample road's alchemy answers at the crafting shop (see shop_house.h): a recipe of the
// sample book is made from the bag (success), a dismantling finds the server busy (-98), and
// the other modes are refused with an error code the form prints as it stands (3).

#include <cstring>

#include "tools/testpeer/shop_house.h"

namespace testpeer {

namespace {

constexpr uint16_t kAlchemyCode = 3280;
constexpr std::size_t kAlchemyBytes = 16;
constexpr int32_t kAlchemyBusy = -98, kAlchemyRefused = 3;

uint32_t AlchemyGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);  // the request's length was checked
  return v;
}
void AlchemyPut(Bytes& b, std::size_t at, uint32_t v, std::size_t bytes) { std::memcpy(b.data() + at, &v, bytes); }

// The recipes of the sample book the road makes: entry, product, count, materials.
struct AlchemyRoadRecipe {
  uint32_t entry;
  uint16_t product, count;
  uint16_t parts[2][2];
};
constexpr AlchemyRoadRecipe kAlchemyRecipes[] = {
    {1, 1042, 2, {{1040, 2}, {1041, 1}}},
    {2, 1042, 1, {{1040, 3}, {0, 0}}},
};

Bytes AlchemyAnswer(uint32_t mode, uint16_t item, uint16_t count, int32_t error) {
  Bytes b(kAlchemyBytes, 0);
  AlchemyPut(b, 0, mode, 4);
  AlchemyPut(b, 4, item, 2);
  AlchemyPut(b, 6, count, 2);
  AlchemyPut(b, 12, static_cast<uint32_t>(error), 4);
  return b;
}

}  // namespace

bool ShopHouse::OnAlchemyRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out) {
  if (code != kAlchemyCode) return false;
  if (request.size() != kAlchemyBytes) return true;
  const uint32_t mode = AlchemyGet32(request, 0);
  if (mode == 4) {
    out->push_back({kAlchemyCode, AlchemyAnswer(mode, 0, 0, kAlchemyBusy), 0});
    return true;
  }
  const AlchemyRoadRecipe* r = nullptr;
  if (mode == 5)
    for (const AlchemyRoadRecipe& c : kAlchemyRecipes) r = c.entry == AlchemyGet32(request, 4) ? &c : r;
  bool held = r != nullptr;
  for (int k = 0; held && k < 2; ++k) {
    int32_t have = 0;
    for (const Slot& s : bag) have += s.count != 0 && s.code == r->parts[k][0] ? s.count : 0;
    held = r->parts[k][0] == 0 || have >= r->parts[k][1];
  }
  if (!held) {
    out->push_back({kAlchemyCode, AlchemyAnswer(mode, 0, 0, kAlchemyRefused), 0});
    return true;
  }
  std::vector<const Slot*> changed;
  for (const auto& part : r->parts)
    if (part[0] != 0) TakeFromBag(part[0], part[1], &changed);
  AddToBag(r->product, r->count, &changed);
  for (const Slot* s : changed) PushSlot(s, out);
  out->push_back({kAlchemyCode, AlchemyAnswer(mode, r->product, r->count, 0), 0});
  return true;
}

}  // namespace testpeer
