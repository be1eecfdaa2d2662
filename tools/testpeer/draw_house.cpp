// The sample road's card draw and faith answers (see draw_house.h).

#include "tools/testpeer/draw_house.h"

namespace testpeer {

namespace {

constexpr uint16_t kDrawRequest = 3315, kDrawResult = 3316, kDrawTalkChoice = 3093, kDrawTalkEnd = 3091, kDrawFaithToggle = 4212;
constexpr std::size_t kDrawRequestBytes = 24, kDrawResultBytes = 80;

void DrawPut32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t DrawGet(const Bytes& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

}  // namespace

std::vector<DrawPush> DrawHouse::OnRequest(uint16_t code, const Bytes& request) {
  std::vector<DrawPush> out;
  if (owner_ == 0) return out;
  // Leaving the talk's last page sends its close row (3093) before the end (3091).
  if (code == kDrawTalkChoice && request.size() == 8) {
    if (DrawGet(request, 0, 4) == kDrawHouseFaithStep) faithAsked_ = true;
    return out;
  }
  // The faith window comes once the talk that asked for it is closed, not over the talk.
  if (code == kDrawTalkEnd && faithAsked_) {
    faithAsked_ = false;
    out.push_back({kDrawFaithToggle, Bytes(4, 0)});
    return out;
  }
  if (code != kDrawRequest || request.size() != kDrawRequestBytes || DrawGet(request, 2, 4) != owner_) return out;
  const uint32_t pool = DrawGet(request, 0, 2);
  if (pool != 1 && pool != 2) return out;
  Bytes result(kDrawResultBytes, 0);
  if (draws_++ == 0) {
    // Result values: 1 shown normal, 0 dark; every card the player draws shows its face.
    static constexpr uint32_t kValues[3] = {1, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
      DrawPut32(result, 4 * i, kDrawHouseCards[i]);
      DrawPut32(result, 40 + 4 * i, kValues[i]);
    }
  } else {
    DrawPut32(result, 0, kDrawHouseSingle);
    DrawPut32(result, 40, 1);
  }
  out.push_back({kDrawResult, result});
  return out;
}

}  // namespace testpeer
