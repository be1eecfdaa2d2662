// The multi-line Big5 edit box of the form toolkit (see form_widgets.h).

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/forms/form_widgets.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/shell/input_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/resource/shape_names.h"
#include "client/script/script_host.h"

namespace {

// Builds a multi-line text box from a chain of single-line engine edit boxes that share one edit
// group. Each `EditLine` owns a fixed byte buffer that its engine box was given, so the editing
// functions rewrite buffers in place and carry text that does not fit to the next line. Keys reach
// `Edit_KeyProc`, which finds the widget through the element registry and the line by its element,
// then `OnKey` edits the text or moves the focus. Columns, lengths and capacities are in bytes,
// and a double-byte character must stay whole within one line.
constexpr std::int32_t kKeyUp = static_cast<std::int32_t>(0xfefe0026u);
constexpr std::int32_t kKeyDown = static_cast<std::int32_t>(0xfefe0028u);
// `OnKey` returns 254 for a key it has dealt with or refuses while disabled, and 1 for a key it
// leaves alone.
constexpr std::int32_t kConsumed = 254, kPass = 1;

// Holds one entry per line element, not per box, so a key on any line of the chain leads back to
// its `hEdit`.
ElementRegistry<hEdit>& EditLines() {
  static ElementRegistry<hEdit> r;
  return r;
}

// One counter of edit ids for every box of the process.
std::int32_t g_nextEditId = 1;

// Trail bytes are not recognised here, so a text has to be walked from its start to tell the two
// halves apart.
bool IsLead(unsigned char c) { return c > 128; }

std::int32_t Length(EditLine* line) { return static_cast<std::int32_t>(std::strlen(line->text())); }

// Stays 0 when the line has no live engine element.
std::int32_t Caret(EditLine* line) {
  std::int32_t caret = 0, selection = 0;
  if (SceneObject* e = line->object()) Obj_GetEditCaret(e, &caret, &selection);
  return caret;
}

void SetCaret(EditLine* line, std::int32_t column) {
  if (SceneObject* e = line->object()) Obj_SetEditCaret(e, column);
}

// The focus moves first and the caret is placed after it, on the line that now has the keyboard.
void FocusLine(EditLine* line, std::int32_t caret) {
  hEdit* edit = line->owner;
  Menu_FocusGroupEdit(edit->group(), line->id);
  SetCaret(line, caret);
}

// The characters of a text, whole (one or two bytes each).
std::vector<std::uint16_t> Characters(const char* text, std::size_t n) {
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < n && text[i] != '\0';) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLead(b) && i + 1 < n && text[i + 1] != '\0') {
      // The lead byte goes into the low half: bytes A4 40 become 0x40A4. A lead byte with nothing
      // after it is kept as a single byte.
      out.push_back(static_cast<std::uint16_t>(b | (static_cast<unsigned char>(text[i + 1]) << 8)));
      i += 2;
    } else {
      out.push_back(b);
      i += 1;
    }
  }
  return out;
}

// A trail byte is never zero in `Characters`, so a value above 0xFF marks a two-byte character.
std::int32_t Width(std::uint16_t character) { return character > 0xFF ? 2 : 1; }

void Append(std::string& s, std::uint16_t character) {
  s += static_cast<char>(character & 0xFF);
  if (character > 0xFF) s += static_cast<char>(character >> 8);
}

// Writes `text` into the line's buffer (zero-padded), keeping the buffer's size.
void Store(EditLine* line, const std::string& text) {
  // The buffer is one byte longer than the capacity, so clearing it all and copying at most
  // `capacity` bytes leaves a terminator.
  std::memset(line->text(), 0, line->buffer.size());
  std::memcpy(line->text(), text.data(), std::min(text.size(), static_cast<std::size_t>(line->capacity)));
}

}  // namespace

SceneObject* EditLine::object() const { return Obj_FromHandle(element); }

