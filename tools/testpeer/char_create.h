#pragma once
// The test peer's answers to character creation, the second-password change and the slot
// portraits: the starting attributes of a job and body (2018 -> 2019), HP and MP of the spread
// attributes (2020 -> 2021), the figure's variant (2044 -> 2045), the create itself (2010 ->
// 2011, after which 2028 serves the new character), the change of the second password (2150 ->
// 2151), an uploaded portrait confirmed (2036 -> push 2037) and the built-in face restored
// (2038 -> push 2039).
//
// Scenario directives (see login_server.h for the rest):
//   create-start A1,..,A6 FREE   starting attributes (record order 1884, 1886, 1892, 1888, 1890,
//                                1894) and free points of 2019 (default 5,5,5,5,5,5 and 0)
//   create-result N [ID]         the result of 2011 (default 0: created) and the new id (5001)
//   create-flag V5 V25           the two values of 2045 (default 1 and 0)
//   secpass-result N STATE       the result and the new second-password state of 2151 (default
//                                1 and the login reply's state)
//   face-stamp N                 the stamp 2037 confirms an upload with (default 7)
// Transcript fields never show a password: 2150 says only whether the new one is empty.

#include <cstdint>
#include <string>
#include <vector>

namespace testpeer {

struct CreateScenario {
  uint16_t start[6] = {5, 5, 5, 5, 5, 5};
  uint16_t freePoints = 0;
  uint32_t result = 0;
  uint32_t newId = 5001;
  uint8_t flag5 = 1;
  uint16_t value25 = 0;
  bool secPassResultSet = false;
  uint16_t secPassResult = 1;
  uint16_t secPassState = 0;
  uint32_t faceStamp = 7;
  std::string secondPassword;  // the account's (login_server.h `second-password`); empty: unchecked
};

// The transcript field of a request's second password (21 bytes at `at`): " secpass=empty"
// when none was sent, else " secpass=ok" or "=wrong" against the account's, " secpass=set"
// when the account names none. The password itself is never written.
std::string SecondPasswordField(const std::string& expected, const std::vector<uint8_t>& p, size_t at);

bool ParseCreateDirective(const std::vector<std::string>& words, CreateScenario* out, std::string* error);

// The answer to one request of the creation side, when `code` is one: the reply (its code, 0
// none), an optional push (code 0 none), the transcript fields, and the character a create
// adds (inserted at the slot the request names). False when the code is not one of these.
struct CreateAnswer {
  uint16_t replyCode = 0;
  std::vector<uint8_t> reply;
  uint16_t pushCode = 0;
  std::vector<uint8_t> push;
  std::string fields;
  bool created = false;
  uint32_t slot = 0;
  uint32_t id = 0;
  std::string name;
  uint16_t attributes[6] = {};  // a create's attributes, in the creation's order
};
bool AnswerCreate(const CreateScenario& s, uint16_t code,
                  const std::vector<uint8_t>& payload, CreateAnswer* out);

}  // namespace testpeer
