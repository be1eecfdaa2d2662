// The party messages: formed, invited, added, leaving, member info, positions, states, the
// whole list and the designee.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chat_support.h"
#include "client/world/chat_frame.h"
#include "client/world/party_messages.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

// kPartyPlayer is the fixture player's id as unsigned, the type in which party ids are written and
// compared here. The three others belong to nobody until a test puts them into a party or into
// view.
constexpr std::uint32_t kA = 5001, kB = 5002, kC = 5003;
constexpr std::uint32_t kPartyPlayer = static_cast<std::uint32_t>(kPlayerId);

// Builds one 28-byte party entry: the id in bytes 0 to 3 and the name from byte 4, ended by the
// zero fill. Names must stay under 19 characters, since bytes 23, 24 and 27 hold the values that
// 4086 stores.
std::vector<std::uint8_t> Member(std::uint32_t id, const char* name) {
  std::vector<std::uint8_t> e(28, 0);
  std::memcpy(e.data(), &id, 4);
  std::memcpy(e.data() + 4, name, std::strlen(name));
  return e;
}

// The copy goes through memcpy because fields may sit at unaligned offsets, such as the x at byte
// 6 of a member report. The buffer must already be large enough, as nothing grows it here.
void Put32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v) { std::memcpy(p.data() + at, &v, 4); }
void Put16(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t v) { std::memcpy(p.data() + at, &v, 2); }

class PartyMsgs : public WorldFixture {
 protected:
  // The base fixture comes first, then the chat lines and the party messages' own state are
  // emptied, so that neither printed text nor a pending inviter carries over from an earlier test.
  void SetUp() override {
    WorldFixture::SetUp();
    Win_Chat_Reset();
    Msg_ResetPartyMessages();
  }
  void TearDown() override {
    Win_Chat_Reset();
    WorldFixture::TearDown();
  }
  GameState& G() { return *State_GetGameState(); }
  // A party slot is plain bytes with the id in the first four, so it is copied out. An id of 0
  // means the slot is empty.
  std::uint32_t IdAt(int slot) {
    std::uint32_t id = 0;
    std::memcpy(&id, G().party[slot], 4);
    return id;
  }
  // A party led by kA holding the given members in order.
  void Hold(std::uint32_t leader, const std::vector<std::uint32_t>& ids) {
    std::memset(G().party, 0, sizeof G().party);
    // The switch holds the leader's id, and 0 means there is no party. The leader need not be
    // among the ids given.
    G().partySwitch = static_cast<std::int32_t>(leader);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const auto e = Member(ids[i], ("m" + std::to_string(ids[i])).c_str());
      std::memcpy(G().party[i], e.data(), 28);
      // Each slot gets values of its own, so a test can tell where a value came from after slots
      // move: the member in slot 1 has x 101 and state 11, and keeps both if it moves to slot 0.
      G().partyPositions[i][0] = 100 + static_cast<std::int32_t>(i);
      G().partyPositions[i][1] = 200;
      G().partyStates[i] = static_cast<std::uint8_t>(10 + i);
    }
  }
  template <typename F>
  void Call(F handler, const std::vector<std::uint8_t>& p) {
    // The length passed is the buffer's true size, so a test changes what the handler may read by
    // changing the size of the vector.
    handler(p.data(), static_cast<int>(p.size()), 0, nullptr);
  }

  // The table supplies the message texts the handlers look up by number. Tests that depend on it
  // check ok() first, so a table that failed to load is not taken for a wrong chat line.
  chattest::TextTable texts_{{{24118, "refused by leader"},
                              {24119, "you refused"},
                              {24121, "%s joined"},
                              {24122, "%s left"},
                              {24125, "joined %s's party"},
                              {24117, "%s invites you"}}};
};

std::vector<std::uint8_t> PartyList(std::uint32_t leader, const std::vector<std::vector<std::uint8_t>>& entries,
                                    const std::vector<std::uint16_t>& maps, const std::vector<std::uint8_t>& states) {
  // The head is 42 bytes: count at 0, leader at 4, ten 16-bit maps from 8, a word at 28 and ten
  // state bytes from 32. The 28-byte entries follow. Maps and states are limited to ten each, or
  // they would run into the next field.
  std::vector<std::uint8_t> p(42, 0);
  Put32(p, 0, static_cast<std::uint32_t>(entries.size()));
  Put32(p, 4, leader);
  for (std::size_t i = 0; i < maps.size(); ++i) Put16(p, 8 + 2 * i, maps[i]);
  Put32(p, 28, 0);
  for (std::size_t i = 0; i < states.size(); ++i) p[32 + i] = states[i];
  for (const auto& e : entries) p.insert(p.end(), e.begin(), e.end());
  return p;
}

