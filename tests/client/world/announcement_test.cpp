// The announcement: 4139 keeps the record and the saved entry, the text splits into at most
// three lines of 38 cells without splitting a double-byte character.

#include "client/world/announcement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/shell/saved_settings.h"

namespace {

AnnouncementRecord AnnouncementOf(const std::string& text) {
  AnnouncementRecord r{};
  std::memcpy(r.text, text.data(), std::min(text.size(), sizeof r.text));
  r.value = 0x1234;
  r.flag = 7;
  return r;
}

std::string Line(int i) {
  const AnnouncementLine& l = Win_Announcement_GetLines()[i];
  return std::string(Win_Announcement_GetRecord().text + l.start, l.length);
}

class Announcement : public ::testing::Test {
 protected:
  void TearDown() override { Win_Announcement_ClearText(); }
};

TEST_F(Announcement, TheServersTextIsKeptSavedAndSplit) {
  const AnnouncementRecord r = AnnouncementOf("hello");
  ASSERT_EQ(Msg_OnAnnouncementData(reinterpret_cast<const std::uint8_t*>(&r), sizeof r, 0, nullptr), 1);
  EXPECT_STREQ(Win_Announcement_GetRecord().text, "hello");
  EXPECT_EQ(static_cast<int>(Win_Announcement_GetRecord().value), 0x1234);
  EXPECT_STREQ(Cfg_GetAnnouncementSlot()->text, "hello");
  EXPECT_EQ(Line(0), "hello");
  EXPECT_EQ(Win_Announcement_GetLines()[1].length, 0);
  EXPECT_EQ(Msg_OnAnnouncementData(reinterpret_cast<const std::uint8_t*>(&r), sizeof r - 1, 0, nullptr), 0);
}

TEST_F(Announcement, ALongTextShowsOnlyItsFirstThreeLines) {
  const AnnouncementRecord r = AnnouncementOf(std::string(87, 'a'));
  ASSERT_EQ(Msg_OnAnnouncementData(reinterpret_cast<const std::uint8_t*>(&r), sizeof r, 0, nullptr), 1);
  EXPECT_EQ(Line(0), std::string(38, 'a'));
  EXPECT_EQ(Line(1), std::string(38, 'a'));
  EXPECT_EQ(Line(2), std::string(11, 'a'));
  // A full field without a terminator is cut to 87 bytes, never read past.
  AnnouncementRecord full{};
  std::memset(full.text, 'b', sizeof full.text);
  ASSERT_EQ(Msg_OnAnnouncementData(reinterpret_cast<const std::uint8_t*>(&full), sizeof full, 0, nullptr), 1);
  EXPECT_EQ(std::strlen(Win_Announcement_GetRecord().text), 87u);
}

TEST_F(Announcement, DoubleByteCharactersStayWhole) {
  // 37 single bytes then a double-byte character: the pair does not fit the first line.
  std::string text(37, 'x');
  text += "\xA4\xA4";
  text += "yz";
  const AnnouncementRecord r = AnnouncementOf(text);
  ASSERT_EQ(Msg_OnAnnouncementData(reinterpret_cast<const std::uint8_t*>(&r), sizeof r, 0, nullptr), 1);
  EXPECT_EQ(Line(0), std::string(37, 'x'));
  EXPECT_EQ(Line(1), "\xA4\xA4yz");
}

}  // namespace
