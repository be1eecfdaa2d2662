/*
 * Checks the editing of Big5 text, where a character takes one or two bytes and must never be
 * split. The first half calls the cutting, trimming, inserting and caret helpers on plain byte
 * buffers. The second half runs a real edit box: typed bytes, keys, clicks and the clipboard are
 * supplied first, a frame lets the box act on them, and the outcome is read from the buffer it
 * edits in place, from its caret and from the results kept in Log(). Positions, widths and limits
 * count bytes, not characters.
 */
#include "engine/objects/edit_boxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/os/text.h"
#include "tests/support/control_frames.h"

namespace {

using qvtest::ControlFrames;
using qvtest::Log;

// Two Big5 characters: 中 and 文.
const std::string kZhong = "\xA4\xA4";
// Both characters share the lead byte 0xA4, and the other one has 0xA4 as its second byte too. A
// byte's value therefore can't tell which half it is; that takes a scan from the start of the
// text.
const std::string kWen = "\xA4\xE5";

// ---- text helpers ----

TEST(EditTextTest, CutDbcsKeepsPairsWhole) {
  // The text has four bytes, with the pair at offsets 1 and 2. A cut at 2 falls inside it and goes
  // down to 1 or, with up set, on to 3. Negative lengths give 0 and lengths past the end give 4.
  const std::string t = "a" + kZhong + "b";
  struct Case {
    int32_t n, up, want;
  } cases[] = {{0, 0, 0}, {-3, 1, 0}, {1, 0, 1}, {2, 0, 1}, {2, 1, 3}, {3, 0, 3}, {4, 1, 4}, {9, 0, 4}};
  for (const Case& c : cases) EXPECT_EQ(Obj_CutDbcs(t.c_str(), c.n, c.up), c.want) << c.n << " up " << c.up;
}

TEST(EditTextTest, FixDbcsEndDropsAHalfPair) {
  char b[16];
  std::strcpy(b, ("ab" + kZhong + "c").c_str());
  // A cut at 3 would keep only the lead byte at offset 2. That byte is removed and returned, so
  // the caller can tell that a character was lost.
  EXPECT_EQ(Obj_FixDbcsEnd(b, 3), 0xA4);
  EXPECT_STREQ(b, "ab");
  std::strcpy(b, ("ab" + kZhong + "c").c_str());
  Obj_FixDbcsEnd(b, 4);
  EXPECT_EQ(std::string(b), "ab" + kZhong);
  std::strcpy(b, "xy");
  EXPECT_EQ(Obj_FixDbcsEnd(b, 5), 0);  // the text ended first
}

TEST(EditTextTest, TrimText) {
  // Bit 0 cuts trailing blanks, bit 1 leading ones, and the sign bit replaces characters such as
  // ":" and "|" with "_". A value of -1 asks for all of these at once.
  struct Case {
    std::string in;
    int32_t flags;
    std::string out;
  } cases[] = {
      {"ab  ", 1, "ab"},
      {"  ab ", 2, "ab "},
      {"  ab  ", 3, "ab"},
      {"a:b", -1, "a_b"},
      {"a|b>c<d\"e?f*g/h\\i", static_cast<int32_t>(0x80000000u), "a_b_c_d_e_f_g_h_i"},
      // A blank right after a byte above 128 stays and ends the cut.
      {kZhong + "  ", 1, kZhong + " "},
      // Second bytes are never replaced: 0xA4 0x7C has a "|" as its second byte.
      {"\xA4|x|", -1, "\xA4|x_"},
  };
  for (const Case& c : cases) {
    char b[32];
    std::strcpy(b, c.in.c_str());
    Obj_TrimText(b, c.flags);
    EXPECT_EQ(std::string(b), c.out) << c.in;
  }
}

TEST(EditTextTest, MaskTextAndForbiddenNameCharacters) {
  char b[16];
  std::strcpy(b, ("a" + kZhong).c_str());
  Obj_MaskText(b);
  // Masking works by bytes, so the pair turns into two stars.
  EXPECT_STREQ(b, "***");
  EXPECT_EQ(Obj_HasForbiddenNameChar(""), 0);
  EXPECT_EQ(Obj_HasForbiddenNameChar("Zhao"), 0);
  EXPECT_EQ(Obj_HasForbiddenNameChar("Zhao Yun"), 1);
  EXPECT_EQ(Obj_HasForbiddenNameChar("a\x7F"), 1);
  EXPECT_EQ(Obj_HasForbiddenNameChar("a{b"), 1);
}

// A single byte that goes in is returned as it is, and a pair that goes in answers 0. On refusal
// the text is unchanged: a single byte gives -1, a pair gives its second byte (0xE5 for the second
// character). max leaves out the terminating zero, so "abcd" fills a max of 4.
struct InsertCase {
  const char* name;
  std::string text;
  int32_t code, pos, max, flags;
  int32_t result;
  std::string out;
};

// The lead byte goes into the low eight bits, so "\xA4\xE5" becomes 0xE5A4. The casts to uint8_t
// matter because a signed char above 127 would otherwise fill the upper bits with ones.
int32_t Pair(const std::string& c) { return static_cast<uint8_t>(c[0]) | static_cast<uint8_t>(c[1]) << 8; }

TEST(EditTextTest, InsertCharCases) {
  // Bit 0 selects inserting over overwriting, and the top bit lets a full buffer lose its end
  // instead of refusing.
  const int32_t drop = static_cast<int32_t>(0x80000001u);
  // Dropping leaves the text one byte short of max: "abcd" with x at 1 and a max of 4 becomes
  // "axb". Overwriting one half of a pair turns the other half into a blank, so no stray byte
  // remains and the length stays the same.
  const InsertCase cases[] = {
      {"insert in the middle", "abc", 'x', 1, 8, 1, 'x', "axbc"},
      {"insert into a full buffer", "abcd", 'x', 1, 4, 1, -1, "abcd"},
      {"full buffer drops its end", "abcd", 'x', 1, 4, drop, 'x', "axb"},
      {"position past the maximum", "ab", 'x', 4, 4, 1, -1, "ab"},
      {"overwrite a single byte", "abc", 'x', 1, 8, 0, 'x', "axc"},
      {"overwrite the lead byte of a pair", "a" + kZhong + "b", 'x', 1, 8, 0, 'x', "ax b"},
      {"overwrite at the end", "ab", 'x', 2, 8, 0, 'x', "abx"},
      {"pair in the middle", "ab", Pair(kZhong), 1, 8, 1, 0, "a" + kZhong + "b"},
      {"pair with one byte of room is refused", "abc", Pair(kZhong), 3, 4, 1, 0xA4, "abc"},
      {"pair in the middle with one byte of room is refused", "abc", Pair(kZhong), 1, 4, 1, 0xA4, "abc"},
      {"pair on the last byte is refused", "ab", Pair(kWen), 3, 4, drop, 0xE5, "ab"},
      {"pair into a full buffer drops the last character", "ab" + kWen, Pair(kZhong), 0, 4, drop, 0,
       kZhong + "a"},
      {"pair overwrites a single byte before a pair", "a" + kWen + "b", Pair(kZhong), 0, 8, 0, 0,
       kZhong + " b"},
      {"lone lead byte", "ab", 0xA4, 0, 8, 1, -1, "ab"},
  };
  for (const InsertCase& c : cases) {
    char b[16] = {};
    std::strcpy(b, c.text.c_str());
    EXPECT_EQ(Obj_InsertChar(b, c.code, c.pos, c.max, c.flags), c.result) << c.name;
    EXPECT_EQ(std::string(b), c.out) << c.name;
  }
}

// Caret left: a step back over the character before the caret; at the left edge the visible
// start moves back by half the width (on a character boundary) and the caret follows.
TEST(EditTextTest, CaretLeftCases) {
  struct Case {
    const char* name;
    std::string text;
    int32_t start, caret, width;
    int32_t result, newStart, newCaret;
  };
  const std::string text = "abcdefghijklmnop";
  // The caret is relative to the visible start. From start 10, caret 0 and width 6, the start goes
  // back 3 to 7, and the caret, now at byte 9, becomes 2. In the last case 5 - 3 = 2 is inside the
  // first pair, so the start drops to 1; the caret steps over the second pair to byte 3, again 2.
  const Case cases[] = {
      {"inside the window", text, 4, 3, 6, 1, 4, 2},
      {"at the start of the text", text, 0, 0, 6, 0, 0, 0},
      {"left edge scrolls back half the width", text, 10, 0, 6, 1, 7, 2},
      {"left edge near the text start", text, 2, 0, 6, 1, 0, 1},
      {"left edge of a wide box", text, 12, 0, 10, 1, 7, 4},
      {"over a pair", "ab" + kZhong + "cd", 0, 4, 6, 1, 0, 2},
      {"half width lands inside a pair", "a" + kZhong + kWen + "bcdefgh", 5, 0, 6, 1, 1, 2},
  };
  for (const Case& c : cases) {
    // Both values are passed by address and changed by the call, so copies keep the table intact.
    int32_t start = c.start, caret = c.caret;
    EXPECT_EQ(Obj_CaretLeft(c.text.c_str(), &start, &caret, c.width), c.result) << c.name;
    EXPECT_EQ(start, c.newStart) << c.name;
    EXPECT_EQ(caret, c.newCaret) << c.name;
  }
}

// ---- the box, frame by frame ----

class EditBoxTest : public ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    window_ = MakeWindow(100, 100, 400, 200);
    box_ = MakeControl(qvtest::kDefEdit, window_, 200, 150, 80, 16);
  }
  void Init(int32_t width, int32_t max, const std::string& text = "") {
    // The whole buffer is cleared so that nothing from an earlier Init in the same test remains.
    // The box works on buffer_ itself, which is why the tests can read the edited text straight
    // from it; a max must stay below its 80 bytes.
    std::memset(buffer_, 0, sizeof buffer_);
    std::strcpy(buffer_, text.c_str());
    Obj_InitEditBox(box_, 7, width, max, buffer_, 1);
  }
  int32_t Caret() {
    int32_t caret = 0;
    // The caret counts from the first visible byte, so in scrolled text it isn't the position in
    // the buffer.
    Obj_GetEditCaret(box_, &caret, nullptr);
    return caret;
  }
  // Types bytes one frame per keyboard-ring entry (a pair's second byte is read with its lead).
  void TypeText(const std::string& bytes) {
    Type(bytes.c_str());
    for (size_t i = 0; i < bytes.size(); ++i) Frame();
  }
  // No test expects -99, so an empty log can't pass for a real answer.
  int32_t LastResult() { return Log().editResults.empty() ? -99 : Log().editResults.back(); }
  void Press(uint32_t vk) {
    Key(vk);
    Frame();
  }

  SceneObject* window_ = nullptr;
  SceneObject* box_ = nullptr;
  char buffer_[80] = {};
};

