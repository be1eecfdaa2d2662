#pragma once
// Soul cards and the soul upgrade.
//   - menu 95 (`Win_SoulCard_Open`, Alt+O in the world): the six soul card slots of the own
//     character (equipment kinds 26..31) on the options page, and the merge page where a main
//     card absorbs up to 32 soul cards of the bag (3288). Soul cards are items whose item record
//     carries type2 bit 0x200000; their level, face, experience need and merge price come from
//     the item-level records (data\ItemLevel.txt, read by the boot).
//   - menu 110 (`Win_SoulUpgrade_Open`, the shortcut window's ninth button): the equipment-book
//     entries of one type on a tab each, the rank each has reached, raising an entry's rank with
//     bag materials (3323) and making a reached entry the active one (3324).
// The merge state is process-wide and outlives the window until the next opening (or the
// options tab) resets it. The reached ranks and the active groups are the server's: they live in
// the 2110-byte state record of the game state (4208): one rank byte per entry of type 1 at 0,
// of type 2 at 500, the active group of type 1 (u16) at 1000 and of type 2 at 1002.
// Main thread only.

#include <array>
#include <cstdint>
#include <string>

struct CarriedItem;
struct EquipBookRecord;
struct BonusPair16;

inline constexpr std::int32_t MenuId_SoulCards = 95, MenuId_SoulUpgrade = 110;
inline constexpr std::int32_t kMsgSoulCardMerge = 3288, kMsgSoulUpgrade = 3323, kMsgSoulSwap = 3324;
inline constexpr std::int32_t kSoulMaterialPlaces = 32, kSoulCardSlots = 6, kSoulFirstEquipKind = 26;
inline constexpr std::uint32_t kSoulCardBit = 0x200000u;

// ---- the merge state ----
struct SoulMergeState {
  std::int32_t main = -1;                     // bag slot of the main card, -1 none
  std::int32_t materials[kSoulMaterialPlaces];  // bag slots, -1 empty; the used ones come first
  bool mergeShown = false;                    // the merge page is shown
  bool inputOn = true;                        // false while the merge confirmation is open
  SoulMergeState() { for (std::int32_t& m : materials) m = -1; }
};
SoulMergeState& Win_SoulCard_State();
// Main card and materials emptied, the merge page flag cleared (the input flag stays).
void Win_SoulCard_ResetMerge();
// Whether the item is a soul card (an item record with type2 bit 0x200000).
bool Win_SoulCard_IsSoulCard(const CarriedItem* item);
// Clears the main card and every material whose bag slot no longer holds a soul card; the
// remaining materials move forward.
void Win_SoulCard_Validate();
// 1 while the merge page is shown, else 0 (the bag asks it before a second-button click on a
// soul card adds it as a material).
std::int32_t Win_SoulCard_IsMergeShown();
// Adds the bag slot as a material: refused (0) when the slot already is a material, is the main
// card, holds no soul card or all 32 places are taken; 1 when added at the first empty place.
std::int32_t Win_SoulCard_AddMaterial(std::int32_t bagSlot);
// Removes the material at `place`; the later ones move one place forward.
void Win_SoulCard_RemoveMaterial(std::int32_t place);
// Makes the bag slot the main card unless it is a material; true when set.
bool Win_SoulCard_SetMain(std::int32_t bagSlot);
std::int32_t Win_SoulCard_MaterialCount();
// The materials' experience and merge price (item-level `exp` and `gold`; 0 without a record).
std::int64_t Win_SoulCard_MaterialExp();
std::int64_t Win_SoulCard_MaterialGold();
// Why the merge button refuses: 5005035 no main card, 5005036 no experience to gain, 20508
// the price is above the money; 0 when the merge may be asked.
std::int32_t Win_SoulCard_MergeRefusal();
// The 3288 payload: the main card's unique id (low, high), then the materials' in list order,
// unused pairs zero.
std::array<std::uint8_t, 264> Win_SoulCard_EncodeMerge();
// The confirmed merge: validates, sends 3288 and empties the material places (the main card
// stays).
void Win_SoulCard_SendMerge();

// ---- the equipment book state ----
inline constexpr std::int32_t kSoulBookEntries = 500;
// The reached rank (0..3 as the server sent it) of entry e (0..499) of type 1 or 2; 0 outside.
std::int32_t Win_SoulUpgrade_ReachedRank(std::int32_t type, std::int32_t entry);
// The active group of the type (0 none).
std::int32_t Win_SoulUpgrade_ActiveGroup(std::int32_t type);
// Writes the rank or the active group into the state record (what 4208 would bring; tests and
// the sample road's fixtures).
void Win_SoulUpgrade_SetReachedRank(std::int32_t type, std::int32_t entry, std::int32_t rank);
void Win_SoulUpgrade_SetActiveGroup(std::int32_t type, std::int32_t group);
// The number of entries of the type (the group of its last record, less 500 for type 2).
std::int32_t Win_SoulUpgrade_EntryCount(std::int32_t type);
// The group of entry e: e + 1 (type 1) or e + 501 (type 2).
std::int32_t Win_SoulUpgrade_Group(std::int32_t type, std::int32_t entry);
// The rank the next upgrade asks for: reached + 1, at most 3 (1 when not reached).
std::int32_t Win_SoulUpgrade_TargetRank(std::int32_t reached);
// Whether the usable bag slots hold the material: for a stacking item (type bit 0x20) one stack
// of at least `count`; otherwise `count` items enhanced exactly `bless` (any level when 0).
bool Win_SoulUpgrade_MaterialSatisfied(std::int32_t item, std::int32_t bless, std::int32_t count);
// The first of the record's five materials the bag does not satisfy, -1 when all are.
std::int32_t Win_SoulUpgrade_MissingMaterial(const EquipBookRecord& record);
// The bonus text of an entry: its pairs up to the first value 0, joined with ",".
std::string Win_SoulUpgrade_BonusText(const BonusPair16* pairs, std::int32_t count);
std::array<std::uint8_t, 8> Win_SoulUpgrade_EncodeUpgrade(std::int32_t group, std::int32_t rank, std::uint32_t playerId);
std::array<std::uint8_t, 6> Win_SoulUpgrade_EncodeSwap(std::int32_t position, std::uint32_t playerId);

struct SoulUpgradeState {
  std::int32_t type = 1;       // the tab: type 1 or 2
  std::int32_t selected = -1;  // entry, -1 none
  std::int32_t filter = 1;     // 1 all, 2 reached, 3 not reached
  bool filterChanged = false;
};
SoulUpgradeState& Win_SoulUpgrade_State();
// The entries of the type that pass the filter, in order.
std::int32_t Win_SoulUpgrade_Filtered(std::int32_t type, std::int32_t filter, std::int32_t* out, std::int32_t capacity);
// The upgrade button: the maximum-rank line at rank 3, else the yes/no box (nothing without a
// selection).
void Win_SoulUpgrade_RequestUpgrade();
// The box's answer: the material check (first missing: "材料不足"), then 3323 on yes.
void Win_SoulUpgrade_Answer(std::int32_t answer);

// ---- windows ----
void* Win_SoulCard_Open(void* argument = nullptr);
void* Win_SoulUpgrade_Open(void* position = nullptr);
void Win_SoulCard_RegisterWindows();
