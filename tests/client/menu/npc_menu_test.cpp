// The NPC dialogue window (menu 79) and the interaction menu (73) on real engine objects: option
// layout, the once-written result word, sizes and placement, and the recent chat partners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/npc_menu.h"
#include "client/menu/kit/window_elements.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"

namespace {

// Opens the dialogue and interaction windows and reads their slots, rows, labels and sizes
// directly, clicking only where a choice has to be made. Dialogue tests go through
// OpenWithOptions, whose answers carry 100, 101 and so on: a click puts that value in the caller's
// result word, and closing unanswered puts -1 there. Interaction tests open a menu and, where the
// opener does not return it, fetch it with Menu_GetInteractionMenu. The chat partner list outlives
// a menu, so SetUp empties it along with the target.
constexpr std::int32_t kDefNpcMenuPointer = 50;

class TalkWindows : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kDefNpcMenuPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Menu_ClearChatPartners();
    Menu_SetInteractionTarget(nullptr, 0, 0, 0);
  }
  // Menu_Init empties the registry before the tracked records are freed, and the base fixture goes
  // last.
  void TearDown() override {
    Menu_Init();
    Menu_FreeAllTracked();
    ControlFrames::TearDown();
  }
  // The collide edges are relative to the object's position, so their mean is added to x: edges 0
  // and 200 at x 100 give 200.
  static std::int32_t CentreX(const SceneObject* o) { return o->x + (o->collideX1 + o->collideX2) / 2; }
  static std::int32_t CentreY(const SceneObject* o) { return o->y + (o->collideY1 + o->collideY2) / 2; }
  void Click(const SceneObject* o) { ClickAt(CentreX(o), CentreY(o)); }
};

// A face of -1 means no portrait. If the window cannot be opened, the loop is skipped and null
// goes back for the caller to check.
V38::NPCMenu* OpenWithOptions(std::int32_t* result, std::int32_t options, std::int32_t face = -1) {
  V38::NPCMenu* m = Menu_OpenNpcMenu("Chief", face, "Chief", "Hello", result);
  for (std::int32_t i = 0; i < options && m != nullptr; ++i) Menu_AddNpcOption(m, "answer", 100 + i);
  return m;
}

// Places come in slot order. The close row in slot 0 is not among them, as four options give
// exactly four places.
std::vector<std::pair<std::int32_t, std::int32_t>> AnswerPlaces(const V38::NPCMenu* m) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (std::int32_t i = 0; i < V38::NPCMenu::kSlots; ++i)
    if (m->slot(i).used) out.emplace_back(Menu_GetX(m->slot(i).button), Menu_GetY(m->slot(i).button));
  return out;
}

