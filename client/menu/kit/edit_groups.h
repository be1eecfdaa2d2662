#pragma once
// Edit groups of the widget kit: edit boxes of one window that share keyboard focus, with Tab
// and Shift+Tab moving it along the group's chain and one key callback for the window.

#include <cstdint>
#include <vector>

#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/window_elements.h"

// (box, control id, key) -> 254 consumes the key, 0 rejects a character, anything else passes.
using EditKeyCallback = std::int32_t (*)(SceneObject* box, std::int32_t id, std::int32_t key);

struct EditGroup {
  std::int32_t focusedId = 0;
  EditKeyCallback callback = nullptr;
  std::vector<ObjectHandle> boxes;  // in chain order
};

// The description Menu_CreateEditBox reads.
struct EditBoxDesc {
  EditGroup* group = nullptr;
  std::int32_t x = 0, y = 0;
  std::int32_t id = 0;             // control id: the key callback's and the group focus's
  std::uint32_t colour = 1;        // text colour
  std::int32_t maxChars = 0;
  std::uint32_t caretColour = 0xFFFF;
  char* buffer = nullptr;          // maxChars + 1 bytes, edited in place
  std::int32_t width = 0, height = 16;
  std::int32_t definition = 0;     // 0: a callback object run by Menu_EditBoxProc
};
enum : std::int32_t { kEditPassword = 1, kEditSmallFont = 2 };
inline constexpr std::uint32_t kElemHidden = 0x8000000u;  // an edit box that draws nothing

EditGroup* Menu_CreateEditGroup(std::int32_t focusedId, EditKeyCallback callback);
void Menu_FreeEditGroup(void* group);
// Builds an edit box behind `owner` into `group`; `buffer` holds maxLength + 1 bytes.
SceneObject* Menu_AddEditBox(EditGroup* group, SceneObject* owner, std::int32_t definition, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t maxLength, char* buffer,
                             std::int32_t id);
// The full builder: flags 1 shows '*' for every character, 2 uses the small font. Refuses a
// null owner, group or buffer.
SceneObject* Menu_CreateEditBox(SceneObject* owner, const EditBoxDesc& desc, std::int32_t flags);
// A framed box of `characters` characters in `font` that focuses the box when clicked inside;
// out width = text width + 10.
SceneObject* Menu_AddFramedEditBox(SceneObject* owner, std::int32_t x, std::int32_t y, EditGroup* group,
                                   std::int32_t id, std::int32_t font, std::int32_t characters, char* text,
                                   AreaDrawFn draw, std::int32_t* outWidth);
// A sub-window that activates `group` and focuses `editId` when clicked strictly inside.
SceneObject* Menu_AddEditFrame(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, EditGroup* group, std::int32_t editId, AreaDrawFn draw);
void Menu_EditFrameProc(SceneObject* frame, std::int32_t flags);
// The draw pass of an edit box: its visible text and, while focused, the blinking caret.
void Menu_DrawEditBox(SceneObject* box);
SceneObject* Menu_FindGroupEdit(EditGroup* group, std::int32_t id);
std::int32_t Menu_HideGroupEdits(EditGroup* group);
void Menu_FocusGroupEdit(EditGroup* group, std::int32_t id);
// The keyboard: exactly one group holds it, and only its focused box takes typed keys (while no
// group holds it, every focused box does). A group that takes it takes it from whoever held it;
// letting it go (null, or the group freed) gives it back to the home group, the chat input.
// Clicking a box takes the keyboard for its group.
void Menu_SetActiveEditGroup(EditGroup* group);
EditGroup* Menu_GetActiveEditGroup();
void Menu_SetHomeEditGroup(EditGroup* group);
EditGroup* Menu_GetHomeEditGroup();
void Menu_ActivateEditGroup(SceneObject* box, EditGroup* group);
EditGroup* Menu_GetEditGroupOf(const SceneObject* box);
void Menu_EditBoxProc(SceneObject* box, std::int32_t flags);
