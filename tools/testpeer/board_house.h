#pragma once
// The boards' server side on the sample road (directive `board-house VIEWERID`), deterministic so
// a scenario can rely on it:
//   - the board keeper stands on stage 1 at the right of the view from the start; VIEWERID's move request
//     (3197) whose target lies within kRoadKeeperReach cells of him brings him into view (4018,
//     once a connection), and talking with him (3090) answers with his talk code 1000000 (4089),
//     which opens the NPC option board;
//   - the character ranking (3162) is answered with a block of 20 characters (4145), the first
//     the asking player's own name;
//   - the army ranking (3173) with 12 armies (4154);
//   - the player list (3208 with the player's id) with a packed list of 37 players (4162); the
//     ranking list (3208 with 0xF0000001) with the same 37 packed (3281);
//   - a history battle picked (3204) with a packed list of 30 participants of that battle, 15 a
//     side (4161).
// Malformed requests get no answer.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kRoadKeeperId = 100000043;
inline constexpr int32_t kRoadKeeperX = 14 * 64 + 32, kRoadKeeperY = 11 * 64 + 32;
inline constexpr int32_t kRoadKeeperReach = 2;
inline constexpr uint16_t kRoadKeeperBody = 12;
inline constexpr const char* kRoadKeeperName = "榜官";
inline constexpr uint32_t kRoadKeeperTalk = 1000000;
inline constexpr int kRoadRankedCharacters = 20, kRoadRankedArmies = 12, kRoadListedPlayers = 37,
                     kRoadBattleFighters = 30;

struct BoardPush {
  uint16_t code = 0;
  Bytes payload;
};

class BoardHouse {
 public:
  BoardHouse() = default;
  explicit BoardHouse(uint32_t viewer) : viewer_(viewer) {}
  uint32_t viewer() const { return viewer_; }
  std::vector<BoardPush> OnRequest(uint16_t code, const Bytes& request);

 private:
  uint32_t viewer_ = 0;  // the only character the keeper shows himself to
  bool keeperShown_ = false;
  uint32_t player_ = 0;  // the character of this connection (its 3003)
};

// The names the boards send (for the sample game's fonts).
std::vector<std::string> BoardHouseTexts();

}  // namespace testpeer
