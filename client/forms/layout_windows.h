#pragma once
// Layout windows: C-style menu windows built from one "[CLASS]" record of the layout file and
// the "[BASE]" records after it (layout_file.h). One process drives every layout window, one
// element callback every control; the record's bound functions (OnMain, OnCreate, OnClick) add
// the window's own behaviour. Five control kinds: buttons, check boxes, drop slots that take a
// dragged item, skill or symbol (filtered by kind and by id set), static texts, and combos with
// their items. The game assistant's pages are built this way and read and set their controls
// through the control API below; the layout editor shows the record last pressed or clicked.
//
//   SceneObject* page = Menu_CreateWindow(0, 0, 396, &Layout_WindowProc);
//   ResEdit_CreateWindow("CLASSID_GAMEASSISTANTPAGE1", page);   // its controls from the file
//   ... GameAssistant_OnClickPage1(LayoutControl* c) { if (ResEdit_GetCheck(c)) ...; }
//
// The API reports a call on a control of the wrong kind with the "ASSERT" box and still does its
// work. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/forms/layout_file.h"

struct SceneObject;

struct LayoutSlotContent {
  std::int32_t slot = 0;    // the drag's source slot
  std::int32_t id = 0;
  std::int32_t extra = 0;
  std::int32_t sprite = -1;
};

struct LayoutControl {
  SceneObject* element = nullptr;  // none for static texts
  LayoutRecord record;             // a copy; its `next` still points into the loaded list
  LayoutControl* next = nullptr;   // the window's entry: its first control
  LayoutControl* firstItem = nullptr;  // a combo's first item (items link through next)
  LayoutControl* root = nullptr;   // the window's entry (itself for the window)
  std::int32_t value = 0;     // check state, a slot's drag kind (0 empty), a combo's open flag
  std::int32_t selected = 0;  // a combo's chosen item ID; a slot's drag source
  char text[kLayoutTextMax + 1] = {};  // a combo's shown text
  LayoutSlotContent slot;     // a drop slot's content
};

// Builds the window of class `className`, or fills `window` when given (its creator made it with
// Layout_WindowProc). A missing class is reported and the given window comes back unchanged.
SceneObject* ResEdit_CreateWindow(const char* className, SceneObject* window);
void Layout_WindowProc(SceneObject* window, std::int32_t flags);
void Layout_ControlProc(SceneObject* element, std::int32_t event, std::int32_t id);

// The entry of a built window and the control of an element (null when none).
LayoutControl* Layout_FindWindow(const SceneObject* window);
LayoutControl* Layout_FindElement(const SceneObject* element);
// The control with that ID in the window's tree (combo items included).
LayoutControl* Layout_FindControl(LayoutControl* windowEntry, std::uint32_t id);

// The built windows' entries in order of building.
std::vector<LayoutControl*> Layout_BuiltWindows();

// The control API.
const LayoutRecord* ResEdit_GetLayout(const LayoutControl* control);
void ResEdit_SetCheck(LayoutControl* control, std::int32_t on);
std::int32_t ResEdit_GetCheck(LayoutControl* control);
void ResEdit_SetSlot(LayoutControl* control, std::int32_t kind, std::int32_t id, std::int32_t extra);
void ResEdit_GetSlot(LayoutControl* control, std::int32_t* kind, std::int32_t* id, std::int32_t* extra);
void ResEdit_SetComboText(LayoutControl* control, const char* text);
std::int32_t ResEdit_SelectComboItem(LayoutControl* combo, std::uint32_t id);
std::uint32_t ResEdit_GetComboSelection(LayoutControl* control);
// The combo's shown text into buffer, always terminated within size bytes.
void ResEdit_GetComboText(LayoutControl* control, char* buffer, std::size_t size);

// Frees every layout window's entries (menu registry shutdown).
void ResEdit_FreeLayouts();
// Built windows, their top-level controls, all controls (combo items included).
void ResEdit_GetCounts(std::int32_t* windows, std::int32_t* controls, std::int32_t* all);

// The record last pressed or clicked in a layout window (null when none), and its clearing.
const LayoutRecord* Layout_GetSelection();
void Layout_ClearSelection();
// After a reload: open windows take their record copies from the new list (a missing record is
// reported and that copy stays as it was).
void Layout_RefreshOpenWindows(const std::vector<LayoutRecord*>& windows);

// The layout editor (class CLASSID_RESOURCEEDIT): its window's and its buttons' bound functions.
inline constexpr std::int32_t kLayoutEditorClose = 101;
inline constexpr std::int32_t kLayoutEditorReload = 102;
inline constexpr std::int32_t kLayoutEditorSave = 103;
void ResourceEditLoop(SceneObject* window, std::int32_t flags);
void ResourceControlLoop(SceneObject* element, std::int32_t event, std::int32_t id);
void ResEdit_DrawRecordInfo(SceneObject* window, const LayoutRecord* record);
// The editor's lines for a record, as ResEdit_DrawRecordInfo draws them.
std::vector<std::string> ResEdit_RecordInfoLines(const LayoutRecord* record);
// Opens the editor window (its entry in the game: Ctrl+Alt+E); null when the class is missing or
// it is open already.
SceneObject* ResEdit_OpenEditor();
