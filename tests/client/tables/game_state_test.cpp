/*
 * Checks the client's game state record through its public functions and, for block payloads,
 * through raw byte offsets. State_GetGameState hands out one shared record; setters fill it,
 * character slots are taken and released by id, and resets or the temp stage rewrite parts of it.
 * Since that record and ClientStateFlags outlive a test, the fixture frees the record and zeroes
 * the flags on both sides of a test. Assertions often depend on what the lines above them left in
 * the record, so their order matters.
 */
#include "client/tables/game_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/tables/client_flags.h"
#include "client/tables/own_state_words.h"

namespace {

class GameStateRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    ClientStateFlags = 0;
    // This call brings the record into being: after State_FreeAllForTest alone, State_GetGameState
    // returns null, as NothingBeforeAllocation shows. It has to stay between the free and the
    // lookup.
    Tbl_LoadPlayersTable(nullptr);
    gs_ = State_GetGameState();
    ASSERT_NE(gs_, nullptr);
  }
  void TearDown() override {
    State_FreeAllForTest();
    ClientStateFlags = 0;
  }
  // Borrowed from the state module, never deleted here. It dangles once State_FreeAllForTest has
  // run, so a test that frees the state must not read through it.
  GameState* gs_ = nullptr;
};

TEST_F(GameStateRecord, NothingBeforeAllocation) {
  State_FreeAllForTest();
  EXPECT_EQ(State_GetGameState(), nullptr);
  // The buffer has the full bag size, so the refusal below comes from the absent record and not
  // from a short payload.
  std::vector<std::uint8_t> bag(27600, 1);
  EXPECT_EQ(State_SetBag(bag.data(), bag.size()), 0);
  EXPECT_EQ(State_TakeCharacterSlot(5, 7), 0);
  EXPECT_EQ(State_GetCharacterSlot(1), nullptr);
  // Has no result to check; the test passes if the reset copes with an absent record without
  // crashing.
  State_ResetGameState(0);
}

TEST_F(GameStateRecord, PayloadSettersRefuseShortPayloads) {
  struct Case {
    const char* name;
    std::int32_t (*set)(const void*, std::size_t);
    std::size_t size;
    std::size_t offset;
  } cases[] = {
      {"skills", State_SetSkillTables, 5555, 10499}, {"bag", State_SetBag, 27600, 16054},
      {"bank", State_SetBank, 28708, 43654},         {"soldiers", State_SetSoldierBlock, 20850, 72362},
      {"quests", State_SetMissionProgress, 1060, 93222}, {"troops", State_SetTroopBlock, 1980, 94282},
  };
  // The rows must stay in ascending offset order. The check after a block expects 0 there, and
  // that byte is often the start of the next row's block: the bag ends at 16054 + 27600 = 43654,
  // exactly where the bank starts. Running the bank first would leave 0xAB there.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> payload(c.size, 0xAB);
    // One byte too few must be refused as a whole: the first byte of the block is still 0
    // afterwards, so no partial copy was made.
    EXPECT_EQ(c.set(payload.data(), c.size - 1), 0) << c.name;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(gs_);
    EXPECT_EQ(bytes[c.offset], 0) << c.name;
    EXPECT_EQ(c.set(payload.data(), c.size), 1) << c.name;
    EXPECT_EQ(bytes[c.offset], 0xAB) << c.name;
    EXPECT_EQ(bytes[c.offset + c.size - 1], 0xAB) << c.name;
    EXPECT_EQ(bytes[c.offset + c.size], 0) << c.name;  // nothing past the block
  }
}

TEST_F(GameStateRecord, SlotsTakeReleaseAndBounds) {
  const std::int32_t a = State_TakeCharacterSlot(100, 5001);
  // A character id packs a serial into the high 16 bits and the slot number, counted from 1, into
  // the low 16. The first take gives serial 1 and slot 1, which is 0x10001.
  EXPECT_EQ(a, (1 << 16) | 1);
  const std::int32_t b = State_TakeCharacterSlot(101, 5002);
  EXPECT_EQ(b, (2 << 16) | 2);
  EXPECT_EQ(State_CountCharacterSlots(), 2);
  // The unary plus passes a copy of the field, because EXPECT_EQ binds its arguments by reference,
  // which a packed field does not allow.
  EXPECT_EQ(+State_FindCharacterSlot(a)->id, 5001);
  // The second argument is the character's own id, and 0 is refused even though slots are free.
  EXPECT_EQ(State_TakeCharacterSlot(102, 0), 0);
  // A stale release (another object) changes nothing; the right one frees the slot.
  EXPECT_EQ(State_ReleaseCharacterSlot(a, 999, 5001), 0);
  EXPECT_EQ(State_ReleaseCharacterSlot(a, 100, 5001), 1);
  EXPECT_EQ(State_CountCharacterSlots(), 1);
  // The mask drops the serial, so the check is about the slot number alone: slot 1 is handed out
  // again before slot 3.
  EXPECT_EQ(State_TakeCharacterSlot(103, 5003) & 0xFFFF, 1);  // the hint came back down
  // Ids from the server are bounded to the table.
  EXPECT_EQ(State_FindCharacterSlot(0), nullptr);
  EXPECT_EQ(State_FindCharacterSlot(6001), nullptr);
  EXPECT_EQ(State_FindCharacterSlot(0x7FFFFFFF), nullptr);
  // Slot 6000 was never taken, so the lookup checks the range and not whether the slot is in use.
  EXPECT_NE(State_FindCharacterSlot(6000), nullptr);
  EXPECT_EQ(State_GetCharacterSlot(-1), nullptr);
}

