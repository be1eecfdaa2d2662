/*
 * Answers mail requests with fixed-layout byte records and keeps one piece of state, whether the
 * attachment was taken. OnRequest checks a request's exact size before reading its fields, builds
 * the replies in sending order and returns them for the caller to send. A wrong size or a foreign
 * code gives an empty list.
 */
#include "tools/testpeer/mail_house.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"

namespace testpeer {

namespace {

enum : uint16_t { kSend = 3244, kReply3 = 3245, kList = 3246, kReply4 = 3247, kReply5 = 3248, kTake = 3249, kReply6 = 3250 };
constexpr std::size_t kMailRecordBytes = 281;

// Writes the low bytes of v, lowest first; b must already reach at + bytes, as nothing here grows
// it.
void MailPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t MailGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
void MailText(Bytes& b, std::size_t at, std::size_t field, const char* utf8) {
  const std::string big5 = os::Big5(utf8);
  // Copies at most field - 1 bytes into a zeroed record, so the last byte stays 0 as terminator: a
  // 19-byte name field holds 18 bytes of text.
  std::memcpy(b.data() + at, big5.data(), std::min(big5.size(), field - 1));
}
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

}  // namespace

Bytes SampleMail(uint32_t id) {
  Bytes b(kMailRecordBytes, 0);
  b[0] = 1;
  MailPut(b, 1, id, 4);
  MailText(b, 9, 19, id == 1 ? "Beta" : "Gamma");
  MailText(b, 28, 19, "Alpha");
  MailPut(b, 47, id == 1 ? 1765000000u : 1765003600u, 4);  // December 2025, an hour apart
  MailText(b, 51, 29, id == 1 ? "村口見" : "送你藥水");
  if (id == 2) {
    MailPut(b, 80, 2, 4);            // an item ...
    MailPut(b, 92, kRoadPotion, 4);  // ... three potions
    b[96] = 3;
  }
  MailText(b, 140, 141, id == 1 ? "明天早上在村口見面。" : "路上小心，這些藥水給你。");
  return b;
}

bool MailHouse::Handles(uint16_t code) { return code == kSend || code == kList || code == kTake; }

std::vector<MailPush> MailHouse::OnRequest(uint16_t code, const Bytes& request) {
  std::vector<MailPush> out;
  switch (code) {
    case kList: {
      Bytes count(8, 0);
      MailPut(count, 4, 2, 4);
      out.push_back({kReply4, count});
      out.push_back({kReply5, SampleMail(1)});
      out.push_back({kReply5, SampleMail(2)});
      break;
    }
    case kTake: {
      if (request.size() != 8) break;
      const uint32_t low = MailGet32(request, 0), high = MailGet32(request, 4);
      // Both halves of the id must match, and the flag lets this succeed once per MailHouse; a
      // later try gets result 1.
      const bool take = low == 2 && high == 0 && !attachmentTaken_;
      if (take) attachmentTaken_ = true;
      Bytes answer(20, 0);
      MailPut(answer, 0, low, 4);
      MailPut(answer, 4, high, 4);
      MailPut(answer, 8, take ? 0 : 1, 4);
      MailPut(answer, 12, low, 4);
      MailPut(answer, 16, high, 4);
      out.push_back({kReply6, answer});
      break;
    }
    case kSend: {
      if (request.size() != kMailRecordBytes) break;
      // The length is capped at the 19-byte field, so a name without a terminator does not run
      // into the fields behind it.
      const std::string to = Lower(std::string(reinterpret_cast<const char*>(request.data() + 28),
                                               ::strnlen(reinterpret_cast<const char*>(request.data() + 28), 19)));
      const bool known = to == "alpha" || to == "beta" || to == "gamma";
      Bytes answer(19, 0);
      MailPut(answer, 15, known ? 0 : 1, 4);
      out.push_back({kReply3, answer});
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace testpeer
