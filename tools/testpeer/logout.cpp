/*
 * Turns the logout directive into a scenario and builds the answer from it; the parser settles
 * both whether a reply goes out and which result it carries.
 */
#include "tools/testpeer/logout.h"

#include <cstdint>
#include <cstdlib>

namespace testpeer {

bool ParseLogoutDirective(const std::vector<std::string>& words, LogoutScenario* out, std::string* why) {
  if (words.empty() || words[0] != "logout-result") return false;
  if (words.size() != 2) {
    *why = "logout-result needs one value";
    return true;
  }
  if (words[1] == "none") {
    out->answer = false;
    return true;
  }
  char* end = nullptr;
  const long long v = std::strtoll(words[1].c_str(), &end, 0);
  // Values from -2147483648 to 4294967295 pass, so -1 and 0xFFFFFFFF give the same four bytes; a
  // rejected value leaves out unchanged.
  if (end == words[1].c_str() || *end != '\0' || v < INT32_MIN || v > UINT32_MAX) {
    *why = "bad logout-result " + words[1];
    return true;
  }
  out->answer = true;
  out->result = static_cast<uint32_t>(v);
  return true;
}

void AnswerLogout(const LogoutScenario& scenario, const Bytes& request, uint16_t* replyCode, Bytes* reply,
                  std::string* fields) {
  uint32_t id = 0;
  for (size_t i = 0; i < 4 && i < request.size(); ++i) id |= static_cast<uint32_t>(request[i]) << (8 * i);
  *fields = " id=" + std::to_string(static_cast<int32_t>(id));
  if (request.size() != 4) *fields += " malformed";
  // The reply arguments stay untouched here, so the caller must preset the code to 0.
  if (!scenario.answer) return;
  *replyCode = kLogoutResult;
  reply->assign(4, 0);
  for (int i = 0; i < 4; ++i) (*reply)[static_cast<size_t>(i)] = static_cast<uint8_t>(scenario.result >> (8 * i));
}

}  // namespace testpeer
