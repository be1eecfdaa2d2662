// The request cipher (RC4 against published and computed vectors) and the account server's
// replies as the launcher window understands them.

#include "engine/platform/os/text.h"
#include "tests/launcher/launcher_fixture.h"

namespace qvtest {
namespace {

// Checks both directions of the account exchange: requests are enciphered and compared as
// lowercase hex, and raw reply bytes are fed through the fixture's fake system, whose recorded
// message boxes are then compared. The cipher cases call the RC4 function directly, while the
// fixture tests go through the launcher's settings and its reply handling.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Bytes are taken as unsigned because a signed char of 0xbb would be negative and index before
  // the digits; unsigned, it gives 11 and 11, so "bb".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(LauncherRc4, MatchesKnownVectorsAndIsItsOwnInverse) {
  struct Case {
    const char* name;
    std::string key, text, hex;
  };
  const std::string signUp = std::string("player01") + "\x28\xD7\xA2\xB2\xE1\x29" + "secret1";
  const std::string change = std::string("player01") + "\x28\xB8\xC4\xC3\xDC\x29" + "old123" +
                             "\x28\xB8\xC4\xC3\xDC\x29" + "new456";
  // The key stream restarts on each call: both account requests begin with the same nine bytes,
  // "player01" and 0x28, so their hex agrees up to "cfe0f7f83a87c58477" and differs from the tenth
  // byte on.
  const Case cases[] = {
      {"published", "Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"published 2", "Wiki", "pedia", "1021bf0420"},
      {"sign-up", "57wuzelori57", signUp, "cfe0f7f83a87c5847743854420b00eda1723502cce"},
      {"change", "57wuzelori57", change, "cfe0f7f83a87c584772ce3351db012d31060076bd7fe0f2e41cc866dee9779a3"},
      {"empty", "Key", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sealed = Lnc_Rc4Crypt(c.text, c.key);
    EXPECT_EQ(Hex(sealed), c.hex);
    EXPECT_EQ(Lnc_Rc4Crypt(sealed, c.key), c.text);
  }
}

TEST_F(LauncherTest, RequestsAreEncipheredUnderTheSettingsKey) {
  launcher().settings.requestKey = "Key";
  EXPECT_EQ(Hex(Lnc_EncipherRequest(launcher(), "Plaintext")), "bbf316e8d940af0ad3");
}

TEST_F(LauncherTest, RepliesShowTheMessageOfTheFirstKnownPhrase) {
  struct Case {
    const char* name;
    std::string reply;
    const char* message;  // nullptr: nothing shown
  };
  const std::string exists = "\xD5\xCA\xBA\xC5\xD2\xD1\xB4\xE6\xD4\xDA";
  const std::string signedUp = "\xD7\xA2\xB2\xE1\xB3\xC9\xB9\xA6";
  const std::string changed = "\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6";
  const std::string wrongOld = "\xBE\xC9\xC3\xDC\xC2\xEB\xB2\xBB\xD5\xFD\xC8\xB7";
  const std::string failed = "\xD0\xDE\xB8\xC4\xCA\xA7\xB0\xDC";
  const std::string rule =
      "\xC3\xDC\xC2\xEB\xD6\xBB\xC4\xDC\x36\x2D\x31\x30\xCE\xBB\xCA\xFD\xD7\xD6\xB2\xBB\xC4\xDC\xD3\xD0\xD3\xA2\xCE\xC4"
      "\xD7\xD6\xC4\xB8";
  // A phrase counts anywhere in the reply, as after "ok:", and the order of the launcher's checks
  // decides, not the position: failed + changed still shows the success text. A zero byte ends the
  // reply, so that case passes a length of 2 to keep the zero in the string.
  const Case cases[] = {
      {"exists", "ok:" + exists, "賬號已經存在，請重新輸入ㄐ"},
      {"signed up", signedUp, "註冊成功ㄐ"},
      {"changed before failed", failed + changed, "密碼修改成功ㄐ"},
      {"wrong old password", wrongOld, "原密碼錯誤，請重新輸入ㄐ"},
      {"change failed", failed, "密碼修改失敗ㄐ"},
      {"password rule", rule + "!", "失敗ㄐ"},
      {"after a zero byte", std::string("x\0", 2) + signedUp, nullptr},
      {"half a phrase", signedUp.substr(0, 4), nullptr},
      {"unknown", "hello", nullptr},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages pile up over the cases, so each one is judged by the growth from this count.
    const std::size_t before = sys().messages().size();
    sys().ServerSends(c.reply);
    if (c.message == nullptr) {
      EXPECT_EQ(sys().messages().size(), before);
      continue;
    }
    // ASSERT stops the test here, since back() on an empty list would be undefined.
    ASSERT_EQ(sys().messages().size(), before + 1);
    EXPECT_EQ(sys().messages().back().text, os::Big5(c.message));
    // The closing ㄐ must come out as the Big5 bytes A3 A1.
    EXPECT_EQ(sys().messages().back().text.substr(sys().messages().back().text.size() - 2), "\xA3\xA1");
    EXPECT_EQ(sys().messages().back().caption, crt::DefaultCaption());
  }
}

}  // namespace
}  // namespace qvtest
