/*
 * Turns mouse and key input into edits of a box's text and moves of its caret. Obj_ProcessEditBox
 * loads the scroll start and caret into locals, passes them through Obj_InsertChar, Obj_CaretRight
 * and Obj_CaretLeft, and stores them back at its end. Those helpers find character borders by
 * stepping forward from the start of the text, because a byte above 128 may be either half of a
 * pair. Obj_InitEditBox has to set the width, maximum and buffer before the box is processed. The
 * buffer needs one byte more than the maximum, for the terminator. The glyph check, paste reader
 * and last input-method position are shared by all boxes.
 */
#include "engine/objects/edit_boxes.h"

#include <cstring>
#include <optional>
#include <string>

#include "engine/objects/control_fields.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"

using namespace ctl;

namespace {

int32_t g_imeX = 0, g_imeY = 0;
int (*g_glyphMissing)(uint32_t character) = nullptr;
const char* (*g_clipboard)(std::int32_t always) = nullptr;

// The clipboard's text (Big5), null when there is none: the client's paste when installed, else
// the desktop's clipboard itself.
const char* ClipboardText() {
  if (g_clipboard) return g_clipboard(1);
  // Static so that the returned pointer outlives the call; the next read through this path
  // replaces its contents.
  static std::string text;
  std::optional<std::string> clip = os::ClipboardTextBig5();
  if (!clip) return nullptr;
  text = std::move(*clip);
  return text.c_str();
}

// The cast matters where char is signed: a lead byte would otherwise read as negative and fail the
// test in Lead.
inline uint8_t At(const char* t, int32_t i) { return static_cast<uint8_t>(t[i]); }
inline bool Lead(uint8_t c) { return c > 128; }

// Bytes of the character at pos: 2 for a lead byte with its second byte, 0 at the end.
int32_t CharBytes(const char* t, int32_t pos) {
  const uint8_t c = At(t, pos);
  if (c == 0) return 0;
  // A lead byte directly before the terminator counts as one byte, so a scan can't step over the
  // end of the text.
  return Lead(c) && At(t, pos + 1) != 0 ? 2 : 1;
}

int32_t Len(const char* t) { return static_cast<int32_t>(std::strlen(t)); }

// Closes the gap by moving the tail together with its terminator. With "abcdef", pos 2 and n 3,
// two bytes move and "abf" is left. A count past the end is shortened to what remains.
void RemoveBytes(char* t, int32_t pos, int32_t n) {
  const int32_t len = Len(t);
  if (pos >= len || n <= 0) return;
  if (pos + n > len) n = len - pos;
  std::memmove(t + pos, t + pos + n, static_cast<size_t>(len - pos - n + 1));
}

// Keeps the low 16 bits and reads them as signed, so 65535 becomes -1.
int32_t Signed16(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }

}  // namespace

// ---- text helpers ----

int32_t Obj_IsLeadByte(const char* text, int32_t pos) { return Lead(At(text, pos)) ? 1 : 0; }

// Steps over whole characters from the start, so the cost grows with n. For a one-byte character
// followed by a pair, n = 2 falls inside the pair: the result is 1 with up = 0 and 3 with up = 1.
int32_t Obj_CutDbcs(const char* text, int32_t n, int32_t up) {
  if (n <= 0) return 0;
  int32_t i = 0;
  for (;;) {
    if (i == n) return n;
    const int32_t step = CharBytes(text, i);
    if (step == 0) return i;
    if (i + step > n) return up ? i + step : i;
    i += step;
  }
}

