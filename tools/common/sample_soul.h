#pragma once
// The sample game's soul cards and equipment-book materials, shared by the sample game's maker
// (their items, levels, book records and texts) and testpeer's road (`road soul`: the bag that
// holds them and the answers to merges and upgrades).

#include <cstdint>

namespace sample_soul {

// Three soul cards growing into each other (item-level records with faces 5, 6 and 7).
inline constexpr std::uint16_t kCardBlue = 2750, kCardRed = 2751, kCardGold = 2752;
// Merge experience and price of each card, and the experience the next level needs.
inline constexpr std::int32_t kCardExp[3] = {100, 300, 800};
inline constexpr std::int32_t kCardPrice[3] = {20, 50, 100};
inline constexpr std::int32_t kCardNextExp[3] = {500, 1500, 0};
// The materials: a crystal kept in stacks, and a charm that never stacks.
inline constexpr std::uint16_t kCrystal = 2760, kCharm = 2761;
// The book's sample entries beyond the boot tables' first record: type 1 groups 2 and 3, type 2
// groups 501 and 502, each with ranks 1..3 (record ids from kBookFirstId on).
inline constexpr std::int32_t kBookFirstId = 101;
// Group 2 asks 10 crystals at rank 1 (two stacks of 6 are not enough), group 3 one charm of any
// enhancement; both type-2 groups one charm.
inline constexpr std::int32_t kCrystalNeed = 10, kCrystalStack = 6;

// One book record: id, name text, group, rank, type, up to two materials (item, count, required
// enhancement) and one bonus key with its value.
struct BookRow {
  int id, name, group, rank, type;
  int item1, num1, bless1, item2, num2, bless2;
  const char* key;
  int value;
};
inline constexpr BookRow kBookRows[] = {
    {kBookFirstId, 955101, 2, 1, 1, kCrystal, kCrystalNeed, 0, 0, 0, 0, "hp", 20},
    {kBookFirstId + 1, 955101, 2, 2, 1, kCrystal, kCrystalNeed, 0, kCharm, 1, 5, "hp", 40},
    {kBookFirstId + 2, 955101, 2, 3, 1, kCrystal, 2 * kCrystalNeed, 0, kCharm, 2, 5, "hp", 60},
    {kBookFirstId + 3, 955102, 3, 1, 1, kCharm, 1, 0, 0, 0, 0, "AttackPower", 3},
    {kBookFirstId + 4, 955102, 3, 2, 1, kCharm, 2, 0, 0, 0, 0, "AttackPower", 6},
    {kBookFirstId + 5, 955102, 3, 3, 1, kCharm, 3, 5, 0, 0, 0, "AttackPower", 10},
    {kBookFirstId + 6, 955103, 501, 1, 2, kCharm, 1, 0, 0, 0, 0, "mp", 10},
    {kBookFirstId + 7, 955103, 501, 2, 2, kCharm, 2, 0, 0, 0, 0, "mp", 20},
    {kBookFirstId + 8, 955103, 501, 3, 2, kCharm, 3, 0, 0, 0, 0, "mp", 30},
    {kBookFirstId + 9, 955104, 502, 1, 2, kCrystal, 5, 0, 0, 0, 0, "hp", 10},
    {kBookFirstId + 10, 955104, 502, 2, 2, kCrystal, 5, 0, 0, 0, 0, "hp", 20},
    {kBookFirstId + 11, 955104, 502, 3, 2, kCrystal, 5, 0, 0, 0, 0, "hp", 30},
};

// The road's bag (the first character, `road soul`): 34 blue cards in slots 30..63, two stacks of
// crystals in 64 and 65, a charm in 66; money for the merges.
inline constexpr std::int32_t kBagFirstCard = 30, kBagCards = 34, kBagCrystals[2] = {64, 65}, kBagCharm = 66;
inline constexpr std::uint32_t kRoadMoney = 100000;

}  // namespace sample_soul