// The caret moves by bytes but stops only between characters: it goes from 5 to 4 over "c", then
// straight to 2 over the pair, and Right brings it back to 4.
TEST_F(EditBoxTest, TypedBig5PairsEditAsWholeCharacters) {
  Init(20, 16);
  TypeText("ab" + kZhong + "c");
  EXPECT_EQ(std::string(buffer_), "ab" + kZhong + "c");
  EXPECT_EQ(Caret(), 5);
  Press(37);  // Left over "c"
  Press(37);  // Left over the pair in one step
  EXPECT_EQ(Caret(), 2);
  Press(39);
  EXPECT_EQ(Caret(), 4);
  TypeText("\b");  // Backspace removes both bytes of the pair
  EXPECT_EQ(std::string(buffer_), "abc");
  EXPECT_EQ(Caret(), 2);
  EXPECT_EQ(LastResult(), 8);
  TypeText(kWen);
  EXPECT_EQ(std::string(buffer_), "ab" + kWen + "c");
  EXPECT_EQ(LastResult(), 0);  // a double-byte character answers 0
  Press(46);  // Delete removes the "c"
  EXPECT_EQ(std::string(buffer_), "ab" + kWen);
}

TEST_F(EditBoxTest, TypedTextFromTheWindowArrivesAsBig5) {
  Init(20, 16);
  os::headless::InjectText("中a文");
  // This loop stands in for the message pump: the injected text arrives as window messages, and
  // just the WM_CHAR ones are passed on to the keyboard. The text is five bytes in Big5, hence the
  // five frames below.
  while (os::PeekPending()) {
    os::Msg m;
    os::GetMsg(m, false);
    if (m.id == os::WM_CHAR) Plat_OnKeyChar(m.lparam, m.wparam);
  }
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(std::string(buffer_), os::Big5("中a文"));
}