int32_t Obj_FixDbcsEnd(char* buffer, int32_t n) {
  if (n < 0) n = 0;
  // Writes at index n itself, so the buffer must have n + 1 bytes even when the text is shorter.
  buffer[n] = '\0';
  int32_t last = 0;
  for (int32_t i = 0; i < n;) {
    const uint8_t c = At(buffer, i);
    if (c == 0) return 0;
    last = c;
    if (Lead(c)) {
      if (i + 1 >= n || At(buffer, i + 1) == 0) {
        buffer[i] = '\0';
        return last;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return last;
}

int32_t Obj_TrimText(char* buffer, int32_t flags) {
  int32_t len = Len(buffer);
  if (flags & 1) {
    // A blank right after a byte above 128 may be a second byte: it stays and ends the cut.
    while (len > 0 && buffer[len - 1] == ' ' && !(len >= 2 && Lead(At(buffer, len - 2)))) buffer[--len] = '\0';
  }
  if (flags & 2) {
    int32_t lead = 0;
    while (buffer[lead] == ' ') ++lead;
    if (lead) {
      std::memmove(buffer, buffer + lead, static_cast<size_t>(len - lead + 1));
      len -= lead;
    }
  }
  if (flags < 0) {
    for (int32_t i = 0; i < len;) {
      const int32_t step = CharBytes(buffer, i);
      // Only one-byte characters are tested, because the second byte of a Big5 pair can have the
      // value of a backslash or a bar, and replacing it would change the character.
      if (step == 1 && std::strchr("|><\"?*:/\\", buffer[i])) buffer[i] = '_';
      i += step ? step : 1;
    }
  }
  return len;
}

void Obj_SetGlyphCheck(int (*missing)(uint32_t character)) { g_glyphMissing = missing; }
void Obj_SetClipboardReader(const char* (*paste)(std::int32_t always)) { g_clipboard = paste; }

int32_t Obj_HasForbiddenNameChar(const char* text) {
  static constexpr char kForbidden[] = " ~`!@#$%^&*()=+|?/.,;'\"\\{}<>:";
  for (int32_t i = 0; text[i];) {
    const int32_t step = CharBytes(text, i);
    if (step == 2) {
      // This packing is the reverse of the one Obj_InsertChar takes, where the lead byte is the
      // low one.
      const uint32_t character = (static_cast<uint32_t>(At(text, i)) << 8) | At(text, i + 1);  // lead high
      if (!g_glyphMissing || g_glyphMissing(character)) return 1;
    } else if (At(text, i) == 127 || std::strchr(kForbidden, text[i])) {
      return 1;
    }
    i += step;
  }
  return 0;
}

// Overwrites the text in place, one star for each byte, so a pair becomes two stars and the byte
// columns still match. The original characters are lost, so pass a copy if they are still needed.
void Obj_MaskText(char* text) {
  for (; *text; ++text) *text = '*';
}

int32_t Obj_InsertChar(char* text, int32_t code, int32_t pos, int32_t max, int32_t flags) {
  const bool insert = (flags & 1) != 0;
  const bool dropEnd = flags < 0;
  if (code < 0) return -1;
  if (code <= 128) {
    if (pos >= max || pos < 0) return -1;
    if (insert) {
      int32_t len = Len(text);
      if (len + 1 > max) {
        if (!dropEnd || max < 2) return -1;
        // Cutting to max - 2 and then adding one byte leaves at most max - 1. With max 10 and a
        // full buffer, 8 bytes are kept and the result has 9. The cut may take one byte more if it
        // would split a pair.
        Obj_FixDbcsEnd(text, max - 2);
        len = Len(text);
      }
      // The cut above may have moved the end of the text to before pos.
      if (pos > len) pos = len;
      std::memmove(text + pos + 1, text + pos, static_cast<size_t>(len - pos + 1));
    } else {
      // Overwriting the first half of a pair would strand its second byte. That byte becomes a
      // blank when text follows, or the terminator when the pair was last.
      if (Lead(At(text, pos)) && At(text, pos + 1) != 0) {
        text[pos + 1] = At(text, pos + 2) != 0 ? ' ' : '\0';
      } else if (At(text, pos) == 0) {
        text[pos + 1] = '\0';
      }
    }
    text[pos] = static_cast<char>(code);
    return code;
  }
  if (code <= 255) return -1;  // a lead byte without its second byte
  const int32_t lead = code & 0xFF, second = (code >> 8) & 0xFF;
  // The pair needs pos and pos + 1 below max, which leaves index max for the terminator.
  if (pos >= max - 1 || pos < 0) return second;
  if (insert) {
    int32_t len = Len(text);
    if (len + 2 > max) {
      if (!dropEnd || max < 3) return second;
      Obj_FixDbcsEnd(text, max - 3);
      len = Len(text);
    }
    if (pos > len) pos = len;
    std::memmove(text + pos + 2, text + pos, static_cast<size_t>(len - pos + 1));
  } else {
    const uint8_t here = At(text, pos);
    // The new pair covers this one-byte character and the lead byte of the pair after it, so the
    // leftover second byte at pos + 2 is blanked, or ends the text if nothing follows.
    if (here != 0 && !Lead(here) && Lead(At(text, pos + 1)) && At(text, pos + 2) != 0) {
      text[pos + 2] = At(text, pos + 3) != 0 ? ' ' : '\0';
    }
    // The pair is reaching past the old end, so a new terminator goes behind it.
    if (here == 0 || At(text, pos + 1) == 0) text[pos + 2] = '\0';
  }
  text[pos] = static_cast<char>(lead);
  text[pos + 1] = static_cast<char>(second);
  return 0;
}

// The position start + caret stops at max - 1 at the latest, which is still a place where
// Obj_InsertChar takes a single byte. The caret also leaves the last visible column when a pair
// begins there, since only half of it would fit.
int32_t Obj_CaretRight(const char* text, int32_t* start, int32_t* caret, int32_t width, int32_t max) {
  const int32_t pos = *start + *caret;
  if (At(text, pos) == 0 || pos >= max - 1) return 0;
  const int32_t step = CharBytes(text, pos);
  if (step == 2 && pos >= max - 2) return 0;
  const int32_t oldCaret = *caret;
  *caret += step;
  if (*caret < width && !(*caret == width - 1 && Lead(At(text, *start + *caret)))) return 1;
  // Scrolls by half the width, but aims no further than max - width. With width 10, max 30, start
  // 0 and caret 9 in one-byte text, a step right gives start 5 and caret 5, which is position 10.
  int32_t target = max - width;
  if (*start + width / 2 < target) target = *start + width / 2;
  const int32_t newStart = Obj_CutDbcs(text, target, 1);
  if (newStart != *start) {
    *caret = oldCaret + *start - newStart + step;
    *start = newStart;
  }
  return 1;
}

int32_t Obj_CaretLeft(const char* text, int32_t* start, int32_t* caret, int32_t width) {
  const int32_t pos = *start + *caret;
  if (pos <= 0) return 0;
  // If pos - 1 is a character border, the previous character has one byte, otherwise two. Looking
  // at the previous byte alone would not settle it.
  const int32_t step = (pos < 2 || Obj_CutDbcs(text, pos - 1, 0) == pos - 1) ? 1 : 2;
  if (*caret - step >= 0) {
    *caret -= step;
    return 1;
  }
  if (*start == 0) return 1;
  // Scrolls back half a width and rebases the caret before taking the step. With width 10, start 5
  // and caret 0 in one-byte text, start becomes 0 and the caret 5, then 4.
  const int32_t newStart = Obj_CutDbcs(text, *start - width / 2, 0);
  if (newStart != *start) {
    *caret = *caret + *start - newStart;
    *start = newStart;
    if (*caret >= step) *caret -= step;
  }
  return 1;
}

// ---- the box ----

void Obj_InitEditBox(SceneObject* obj, int32_t ownerId, int32_t width, int32_t maxLength, char* buffer,
                     int32_t focus) {
  obj->definition = ownerId;
  // Width and maximum are set before the buffer is attached, because Obj_SetEditBuffer cuts the
  // text to the maximum and places the caret using both.
  VisibleWidth(obj) = width & 0xFFFF;
  MaxLength(obj) = maxLength & 0xFFFF;
  Obj_SetEditFocus(obj, focus);
  Obj_SetEditBuffer(obj, buffer);
  BlinkCounter(obj) = Obj_MakeCounter(10, 10);
}

void Obj_SetEditBuffer(SceneObject* obj, char* buffer) {
  obj->editText = buffer;
  if (!buffer) {
    Obj_ResetCaret(obj);
    return;
  }
  Obj_FixDbcsEnd(buffer, MaxLength(obj));
  // The text length as column sends the caret to the end of the text, scrolling as needed, or to
  // the last place Obj_CaretRight allows when the buffer is full.
  Obj_SetEditCaret(obj, Len(buffer));
}

// Copies at most the maximum and then drops a split pair: with a maximum of 5, three pairs are
// first cut to 5 bytes and then to 4. A null text empties the box. The caret goes to the end, and
// without a buffer nothing happens.
int32_t Obj_SetEditText(SceneObject* obj, const char* text) {
  char* buffer = obj->editText;
  if (!buffer) return 0;
  const int32_t max = MaxLength(obj);
  int32_t n = 0;
  if (text) {
    while (n < max && text[n]) ++n;
    std::memmove(buffer, text, static_cast<size_t>(n));
  }
  buffer[n] = '\0';
  Obj_FixDbcsEnd(buffer, n);
  return Obj_SetEditCaret(obj, Len(buffer));
}

void Obj_SetEditFocus(SceneObject* obj, int32_t on) {
  // Trailing blanks are cut only on the change from focused to unfocused, so they stay while the
  // user is still typing.
  if (EditFocus(obj) && !on && obj->editText) Obj_TrimText(obj->editText, 1);
  EditFocus(obj) = on;
  if (!on) Selection(obj) = 0;
}

// More than a query: for a focused box it also moves the input-method window to the box, calling
// the system only when the position differs from the last one stored.
int32_t Obj_EditHasFocus(SceneObject* obj) {
  const int32_t focus = EditFocus(obj);
  if (focus) {
    if (obj->x != g_imeX || obj->y != g_imeY) os::SetImeSpot(obj->x, obj->y);
    g_imeX = obj->x;
    g_imeY = obj->y;
  }
  return focus;
}

void Obj_GetImePosition(int32_t* x, int32_t* y) {
  if (x) *x = g_imeX;
  if (y) *y = g_imeY;
}

void Obj_ResetCaret(SceneObject* obj) {
  Caret(obj) = 0;
  ScrollStart(obj) = 0;
  Selection(obj) = 0;
}

// Walks right from the start of the text, so scroll start and caret come out as if the user had
// moved there. The column is compared with the caret inside the view, which drops back whenever
// the view scrolls.
int32_t Obj_SetEditCaret(SceneObject* obj, int32_t column) {
  Obj_ResetCaret(obj);
  const char* text = obj->editText;
  if (!text) return 0;
  int32_t start = 0, caret = 0;
  while (caret < column && Obj_CaretRight(text, &start, &caret, VisibleWidth(obj), MaxLength(obj))) {
  }
  Caret(obj) = Signed16(caret);
  ScrollStart(obj) = Signed16(start);
  return Caret(obj);
}

int32_t Obj_GetEditCaret(SceneObject* obj, int32_t* caret, int32_t* selectionEnd) {
  if (caret) *caret = Caret(obj);
  if (selectionEnd) *selectionEnd = Selection(obj) == 0 ? 0 : Caret(obj) + Selection(obj);
  return Caret(obj);
}

int32_t Obj_GetEditVisibleText(SceneObject* obj, char* buffer) {
  const int32_t width = VisibleWidth(obj);
  buffer[0] = '\0';
  const char* text = obj->editText;
  if (!text) return width;
  const int32_t len = Len(text);
  int32_t start = ScrollStart(obj);
  // The owner can change the buffer directly, so a stored scroll start is brought back inside the
  // current text.
  if (start < 0) start = 0;
  if (start > len) start = len;
  // Rounding up keeps a pair at the right edge whole. With width 10 this can copy 11 bytes, plus
  // the terminator.
  const int32_t end = Obj_CutDbcs(text, start + width, 1);
  const int32_t n = end > start ? end - start : 0;
  std::memcpy(buffer, text + start, static_cast<size_t>(n));
  buffer[n] = '\0';
  return width;
}

void Obj_CopyEditText(SceneObject* obj, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const char* text = obj && obj->editText ? obj->editText : "";
  const size_t len = std::strlen(text);
  // When the text doesn't fit, one byte is kept for the terminator and the cut rounds down. Three
  // pairs into a size of 4 give one pair, since position 3 is inside the second.
  const size_t n = len < size ? len : static_cast<size_t>(Obj_CutDbcs(text, static_cast<int32_t>(size - 1), 0));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

int32_t* Obj_GetEditBlinkCounter(SceneObject* obj) { return &BlinkCounter(obj); }

namespace {

// Removes the selected bytes (the client never makes a selection) and clears it.
void RemoveSelection(SceneObject* obj, char* text, int32_t pos) {
  RemoveBytes(text, pos, Selection(obj));
  Selection(obj) = 0;
}

// Inserts the clipboard's text character by character at the caret.
void Paste(char* text, int32_t& start, int32_t& caret, int32_t width, int32_t max, int32_t flags) {
  const char* clip = ClipboardText();
  if (!clip) return;
  for (int32_t i = 0;;) {
    const uint8_t c = static_cast<uint8_t>(clip[i]);
    // Any control character ends the paste, including the terminator and a line break, which keeps
    // the box to one line.
    if (c < 32) return;
    int32_t code = c;
    int32_t bytes = 1;
    if (Lead(c)) {
      const uint8_t second = static_cast<uint8_t>(clip[i + 1]);
      if (second == 0) return;
      code = c | (second << 8);
      bytes = 2;
    }
    const int32_t r = Obj_InsertChar(text, code, start + caret, max, flags);
    if (bytes == 1 ? r == -1 : r != 0) return;
    // At the last allowed place the caret stays in front of the character just placed, so going on
    // would put the next one before it.
    if (!Obj_CaretRight(text, &start, &caret, width, max)) return;
    i += bytes;
  }
}

}  // namespace

// The hit rectangle has to be added again on each call, because Obj_RunFrame clears them all at
// the start of a frame. While the scene is changing, the box does nothing and keeps its mouse
// bits.
int32_t Obj_ProcessEditBox(SceneObject* obj, int32_t, int32_t charWidth, int32_t insertFlags) {
  if (ctl::SceneChanging()) return 0;
  const uint32_t s = obj->stateFlags;
  // The bits are cleared once copied, so one click is not handled again in a later frame.
  obj->stateFlags &= ~kCtlMouseBits;
  if (!EditFocus(obj)) {
    Selection(obj) = 0;
    Obj_AddHitRect(obj);
    return (s & kCtlLeftHeld) ? -1 : 0;
  }
  char* text = obj->editText;
  const int32_t width = VisibleWidth(obj), max = MaxLength(obj);
  int32_t start = ScrollStart(obj), caret = Caret(obj);
  int32_t result = 0;
  // Mode 1 lasts from the click until the button is released. Keys are not handled during that
  // time, and the pointer hold taken at the click is given back here.
  if (Mode(obj) == 1) {
    if (!LeftHeld()) {
      Mode(obj) = 0;
      ctl::HoldPointer(false);
    }
  } else if (s & kCtlLeftHeld) {
    if (text) {
      Mode(obj) = 1;
      ctl::HoldPointer(true);
      Obj_ResetCounter(&BlinkCounter(obj));
      const int32_t cw = charWidth > 0 ? charWidth : 1;
      // Turns the pointer position into a byte column and moves it back to the start of a
      // character. With x 100, pointer 143, width 8 and start 0, 43 / 8 gives column 5, or 4 if a
      // pair covers 4 and 5. A pointer left of the box ends up at column 0.
      int32_t column = Obj_CutDbcs(text, start + (PointerX() - obj->x) / cw, 0) - start;
      int32_t limit = Len(text) - start;
      if (limit > width - 1) limit = width - 1;
      if (column > limit) column = limit;
      if (column < 0) column = 0;
      caret = column;
      // Drops keys that were waiting before the click, so they aren't typed at the new caret.
      Plat_ClearKeyBuffer();
    }
  } else if (text) {
    const int32_t key = ctl::FrameKey();
    const int32_t ch = key & 0xFF, vk = (key >> 8) & 0xFF;
    const int32_t pos = start + caret;
    if (ch == 0) {
      switch (vk) {
        case 35:
        case 97: {
          const int32_t len = Len(text);
          start = Obj_CutDbcs(text, len - width, 1);
          // In a full buffer the caret stops before the last character, the same limit
          // Obj_CaretRight keeps.
          const int32_t end = len >= max ? Obj_CutDbcs(text, len - 1, 0) : len;
          if (end - start < width) {
            caret = end - start;
          } else {
            const int32_t old = start;
            // The end would fall just outside the view, so it scrolls on by one. With width 10 and
            // 20 one-byte characters in a larger buffer, start goes from 10 to 11 and the caret
            // becomes 9, which is position 20.
            start = Obj_CutDbcs(text, start + 1, 0);
            caret = width + old - start;
          }
          result = vk;
          break;
        }
        case 36:
        case 103:
          start = caret = 0;
          result = vk;
          break;
        case 37:
        case 100:
          // With a selection, the key only clears it and the caret stays where it is.
          if (Selection(obj)) Selection(obj) = 0, result = vk;
          else result = Obj_CaretLeft(text, &start, &caret, width) ? vk : 0;
          break;
        case 39:
        case 102:
          if (Selection(obj)) Selection(obj) = 0, result = vk;
          else result = Obj_CaretRight(text, &start, &caret, width, max) ? vk : 0;
          break;
        case 46:
        case 110:
          if (Selection(obj)) RemoveSelection(obj, text, pos);
          else RemoveBytes(text, pos, CharBytes(text, pos));
          result = vk;
          break;
        default:
          break;
      }
    } else if (ch == 8) {
      if (Selection(obj)) {
        RemoveSelection(obj, text, pos);
        result = 8;
      } else if (Obj_CaretLeft(text, &start, &caret, width)) {
        RemoveBytes(text, start + caret, CharBytes(text, start + caret));
        result = 8;
      }
    } else if (ch == 9 || ch == 27) {
      result = ch;
    } else if (ch == 13) {
      Obj_TrimText(text, 1);
      start = caret = 0;
      result = 13;
    } else if (ch == 22) {
      Paste(text, start, caret, width, max, insertFlags);
    } else if (ch >= 32) {
      const bool hadSelection = Selection(obj) != 0;
      if (hadSelection) RemoveSelection(obj, text, pos);
      int32_t code = ch;
      // The second byte of a pair arrives as a separate key and is read here at once. If it is 0,
      // the code stays below 256 and Obj_InsertChar refuses it.
      if (ch >= 129) code = ch | ((Plat_ReadKey() & 0xFF) << 8);
      const int32_t r = Obj_InsertChar(text, code, pos, max, insertFlags);
      // A refused double-byte character answers its second byte; neither kind moves the caret.
      const bool refused = code > 255 ? r != 0 : r == -1;
      if (!refused) {
        if (hadSelection) {
          result = code > 255 ? 0 : ch;
        } else if (Obj_CaretRight(text, &start, &caret, width, max)) {
          // A pair answers 0 even when it was inserted, so the caller can't tell it from an idle
          // frame by the result.
          result = code > 255 ? 0 : ch;
        }
      }
    }
  }
  // The branches above change only the local copies, so both values must be stored here before
  // returning.
  Caret(obj) = Signed16(caret);
  ScrollStart(obj) = Signed16(start);
  Obj_AddHitRect(obj);
  return result;
}
