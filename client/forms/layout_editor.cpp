// The in-game layout editor: a layout window (class CLASSID_RESOURCEEDIT) that shows the record
// last pressed or clicked in any layout window, with buttons that close it, reload the layout
// file and write the loaded layouts back (see layout_windows.h).

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "client/forms/id_sets.h"
#include "client/forms/layout_windows.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_layout.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"

namespace {

// Opens a single window from the loaded layouts and fills it with the field values of the
// currently selected record. ResEdit_OpenEditor creates the window and keeps its handle;
// ResourceEditLoop then serves it, drawing the text on the draw pass and leaving the other passes
// to Menu_RunWindow. Its buttons arrive separately in ResourceControlLoop. The text is rebuilt
// from the selection on each draw, so no copy of a record is held here that a reload could leave
// behind.
constexpr const char* kEditorClass = "CLASSID_RESOURCEEDIT";
// Not the path the loader reads (data\resource_edit.ini), so a reload after a save still takes the
// loader's own file.
constexpr const char* kEditorSavePath = "resource_edit.ini";
constexpr std::uint32_t kEditorTextColour = 63390;

// A handle instead of a pointer, so that a window that has since gone is noticed through
// Obj_FromHandle. 0 when creation failed.
ObjectHandle g_editor = 0;

std::string EditorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string EditorLine(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

}  // namespace

std::vector<std::string> ResEdit_RecordInfoLines(const LayoutRecord* r) {
  std::vector<std::string> lines;
  if (r == nullptr) return lines;
  std::int32_t windows = 0, controls = 0, all = 0;
  ResEdit_GetCounts(&windows, &controls, &all);
  char child[256];
  ResEdit_FormatChildLine(*r, child, sizeof child);
  lines.push_back(EditorLine("Object:(%u,%u,%u)", windows, controls, all));
  lines.push_back("-----------------------");
  lines.push_back(r->title);
  lines.push_back(ResEdit_IsClassRecord(*r) ? EditorLine("ID:%s", r->id) : EditorLine("ID:%u", ResEdit_RecordId(*r)));
  lines.push_back(EditorLine("POS:%d,%d", r->x, r->y));
  lines.push_back(EditorLine("WORK:%d,%d", r->width, r->height));
  lines.push_back(EditorLine("PLANE:%d", static_cast<std::int32_t>(r->plane)));
  lines.push_back(EditorLine("SHAPE:%s", r->shape));
  lines.push_back(EditorLine("ShpNumber:%d", r->shapeNumber));
  lines.push_back(EditorLine("STYLE:0x%x", r->style));
  lines.push_back(EditorLine("ATTRIB:0x%x", r->attrib));
  lines.push_back(EditorLine("CUSTOM:0x%x", r->custom));
  // Splits the packed value with red in the low byte: 33023 shows as RGB(255,128,0). A palette
  // index is split the same way, so index 7 shows as RGB(7,0,0).
  lines.push_back(EditorLine("COLOR:RGB(%u,%u,%u)", r->color & 0xFFu, (r->color >> 8) & 0xFFu, (r->color >> 16) & 0xFFu));
  lines.push_back(EditorLine("FONT:%d", r->font));
  lines.push_back(EditorLine("PARENT:%d", static_cast<std::int32_t>(r->parent)));
  lines.push_back(child);
  lines.push_back(EditorLine("PARAM:0x%x", r->param));
  lines.push_back(EditorLine("PARAM2:%s", r->param2));
  lines.push_back(EditorLine("OnMain:%s", ResEdit_ValueName(LayoutKey::OnMain, static_cast<std::uint32_t>(r->onMain))));
  lines.push_back(
      EditorLine("OnCreate:%s", ResEdit_ValueName(LayoutKey::OnCreate, static_cast<std::uint32_t>(r->onCreate))));
  lines.push_back(
      EditorLine("OnClick:%s", ResEdit_ValueName(LayoutKey::OnClick, static_cast<std::uint32_t>(r->onClick))));
  return lines;
}

void ResEdit_DrawRecordInfo(SceneObject* window, const LayoutRecord* record) {
  if (window == nullptr) return;
  std::int32_t rx = 0, ry = 0, w = 0, h = 0;
  Menu_GetRect(window, &rx, &ry, &w, &h);
  const std::int32_t x = window->x, y = window->y;
  std::int32_t line = 0;
  // Lines are 18 pixels apart, the first 1 pixel below the window's top, so the third starts at y
  // + 37.
  for (const std::string& text : ResEdit_RecordInfoLines(record))
    Text_DrawFaded(1, 0, x + 1, y + 1 + 18 * line++, text.c_str(), window->plane, 0, x, y, x + w, y + h,
                   kEditorTextColour, 16);
}

// The value -1 is the draw pass and must return before Menu_RunWindow, which handles the other
// values.
void ResourceEditLoop(SceneObject* window, std::int32_t flags) {
  if (window == nullptr) return;
  if (flags == -1) {
    if (const LayoutRecord* selection = Layout_GetSelection()) ResEdit_DrawRecordInfo(window, selection);
    return;
  }
  // The window's life states as every menu window runs them; it has no keys of its own, and a
  // click on one of its buttons only needs the window active again.
  static const WindowOps kEditorOps{.onKey = [](SceneObject*) {}};
  Menu_RunWindow(window, flags, kEditorOps);
}

void ResourceControlLoop(SceneObject* element, std::int32_t event, std::int32_t id) {
  if (event != ElementEvent_Click) return;
  if (id == kLayoutEditorClose) {
    // Only moves the life state one step on; the window's own loop does the rest.
    if (SceneObject* window = Obj_GetParent(element)) ++ElementView(window).lifeState();
  } else if (id == kLayoutEditorReload) {
    // Only a positive result stops the program's run. With -1 the file could not be opened and the
    // old layouts stay in use.
    if (ResEdit_LoadFile() > 0) ResEdit_StopForIdSetError();
  } else if (id == kLayoutEditorSave) {
    ResEdit_SaveFile(kEditorSavePath);
  }
}

SceneObject* ResEdit_OpenEditor() {
  // Null is also the answer when the editor is already open, so a caller can't take it as a
  // failure.
  if (SceneObject* open = Obj_FromHandle(g_editor); open != nullptr && Layout_FindWindow(open) != nullptr) return nullptr;
  if (ResEdit_FindClass(kEditorClass) == nullptr) return nullptr;
  SceneObject* window = ResEdit_CreateWindow(kEditorClass, nullptr);
  g_editor = window ? Obj_GetHandle(window) : 0;
  return window;
}
