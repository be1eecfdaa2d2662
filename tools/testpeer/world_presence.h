#pragma once
// The game server's side of the world presence for the test peer: scenario directives that
// push characters entering the view (4018), walking (4008), leaving (4019) and the player's
// world-entry record (4006) after a given request, and the transcript fields of the client's
// world requests (move 3197, soldier move, attack and cast 3194 to 3196, 3019, 3076, 3113,
// 3137), written byte for byte so that a test can compare them.
//
// Directives (AFTER is the request code after which the message is pushed, serial 0):
//   world-in AFTER ID:X:Y[:WIDTH[:KIND[:BODY[:SIDE[:NAMEHEX]]]]] ...   one 4018 carrying a full
//     record per character (body code 12 and side 2 by default; the name's bytes in hex)
//   world-walk AFTER ID SX SY EX EY SPEED [MODE]
//   world-out AFTER ID[,ID...]
//   world-entry AFTER MAP X Y HOST PORT

#include <string>
#include <vector>

#include "tools/testpeer/login_server.h"

namespace testpeer {

// 1 when the line was a world directive and was read into a rule, 0 when it is not one of
// them, -1 when it is one but malformed (why says what).
int ParseWorldDirective(const std::vector<std::string>& words, std::vector<ScenarioRule>* rules, std::string* why);

// " bytes=<hex of the payload>" for the world requests, empty for any other code.
std::string WorldRequestFields(uint16_t code, const Bytes& payload);

// The 1634-byte character record the world-in directive sends.
Bytes MakeWorldCharacter(uint32_t id, int32_t x, int32_t y, uint8_t width, uint8_t kind, uint16_t body = 12,
                         uint16_t side = 2, const std::string& name = std::string());

}  // namespace testpeer
