// Card collection, card group and card draw tables (see card_table.h).

#include "client/tables/card_table.h"

#include <deque>

#include "client/tables/bonus_pairs.h"
#include "client/tables/table_store.h"

namespace {

using C = CardCollectionRecord;
using Gr = CardGroupRecord;
using Dr = DrawCardRecord;

// Loads three tables of numbered records (cards, groups and draws) from text files into one shared
// state, and answers lookups, counts and ownership questions from it. A loader builds a temporary
// table and moves it into the shared state only if the file was readable, so a failed reload keeps
// the earlier data. A record's sequence, its 1-based block position, marks its slot as filled and
// also locates the card's byte in the caller's ownership array. Group completeness runs from a
// group's card ids through the card table to those bytes, so the cards must be loaded before
// groups are judged.
const FieldDesc kCardFields[] = {
    TBL_INT(C, id, "id", 0),
    TBL_INT(C, name, "name", 1),
    TBL_INT(C, icon, "icon", 0),
    TBL_INT(C, npcId, "npc_id", 0),
    TBL_INT(C, equipWeapon, "equip_weapon", 0),
    TBL_INT(C, equipShield, "equip_shield", 0),
    TBL_INT(C, equipHorse, "equip_horse", 0),
    TBL_INT(C, equipCloak, "equip_cloak", 0),
    TBL_INT(C, npcType, "npc_type", 0),
    TBL_INT(C, craftingWeight, "craftingweight", 0),
    TBL_INT(C, exchangeWeight, "exchangeweight", 0),
    TBL_INT(C, rank, "rank", 0),
};
const FieldDesc kGroupFields[] = {
    TBL_INT(Gr, id, "id", 0),          TBL_INT(Gr, name, "name", 1),
    TBL_INT(Gr, cards[0], "card0", 0), TBL_INT(Gr, cards[1], "card1", 0),
    TBL_INT(Gr, cards[2], "card2", 0), TBL_INT(Gr, cards[3], "card3", 0),
    TBL_INT(Gr, cards[4], "card4", 0),
};
// Covers only the first drop of a draw. Drops 2 to 6 go into arrays, which Tbl_LoadDrawCardTable
// fills itself.
const FieldDesc kDrawFields[] = {
    TBL_INT(Dr, id, "id", 0),
    TBL_INT(Dr, waterGroup, "water_group", 1),
    TBL_INT(Dr, totalWeight, "total_weight", 0),
    TBL_INT(Dr, dropId1, "drop_id_1", 0),
    TBL_INT(Dr, weight1, "weight_1", 0),
    TBL_INT(Dr, rarity1, "rarity_1", 0),
    TBL_INT(Dr, addWater1, "add_water_1", 0),
    TBL_INT(Dr, cash, "cash", 0),
    TBL_INT(Dr, advCash, "adv_cash", 0),
    TBL_INT(Dr, needItemCount, "need_item_count", 0),
    TBL_INT(Dr, showCardId[0], "show_card_ID_1", 0),
    TBL_INT(Dr, showCardId[1], "show_card_ID_2", 0),
    TBL_INT(Dr, showCardId[2], "show_card_ID_3", 0),
};

constexpr const char* kCardAttributeKeys[6] = {"Str", "Int", "Mind", "Con", "Dex", "Leader"};
constexpr const char* kMagicAttackKeys[8] = {"MagicAttack_Slash", "MagicAttack_Sting", "MagicAttack_Break",
                                             "MagicAttack_Arrow", "MagicAttack_Fire",  "MagicAttack_Water",
                                             "MagicAttack_God",   "MagicAttack_Evil"};
constexpr const char* kMagicResistKeys[8] = {"MagicResist_Slash", "MagicResist_Sting", "MagicResist_Break",
                                             "MagicResist_Arrow", "MagicResist_Fire",  "MagicResist_Water",
                                             "MagicResist_God",   "MagicResist_Evil"};

// N is taken from the record's own bonus array, so the builder's scratch rows and the record have
// the same size. The scratch rows start without values and the copy at the end reads all N of
// them, so the builder must give every row a value.
template <std::size_t N>
void CardPairs(BlockRef block, CardBonus (&out)[N], bool withSkills) {
  std::int32_t built[N][2];
  BonusPairBuilder b(built, false);
  static constexpr struct {
    const char* key;
    std::int32_t kind;
  } kFirst[] = {{"HP", 33}, {"MP", 34}, {"add_hit", 27}, {"add_miss", 28}, {"add_attack_speed", 29},
                {"sub_cast_delay", 31}, {"no_stop_cast", 32}, {"add_attackx2_ratio", 47}};
  for (const auto& n : kFirst) b.AddValue(block, n.key, n.kind);
  b.AddLeech(block, "leech_hp", 59);
  b.AddLeech(block, "leech_mp", 60);
  b.AddLeech(block, "leech_st", 61);
  b.AddAttributes(block, kCardAttributeKeys);
  b.AddValue(block, "reduce_super_dmg", 62);
  b.AddValue(block, "MagicDefense", 63);
  b.AddValue(block, "AttackPower", 56);
  b.AddValue(block, "Defense", 57);
  b.AddValue(block, "MagicPowerVal", 58);
  b.AddAttributeKeys(block, kMagicAttackKeys, 8, 16);
  b.AddAttributeKeys(block, kMagicResistKeys, 17, 25);
  b.AddAttributeLines(block, "skill_attack_type", 48, 0);
  b.AddAntiFunctionMask(block, "anti_function", 40);
  // The card loader passes true and the group loader false, so add_skill lines in a CardGroup
  // block are not read.
  if (withSkills) b.AddSkillLines(block, "add_skill");
  for (std::size_t i = 0; i < N; ++i) {
    // Both halves are cut to 16 bits. A negative value keeps its low bits: -5 is stored as 65531,
    // and a reader that wants the sign must cast back to a signed 16-bit number.
    out[i].kind = static_cast<std::uint16_t>(built[i][0]);
    out[i].value = static_cast<std::uint16_t>(built[i][1]);
  }
}

// The slots of one file: slot n-1 holds the n-th block, and a slot no block filled reads as an
// empty record. Only the slots up to the last one filled are stored: a file fills few of its
// 1500 slots (the sample game's at most twelve), and the whole tables came to 1 MB to clear at
// every boot. A record keeps its address while later slots are filled.
template <class R>
class Slots {
 public:
  explicit operator bool() const { return loaded_; }
  // Slots past the stored ones share one empty record, so two different unfilled slots can have
  // the same address. Don't use the address to work out a slot number.
  const R& operator[](std::size_t i) const { return i < records_.size() ? records_[i] : kEmpty; }
  // Slot i to write, of a table that is loaded from now on.
  R& Fill(std::size_t i) {
    loaded_ = true;
    // Growing a deque at its end leaves references to existing elements valid, which a vector
    // would not. Slots skipped on the way become default records: Fill(4) on an empty table
    // creates slots 0 to 4, and 0 to 3 read as empty.
    if (i >= records_.size()) records_.resize(i + 1);
    return records_[i];
  }
  void MarkLoaded() { loaded_ = true; }
  void reset() {
    records_.clear();
    loaded_ = false;
  }

