// The screen's notices: the drop queue's overflow and pace, character notices of kind 10, the
// marquee restart, floating lines standing 20 pixels apart and the kept text box.

#include "client/world/hud_notices.h"

#include <cstring>
#include <string>

#include "client/tables/client_flags.h"
#include "client/world/chat_frame.h"
#include "engine/platform/os/time.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

class HudNotices : public WorldFixture {
 protected:
  // The queues are emptied after the base fixture is set up, so the lengths in the tests count
  // from 0.
  void SetUp() override {
    WorldFixture::SetUp();
    Hud_InitNoticeQueue();
    Hud_InitCharacterNoticeQueue();
  }
  // newest is negative while the ring has no line, and must not be used as an index then.
  static std::string NewestChat() {
    const ChatLineRing& ring = Win_Chat_GetRing();
    if (ring.newest < 0) return {};
    return ring.lines[static_cast<std::size_t>(ring.newest)].text;
  }
  static std::int32_t ChatCount() { return Win_Chat_GetRing().count; }
};

TEST_F(HudNotices, OverflowGoesToChatAndOneIsShownEvery3600ms) {
  const std::int32_t chats = ChatCount();
  // The queue holds 100, so the 101st notice pushes out the first, which is shown in the chat at
  // once instead of being lost.
  for (int i = 0; i < 101; ++i) Hud_QueueNotice(("drop " + std::to_string(i)).c_str());
  EXPECT_EQ(Hud_NoticeQueueLength(), 100);
  EXPECT_EQ(NewestChat(), "drop 0") << "the oldest goes straight to the chat";
  EXPECT_GT(ChatCount(), chats);
  Hud_PumpNoticeQueue();
  EXPECT_EQ(Hud_NoticeQueueLength(), 100) << "not before 3.6 s since the last";
  // One millisecond more than the pause of 3600. The pump that follows shows one notice and starts
  // the pause again, so a second pump right after it takes nothing.
  os::headless::Advance(3601);
  Hud_PumpNoticeQueue();
  EXPECT_EQ(Hud_NoticeQueueLength(), 99);
  Hud_PumpNoticeQueue();
  EXPECT_EQ(Hud_NoticeQueueLength(), 99);
  // The clock is moved on once more after this, so the pending scene change is all that can hold
  // the notice back.
  ClientStateFlags |= client_state::kSceneTransition;
  os::headless::Advance(3601);
  Hud_PumpNoticeQueue();
  EXPECT_EQ(Hud_NoticeQueueLength(), 99) << "nothing while a scene change is pending";
}

TEST_F(HudNotices, KindTenIsNeverQueued) {
  // The kind is at byte 3, the name at 14 and the text at 31. The zeroed record ends both strings,
  // which are copied without their terminators.
  std::uint8_t record[kCharacterNoticeBytes] = {};
  record[3] = 10;
  std::memcpy(record + 14, "Chief", 5);
  std::memcpy(record + 31, "hello", 5);
  Hud_QueueCharacterNotice(record);
  EXPECT_EQ(Hud_CharacterNoticeQueueLength(), 0);
  EXPECT_EQ(NewestChat(), "Chief:hello");
  // The same record with another kind is queued, so the kind alone decides.
  record[3] = 2;
  Hud_QueueCharacterNotice(record);
  EXPECT_EQ(Hud_CharacterNoticeQueueLength(), 1);
}

TEST_F(HudNotices, MarqueeRestartsFromTheRightEdge) {
  Hud_ShowMarquee("first", 1);
  SceneObject* m = Hud_GetMarquee();
  ASSERT_NE(m, nullptr);
  const std::int32_t start = Hud_GetMarqueeTextX();
  // Calls the object's own callback by hand, as no frame loop runs here.
  for (int i = 0; i < 30; ++i) m->callback(m, 0);
  EXPECT_LT(Hud_GetMarqueeTextX(), start) << "the text moves left";
  Hud_ShowMarquee("second", 1);
  EXPECT_EQ(Hud_GetMarquee(), m) << "the same object";
  EXPECT_EQ(Hud_GetMarqueeTextX(), start);
  Hud_ShowMarquee("", 0);
  EXPECT_EQ(Hud_GetMarqueeTextX(), start) << "an empty text is ignored";
}

TEST_F(HudNotices, FloatingLinesStand20PixelsApart) {
  for (int i = 0; i < 5; ++i) Hud_AddFloatingLine("line", 0);
  SceneObject* lines[8] = {};
  // The array has room for 8, so the answer 5 is the real number of lines and not the array's
  // limit.
  ASSERT_EQ(Hud_GetFloatingLines(lines, 8), 5);
  // data[1] is the line's height on the screen, and the lines come oldest first: 420, 440, 460,
  // 480 and 500.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i + 1]->data[1] - lines[i]->data[1], 20);
  EXPECT_EQ(lines[4]->data[1], 500) << "the newest at the bottom";
}

TEST_F(HudNotices, AFloatingNoticeIsAFloatingLineInItsColour) {
  Hud_ShowFloatingNotice("", 0x1234);
  Hud_ShowFloatingNotice(nullptr, 0x1234);
  SceneObject* lines[4] = {};
  EXPECT_EQ(Hud_GetFloatingLines(lines, 4), 0) << "empty notices float nothing";
  Hud_ShowFloatingNotice("gained", 0x07E0);
  Hud_ShowFloatingNotice("plain", 0);
  ASSERT_EQ(Hud_GetFloatingLines(lines, 4), 2);
  // data[2] is the line's colour. A 0 passed in means no colour was chosen, so the default is
  // stored in its place.
  EXPECT_EQ(lines[0]->data[2], 0x07E0);
  EXPECT_EQ(lines[1]->data[2], 0xFFE8) << "colour 0 takes the lines' own";
}

TEST_F(HudNotices, TextBoxWithoutTimeStaysUntilReplaced) {
  // The box is made with a time of 0, so the 200 callback steps below must not end it.
  SceneObject* box = Hud_ShowTextBox(100, 100, "one", 1, 1, 0, 0);
  ASSERT_NE(box, nullptr);
  for (int i = 0; i < 200; ++i) box->callback(box, 0);
  // A null text puts up nothing new and gives back the box that is standing, which lets the test
  // ask for it.
  EXPECT_EQ(Hud_ShowTextBox(0, 0, nullptr, 0, 0, 0, 0), box) << "still there";
  EXPECT_EQ(Hud_ShowTextBox(100, 100, "two", 1, 1, 0, 0), box) << "replaced in place";
}

}  // namespace
