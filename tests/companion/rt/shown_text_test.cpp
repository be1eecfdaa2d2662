// Each text of the companion programs reads on the screen through the code page it is stored in.

#include <gtest/gtest.h>

#include <string>

#include "companion/rt/runtime.h"
#include "engine/platform/os/text.h"

namespace {

std::string Gbk(const std::string& utf8) { return crt::StoredText(utf8, crt::CodePage::Gbk); }

TEST(ShownText, EachTextReadsThroughItsOwnCodePage) {
  struct Case {
    std::string bytes;
    crt::CodePage cp;
    std::string shown;
  };
  const Case cases[] = {
      // The default message-box caption is code page 936.
      {crt::DefaultCaption(), crt::CodePage::Gbk, "信息："},
      {Gbk("确认新密码："), crt::CodePage::Gbk, "确认新密码："},
      // Big5 texts whose closing marks are stored as code-page-936 pairs.
      {os::Big5("驗證碼錯誤ㄐ"), crt::CodePage::Big5, "驗證碼錯誤！"},
      {os::Big5("確認要關閉登錄器嗎ˋ"), crt::CodePage::Big5, "確認要關閉登錄器嗎？"},
      {os::Big5("  賬號ㄩ"), crt::CodePage::Big5, "  賬號："},
      {os::Big5("服務器連接失敗"), crt::CodePage::Big5, "服務器連接失敗"},
      // A trail byte A3 of another character is not a mark's lead: "ㄐ" only as a whole pair.
      {std::string("\xA4\xA3\xA1\x40"), crt::CodePage::Big5, os::Big5ToUtf8("\xA4\xA3\xA1\x40")},
      {"", crt::CodePage::Big5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(crt::ShownText(c.bytes, c.cp), c.shown) << c.shown;
  EXPECT_EQ(crt::ShownSourceText("確認密碼ㄩ"), "確認密碼：");
}

TEST(ShownText, StoredTextIsTheCodePagesBytes) {
  EXPECT_EQ(Gbk("信息："), crt::DefaultCaption());
  EXPECT_EQ(crt::StoredText("密碼修改", crt::CodePage::Big5), os::Big5("密碼修改"));
}

}  // namespace
