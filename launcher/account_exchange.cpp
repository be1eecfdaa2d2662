// The account server's side of the launcher that the main window owns: the request cipher and
// the replies, which arrive whether the account window is open or not.

#include <array>
#include <cstring>

#include "engine/platform/os/text.h"
#include "launcher/launcher.h"

namespace {

// The known phrases of a reply (code page 936) and the message each shows (Big5, its closing
// "ㄐ" being the bytes A3 A1), in the order they are looked for.
struct ReplyPhrase {
  const char* phrase936;
  const char* messageUtf8;
};
constexpr ReplyPhrase kReplies[] = {
    {"\xD5\xCA\xBA\xC5\xD2\xD1\xB4\xE6\xD4\xDA", "賬號已經存在，請重新輸入ㄐ"},
    {"\xD7\xA2\xB2\xE1\xB3\xC9\xB9\xA6", "註冊成功ㄐ"},
    {"\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6", "密碼修改成功ㄐ"},
    {"\xBE\xC9\xC3\xDC\xC2\xEB\xB2\xBB\xD5\xFD\xC8\xB7", "原密碼錯誤，請重新輸入ㄐ"},
    {"\xD0\xDE\xB8\xC4\xCA\xA7\xB0\xDC", "密碼修改失敗ㄐ"},
    {"\xC3\xDC\xC2\xEB\xD6\xBB\xC4\xDC" "6-10" "\xCE\xBB\xCA\xFD\xD7\xD6\xB2\xBB\xC4\xDC\xD3\xD0\xD3\xA2\xCE\xC4\xD7\xD6"
     "\xC4\xB8",
     "失敗ㄐ"},
};

}  // namespace

std::string Lnc_Rc4Crypt(std::string_view bytes, std::string_view key) {
  std::string out(bytes);
  if (bytes.empty() || key.empty()) return out;
  std::array<unsigned char, 256> s{};
  for (int i = 0; i < 256; ++i) s[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  unsigned j = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
    std::swap(s[i], s[j]);
  }
  unsigned a = 0;
  j = 0;
  for (char& c : out) {
    a = (a + 1) & 0xFF;
    j = (j + s[a]) & 0xFF;
    std::swap(s[a], s[j]);
    c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[a] + s[j]) & 0xFF]);
  }
  return out;
}

std::string Lnc_EncipherRequest(const Launcher& l, std::string_view bytes) {
  return Lnc_Rc4Crypt(bytes, l.settings.requestKey);
}

void Lnc_AccountServer_DataArrived(Launcher& l, std::string_view bytes) {
  // The reply is text up to its first 0 byte, never beyond the bytes that arrived.
  const std::string_view text = bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
  for (const ReplyPhrase& r : kReplies) {
    if (text.find(r.phrase936) == std::string_view::npos) continue;
    l.sys.MessageBox(os::Big5(r.messageUtf8), {}, crt::Buttons::Ok, crt::Icon::None);
    return;
  }
}
