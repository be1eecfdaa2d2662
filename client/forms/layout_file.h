#pragma once
// The resource layout file (data\resource_edit.ini): windows that are described instead of
// built in code. One "[CLASS]" block per window and one "[BASE]" block per control of that
// window follow each other, each a list of Key=Value lines (no blank before the "="):
//
//   [CLASS]
//   ID=CLASSID_GAMEASSISTANTPAGE1
//   Style=RBSTYLE_WIDTH_HEIGHT
//   Width=400
//   Height=300
//   OnMain=CB_GA_Menu
//   OnCreate=GameAssistant_OnCreatePage1
//
//   [BASE]
//   ID=1101
//   Title=*20900
//   X=20
//   Y=40
//   Custom=CUSTOM_CHECKBOX
//
// The reader keeps the records as a list of windows, each with its chain of control records;
// the writer puts the same list back in the same form (with a Plane line the reader skips).
// Flag and kind values are written by name through bidirectional tables; the functions a record
// names (OnMain, OnCreate, OnClick) are bound through fixed name tables, never looked up as
// symbols. Layout errors show an "ASSERT" box and reading goes on. Main thread only.

#include <cstddef>
#include <cstdint>

struct SceneObject;
struct LayoutControl;

// Style, Attrib, Custom and Param values.
enum : std::uint32_t {
  RBSTYLE_WIDTH_HEIGHT = 1,
  RBSTYLE_SHAPE = 2,
  RBATTRIB_SHOW_WORKRANGE = 1,
  RBATTRIB_CLEAR_MOUSEVAL = 2,
  RBATTRIB_SHOW_TITLE = 4,
  RBATTRIB_AUTO_ONDRAW = 8,
  CUSTOM_BUTTON = 1,
  CUSTOM_CHECKBOX = 2,
  CUSTOM_DROPBOX = 3,
  CUSTOM_STATIC = 4,
  CUSTOM_COMBO = 5,
  CUSTOM_COMBO_CHILD = 6,
  PARAM_ONLY_SKILL = 1,
  PARAM_ONLY_ITEM = 2,
  PARAM_ONLY_GEN_MAGIC = 4,
  PARAM_ONLY_SUPER = 8,
  PARAM_ONLY_KEY = 0x10,
};

inline constexpr std::size_t kLayoutNameMax = 64;   // a window's ID name
inline constexpr std::size_t kLayoutTextMax = 128;  // Title, Shape, Param2
inline constexpr std::int32_t kLayoutChildMax = 12;
inline constexpr std::int32_t kLayoutDefaultPlane = 396;

// A record's bound functions are indexes into the fixed tables (0 = none).
using LayoutWindowFn = void (*)(SceneObject* window, std::int32_t flags);
using LayoutElementFn = void (*)(SceneObject* element, std::int32_t event, std::int32_t id);
using LayoutControlFn = void (*)(LayoutControl* control);

struct LayoutRecord {
  char id[kLayoutNameMax + 1] = {};  // a u32 number in the first word (controls) or a name (windows)
  char title[kLayoutTextMax + 1] = {};
  std::int32_t x = 0, y = 0, width = 0, height = 0, shapeNumber = 0;
  char shape[kLayoutTextMax + 1] = {};
  std::uint32_t style = 0, attrib = 0;
  std::uint32_t plane = 0;  // 0: the default plane; never read from the file
  std::uint32_t color = 0;  // palette index 0..9, or r + g * 256 + b * 65536
  std::int32_t font = 0;
  std::uint32_t custom = 0;
  std::uint32_t param = 0;
  char param2[kLayoutTextMax + 1] = {};
  std::uint32_t parent = 0;
  std::uint32_t child[kLayoutChildMax] = {};
  std::int32_t onMain = 0, onCreate = 0, onClick = 0;
  LayoutRecord* next = nullptr;  // window: its first control; control: the next of its window
  char titleText[kLayoutTextMax + 1] = {};  // Title, or the name text of "*<number>"
};

// The numeric ID (the first word; 0 = no ID) and whether the ID is a window's class name.
std::uint32_t ResEdit_RecordId(const LayoutRecord& record);
bool ResEdit_IsClassRecord(const LayoutRecord& record);

// The value-name tables, by key.
enum class LayoutKey : std::int32_t { Style, Attrib, Custom, Param, Font, Color, OnMain, OnCreate, OnClick };
// The ORed values of names joined by "|" (Style, Attrib, Custom, Param) or the one name's value
// (the others); unknown names add nothing. *known (optional) is false when a name was unknown.
std::uint32_t ResEdit_ValueOfNames(LayoutKey key, const char* names, bool* known = nullptr);
// The name whose value equals `value` ("" when none).
const char* ResEdit_ValueName(LayoutKey key, std::uint32_t value);
// The names of the set bits joined by "|" into out ("" when none); out holds size bytes.
void ResEdit_BitNames(LayoutKey key, std::uint32_t value, char* out, std::size_t size);

// The functions behind the bound names (null when the index binds none or another shape).
LayoutWindowFn ResEdit_WindowMain(std::int32_t onMain);
LayoutElementFn ResEdit_ElementMain(std::int32_t onMain);
LayoutControlFn ResEdit_ControlCallback(LayoutKey key, std::int32_t index);

// Reads the file: -1 when it cannot be opened (the list stays, the id sets are not read);
// otherwise replaces the list, refreshes open layout windows and reads the id sets, returning
// ResEdit_LoadIdSets's result (1: an id-set error the caller must stop on).
std::int32_t ResEdit_LoadFile();
// The same from a text in memory (a copy is parsed); the id sets are left alone.
void ResEdit_ParseLayouts(const char* text);
// Writes the list to path; a file that cannot be created is reported and nothing is written.
// 1 written, 0 not.
std::int32_t ResEdit_SaveFile(const char* path);
// The loaded list: the first window record (windows in file order; use ResEdit_NextWindow).
const LayoutRecord* ResEdit_FirstWindow();
const LayoutRecord* ResEdit_NextWindow(const LayoutRecord* window);
// The window record named `name` (case-insensitive), null when none.
const LayoutRecord* ResEdit_FindClass(const char* name);
const LayoutRecord* ResEdit_FindControlRecord(const LayoutRecord* window, std::uint32_t id);
// Palette indexes (below 10) stay; a packed colour becomes RGB565.
std::uint32_t ResEdit_ColourTo565(std::uint32_t color);
// The "ASSERT" box naming the source file and line of a failed check; returns when closed.
void ResEdit_Assert(const char* path, std::uint32_t line);
#define RESEDIT_ASSERT_HERE(file) ResEdit_Assert(file, static_cast<std::uint32_t>(__LINE__))

// The form of a record's key lines the writer uses for "Child=" (the editor shows it too).
void ResEdit_FormatChildLine(const LayoutRecord& record, char* out, std::size_t size);
