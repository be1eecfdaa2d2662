// The status bar driven frame by frame the way the scene runner drives it: it opens through the
// registry with the chat channels filled, lays itself out per screen width, opens and closes the
// feature windows by menu id, selects and takes chat rows into the input, sends a typed line
// on Enter, walks the input history and stops its hot-key pages at 0 and 3.

#include "client/world/status_bar.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/forms/form_messages.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/menu/kit/widgets.h"
#include "client/world/hud_objects.h"
#include "client/world/status_gauges.h"
#include "client/world/watch_mode.h"
#include "client/tables/magic_table.h"
#include "client/world/world_cursor.h"
#include "engine/objects/object_pool.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "client/pregame/pregame_session.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_requests.h"
#include "client/world/world_requests.h"
#include "client/world/chat_neighbours.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/platform/input.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"

namespace {
struct BarSent {
  std::uint32_t channel;
  std::string text, target;
};
std::vector<BarSent> g_barSent;

// Own test program: the bar's windows and its pool run alone; the typed line's 3043 is read
// back from its payload.
std::int32_t RecordRequest(int code, const void* payload, int length, int) {
  if (code != chatwire::kChannelMsg || length != static_cast<int>(sizeof(MsgChannelMsg))) return 1;
  MsgChannelMsg m;
  std::memcpy(&m, payload, sizeof m);
  g_barSent.push_back({m.channel, std::string(m.text, strnlen(m.text, sizeof m.text)),
                    std::string(m.target, strnlen(m.target, sizeof m.target))});
  return 1;
}

// Stand-in windows for the menus the bar opens: an object each, opened and closed by the registry.
std::array<SceneObject, 32> g_fake{};
std::size_t g_nextFake = 0;
void* OpenFake(void*) { return &g_fake[g_nextFake++ % g_fake.size()]; }
void CloseFake(void*) {}

constexpr std::int32_t kFeatureMenus[] = {2, 3, 4, 5, 7, 8, 9, 10, 13, 23, 80, 90, 92, 99};

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_ResetInputForTests();
    App_ResetInput();
    g_InputState = InputState{};
    ClientStateFlags = 0;
    State_SetServerFlags(0);
    State_SetServerMode(0);
    ASSERT_TRUE(qvtest::StartHudPool());
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    Tbl_LoadPlayersTable(nullptr);
    GameState* gs = State_GetGameState();
    std::memset(gs, 0, sizeof *gs);
    gs->own.head.id = 10;
    std::strcpy(gs->own.head.name, "Me");
    Win_Chat_Reset();
    Win_Chat_GetRing().channelFilter = 0;
    g_barSent.clear();
    Msg_SetRequestSendHook(&RecordRequest);
    for (std::int32_t id : kFeatureMenus) Menu_SetWindowFunctions(id, &OpenFake, &CloseFake);
    Menu_Init();
    // The session is up: the connection event of the game socket arrives.
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    ASSERT_EQ(Net_IsConnected(), 1);
    tick_ += 10000;
    os::headless::SetTick(tick_);
    // The mouse pointer marks the control under it, as in the client: the bar's buttons are
    // widget-kit buttons that learn of the mouse that way.
    pointer_ = Hud_CreateObject(0, 0, nullptr, 400, nullptr);
    ASSERT_NE(pointer_, nullptr);
  }
  void TearDown() override {
    Menu_Close(MenuId_StatusBar);
    Menu_Close(MenuId_FilterMsg);  // the chat log's tabs, which the bar opened
    Frames(4);
    if (pointer_ != nullptr) Obj_Destroy(pointer_);
    EXPECT_EQ(qvtest::HudLiveCount(), 0) << "a window outlived its test";
    qvtest::StopHudPool();
    Menu_Init();
    for (std::int32_t id : kFeatureMenus) Menu_SetWindowFunctions(id, nullptr, nullptr);
    Net_Disconnect();
    Msg_SetRequestSendHook(nullptr);
    Plat_ResetInputForTests();
    App_ResetInput();
    ClientStateFlags = 0;
  }

  // Opens the bar and runs it to its active state.
  SceneObject* OpenBar() {
    SceneObject* bar = Menu_Open(MenuId_StatusBar, nullptr);
    EXPECT_NE(bar, nullptr);
    Frames(3);
    EXPECT_EQ(ElementView(bar).lifeState(), MenuWindow_Active);
    return bar;
  }

  void MoveTo(std::int32_t x, std::int32_t y) {
    x_ = x;
    y_ = y;
    Plat_OnMouseMove(0, os::MakePointParam(x, y));
  }
  void Click(std::int32_t x, std::int32_t y, bool right = false) {
    MoveTo(x, y);
    Plat_OnMouseButton(right ? os::MK_RBUTTON : os::MK_LBUTTON, os::MakePointParam(x, y));
    Frame();
    Plat_OnMouseButton(0, os::MakePointParam(x, y));
    Frame();
  }
  void ClickButton(std::int32_t id) {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(Win_StatusBar_ButtonRect(id, &x, &y, &w, &h)) << id;
    Click(x + w / 2, y + h / 2);
    // The pointer marks the button, the button acts on the release, and the bar takes its id
    // on its next pass.
    Frames(3);
  }
  void Type(const char* bytes) {
    for (const char* p = bytes; *p; ++p) {
      Plat_OnKeyChar(0, static_cast<std::uint8_t>(*p));
      Frame();
    }
  }
  void Key(std::uint32_t vk) {
    Plat_OnKeyDown(0, vk);
    Frame();
    Plat_OnKeyUp(0, vk);
    Frame();
  }
  void Frame() {
    Plat_UpdateKeyStates();
    App_UpdateInput();
    qvtest::HudFrame();
    // The pointer runs after every window has placed its hit rectangles, as on the top plane.
    if (pointer_ != nullptr) World_PointerProc(pointer_, static_cast<std::int32_t>(pointer_->stateFlags));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  std::int32_t x_ = 0, y_ = 0;
  SceneObject* pointer_ = nullptr;
  static inline std::uint32_t tick_ = 1;
};

