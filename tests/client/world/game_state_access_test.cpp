/*
 * Checks the functions that read and change the client's one global game state. The tests write
 * raw values straight into that state (own character, bag, bank, quests, friends, army, soldiers),
 * put the item and character records they need into the tables, and then ask the World_ and State_
 * functions what they make of them. This ties the byte offsets, the limits and the answers for a
 * missing or out-of-range entry to fixed numbers. State and tables outlive a single test, so the
 * fixture builds and clears them around each one.
 */
#include "client/world/game_state_access.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/world/player_rules.h"
#include "client/world/world_requests.h"

namespace {

class GameStateAccessors : public ::testing::Test {
 protected:
  // The free comes before the load, so no value written by an earlier test survives. A state must
  // exist when this ends, because G() and Own() dereference it without a check.
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearItemTable();
    Tbl_ClearMagicTable();
  }
  // Clears the character table as well, which SetUp leaves alone; the soldier test fills it, and
  // its records would otherwise still be found later.
  void TearDown() override {
    Tbl_ClearItemTable();
    Tbl_ClearMagicTable();
    Tbl_ClearCharacterTable();
    State_FreeAllForTest();
  }
  static GameState& G() { return *State_GetGameState(); }
  static OwnCharacter& Own() { return G().own; }
  // Copies bytes instead of casting the pointer, because many targets lie at odd offsets, such as
  // 813 in the quest block or 57 in the friend block.
  static void Put16(std::uint8_t* at, std::uint16_t v) { std::memcpy(at, &v, 2); }
  static void Put32(std::uint8_t* at, std::int32_t v) { std::memcpy(at, &v, 4); }
  // A failed ASSERT in here leaves only this helper; the calling test is marked as failed but runs
  // on.
  static void Item(std::uint16_t code, std::uint32_t type, std::uint32_t type2 = 0) {
    ItemRecord r;
    r.code = code;
    r.type = type;
    r.type2 = type2;
    ASSERT_TRUE(Tbl_PutItemRecord(r));
  }
  // Zeroes the whole slot first, so the busy word and the flags start at 0 unless a test sets them
  // afterwards.
  static void Carry(CarriedItem* slot, std::uint16_t code, std::uint16_t count = 1) {
    std::memset(slot, 0, sizeof *slot);
    Put16(slot->raw + carried::kCode, code);
    Put16(slot->raw + carried::kCount, count);
  }
};

// SetUp has already made a state, so it is freed again here. Without one the getters must not
// crash, and each has its own empty answer: null, 0, -1 for a slot index, 255 for a quest state,
// "" for a name. G() and Own() must not be used in this test.
TEST_F(GameStateAccessors, NothingBeforeTheRecord) {
  State_FreeAllForTest();
  EXPECT_EQ(World_GetOwnCharacter(), nullptr);
  EXPECT_EQ(World_GetPlayerLevel(), 0);
  EXPECT_EQ(World_GetBagSlot(0), nullptr);
  EXPECT_EQ(World_FindFreeBagSlot(), -1);
  EXPECT_EQ(World_GetQuestState(5), 255);
  World_SetPlayerHp(5);  // does nothing
  EXPECT_STREQ(World_GetPlayerName(), "");
}

TEST_F(GameStateAccessors, EquipmentKindsAndTheirSlots) {
  // The offsets are 1947 plus a multiple of 138, but the kinds do not follow that order: kind 2 is
  // step 1 (2085), kind 5 step 2 (2223), kind 4 step 3 (2361) and kind 1 only step 16 (4155). A
  // formula on the kind would therefore pick wrong slots. Kinds 13, 14, 19 and 25 lie inside the
  // range and still have no slot.
  struct Case {
    std::int32_t kind;
    std::int32_t offset;  // in OwnCharacter, -1 none
  } cases[] = {{0, 1947}, {1, 4155}, {2, 2085}, {3, 4293}, {4, 2361}, {5, 2223}, {6, 2499}, {9, 2913},
               {12, 3327}, {13, -1}, {14, -1}, {15, 3603}, {18, 4017}, {19, -1}, {25, -1}, {26, 4431},
               {31, 5121}, {32, -1}, {-1, -1}};
  const auto* base = reinterpret_cast<const std::uint8_t*>(&Own());
  for (const auto& c : cases) {
    const CarriedItem* slot = World_GetEquipSlot(c.kind);
    if (c.offset < 0) {
      EXPECT_EQ(slot, nullptr) << c.kind;
    } else {
      // Stops the test before the subtraction below would work on a null pointer.
      ASSERT_NE(slot, nullptr) << c.kind;
      EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(slot) - base, c.offset) << c.kind;
    }
  }
  // Step 11 (1947 + 11 * 138), between kind 12 at step 10 and kind 15 at step 12. None of the
  // kinds listed above leads to it.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(World_GetEquipSlotUnnamed()) - base, 3465);
}

