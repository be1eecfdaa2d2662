/*
 * Turns scenario lines into a CreateScenario and answers creation-side requests from it, keeping
 * nothing between calls. ParseCreateDirective fills the scenario first; AnswerCreate then only
 * reads it, so equal requests get equal answers. Numbers travel low byte first, and request fields
 * go through getters that check bounds, so a short request decodes as zeros and empty text instead
 * of failing. The answer comes back as data: sending it and adding the new character are left to
 * the caller.
 */
#include "tools/testpeer/char_create.h"

#include <sstream>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

namespace {

// Writes the low 16 bits, low byte first, without a bounds check: the buffer must already have its
// full size, which is why AnswerCreate assigns each reply before filling it.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  if (b.size() < at + 4) return 0;
  // Only the top byte needs the cast: shifted left by 24 as an int, a byte of 128 or more would
  // reach the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  if (b.size() < at + 2) return 0;
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Ends at the width, the end of the payload or the first zero byte, whichever comes first, so a
// field that fills its whole width needs no terminator.
std::string Field(const std::vector<uint8_t>& b, size_t at, size_t width) {
  std::string s;
  for (size_t i = at; i < at + width && i < b.size() && b[i] != 0; ++i) s.push_back(static_cast<char>(b[i]));
  return s;
}
std::string Attributes(const std::vector<uint8_t>& p, size_t at) {
  std::string s;
  for (int i = 0; i < 6; ++i) s += (i ? "," : "") + std::to_string(Get16(p, at + 2 * i));
  return s;
}

}  // namespace

// The return value says whether the directive belongs here, not whether it was good: a bad value
// still returns true, with *error set. False leaves *error untouched.
bool ParseCreateDirective(const std::vector<std::string>& w, CreateScenario* out, std::string* error) {
  if (w.empty()) return false;
  const std::string& d = w[0];
  long long a = 0, b = 0;
  auto num = [&](size_t i, long long* o) { return i < w.size() && ParseNumber(w[i], o); };
  if (d == "create-start") {
    std::istringstream in(w.size() > 1 ? w[1] : "");
    std::string item;
    int n = 0;
    // The first item that is not a number in 0..65535 ends the loop with n below 6, which the
    // check after it turns into an error. Items after the sixth are ignored.
    while (std::getline(in, item, ',') && n < 6) {
      long long v;
      if (!ParseNumber(item, &v) || v < 0 || v > 65535) break;
      out->start[n++] = static_cast<uint16_t>(v);
    }
    if (n != 6 || !num(2, &a) || a < 0 || a > 65535) {
      *error = "bad create-start";
      return true;
    }
    out->freePoints = static_cast<uint16_t>(a);
    return true;
  }
  if (d == "create-result") {
    if (!num(1, &a)) *error = "bad create-result";
    else out->result = static_cast<uint32_t>(a);
    // The id is optional; without it newId keeps its earlier value.
    if (num(2, &b)) out->newId = static_cast<uint32_t>(b);
    return true;
  }
  if (d == "create-flag") {
    if (!num(1, &a) || !num(2, &b)) {
      *error = "bad create-flag";
      return true;
    }
    out->flag5 = static_cast<uint8_t>(a);
    out->value25 = static_cast<uint16_t>(b);
    return true;
  }
  if (d == "secpass-result") {
    if (!num(1, &a) || !num(2, &b)) {
      *error = "bad secpass-result";
      return true;
    }
    // Records that a state was given, since 0 is a valid state and could not mark its absence.
    out->secPassResultSet = true;
    out->secPassResult = static_cast<uint16_t>(a);
    out->secPassState = static_cast<uint16_t>(b);
    return true;
  }
  if (d == "face-stamp") {
    if (!num(1, &a)) *error = "bad face-stamp";
    else out->faceStamp = static_cast<uint32_t>(a);
    return true;
  }
  return false;
}

// An empty field is tested first, so a request without a password reads "empty" even when the
// account has one, not "wrong".
std::string SecondPasswordField(const std::string& expected, const std::vector<uint8_t>& p, size_t at) {
  const std::string given = Field(p, at, 21);
  if (given.empty()) return " secpass=empty";
  if (expected.empty()) return " secpass=set";
  return std::string(" secpass=") + (given == expected ? "ok" : "wrong");
}