// The skill tables of a watched character, taken over in watch mode (2029), place the
// automatic-potion toggle anew: a toggle now on comes up to the bar.
TEST_F(StatusBar, TakenOverSkillTablesPlaceThePotionToggle) {
  MagicRecord m;
  m.code = kAutoHpSkill;
  m.type = 4;
  m.switchable = 1;
  m.attribute = 1;  // bit 4 of the toggle states
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  OpenBar();
  SceneObject* hp = Win_StatusBar_GetPotionButton(51);
  ASSERT_NE(hp, nullptr);
  std::int32_t x = 0, offY = 0, onY = 0, w = 0, h = 0;
  Menu_GetRect(hp, &x, &offY, &w, &h);
  State_GetGameState()->own.toggleStates = 0x10;
  std::vector<std::uint8_t> tables(5555, 0);
  MessageHeader header{};
  header.code = 2029;
  header.length = static_cast<std::uint16_t>(tables.size());
  Msg_ReplayRestore(true, 0, tables.data(), static_cast<int>(tables.size()), &header);
  Menu_GetRect(hp, &x, &onY, &w, &h);
  EXPECT_EQ(onY - offY, -35 - 2000) << "from its hiding place to the bar";
  Tbl_ClearMagicTable();
}

TEST_F(StatusBar, LayoutFollowsTheScreenWidth) {
  const struct {
    std::int32_t width, height, wrap, input, extraWidth, barY;
  } cases[] = {
      {1024, 768, 54, 365, 0, 611},   {800, 600, 54, 365, 0, 611},      {1280, 1024, 86, 625, 256, 867},
      {1366, 768, 96, 711, 342, 611}, {1920, 1080, 166, 1265, 896, 923}, {1152, 864, 54, 365, 128, 707},
  };
  for (const auto& c : cases) {
    Gfx_SetDrawListScreenSize(c.width, c.height);
    SceneObject* bar = Menu_Open(MenuId_StatusBar, nullptr);
    ASSERT_NE(bar, nullptr) << c.width;
    EXPECT_EQ(Win_Chat_GetRing().wrapWidth, c.wrap) << c.width;
    EXPECT_EQ(Win_Chat_GetRing().inputWidth, c.input) << c.width;
    EXPECT_EQ(Win_Hud_GetExtraWidth(), c.extraWidth) << c.width;
    EXPECT_EQ(Menu_GetY(bar), c.barY) << c.width;
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(Win_StatusBar_ButtonRect(29, &x, &y, nullptr, nullptr));
    EXPECT_EQ(x, 747 + c.extraWidth + 8 * 29) << c.width;  // the ninth feature button
    Menu_Close(MenuId_StatusBar);
    Frames(4);
    EXPECT_EQ(Menu_Get(MenuId_StatusBar), nullptr);
  }
}

