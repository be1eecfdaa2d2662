#pragma once
// The game server's answer to the player's logout (3004 MsgLogout, the own character id): the
// logout result 4003 (4 bytes: i32 result, 0 agreed) with the request's serial. The client goes
// back to the login screen (or quits) once it reads result 0 and stays in the world otherwise.
//
// Directive:
//   logout-result N      the result 4003 carries (default 0); "logout-result none" sends no
//                        answer, so the client keeps waiting.
// Transcript: the request's line carries " id=<own id>".

#include <string>
#include <vector>

#include "tools/testpeer/login_server.h"

namespace testpeer {

inline constexpr uint16_t kLogoutRequest = 3004;
inline constexpr uint16_t kLogoutResult = 4003;

// True when the line was the logout directive (why set when it was malformed).
bool ParseLogoutDirective(const std::vector<std::string>& words, LogoutScenario* out, std::string* why);

// For a logout request: its transcript fields, and the reply (code 0: none).
void AnswerLogout(const LogoutScenario& scenario, const Bytes& request, uint16_t* replyCode, Bytes* reply,
                  std::string* fields);

}  // namespace testpeer