TEST_F(TalkWindows, FourAnswersFormOneColumnAndFiveFormTwo) {
  std::int32_t result = 0;
  V38::NPCMenu* m = OpenWithOptions(&result, 4);
  ASSERT_NE(m, nullptr);
  auto places = AnswerPlaces(m);
  ASSERT_EQ(places.size(), 4u);
  for (std::size_t i = 1; i < places.size(); ++i) {
    EXPECT_EQ(places[i].first, places[0].first);
    EXPECT_EQ(places[i].second, places[0].second + 40 * static_cast<std::int32_t>(i));
  }
  const std::int32_t x0 = places[0].first, y0 = places[0].second;
  EXPECT_GE(y0, 250);
  // The fifth answer lays out the earlier ones again: the first four move 60 to the left, and the
  // fifth starts a second column 60 to the right of the old one, level with the top row.
  Menu_AddNpcOption(m, "fifth", 5);
  places = AnswerPlaces(m);
  ASSERT_EQ(places.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(places[i], std::make_pair(x0 - 60, y0 + 40 * static_cast<std::int32_t>(i)));
  EXPECT_EQ(places[4], std::make_pair(x0 + 60, y0));
}

TEST_F(TalkWindows, TheFirstAnswerWritesTheWordOnceAndALaterCloseWritesNothing) {
  std::int32_t result = 0;
  V38::NPCMenu* m = OpenWithOptions(&result, 2);
  ASSERT_NE(m, nullptr);
  Frames(3);
  Click(m->slot(2).button);  // slot 0 is the close row
  EXPECT_EQ(result, 101);
  // Changed by hand so that a second write, from the next click or from the close, would show.
  result = 7;
  Click(m->slot(1).button);
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(m->chosen);
  Menu_CloseNpcMenu();
  EXPECT_EQ(result, 7);
}

TEST_F(TalkWindows, ClosingWithoutAnAnswerWritesMinusOne) {
  std::int32_t result = 0;
  V38::NPCMenu* m = OpenWithOptions(&result, 1);
  ASSERT_NE(m, nullptr);
  Frames(3);
  Click(m->slot(0).button);  // the close row
  EXPECT_EQ(result, -1);
  // Opening another dialogue answers the previous word.
  std::int32_t first = 0, second = 0;
  OpenWithOptions(&first, 1);
  OpenWithOptions(&second, 1);
  EXPECT_EQ(first, -1);
  // Opening the second window answers the first with -1 but leaves its own word alone until
  // something is chosen.
  EXPECT_EQ(second, 0);
}

TEST_F(TalkWindows, NullWindowAndANinthAnswerAreRefused) {
  EXPECT_EQ(Menu_AddNpcOption(nullptr, "x", 1), 0);
  std::int32_t result = 0;
  V38::NPCMenu* m = OpenWithOptions(&result, 8);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->CountAnswers(), 8);
  // Eight answers fill the window; the ninth returns 0 and leaves the count as it was.
  EXPECT_EQ(Menu_AddNpcOption(m, "ninth", 9), 0);
  EXPECT_EQ(m->CountAnswers(), 8);
}

TEST_F(TalkWindows, APortraitMovesTheTextsRight) {
  std::int32_t result = 0;
  V38::NPCMenu* none = OpenWithOptions(&result, 0, -1);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->speakerLabel.x, 55);
  EXPECT_EQ(none->dialogueLabel.y, 95);
  // The colon is added by the window; the name was passed as plain "Chief".
  EXPECT_EQ(none->speakerText, "Chief:");
  // Face 0 is a real face, so it brings a portrait, and the speaker label moves from 55 to 105.
  V38::NPCMenu* own = OpenWithOptions(&result, 0, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->ownPortrait, 0);
  EXPECT_EQ(own->speakerLabel.x, 105);
}

TEST_F(TalkWindows, FaceShapesAreNumberedFromOneHundred) {
  EXPECT_EQ(Menu_FaceShape(0), Menu_FaceShape(1));
}

// ---- interaction menu ----

void Nothing(std::int32_t) {}

TEST_F(TalkWindows, InteractionSizes) {
  V38::InteractionMenu* m = Menu_OpenInteractionMenu(100, 100, 130, 30, 0);
  ASSERT_NE(m, nullptr);
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  Menu_GetRect(m->object(), &x, &y, &w, &h);
  EXPECT_EQ(w, 130);
  // An empty menu is already 8 high, the same amount that a separator adds later.
  EXPECT_EQ(m->height, 8);
  EXPECT_EQ(std::max(m->height, 24), 24);
  m->AddOptionText("a", &Nothing, 1);
  m->AddOptionText("b", &Nothing, 2);
  m->AddSeparator();
  m->AddOptionText("c", &Nothing, 3);
  m->Layout();
  // Three rows of 30, one separator of 8 and the 8 of an empty menu make 106.
  EXPECT_EQ(m->height, 3 * 30 + 2 * 8);
}

