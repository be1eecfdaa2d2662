// Least form of the card collection table until its loader lands: a table exists only once a
// card is put into it (tests, tools); the lookups follow the table's rules. Weak, so the real
// definitions replace them wherever they are linked.

#include <memory>

#include "client/tables/card_table.h"
#include "engine/platform/neighbour_calls.h"

namespace {
constexpr int kCardSlots = 1500;
std::unique_ptr<CardCollectionRecord[]> g_cards;
}  // namespace

QV_WEAK const CardCollectionRecord* Tbl_FindCardByCode(std::int32_t sequence) {
  if (!g_cards) return nullptr;
  for (int i = 0; i < kCardSlots; ++i)
    if (g_cards[i].sequence == sequence) return &g_cards[i];
  return &g_cards[kCardSlots - 1];
}

QV_WEAK void Tbl_UnpackCardCode(std::uint32_t value, std::int32_t* skill, std::int32_t* level) {
  if (skill != nullptr) *skill = static_cast<std::int32_t>((value >> 5) & 0xFFFF);
  if (level != nullptr) *level = static_cast<std::int32_t>(value & 0x1F);
}

QV_WEAK void Tbl_StandinPutCard(const CardCollectionRecord* record) {
  if (record == nullptr) {
    g_cards.reset();
    return;
  }
  if (!g_cards) g_cards = std::make_unique<CardCollectionRecord[]>(kCardSlots);
  if (record->sequence >= 1 && record->sequence <= kCardSlots) g_cards[record->sequence - 1] = *record;
}
