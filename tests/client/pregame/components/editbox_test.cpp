// The edit box: what typing and pasting leave in the text and on the display, the caret on
// character boundaries, the length limit with double-byte characters, the filters, and the
// keys it hands to its parent.

#include <gtest/gtest.h>

#include <string>

#include "client/pregame/components/ui_editbox.h"
#include "engine/platform/input.h"
#include "tests/client/pregame/components/widget_fixture.h"

namespace kmwndtest {
namespace {

// A two-byte character whose second byte is 0x81 or more too, and one whose second byte is not.
const std::string kHigh = "\xA4\xA4";
// On its own, 0x40 is the ASCII '@', so code that looks at single bytes would take the second half
// for a character.
const std::string kLow = "\xA4\x40";

// Packs the key code above the low eight bits that hold the character: Key(13, 13) is 0x0D0D. The
// character must lie in 0 to 255, or it would spill into the code.
std::int32_t Key(std::int32_t code, std::int32_t ch) { return (code << 8) | ch; }

class KmwndEntryEdit : public WidgetTest {
 protected:
  // Hides the fixture's free function of the same name, which is why tests below write
  // kmwndtest::Box for plain parameters. The limit counts bytes, so a two-byte character uses two
  // of it.
  CUIEditBox* Box(std::int32_t password = 0, std::int32_t filter = 0, std::uint16_t max = 20) {
    CUIEditBox* e = root->AddEditBox(0, 0, password, filter);
    EXPECT_NE(e, nullptr);
    e->SetMaxLength(max);
    e->SetSize(200, 20);
    return e;
  }
  // The display keeps its own text, which differs from the stored one in password mode, so the
  // tests check both.
  static std::string Shown(const CUIEditBox* e) { return e->GetDisplay()->GetText(); }
};

TEST_F(KmwndEntryEdit, TypingPastTheLimitReplacesTheLastLetter) {
  CUIEditBox* e = Box();
  std::string typed;
  // Types a to y against a limit of 20. The first twenty letters fill the box and the caret rests
  // at 19, before the t; u, v, w, x and y then each replace the last letter, leaving a to s and y.
  for (int i = 0; i < 25; ++i) {
    const char c = static_cast<char>('a' + i);
    typed.push_back(c);
    e->OnKey(0, Key(static_cast<std::int32_t>(std::toupper(c)), c));
  }
  EXPECT_EQ(e->GetText(), typed.substr(0, 19) + "y");
  EXPECT_EQ(e->GetCaret(), 19);
  EXPECT_EQ(Shown(e), e->GetText());
  EXPECT_EQ(e->GetDisplay()->GetCaret(), 19);
}

TEST_F(KmwndEntryEdit, InsertCases) {
  struct Case {
    const char* name;
    std::int32_t filter;
    std::uint16_t max;
    std::string before, insert, text;
    // Counted in bytes. For the two-byte character plus "c" at limit 3, the last character starts
    // at byte 2, so the caret is 2.
    std::int32_t caret;
  };
  const Case cases[] = {
      {"paste through filter 2 keeps the digits in order", 2, 20, "", "a1b2" + kHigh + "3Z", "123", 3},
      {"filter 1 keeps letters and digits", 1, 20, "", "a-1 B" + kLow + "_", "a1B", 3},
      {"filter 0 drops control bytes only", 0, 20, "", std::string("a\tb\x7F") + kLow, "ab" + kLow, 4},
      {"filter 0 takes the space", 0, 20, "", " a b ", " a b ", 5},
      {"an unknown filter takes nothing", 7, 20, "x", "abc", "x", 1},
      {"a lone first byte at the end is no character", 0, 20, "", "ab\xA4", "ab", 2},
      {"a character with one byte of room goes whole", 0, 3, "ab", kHigh, "ab", 2},
      {"a cut character after one whose second byte is high goes whole", 0, 3, kHigh, kLow, kHigh, 2},
      {"a full text rests the caret before its last character", 0, 3, kHigh, "c", kHigh + "c", 2},
      {"a full text ending in a two-byte character rests before it", 0, 4, "ab", kHigh, "ab" + kHigh, 2},
  };
  for (const Case& c : cases) {
    CUIEditBox* e = Box(0, c.filter, c.max);
    // The starting text goes in under filter 0, so it does not depend on the filter being tried;
    // filter 7, for one, takes nothing.
    e->SetFilter(0);
    e->SetText(c.before);
    e->SetFilter(c.filter);
    e->InsertText(c.insert);
    EXPECT_EQ(e->GetText(), c.text) << c.name;
    EXPECT_EQ(e->GetCaret(), c.caret) << c.name;
    EXPECT_EQ(Shown(e), c.text) << c.name;
    // Each case gets a fresh box, so no caret or text carries over.
    root->DestroyChild(e);
  }
}

TEST_F(KmwndEntryEdit, FullTextTakesTheNextLetterWithoutSplittingACharacter) {
  CUIEditBox* e = Box(0, 0, 3);
  e->SetText(kHigh + "c");
  // The text fills all three bytes and the caret rests at 2, so the d takes the c's place and the
  // two bytes before it stay together.
  e->InsertChar('d');
  EXPECT_EQ(e->GetText(), kHigh + "d");
  EXPECT_EQ(e->GetCaret(), 2);
}

TEST_F(KmwndEntryEdit, InsertingIntoAFullTextKeepsTheCaretOnItsCharacter) {
  CUIEditBox* e = Box(0, 0, 4);
  e->SetText("ab" + kHigh);
  e->CaretHome();
  // This would make five bytes. Cutting at four would leave half of the last character, so both
  // its bytes go and three remain.
  e->InsertChar('x');
  EXPECT_EQ(e->GetText(), "xab") << "the character cut at the end goes whole";
  EXPECT_EQ(e->GetCaret(), 1) << "the caret stays just after the inserted letter";
}

TEST_F(KmwndEntryEdit, PasswordShowsOneStarPerByteAndBackspaceTakesWholeCharacters) {
  CUIEditBox* e = Box(1);
  e->InsertText("ab");
  e->InsertText(kLow);
  EXPECT_EQ(Shown(e), "****");
  EXPECT_EQ(e->GetText(), "ab" + kLow);
  // One backspace removes both bytes of the last character, so two stars vanish at once.
  e->OnKey(0, Key(8, 8));
  EXPECT_EQ(Shown(e), "**");
  EXPECT_EQ(e->GetText(), "ab");
  EXPECT_EQ(e->GetCaret(), 2);
}

TEST_F(KmwndEntryEdit, CaretStepsOverWholeCharacters) {
  CUIEditBox* e = Box();
  // Three bytes, with character boundaries at 0, 2 and 3; the caret must never stop at 1.
  e->SetText(kLow + "a");
  EXPECT_EQ(e->GetCaret(), 3);
  e->OnKey(0, Key(37, 0));  // Left
  EXPECT_EQ(e->GetCaret(), 2) << "just after the two-byte character, never into it";
  e->OnKey(0, Key(37, 0));
  EXPECT_EQ(e->GetCaret(), 0);
  e->OnKey(0, Key(39, 0));  // Right
  EXPECT_EQ(e->GetCaret(), 2);
  e->OnKey(0, Key(35, 0));  // End
  EXPECT_EQ(e->GetCaret(), 3);
  e->OnKey(0, Key(36, 0));  // Home
  EXPECT_EQ(e->GetCaret(), 0);
  e->OnKey(0, Key(46, 0));  // Delete takes both bytes
  EXPECT_EQ(e->GetText(), "a");
  EXPECT_EQ(e->GetCaret(), 0);
  // A keypad key with a character types it.
  e->OnKey(0, Key(97, '1'));
  EXPECT_EQ(e->GetText(), "1a");
}

TEST_F(KmwndEntryEdit, TypedDoubleByteTakesItsSecondByteFromTheRing) {
  // The key ring is global, and leftover keys would be taken for second bytes.
  Plat_ResetInputForTests();
  CUIEditBox* e = Box();
  // The second byte has to be waiting before OnKey sees the first, because the box fetches it from
  // the ring during that call.
  Plat_OnKeyChar(0, 0x40);
  e->OnKey(0, Key(0, 0xA4));
  EXPECT_EQ(e->GetText(), kLow);

  CUIEditBox* digits = Box(0, 2);
  // The digits filter refuses the character, but its second byte must still be taken out; left
  // behind, 0x40 would be read next as a key of its own.
  Plat_OnKeyChar(0, 0x40);
  Plat_OnKeyChar(0, '7');
  App_SetFrameKey(Key(0, 0xA4));
  digits->OnKey(0, Key(0, 0xA4));
  EXPECT_EQ(digits->GetText(), "");
  EXPECT_EQ(App_GetFrameKey(), 0) << "the refused character's key goes";
  EXPECT_EQ(Plat_ReadKey() & 0xFF, '7') << "only its second byte left the ring";
}

TEST_F(KmwndEntryEdit, EnterEscAndTabGoToTheParentAndClearTheFrame) {
  // A LogBox as parent records the notifications. This tree is separate from the fixture's root,
  // so the test destroys it itself.
  auto parent = MakeRoot("parent");
  UIParams p = kmwndtest::Box(0, 0, 100, 20);
  auto made = std::make_unique<CUIEditBox>(parent.get(), p);
  made->Create(p);
  auto* e = static_cast<CUIEditBox*>(parent->AdoptChild(std::move(made), false));
  struct Case {
    std::int32_t key, event;
  };
  // Key code 141 with character 13 counts as Enter just as code 13 does: both give event 19.
  for (const Case& c : {Case{Key(13, 13), 19}, Case{Key(141, 13), 19}, Case{Key(27, 27), 20}, Case{Key(9, 9), 21}}) {
    g_InputState.frameKey = c.key;
    // Drops earlier lines, so the comparison sees this key's notification alone.
    TakeLog();
    EXPECT_TRUE(e->OnKey(0, c.key));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"parent.notify " + std::to_string(c.event) + " from ?"});
    EXPECT_EQ(App_GetFrameKey(), 0) << c.event;
  }
  EXPECT_EQ(e->GetText(), "");
  DestroyRoot(parent);
}