// Rebuilds the line with the character at a byte position, then pushes the overflow down the chain
// by calling itself. With capacity 4, inserting X at 1 into "abcd" gives "aXbcd": this line keeps
// "aXbc" and "d" goes to the front of the next line. A position outside the text appends.
void Edit_InsertChar(EditLine* line, std::uint16_t character, std::int32_t position) {
  if (line == nullptr || character == 0) return;
  std::string text = line->text();
  if (position < 0 || position > static_cast<std::int32_t>(text.size())) position = static_cast<std::int32_t>(text.size());
  std::string piece;
  Append(piece, character);
  text.insert(static_cast<std::size_t>(position), piece);
  // The longest prefix that fits without cutting a double-byte character.
  const std::int32_t keep = Obj_CutDbcs(text.c_str(), line->capacity, 0);
  Store(line, text.substr(0, static_cast<std::size_t>(keep)));
  // On the last line there is nowhere to run on to, so what was cut off is dropped.
  if (keep >= static_cast<std::int32_t>(text.size()) || line->next == nullptr) return;
  // The rest runs on into the next line, last character first so that the order stays.
  const std::string rest = text.substr(static_cast<std::size_t>(keep));
  const std::vector<std::uint16_t> chars = Characters(rest.c_str(), rest.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) Edit_InsertChar(line->next, *it, 0);
}

// Moves the text behind `position` to the front of the next line and puts the focus there; a
// negative position means the caret. Splitting "hello" at 2 leaves "he" and puts "llo" before the
// next line's text.
void Edit_SplitLine(EditLine* line, std::int32_t position) {
  if (line == nullptr) return;
  if (position < 0) position = Caret(line);
  const std::int32_t length = Length(line);
  if (position > length) position = length;
  // Copied out before either buffer is cleared, because the line's own tail is wiped below.
  const std::string after = line->text() + position;
  if (line->next != nullptr && !after.empty()) {
    // In front of what the next line holds.
    const std::string joined = after + line->next->text();
    std::memset(line->next->text(), 0, line->next->buffer.size());
    Edit_InsertText(line->next, joined.c_str());
  }
  std::memset(line->text() + position, 0, line->buffer.size() - static_cast<std::size_t>(position));
  if (line->next != nullptr) FocusLine(line->next, 0);
}

// Replaces the text of the lines it reaches, starting at `line`; it does not insert among existing
// characters. A line feed or a full line moves on to the next one, and text left after the last
// line is dropped.
void Edit_InsertText(EditLine* line, const char* text) {
  if (line == nullptr || text == nullptr) return;
  EditLine* at = line;
  std::string current = at->text();
  current.clear();
  // The whole text is decoded before any line is stored, so no character is read from a buffer
  // after it was rewritten.
  const std::vector<std::uint16_t> chars = Characters(text, std::strlen(text));
  for (std::size_t i = 0; i < chars.size() && at != nullptr; ++i) {
    const std::uint16_t c = chars[i];
    if (c == '\n') {
      Store(at, current);
      at = at->next;
      current.clear();
      continue;
    }
    const std::int32_t l = static_cast<std::int32_t>(current.size()), w = Width(c);
    if (l + w < at->capacity) {
      Append(current, c);
    } else if (l + w == at->capacity) {
      Append(current, c);
      Store(at, current);
      at = at->next;
      current.clear();
    } else {
      // Reached when a two-byte character meets a single free byte: with capacity 5 and 4 bytes
      // used, the line stays at 4 and the character starts the next line.
      Store(at, current);
      at = at->next;
      current.clear();
      if (at != nullptr) Append(current, c);
    }
  }
  if (at != nullptr) Store(at, current);
}

// ---- hEdit ----

hEdit::hEdit(hObject* parent) : hObject(parent) {
  kind = kFormKindEdit;
  // The group exists before any line does; `Create` puts each line's box into it, and its key
  // process is shared by them all.
  group_ = Menu_CreateEditGroup(0, &Edit_KeyProc);
}

// Registry entries go first, so `Edit_KeyProc` no longer finds this widget. The line buffers,
// which the engine boxes were given, are freed only after the group.
hEdit::~hEdit() {
  EditLines().RemoveWidget(this);
  if (group_ != nullptr) {
    // The menu kit must not keep a freed group as its active one.
    if (Menu_GetActiveEditGroup() == group_) Menu_SetActiveEditGroup(nullptr);
    Menu_FreeEditGroup(group_);
    group_ = nullptr;
  }
  for (EditLine* l = first_; l != nullptr;) {
    EditLine* next = l->next;
    delete l;
    l = next;
  }
  first_ = nullptr;
}

