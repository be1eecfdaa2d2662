#pragma once
// The one description every builder of the widget kit reads. A window states its controls as a
// table of these (`Menu_AddControl` picks the builder by `kind`); the kind-specific builders take
// the same struct, so a new control kind adds fields here instead of a new description.
//
// Fields a kind does not use are ignored. Pointers (`buffer`, `value`, `result`, `position`)
// point into the window's own record and must live as long as the window.

#include <cstdint>

struct SceneObject;
struct EditGroup;
struct ListOptionRecord;

// Callback of a control: (control, event, id or row value).
using ElementCallback = void (*)(SceneObject* control, std::int32_t event, std::int32_t value);
// Draw function of a sub-window (edit frame, list area): (area, its list record or null).
using AreaDrawFn = void (*)(SceneObject* area, ListOptionRecord* record);

enum class ControlKind : std::int32_t {
  Button,       // animated: follows hover and press, a click deactivates the owner
  PlainButton,  // keeps its frame, a click leaves the owner active
  Label,        // static text, never takes input
  CheckBox,     // toggles `mask` in *value, writes `id` to *result
  EditBox,      // edit box of `group` (the window's own group when null)
  FramedEditBox,
  CellGrid,     // columns x rows cells over `rowCount` rows, with an optional scroll bar
  ScrollBar,    // vertical
  HScrollBar,   // horizontal
};

// Horizontal and vertical placement of texts.
enum : std::int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2, kAlignTop = 3, kAlignBottom = 5 };

struct ControlDesc {
  SceneObject* owner = nullptr;  // filled by Menu_AddControl
  std::int32_t definition = 0;   // 0: a callback object run by the kit's own process
  std::int32_t x = 0, y = 0;     // relative to the owner
  std::int32_t width = 0, height = 0;  // hit size; 0 takes the sprite's (or text's) size
  std::int32_t id = 0;           // reported to the callback and written into the pressed word
  std::int32_t shape = -1;       // first frame; -1 no sprite
  std::int32_t frames = 0;       // frames of the sprite
  std::int32_t sound = 0;        // click sound effect number, 0 none (see soundId)
  ElementCallback callback = nullptr;  // null: the kit's standard callback of the kind
  bool plain = false;            // buttons: plain instead of animated
  ControlKind kind = ControlKind::Button;
  std::int32_t soundId = 0;      // wave text id of the click sound when `sound` is 0 (4 = standard)
  std::int32_t index = 0;        // buttons: index value (the control-id word)

  // Texts: labels, captions of buttons, check-box labels (text wins over textId).
  const char* text = nullptr;
  std::int32_t textId = 0;
  std::int32_t font = 1;         // 0, 1, 2: 20, 16 and 12 pixels high
  std::uint32_t colour = 9;
  std::int32_t alignX = kAlignCentre, alignY = 0;

  // Edit boxes.
  EditGroup* group = nullptr;
  char* buffer = nullptr;        // maxChars + 1 bytes
  std::int32_t maxChars = 0;
  std::uint32_t caretColour = 0xFFFF;
  std::int32_t editFlags = 0;    // 1 password, 2 small font

  // Check boxes.
  std::int32_t* value = nullptr;
  std::int32_t mask = 1;
  std::int32_t* result = nullptr;  // null: the owner's pressed word
  bool centre = false;

  // Lists, grids and scroll bars.
  std::int32_t listId = 0;
  std::int32_t columns = 0, rows = 0, rowCount = 0;
  bool scrollBar = false;
  std::int32_t* position = nullptr;  // the scroll position the window reads
  AreaDrawFn areaDraw = nullptr;
  std::int32_t step = 1, length = 0, page = 0, track = 0, topOffset = 0, arrowGap = 16;

  // Outputs of builders that measure themselves.
  std::int32_t* outWidth = nullptr;
  std::int32_t* outHeight = nullptr;
  ListOptionRecord** outRecord = nullptr;
};

using ButtonDesc = ControlDesc;