TEST_F(GameStateRecord, SixThousandFirstCharacterGetsNoSlot) {
  // Fills the whole table. The ids are distinct and nonzero, so a failure here would mean a lack
  // of slots.
  for (std::int32_t i = 1; i <= 6000; ++i) ASSERT_NE(State_TakeCharacterSlot(i, i), 0) << i;
  EXPECT_EQ(State_TakeCharacterSlot(7000, 7000), 0);
  State_ClearCharacterSlots();
  EXPECT_EQ(State_CountCharacterSlots(), 0);
}

TEST_F(GameStateRecord, SerialWrapsToOneNeverZero) {
  std::int32_t id = 0;
  // Releasing after each take keeps a single slot in play, so the table cannot fill up and the
  // serial is what advances.
  for (std::int32_t i = 0; i < 65536; ++i) {
    id = State_TakeCharacterSlot(1, 1);
    ASSERT_EQ(State_ReleaseCharacterSlot(id, 1, 1), 1);
  }
  EXPECT_EQ(static_cast<std::uint32_t>(id) >> 16, 1u);  // the 65536th take: 0xFFFF then 1
}

TEST_F(GameStateRecord, OwnRecordKeepsClientBytesAndHomeCity) {
  OwnCharacter own{};
  own.head.id = 42;
  own.homeCity = 7;
  own.hp = 50;
  own.maxHp = 200;
  ASSERT_EQ(State_SetOwnCharacter(&own, sizeof own), 1);
  // The percentage is derived when the record is stored: 50 of 200 hp gives 25.
  EXPECT_EQ(+gs_->own.head.hpPercent, 25);
  EXPECT_EQ(State_GetOwnOfficerCode(), 1);
  // The handle and action are written straight into the stored record, as values the client holds
  // itself. The next server record carries handle 77 and action 0, and neither may replace them.
  gs_->own.head.objectHandle = 0x10005;
  gs_->own.head.action = 9;
  own.homeCity = 500;
  own.head.objectHandle = 77;
  EXPECT_EQ(State_SetOwnCharacter(&own, sizeof own - 1), 0);
  ASSERT_EQ(State_SetOwnCharacter(&own, sizeof own), 1);
  // The second record said 500, yet the home city from the first one stays.
  EXPECT_EQ(+gs_->own.homeCity, 7);
  EXPECT_EQ(+gs_->own.head.objectHandle, 0x10005);
  EXPECT_EQ(+gs_->own.head.action, 9);
  // In the no-orders mode a foreign record is ignored.
  ClientStateFlags |= client_state::kWorldMessageState;
  // The stored record has id 42, so 43 makes this one foreign. The flag set above is what turns
  // the refusal on.
  own.head.id = 43;
  EXPECT_EQ(State_SetOwnCharacter(&own, sizeof own), 0);
  WorldCharacter slot{};
  EXPECT_EQ(State_SetCharacterRecord(&slot, &own.head, sizeof own.head), 0);
}

TEST_F(GameStateRecord, ResetKinds) {
  // A nonzero pattern tells cleared bytes from kept ones.
  std::memset(gs_, 0x5A, sizeof *gs_);
  State_ResetGameState(1);
  EXPECT_EQ(+gs_->own.head.objectHandle, 0);
  EXPECT_EQ(+gs_->bag[0].raw[0], 0x5A);
  // Runs on what kind 1 left behind, so the intact stateFlags below show that neither kind 1 nor
  // kind 2 touches them.
  State_ResetGameState(2);
  EXPECT_EQ(+gs_->own.head.stateFlags, 0x5A5A5A5Au);
  EXPECT_EQ(+gs_->own.hp, 0);
  EXPECT_EQ(+gs_->soulSets[0], 0);
  // The pattern is laid down again because the two resets above have already zeroed some fields,
  // which would hide what kind 0 does.
  std::memset(gs_, 0x5A, sizeof *gs_);
  State_ResetGameState(0);
  EXPECT_EQ(+gs_->own.head.id, 0x5A5A5A5A);
  EXPECT_EQ(+gs_->own.head.stateFlags, 0u);
  EXPECT_EQ(+gs_->battleSkillChain, 0u);
}