 private:
  static inline const R kEmpty{};
  std::deque<R> records_;
  bool loaded_ = false;
};

// Blocks past the slots are dropped; an empty table when the file cannot be read.
template <class R, class Fill>
Slots<R> LoadDense(const char* path, const char* blockName, std::int32_t slots, Fill fill) {
  DefTextScope text(path);
  Slots<R> table;
  if (!text.ok()) return table;
  // Set before the first block is seen, so a readable file without usable blocks still yields a
  // loaded table and replaces the old one. An unreadable file yields an unloaded table, which the
  // callers discard.
  table.MarkLoaded();
  std::int32_t n = 0;
  for (BlockRef block : text.Blocks(blockName)) {
    if (n >= slots) break;
    ++n;
    // For blocks with ids 7, 0 and 9, slots 0 and 2 are filled with sequences 1 and 3, and slot 1
    // stays empty.
    if (block.Int("id", 0) == 0) continue;  // the number is used up, the slot stays empty
    R& r = table.Fill(static_cast<std::size_t>(n - 1));
    fill(r, block);
    // Written after the fill callback, so nothing the callback stores can replace the position. A
    // nonzero sequence is what the counts and id lookups take as the sign of a filled slot.
    r.sequence = static_cast<std::uint16_t>(n);
  }
  return table;
}

// The three tables load independently, each with its own loaded flag, so one may answer while
// another is still absent.
struct CardState {
  Slots<C> cards;
  Slots<Gr> groups;
  Slots<Dr> draws;
};
CardState& Cs() {
  static CardState s;
  return s;
}

// A non-null result does not prove a match, because a failed search returns the last slot. With 12
// cards stored, sequence 2000 matches nothing and yields slot 1499, which reads as the empty
// record with sequence 0. Callers that need a real match must check the field they searched for.
template <class R, class Match>
const R* FindWithLastSlot(const Slots<R>& table, std::int32_t slots, Match match) {
  if (!table) return nullptr;
  for (std::int32_t i = 0; i < slots; ++i)
    if (match(table[static_cast<std::size_t>(i)])) return &table[static_cast<std::size_t>(i)];
  return &table[static_cast<std::size_t>(slots - 1)];
}

// Unlike FindWithLastSlot, this gives null on a miss. Empty slots are skipped by their zero
// sequence, and if two cards share an id, the one earlier in the file wins.
const C* CardOfId(std::int32_t cardId) {
  const CardState& s = Cs();
  if (!s.cards || cardId == 0) return nullptr;
  for (std::int32_t i = 0; i < kCardSlots; ++i)
    if (s.cards[static_cast<std::size_t>(i)].sequence != 0 && s.cards[static_cast<std::size_t>(i)].id == cardId)
      return &s.cards[static_cast<std::size_t>(i)];
  return nullptr;
}

}  // namespace

