// Chat item links and the chat log: the link ring and its wrap, the link texts shown and
// resolved, the pending link of a Shift-drag, the log's channels and limits, and the filter
// form's tabs (pulsing, choosing, the next-tab request) on the client's object pool.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/forms/chat_links.h"
#include "client/forms/chat_log.h"
#include "client/forms/form.h"
#include "client/forms/form_widgets.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "engine/platform/errors.h"
#include "engine/platform/input.h"
#include "engine/platform/byte_reader.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

constexpr std::int32_t kSwordCode = 5, kSwordText = 900;

class LinkFixture : public ::testing::Test {
 protected:
  // The link ring, the chat log and the tables outlive a test, so they are reset before each one.
  // The sword is the only item in the table, which makes a code such as 999 unknown.
  void SetUp() override {
    Form_ResetItemLinks();
    Form_ResetChatLog();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearItemTable();
    ItemRecord sword;
    sword.code = kSwordCode;
    sword.name = kSwordText;
    Tbl_PutItemRecord(sword);
    const std::string texts = dir_.Write("TEXT.TXT", "[name]\nitem=900,Sword\n").string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Win_Chat_Reset();
    Win_Chat_InitChannels();
  }
  void TearDown() override {
    Form_ResetItemLinks();
    Form_ResetChatLog();
    Text_ResetTables();
    Tbl_ClearItemTable();
    State_FreeAllForTest();
    // The Shift test leaves its key pressed; without this reset, drags in later tests would turn
    // into links.
    Plat_ResetInputForTests();
  }
  // Builds a raw link field: 0x0A in the second byte marks the form and the item record starts at
  // byte 2 with its code. Byte 20 of the record gets a mark that shows whether the rest of the
  // item is carried along.
  static std::vector<char> Field(std::uint16_t code, std::size_t size = 256) {
    std::vector<char> f(size, 0);
    f[1] = 0x0A;
    std::memcpy(f.data() + 2, &code, 2);
    f[2 + 20] = 42;  // something of the item's own
    return f;
  }
  qvtest::TempDir dir_;
};

using ItemLink = LinkFixture;