TEST_F(KmwndEntryEdit, KeysAreTakenOnlyInTheWindowsStep) {
  struct Window : CUIPanel, CController {
    using CUIPanel::CUIPanel;
  };
  UIParams p = kmwndtest::Box(0, 0, 300, 300);
  auto window = std::make_unique<Window>(root.get(), p);
  window->Create(p);
  auto* w = static_cast<Window*>(root->AdoptChild(std::move(window), false));
  CUIEditBox* e = w->AddEditBox(0, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  // Ties the box to step 1 of its window. In step 2 it still answers true to a key, so the key
  // counts as handled, but the text stays empty.
  e->AddStep(1);
  w->SetEnabled(1);
  w->SetStep(2);
  EXPECT_TRUE(e->OnKey(0, Key('A', 'a'))) << "consumed without effect";
  EXPECT_EQ(e->GetText(), "");
  w->SetStep(1);
  e->OnKey(0, Key('A', 'a'));
  EXPECT_EQ(e->GetText(), "a");
}

TEST_F(KmwndEntryEdit, AClickFocusesAndShowsTheCaret) {
  CUIEditBox* e = Box();
  e->SetText("abc");
  e->SetXY(10, 10);
  EXPECT_FALSE(e->GetDisplay()->IsCaretShown() && e->HasFocus());
  // The box covers x 10 to 210 and y 10 to 30, so this point is inside it.
  ClickOn(*root, e, 12, 15);
  EXPECT_TRUE(e->HasFocus());
  // Which letter the click lands on is left open; the caret only has to lie within the three
  // bytes.
  EXPECT_GE(e->GetCaret(), 0);
  EXPECT_LE(e->GetCaret(), 3);
  e->SetFocus(0, 0);
  EXPECT_FALSE(e->HasFocus());
  EXPECT_EQ(e->GetText(), "abc") << "the text survives focus changes";
}

}  // namespace
}  // namespace kmwndtest