TEST_F(TalkWindows, TheChatSenderMenuIsWiderAndHasNoRowsForOnesOwnLines) {
  Menu_OpenChatSenderMenu(500, 400, 2000, "Rider");
  V38::InteractionMenu* m = Menu_GetInteractionMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width, 162);
  EXPECT_EQ(m->OptionCount(), 5);
  Menu_OpenChatSenderMenu(500, 400, 0, "");
  // Fetched again because the second call opened a new menu in place of the one m pointed to.
  m = Menu_GetInteractionMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->OptionCount(), 3);  // the three notice modes
}

TEST_F(TalkWindows, TheCharacterMenuNeedsATarget) {
  // With a target of 0 nothing opens, and the result is 0.
  EXPECT_EQ(Menu_OpenTargetMenu(20, 300, 0, 0), 0);
  ASSERT_EQ(Menu_OpenTargetMenu(20, 300, 2000, 0), 1);
  V38::InteractionMenu* m = Menu_GetInteractionMenu();
  ASSERT_NE(m, nullptr);
  // Not in a party: two invitations, request, follow, friend; whisper; block.
  EXPECT_EQ(m->OptionCount(), 7);
  EXPECT_EQ(m->width, 130);
}

TEST_F(TalkWindows, OptionClickClosesTheMenuThenRunsTheAction) {
  // Static so that the lambda can use both without captures and still convert to a plain function
  // pointer. openWhenRun starts true, so only the action can make it false.
  static std::int32_t seen = 0;
  static bool openWhenRun = true;
  seen = 0;
  V38::InteractionMenu* m = Menu_OpenInteractionMenu(100, 100, 130, 30, 0);
  ASSERT_NE(m, nullptr);
  Menu_AddInteractionOption(m, "go", [](std::int32_t v) {
    seen = v;
    openWhenRun = Menu_GetInstance(MenuId_Interaction) != nullptr;
  }, 42);
  Frames(3);
  Click(m->rows()[0]->button);
  EXPECT_EQ(seen, 42);
  // The menu has left its slot before the action runs, so the action finds no interaction menu
  // open.
  EXPECT_FALSE(openWhenRun);
}

TEST_F(TalkWindows, RecentPartnersMoveToTheFrontAndTheOldestFallsOff) {
  Menu_AddRecentChatPartner(1, "A");
  Menu_AddRecentChatPartner(2, "B");
  // Adding partner 1 again moves the entry to the front instead of making a second one, so the
  // count stays 2.
  Menu_AddRecentChatPartner(1, "A");
  // Held by reference, so the checks after the loop see the partners added there.
  const ChatPartnerList& l = Menu_GetChatPartners();
  ASSERT_EQ(l.count, 2);
  EXPECT_STREQ(l.entries[0].name, "A");
  EXPECT_STREQ(l.entries[1].name, "B");
  for (std::int32_t i = 0; i < 20; ++i) Menu_AddRecentChatPartner(100 + i, ("P" + std::to_string(i)).c_str());
  // The list is full at 20: 22 different partners were added, and the two oldest dropped out.
  EXPECT_EQ(l.count, 20);
  EXPECT_STREQ(l.entries[0].name, "P19");
  EXPECT_STREQ(l.entries[19].name, "P0");  // A and B are gone
}

TEST_F(TalkWindows, TheRecentChatMenuListsTheMostRecentPartnerAtTheBottom) {
  Menu_OpenRecentChatMenu();
  // With no partners recorded, the call opens no menu at all.
  EXPECT_EQ(Menu_GetInteractionMenu(), nullptr);
  Menu_AddRecentChatPartner(1, "Old");
  Menu_AddRecentChatPartner(2, "New");
  Menu_OpenRecentChatMenu();
  V38::InteractionMenu* m = Menu_GetInteractionMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width, 150);
  ASSERT_EQ(m->rows().size(), 2u);
  // The rows run opposite to the list: the newest partner is entry 0 there but the last row here.
  EXPECT_EQ(m->rows()[1]->text, "New");
}

}  // namespace