TEST_F(PartyMsgs, AListOfBAndCOverAAndBKeepsBFirstAndAppendsC) {
  // A sits in slot 0 and B in slot 1 with x 101 and state 11. The list names B and C, so A drops
  // out, B moves to slot 0 with its own values and C takes slot 1 with 600000 for both
  // coordinates.
  Hold(kA, {kA, kB});
  Call(Msg_OnPartyList, PartyList(kA, {Member(kB, "Bee"), Member(kC, "Cee")}, {7, 8}, {255, 3}));
  EXPECT_EQ(IdAt(0), kB);
  EXPECT_EQ(IdAt(1), kC);
  EXPECT_EQ(IdAt(2), 0u);
  // EXPECT_EQ takes its arguments by reference. The unary plus hands it a copy, because a
  // reference straight to a field at an unaligned offset of the game state would not be valid.
  EXPECT_EQ(+(G().partyMaps[0]), +(7u));
  EXPECT_EQ(G().partyStates[0], 11) << "B's kept state moved down with it; 255 keeps it";
  EXPECT_EQ(+(G().partyPositions[0][0]), 101) << "a refreshed member keeps its position";
  EXPECT_EQ(+(G().partyPositions[1][0]), +(600000));
  EXPECT_EQ(+(G().partyPositions[1][1]), +(600000));
  EXPECT_EQ(G().partyStates[1], 3);
  EXPECT_EQ(+(G().partyMaps[1]), +(8u));
}

TEST_F(PartyMsgs, AnEmptyListDissolvesAndThePlayersOwnEntryIsNeverAppended) {
  Hold(kA, {kA});
  // The player's entry comes first in the list, yet B lands in slot 0: the player is skipped
  // without leaving a gap, and A, who is not listed, is gone.
  Call(Msg_OnPartyList, PartyList(kB, {Member(kPartyPlayer, "me"), Member(kB, "Bee")}, {1, 2}, {0, 0}));
  EXPECT_EQ(G().partySwitch, static_cast<std::int32_t>(kB));
  EXPECT_STREQ(G().partyLeaderName, "Bee");
  EXPECT_EQ(IdAt(0), kB);
  EXPECT_EQ(IdAt(1), 0u);
  // The leader field still names B, but a count of 0 outweighs it and the switch becomes 0.
  auto none = PartyList(kB, {}, {}, {});
  Call(Msg_OnPartyList, none);
  EXPECT_EQ(G().partySwitch, 0);
  EXPECT_EQ(IdAt(0), 0u);
}

TEST_F(PartyMsgs, AStateOf255KeepsTheStoredStateByte) {
  Hold(kA, {kA, kB});
  // A member report is 15 bytes: id at 0, 16-bit map at 4, x at 6, y at 10 and state at 14. Map
  // and position are stored even when the state is 255.
  std::vector<std::uint8_t> p(15, 0);
  Put32(p, 0, kB);
  Put16(p, 4, 12);
  Put32(p, 6, 640);
  Put32(p, 10, 320);
  p[14] = 255;
  Call(Msg_OnPartyMemberState, p);
  EXPECT_EQ(G().partyStates[1], 11);
  EXPECT_EQ(+(G().partyMaps[1]), +(12u));
  EXPECT_EQ(+(G().partyPositions[1][0]), +(640));
  EXPECT_EQ(+(G().partyPositions[1][1]), +(320));
  p[14] = 4;
  Call(Msg_OnPartyMemberState, p);
  EXPECT_EQ(G().partyStates[1], 4);
  Put32(p, 0, kPartyPlayer);
  p[14] = 9;
  Call(Msg_OnPartyMemberState, p);
  EXPECT_EQ(G().partyStates[0], 10) << "the player's own state is not kept here";
}

// The line switch follows the leader's line: the state its reports carry for slot 0.
TEST_F(PartyMsgs, AMembersLineIsTheStateItsReportsCarry) {
  Hold(kA, {kA, kB});
  std::vector<std::uint8_t> p(15, 0);
  Put32(p, 0, kA);
  Put16(p, 4, 12);
  p[14] = 3;
  Call(Msg_OnPartyMemberState, p);
  EXPECT_EQ(World_GetPartyMemberLine(0), 3);
  p[14] = 255;
  Call(Msg_OnPartyMemberState, p);
  EXPECT_EQ(World_GetPartyMemberLine(0), 3) << "a kept state keeps the line";
  // Slot 1 had no report and still has the 11 from Hold. Slots run from 0 to 9, so -1 and 10 are
  // out of range and give 0 as an empty slot does.
  EXPECT_EQ(World_GetPartyMemberLine(1), 11);
  EXPECT_EQ(World_GetPartyMemberLine(2), 0) << "an empty slot has no line";
  EXPECT_EQ(World_GetPartyMemberLine(-1), 0);
  EXPECT_EQ(World_GetPartyMemberLine(10), 0);
}

