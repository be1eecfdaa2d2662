#pragma once
// What the header of each request the client sends must carry: the payload's length (the size
// of the code's record; a code with two forms has two) and its serial: a fresh request serial
// (never 0), 0 (no reply is waited for by serial), or either where the code has senders of both
// kinds. The server checks every request it receives against this table, so a request that goes
// out with a wrong length or a wrong serial shows in the transcript (an "error" line naming the
// header) and fails the scenario that sent it.

#include <cstdint>
#include <string>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

enum class RequestSerial { kFresh, kZero, kEither };

struct RequestHeaderRule {
  uint16_t code = 0;
  int32_t lengths[2] = {-1, -1};  // -1: no second form
  RequestSerial serial = RequestSerial::kEither;
};

// The rule of a code, or null for a code the table does not know (its header is not checked).
const RequestHeaderRule* FindRequestHeaderRule(uint16_t code);

// Empty when the header fits the code's rule (or the code has none), else what is wrong, e.g.
// "3191 serial 0, a fresh serial expected".
std::string CheckRequestHeader(uint16_t code, uint32_t serial, const Bytes& payload);

}  // namespace testpeer
