#pragma once
// The skill window's and the chat rooms' server side on the sample road (with `answer-moves`),
// deterministic so a scenario can rely on it.
//
// Skills: the first road character starts with the skills of kRoadSkills at their levels (its
// 2029 carries them) and kRoadMerit merit points. Learning (3027 {id, code}, 6 bytes) raises
// the learned level of a road skill below its top level by one, puts the level in use there and
// takes the skill's learn merit (learn_exp + (level - 1) x learn_exp_add, none at level 0);
// the answer is 4025 (the 5555-byte tables, then the new merit). Lowering (3028) and raising
// (3029) the level in use answer 4026 with the tables.
//
// Rooms: the road keeps the passer-by's open room (kRoadRoomId) beside the player's own.
// 3049 lists the open rooms (4052), 3050 creates the player's room: 4053 state 0 with its name,
// then the passer-by joins it (4057) and speaks in it (4045). 3051 into the passer-by's room
// answers its members (4054 kind 0); 3044 lines are not echoed back to their sender (the client
// shows its own line), 3052 closes the player's room. Malformed requests get no answer.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct RoadSkill {
  uint16_t code;
  uint32_t type;       // 1 general, 2 attack, 4 passive
  uint32_t attribute;  // the category inside the tab
  int switchable;
  int learned;         // the first character's learned level (0: shown as learnable)
  int maxLevel, learnExp, learnExpAdd;
  int nameText;        // the name, in the sample game's texts
};
inline constexpr RoadSkill kRoadSkills[] = {
    {601, 2, 0x8000000, 0, 3, 10, 20, 10, 934001},  {602, 2, 0x1000000, 0, 10, 12, 20, 10, 934002},
    {608, 2, 0x400000, 0, 1, 5, 15, 5, 934008},     {603, 1, 5, 0, 2, 5, 30, 10, 934003},
    {604, 1, 6, 0, 0, 5, 0, 10, 934004},            {605, 1, 8, 0, 1, 3, 25, 0, 934005},
    {606, 4, 0, 1, 1, 3, 50, 0, 934006},            {607, 4, 0, 0, 2, 4, 40, 10, 934007},
};
inline constexpr uint16_t kRoadMerit = 500;
// The job whose learn rows name the learnable skill (the road characters' job).
inline constexpr int kRoadSkillJob = 1;
inline constexpr uint32_t kRoadRoomId = 100000001;  // the passer-by hosts it

struct RoomPush {
  uint16_t code = 0;
  Bytes payload;
};

// The first character's skill tables as the road's 2029 carries them (5555 bytes).
Bytes RoadSkillTables();

class RoomHouse {
 public:
  // `firstId`: the character whose skills the house keeps.
  std::vector<RoomPush> OnRequest(uint16_t code, const Bytes& request, uint32_t firstId);

 private:
  void Start();
  bool started_ = false;
  Bytes tables_;
  int merit_ = kRoadMerit;
  uint32_t ownRoom_ = 0;  // the player's room (its id), 0 none
  std::string ownRoomName_;
};

}  // namespace testpeer