TEST_F(GameStateAccessors, FieldsAndLimits) {
  World_SetPlayerLevel(40);
  World_SetPlayerMoney(123456);
  // The rank level is the value's remainder by 100, except that a remainder of 0 reads as 100 when
  // the value itself is not 0: 300 gives 100, 305 gives 5 and 0 stays 0.
  World_SetPlayerRankValue(300);
  EXPECT_EQ(World_GetPlayerLevel(), 40);
  EXPECT_EQ(World_GetPlayerMoney(), 123456u);
  EXPECT_EQ(World_GetPlayerRankLevel(), 100) << "a non-zero multiple of 100";
  World_SetPlayerRankValue(305);
  EXPECT_EQ(World_GetPlayerRankLevel(), 5);
  World_SetPlayerRankValue(0);
  EXPECT_EQ(World_GetPlayerRankLevel(), 0);
  // 0x5 sets bits 1 and 4. The getters answer 1 for a clear bit, so bits 2 and 8 are the ones
  // reported as off.
  World_SetPlayerOptionFlags(0x5);
  EXPECT_EQ(World_IsPlayerOptionOff1(), 0);
  EXPECT_EQ(World_IsPlayerOptionOff2(), 1);
  EXPECT_EQ(World_IsPlayerOptionOff4(), 0);
  EXPECT_EQ(World_IsPlayerOptionOff8(), 1);
  World_SetAltSlotEmote(7, 9);
  EXPECT_EQ(World_GetAltSlotEmote(7), 9);
  EXPECT_EQ(World_GetAltSlotEmote(8), 255);
  // Slots are asked for as 1 to 7, and each index is a step of 4 bytes from the table's start.
  // Index 1 is thus the table's second entry, and index 0 is refused instead of giving the first.
  EXPECT_EQ(World_GetHotKeySlot(0), nullptr);
  EXPECT_EQ(World_GetHotKeySlot(8), nullptr);
  EXPECT_EQ(World_GetHotKeySlot(1), Own().hotKeys + 4);
  std::memcpy(Own().head.name, "Alpha", 5);
  EXPECT_STREQ(World_GetPlayerName(), "Alpha");
  // With no zero byte left in the field, the getter has to end the text at the field's length and
  // not run on into the next fields.
  std::memset(Own().head.name, 'x', sizeof Own().head.name);  // unterminated from the server
  EXPECT_EQ(std::strlen(World_GetPlayerName()), sizeof Own().head.name);
}

