// The message box on real engine objects, driven frame by frame with the mouse and keys: the
// text split into its four lines, the buttons of each kind, answers by click and by Enter, the
// result word and callback, the owner menu, the connection rule, and a new box replacing an old one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"

namespace {

// Shows a box, runs frames until it takes input, answers it, and compares the result word or
// recorded callback with the menus left open. Helpers find the box and its buttons by their
// current rectangles, so clicks follow the layout instead of fixed coordinates. Ordinary boxes
// share menu 75, so a new one displaces the last, and Dlg_GetMessageLine takes no menu number, so
// it gives the latest text. Offline boxes answer without a connection; the others need
// Net_OnConnectionStatus to have run first.
constexpr std::int32_t kDefMessageBoxPointer = 50;

class MessageBox : public qvtest::ControlFrames {
 protected:
  // The pool has to be running before any box is shown. Each test starts disconnected, and one
  // that needs the server records a connection itself. g_calls is static and would otherwise carry
  // calls over from the test before.
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kDefMessageBoxPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Menu_SetActiveEditGroup(nullptr);
    Net_Disconnect();
    g_calls.clear();
  }
  // The registry lets go of its windows before the UI records are freed, and the base fixture is
  // torn down last.
  void TearDown() override {
    Menu_Init();
    Menu_FreeAllUiRecords();
    Menu_SetActiveEditGroup(nullptr);
    ControlFrames::TearDown();
  }
  // Until the box takes input (its second frame).
  void Settle() { Frames(3); }
  // A click in the middle of the box's button `id`.
  void ClickButton(std::int32_t menu, std::int32_t id) {
    SceneObject* b = Dlg_GetMessageButton(menu, id);
    // A failed ASSERT leaves only this helper: the caller carries on without a click having been
    // made.
    ASSERT_NE(b, nullptr) << "button " << id;
    std::int32_t x, y, w, h;
    Menu_GetRect(b, &x, &y, &w, &h);
    ClickAt(x + w / 2, y + h / 2);
  }
  // The pointer rests near the top edge, while the buttons sit towards the bottom, so the answer
  // comes from the key. Down and up are a frame apart so that a frame runs with the key held.
  void EnterOverBox(std::int32_t menu) {
    std::int32_t x, y, w, h;
    Menu_GetRect(Menu_Get(menu), &x, &y, &w, &h);
    MoveTo(x + w / 2, y + 20);
    Frames(2);
    Plat_OnKeyDown(0, 13);
    Frames(1);
    Plat_OnKeyUp(0, 13);
    Frames(3);
  }
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < kMsgLines; ++i) out.emplace_back(Dlg_GetMessageLine(i));
    return out;
  }
  static void Record(void* context, std::int32_t button) {
    g_calls.push_back({context, button});
  }
  // Static because Record is passed as a plain function pointer and has no fixture object to
  // reach.
  static inline std::vector<std::pair<void*, std::int32_t>> g_calls;
};

TEST(MessageLines, TextIsSplitIntoFourLinesOfThirtyColumns) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string forty(40, 'a');
  // The 29 x's leave one free column and the character needs two bytes, so it moves whole to the
  // second line and the first ends one short.
  const std::string big5 = std::string(29, 'x') + "\xA4\xA4" + "yz";  // a character across the edge
  // In the last row the lone A4 must not swallow the newline as its second byte: the byte is
  // dropped, the break still counts, and "cd" gets its own line.
  const Case cases[] = {
      {"one line", "Hello", {"Hello", "", "", ""}},
      {"breaks", "one\ntwo\nthree", {"one", "two", "three", ""}},
      {"five lines show four", "1\n2\n3\n4\n5", {"1", "2", "3", "4"}},
      {"a long line continues", forty, {std::string(30, 'a'), std::string(10, 'a'), "", ""}},
      {"a double-byte character is not split", big5, {std::string(29, 'x'), "\xA4\xA4yz", "", ""}},
      {"an empty line keeps its place", "a\n\nb", {"a", "", "b", ""}},
      {"a lead byte without its trail is dropped", "ab\xA4\ncd\xA4", {"ab", "cd", "", ""}},
  };
  for (const Case& c : cases) {
    // The cases share one set of lines, so the empty strings expected also prove that older text
    // is cleared, as when the forty a's follow a case that filled all four.
    Dlg_SetMessageText(c.text.c_str());
    std::vector<std::string> got;
    for (std::int32_t i = 0; i < kMsgLines; ++i) got.emplace_back(Dlg_GetMessageLine(i));
    EXPECT_EQ(got, c.lines) << c.what;
  }
  // Bytes used, and the line range clamped to 0..3.
  Dlg_SetMessageText("");
  EXPECT_EQ(Dlg_SplitMessageLines(2, 9, 30, "ab\ncd\nef"), 6);
  EXPECT_STREQ(Dlg_GetMessageLine(2), "ab");
  EXPECT_STREQ(Dlg_GetMessageLine(3), "cd");
  // A width of 99 is held to 30 columns, so one line takes 30 of the 40 bytes.
  EXPECT_EQ(Dlg_SplitMessageLines(0, 0, 99, forty.c_str()), 30);
  // An index out of range reads as an empty string, not as null.
  EXPECT_STREQ(Dlg_GetMessageLine(-1), "");
}

