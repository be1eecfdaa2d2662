// Arbitrary bytes through the mail answers' decoders, the mail backup reader, the backup
// file-name rule for the server's player names and the chat item-link texts. The first byte
// picks the reader; a file name made from a name must never climb out of its folder.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "client/forms/chat_links.h"
#include "client/forms/mail_record.h"

namespace {

// No single-byte separator, and never a name that means a folder.
void CheckFileName(const std::string& name) {
  if (name == "." || name == "..") __builtin_trap();
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x81 && c <= 0xFE) {
      if (i + 1 >= name.size()) __builtin_trap();  // a lead byte must keep its trail byte
      ++i;
      continue;
    }
    if (c == '/' || c == '\\' || c < 0x20) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t* p = data + 1;
  const auto n = static_cast<std::int32_t>(size - 1);
  switch (data[0] % 6) {
    case 0: {
      MailRecord r;
      if (Mail_DecodeRecord(p, n, &r) && (r.title[28] != 0 || r.text[140] != 0)) __builtin_trap();
      break;
    }
    case 1: {
      MailReply4 r;
      Mail_DecodeReply4(p, n, &r);
      MailReply6 r6;
      Mail_DecodeReply6(p, n, &r6);
      std::uint32_t result = 0;
      Mail_DecodeReply3(p, n, &result);
      break;
    }
    case 2: {
      MailRecord r;
      const std::size_t nameBytes = size > 1 ? p[0] % 20 : 0;
      const std::string name(reinterpret_cast<const char*>(p), std::min<std::size_t>(nameBytes, static_cast<std::size_t>(n)));
      MailBackup_Parse(p, static_cast<std::size_t>(n), name.c_str(), &r);
      break;
    }
    case 3: {
      const std::string name(reinterpret_cast<const char*>(p), ::strnlen(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)));
      CheckFileName(MailBackup_PlayerFileName(name.c_str()));
      break;
    }
    case 4: {
      std::string field(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
      Form_EncodeItemLink(field.data(), static_cast<std::int32_t>(field.size()));
      break;
    }
    default: {
      const std::string text(reinterpret_cast<const char*>(p), ::strnlen(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)));
      Form_ItemLinkDisplayText(text.c_str());
      Form_HasItemLink(text.c_str());
      Form_ResolveItemLink(text.c_str());
      Form_GetPendingItemLink(text.c_str());
      break;
    }
  }
  return 0;
}
