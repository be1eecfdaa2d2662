// The property list (4022) and the own vitals (4021, 4126, 4127, 4128).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chat_support.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_requests.h"
#include "client/world/hud_notices.h"
#include "client/world/hud_objects.h"
#include "client/world/property_messages.h"
#include "client/world/state_blocks.h"
#include "client/world/world_rules.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

// Builds a message body as the handler reads it: a 4-byte count, then 12 bytes per entry with type
// at 0, s at 2, a at 4 and b at 8. The buffer is sized from the entries and not from the count, so
// a larger count claims more than the body holds. A negative count is replaced by the real size,
// so a test that needs one must patch the bytes afterwards.
std::vector<std::uint8_t> List(const std::vector<PropertyEntry>& entries, int count = -1) {
  std::vector<std::uint8_t> p(4 + entries.size() * 12);
  const std::int32_t n = count < 0 ? static_cast<std::int32_t>(entries.size()) : count;
  std::memcpy(p.data(), &n, 4);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint8_t* e = p.data() + 4 + i * 12;
    std::memcpy(e, &entries[i].type, 2);
    std::memcpy(e + 2, &entries[i].s, 2);
    std::memcpy(e + 4, &entries[i].a, 4);
    std::memcpy(e + 8, &entries[i].b, 4);
  }
  return p;
}

PropertyEntry E(std::uint16_t type, std::int16_t s, std::uint32_t a, std::uint32_t b = 0) { return {type, s, a, b}; }

// Entries carry ids in the unsigned field a, so the player's id is cast once here.
constexpr std::uint32_t kPlayer = static_cast<std::uint32_t>(kPlayerId);

// The handlers write to global state, so chat, notice mode, property values, state blocks and item
// table are reset before each test. Item table and chat are emptied again afterwards.
class PropertyMsgs : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Win_Chat_Reset();
    Hud_SetNoticeMode(0);
    Msg_ResetPropertyValues();
    State_ResetStateBlocks();
    Tbl_ClearItemTable();
    // Item code 11 gets name id 901 and code 12 gets 902, which texts_ turns into "Sword" and
    // "Potion". Any other item code has no record.
    for (const auto& [code, name] : {std::pair{11, 901}, std::pair{12, 902}}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      r.name = name;
      Tbl_PutItemRecord(r);
    }
  }
  void TearDown() override {
    Tbl_ClearItemTable();
    Win_Chat_Reset();
    WorldFixture::TearDown();
  }
  void Send(const std::vector<PropertyEntry>& entries) {
    const auto p = List(entries);
    Msg_OnPropertyList(p.data(), static_cast<int>(p.size()), 0, nullptr);
  }
  GameState& G() { return *State_GetGameState(); }
  // Compares names only, over the whole log, so one earlier call keeps this true. Checks that a
  // script did not run must therefore come before the step that runs it.
  static bool Ran(const char* name) {
    for (const LoggedScriptCall& c : ScriptLog())
      if (c.name == name) return true;
    return false;
  }

  // Records hold only text ids, so expected chat lines depend on this table. Tests that compare
  // such lines assert texts_.ok() first.
  chattest::TextTable texts_{{{901, "Sword"},
                              {902, "Potion"},
                              {20475, "%d gold"},
                              {24111, "Gained %s"},
                              {24110, "Earned %d"},
                              {24331, "Bag +%d"},
                              {24332, "List +%d"},
                              {24234, "Gains:"},
                              {24235, "exp"},
                              {24236, "skill"},
                              {24237, "shout"},
                              {24215, "Learned %s"}}};
};

TEST_F(PropertyMsgs, ItemsAndMoneyJoinIntoOneLineWithoutASeparateMoneyNotice) {
  ASSERT_TRUE(texts_.ok());
  // For type 9, s is the number of items: 0 prints the bare name and 3 adds "(3)". Type 8 carries
  // the money in a, which passes through "%d gold" and joins the same list inside "Gained %s".
  Send({E(9, 0, 11), E(9, 3, 12), E(8, 0, 500)});
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"Gained Sword, Potion(3), 500 gold"});
}

