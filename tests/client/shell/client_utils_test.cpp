/*
 * Checks the in-place clean-up of a file name: path and wildcard characters and a leading dot
 * become underscores, while ordinary names, inner dots and Big5 pairs come through byte for byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/shell/client_utils.h"

namespace {

std::string Sanitized(std::string s) {
  // The string keeps its old length whatever is written, so the comparison also demands an
  // unchanged length.
  Text_SanitizeFileName(s.data());
  return s;
}

TEST(SanitizeFileName, ReplacesWhatCouldLeaveTheFolderAndKeepsValidNames) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Warrior01", "Warrior01"},
      {"a@b?c/d:e*f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"..\\..\\SAVES\\QRVO", "_._.._SAVES_QRVO"},
      {"..", "_."},
      {".", "_"},
      {".hidden", "_hidden"},
      {"a.b", "a.b"},
      // Big5 pairs whose trail byte is "\" (0x5C) or "|" (0x7C) stay whole.
      {"\xA5\x5C\xA6\x7C", "\xA5\x5C\xA6\x7C"},
      {"\xA4\xA4/", "\xA4\xA4_"},
      {"x\xA4", "x\xA4"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Sanitized(c.in), c.out) << c.in;
}

TEST(SanitizeFileName, NullIsIgnored) { Text_SanitizeFileName(nullptr); }

}  // namespace