// Keys 36 and 35 are Home and End. With all eight bytes used, End stops at 7 instead of 8, and
// typing at the front costs two characters, "g" and "h".
TEST_F(EditBoxTest, HomeEndAndAFullBuffer) {
  Init(20, 8, "abcdefgh");
  EXPECT_EQ(Caret(), 7);  // a full text leaves the caret before its last character
  Press(36);
  EXPECT_EQ(Caret(), 0);
  EXPECT_EQ(LastResult(), 36);
  Press(35);
  EXPECT_EQ(Caret(), 7);
  EXPECT_EQ(LastResult(), 35);
  Press(103);  // keypad Home
  EXPECT_EQ(Caret(), 0);
  Press(97);  // keypad End
  EXPECT_EQ(Caret(), 7);
  // Typing into a full buffer drops its end (the window kit's insert flags).
  Press(36);
  TypeText("x");
  EXPECT_EQ(std::string(buffer_), "xabcdef");
  EXPECT_EQ(Caret(), 1);
}

TEST_F(EditBoxTest, PairWithOneByteOfRoomAtTheEndIsRefused) {
  Init(20, 8, "abcdefg");
  // Seven of eight bytes are taken, so the pair lacks one byte. Nothing is dropped to make room at
  // the end of the text, and the caret stays where it was.
  TypeText(kZhong);
  EXPECT_EQ(std::string(buffer_), "abcdefg");
  EXPECT_EQ(Caret(), 7);
  EXPECT_EQ(LastResult(), 0);
}

