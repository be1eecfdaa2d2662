// Query bars on real engine objects: one bar per slot, a new one replacing the old unanswered,
// buttons of each kind, answers by click and by Enter, slots outside 0..9 refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/query_bars.h"
#include "client/menu/kit/window_elements.h"
#include "client/world/chat_frame.h"
#include "client/world/world_requests.h"
#include "engine/platform/os/time.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"

namespace {

constexpr std::int32_t kDefQueryBarsPointer = 50;

std::vector<std::pair<void*, std::int32_t>> g_barCalls;
void Record(void* context, std::int32_t button) { g_barCalls.push_back({context, button}); }

std::vector<int> g_requests;
std::int32_t RecordRequest(int code, const void*, int, int) {
  g_requests.push_back(code);
  return 1;
}

class QueryBars : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kDefQueryBarsPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Dlg_ClearQueryBars();
    g_barCalls.clear();
  }
  void TearDown() override {
    Dlg_ClearQueryBars();
    Menu_FreeAllUiRecords();
    ControlFrames::TearDown();
  }
  void ClickButton(std::int32_t slot, std::int32_t id) {
    SceneObject* b = Dlg_GetQueryBarButton(slot, id);
    ASSERT_NE(b, nullptr) << "button " << id;
    std::int32_t x, y, w, h;
    Menu_GetRect(b, &x, &y, &w, &h);
    ClickAt(x + w / 2, y + h / 2);
  }
  void EnterOver(std::int32_t slot) {
    std::int32_t x, y, w, h;
    Menu_GetRect(Dlg_GetQueryBar(slot), &x, &y, &w, &h);
    MoveTo(x + 3, y + h / 2);
    Frames(2);
    Plat_OnKeyDown(0, 13);
    Frames(1);
    Plat_OnKeyUp(0, 13);
    Frames(3);
  }
};

TEST_F(QueryBars, EachKindHasItsButtonsAndAClickAnswersOnce) {
  struct Case {
    std::int32_t kind;
    std::vector<std::int32_t> buttons;
  };
  for (const Case& c : {Case{0, {}}, Case{1, {1}}, Case{2, {2}}, Case{3, {1, 2}}, Case{4, {1, 2}}}) {
    ASSERT_NE(Dlg_ShowQueryBar(c.kind, "Join the party?", nullptr, &Record, 2), nullptr);
    std::vector<std::int32_t> ids;
    for (std::int32_t id : {1, 2})
      if (Dlg_GetQueryBarButton(2, id) != nullptr) ids.push_back(id);
    EXPECT_EQ(ids, c.buttons) << "kind " << c.kind;
    std::int32_t x, y, w, h;
    Menu_GetRect(Dlg_GetQueryBar(2), &x, &y, &w, &h);
    EXPECT_EQ(y, 0);  // along the top edge
  }
  Frames(3);
  int context = 0;
  Dlg_ShowQueryBar(3, "Trade?", &context, &Record, 2);
  Frames(3);
  ClickButton(2, 2);
  EXPECT_EQ(g_barCalls, (std::vector<std::pair<void*, std::int32_t>>{{&context, 2}}));
  EXPECT_EQ(Dlg_GetQueryBar(2), nullptr);
}

TEST_F(QueryBars, ANewBarReplacesTheOldUnansweredAndSlotsAreKeptApart) {
  int first = 0, second = 0, other = 0;
  SceneObject* a = Dlg_ShowQueryBar(1, "first", &first, &Record, 4);
  Dlg_ShowQueryBar(1, "other", &other, &Record, 5);
  SceneObject* b = Dlg_ShowQueryBar(1, "second", &second, &Record, 4);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(Dlg_GetQueryBar(4), b);
  Frames(6);
  ClickButton(4, 1);
  EXPECT_EQ(g_barCalls, (std::vector<std::pair<void*, std::int32_t>>{{&second, 1}}));
  EXPECT_NE(Dlg_GetQueryBar(5), nullptr);
  EXPECT_EQ(Dlg_ShowQueryBar(1, "none", nullptr, &Record, 10), nullptr);
  Dlg_CloseQueryBar(7);  // free: nothing happens
  Dlg_ClearQueryBars();
  EXPECT_EQ(Dlg_GetQueryBar(5), nullptr);
}