TEST_F(StatusBar, OpensThroughTheRegistryWithTheChannelsFilled) {
  EXPECT_EQ(Win_StatusBar_GetMode(), -1);
  SceneObject* bar = OpenBar();
  EXPECT_EQ(Menu_Get(MenuId_StatusBar), bar);
  const ChatLineRing& r = Win_Chat_GetRing();
  EXPECT_EQ(r.channel, 0);
  EXPECT_EQ(r.channels[3].colour, 7);
  EXPECT_EQ(r.channels[5].shortNameId, 20064);
  EXPECT_EQ(Win_StatusBar_GetMode(), 0);
  // The close key never closes the bar.
  Key(os::VK_ESCAPE);
  EXPECT_EQ(ElementView(bar).lifeState(), MenuWindow_Active);
}

TEST_F(StatusBar, FeatureButtonsOpenAndCloseTheirMenus) {
  OpenBar();
  const struct {
    std::int32_t button;
    std::int32_t menu;
  } cases[] = {{22, 2}, {23, 3}, {24, 4}, {25, 5}, {26, 7}, {27, 8}, {28, 9}, {29, 10},
               {21, 90}, {13, 13}, {14, 92}, {40, 80}};
  for (const auto& c : cases) {
    ClickButton(c.button);
    EXPECT_NE(Menu_GetInstance(c.menu), nullptr) << "button " << c.button;
    ClickButton(c.button);
    EXPECT_EQ(Menu_GetInstance(c.menu), nullptr) << "button " << c.button;
  }
}

TEST_F(StatusBar, ServerModeAndFlagChangeWhatTheFirstTwoButtonsOpen) {
  OpenBar();
  State_SetServerMode(1);
  ClickButton(22);
  EXPECT_NE(Menu_GetInstance(99), nullptr);
  ClickButton(22);
  EXPECT_EQ(Menu_GetInstance(99), nullptr);
  State_SetServerFlags(1);
  ClickButton(21);  // with flag 1: menu 23, and menu 99 closes in a non-zero mode
  EXPECT_NE(Menu_GetInstance(23), nullptr);
  ClickButton(22);  // menu 99 opens and closes 23
  EXPECT_NE(Menu_GetInstance(99), nullptr);
  EXPECT_EQ(Menu_GetInstance(23), nullptr);
  ClickButton(21);
  EXPECT_NE(Menu_GetInstance(23), nullptr);
  EXPECT_EQ(Menu_GetInstance(99), nullptr);
}

TEST_F(StatusBar, HotKeyPagesStopAtZeroAndThree) {
  OpenBar();
  const struct {
    std::int32_t button, page;
  } steps[] = {{42, 0}, {41, 1}, {41, 2}, {41, 3}, {41, 3}, {42, 2}};
  for (const auto& s : steps) {
    ClickButton(s.button);
    EXPECT_EQ(Win_StatusBar_GetMode(), s.page);
  }
  Win_StatusBar_SetMode(7);
  EXPECT_EQ(Win_StatusBar_GetMode(), 2);
  Win_StatusBar_SetMode(0);
  EXPECT_EQ(Win_StatusBar_GetMode(), 0);
}

// The page buttons remember the page for the chosen character slot only, and the own
// character's first frame of the next map shows that slot's page again.
TEST_F(StatusBar, PageButtonsRememberThePagePerCharacterSlot) {
  SavedSettings* cfg = Cfg_GetLiveSettings();
  ASSERT_NE(cfg, nullptr);
  const SavedSettings before = *cfg;
  std::memset(cfg->chat, 0, sizeof cfg->chat);
  CharSel_SetSelectedSlot(1);
  OpenBar();
  ClickButton(41);
  ClickButton(41);
  EXPECT_EQ(Win_StatusBar_GetMode(), 2);
  EXPECT_EQ(static_cast<int>(cfg->chat[1]), 2);
  EXPECT_EQ(static_cast<int>(cfg->chat[0]), 0) << "another slot keeps its page";
  ClickButton(42);
  EXPECT_EQ(static_cast<int>(cfg->chat[1]), 1);
  // Another character: its own page shows; an out-of-range byte of a damaged file is ignored.
  cfg->chat[2] = 3;
  CharSel_SetSelectedSlot(2);
  Win_StatusBar_RestoreSavedPage();
  EXPECT_EQ(Win_StatusBar_GetMode(), 3);
  cfg->chat[2] = 9;
  Win_StatusBar_RestoreSavedPage();
  EXPECT_EQ(Win_StatusBar_GetMode(), 3);
  // No slot chosen: the page changes but nothing is stored.
  CharSel_SetSelectedSlot(-1);
  ClickButton(42);
  EXPECT_EQ(Win_StatusBar_GetMode(), 2);
  EXPECT_EQ(static_cast<int>(cfg->chat[2]), 9);
  *cfg = before;
  CharSel_SetSelectedSlot(0);
}