TEST_F(GameStateAccessors, QuestsFriendsAndArmy) {
  EXPECT_EQ(World_GetQuestState(0), 255);
  EXPECT_EQ(World_GetQuestState(801), 255);
  // Three states are set but two quests are counted, so one of the values 1, 2 and 3 does not make
  // a quest known.
  G().quests[12] = 1;
  G().quests[13] = 2;
  G().quests[14] = 3;
  EXPECT_EQ(World_GetQuestState(12), 1);
  EXPECT_EQ(World_CountKnownQuests(), 2);
  // The active quests start at byte 800 in rows of 13 bytes: a 16-bit id, then the step at +2. Row
  // 0 has its step at 802, and row 1 starts at 813.
  Put16(G().quests + 800, 77);
  G().quests[802] = 4;
  Put16(G().quests + 813, 78);
  EXPECT_EQ(World_GetActiveQuestId(0), 77);
  EXPECT_EQ(World_GetActiveQuestStep(0), 4);
  EXPECT_EQ(World_CountActiveQuests(), 2);
  EXPECT_EQ(World_GetActiveQuestSlot(20), nullptr);

  // Friend rows are 19 bytes: a 32-bit id, then the name at +4. The words stand in an array of
  // their own from byte 1900, so friend 3 is spread over 57, 61 and 1906. Index 80 is refused,
  // with a different answer from each getter.
  Put32(G().friends + 19 * 3, 555);
  std::memcpy(G().friends + 19 * 3 + 4, "Pal", 3);
  Put16(G().friends + 1900 + 2 * 3, 42);
  EXPECT_EQ(World_GetFriendId(3), 555);
  EXPECT_STREQ(World_GetFriendName(3), "Pal");
  EXPECT_EQ(World_GetFriendWord(3), 42);
  EXPECT_EQ(World_GetFriendWord(80), -1);
  EXPECT_EQ(World_GetFriendId(80), 0);
  EXPECT_STREQ(World_GetFriendName(80), "");
  EXPECT_EQ(World_CountFriendRows(), 2) << "one friend and the partner row";

  Own().head.id = 1000;
  Put32(G().armyBlock, 9);
  // The leader's id is at 1571 and the member count at 1624. Member rows are 31 bytes from byte 20
  // with the id at +15, so member 1 has its id at 66.
  Put32(G().armyBlock + 1571, 1000);
  Put16(G().armyBlock + 1624, 2);
  Put32(G().armyBlock + 20 + 31 * 1 + 15, 2000);
  Put32(G().armyBlock + 20 + 31 * 5 + 15, 3000);  // beyond the member count
  EXPECT_EQ(World_GetArmyId(), 9);
  EXPECT_EQ(World_IsArmyLeader(), 1);
  EXPECT_EQ(World_IsArmyViceLeader(), 0);
  EXPECT_EQ(World_FindArmyMember(2000), World_GetArmyMember(1));
  EXPECT_EQ(World_FindArmyMember(3000), nullptr);
  // Row 0 is inside the count and its id was never set, so a plain comparison would find it for id
  // 0. The search has to turn id 0 away first.
  EXPECT_EQ(World_FindArmyMember(0), nullptr);
}

TEST_F(GameStateAccessors, BagRules) {
  // Slots 0 and 1 are taken, which leaves 2 as the last usable slot. The item in slot 4 lies
  // beyond the limit.
  Own().bagSlots = 3;
  Carry(&G().bag[0], 10, 2);
  Carry(&G().bag[1], 10, 5);
  Carry(&G().bag[4], 11, 1);
  EXPECT_EQ(World_FindFreeBagSlot(), 2);
  Carry(&G().bag[2], 12, 1);
  EXPECT_EQ(World_FindFreeBagSlot(), -1) << "slot 3 is empty but beyond the usable slots";
  Own().bagSlots = 0;
  EXPECT_EQ(World_FindFreeBagSlot(), 3) << "0 usable slots means 160";
  EXPECT_EQ(World_CountBagUsed(), 4);
  // Adds up the stack counts of slots 0 and 1 (2 + 5) and not the number of slots.
  EXPECT_EQ(World_CountBagItem(10), 7);
  EXPECT_EQ(World_FindCarriedItem(kContainerBag, 11), 4);
  EXPECT_EQ(World_FindCarriedItem(kContainerBag, 99), -1);
  EXPECT_EQ(World_GetItemIdAt(kContainerBag, 1), 10);
  EXPECT_EQ(World_GetItemCountAt(kContainerBag, 1), 5);
  EXPECT_EQ(World_GetCarriedItem(3, 0), nullptr);
  EXPECT_EQ(World_GetCarriedItem(kContainerBank, 207), &G().bank[207]);
  EXPECT_EQ(World_GetCarriedItem(kContainerBank, 208), nullptr);
  CarriedItem sword;
  Carry(&sword, 1001);
  // The item lands in equipment position 0, where the container lookups below must find it again.
  World_StoreItem(0, 0, &sword);
  EXPECT_EQ(World_GetItemIdAt(kContainerEquip, 0), 1001);
  EXPECT_EQ(World_CountEquipped(), 1);
  EXPECT_EQ(World_FindCarriedItem(kContainerEquip, 1001), 0);
  // Class items: type bit 0x2000; busy and state bit 0x80 split them.
  Item(10, 0x2000);
  Item(11, 0x2000);
  // Slots 0 and 1 hold item 10 and slot 4 holds item 11, which makes three class items; item 12
  // has no record and is left out. Slot 1 is now busy and slot 4 gets bit 0x80. Both drop out of
  // the plain count, leaving slot 0, yet just one of them counts as in use.
  Put32(G().bag[1].raw + carried::kBusy, 1);
  Put16(G().bag[4].raw + carried::kFlags, 0x80);
  EXPECT_EQ(World_CountBagClassItemsAny(), 3);
  EXPECT_EQ(World_CountBagClassItems(), 1);
  EXPECT_EQ(World_CountBagClassItemsInUse(), 1);
}