TEST_F(MessageBox, EachKindHasItsButtonsAndTheResultWordStartsAtMinusOne) {
  struct Case {
    std::int32_t kind;
    std::vector<std::int32_t> buttons;
  };
  const Case cases[] = {{MsgBox_NoButton, {}}, {MsgBox_Ok, {1}}, {MsgBox_Cancel, {2}},
                        {MsgBox_OkCancel, {1, 2}}, {MsgBox_OkCancelNoEnter, {1, 2}}, {MsgBox_Number, {1, 2}}};
  // No box is closed between rows; each new one replaces the box of the row before.
  for (const Case& c : cases) {
    // Starts at 7 so that the -1 checked below must have been written by showing the box.
    std::int32_t answer = 7;
    SceneObject* box = Dlg_ShowMessageOffline(c.kind, 1, "question", &answer, -1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(Menu_Get(75), box);
    EXPECT_EQ(Dlg_GetMessageKind(75), c.kind);
    Settle();
    std::vector<std::int32_t> ids;
    for (std::int32_t id : {1, 2})
      if (Dlg_GetMessageButton(75, id) != nullptr) ids.push_back(id);
    EXPECT_EQ(ids, c.buttons) << "kind " << c.kind;
    // Centred on the screen; one button centred, two either side of the middle.
    std::int32_t x, y, w, h;
    Menu_GetRect(box, &x, &y, &w, &h);
    std::int32_t sw = 0, sh = 0;
    Gfx_GetScreenSize(&sw, &sh);
    EXPECT_EQ(x, (sw - w) / 2);
    EXPECT_EQ(y, (sh - h) / 2);
    if (ids.size() == 1) {
      std::int32_t bx, by, bw, bh;
      Menu_GetRect(Dlg_GetMessageButton(75, ids[0]), &bx, &by, &bw, &bh);
      EXPECT_EQ(bx - x, (w - bw) / 2);
      // A lone button starts 50 above the box's bottom edge.
      EXPECT_EQ(by - y, h - 50);
    }
    if (ids.size() == 2) {
      std::int32_t ox, oy, ow, oh, cx, cy, cw, ch;
      Menu_GetRect(Dlg_GetMessageButton(75, 1), &ox, &oy, &ow, &oh);
      Menu_GetRect(Dlg_GetMessageButton(75, 2), &cx, &cy, &cw, &ch);
      // OK ends 10 left of the middle and Cancel starts 10 right of it, which leaves a gap of 20.
      EXPECT_EQ(ox - x, w / 2 - ow - 10);
      EXPECT_EQ(cx - x, w / 2 + 10);
    }
  }
}

TEST_F(MessageBox, AClickAnswersThroughTheResultWordAndTheCallbackAndCloses) {
  int context = 0;
  // Dlg_ShowMessage needs the connection: the status handler records one here.
  GameSocketId = Net_GetPolledSocket();
  Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  ASSERT_NE(Dlg_ShowMessage(MsgBox_OkCancel, 1, "Leave?", &context, &Record, -1), nullptr);
  Settle();
  ClickButton(75, kMsgBoxCancel);
  // Comparing the whole list proves that the callback ran exactly once and got the caller's
  // pointer back unchanged.
  EXPECT_EQ(g_calls, (std::vector<std::pair<void*, std::int32_t>>{{&context, kMsgBoxCancel}}));
  EXPECT_EQ(Menu_Get(75), nullptr);

  std::int32_t answer = 0;
  Dlg_ShowMessageOwned(MsgBox_Ok, 1, "Done", &answer, -1);
  Settle();
  ClickButton(75, kMsgBoxOk);
  EXPECT_EQ(answer, kMsgBoxOk);
  EXPECT_EQ(Menu_Get(75), nullptr);
  Net_Disconnect();
}

TEST_F(MessageBox, EnterOverTheBoxAnswersOnlyTheKindsThatTakeIt) {
  struct Case {
    std::int32_t kind;
    std::int32_t answer;  // -1: Enter does nothing
  };
  for (const Case c : {Case{MsgBox_Ok, 1}, Case{MsgBox_Cancel, 2}, Case{MsgBox_OkCancel, 1},
                       Case{MsgBox_OkCancelNoEnter, -1}, Case{MsgBox_Number, -1}}) {
    std::int32_t answer = 0;
    Dlg_ShowMessageOffline(c.kind, 1, "Enter?", &answer, -1);
    Settle();
    EnterOverBox(75);
    EXPECT_EQ(answer, c.answer) << "kind " << c.kind;
    // The box must be gone exactly when Enter gave an answer; a kind that ignores Enter stays
    // open.
    EXPECT_EQ(Menu_Get(75) == nullptr, c.answer != -1) << "kind " << c.kind;
    // Needed for the kinds that ignored Enter; for the others the slot is already empty.
    Menu_Close(75);
    Frames(2);
  }
  // Enter with the mouse elsewhere answers nothing.
  std::int32_t answer = 0;
  Dlg_ShowMessageOffline(MsgBox_Ok, 1, "Enter?", &answer, -1);
  Settle();
  // The box is centred, so this corner lies outside it.
  MoveTo(2, 2);
  Frames(2);
  Key(13);
  Frames(3);
  EXPECT_EQ(answer, -1);
}

TEST_F(MessageBox, WithTheConnectionDownOnlyTheOfflineBoxAnswers) {
  ASSERT_EQ(Net_IsConnected(), 0);
  std::int32_t owned = 0, offline = 0;
  Dlg_ShowMessageOwned(MsgBox_Ok, 1, "needs the server", &owned, -1);
  Settle();
  // Pressing the button directly is refused as well, so the rule does not hang on the mouse or key
  // path alone.
  EXPECT_FALSE(Dlg_PressMessageButton(75, kMsgBoxOk));
  EnterOverBox(75);
  EXPECT_EQ(owned, -1);
  EXPECT_NE(Menu_Get(75), nullptr);
  // The box stays on screen but is inactive until the connection returns or another box replaces
  // it.
  EXPECT_EQ(Obj_IsActive(Menu_Get(75)), 0);

  Dlg_ShowMessageOffline(MsgBox_Ok, 1, "works alone", &offline, -1);
  Settle();
  EnterOverBox(75);
  EXPECT_EQ(offline, kMsgBoxOk);
  EXPECT_EQ(owned, -1);  // the replaced box was never answered
}

// A script may link a control back to an earlier one: looking for a button still ends.
TEST_F(MessageBox, ButtonLookupEndsOnALoopedChain) {
  std::int32_t answer = 0;
  SceneObject* box = Dlg_ShowMessageOffline(MsgBox_OkCancel, 1, "looped", &answer, -1);
  ASSERT_NE(box, nullptr);
  Settle();
  SceneObject* last = box;
  while (last->next != nullptr) last = last->next;
  // The chain needs at least one control after the box, or there would be nothing to loop back to.
  ASSERT_NE(last, box);
  SceneObject* saved = last->next;
  // The last control now leads back to the first, so a search that waits for null would never
  // finish.
  last->next = box->next;
  // No control has id 99, so the search must go through the whole ring before giving up.
  EXPECT_EQ(Dlg_GetMessageButton(75, 99), nullptr);
  EXPECT_NE(Dlg_GetMessageButton(75, kMsgBoxOk), nullptr);
  // The null end is put back before teardown, so later walks over the chain end as usual.
  last->next = saved;
}

TEST_F(MessageBox, TheBoxGoesWithItsOwnerMenu) {
  // Any registered menu serves as the owner; 87 is one the registry places nowhere.
  constexpr std::int32_t kOwner = 87;
  static int ownerWindow = 0;
  Menu_SetWindowFunctions(kOwner, [](void*) -> void* { return &ownerWindow; }, [](void*) {});
  ASSERT_NE(Menu_Open(kOwner, nullptr), nullptr);
  std::int32_t answer = 0;
  Dlg_ShowMessageOffline(MsgBox_OkCancel, 1, "owned", &answer, kOwner);
  Settle();
  EXPECT_NE(Menu_Get(75), nullptr);
  Menu_Close(kOwner);
  Frames(1);
  EXPECT_EQ(Menu_Get(75), nullptr);
  // Losing the owner closes the box but counts as no answer.
  EXPECT_EQ(answer, -1);
  // Unregistered so that no later opening gets the address of an int as its window.
  Menu_SetWindowFunctions(kOwner, nullptr, nullptr);
}

TEST_F(MessageBox, Box76StaysOpenAfterItsButtonAndANewBoxReplacesTheOld) {
  std::int32_t lost = 0;
  Dlg_ShowMessage76("Connection lost", &lost);
  Settle();
  EXPECT_EQ(Dlg_GetMessageKind(76), MsgBox_Ok);
  EXPECT_STREQ(Dlg_GetMessageLine(0), "Connection lost");
  ClickButton(76, kMsgBoxOk);
  EXPECT_EQ(lost, kMsgBoxOk);
  // Unlike box 75, this one keeps its slot after the answer has been written.
  EXPECT_NE(Menu_Get(76), nullptr);  // the scene change takes it

  std::int32_t first = 0, second = 0;
  SceneObject* a = Dlg_ShowMessageOffline(MsgBox_Ok, 1, "first", &first, -1);
  SceneObject* b = Dlg_ShowMessageOffline(MsgBox_Ok, 1, "second", &second, -1);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(Menu_Get(75), b);
  EXPECT_NE(a, b);
  EXPECT_STREQ(Dlg_GetMessageLine(0), "second");
  Settle();
  ClickButton(75, kMsgBoxOk);
  // Being replaced is not an answer either: the first word keeps the -1 it got when its box was
  // shown.
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, kMsgBoxOk);
}