TEST_F(EditBoxTest, LongTextScrollsTheVisibleWindow) {
  Init(6, 30);
  TypeText("abcdefghij");
  char visible[16];
  EXPECT_EQ(Obj_GetEditVisibleText(box_, visible), 6);
  const std::string v = visible;
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.back(), 'j');
  // Ten characters don't fit a width of 6, so the visible start has moved on to keep the caret
  // inside the box. Home brings the start back to 0.
  EXPECT_LT(Caret(), 6);
  Press(36);
  Obj_GetEditVisibleText(box_, visible);
  EXPECT_STREQ(visible, "abcdef");
}

TEST_F(EditBoxTest, VisibleTextRoundsUpToAWholeCharacter) {
  // A width of 3 ends in the middle of the pair at offsets 2 and 3, so four bytes come back. A
  // receiving buffer needs room for that extra byte and the terminating zero.
  Init(3, 30, "ab" + kZhong + "cd");
  Press(36);
  char visible[16];
  Obj_GetEditVisibleText(box_, visible);
  EXPECT_EQ(std::string(visible), "ab" + kZhong);
}

struct PasteCase {
  const char* name;
  std::string start;
  std::string clip;  // UTF-8
  int32_t max;
  std::string out;  // Big5
};

TEST_F(EditBoxTest, PasteInsertsWholeCharactersUpToTheLimit) {
  // The limit applies to Big5 bytes, where the pair takes two. In the second case "abc" plus the
  // pair would need 5 of 4 bytes, and the paste ends there: the "d" behind it is not tried,
  // although it would fit.
  const PasteCase cases[] = {
      {"mixed text that fits", "", "ab中c", 16, "ab" + kZhong + "c"},
      {"a pair that would be split at the limit stops the paste", "", "abc中d", 4, "abc"},
      {"the pair that exactly fits", "", "ab中", 5, "ab" + kZhong},
      {"into the middle", "xy", "中", 16, kZhong + "xy"},
      {"stops at a control character", "", "ab\ncd", 16, "ab"},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Init(20, c.max, c.start);
    // Home puts the caret at 0, so the paste lands in front of the existing text and "xy" moves
    // behind the pair.
    Press(36);
    os::headless::SetClipboard(os::Big5(c.clip));
    TypeText("\x16");  // Ctrl+V
    EXPECT_EQ(std::string(buffer_), c.out);
    EXPECT_LE(static_cast<int32_t>(std::strlen(buffer_)), c.max);
  }
  // An empty clipboard changes nothing.
  Init(20, 8, "ab");
  os::headless::SetClipboard(std::nullopt);
  TypeText("\x16");
  EXPECT_STREQ(buffer_, "ab");
}