TEST_F(GameStateAccessors, EquipKinds) {
  Item(1, 0, 0x200000);
  Item(2, 0, 0x4000);
  Item(3, 0, 0x400);
  // Built by hand because Item() does not set additionalType, the field that turns type2 0x400
  // from no kind at all into kind 18.
  ItemRecord hand;
  hand.code = 4;
  hand.type2 = 0x400;
  hand.additionalType = 2;
  ASSERT_TRUE(Tbl_PutItemRecord(hand));
  Item(5, 0x4);
  Item(6, 0);
  EXPECT_EQ(World_GetItemEquipKind(0), -1);
  EXPECT_EQ(World_GetItemEquipKind(1), 26);
  EXPECT_EQ(World_GetItemEquipKind(2), 15);
  EXPECT_EQ(World_GetItemEquipKind(3), -1) << "side item without a hand";
  EXPECT_EQ(World_GetItemEquipKind(4), 18);
  EXPECT_EQ(World_GetItemEquipKind(5), 4);
  EXPECT_EQ(World_GetItemEquipKind(6), -1);
  EXPECT_EQ(World_JobMask(1), 1);
  // A job's bit is 1 shifted left by job - 1, so job 6 gives 32; job 7 has no bit.
  EXPECT_EQ(World_JobMask(6), 32);
  EXPECT_EQ(World_JobMask(7), 0);
}

struct RequirementCase {
  const char* name;
  std::int32_t job, level, sex, rebirths;
  std::uint16_t added, removed;
  std::int32_t expected;
};

TEST_F(GameStateAccessors, EquipRequirements) {
  ItemRecord r;
  r.code = 50;
  r.limitLevel = 40;
  r.limitJob = 0x2;  // job 2
  r.limitSex = 1;
  r.limitRebirth = 1;
  r.limitInt = 20;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  // The level needed is 40 + added - removed. With +5 and -10 it is 35, so 34 fails. With +200 it
  // is 240; read as a signed byte, 200 would be -56 and level 239 would pass. With +200 and -300
  // it is -60, which must stay negative and let level 1 through. With +160 and -256 it is -56; cut
  // to a byte, 256 would be 0 and level 100 would fail.
  const RequirementCase cases[] = {
      {"all met", 2, 40, 1, 1, 0, 0, 1},
      {"level 35 with +5 and -10", 2, 35, 1, 1, 5, 10, 1},
      {"level 34 with +5 and -10", 2, 34, 1, 1, 5, 10, 0},
      {"wrong job", 3, 40, 1, 1, 0, 0, 0},
      {"wrong sex", 2, 40, 2, 1, 0, 0, 0},
      {"no rebirth", 2, 40, 1, 0, 0, 0, 0},
      // The added levels are a whole byte, the removed ones a 16-bit word.
      {"level 239 with +200", 2, 239, 1, 1, 200, 0, 0},
      {"level 240 with +200", 2, 240, 1, 1, 200, 0, 1},
      {"level 1 with +200 and -300", 2, 1, 1, 1, 200, 300, 1},
      {"level 100 with +160 and -256", 2, 100, 1, 1, 160, 256, 1},
      {"level 100 with +160 and -99", 2, 100, 1, 1, 160, 99, 0},
  };
  for (const RequirementCase& c : cases) {
    Own().job = static_cast<std::uint8_t>(c.job);
    Own().level = static_cast<std::uint16_t>(c.level);
    Own().sex = static_cast<std::uint8_t>(c.sex);
    Own().rebirthCount = static_cast<std::uint8_t>(c.rebirths);
    Own().attributeBase[1] = 15;
    Own().attributeBonus[1] = 5;
    CarriedItem instance{};
    instance.raw[71] = static_cast<std::uint8_t>(c.added);
    std::memcpy(instance.raw + 73, &c.removed, 2);
    EXPECT_EQ(World_CheckEquipRequirements(50, &instance, 0), c.expected) << c.name;
  }
  // The own character still holds the last case's job 2, level 100, sex 1 and one rebirth. Without
  // an instance the limit is the plain 40, so intelligence (15 + 4) is all that can fail.
  Own().attributeBonus[1] = 4;
  EXPECT_EQ(World_CheckEquipRequirements(50, nullptr, 0), 0) << "intelligence 19 of 20";
  EXPECT_EQ(World_CheckEquipRequirements(51, nullptr, 0), 0) << "no item record";
}

