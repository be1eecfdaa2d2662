#pragma once
// The basic widgets of the form toolkit: hButton (a sprite with an optional caption, also a check
// box), hText (a clickable text box; the base of list rows), hEdit (a multi-line Big5 text entry,
// one edit element per line, typing overflowing into the next line) and hNumberButton (a button
// that can show an item icon with its count and a cross). Each makes elements of the menu kit on
// its form's window; the kit reports their events to one callback per class, which finds the
// widget in that class's ElementRegistry. Widgets leave their registry in their destructors.
// Main thread only.

#include <cstdint>
#include <span>
#include <string>

#include "client/forms/form.h"

struct EditGroup;
struct SceneObject;

// A control's hit box, taken away while the control is hidden or turned off and given back when
// it shows again: an inactive element keeps its box, and a click on it goes to the window, so a
// hidden control would swallow the clicks meant for a shown one beneath it.
struct StowedHitBox {
  std::int32_t box[4] = {};
  bool stowed = false;
  void Set(SceneObject* e, bool on);
};

class hButton : public hObject {
 public:
  enum : std::uint8_t { kShown = 1u << 1, kPulse = 1u << 2, kHighlight = 1u << 4 };
  enum : std::int32_t { kCaptionCentred = 0, kCaptionBeside = 1, kCheckBox = 2 };

  explicit hButton(hObject* parent, hObject* owner = nullptr);
  ~hButton() override;
  virtual void OnCreated() {}
  virtual void OnClick();
  virtual void OnSecondClick();
  virtual void Draw();
  // A row of a drop-down list that is open: drawn over the controls beneath it and the newest hit
  // box there, so it alone takes the clicks on them while the list is open.
  virtual bool IsOpenListRow() const { return false; }
  // The button that made an element (null when none).
  static hButton* Find(const SceneObject* element);

  // The element on the host window; width and height 0 take the shape's size.
  SceneObject* Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t shapeId,
                      std::int32_t frames);
  SceneObject* Create(std::int32_t x, std::int32_t y, const char* shapeFile, std::int32_t frames);
  void SetCaption(const char* text) { caption = text != nullptr ? text : ""; }
  // Only while shown.
  void SetShape(std::int32_t shapeId);
  void SetShape(const char* shapeFile);
  void Show(bool on);
  void SetPulse(bool on);
  void SetHighlight(bool on);
  void SetPos(std::int32_t x, std::int32_t y);
  void GetPos(std::int32_t* x, std::int32_t* y, bool absolute);
  std::int32_t GetPlane();
  bool shown() const { return (flags & kShown) != 0; }

  std::string caption;
  std::uint8_t flags = kShown;
  std::int32_t shape = -1;
  std::int32_t captionX = 0, captionY = 0;
  std::int32_t style = kCaptionCentred;
  std::int32_t id = 0;
  std::int32_t state = 0;
  hObject* owner = nullptr;

 protected:
  hObject* Receiver() { return owner != nullptr ? owner : parent(); }

 private:
  // The element's hit box while the button is hidden (it is emptied then, see Show).
  StowedHitBox hitBox_;
};

// A text box's vertical placement that centres its lines in the box.
inline constexpr std::int32_t kTextMiddle = 1;

class hText : public hObject {
 public:
  explicit hText(hObject* parent, hObject* owner = nullptr);
  ~hText() override;
  virtual void OnClick();
  virtual void OnSecondClick() {}
  virtual void Draw();
  // The click element of the box (x, y, width, height) on the host window.
  SceneObject* Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void SetShape(const char* shapeFile, std::int32_t offsetX, std::int32_t offsetY, std::int32_t zoomX,
                std::int32_t zoomY);

  std::string caption;
  std::int32_t sizeClass = 2;
  std::int32_t alignX = 0, alignY = 3;  // alignY: 3 top, 5 bottom, kTextMiddle centred in the box
  std::int32_t brightness = 16;
  std::int32_t width = 0, height = 0;
  std::int32_t x = 0, y = 0;
  std::uint32_t drawFlags = 0, colour = 9;
  std::int32_t lineGap = 2;
  std::uint8_t visible = 1, frame = 1;
  std::int32_t background = -1, backgroundX = 0, backgroundY = 0, zoomX = 0, zoomY = 0;
  hObject* owner = nullptr;
};