TEST_F(PartyMsgs, AFailedFormingOnlyPrintsItsLine) {
  ASSERT_TRUE(texts_.ok());
  Hold(kB, {kB});
  // The head of a forming message is 16 bytes: the player at 0, the leader at 4, the designee at
  // 8, a result at 12 and the entry count at 14. Result 1 prints text 24118 and leaves the party
  // held before as it was.
  std::vector<std::uint8_t> p(16, 0);
  Put32(p, 0, kPartyPlayer);
  Put32(p, 4, kA);
  Put16(p, 12, 1);
  Call(Msg_OnPartyJoin, p);
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"refused by leader"});
  EXPECT_EQ(G().partySwitch, static_cast<std::int32_t>(kB));
  EXPECT_EQ(IdAt(0), kB);
}

TEST_F(PartyMsgs, FormingUnderAnotherLeaderPutsTheLeaderFirstAndLeavesThePlayerOut) {
  ASSERT_TRUE(texts_.ok());
  std::vector<std::uint8_t> p(16, 0);
  Put32(p, 0, kPartyPlayer);
  Put32(p, 4, kA);
  Put32(p, 8, kC);
  Put16(p, 14, 4);
  // The leader comes third on purpose. A must be moved to slot 0, B and C keep their order behind
  // it, and the player's entry takes no slot.
  for (const auto& e : {Member(kB, "Bee"), Member(kPartyPlayer, "me"), Member(kA, "Ay"), Member(kC, "Cee")})
    p.insert(p.end(), e.begin(), e.end());
  Call(Msg_OnPartyJoin, p);
  EXPECT_EQ(IdAt(0), kA);
  EXPECT_EQ(IdAt(1), kB);
  EXPECT_EQ(IdAt(2), kC);
  EXPECT_EQ(IdAt(3), 0u);
  EXPECT_EQ(+(G().partyDesignee), +(kC));
  EXPECT_STREQ(G().partyLeaderName, "Ay");
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"joined Ay's party"});
  // A count beyond the payload reads only what is there.
  Put16(p, 14, 30000);
  // The payload is 16 + 4 * 28 = 128 bytes, while 30000 entries would need 840016. Slot 3 staying
  // empty shows that nothing past the fourth entry was taken.
  Call(Msg_OnPartyJoin, p);
  EXPECT_EQ(IdAt(2), kC);
  EXPECT_EQ(IdAt(3), 0u);
}

TEST_F(PartyMsgs, ALeavingStrangerChangesOnlyLeaderAndDesignee) {
  Hold(kA, {kA, kB});
  G().partyDesignee = kC;
  // The new leader is at 4, the leaving id at 8 and the leader's name from 12. C is the designee
  // but holds no slot, so both slots stay while leader, name and designee change.
  std::vector<std::uint8_t> p(27, 0);
  Put32(p, 4, kB);
  Put32(p, 8, kC);
  std::memcpy(p.data() + 12, "Bee", 3);
  Call(Msg_OnPartyMemberLeave, p);
  EXPECT_EQ(G().partySwitch, static_cast<std::int32_t>(kB));
  EXPECT_STREQ(G().partyLeaderName, "Bee");
  EXPECT_EQ(+(G().partyDesignee), +(0u));
  EXPECT_EQ(IdAt(0), kA);
  EXPECT_EQ(IdAt(1), kB);
  // Now A leaves from slot 0. B moves down together with its state 11, and the slot it left is
  // cleared.
  Put32(p, 8, kA);
  Call(Msg_OnPartyMemberLeave, p);
  EXPECT_EQ(IdAt(0), kB) << "a member who leaves moves the later slots down";
  EXPECT_EQ(G().partyStates[0], 11);
  EXPECT_EQ(IdAt(1), 0u);
}

TEST_F(PartyMsgs, AnAddToAFullPartyCopiesNothingButSetsTheDesignee) {
  std::vector<std::uint32_t> ten;
  for (std::uint32_t i = 0; i < 10; ++i) ten.push_back(6000 + i);
  // Ten members, 6000 to 6009, fill every slot, so C's entry has nowhere to go. The designee at
  // offset 8 is still taken, because the message names the party's own leader.
  Hold(kA, ten);
  std::vector<std::uint8_t> p(12, 0);
  Put32(p, 4, kA);
  Put32(p, 8, kB);
  const auto e = Member(kC, "Cee");
  p.insert(p.end(), e.begin(), e.end());
  Call(Msg_OnPartyMemberAdd, p);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(IdAt(i), 6000u + i);
  EXPECT_EQ(+(G().partyDesignee), +(kB));
  Put32(p, 4, kB);  // another leader: ignored
  Put32(p, 8, kC);
  Call(Msg_OnPartyMemberAdd, p);
  EXPECT_EQ(+(G().partyDesignee), +(kB));
}