TEST_F(PropertyMsgs, TheNoticeModeGovernsItemNoticesButTypeFortyAlwaysPrints) {
  ASSERT_TRUE(texts_.ok());
  Hud_SetNoticeMode(2);
  Send({E(9, 0, 11)});
  EXPECT_TRUE(chattest::Texts().empty()) << "mode 2 shows no type-9 notice";
  // The type-40 entry also brings the type-9 item of the same list into the line, although mode 2
  // suppressed that item when it came alone.
  Send({E(40, 2, 12), E(9, 0, 11)});
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"Gained Potion(2), Sword"});
  // Code 77 has no item record. The chat still holds the line from the previous list, so the
  // expected size is 1 and not 0.
  Send({E(9, 0, 77), E(6, 0, kPlayer, 5)});
  EXPECT_EQ(chattest::Texts().size(), 1u) << "an item without a record prints nothing";
  // The unary plus gives EXPECT_EQ a temporary value; the macro takes references, which could not
  // bind to a packed field.
  EXPECT_EQ(+(G().own.money), 5u) << "the next entry still applies";
}

// Whether the money entry after the first entry is applied.
struct ListStopCase {
  const char* name;
  PropertyEntry first;
  bool moneyApplied;
};

TEST_F(PropertyMsgs, OnlyAnUnknownBroadcastSubKindStopsTheList) {
  // For type 24 the sub-kind is in a. Types without an effect can be stepped over because every
  // entry has the same 12 bytes, so the next one is still found.
  const ListStopCase cases[] = {
      {"sub-kind 6 stops", E(24, 0, 6, 1), false},
      {"sub-kind 100 stops", E(24, 0, 100, 1), false},
      {"sub-kind 0 goes on", E(24, 0, 0, 1), true},
      {"sub-kind 254 goes on", E(24, 0, 254, 1), true},
      {"type 75 is skipped", E(75, 0, 1, 1), true},
      {"type 83 is skipped", E(83, 0, 1, 1), true},
      {"type 87 is skipped", E(87, 0, 1, 1), true},
      {"type 90 is skipped", E(90, 0, 1, 1), true},
      {"type 300 is skipped", E(300, 0, 1, 1), true},
  };
  for (const ListStopCase& c : cases) {
    // Set again for each case, otherwise the 777 from an earlier case would pass for an applied
    // entry.
    G().own.money = 1;
    Send({c.first, E(6, 0, kPlayer, 777)});
    EXPECT_EQ(+(G().own.money), c.moneyApplied ? 777u : 1u) << c.name;
  }
}

TEST_F(PropertyMsgs, OwnEntriesApplyOnlyForThePlayer) {
  G().own.money = 3;
  G().own.exp = 9;
  Send({E(6, 0, kPlayer + 1, 50), E(5, 0, kPlayer + 1, 60)});
  EXPECT_EQ(+(G().own.money), +(3u));
  EXPECT_EQ(+(G().own.exp), +(9));
  // Types 6 and 5 hold an id in a and the new value in b. Type 12 has no id: of 0x10007 the low
  // half, 7, is stored and the high half, 1, is dropped.
  Send({E(6, 0, kPlayer, 50), E(5, 0, kPlayer, 60), E(12, 0, 0x10007)});
  EXPECT_EQ(+(G().own.money), +(50u));
  EXPECT_EQ(+(G().own.exp), +(60));
  EXPECT_EQ(+(G().own.troopCount), 7) << "the troop count takes the low half without an id test";
}

TEST_F(PropertyMsgs, ASkillWithARecordLearnsAndCode2002DoesNothing) {
  ASSERT_TRUE(texts_.ok());
  MagicRecord m;
  // The name id 901 is shared with item 11, which is why the notice for this skill reads "Learned
  // Sword".
  m.code = 1500;
  m.name = 901;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  // This is the level that the type-19 entry copies into skillLevels, since the entry itself names
  // only the skill.
  G().learnedSkillLevels[1500] = 4;
  Send({E(19, 0, 2002)});
  EXPECT_FALSE(Ran("scLearnSkill"));
  EXPECT_TRUE(chattest::Texts().empty());
  Send({E(19, 0, 2001)});
  EXPECT_FALSE(Ran("scLearnSkill")) << "a skill without a magic record";
  Send({E(19, 0, 1500)});
  EXPECT_EQ(G().skillLevels[1500], 4);
  EXPECT_TRUE(Ran("scLearnSkill"));
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"Learned Sword"});
}

TEST_F(PropertyMsgs, DurabilityTouchesOnlyTheSlotWhoseCodeMatches) {
  CarriedItem& weapon = G().own.equipment[1];
  weapon.raw[0] = 40;  // code 40
  weapon.raw[12] = 9;  // durability 9
  // a packs the durability in its high half and the item code in its low half, here 5 and 41. The
  // slot holds code 40, so it stays as it was, yet b is still stored in property10.
  Send({E(1, 0, (5u << 16) | 41, 123)});
  EXPECT_EQ(weapon.raw[0], 40);
  EXPECT_EQ(weapon.raw[12], 9);
  EXPECT_EQ(Msg_GetPropertyValues().property10, 123u);
  Send({E(1, 0, (5u << 16) | 40, 124)});
  EXPECT_EQ(weapon.raw[12], 5);
  Send({E(1, 0, (0u << 16) | 40, 125)});
  EXPECT_EQ(weapon.raw[0], 0) << "durability 0 empties the slot";
}

