#pragma once
// The companion programs' windows as golden dumps: the name a dump gives each kind of control,
// and the check of a dump against its golden file (QV_UPDATE_GOLDEN=1 in the environment
// rewrites the file instead, for a change of a window that is meant).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "companion/rt/runtime.h"

namespace qvtest {

inline const char* ControlKindName(crt::Kind k) {
  switch (k) {
    case crt::Kind::Label: return "label";
    case crt::Kind::Edit: return "edit";
    case crt::Kind::PasswordEdit: return "password-edit";
    case crt::Kind::Button: return "button";
    case crt::Kind::List: return "list";
    case crt::Kind::PictureButton: return "picture-button";
    case crt::Kind::ProgressBar: return "progress-bar";
    case crt::Kind::Browser: return "browser";
    case crt::Kind::TextBox: return "text-box";
    case crt::Kind::Tabs: return "tabs";
    case crt::Kind::GroupBox: return "group-box";
  }
  return "?";
}

// Expects `dump` to be the golden file's bytes, or rewrites the file when asked to.
inline void ExpectGoldenDump(const std::string& dump, const std::filesystem::path& golden) {
  const char* update = std::getenv("QV_UPDATE_GOLDEN");
  if (update != nullptr && update[0] == '1') {
    std::ofstream(golden, std::ios::binary) << dump;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(dump, want.str()) << "QV_UPDATE_GOLDEN=1 rewrites " << golden;
}

}  // namespace qvtest