TEST_F(QueryBars, EnterAnswersKindsOneToThree) {
  for (const auto& [kind, answer] : std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}, {2, 2}, {3, 1}, {4, 0}, {0, 0}}) {
    g_barCalls.clear();
    Dlg_ShowQueryBar(kind, "Enter?", nullptr, &Record, 0);
    Frames(3);
    EnterOver(0);
    if (answer == 0) {
      EXPECT_TRUE(g_barCalls.empty()) << "kind " << kind;
      EXPECT_NE(Dlg_GetQueryBar(0), nullptr);
    } else {
      EXPECT_EQ(g_barCalls, (std::vector<std::pair<void*, std::int32_t>>{{nullptr, answer}})) << "kind " << kind;
    }
  }
}

}  // namespace

namespace {

// Dragging moves the bar's position word and leaves the word that holds its record alone: the
// dragged bar still answers.
TEST_F(QueryBars, ADraggedBarFollowsThePointerAndStillAnswers) {
  SceneObject* bar = Dlg_ShowQueryBar(1, "Drag me", nullptr, &Record, 3);
  ASSERT_NE(bar, nullptr);
  Frames(3);
  std::int32_t x, y, w, h;
  Menu_GetRect(bar, &x, &y, &w, &h);
  const std::int32_t startX = Menu_GetX(bar), startY = Menu_GetY(bar);
  MoveTo(x + 3, y + h / 2);
  Frames(2);
  LeftDown();
  Frames(2);
  MoveTo(x + 43, y + h / 2 + 30);
  Frames(3);
  LeftUp();
  Frames(2);
  EXPECT_EQ(Menu_GetX(bar) - startX, 40);
  EXPECT_EQ(Menu_GetY(bar) - startY, 30);
  ASSERT_EQ(Dlg_GetQueryBar(3), bar);
  ClickButton(3, 1);
  EXPECT_EQ(g_barCalls.size(), 1u);
}

}  // namespace

namespace {

// Enter with the pointer on a bar that Enter answers is the bar's answer: the chat line typed
// below (a whisper waiting for its words, or a line) stays unsent and stays typed; off the bar,
// or on a bar Enter does not answer, the same Enter sends it.
TEST_F(QueryBars, TheEnterThatAnswersABarSendsNoChatLine) {
  Msg_SetRequestSendHook(&RecordRequest);
  Win_Chat_GetRing().channel = 0;
  for (const char* line : {"\"chief ", "hello"}) {
    SCOPED_TRACE(line);
    for (const std::int32_t kind : {1, 2, 3, 4}) {
      SCOPED_TRACE(kind);
      Dlg_ShowQueryBar(kind, "Join the party?", nullptr, &Record, 2);
      Frames(3);
      std::int32_t x, y, w, h;
      Menu_GetRect(Dlg_GetQueryBar(2), &x, &y, &w, &h);
      MoveTo(std::max(x, 0) + 3, y + h / 2);  // on the question's words, inside the screen
      Frames(2);
      g_requests.clear();
      os::headless::Advance(3000);
      std::strncpy(Win_Chat_GetRing().input, line, kChatInputBytes - 1);
      Win_Chat_SendInput(nullptr, 1, 13);
      if (kind == 4) {
        EXPECT_EQ(g_requests.size(), 1u) << "Enter does not answer this bar";
        continue;
      }
      EXPECT_TRUE(g_requests.empty());
      EXPECT_STREQ(Win_Chat_GetRing().input, line);
      MoveTo(x + w / 2, y + h + 200);
      Frames(2);
      os::headless::Advance(3000);  // past the chat's throttle
      Win_Chat_SendInput(nullptr, 1, 13);
      EXPECT_EQ(g_requests.size(), 1u) << "off the bar Enter sends";
    }
  }
  Msg_SetRequestSendHook(nullptr);
  Dlg_CloseQueryBar(2);
}

}  // namespace