// Wide screens draw the frame in pieces: its right end again at the screen's right edge (and at
// 1920 its middle a third time); other widths draw it whole.
TEST(StatusBarFrame, WideScreensDrawTheFrameInPieces) {
  struct Case {
    std::int32_t width, count;
    StatusBarFrameCopy copies[kStatusBarFrameCopies];
  } const cases[] = {
      {1024, 1, {{0, 0, 0}}},
      {1280, 1, {{0, 0, 0}}},
      {1366, 1, {{0, 0, 0}}},
      {1360, 2, {{0, 0, 683}, {-6, 677, 1360}}},
      {1400, 2, {{0, 0, 765}, {34, 469, 1400}}},
      {1600, 2, {{0, 0, 765}, {234, 669, 1600}}},
      {1920, 3, {{0, 0, 765}, {554, 989, 1920}, {330, 765, 1095}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    StatusBarFrameCopy got[kStatusBarFrameCopies] = {};
    ASSERT_EQ(Win_StatusBar_FrameCopies(c.width, got), c.count);
    for (std::int32_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(got[i].x, c.copies[i].x) << i;
      EXPECT_EQ(got[i].visibleFrom, c.copies[i].visibleFrom) << i;
      EXPECT_EQ(got[i].visibleTo, c.copies[i].visibleTo) << i;
    }
  }
}

TEST_F(StatusBar, ButtonsActOnReleaseInsideThemOnly) {
  OpenBar();
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(Win_StatusBar_ButtonRect(41, &x, &y, &w, &h));
  MoveTo(x + w / 2, y + h / 2);
  Plat_OnMouseButton(os::MK_LBUTTON, os::MakePointParam(x + w / 2, y + h / 2));
  Frames(4);  // held down: pressed, nothing done yet
  EXPECT_EQ(Win_StatusBar_GetMode(), 0);
  Plat_OnMouseButton(0, os::MakePointParam(x + w / 2, y + h / 2));
  Frames(3);
  EXPECT_EQ(Win_StatusBar_GetMode(), 1);
  // Released outside the button: nothing.
  MoveTo(x + w / 2, y + h / 2);
  Plat_OnMouseButton(os::MK_LBUTTON, os::MakePointParam(x + w / 2, y + h / 2));
  Frames(3);
  MoveTo(x + 200, y - 300);  // dragged away while held, then let go
  Frames(2);
  Plat_OnMouseButton(0, os::MakePointParam(x + 200, y - 300));
  Frames(3);
  EXPECT_EQ(Win_StatusBar_GetMode(), 1);
}

TEST_F(StatusBar, TypingAndEnterSendTheLine) {
  SceneObject* bar = OpenBar();
  Type("#hello");
  EXPECT_STREQ(Win_Chat_GetRing().input, "#hello");
  Key(os::VK_RETURN);  // Enter: the edit group hands it to the chat input
  ASSERT_EQ(g_barSent.size(), 1u);
  EXPECT_EQ(g_barSent[0].channel, 0x2u);
  EXPECT_EQ(g_barSent[0].text, "hello");
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');
  Frame();
  EXPECT_EQ(Obj_IsActive(bar), 1);
  // Up shows the sent line again, Down goes back to an empty input.
  Key(os::VK_UP);
  EXPECT_STREQ(Win_Chat_GetRing().input, "#hello");
  Key(os::VK_UP);  // nothing older: the same line
  EXPECT_STREQ(Win_Chat_GetRing().input, "#hello");
  Key(os::VK_DOWN);
  EXPECT_STREQ(Win_Chat_GetRing().input, "");
}

TEST_F(StatusBar, ClickingARowSelectsItsMessageAndASecondClickTakesIt) {
  Win_Chat_InitChannels();
  Win_Chat_AddLine(77, "Bob", "hi", 0xFFFF);
  Win_Chat_ShowSystemMessage("sys");
  SceneObject* bar = OpenBar();
  const std::int32_t bx = Menu_GetX(bar), by = Menu_GetY(bar);
  const ChatLineRing& r = Win_Chat_GetRing();
  Click(bx + 300, by + 14);  // row 0: Bob's line
  EXPECT_EQ(r.selectionFirst, 0);
  EXPECT_EQ(r.selectionLast, 0);
  EXPECT_EQ(r.input[0], '\0');
  Click(bx + 300, by + 14);
  EXPECT_STREQ(r.input, "\"Bob ");
  Win_StatusBar_SetChatInput("");
  Click(bx + 300, by + 14 + 17);  // row 1: the system line
  Click(bx + 300, by + 14 + 17);
  EXPECT_STREQ(r.input, "sys");
  Click(bx + 300, by + 14 + 17 * 4);  // an empty row selects nothing
  EXPECT_EQ(r.selectionFirst, 1);
}

TEST_F(StatusBar, ChatScrollBarFollowsTheRingAndTheWheel) {
  for (int i = 0; i < 12; ++i) Win_Chat_ShowSystemMessage("line");
  SceneObject* bar = OpenBar();
  ASSERT_NE(Win_StatusBar_GetChatScrollBar(), nullptr);
  ChatLineRing& r = Win_Chat_GetRing();
  EXPECT_EQ(r.scroll, 5);  // at the bottom: 12 rows, 7 shown
  Win_Chat_ShowSystemMessage("more");
  EXPECT_EQ(r.scroll, 6);
  MoveTo(Menu_GetX(bar) + 300, Menu_GetY(bar) + 40);
  Plat_AddWheelDelta(static_cast<std::uint32_t>(static_cast<std::uint16_t>(120)) << 16, 0);  // one notch up
  Frames(2);
  EXPECT_EQ(r.scroll, 5);
  Win_Chat_ShowSystemMessage("stays");  // a view scrolled up stays
  EXPECT_EQ(r.scroll, 5);
}

TEST_F(StatusBar, PrefixedInputIsCutToNinetyOneBytes) {
  Win_StatusBar_SetChatInputPrefixed("ignored while closed");
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');
  OpenBar();
  Win_StatusBar_SetChatInput("abc");
  Win_StatusBar_SetChatInputPrefixed(std::string(200, 'x').c_str());
  // The edit box holds at most 90 bytes of the 91.
  EXPECT_EQ(std::strlen(Win_Chat_GetRing().input), 90u);
  EXPECT_EQ(std::string(Win_Chat_GetRing().input, 3), "abc");
}

TEST_F(StatusBar, TipsAreFilledWithTheirValueOnly) {
  chattest::TextTable texts({{20451, "HP %d %s %n"}, {20455, "Name: %s%%"}, {20227, "Bag"}, {20237, "%x"}});
  ASSERT_TRUE(texts.ok());
  State_GetGameState()->own.hp = 123;
  OpenBar();
  const struct {
    std::int32_t dx, dy;
    const char* tip;
  } cases[] = {
      {30, 95, "HP 123 %s %n"},  // one value: the other conversions stay text
      {70, 20, "Name: Me%"},
      {747 + 2 * 29 + 5, 128 + 5, "Bag"},  // feature button 23
      {740, 35, "%x"},
      {500, 60, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Win_StatusBar_TipAt(c.dx, c.dy), c.tip) << c.dx << "," << c.dy;
}

// The chat input is the bar's own edit group (the one the shell hands the keyboard to after a
// rebuild): while another window's group holds the keyboard the chat box waits, it takes the
// keyboard back once that group is gone, and a click on the input row takes it at once.
TEST_F(StatusBar, AnotherWindowsEditGroupKeepsTheKeyboard) {
  SceneObject* bar = OpenBar();
  EditGroup* chat = Win_StatusBar_GetChatEditGroup();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(Menu_GetEditGroup(bar), chat);
  EXPECT_EQ(Menu_GetEditGroupOf(Win_StatusBar_GetChatEdit()), chat);
  EditGroup* other = Menu_CreateEditGroup(1, nullptr);
  Menu_SetActiveEditGroup(other);
  Type("x");
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');
  EXPECT_EQ(Menu_GetActiveEditGroup(), other);
  Menu_FreeEditGroup(other);
  Type("y");
  EXPECT_STREQ(Win_Chat_GetRing().input, "y");
  EXPECT_EQ(Menu_GetActiveEditGroup(), chat);
  // Another group again; the player clicks the input row.
  other = Menu_CreateEditGroup(1, nullptr);
  Menu_SetActiveEditGroup(other);
  Frame();
  Click(400, 611 + 145);
  EXPECT_EQ(Menu_GetActiveEditGroup(), chat);
  EXPECT_EQ(Obj_IsActive(Win_StatusBar_GetChatEdit()), 1);
  EXPECT_EQ(Obj_EditHasFocus(Win_StatusBar_GetChatEdit()), 1);
  Frames(3);
  Type("zw");
  EXPECT_STREQ(Win_Chat_GetRing().input, "yzw");
  Menu_FreeEditGroup(other);
}

TEST_F(StatusBar, TakesNoInputWhileTheConnectionIsDown) {
  SceneObject* bar = OpenBar();
  Net_Disconnect();
  Type("x");
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');
  EXPECT_EQ(Obj_IsActive(bar), 0);
}

TEST_F(StatusBar, ChannelPopUpChoosesTheSendingChannelAndTogglesFilters) {
  chattest::TextTable texts({{20212, "Channel %s"}, {56, "Army"}});
  ASSERT_TRUE(texts.ok());
  SceneObject* bar = OpenBar();
  const std::int32_t objects = qvtest::HudLiveCount();
  ClickButton(11);
  EXPECT_EQ(ElementView(bar).lifeState(), 11);  // waits for the pop-up
  EXPECT_GT(qvtest::HudLiveCount(), objects);
  // The pop-up sits at (284, 582) with two rows; channel rows are 21 pixels apart from y 31.
  const std::int32_t px = 284, py = 622 - 40;
  Frames(2);
  Click(px + 140, py + 36 + 2 * 21 + 3);  // the filter box of channel 2
  EXPECT_EQ(Win_Chat_GetRing().channelFilter, 0x4);
  Click(px + 30, py + 31 + 2 * 21 + 5);  // the label of channel 2
  Frames(6);
  EXPECT_EQ(Win_Chat_GetRing().channel, 2);
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"Channel Army"});
  EXPECT_EQ(ElementView(bar).lifeState(), MenuWindow_Active);
  EXPECT_EQ(qvtest::HudLiveCount(), objects);  // the pop-up is gone
  // A click outside closes the pop-up without a change.
  ClickButton(11);
  Frames(2);
  Click(20, 20);
  Frames(6);
  EXPECT_EQ(Win_Chat_GetRing().channel, 2);
  EXPECT_EQ(ElementView(bar).lifeState(), MenuWindow_Active);
}

TEST_F(StatusBar, ChannelPopUpShowsTheHoveredLabelAndChannelEightInTheOwnColourWord) {
  GameState* gs = State_GetGameState();
  gs->own.head.side = 0x1234;
  EXPECT_EQ(Win_Chat_ChannelColour(8), 0x1234);
  SceneObject* bar = OpenBar();  // fills the channel table
  EXPECT_EQ(Win_Chat_ChannelColour(2), 0x07E0);
  EXPECT_EQ(Win_Chat_ChannelColour(6), 0);
  EXPECT_EQ(Win_Chat_ChannelColour(10), 0);
  EXPECT_EQ(Win_ChatChannels_GetHovered(), -1) << "no pop-up open";
  const std::int32_t px = 284, py = 622 - 40;
  ClickButton(11);
  // Over channel 2's label (the third row).
  MoveTo(px + 30, py + 31 + 2 * 21 + 5);
  Frames(2);
  EXPECT_EQ(Win_ChatChannels_GetHovered(), 2);
  // Off every label: nothing hovered; the last label drawn is channel 8's long name, in the
  // colour word of the own record as the server last gave it.
  gs->own.head.side = 0x4321;
  MoveTo(px + 140, py + 5);
  Frames(1);
  EXPECT_EQ(Win_ChatChannels_GetHovered(), -1);
  EXPECT_EQ(Text_GetCurrentColour(), Text_ColourAtLevel(0x4321, 0, 16));
  // Closing the pop-up ends what it knew.
  MoveTo(px + 30, py + 31 + 5);
  Frames(1);
  EXPECT_EQ(Win_ChatChannels_GetHovered(), 0);
  Click(20, 20);
  Frames(6);
  EXPECT_EQ(ElementView(bar).lifeState(), MenuWindow_Active);
  EXPECT_EQ(Win_ChatChannels_GetHovered(), -1);
}

}  // namespace