TEST_F(GameStateAccessors, SpecialSkillItemsNeedTheirSkill) {
  ItemRecord r;
  r.code = 60;
  r.type = 0x800;
  // 63 sets the bits of jobs 1 to 6, so the job limit cannot be what refuses the item here.
  r.limitJob = 63;
  ASSERT_TRUE(Tbl_PutItemRecord(r));
  Own().job = 5;
  EXPECT_EQ(World_CheckEquipRequirements(60, nullptr, 0), 0);
  G().learnedSkillLevels[550] = 1;
  EXPECT_EQ(World_CheckEquipRequirements(60, nullptr, 0), 1);
  // Skill 550 is still learned, so this shows that the skill asked for depends on the job.
  Own().job = 2;
  EXPECT_EQ(World_CheckEquipRequirements(60, nullptr, 0), 0) << "job 2 needs skill 253";
  G().learnedSkillLevels[253] = 1;
  EXPECT_EQ(World_CheckEquipRequirements(60, nullptr, 0), 1);
}

struct ArmyCase {
  const char* name;
  std::int32_t level;
  std::uint32_t money;
  std::int32_t merit, army, reason;
};

TEST_F(GameStateAccessors, FoundingAnArmy) {
  // Each refused row misses a single condition while the others hold. The answer is a reason code:
  // 5 allows the founding, the others name what stands in the way.
  const ArmyCase cases[] = {
      {"level 29", 29, 200000, 20000, 0, 0},
      {"already in an army", 30, 200000, 20000, 9, 2},
      {"99,999 money", 30, 99999, 20000, 0, 3},
      {"9,999 merit", 30, 200000, 9999, 0, 4},
      {"allowed", 30, 100000, 10000, 0, 5},
  };
  for (const ArmyCase& c : cases) {
    Own().level = static_cast<std::uint16_t>(c.level);
    Own().money = c.money;
    Own().merit = static_cast<std::uint16_t>(c.merit);
    Put32(G().armyBlock, c.army);
    EXPECT_EQ(World_CheckCanFoundArmy(0), c.reason) << c.name;
  }
  // The loop ended on the allowed row, so the city alone changes the answer. Byte 4 of the city's
  // row is compared with the character's own force, here 2 against 1.
  Own().homeCity = 10;
  G().cities[10][4] = 2;
  Own().head.force = 1;
  EXPECT_EQ(World_CheckCanFoundArmy(0), 1) << "a home city of another force";
}

