#pragma once
// Edit groups of the widget kit: edit boxes of one window that share keyboard focus, with Tab
// and Shift+Tab moving it along the group's chain and one key callback for the window.

#include <cstdint>
#include <vector>

#include "client/menu/window_elements.h"

// (box, control id, key) -> 254 consumes the key, 0 rejects a character, anything else passes.
using EditKeyCallback = std::int32_t (*)(SceneObject* box, std::int32_t id, std::int32_t key);

struct EditGroup {
  std::int32_t focusedId = 0;
  EditKeyCallback callback = nullptr;
  std::vector<ObjectHandle> boxes;  // in chain order
};

EditGroup* Menu_CreateEditGroup(std::int32_t focusedId, EditKeyCallback callback);
void Menu_FreeEditGroup(void* group);
// Builds an edit box behind `owner` into `group`; `buffer` holds maxLength + 1 bytes.
SceneObject* Menu_AddEditBox(EditGroup* group, SceneObject* owner, std::int32_t definition, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t maxLength, char* buffer,
                             std::int32_t id);
SceneObject* Menu_FindGroupEdit(EditGroup* group, std::int32_t id);
std::int32_t Menu_HideGroupEdits(EditGroup* group);
void Menu_FocusGroupEdit(EditGroup* group, std::int32_t id);
void Menu_SetActiveEditGroup(EditGroup* group);
EditGroup* Menu_GetActiveEditGroup();
void Menu_ActivateEditGroup(SceneObject* box, EditGroup* group);
EditGroup* Menu_GetEditGroupOf(const SceneObject* box);
void Menu_EditBoxProc(SceneObject* box, std::int32_t flags);
