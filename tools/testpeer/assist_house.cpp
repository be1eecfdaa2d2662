/*
 * Plays the game server towards one player: OnRequest turns each request into zero or more coded
 * payloads, built with the small-endian helpers below, and SampleRoadAssistText writes the
 * directives that set up the same scene. The constructor fixes the player, and two flags remember
 * that the poison and the wound have been dealt. Payload sizes and ids are checked before fields
 * are read, so a request that doesn't fit gets an empty answer.
 */
#include "tools/testpeer/assist_house.h"

#include "engine/platform/os/text.h"
#include "tools/testpeer/room_house.h"
#include "tools/testpeer/sample_road.h"

namespace testpeer {

namespace {

constexpr std::uint16_t kAhUseItem = 3190, kAhAttack = 3198, kAhCast = 3199, kAhInvite = 3057, kAhAnswer = 3055;
constexpr std::uint16_t kAhFlags = 4084, kAhVitals = 4128, kAhPartyFormed = 4059, kAhChannelLine = 4044;
constexpr std::size_t kAhUseItemBytes = 26, kAhInviteBytes = 9;
constexpr std::uint32_t kAhTeamChannel = 2;
constexpr std::uint16_t kAhEntered = 3003, kAhSkillTables = 4026;
constexpr std::size_t kAhLearnedAt = 2003;  // the learned levels follow the current ones

// Writes the low `bytes` bytes of v, lowest first. There is no bounds check, so the caller must
// size the buffer, and `bytes` may be at most 4.
void AhPut(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t AhGet(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{b[at + static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}

Bytes AhFlags(std::uint32_t id, std::uint32_t flags) {
  Bytes out(12, 0);
  AhPut(out, 0, id, 4);
  AhPut(out, 4, flags, 4);
  return out;
}

Bytes AhVitals(std::uint32_t hp) {
  Bytes out(8, 0);
  AhPut(out, 0, hp, 4);
  AhPut(out, 4, kAssistHouseMp, 4);
  return out;
}

}  // namespace

std::vector<AssistPush> AssistHouse::OnRequest(std::uint16_t code, const Bytes& request) {
  std::vector<AssistPush> out;
  if (player_ == 0) return out;
  if (code == kAhEntered) {
    // The road's skill tables with the hot-key skill learned: the assistant's script casts only
    // skills the character knows.
    Bytes tables = RoadSkillTables();
    // The learned level has the higher index, 2003 + 1 = 2004, so this one test covers both
    // writes. Shorter tables are not sent.
    if (tables.size() > kAhLearnedAt + kAssistHouseSkill) {
      tables[kAssistHouseSkill] = kAssistHouseSkillLevel;
      tables[kAhLearnedAt + kAssistHouseSkill] = kAssistHouseSkillLevel;
      out.push_back({kAhSkillTables, tables});
    }
  } else if (code == kAhCast && !poisoned_) {
    // Set once and not cleared by the cure, so later casts bring no new poison; hurt_ works the
    // same way for attacks.
    poisoned_ = true;
    out.push_back({kAhFlags, AhFlags(player_, kAssistHousePoison)});
  } else if (code == kAhAttack && !hurt_) {
    hurt_ = true;
    out.push_back({kAhVitals, AhVitals(kAssistHouseLowHp)});
  } else if (code == kAhUseItem && request.size() == kAhUseItemBytes) {
    const std::uint32_t item = AhGet(request, 0, 2);
    if (item == kAssistHouseCure) out.push_back({kAhFlags, AhFlags(player_, 0)});
    if (item == kAssistHousePotion) out.push_back({kAhVitals, AhVitals(kAssistHouseFullHp)});
  } else if (code == kAhInvite && request.size() == kAhInviteBytes && AhGet(request, 0, 4) == player_ &&
             AhGet(request, 4, 4) == kAssistHouseVisitor) {
    // A 16-byte head with the count 2 at offset 14, then the two members, the player first. A
    // third member needs that count raised too. name_ goes in as given, while the visitor's name
    // is converted to Big5 here.
    Bytes party(16, 0);
    AhPut(party, 0, player_, 4);
    AhPut(party, 4, player_, 4);
    AhPut(party, 14, 2, 2);
    for (const Bytes& e : {RoadPartyMember(player_, name_),
                           RoadPartyMember(kAssistHouseVisitor, os::Big5(kAssistHouseVisitorName))})
      party.insert(party.end(), e.begin(), e.end());
    out.push_back({kAhPartyFormed, party});
  } else if (code == kAhAnswer && request.size() == kAhInviteBytes && AhGet(request, 0, 4) == player_ &&
             AhGet(request, 4, 4) == kRoadNpcId) {
    const std::string word = kAssistHouseFollowWord;
    out.push_back({kAhChannelLine, ChannelLine(kRoadNpcId, kAhTeamChannel, RoadChiefName(), Bytes(word.begin(), word.end()))});
  }
  return out;
}

// The name travels as hex because its Big5 bytes would not survive as plain directive text. The
// number 2501 appears both as an item in the first bag line and as the visitor's character id; the
// two are unrelated.
std::string SampleRoadAssistText(std::uint32_t player) {
  const std::string name = os::Big5(kAssistHouseVisitorName);
  return "assist-house " + std::to_string(player) + "\n" + "bag " + std::to_string(player) + " " +
         std::to_string(kAssistHouseCureSlot) + " " + std::to_string(kAssistHouseCure) + " 3\n" + "bag " +
         std::to_string(player) + " " + std::to_string(kAssistHousePotionSlot) + " " + std::to_string(kAssistHousePotion) +
         " 3\n" + "world-in 3003 " + std::to_string(kAssistHouseVisitor) + ":" +
         std::to_string(kAssistHouseVisitorX) + ":" + std::to_string(kAssistHouseVisitorY) + ":1:1:12:0:" +
         RoadHex(Bytes(name.begin(), name.end())) + "\n";
}

}  // namespace testpeer