TEST_F(MessageBox, TheNumberBoxTakesDigitsInItsField) {
  std::int32_t answer = 0;
  Dlg_ShowMessageOffline(MsgBox_Number, 1, "How many?", &answer, -1);
  Settle();
  EXPECT_STREQ(Dlg_GetMessageNumber(), "1");
  EXPECT_STREQ(Dlg_GetMessageLine(0), "How many?");
  EXPECT_NE(Menu_GetActiveEditGroup(), nullptr);
  // Removes the preset "1"; without this the digits would follow it and give "112".
  Type("\b");
  Frames(2);
  Type("12");
  Frames(3);
  EXPECT_STREQ(Dlg_GetMessageNumber(), "12");
  ClickButton(75, kMsgBoxOk);
  // The word holds the button, not the number typed; that is read through Dlg_GetMessageNumber.
  EXPECT_EQ(answer, kMsgBoxOk);
}

TEST_F(MessageBox, ANewNumberBoxStartsAtOneWhateverTheLastOneHeld) {
  std::int32_t answer = 0;
  Dlg_ShowMessageOffline(MsgBox_Number, 1, "How many?", &answer, -1);
  Settle();
  Type("\b");
  Frames(2);
  Type("57");
  Frames(3);
  ASSERT_STREQ(Dlg_GetMessageNumber(), "57");
  // Closed with 57 still in the field, the text that must not turn up in the next box.
  ClickButton(75, kMsgBoxCancel);
  ASSERT_EQ(answer, kMsgBoxCancel);
  Frames(3);
  std::int32_t next = 0;
  Dlg_ShowMessageOffline(MsgBox_Number, 1, "And now?", &next, -1);
  Settle();
  EXPECT_STREQ(Dlg_GetMessageNumber(), "1");
  ClickButton(75, kMsgBoxOk);
  EXPECT_EQ(next, kMsgBoxOk);
}

}  // namespace