void hEdit::Create(std::int32_t x_, std::int32_t y_, std::int32_t width, std::int32_t lineHeight,
                   std::int32_t lineLength, const EditStyle* style) {
  // A missing style or a line count of 0 or less gives a one-line box.
  const std::int32_t n = style != nullptr && style->lines > 0 ? style->lines : 1;
  x = x_;
  y = y_;
  SceneObject* window = HostWindow();
  if (window == nullptr || lineLength <= 0) return;
  // Frames are made as children of this widget's parent, so they are released with the parent and
  // not with the edit box.
  if (style != nullptr && style->frameBox) (new hText(parent()))->Create(x, y, width, lineHeight * n);
  EditLine* previous = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    // Focus calls name a line by this id, so ids come from the counter shared by all boxes.
    const std::int32_t id = g_nextEditId++;
    if (style != nullptr && style->framePerLine) (new hText(parent()))->Create(x, y + lineHeight * i, width, lineHeight);
    auto* line = new EditLine;
    // `lineLength` counts bytes without the terminator: 30 gives a buffer of 31 bytes, room for 15
    // double-byte characters.
    line->buffer.assign(static_cast<std::size_t>(lineLength) + 1, '\0');
    line->capacity = lineLength;
    line->id = id;
    line->owner = this;
    EditBoxDesc d;
    d.group = group_;
    d.x = x;
    d.y = y + lineHeight * i;
    d.id = id;
    d.colour = style != nullptr ? style->colour : 9;
    d.maxChars = lineLength;
    // The engine box gets the address of this storage, so the buffer must not be resized while the
    // box exists.
    d.buffer = line->text();
    d.width = width;
    d.height = lineHeight;
    SceneObject* e = Menu_CreateEditBox(window, d, 0);
    // A line whose box could not be made still joins the chain, with handle 0 and no registry
    // entry.
    line->element = e != nullptr ? Obj_GetHandle(e) : 0;
    if (previous == nullptr) {
      first_ = line;
      SetObject(e);
    } else {
      previous->next = line;
      line->previous = previous;
    }
    previous = line;
    if (e != nullptr) EditLines().Add(e, this);
  }
}

void hEdit::SetBackground(const char* shapeFile, std::int32_t offsetX, std::int32_t offsetY) {
  background = shapeFile != nullptr ? Shape_FindByName(shapeFile) : -1;
  backgroundX = offsetX;
  backgroundY = offsetY;
}

// Every line is emptied first because `Edit_InsertText` leaves the lines it does not reach as they
// were. A null text therefore clears the box.
void hEdit::SetText(const char* text) {
  for (EditLine* l = first_; l != nullptr; l = l->next) {
    std::memset(l->text(), 0, l->buffer.size());
    SetCaret(l, 0);
  }
  Edit_InsertText(first_, text);
}

// Joins the lines with line feeds, including empty ones: lines "ab" and "" give "ab\n", 3 bytes.
std::int32_t hEdit::GetText(char* buffer, std::int32_t size) const {
  std::string joined;
  for (EditLine* l = first_; l != nullptr; l = l->next) {
    if (l != first_) joined += '\n';
    joined += l->text();
  }
  // The terminator needs a byte too, so those 3 bytes need a size of at least 4. A buffer that is
  // too small is left untouched, and the 0 returned is the same as for an empty box.
  if (buffer == nullptr || static_cast<std::int64_t>(joined.size()) >= size) return 0;
  std::memcpy(buffer, joined.c_str(), joined.size() + 1);
  return static_cast<std::int32_t>(joined.size());
}

void hEdit::SetActive(bool on) {
  // `enabled` gates the keys of a multi-line box and `visible` its painting; both change even when
  // there is no live element.
  enabled = visible = on ? 1 : 0;
  SceneObject* e = first_ != nullptr ? first_->object() : nullptr;
  if (e == nullptr) return;
  Obj_SetActive(e, on ? 1 : 0);
  // The auction's hidden keyword box lies over the offer rows.
  hitBox_.Set(e, on);
}

// The box takes the keyboard on the line that had the focus, the first line when none had it
// yet (line ids start at 1, so a group made with focus 0 names no line).
void hEdit::Activate() {
  if (group_ == nullptr || first_ == nullptr) return;
  Menu_ActivateEditGroup(first_->object(), group_);
  Menu_SetActiveEditGroup(group_);
  Menu_FocusGroupEdit(group_, Menu_FindGroupEdit(group_, group_->focusedId) != nullptr ? -1 : first_->id);
}