TEST_F(PartyMsgs, AnInvitationFromACharacterInViewIsAnsweredYesWithThreeThousandFiftyFive) {
  ASSERT_TRUE(texts_.ok());
  WorldCharacter r = Record(static_cast<std::int32_t>(kA), 41 * 64, 40 * 64);
  std::memcpy(r.name, "Ay", 2);
  // The inviter has to be in view for this case, so A enters the world before the invitation
  // arrives.
  ASSERT_NE(Enter(r), nullptr);
  std::vector<std::uint8_t> p(33, 0);
  Put32(p, 0, kPartyPlayer);
  Put32(p, 4, kA);
  Call(Msg_OnPartyInvite, p);
  EXPECT_EQ(Party_GetPendingInviter(), kA);
  SentLog().clear();
  // Answer 2 is no and 1 is yes. The no leaves the pending inviter in place, which is why the yes
  // after it can still send 3055 with A's id.
  Msg_AnswerPartyInvite(nullptr, 2);
  EXPECT_TRUE(SentLog().empty()) << "no answers nothing";
  Msg_AnswerPartyInvite(nullptr, 1);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, 3055);
  EXPECT_EQ(SentLog()[0].flags, 2);
  std::vector<std::uint8_t> want(9, 0);
  Put32(want, 0, kPartyPlayer);
  Put32(want, 4, kA);
  EXPECT_EQ(SentLog()[0].bytes, want);
  // A player who refuses invitations hears nothing.
  Msg_ResetPartyMessages();
  // Bit 4 of the player's options refuses invitations. The reset just before cleared the inviter,
  // so the 0 below shows that this invitation was not stored.
  G().own.optionBits = 4;
  Call(Msg_OnPartyInvite, p);
  EXPECT_EQ(Party_GetPendingInviter(), 0u);
}

// 4086 stores the three bytes in the member's entry and, for a member in view, in its record.
TEST_F(PartyMsgs, MemberInfoReachesTheEntryAndTheRecordOfAMemberInView) {
  Hold(kA, {kA, kB});
  SceneObject* b = Enter(Record(static_cast<std::int32_t>(kB), 640, 640));
  ASSERT_NE(b, nullptr);
  std::vector<std::uint8_t> info(11, 0);
  Put32(info, 0, kB);
  // Bytes 8, 9 and 10 of the message go to bytes 23, 24 and 27 of the entry, so the third value
  // does not lie next to the other two.
  info[8] = 45, info[9] = 55, info[10] = 7;
  Call(&Msg_OnPartyMemberInfo, info);
  EXPECT_EQ(G().party[1][23], 45);
  EXPECT_EQ(G().party[1][24], 55);
  EXPECT_EQ(G().party[1][27], 7);
  const WorldCharacter* r = World_GetCharacterInfo(b);
  EXPECT_EQ(r->hpPercent, 45);
  EXPECT_EQ(r->mpPercent, 55);
  EXPECT_EQ(r->partyState, 7) << "the record's party state byte";
  Put32(info, 0, kA);  // a member out of view: only its entry
  Call(&Msg_OnPartyMemberInfo, info);
  EXPECT_EQ(G().party[0][27], 7);
}

TEST_F(PartyMsgs, MemberPositionTakesTheObjectsOwnPositionWhileInView) {
  Hold(kA, {kA, kB});
  std::vector<std::uint8_t> p(16, 0);
  Put32(p, 0, kB);
  Put32(p, 4, 3);
  Put32(p, 8, 999);
  Put32(p, 12, 888);
  // B is out of view here, so the position sent, 999, is stored and the handle stays 0. Once B has
  // an object, the same message stores that object's x, 42 * 64 = 2688, and its handle. The map
  // comes from the message both times.
  Call(Msg_OnPartyMemberPos, p);
  EXPECT_EQ(+(G().partyPositions[1][0]), +(999));
  EXPECT_EQ(+(G().partyHandles[1]), +(0u));
  ASSERT_NE(Enter(Record(static_cast<std::int32_t>(kB), 42 * 64, 40 * 64)), nullptr);
  Call(Msg_OnPartyMemberPos, p);
  EXPECT_NE(+(G().partyHandles[1]), +(0u));
  EXPECT_EQ(+(G().partyPositions[1][0]), +(42 * 64));
  EXPECT_EQ(+(G().partyMaps[1]), +(3u));
}

}  // namespace