// The blanks are cut in the caller's buffer, not just in what is shown. Enter and Escape answer
// with their own codes, 13 and 27, so the owner can tell them apart.
TEST_F(EditBoxTest, EnterCutsTrailingBlanksAndResetsTheCaret) {
  Init(20, 16, "ab  ");
  TypeText("\r");
  EXPECT_STREQ(buffer_, "ab");
  EXPECT_EQ(Caret(), 0);
  EXPECT_EQ(LastResult(), 13);
  TypeText("\x1B");
  EXPECT_EQ(LastResult(), 27);
}

// A byte is 8 pixels wide here: x 219 is 19 pixels into the box, and 19 / 8 gives caret 2. At x
// 279 the column would be 9, but the caret stops at the text's end, 6, or with the longer text at
// width - 1 = 7. The button is released between clicks so that the next one counts as a new press.
TEST_F(EditBoxTest, ClickPlacesTheCaretUnderThePointerNeverPastTheText) {
  Init(8, 16, "abcdef");
  Press(36);
  MoveTo(200 + 2 * 8 + 3, 155);  // over the third character
  LeftDown();
  Frames(2);
  EXPECT_EQ(Caret(), 2);
  EXPECT_NE(ClientStateFlags & client_state::kMouseHeld, 0u);
  LeftUp();
  Frame();
  EXPECT_EQ(ClientStateFlags & client_state::kMouseHeld, 0u);
  MoveTo(279, 155);  // right of the text
  LeftDown();
  Frames(2);
  EXPECT_EQ(Caret(), 6);
  LeftUp();
  Frame();
  Obj_SetEditText(box_, "abcdefghijkl");
  Press(36);
  LeftDown();
  Frames(2);
  EXPECT_EQ(Caret(), 7);  // never beyond width - 1
  LeftUp();
  Frame();
}

TEST_F(EditBoxTest, ClickOnAnUnfocusedBoxAsksForFocusAndLosingFocusTrims) {
  Init(8, 16, "ab  ");
  // Losing focus trims at once, without a frame. The click afterwards only answers -1; the box
  // doesn't take the focus itself, so the caller has to grant it.
  Obj_SetEditFocus(box_, 0);
  EXPECT_STREQ(buffer_, "ab");
  MoveTo(205, 155);
  LeftDown();
  Frames(3);
  EXPECT_EQ(LastResult(), -1);
  EXPECT_EQ(Obj_EditHasFocus(box_), 0);
  Obj_SetEditFocus(box_, 1);
  EXPECT_NE(Obj_EditHasFocus(box_), 0);
  int32_t x = 0, y = 0;
  Obj_GetImePosition(&x, &y);
  // Gaining focus sets the input method's position to the box's corner, (200, 150).
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
}

TEST_F(EditBoxTest, SetEditTextCutsToTheMaximumOnACharacterBoundary) {
  Init(20, 5);
  // The text has six bytes and the limit of 5 would split the pair, so the cut goes back to 4,
  // which is also the returned length.
  EXPECT_EQ(Obj_SetEditText(box_, ("abcd" + kZhong).c_str()), 4);
  EXPECT_STREQ(buffer_, "abcd");
  char copy[16];
  Obj_CopyEditText(box_, copy, sizeof copy);
  EXPECT_STREQ(copy, "abcd");
  char small[4];
  // The size includes the terminating zero, so four bytes hold three characters.
  Obj_CopyEditText(box_, small, sizeof small);
  EXPECT_STREQ(small, "abc");
}

TEST_F(EditBoxTest, NothingHappensDuringASceneChange) {
  Init(20, 16);
  ClientStateFlags |= client_state::kSceneTransition;
  TypeText("a");
  EXPECT_STREQ(buffer_, "");
  // A result of 0 instead of -99 shows that the box was still processed and chose to ignore the
  // key.
  EXPECT_EQ(LastResult(), 0);
}

}  // namespace
