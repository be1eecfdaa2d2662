// The number entry on real engine objects, driven with the mouse and keys: the range made sound,
// plus and minus held within it, only digits typed, Enter and Escape, a click outside, the
// connection rule.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/number_entry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"

namespace {

constexpr std::int32_t kDefNumberEntryPointer = 50;

struct Call {
  void* context;
  std::int32_t button, value;
  bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;
void Record(void* context, std::int32_t button, std::int32_t value) { g_calls.push_back({context, button, value}); }

class NumberEntry : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kDefNumberEntryPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Menu_SetActiveEditGroup(nullptr);
    // The entry needs the game server: the status handler records a connection.
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    g_calls.clear();
  }
  void TearDown() override {
    Net_Disconnect();
    Menu_Init();
    Menu_FreeAllUiRecords();
    Menu_SetActiveEditGroup(nullptr);
    ControlFrames::TearDown();
  }
  void Press(std::int32_t vk) {
    Plat_OnKeyDown(0, vk);
    Frames(1);
    Plat_OnKeyUp(0, vk);
    Frames(1);
  }
  // A click at (dx, dy) inside the entry (or outside it for coordinates beyond its size).
  void ClickInEntry(std::int32_t dx, std::int32_t dy) {
    std::int32_t x, y, w, h;
    Menu_GetRect(Menu_Get(MenuId_NumberEntry), &x, &y, &w, &h);
    ClickAt(x + dx, y + dy);
  }
};

TEST_F(NumberEntry, TheRangeIsMadeSoundAndTheFieldStartsWithinIt) {
  struct Case {
    std::int32_t minimum, maximum, initial;
    std::int32_t wantMin, wantMax;
    const char* field;
  };
  const Case cases[] = {
      {0, 0, 5, 0, 0, "0"},                                      // the smaller of maximum and initial
      {10, 5, 0, 0, kNumberEntryMax, "0"},                       // maximum below minimum
      {-5, 100, -3, 0, 100, "0"},                                // negative minimum and initial
      {3, 2100000000, 1, 3, kNumberEntryMax, "3"},               // maximum beyond the largest
      {2100000000, 2100000000, 0, kNumberEntryMax, kNumberEntryMax, "2000000000"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Dlg_ShowNumberEntryCb(c.minimum, c.maximum, c.initial, 0, nullptr, &Record, -1), nullptr);
    std::int32_t lo = -1, hi = -1;
    ASSERT_TRUE(Dlg_GetNumberEntryRange(&lo, &hi));
    EXPECT_EQ(lo, c.wantMin) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(hi, c.wantMax) << c.minimum << ".." << c.maximum;
    EXPECT_STREQ(Dlg_GetNumberEntryText(), c.field) << c.minimum << ".." << c.maximum << " " << c.initial;
  }
}

TEST_F(NumberEntry, PlusAndMinusStayInTheRangeAndOnlyDigitsAreTyped) {
  std::int32_t result = 0, value = 0;
  ASSERT_NE(Dlg_ShowNumberEntry(1, 3, 2, 0, &result, &value, -1), nullptr);
  EXPECT_EQ(result, -1);
  Frames(3);
  for (int i = 0; i < 3; ++i) ClickInEntry(158, 45);  // plus
  EXPECT_STREQ(Dlg_GetNumberEntryText(), "3");
  for (int i = 0; i < 4; ++i) ClickInEntry(133, 45);  // minus
  EXPECT_STREQ(Dlg_GetNumberEntryText(), "1");
  for (const char* key : {"\b", "a", "b", "2", "x"}) {  // one key a frame
    Type(key);
    Frames(2);
  }
  EXPECT_STREQ(Dlg_GetNumberEntryText(), "2");
  Press(13);  // Enter presses OK
  Frames(2);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(Menu_Get(MenuId_NumberEntry), nullptr);
}

TEST_F(NumberEntry, EscapeCancelsWithTheValueAndAClickOutsideClosesWithNothing) {
  int context = 0;
  Dlg_ShowNumberEntryCb(0, 50, 9, 0, &context, &Record, -1);
  Frames(3);
  Type("9");
  Frames(2);
  Press(27);
  Frames(2);
  EXPECT_EQ(g_calls, (std::vector<Call>{{&context, 2, 50}}));  // 99 held to the maximum
  EXPECT_EQ(Menu_Get(MenuId_NumberEntry), nullptr);

  g_calls.clear();
  Dlg_ShowNumberEntryCb(0, 50, 9, 0, &context, &Record, -1);
  Frames(3);
  ClickInEntry(-20, -20);
  EXPECT_EQ(g_calls, (std::vector<Call>{{&context, 0, 0}}));
  EXPECT_EQ(Menu_Get(MenuId_NumberEntry), nullptr);
}

TEST_F(NumberEntry, WhileTheConnectionIsDownTheEntryTakesNothing) {
  std::int32_t result = 0, value = 0;
  Dlg_ShowNumberEntry(0, 10, 4, 0, &result, &value, -1);
  Net_Disconnect();
  Frames(3);
  Press(13);
  ClickInEntry(-20, -20);
  EXPECT_EQ(result, -1);
  EXPECT_NE(Menu_Get(MenuId_NumberEntry), nullptr);
  EXPECT_EQ(Obj_IsActive(Menu_Get(MenuId_NumberEntry)), 0);
}

}  // namespace
