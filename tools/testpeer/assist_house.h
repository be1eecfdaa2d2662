#pragma once
// The assistant's side of the sample road (directive `assist-house CHARID`): what the game
// server does to and for a player whose assistant fights, deterministic so a scenario can rely
// on it. For the character CHARID:
//   - its first frame in the world (3003) brings the road's skill tables (4026) with the sample
//     skill (magic kAssistHouseSkill, the hot-key skill) learned, so its assistant can cast it;
//   - its first cast (3199) poisons it (4084: flags 0x1, the poison the status file's ~POI cures),
//     and its first attack (3198) hurts it down to kAssistHouseLowHp of its hit points (4128);
//   - the cure item (3190 with kAssistHouseCure) lifts the poison (4084: flags 0), the
//     assistant script's potion (3190 with kAssistHousePotion) heals it whole (4128);
//   - the party invitation (3057 {own id, invitee, flag}) of the road's visitor is accepted: the
//     party with the player as leader and the visitor (4059);
//   - once the player has joined the village chief's party (3055 naming him), the chief tells
//     the party's assistants on the team channel to follow him: "gsdz" (4044, channel 2).
// SampleRoadAssistText gives the directives: the house, three cure items and three potions in the
// bag, and the visitor, a player standing near the start who is never in a party until invited.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr std::uint32_t kAssistHouseVisitor = 2501;
inline constexpr std::int32_t kAssistHouseVisitorX = 9 * 64 + 32, kAssistHouseVisitorY = 11 * 64 + 32;
inline constexpr const char* kAssistHouseVisitorName = "旅人";
inline constexpr std::uint16_t kAssistHouseSkill = 1;
inline constexpr std::uint8_t kAssistHouseSkillLevel = 3;
inline constexpr std::uint16_t kAssistHouseCure = 2501;
inline constexpr int kAssistHouseCureSlot = 67;  // three of them in the player's bag
inline constexpr std::uint16_t kAssistHousePotion = 2502;
inline constexpr int kAssistHousePotionSlot = 68;  // three of them in the player's bag
inline constexpr std::uint32_t kAssistHouseLowHp = 30, kAssistHouseFullHp = 120, kAssistHouseMp = 40;
inline constexpr std::uint32_t kAssistHousePoison = 0x1;
inline constexpr const char* kAssistHouseFollowWord = "gsdz";

struct AssistPush {
  std::uint16_t code = 0;
  Bytes payload;
};

class AssistHouse {
 public:
  AssistHouse() = default;
  // `name`: the player's name as the party list shows it.
  AssistHouse(std::uint32_t player, std::string name) : player_(player), name_(std::move(name)) {}
  std::uint32_t player() const { return player_; }
  // The answers to one request of the player (none for other characters or malformed requests).
  std::vector<AssistPush> OnRequest(std::uint16_t code, const Bytes& request);

 private:
  std::uint32_t player_ = 0;
  std::string name_;
  bool poisoned_ = false, hurt_ = false;
};

// The directives of the assistant's road for the player `player`: the house and the visitor.
std::string SampleRoadAssistText(std::uint32_t player);

}  // namespace testpeer