TEST_F(ItemLink, TheRingWrapsAt1024AndTheSlotGoesIntoTheRecord) {
  // These 1024 links fill slots 0 to 1023, so the next one has to reuse slot 0.
  for (int i = 0; i < 1024; ++i) {
    std::vector<char> f = Field(kSwordCode);
    ASSERT_EQ(Form_EncodeItemLink(f.data(), static_cast<std::int32_t>(f.size())), 1);
    if (i == 5) {
      EXPECT_STREQ(f.data(), "<<<[5]Sword>>>");
    }
  }
  std::vector<char> f = Field(kSwordCode);
  ASSERT_EQ(Form_EncodeItemLink(f.data(), static_cast<std::int32_t>(f.size())), 1);
  EXPECT_STREQ(f.data(), "<<<[0]Sword>>>");
  const CarriedItem* stored = Form_ItemLinkRecord(0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(LoadLe16(stored->raw), kSwordCode);
  // Bytes 8 to 11 of the stored record hold its slot number: 0 for the link after the wrap, 5 for
  // the sixth link of the loop. The item's own byte 20 stays untouched.
  EXPECT_EQ(LoadLe32(stored->raw + 8), 0u);
  EXPECT_EQ(stored->raw[20], 42);
  EXPECT_EQ(LoadLe32(Form_ItemLinkRecord(5)->raw + 8), 5u);
  EXPECT_EQ(Form_ItemLinkRecord(1024), nullptr);
}

TEST_F(ItemLink, FieldsTooShortOrNotInTheLinkFormAreLeftAlone) {
  // 139 bytes are refused and 140 are accepted further down, so the shortest usable field is 140
  // bytes.
  std::vector<char> shortField = Field(kSwordCode, 139);
  const std::vector<char> before = shortField;
  EXPECT_EQ(Form_EncodeItemLink(shortField.data(), 139), 0);
  EXPECT_EQ(shortField, before);
  std::vector<char> text = Field(kSwordCode);
  text[1] = 'x';
  EXPECT_EQ(Form_EncodeItemLink(text.data(), 256), 0);
  EXPECT_EQ(text[1], 'x');
  // An unknown item takes its slot all the same: the next link gets slot 1.
  std::vector<char> unknown = Field(999);
  EXPECT_EQ(Form_EncodeItemLink(unknown.data(), 256), 0);
  std::vector<char> next = Field(kSwordCode);
  ASSERT_EQ(Form_EncodeItemLink(next.data(), 256), 1);
  EXPECT_STREQ(next.data(), "<<<[1]Sword>>>");
  // The link text is bounded by the field.
  std::vector<char> tight = Field(kSwordCode, 140);
  ASSERT_EQ(Form_EncodeItemLink(tight.data(), 140), 1);
  // A length below 140 means that the terminating zero still lies inside the field.
  EXPECT_LT(std::strlen(tight.data()), 140u);
}

struct TextCase {
  const char* name;
  const char* in;
  const char* display;
  int hasLink;
};

TEST_F(ItemLink, DisplayTextsAndLinkTests) {
  // The display text loses the slot number of the first link only, and does so with or without a
  // colon. The link test asks for a colon before the link and for its closing mark, but not for a
  // readable slot, so "[5 Sword" still counts as a link.
  const TextCase cases[] = {
      {"OneLink", "Bo:<<<[5]Sword>>>", "Bo:<<<Sword>>>", 1},
      {"TwoLinksFirstLosesItsSlot", "Bo:<<<[5]A>>> <<<[6]B>>>", "Bo:<<<A>>> <<<[6]B>>>", 1},
      {"NoColonNoLink", "Bo <<<[5]Sword>>>", "Bo <<<Sword>>>", 0},
      {"NoClosingBracket", "Bo:<<<[5 Sword>>>", "Bo:<<<[5 Sword>>>", 1},
      {"NoEnd", "Bo:<<<[5]Sword", "Bo:<<<[5]Sword", 0},
      {"Plain", "hello", "hello", 0},
  };
  for (const TextCase& c : cases) {
    EXPECT_STREQ(Form_ItemLinkDisplayText(c.in), c.display) << c.name;
    EXPECT_EQ(Form_HasItemLink(c.in), c.hasLink) << c.name;
  }
  // The input has 12 + 400 = 412 characters. Without "[1]" 409 would remain, and the result is cut
  // to 255.
  std::string longText = "a:<<<[1]x>>>" + std::string(400, 'y');
  EXPECT_EQ(std::strlen(Form_ItemLinkDisplayText(longText.c_str())), 255u);
}

TEST_F(ItemLink, ResolvingRingEntriesAndThePendingLink) {
  std::vector<char> f = Field(kSwordCode);
  ASSERT_EQ(Form_EncodeItemLink(f.data(), 256), 1);
  // Resolving returns the ring's own record and not a copy. The link has to start the text and its
  // slot has to be below 1024.
  EXPECT_EQ(Form_ResolveItemLink("<<<[0]Sword>>>"), Form_ItemLinkRecord(0));
  EXPECT_EQ(Form_ResolveItemLink("<<<[1024]Sword>>>"), nullptr);
  EXPECT_EQ(Form_ResolveItemLink("x<<<[0]Sword>>>"), nullptr);
  EXPECT_EQ(Form_ResolveItemLink("<<<Sword>>>"), nullptr);  // nothing pending yet
}

TEST_F(ItemLink, ShiftDragOfABagItemBecomesThePendingLinkAndEndsTheDrag) {
  CarriedItem* slot = World_GetBagSlot(0);
  ASSERT_NE(slot, nullptr);
  // The drag call below passes only slot and code, so the bag slot needs a real record for the
  // link to be taken from: the code at byte 0 and a count of 1 at byte 12.
  StoreLe16(slot->raw, kSwordCode);
  StoreLe16(slot->raw + 12, 1);
  // Without Shift the drag is an ordinary one.
  Hud_BeginDrag(1, 1, 0, kSwordCode, 1);
  EXPECT_EQ(Hud_GetDragKind(), 1);
  EXPECT_STREQ(Form_PendingItemLinkText(), "");
  Hud_ClearDrag();
  // Key 160 is the left Shift key. It stays down for the rest of the test, so the later hot-key
  // drag happens with Shift held too.
  Plat_OnKeyDown(0, 160);
  ASSERT_EQ(Plat_IsKeyDown(160), 1);
  Hud_BeginDrag(1, 1, 0, kSwordCode, 1);
  EXPECT_EQ(Hud_GetDragKind(), 0);
  EXPECT_STREQ(Form_PendingItemLinkText(), "<<<Sword>>>");
  // The pending link is compared without regard to case but as a whole, so text before or after it
  // makes the lookup fail. A link without a slot number resolves to this record.
  const CarriedItem* pending = Form_GetPendingItemLink("<<<sWORD>>>");
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(LoadLe16(pending->raw), kSwordCode);
  EXPECT_EQ(Form_ResolveItemLink("<<<SWORD>>>"), pending);
  EXPECT_EQ(Form_GetPendingItemLink("<<<Sword>>> now"), nullptr);
  EXPECT_EQ(Form_GetPendingItemLink("x<<<Sword>>>"), nullptr);
  // From the hot-key bar (source 4): no link, and the drag goes on.
  Hud_BeginDrag(1, 4, 0, kSwordCode, 1);
  EXPECT_EQ(Hud_GetDragKind(), 1);
  // The new drag also dropped the former pending link, so its old text finds nothing any more.
  EXPECT_STREQ(Form_PendingItemLinkText(), "");
  EXPECT_EQ(Form_GetPendingItemLink("<<<Sword>>>"), nullptr);
  Hud_ClearDrag();
}

// ---- the log ----

using ChatLog = LinkFixture;

TEST_F(ChatLog, ChannelsFollowTheColourAndTheBracket) {
  struct ColourCase {
    std::int32_t chatChannel;  // -1: the system colour
    const char* text;
    std::int32_t log;
  };
  // Channels 5 and 8 share their colour between two kinds of line: with an opening bracket they go
  // to logs 5 and 6, without one to log 0.
  const ColourCase cases[] = {{-1, "x", 8}, {0, "x", 1}, {1, "x", 2}, {2, "x", 3}, {3, "x", 4},
                              {4, "x", 7},  {5, "(a", 5}, {5, "a", 0}, {8, "(a", 6}, {8, "a", 0}};
  for (const ColourCase& c : cases) {
    const std::int32_t colour = c.chatChannel < 0 ? 63187 : Win_Chat_ChannelColour(c.chatChannel);
    // Where two channels have the same colour, the colour alone cannot tell which was meant, so
    // that case is skipped.
    if (c.chatChannel >= 0 && Win_Chat_ChannelOfColour(colour) != c.chatChannel) continue;  // a shared colour
    EXPECT_EQ(Form_ChatLogChannel(colour, c.text), c.log) << c.chatChannel << " " << c.text;
  }
}

TEST_F(ChatLog, The251stEntryDropsTheOldestAndLongLinesCountSeveral) {
  Win_Chat_GetRing().wrapWidth = 20;
  for (int i = 0; i < 251; ++i) Form_AddChatLine(("line " + std::to_string(i)).c_str(), 63187, nullptr);
  EXPECT_EQ(Form_ChatLogCount(8, 0), 250);
  EXPECT_EQ(Form_ChatLogCount(9, 0), 250);
  EXPECT_NE(Form_ChatLogEntry(8, 0, 0).find("line 1"), std::string::npos);
  EXPECT_EQ(Form_ChatLogEntry(8, 0, 0).substr(2, 1), ":");
  Form_ResetChatLog();
  Form_AddChatLine(std::string(50, 'w').c_str(), 63187, nullptr);  // "hh:mm " and 50: 56 bytes
  // 56 characters at the wrap width of 20 take three rows (20, 20 and 16); at 40 characters they
  // take two.
  EXPECT_EQ(Form_ChatLogCount(8, 0), 3);
  EXPECT_EQ(Form_ChatLogCount(8, 1), 2);  // 40 characters wide
}

// On tab 9 the log's calls return 0 or null and leave the lines to the chat frame. Once another
// tab is chosen they answer for themselves: adding returns 1 and the line under the mouse is an
// empty text, not null.
TEST_F(ChatLog, OnTab9TheFrameKeepsItsRows) {
  EXPECT_EQ(Form_ChatLogTab(), 9);
  EXPECT_EQ(Form_AddChatLine("hi", 63187, nullptr), 0);
  EXPECT_EQ(Form_LayoutChatLines(nullptr, 0, 0, 100), 0);
  EXPECT_EQ(Form_ChatLineAtMouse(), nullptr);
  EXPECT_EQ(Form_ChatItemLinkAtMouse(0, 0), 0);
  EXPECT_EQ(Form_ChatTabBlink(8), 0);
  Form_ChooseChatTab(1);
  EXPECT_EQ(Form_AddChatLine("other", 63187, nullptr), 1);
  // The line went to log 8 while tab 1 is shown, so tab 8 asks for attention.
  EXPECT_EQ(Form_ChatTabBlink(8), 1);
  EXPECT_STREQ(Form_ChatLineAtMouse(), "");
}

// ---- the filter form ----

class ChatFilter : public LinkFixture {
 protected:
  // The base class prepares tables and texts first, then the pool and the menus are started.
  // TearDown goes the other way round, so the forms are gone before the pool stops.
  void SetUp() override {
    LinkFixture::SetUp();
    Plat_SuppressMessageBoxes(1);
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
  }
  void TearDown() override {
    Form_DestroyAll();
    qvtest::StopHudPool();
    Plat_SuppressMessageBoxes(0);
    LinkFixture::TearDown();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  // Finds a tab among the form's children by its id, 34938 plus the tab number, and returns null
  // when there is none.
  static hButton* Tab(hForm* form, std::int32_t i) {
    for (hObject* c : form->children())
      if (auto* b = dynamic_cast<hButton*>(c); b != nullptr && b->id == 34938 + i) return b;
    return nullptr;
  }
};

TEST_F(ChatFilter, ALineOfAnotherChannelPulsesItsTabThenHighlightsItUntilChosen) {
  auto* window = static_cast<SceneObject*>(Menu_Open(MenuId_FilterMsg, nullptr));
  ASSERT_NE(window, nullptr);
  hForm* form = Form_Find(window);
  ASSERT_NE(form, nullptr);
  Frames(4);
  ASSERT_NE(Tab(form, 1), nullptr);
  Tab(form, 1)->OnClick();
  EXPECT_EQ(Form_ChatLogTab(), 1);
  // Choosing a tab also sets the channel of the chat ring, one below the tab number here: tab 1
  // gives 0 and tab 3 gives 2.
  EXPECT_EQ(Win_Chat_GetRing().channel, 0);
  Tab(form, 3)->OnClick();
  EXPECT_EQ(Win_Chat_GetRing().channel, 2);
  Form_AddChatLine("system", 63187, nullptr);
  Frames(2);
  EXPECT_TRUE(Tab(form, 8)->flags & hButton::kPulse);
  // The pulse ends by itself within these frames, but the highlight stays until the tab is chosen.
  Frames(180);
  EXPECT_FALSE(Tab(form, 8)->flags & hButton::kPulse);
  EXPECT_TRUE(Tab(form, 8)->flags & hButton::kHighlight);
  Tab(form, 8)->OnClick();
  Frames(1);
  EXPECT_EQ(Form_ChatTabBlink(8), 0);
  EXPECT_FALSE(Tab(form, 8)->flags & hButton::kHighlight);
  // Esc leaves the tabs open.
  form->OnCloseKey();
  Frames(3);
  EXPECT_EQ(Form_Find(window), form);
}

TEST_F(ChatFilter, TheNextTabRequestOnTab9ChoosesTab0) {
  ASSERT_NE(Menu_Open(MenuId_FilterMsg, nullptr), nullptr);
  Frames(4);
  Form_ChooseChatTab(9);
  // The call only leaves a request; the open form takes it up in the next frame, so each request
  // is followed by one frame. From tab 9 it leads to 0 and from there to 1.
  Form_SetChatTabBlink();
  Frames(1);
  EXPECT_EQ(Form_ChatLogTab(), 0);
  Form_SetChatTabBlink();
  Frames(1);
  EXPECT_EQ(Form_ChatLogTab(), 1);
}

TEST_F(ChatFilter, TheSubtitleIsForgottenWhenReleased) {
  ASSERT_NE(Menu_Open(MenuId_WideSubtitle, nullptr), nullptr);
  Frames(4);
  EXPECT_TRUE(Form_WideSubtitleOpen());
  Form_AddChatLine("a line for the subtitle", 63187, nullptr);
  // The forms are released while the subtitle is still open, so the record of it has to be dropped
  // as well, or the next chat line would be sent to a form that is gone.
  Form_DestroyAll();
  EXPECT_FALSE(Form_WideSubtitleOpen());
  Form_AddChatLine("a later line", 63187, nullptr);  // nothing left to update
}

}  // namespace
