#pragma once
// The army's server side on the sample road (directive `army-house LEADERID INVITEEID`),
// deterministic so a scenario can rely on it:
//   - when LEADERID sends its first frame in the world (3003) it leads the sample army: the whole
//     record (4118: army 7001 "Sample", level 3, four members, one offline), the member list (4108)
//     and the board's four posts (4119);
//   - the list of all armies holds 120 armies: a list request (3126, 12 bytes) is answered with the
//     page it asks for (4109, 5316 bytes);
//   - the first list request of the leader brings a new member (4112, "Echo", offline), who
//     then comes online (4117);
//   - a post (3127, 107 bytes) comes back as the new post (4110);
//   - member commands: the vice leader (3131) and the third officer (3276) are answered with 4116,
//     sending away (3132) with 4115, and leaving (3186) with 4111;
//   - INVITEEID's first list request (it has no army) brings an invitation (4120) into that army;
//   - the leader is the account's character as every other house shows it: its name and level
//     (the login server's character list and record) stand in the record, the member list, the
//     list of armies and the invitation.
// Asking for armies by id (3157, ArmyDataAnswer) is answered with their names (4141).
// Other characters and requests get nothing; malformed requests get no answer.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kArmyHouseArmyId = 7001;
inline constexpr uint32_t kArmyHouseArmies = 120;
inline constexpr uint32_t kArmyHouseJoinerId = 2105;

struct ArmyPush {
  uint16_t code = 0;
  Bytes payload;
};

class ArmyHouse {
 public:
  ArmyHouse() = default;
  ArmyHouse(uint32_t leader, uint32_t invitee, std::string leaderName = "Alpha", uint16_t leaderLevel = 1)
      : leader_(leader), invitee_(invitee), leaderName_(std::move(leaderName)), leaderLevel_(leaderLevel) {}
  std::vector<ArmyPush> OnRequest(uint16_t code, const Bytes& request);

 private:
  uint32_t leader_ = 0, invitee_ = 0;
  std::string leaderName_ = "Alpha";
  uint16_t leaderLevel_ = 1;
  uint32_t player_ = 0;  // the character of this connection (its 3003)
  bool joined_ = false, invited_ = false;
};

// The names the army house sends (for the sample game's fonts).
std::vector<std::string> ArmyHouseTexts();

// The answer to 3157 (u32 own id, u32 n, n army ids): 4141 {4 unread bytes, count, 34-byte
// entries: id, army name, leader's name} for the ids among the list of armies (army 7001 led by
// `leaderName`); nothing for a malformed request.
bool ArmyDataAnswer(const Bytes& request, const std::string& leaderName, Bytes* answer);

}  // namespace testpeer