TEST_F(PropertyMsgs, BagSizesReportOnlyIncreasesAndStayWithinTheBag) {
  ASSERT_TRUE(texts_.ok());
  G().own.bagSlots = 40;
  G().own.bagListSize = 60;
  // a is the number of bag slots and b the list size. Both equal the current values, so nothing is
  // printed.
  Send({E(63, 0, 40, 60)});
  EXPECT_TRUE(chattest::Texts().empty());
  // Slots grow from 40 to 50, giving +10. The size 255 is cut to 200 before the difference is
  // taken, so the notice says 200 - 60 = 140 and not 195.
  Send({E(63, 0, 50, 255)});
  EXPECT_EQ(chattest::Texts(), (std::vector<std::string>{"Bag +10", "List +140"}));
  EXPECT_EQ(G().own.bagSlots, 50);
  EXPECT_EQ(G().own.bagListSize, 200) << "a list beyond the 200 cells is cut";
}

TEST_F(PropertyMsgs, IndexedValuesOutsideTheirRangeAreIgnored) {
  // Type 18 takes an index in a and a value in b. Indices 4 and 0xFFFFFFFF are dropped, the latter
  // being -1 if read as signed; index 3 is accepted and keeps the low byte of 0x1FF, 0xFF.
  Send({E(18, 0, 4, 9), E(18, 0, 0xFFFFFFFF, 9), E(18, 0, 3, 0x1FF), E(97, 0, 6)});
  EXPECT_EQ(Msg_GetPropertyValues().flagBytes[3], 0xFF);
  EXPECT_EQ(+G().slotPairs[4][0], 0) << "a pair beyond the fifth is no pair";
}

// Type 13 gives every character in view its HP percentage; a stranger's entry touches no
// soldier-list entry.
TEST_F(PropertyMsgs, TypeThirteenSetsTheHpPercentOfAnyCharacterInView) {
  SceneObject* other = Enter(Record(kOtherPlayer, 900, 900));
  ASSERT_NE(other, nullptr);
  // A byte copy of the whole soldier table, so a write to any entry would show in the later
  // comparison.
  const std::vector<std::uint8_t> soldiersBefore(&G().soldiers[0][0], &G().soldiers[0][0] + sizeof G().soldiers);
  // The percentage travels in s and the character's id in a.
  Send({E(13, 37, static_cast<std::uint32_t>(kOtherPlayer), 1234)});
  EXPECT_EQ(World_GetCharacterInfo(other)->hpPercent, 37);
  EXPECT_EQ(std::vector<std::uint8_t>(&G().soldiers[0][0], &G().soldiers[0][0] + sizeof G().soldiers), soldiersBefore);
  Send({E(13, 50, static_cast<std::uint32_t>(kOtherPlayer) + 1, 1)});  // not in view: nothing
  EXPECT_EQ(World_GetCharacterInfo(other)->hpPercent, 37);
}

// The five pairs of slot values are fields of the game state: zero with a fresh record, set to
// -1 pair by pair or all at once.
TEST_F(PropertyMsgs, SlotPairsLiveInTheGameStateAndTypeNinetySevenClearsThem) {
  // The OR of a pair is 0 only when both halves are 0.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(G().slotPairs[i][0] | G().slotPairs[i][1], 0) << "a fresh game state holds zero pairs";
  G().slotPairs[2][0] = 7;
  G().slotPairs[3][1] = 8;
  // Pairs are numbered from 1 in the message, so 3 clears index 2 and leaves index 3 alone. The
  // value 0 stands for all five.
  Send({E(97, 0, 3)});
  EXPECT_EQ(+G().slotPairs[2][0], -1);
  EXPECT_EQ(+G().slotPairs[2][1], -1);
  EXPECT_EQ(+G().slotPairs[3][1], 8);
  Send({E(97, 0, 0)});
  // The AND of two values is -1 only when both have every bit set, so one test covers the pair.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(G().slotPairs[i][0] & G().slotPairs[i][1], -1);
}