class hEdit;

// One line of an hEdit: its buffer (capacity + 1 bytes, NUL-padded) and its element.
struct EditLine {
  std::string buffer;  // size capacity + 1
  EditLine* next = nullptr;
  EditLine* previous = nullptr;
  std::int32_t capacity = 0;
  ObjectHandle element = 0;
  std::int32_t id = 0;
  hEdit* owner = nullptr;
  char* text() { return buffer.data(); }
  SceneObject* object() const;
};

struct EditStyle {
  std::int32_t lines = 1;
  std::uint32_t colour = 9;
  bool framePerLine = false;
  bool frameBox = true;
};

class hEdit : public hObject {
 public:
  explicit hEdit(hObject* parent);
  // Leaves the edit-line registry, frees the group (clearing the active one when it is this)
  // and the lines.
  ~hEdit() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  // 254 consumed, 1 the edit box does its own handling.
  virtual std::int32_t OnKey(std::int32_t key, EditLine* line);

  void Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t lineHeight, std::int32_t lineLength,
              const EditStyle* style = nullptr);
  void SetBackground(const char* shapeFile, std::int32_t offsetX, std::int32_t offsetY);
  void SetText(const char* text);
  // The lines joined with '\n'; 0, copying nothing, when the text needs size bytes or more.
  std::int32_t GetText(char* buffer, std::int32_t size) const;
  void SetActive(bool on);
  void Activate();
  void Focus();
  std::int32_t GetFirstId() const { return first_ != nullptr ? first_->id : 0; }
  EditLine* firstLine() const { return first_; }
  EditGroup* group() const { return group_; }

  std::int32_t background = -1, backgroundX = 0, backgroundY = 0;
  std::int32_t x = 0, y = 0;
  std::int32_t frameWidth = 0, frameHeight = 0;
  std::uint8_t enabled = 1, visible = 1;

 private:
  EditLine* first_ = nullptr;
  EditGroup* group_ = nullptr;
  // The first line's hit box while the box is turned off (it is emptied then, see SetActive).
  StowedHitBox hitBox_;
};

// A button that can show a carried item's icon and count, and a cross.
class hNumberButton : public hButton {
 public:
  explicit hNumberButton(hObject* owner);
  void Draw() override;
  std::uint8_t cross = 0;
  std::int32_t count = 0;
  // A record whose fifth 32-bit word is the carried item's address in the game-state record;
  // here the item itself (null: no item).
  const void* item = nullptr;
};

// A caption to the right of a button (moved down while it is pressed, colour 2 while hot).
void Button_DrawCaptionBeside(SceneObject* button, const char* caption, std::int32_t offsetX, std::int32_t offsetY);
// The engine's callbacks of the three classes.
void Button_ElementProc(SceneObject* element, std::int32_t event, std::int32_t value);
void Text_ElementProc(SceneObject* element, std::int32_t event, std::int32_t value);
std::int32_t Edit_KeyProc(SceneObject* element, std::int32_t id, std::int32_t key);
// The edit-line operations (Big5-aware; overflow runs on into the following lines).
void Edit_InsertChar(EditLine* line, std::uint16_t character, std::int32_t position);
void Edit_SplitLine(EditLine* line, std::int32_t position);
void Edit_InsertText(EditLine* line, const char* text);

// One row of a form's button table: position, sprite, caption text id (0 none), id, style.
struct FormButtonRow {
  std::int32_t x = 0, y = 0;
  const char* shape = nullptr;
  std::int32_t captionText = 0;
  std::int32_t id = 0;
  std::int32_t style = 0;
  std::int32_t frames = 2;
};
// Builds the buttons of the table on the form; they report to the form.
void Form_BuildButtons(hObject* form, std::span<const FormButtonRow> rows);

// Entries of the registries (tests).
std::size_t Form_ButtonEntries();
std::size_t Form_TextEntries();
std::size_t Form_EditLineEntries();