// Goes to the first line, where `Activate` returns to the line that last had the focus.
void hEdit::Focus() {
  if (group_ == nullptr || first_ == nullptr) return;
  Menu_SetActiveEditGroup(group_);
  Menu_FocusGroupEdit(group_, first_->id);
}

void hEdit::OnMessage(hObject*, std::uint32_t message, std::intptr_t, std::intptr_t) {
  if (message != kFormPaint || !visible) return;
  SceneObject* window = HostWindow();
  if (window == nullptr) return;
  // Picture and frame start 2 pixels left of and 1 above the text: a window at x 300 with the box
  // at 20 and no background offset gives 318.
  const std::int32_t X = window->x + backgroundX + x - 2, Y = window->y + backgroundY + y - 1;
  if (background >= 0) Native_DrawSprite(0x8000000u, X, Y, background, window->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
  if (frameWidth != 0 && frameHeight != 0) Menu_DrawFramedBox(X, Y, X + frameWidth, Y + frameHeight, window->plane);
}

std::int32_t hEdit::OnKey(std::int32_t key, EditLine* line) {
  // A one-line box leaves all its keys alone, even when disabled, because this test comes before
  // the `enabled` one.
  if (line == nullptr || (line->previous == nullptr && line->next == nullptr)) return kPass;
  if (!enabled) return kConsumed;
  switch (key) {
    case 8:
      // Backspace at the start of a line first moves to the end of the previous line; the key is
      // passed on in either case.
      if (Caret(line) == 0 && line->previous != nullptr) FocusLine(line->previous, Length(line->previous) + 1);
      return kPass;
    case 9:
      return kPass;
    case 13:
      Edit_SplitLine(line, -1);
      return kConsumed;
    default:
      break;
  }
  if (key == kKeyUp) {
    // Up goes to the end of the previous line, while Down returns to the caret the next line
    // already had.
    if (line->previous != nullptr) FocusLine(line->previous, Length(line->previous));
    App_ResetInput();
    return kConsumed;
  }
  if (key == kKeyDown) {
    if (line->next != nullptr) FocusLine(line->next, Caret(line->next));
    App_ResetInput();
    return kConsumed;
  }
  const std::int32_t caret = Caret(line);
  // The typed character comes from the frame's key, not from `key`; no character or a control code
  // is passed on.
  const std::int32_t frameKey = App_GetFrameKey() & 0xFFFF;
  if (frameKey == 0) return kPass;
  const auto low = static_cast<std::uint8_t>(frameKey & 0xFF);
  if (low < 32) return kPass;
  std::uint16_t character = low;
  std::int32_t width = 1;
  if (low > 128) {
    // Reading the trail byte takes it out of the key input, so from here on the key has to count
    // as consumed.
    const std::int32_t trail = Plat_ReadKey();
    character = static_cast<std::uint16_t>(low | ((trail & 0xFF) << 8));
    width = 2;
  }
  // With capacity 30, a two-byte character at caret 27 ends at 29 and stays here; at 28 it ends at
  // 30, fills the line and moves the focus on; at 29 it would end at 31 and goes to the front of
  // the next line. On the last line that third case inserts nothing.
  const std::int32_t end = caret + width;
  if (end < line->capacity) {
    Edit_InsertChar(line, character, caret);
    SetCaret(line, caret + width);
  } else if (end == line->capacity) {
    Edit_InsertChar(line, character, caret);
    if (line->next != nullptr) {
      FocusLine(line->next, 0);
      App_ResetInput();
    } else {
      SetCaret(line, caret + width);
    }
  } else if (line->next != nullptr) {
    Edit_InsertChar(line->next, character, 0);
    FocusLine(line->next, width);
    App_ResetInput();
  }
  return kConsumed;
}

// Key process of every group made by `hEdit`. The registry gives the box and the walk gives the
// line; an element that matches neither yields 0.
std::int32_t Edit_KeyProc(SceneObject* element, std::int32_t, std::int32_t key) {
  hEdit* edit = EditLines().Find(element);
  if (edit == nullptr) return 0;
  for (EditLine* l = edit->firstLine(); l != nullptr; l = l->next)
    if (l->object() == element) return edit->OnKey(key, l);
  return 0;
}

// Counts line elements over all boxes, so a four-line box with all its elements adds 4.
std::size_t Form_EditLineEntries() { return EditLines().Size(); }
