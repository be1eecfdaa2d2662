#pragma once
// Test helpers for the chat frame: a text table mounted from an archive built at test time,
// and the ring's messages read back whole (rows of one message joined).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/tables/text_tables.h"
#include "client/world/chat_frame.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

namespace chattest {

// Mounts a name table with the given (id, Big5 text) rows and loads it.
class TextTable {
 public:
  explicit TextTable(const std::vector<std::pair<int, std::string>>& rows,
                     std::vector<paktool::Entry> extraFiles = {}) {
    std::string table = "[name]\r\nitem = 1,\r\n";
    for (const auto& [id, text] : rows) table += "item = " + std::to_string(id) + "," + text + "\r\n";
    const std::string pak = (dir_.path() / "chat.pak").string();
    extraFiles.push_back({"DATA\\CHATTEXT.TXT", table});
    ok_ = paktool::BuildArchive(pak, extraFiles, {}).empty() &&
          Pak_MountArchive(pak.c_str(), 0) != -1;
    if (ok_) Text_LoadResourceTables("@:DATA\\CHATTEXT.TXT");
  }
  ~TextTable() {
    Pak_CloseAllArchives();
    Text_ResetTables();
  }
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;
  bool ok() const { return ok_; }

 private:
  qvtest::TempDir dir_;
  bool ok_ = false;
};

struct Message {
  std::string text;  // rows joined
  std::string sender;
  std::int32_t colour = 0;
  std::int32_t rows = 0;
};

// The ring's messages, oldest first (a message whose first rows were dropped starts where it
// is still stored).
inline std::vector<Message> Messages() {
  const ChatLineRing& r = Win_Chat_GetRing();
  std::vector<Message> out;
  for (std::int32_t k = 0; k < r.count; ++k) {
    const ChatLine& line = r.lines[static_cast<std::size_t>((r.oldest + k) % kChatRows)];
    if (line.lineIndex == 0 || out.empty()) out.push_back({"", line.senderName, line.colour, 0});
    out.back().text += line.text;
    ++out.back().rows;
  }
  return out;
}

inline std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const Message& m : Messages()) out.push_back(m.text);
  return out;
}

}  // namespace chattest