bool AnswerCreate(const CreateScenario& s, uint16_t code,
                  const std::vector<uint8_t>& p, CreateAnswer* out) {
  *out = CreateAnswer{};
  switch (code) {
    case 2018:
      out->fields = " job=" + std::to_string(p.size() > 0 ? p[0] : 0) + " body=" + std::to_string(p.size() > 1 ? p[1] : 0);
      out->replyCode = 2019;
      out->reply.assign(18, 0);
      // The attributes fill bytes 4 to 15 and the free points 16 and 17; the first four bytes stay
      // zero.
      for (int i = 0; i < 6; ++i) Put16(out->reply, 4 + 2 * i, s.start[i]);
      Put16(out->reply, 16, s.freePoints);
      return true;
    case 2020: {
      out->fields = " id=" + std::to_string(Get32(p, 0)) + " attrs=" + Attributes(p, 4);
      uint32_t sum = 0;
      for (int i = 0; i < 6; ++i) sum += Get16(p, 4 + 2 * i);
      out->replyCode = 2021;
      out->reply.assign(15, 0);
      // With six attributes of 5 the sum is 30, which gives 300 twice, 150 twice and 30 at byte
      // 13. Byte 12 stays zero, so the last value sits at an odd offset.
      Put16(out->reply, 4, 10 * sum);
      Put16(out->reply, 6, 10 * sum);
      Put16(out->reply, 8, 5 * sum);
      Put16(out->reply, 10, 5 * sum);
      Put16(out->reply, 13, sum);
      return true;
    }
    case 2044:
      out->fields = " value=" + std::to_string(p.empty() ? 0 : p[0]);
      out->replyCode = 2045;
      out->reply.assign(3, 0);
      out->reply[0] = s.flag5;
      Put16(out->reply, 1, s.value25);
      return true;
    case 2010: {
      out->slot = Get32(p, 0);
      out->name = Field(p, 16, 24);
      out->fields = " slot=" + std::to_string(out->slot) + " attrs=" + Attributes(p, 4) + " name=" + out->name +
                    SecondPasswordField(s.secondPassword, p, 40);
      out->replyCode = 2011;
      out->reply.assign(8, 0);
      Put32(out->reply, 0, s.result);
      // The id goes out only with result 0. out->id below is set either way, so a caller must look
      // at created before using it.
      Put32(out->reply, 4, s.result == 0 ? s.newId : 0);
      out->created = s.result == 0;
      out->id = s.newId;
      for (int i = 0; i < 6; ++i) out->attributes[i] = Get16(p, 4 + 2 * i);
      return true;
    }
    case 2150: {
      // The two passwords are 21-byte fields, so the new one starts at byte 21. A first byte other
      // than zero is enough to count as set.
      const bool current = p.size() > 0 && p[0] != 0, fresh = p.size() > 21 && p[21] != 0;
      out->fields = std::string(" current=") + (current ? "set" : "empty") + " new=" + (fresh ? "set" : "empty");
      out->replyCode = 2151;
      out->reply.assign(4, 0);
      // A scripted state wins; otherwise the state follows the request, 1 when a new password is
      // sent and 0 when it is empty.
      const uint16_t state = s.secPassResultSet ? s.secPassState : (fresh ? 1 : 0);
      Put16(out->reply, 0, s.secPassResult);
      Put16(out->reply, 2, state);
      return true;
    }
    case 2036:
      // The size excludes the leading 4-byte id, and the test keeps the unsigned subtraction from
      // wrapping on a shorter payload.
      out->fields = " id=" + std::to_string(Get32(p, 0)) + " picture=" + std::to_string(p.size() >= 4 ? p.size() - 4 : 0);
      out->pushCode = 2037;
      out->push.assign(10, 0);
      Put32(out->push, 0, Get32(p, 0));
      Put32(out->push, 4, s.faceStamp);
      Put16(out->push, 8, 1);
      return true;
    case 2038:
      out->fields = " id=" + std::to_string(Get32(p, 0));
      out->pushCode = 2039;
      out->push.assign(6, 0);
      Put32(out->push, 0, Get32(p, 0));
      Put16(out->push, 4, 1);
      return true;
    default:
      return false;
  }
}

}  // namespace testpeer