void Tbl_LoadCardCollectionTable(const char* path) {
  auto table = LoadDense<C>(path, "CardCollection", kCardSlots, [](C& r, BlockRef block) {
    Tbl_ApplyFields(block, kCardFields, &r, sizeof r);
    CardPairs(block, r.bonuses, true);
  });
  // Replacing the table destroys the old records, so card pointers obtained before a successful
  // reload must not be used afterwards.
  if (table) Cs().cards = std::move(table);
}

void Tbl_LoadCardGroupTable(const char* path) {
  auto table = LoadDense<Gr>(path, "CardGroup", kCardGroupSlots, [](Gr& r, BlockRef block) {
    Tbl_ApplyFields(block, kGroupFields, &r, sizeof r);
    CardPairs(block, r.bonuses, false);
  });
  if (table) Cs().groups = std::move(table);
}

void Tbl_LoadDrawCardTable(const char* path) {
  auto table = LoadDense<Dr>(path, "DrawCard", kDrawCardSlots, [](Dr& r, BlockRef block) {
    Tbl_ApplyFields(block, kDrawFields, &r, sizeof r);
    // File numbers 2 to 6 go to array places 0 to 4: drop_id_2 fills dropId[0] and drop_id_6 fills
    // dropId[4].
    for (int e = 2; e <= 6; ++e) {
      const std::string n = std::to_string(e);
      r.dropId[e - 2] = block.Int(("drop_id_" + n).c_str(), 0);
      r.weight[e - 2] = block.Int(("weight_" + n).c_str(), 0);
      r.rarity[e - 2] = block.Int(("rarity_" + n).c_str(), 0);
      r.addWater[e - 2] = block.Int(("add_water_" + n).c_str(), 0);
    }
  });
  if (table) Cs().draws = std::move(table);
}