TEST_F(GameStateAccessors, SoldierCostsAndLeadership) {
  Tbl_PutCharacterRecord([] {
    CharacterRecord c;
    c.code = 40;
    c.cnpcCell = 2;
    c.useLeader = 6;
    return c;
  }());
  Tbl_PutCharacterRecord([] {
    CharacterRecord c;
    c.code = 41;
    c.cnpcCell = 3;
    c.useLeader = 4;
    return c;
  }());
  // A card soldier names an item, and the item's useMagicId leads to the character record, here
  // 5054 to 40. A plain soldier names its character directly.
  ItemRecord card;
  card.code = 5054;
  card.useMagicId = 40;
  ASSERT_TRUE(Tbl_PutItemRecord(card));
  Put16(G().soldiers[0] + 41, 5054);  // a card soldier
  Put32(G().soldiers[0] + 37, 7);
  Put16(G().soldiers[1] + 72, 41);    // a plain soldier
  Put32(G().soldiers[1] + 37, 8);
  Put16(G().soldiers[2] + 72, 41);    // listed, without a scene object
  // Adds cnpcCell for the soldiers that have a scene object (the value at +37): 2 + 3. The third
  // has none and is left out.
  EXPECT_EQ(World_SumSoldierCost(), 5);
  std::int32_t cards = -1;
  // The command cost does count the soldier without a scene object. The sum is the card (6), the
  // two plain soldiers (4 each) and 6 more for character 40, passed in as the one to add.
  EXPECT_EQ(World_SumSoldierCommandCost(&Own(), 40, &cards), 6 + 4 + 4 + 6);
  EXPECT_EQ(cards, 6);
  // Slot 2 counts as free although a character code stands in it, because it has no scene object.
  EXPECT_EQ(World_FindFreeSoldierSlot(), 2);

  // Job 4 with a plain soldier: the card costs must fit the leadership, then intelligence decides.
  Own().job = 4;
  Own().head.unknown12 = 4;  // the job row the troop bonus reads
  // Leadership 6 just covers the card cost of 6. The 10 troops are 4 above it, so intelligence has
  // to reach 8.
  Own().attributeBase[5] = 6;
  Own().troopCount = 10;
  Own().attributeBase[1] = 7;
  EXPECT_FALSE(World_HasLeadership()) << "intelligence 7 below twice the 4 troops above the leadership";
  Own().attributeBase[1] = 8;
  EXPECT_TRUE(World_HasLeadership());
  Own().attributeBase[5] = 5;
  EXPECT_FALSE(World_HasLeadership()) << "leadership 5 below the card cost 6";
  // Job 3 gets no help from intelligence: 10 troops fit a leadership of 10, and 11 do not.
  Own().job = 3;
  Own().attributeBase[5] = 10;
  EXPECT_TRUE(World_HasLeadership());
  Own().troopCount = 11;
  EXPECT_FALSE(World_HasLeadership());
  const std::int32_t capacity[][2] = {{1, 2}, {5, 2}, {2, 10}, {3, 8}, {4, 4}, {6, 1}, {0, 0}, {7, 0}};
  for (const auto& c : capacity) EXPECT_EQ(World_JobSoldierCapacity(c[0]), c[1]) << c[0];
}

TEST_F(GameStateAccessors, JobNamesServiceMusicAndDistance) {
  // The rows are job, second argument and text id. With 0 or 1, jobs 1 to 4 give 20003 + job,
  // while jobs 5 and 6 give 5000095 + job. With 3 the id is 5000301 + job. Jobs outside 1 to 6 get
  // text 1.
  const std::int32_t ids[][3] = {{1, 0, 20004}, {4, 1, 20007}, {5, 0, 5000100}, {6, 2, 5000101},
                                 {1, 3, 5000302}, {6, 3, 5000307}, {7, 0, 1}, {0, 3, 1}};
  for (const auto& c : ids) EXPECT_EQ(World_GetJobTextId(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
  const std::int32_t music[][2] = {{0, 17}, {13, 17}, {1, 18}, {11, 18}, {10, 20}, {14, 54}, {9, 0}, {12, 0}, {15, 0}};
  for (const auto& m : music) EXPECT_EQ(World_GetServiceMusic(m[0]), m[1]) << m[0];
  Own().head.x = 100;
  Own().head.y = 100;
  // 30 and 40 make a distance of exactly 50, which still counts as within. 31 and 40 give about
  // 50.6, which a root cut to a whole number would wrongly let in.
  EXPECT_EQ(World_IsWithinDistance(130, 140, 50), 1);
  EXPECT_EQ(World_IsWithinDistance(131, 140, 50), 0);
}

TEST_F(GameStateAccessors, CopiesOfContainerSlots) {
  Carry(&G().bank[5], 33, 4);
  CarriedItem copy;
  EXPECT_EQ(World_CopyItemRecord(0, kContainerBank, 5, &copy), 1);
  EXPECT_EQ(std::memcmp(&copy, &G().bank[5], sizeof copy), 0);
  EXPECT_EQ(World_CopyItemRecord(0, kContainerBank, 208, &copy), 0);
  EXPECT_EQ(World_CopyItemRecord(0, 3, 0, &copy), 0);
  // Bit 0x80 in the first argument switches from the normal equipment to the wawa slots, so a kind
  // that has a normal slot can still be refused.
  EXPECT_EQ(World_CopyItemRecord(0x80, kContainerEquip, 3, &copy), 0) << "kind 3 has no wawa slot";
  EXPECT_EQ(World_CopyItemRecord(0, kContainerBank, 5, nullptr), 0);
  Own().bagSlots = 0;
  Own().bagListSize = 0;
  EXPECT_EQ(State_GetBagSlots(&Own()), 160);
  EXPECT_EQ(State_GetBagListSize(&Own()), 200);
  Own().bagSlots = 40;
  EXPECT_EQ(State_GetBagSlots(&Own()), 40);
}

}  // namespace