// Every message that grants shout points reaches the check of the shout channel.
TEST_F(PropertyMsgs, GrantedShoutPointsLetTheShoutGoOut) {
  struct Case {
    const char* name;
    std::function<void(std::uint16_t)> grant;
  };
  // The points sit at byte 14 in 4126, in the low half of b for type 20, in b for type 55 and in
  // the low half of a for type 65. The extra 0x10000 shows that the high half is ignored.
  const Case cases[] = {
      {"4126", [](std::uint16_t points) {
         std::uint8_t n[16] = {};
         std::memcpy(n + 14, &points, 2);
         Msg_OnGainNotice(n, sizeof n, 0, nullptr);
       }},
      {"type 20", [this](std::uint16_t points) { Send({E(20, 0, 1, 0x10000u | points)}); }},
      {"type 55", [this](std::uint16_t points) { Send({E(55, 1, 1, points)}); }},
      {"type 65", [this](std::uint16_t points) { Send({E(65, 0, 0x10000u | points)}); }},
  };
  for (const Case& c : cases) {
    c.grant(500);
    EXPECT_EQ(World_GetShoutPoints(), 500) << c.name;
    SentLog().clear();
    EXPECT_EQ(Msg_SendChatMessage(kChannelShout, "hello", ""), 1) << c.name;
    EXPECT_EQ(SentLog().size(), 1u) << c.name;
    // A grant replaces the points and does not add to them. With 99 the shout is refused and
    // nothing is sent, whereas a sum would still have been enough.
    c.grant(99);
    SentLog().clear();
    EXPECT_EQ(Msg_SendChatMessage(kChannelShout, "hello", ""), 0) << c.name;
    EXPECT_TRUE(SentLog().empty()) << c.name;
  }
}

// The property updates clear and write the one timed block that 4176 fills.
TEST_F(PropertyMsgs, TimedNoticesClearTheSlotsOfTheBlockThatMessage4176Filled) {
  std::uint8_t block[38];
  // A pattern other than zero, so that cleared slots can be told from untouched ones, which still
  // read 0x11111111.
  std::memset(block, 0x11, sizeof block);
  Msg_OnTimedBlock(block, sizeof block, 0, nullptr);
  // For type 78 the low half of a, 5, goes to byte 32, and b is read as signed, so 0xFFFFFFFF is
  // -1 and is stored at byte 28 as 0.
  Send({E(33, 0, 0), E(37, 0, 0), E(78, 2, 0x10005, 0xFFFFFFFF)});
  const std::uint8_t* timed = State_GetTimedBlock();
  std::uint32_t word = 0;
  std::memcpy(&word, timed, 4);
  EXPECT_EQ(word, 0u) << "type 33 with A 0 clears timer slot 0";
  std::memcpy(&word, timed + 4, 4);
  EXPECT_EQ(word, 0x11111111u) << "slot 1 stays";
  std::memcpy(&word, timed + 34, 4);
  EXPECT_EQ(word, 0u) << "type 37 clears the last slot at byte 34";
  std::int32_t value = -1;
  std::memcpy(&value, timed + 28, 4);
  EXPECT_EQ(value, 0) << "a negative property-78 value is stored as 0";
  std::uint16_t word78 = 0;
  std::memcpy(&word78, timed + 32, 2);
  EXPECT_EQ(word78, 5);
}