void Tbl_ClearCardTables() { Cs() = CardState{}; }

std::int32_t Tbl_CountCards() {
  const CardState& s = Cs();
  if (!s.cards) return 0;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < kCardSlots; ++i) n += s.cards[static_cast<std::size_t>(i)].sequence != 0 ? 1 : 0;
  return n;
}

const CardCollectionRecord* Tbl_FindCardByCode(std::int32_t sequence) {
  return FindWithLastSlot(Cs().cards, kCardSlots, [&](const C& r) { return r.sequence == sequence; });
}

// npcId 0 is not refused: it matches the first slot whose npcId is 0, which may be an empty one.
const CardCollectionRecord* Tbl_FindCardByNpc(std::int32_t npcId) {
  return FindWithLastSlot(Cs().cards, kCardSlots, [&](const C& r) { return r.npcId == npcId; });
}

// The argument is compared with the card's id, not its npcId. The result is the 1-based sequence,
// so 0 can stand for an unknown card.
std::int32_t Tbl_GetCardIndexOfNpc(std::int32_t cardId) {
  const C* r = CardOfId(cardId);
  return r != nullptr ? r->sequence : 0;
}

// Each output is optional. An unknown card writes 0 to those given, so the caller never keeps
// stale values.
void Tbl_GetCardInfoOfNpc(std::int32_t cardId, std::int32_t* icon, std::int32_t* rank, std::int32_t* name) {
  const C* r = CardOfId(cardId);
  if (icon != nullptr) *icon = r != nullptr ? r->icon : 0;
  if (rank != nullptr) *rank = r != nullptr ? r->rank : 0;
  if (name != nullptr) *name = r != nullptr ? r->name : 0;
}

// The array must hold at least kCardSlots bytes, one per sequence, with the byte for sequence n at
// n - 1.
std::int32_t State_CountOwnedCards(const std::uint8_t* cardBytes) {
  if (cardBytes == nullptr) return 0;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < kCardSlots; ++i) n += cardBytes[i] != 0 ? 1 : 0;
  return n;
}

const CardGroupRecord* Tbl_FindCardGroup(std::int32_t sequence) {
  return FindWithLastSlot(Cs().groups, kCardGroupSlots, [&](const Gr& r) { return r.sequence == sequence; });
}

std::int32_t Tbl_CountCardGroups() {
  const CardState& s = Cs();
  if (!s.groups) return 0;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < kCardGroupSlots; ++i) n += s.groups[static_cast<std::size_t>(i)].sequence != 0 ? 1 : 0;
  return n;
}

bool Tbl_IsCardGroupComplete(std::int32_t sequence, const std::uint8_t* cardBytes) {
  const Gr* g = Tbl_FindCardGroup(sequence);
  if (g == nullptr) return false;
  for (std::int32_t card : g->cards) {
    // A zero entry is an unused place, so a group listing three cards needs only those three.
    if (card == 0) continue;
    // A card id no card has has no ownership byte: never owned.
    const std::int32_t seq = Tbl_GetCardIndexOfNpc(card);
    // The range check comes before the byte is read. A card with sequence 12 is looked up at
    // cardBytes[11], and a null array fails at the first real card.
    if (seq < 1 || seq > kCardSlots || cardBytes == nullptr || cardBytes[seq - 1] == 0) return false;
  }
  return true;
}

std::int32_t Tbl_CountCompleteCardGroups(const std::uint8_t* cardBytes) {
  std::int32_t n = 0;
  const std::int32_t groups = Tbl_CountCardGroups();
  for (std::int32_t s = 1; s <= groups; ++s) n += Tbl_IsCardGroupComplete(s, cardBytes) ? 1 : 0;
  return n;
}

// The array must have 50 entries. Kind 0 marks an unused pair and is refused, otherwise the search
// would return the first free place.
std::int32_t Tbl_FindCardInSlots(std::int32_t kind, const CardBonus* pairs) {
  if (kind == 0 || pairs == nullptr) return -1;
  for (std::int32_t i = 0; i < 50; ++i)
    if (pairs[i].kind == kind) return i;
  return -1;
}