// The words kept beside the record are game state too: the resets that clear the own record
// clear them, the object-handle reset keeps them.
TEST_F(GameStateRecord, ResetsClearTheWordsBesideTheRecord) {
  // Sets values in both places, the separate words and the incarnation fields of the own record,
  // so that one reset can be checked against both.
  auto fill = [] {
    OwnStateWords& w = State_GetOwnStateWords();
    w.gmTextKind = 7;
    State_GetGameState()->own.incarnationCard = 12;
    State_GetGameState()->own.incarnationPresent = 1;
    w.damageBonus = 30;
    w.skill19Stage = 44;
    w.altCooldown = 1;
    w.ownedGenerals[0] = 0x81;
  };
  fill();
  State_ResetGameState(1);
  std::int32_t active = 0;
  EXPECT_EQ(State_GetOwnIncarnationCard(&active), 12);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(State_GetGmTextKind(), 7);
  EXPECT_EQ(State_GetOwnDamageBonus(), 30);
  EXPECT_EQ(State_GetOwnSkill19Stage(), 44);
  EXPECT_EQ(State_GetAltCooldownFlag(), 1);
  EXPECT_EQ(State_GetOwnedGeneralBits()[0], 0x81);
  for (std::int32_t kind : {0, 2}) {
    fill();
    State_ResetGameState(kind);
    EXPECT_EQ(State_GetOwnIncarnationCard(&active), 0) << kind;
    // The variable still holds 1 from the read before the loop, so 0 shows that the getter writes
    // it even when there is no card.
    EXPECT_EQ(active, 0) << kind;
    EXPECT_EQ(State_GetGmTextKind(), 0) << kind;
    EXPECT_EQ(State_GetOwnDamageBonus() | State_GetOwnSkill19Stage() | State_GetAltCooldownFlag(), 0) << kind;
    EXPECT_EQ(State_GetOwnedGeneralBits()[0], 0) << kind;
  }
}

TEST_F(GameStateRecord, TempStageSnapshotRoundTrip) {
  gs_->own.head.id = 1000;
  gs_->bag[3].raw[5] = 7;
  gs_->quests[10] = 2;
  std::vector<std::uint8_t> army(kArmyBlockBytes, 0x33);
  // The army block is only parked here; it reaches the record when the temp stage is entered.
  EXPECT_EQ(State_SetPendingArmyBlock(army.data(), army.size() - 1), 0);
  ASSERT_EQ(State_SetPendingArmyBlock(army.data(), army.size()), 1);
  State_EnterTempStage(2000);
  EXPECT_EQ(State_InTempStage(), 1);
  // The stage id is kept apart from the own record, whose head.id remains 1000.
  EXPECT_EQ(State_GetCurrentCharId(), 2000);
  EXPECT_EQ(+gs_->bag[3].raw[5], 0);
  EXPECT_EQ(+gs_->own.head.id, 1000);  // the first 1634 bytes of the own record stay
  EXPECT_EQ(+gs_->armyBlock[0], 0x33);
  // A change made inside the stage, which the snapshot must overwrite on leaving.
  gs_->bag[3].raw[5] = 9;
  State_EnterTempStage(3000);  // a second entry keeps the first snapshot
  EXPECT_EQ(State_GetCurrentCharId(), 2000);
  // Leaving takes two steps: marking ends the stage and brings the old id back at once, while the
  // saved bag, quests and army block return with State_LeaveTempStage.
  State_MarkLeavingTempStage();
  EXPECT_EQ(State_InTempStage(), 0);
  EXPECT_EQ(State_GetCurrentCharId(), 1000);
  State_LeaveTempStage();
  EXPECT_EQ(+gs_->bag[3].raw[5], 7);
  EXPECT_EQ(+gs_->quests[10], 2);
  EXPECT_EQ(+gs_->armyBlock[0], 0);
  EXPECT_EQ(State_GetCurrentCharId(), 1000);
  State_LeaveTempStage();  // no snapshot: only the flags
  State_ClearTempStage();
}

}  // namespace