// The timed effects' expiries are the timer slots of that block; a cleared slot has run out.
TEST_F(PropertyMsgs, TimedEffectExpiriesAreTheSlotsOfTheTimedBlock) {
  std::uint8_t block[38] = {};
  // Six timers lie at bytes 0 to 20 and the seventh at byte 34. Its value 0xFFFFFFF0 has the top
  // bit set and must come back as 4294967280, not as -16.
  const std::uint32_t words[7] = {100, 200, 300, 400, 500, 600, 0xFFFFFFF0u};
  for (int i = 0; i < 6; ++i) std::memcpy(block + 4 * i, &words[i], 4);
  std::memcpy(block + 34, &words[6], 4);
  Msg_OnTimedBlock(block, sizeof block, 0, nullptr);
  const struct {
    std::int32_t type;
    std::int64_t expiry;
  } cases[] = {{33, 100}, {34, 200}, {35, 300}, {36, 400}, {57, 500}, {59, 600}, {37, 0xFFFFFFF0LL}, {38, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(World_GetTimedEffectExpiry(c.type), c.expiry) << c.type;
  Send({E(34, 0, 0)});
  EXPECT_EQ(World_GetTimedEffectExpiry(34), 0) << "an effect the server ended";
  EXPECT_EQ(World_GetTimedEffectExpiry(35), 300);
}

TEST_F(PropertyMsgs, VitalsStoreTheirFieldsAndTheGainNoticeJoinsNonZeroGains) {
  ASSERT_TRUE(texts_.ok());
  G().own.maxHp = 100;
  G().own.maxMp = 60;
  std::uint8_t v[16] = {};
  const std::uint32_t hp = 70, mp = 30, exp = 250;
  std::memcpy(v, &hp, 4);
  std::memcpy(v + 4, &mp, 4);
  std::memcpy(v + 8, &exp, 4);
  // The word at byte 12 is stored low byte first, so 0x34, 0x12 reads as 0x1234.
  v[12] = 0x34, v[13] = 0x12, v[14] = 5;
  Msg_OnOwnStats(v, sizeof v, 0, nullptr);
  EXPECT_EQ(+(G().own.hp), +(70));
  EXPECT_EQ(+(G().own.mp), +(30));
  EXPECT_EQ(+(G().own.exp), +(250));
  EXPECT_EQ(G().own.rank, 0x1234) << "the energy word";
  EXPECT_EQ(G().own.merit, 5) << "the skill points";
  // 70 of 100 HP is 70 percent and 30 of 60 MP is 50. The tolerance of 1 leaves room for rounding.
  EXPECT_NEAR(static_cast<int>(G().own.head.hpPercent), 70, 1) << "the percentages are recomputed";
  EXPECT_NEAR(static_cast<int>(G().own.head.mpPercent), 50, 1);
  Msg_OnOwnStats(v, 15, 0, nullptr);  // short: nothing read
  std::uint8_t n[16] = {};
  const std::uint32_t gain1 = 40, total = 500;
  std::memcpy(n, &gain1, 4);
  // Byte 4 holds the new experience total, which replaces the old 250; the gain of 40 is only for
  // the text. The shout gain at byte 12 and the points at byte 14 are split in the same way.
  std::memcpy(n + 4, &total, 4);
  n[12] = 3;  // gain 3
  n[14] = 9;  // shout points
  Msg_OnGainNotice(n, sizeof n, 0, nullptr);
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"Gains:exp40, shout3"});
  EXPECT_EQ(+(G().own.exp), +(500));
  EXPECT_EQ(World_GetShoutPoints(), 9);
}

TEST_F(PropertyMsgs, TheDecoderTakesOnlyWholeEntriesAndRefusesANegativeCount) {
  std::vector<PropertyEntry> out;
  auto p = List({E(6, 0, 1, 2), E(5, 0, 3, 4)}, 1000);
  // The body is 4 + 24 bytes, and one less leaves 23 bytes for entries, room for one whole entry
  // of 12. The length thus limits the result, whatever the count of 1000 says.
  ASSERT_TRUE(Msg_DecodePropertyList(p.data(), static_cast<int>(p.size()) - 1, &out));
  EXPECT_EQ(out.size(), 1u) << "the cut second entry is left out";
  p = List({E(6, 0, 1, 2)}, -1);
  std::int32_t negative = -5;
  std::memcpy(p.data(), &negative, 4);
  EXPECT_FALSE(Msg_DecodePropertyList(p.data(), static_cast<int>(p.size()), &out));
  // The entry left from the first decode is gone too, so a refused list leaves no old entries in
  // the output.
  EXPECT_TRUE(out.empty());
  // Three bytes cannot hold even the count.
  EXPECT_FALSE(Msg_DecodePropertyList(p.data(), 3, &out));
}

// In notice mode 1 an item notice floats at the lower left and stays out of the chat.
TEST_F(PropertyMsgs, NoticeModeOneFloatsTheItemNotice) {
  ASSERT_TRUE(texts_.ok());
  Hud_InitNoticeQueue();
  Hud_SetNoticeMode(1);
  Send({E(9, 0, 11)});
  EXPECT_TRUE(chattest::Texts().empty());
  // Room for four lines, so that a surplus line would raise the count above 1.
  SceneObject* lines[4] = {};
  EXPECT_EQ(Hud_GetFloatingLines(lines, 4), 1);
}

// Entries 45 and 44 slide the HUD's panels out and in: out, the interface counts as hidden.
TEST_F(PropertyMsgs, PanelEntriesHideAndShowTheInterface) {
  Send({E(45, 0, 0)});
  EXPECT_EQ(Hud_IsInterfaceHidden(), 1);
  Send({E(44, 0, 0)});
  EXPECT_EQ(Hud_IsInterfaceHidden(), 0);
}

}  // namespace