// Despite its name it returns the value itself when the exact pair exists. With (33, 20) present,
// asking for 20 gives 20 and asking for 21 gives 0. A pair whose value is 0 therefore looks the
// same as a missing one.
std::int32_t Tbl_FindCardCount(std::int32_t kind, std::int32_t value, const CardBonus* pairs) {
  if (kind == 0 || pairs == nullptr) return 0;
  for (std::int32_t i = 0; i < 50; ++i)
    if (pairs[i].kind == kind && pairs[i].value == value) return value;
  return 0;
}

// Skill 100 at level 3 becomes 3200 + 3 = 3203. The 16-bit result leaves 11 bits for the skill, so
// codes above 2047 lose their upper bits, and a level above 31 wraps: 33 is stored as 1.
std::uint16_t Tbl_PackCardCode(std::int32_t skill, std::int32_t level) {
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(skill) << 5) | (static_cast<std::uint32_t>(level) & 0x1Fu));
}

// Reverses the packing: 3203 gives skill 100 and level 3. Either output may be null.
void Tbl_UnpackCardCode(std::uint32_t value, std::int32_t* skill, std::int32_t* level) {
  if (skill != nullptr) *skill = static_cast<std::int32_t>((value >> 5) & 0xFFFF);
  if (level != nullptr) *level = static_cast<std::int32_t>(value & 0x1F);
}

// Indexes directly by the 1-based number and has no last-slot fallback: an unfilled slot gives
// null, so a non-null result is a real draw.
const DrawCardRecord* Tbl_GetDrawCardRecord(std::int32_t n) {
  const CardState& s = Cs();
  if (!s.draws || n < 1 || n > kDrawCardSlots) return nullptr;
  const Dr& r = s.draws[static_cast<std::size_t>(n - 1)];
  return r.sequence != 0 ? &r : nullptr;
}

std::int32_t Tbl_CountDrawCards() {
  std::int32_t n = 0;
  for (std::int32_t i = 1; i <= kDrawCardSlots; ++i) n += Tbl_GetDrawCardRecord(i) != nullptr ? 1 : 0;
  return n;
}

// Stores a copy at the slot named by the record's own sequence, replacing what was there. A
// sequence outside 1 to kCardSlots stores nothing but still leaves the table loaded. Null drops
// the table, after which lookups answer null.
void Tbl_PutCard(const CardCollectionRecord* record) {
  CardState& s = Cs();
  if (record == nullptr) {
    s.cards.reset();
    return;
  }
  s.cards.MarkLoaded();
  if (record->sequence >= 1 && record->sequence <= kCardSlots) s.cards.Fill(record->sequence - 1u) = *record;
}

std::string Tbl_DescribeCardRecord(std::int32_t sequence) {
  const C* r = Tbl_FindCardByCode(sequence);
  // The zero test turns the lookup's empty fallback record into an empty text.
  if (r == nullptr || r->sequence == 0) return {};
  std::string out = "seq=" + std::to_string(r->sequence) + " " + Tbl_FormatFields(kCardFields, r, sizeof *r);
  for (const CardBonus& b : r->bonuses)
    if (b.kind != 0) out += " (" + std::to_string(b.kind) + "," + std::to_string(b.value) + ")";
  return out;
}

std::string Tbl_DescribeCardGroupRecord(std::int32_t sequence) {
  const Gr* r = Tbl_FindCardGroup(sequence);
  if (r == nullptr || r->sequence == 0) return {};
  std::string out = "seq=" + std::to_string(r->sequence) + " " + Tbl_FormatFields(kGroupFields, r, sizeof *r);
  for (const CardBonus& b : r->bonuses)
    if (b.kind != 0) out += " (" + std::to_string(b.kind) + "," + std::to_string(b.value) + ")";
  return out;
}
