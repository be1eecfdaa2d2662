// The resource layout file: records, value-name tables, reader and writer (see layout_file.h).

#include "client/forms/layout_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/upper_hooks.h"
#include "client/forms/id_sets.h"
#include "client/forms/layout_windows.h"
#include "client/forms/text_files.h"
#include "client/tables/text_tables.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/shared_file.h"
#include "engine/platform/os/text.h"

namespace {

// Turns the layout text into linked records and back, and answers lookups by class name, control
// ID and value name. LayoutParseInto feeds each line to LayoutKeyLine, which fills a working
// record; LayoutAdd copies that record to the heap when its block ends. The finished list is built
// apart from the one in use, and LayoutReplace swaps it in only after parsing is done. Records
// then keep their addresses until the next replacement, which frees them, so pointers handed out
// by the lookups must not be kept across a load.
constexpr const char* kLayoutSource = "client/forms/layout_file.cpp";
constexpr const char* kLayoutPath = "data\\resource_edit.ini";

struct NamedValue {
  const char* name;
  std::uint32_t value;
};

constexpr NamedValue kStyleNames[] = {{"RBSTYLE_WIDTH_HEIGHT", RBSTYLE_WIDTH_HEIGHT}, {"RBSTYLE_SHAPE", RBSTYLE_SHAPE}};
constexpr NamedValue kAttribNames[] = {{"RBATTRIB_SHOW_WORKRANGE", RBATTRIB_SHOW_WORKRANGE},
                                       {"RBATTRIB_CLEAR_MOUSEVAL", RBATTRIB_CLEAR_MOUSEVAL},
                                       {"RBATTRIB_SHOW_TITLE", RBATTRIB_SHOW_TITLE},
                                       {"RBATTRIB_AUTO_ONDRAW", RBATTRIB_AUTO_ONDRAW}};
// These values are kinds numbered 1 to 6, not separate bits, so they have to be compared whole. A
// bit test of 3 would also match the names for 1, 2, 5 and 6.
constexpr NamedValue kCustomNames[] = {{"CUSTOM_BUTTON", CUSTOM_BUTTON}, {"CUSTOM_CHECKBOX", CUSTOM_CHECKBOX},
                                       {"CUSTOM_DROPBOX", CUSTOM_DROPBOX}, {"CUSTOM_STATIC", CUSTOM_STATIC},
                                       {"CUSTOM_COMBO", CUSTOM_COMBO},     {"CUSTOM_COMBO_CHILD", CUSTOM_COMBO_CHILD}};
constexpr NamedValue kParamNames[] = {{"PARAM_ONLY_SKILL", PARAM_ONLY_SKILL},
                                      {"PARAM_ONLY_ITEM", PARAM_ONLY_ITEM},
                                      {"PARAM_ONLY_GEN_MAGIC", PARAM_ONLY_GEN_MAGIC},
                                      {"PARAM_ONLY_SUPER", PARAM_ONLY_SUPER},
                                      {"PARAM_ONLY_KEY", PARAM_ONLY_KEY}};
constexpr NamedValue kFontNames[] = {
    {"fontBIG", 0}, {"fontSMALL", 1}, {"fontSMALL12", 2}, {"fontBIG2", 3}, {"fontBIG3", 4}};
constexpr NamedValue kColorNames[] = {{"clrFONT_BLACK", 0},  {"clrFONT_WHITE", 1}, {"clrFONT_RED", 2},
                                      {"clrFONT_GREEN", 3},  {"clrFONT_PURPLE", 4}, {"clrFONT_YELLOW", 5},
                                      {"clrFONT_ORANGE", 6}, {"clrFONT_SKY", 7},   {"clrFONT_BLUE", 8},
                                      {"clrFONT_BLACK2", 9}};
// The bound functions: the value is the index + 1 of the function tables below.
constexpr NamedValue kOnMainNames[] = {{"ResourceEditLoop", 1}, {"CB_GA_Menu", 2}, {"ResourceControlLoop", 3}};
constexpr NamedValue kOnCreateNames[] = {{"GameAssistant_OnCreatePage1", 1},
                                         {"GameAssistant_OnCreatePage2", 2},
                                         {"GameAssistant_OnCreatePage3", 3},
                                         {"GameAssistant_OnCreatePage4", 4},
                                         {"GameAssistant_OnCreatePage5", 5}};
constexpr NamedValue kOnClickNames[] = {{"GameAssistant_OnClickPage1", 1},
                                        {"GameAssistant_OnClickPage2", 2},
                                        {"GameAssistant_OnClickPage3", 3},
                                        {"GameAssistant_OnClickPage4", 4},
                                        {"GameAssistant_OnClickPage5", 5}};

struct MainFunction {
  LayoutWindowFn window;
  LayoutElementFn element;
};
// Each row fills at most one of the two shapes. Row 2 is empty because ResEdit_WindowMain takes
// that function from the hooks.
const MainFunction kMainFunctions[] = {
    {&ResourceEditLoop, nullptr}, {nullptr, nullptr}, {nullptr, &ResourceControlLoop}};

struct NameTable {
  const NamedValue* begin;
  std::size_t count;
  bool joined;  // several names joined by "|"
};

template <std::size_t N>
constexpr NameTable LayoutNameTable(const NamedValue (&t)[N], bool joined) {
  return NameTable{t, N, joined};
}

// The joined flag decides whether "|" splits the text for this key. A key outside the enum gets an
// empty table, in which no lookup finds a name.
NameTable TableOf(LayoutKey key) {
  switch (key) {
    case LayoutKey::Style: return LayoutNameTable(kStyleNames, true);
    case LayoutKey::Attrib: return LayoutNameTable(kAttribNames, true);
    case LayoutKey::Custom: return LayoutNameTable(kCustomNames, true);
    case LayoutKey::Param: return LayoutNameTable(kParamNames, true);
    case LayoutKey::Font: return LayoutNameTable(kFontNames, false);
    case LayoutKey::Color: return LayoutNameTable(kColorNames, false);
    case LayoutKey::OnMain: return LayoutNameTable(kOnMainNames, false);
    case LayoutKey::OnCreate: return LayoutNameTable(kOnCreateNames, false);
    case LayoutKey::OnClick: return LayoutNameTable(kOnClickNames, false);
  }
  return NameTable{nullptr, 0, false};
}

// The name may end at a "|" instead of a terminator, so its length is passed in. Comparing lengths
// first keeps CUSTOM_COMBO from matching CUSTOM_COMBO_CHILD.
const NamedValue* FindName(const NameTable& t, const char* name, std::size_t length) {
  for (std::size_t i = 0; i < t.count; ++i)
    if (std::strlen(t.begin[i].name) == length && std::strncmp(t.begin[i].name, name, length) == 0) return &t.begin[i];
  return nullptr;
}

// ---- the loaded list ----

struct LayoutList {
  // Records are held by pointer so that growing or moving the vector leaves their addresses, and
  // with them the next chains and the windows list, valid.
  std::vector<std::unique_ptr<LayoutRecord>> records;  // owns every record
  std::vector<LayoutRecord*> windows;                  // in file order
};

LayoutList& Loaded() {
  static LayoutList list;
  return list;
}

// Leading decimal digits after an optional minus sign; anything else reads as 0. Wraps as a
// 32-bit number does instead of overflowing.
std::int32_t LayoutNumber(const char* p) {
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  // Unsigned arithmetic makes both the overflow and the negation well defined: "-5" becomes 0 - 5
  // and converts to -5. Blanks are not skipped, so " 5" reads as 0.
  std::uint32_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<std::uint32_t>(*p++ - '0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// A text key: `limit` bytes or more is reported; longer than `limit` is cut (cut) or not stored.
void LayoutText(char* field, const char* value, bool cut) {
  const std::size_t length = std::strlen(value);
  // The field holds 128 characters plus the terminator. A text of exactly 128 is reported but
  // still stored whole; at 129 a title keeps its former value, while Shape and Param2 keep the
  // first 128 characters.
  if (length >= kLayoutTextMax) RESEDIT_ASSERT_HERE(kLayoutSource);
  if (length > kLayoutTextMax && !cut) return;
  const std::size_t n = length > kLayoutTextMax ? kLayoutTextMax : length;
  std::memcpy(field, value, n);
  field[n] = 0;
}

void LayoutId(LayoutRecord& r, const char* value) {
  // Clearing the whole field first gives a name its terminator, even at the full 64 characters,
  // and leaves no rest of an earlier ID behind a number.
  std::memset(r.id, 0, sizeof r.id);
  // A leading digit makes the ID a number, stored as four raw bytes that ResEdit_RecordId reads
  // back. "ID=0" therefore counts as no ID, and LayoutAdd drops the record.
  if (*value >= '0' && *value <= '9') {
    const std::uint32_t id = static_cast<std::uint32_t>(LayoutNumber(value));
    std::memcpy(r.id, &id, sizeof id);
    return;
  }
  const std::size_t length = std::strlen(value);
  if (length >= kLayoutNameMax) RESEDIT_ASSERT_HERE(kLayoutSource);
  std::memcpy(r.id, value, length > kLayoutNameMax ? kLayoutNameMax : length);
}

std::uint32_t LayoutColour(const char* value) {
  if (std::strncmp(value, "RGB(", 4) == 0) {
    const char* p = value + 4;
    std::uint32_t part[3] = {};
    for (std::uint32_t& v : part) {
      // Each part is reduced to one byte, so 300 becomes 44. "RGB(255,128,0)" gives 255 + 128 *
      // 256 = 33023.
      v = static_cast<std::uint32_t>(LayoutNumber(p)) % 256u;
      const char* comma = std::strchr(p, ',');
      // With no comma left, p moves to the terminator, so missing parts read as 0.
      p = comma ? comma + 1 : p + std::strlen(p);
    }
    return part[0] + part[1] * 256u + part[2] * 65536u;
  }
  return ResEdit_ValueOfNames(LayoutKey::Color, value);
}

void LayoutChildren(LayoutRecord& r, const char* value) {
  std::memset(r.child, 0, sizeof r.child);
  std::int32_t count = 0;
  const char* p = value;
  while (*p != 0) {
    if (count == kLayoutChildMax) {
      // One more than the maximum marks a thirteenth entry, which is not stored. The report below
      // already comes at twelve entries.
      count = kLayoutChildMax + 1;
      break;
    }
    r.child[count++] = static_cast<std::uint32_t>(LayoutNumber(p));
    const char* comma = std::strchr(p, ',');
    if (comma == nullptr) break;
    p = comma + 1;
  }
  if (count >= kLayoutChildMax) RESEDIT_ASSERT_HERE(kLayoutSource);
}

void LayoutFunction(std::int32_t& field, LayoutKey key, const char* value, bool report) {
  // The writer puts out "OnMain=" for a record without a function, so an empty value must pass
  // without a report and leave the field as it is.
  if (*value == 0) return;
  bool known = false;
  field = static_cast<std::int32_t>(ResEdit_ValueOfNames(key, value, &known));
  // An unknown name leaves 0 in the field, which binds nothing. Only OnMain asks for a report;
  // OnCreate and OnClick pass over unknown names silently.
  if (!known && report) RESEDIT_ASSERT_HERE(kLayoutSource);
}

void LayoutKeyLine(LayoutRecord& r, const char* line) {
  // The position in this list is the case number in the switch below, so a new key goes at the
  // end, with the loop bound raised to match.
  static const char* const kKeys[] = {"Title",  "ID",       "Style",   "Attrib",  "X",      "Y",     "Width",
                                      "Height", "Shape",    "ShapeNumber", "OnMain", "Color", "Custom", "Font",
                                      "OnCreate", "OnClick", "Parent",  "Param",   "Param2", "Child"};
  std::int32_t key = -1;
  const char* value = nullptr;
  for (std::int32_t i = 0; i < 20; ++i) {
    const std::size_t n = std::strlen(kKeys[i]);
    // Requiring "=" right after the key tells "Param" from "Param2" and "Shape" from
    // "ShapeNumber". Keys are case-sensitive, and a line with an unlisted key, such as Plane, is
    // skipped.
    if (std::strncmp(line, kKeys[i], n) == 0 && line[n] == '=') {
      key = i;
      value = line + n + 1;
      break;
    }
  }
  switch (key) {
    case 0: LayoutText(r.title, value, false); break;
    case 1: LayoutId(r, value); break;
    // Flags are ORed in, so a second Style line in the same block adds to the first instead of
    // replacing it. Attrib, Custom and Param work alike.
    case 2: r.style |= ResEdit_ValueOfNames(LayoutKey::Style, value); break;
    case 3: r.attrib |= ResEdit_ValueOfNames(LayoutKey::Attrib, value); break;
    case 4: r.x = LayoutNumber(value); break;
    case 5: r.y = LayoutNumber(value); break;
    case 6: r.width = LayoutNumber(value); break;
    case 7: r.height = LayoutNumber(value); break;
    case 8: LayoutText(r.shape, value, true); break;
    case 9: r.shapeNumber = LayoutNumber(value); break;
    case 10: LayoutFunction(r.onMain, LayoutKey::OnMain, value, true); break;
    case 11: r.color = LayoutColour(value); break;
    case 12: r.custom |= ResEdit_ValueOfNames(LayoutKey::Custom, value); break;
    case 13: r.font = static_cast<std::int32_t>(ResEdit_ValueOfNames(LayoutKey::Font, value)); break;
    case 14: LayoutFunction(r.onCreate, LayoutKey::OnCreate, value, false); break;
    case 15: LayoutFunction(r.onClick, LayoutKey::OnClick, value, false); break;
    case 16: r.parent = static_cast<std::uint32_t>(LayoutNumber(value)); break;
    case 17: r.param |= ResEdit_ValueOfNames(LayoutKey::Param, value); break;
    case 18: LayoutText(r.param2, value, true); break;
    case 19: LayoutChildren(r, value); break;
    default: break;
  }
}

// Resolves "*20900" to the name text number 20900, or to an empty text when there is none. The
// result goes into titleText, so title keeps the "*" form for the writer.
void LayoutTitleText(LayoutRecord& r) {
  const char* text = r.title;
  if (r.title[0] == '*') {
    text = Text_GetName(LayoutNumber(r.title + 1));
    if (text == nullptr) text = "";
  }
  std::snprintf(r.titleText, sizeof r.titleText, "%s", text);
}

// Adds the working record to the list being built (a record without ID is dropped).
void LayoutAdd(LayoutList& list, LayoutRecord& working, LayoutRecord* window) {
  if (ResEdit_RecordId(working) == 0) return;
  // Without the matching style bit, shape and size don't count and are cleared here, after the
  // whole block was read, since Style may come after them. A later save writes the cleared values.
  if ((working.style & RBSTYLE_SHAPE) == 0) {
    working.shape[0] = 0;
    working.shapeNumber = 0;
  }
  if ((working.style & RBSTYLE_WIDTH_HEIGHT) == 0) working.width = working.height = 0;
  auto copy = std::make_unique<LayoutRecord>(working);
  if (window != nullptr) copy->next = nullptr;  // a window keeps its chain of controls
  LayoutTitleText(*copy);
  LayoutRecord* added = copy.get();
  // A window's list holds only its chain of controls, in order: the record added last is the
  // chain's end (no walk along the chain, which made a file of many controls quadratic).
  LayoutRecord* last = window != nullptr && !list.records.empty() ? list.records.back().get() : nullptr;
  // The move hands over ownership, so the raw pointer in added was taken before it.
  list.records.push_back(std::move(copy));
  if (window == nullptr) {
    list.windows.push_back(added);
    return;
  }
  (last != nullptr ? last->next : window->next) = added;
}

void LayoutParseInto(LayoutList& list, char* text) {
  // The window record collects its controls while the file is read; it joins the list (and its
  // controls the list's storage) when the block ends.
  LayoutRecord window, control;
  // A list of its own for the current window's controls: LayoutAdd finds the end of the chain in
  // its last entry, and the controls can be dropped together with a window that has no ID.
  LayoutList controls;
  enum { kWindow, kControl, kIgnore } state = kWindow;
  const auto finishControl = [&] {
    LayoutAdd(controls, control, &window);
    control = LayoutRecord{};
  };
  const auto finishWindow = [&] {
    // The last control is still open here and must join the chain before the window is copied.
    finishControl();
    if (ResEdit_RecordId(window) != 0) {
      LayoutAdd(list, window, nullptr);
      // Moving the owning pointers doesn't move the records, so the chain built above stays
      // intact.
      for (auto& r : controls.records) list.records.push_back(std::move(r));
    }
    controls.records.clear();
    // Also resets next, which would otherwise link the following window to this one's controls.
    window = LayoutRecord{};
  };
  char* cursor = text;
  while (const char* line = Form_NextTextLine(&cursor)) {
    if (line[0] == 0 || line[0] == '#') continue;
    if (line[0] == '[') {
      if (std::strcmp(line, "[CLASS]") == 0) {
        // At the first "[CLASS]" both working records are normally still empty; without an ID
        // nothing is added.
        finishWindow();
        state = kWindow;
      } else if (std::strcmp(line, "[BASE]") == 0) {
        finishControl();
        state = kControl;
      } else {
        // An unknown section is skipped up to the next known header. The record begun before it
        // stays open and is finished by that header or at the end of the text.
        state = kIgnore;
      }
      continue;
    }
    if (state == kWindow) LayoutKeyLine(window, line);
    if (state == kControl) LayoutKeyLine(control, line);
  }
  // No header follows the last block, so it is closed here.
  finishWindow();
}

void LayoutReplace(LayoutList&& fresh) {
  LayoutList& list = Loaded();
  // Must come before the assignment, which frees the old records: during this call both the old
  // and the new ones exist. The selection is cleared afterwards because it may point to an old
  // record.
  Layout_RefreshOpenWindows(fresh.windows);
  list = std::move(fresh);
  Layout_ClearSelection();
}

void LayoutWriteRecord(std::string& out, const LayoutRecord& r) {
  char line[512];
  // Large enough for the longest child list: "Child=" with twelve ten-digit numbers and eleven
  // commas is 137 characters.
  char names[256];
  const auto put = [&](const char* format, auto... args) {
    std::snprintf(line, sizeof line, format, args...);
    out += line;
    out += "\r\n";
  };
  put("Title=%s", r.title);
  if (ResEdit_IsClassRecord(r))
    put("ID=%s", r.id);
  else
    put("ID=%u", ResEdit_RecordId(r));
  ResEdit_BitNames(LayoutKey::Style, r.style, names, sizeof names);
  put("Style=%s", names);
  ResEdit_BitNames(LayoutKey::Attrib, r.attrib, names, sizeof names);
  put("Attrib=%s", names);
  put("X=%d", r.x);
  put("Y=%d", r.y);
  put("Width=%d", r.width);
  put("Height=%d", r.height);
  put("Shape=%s", r.shape);
  put("ShapeNumber=%u", static_cast<std::uint32_t>(r.shapeNumber));
  put("Plane=%u", r.plane);
  // Values 0 to 9 are palette indexes and are written by name; larger ones are packed colours,
  // split with red in the low byte.
  if (r.color > 9)
    put("Color=RGB(%u,%u,%u)", r.color & 0xFFu, (r.color >> 8) & 0xFFu, (r.color >> 16) & 0xFFu);
  else
    put("Color=%s", ResEdit_ValueName(LayoutKey::Color, r.color));
  put("Font=%s", ResEdit_ValueName(LayoutKey::Font, static_cast<std::uint32_t>(r.font)));
  // Written by exact value, unlike Style, Attrib and Param, because Custom values are kinds and
  // not bits.
  put("Custom=%s", ResEdit_ValueName(LayoutKey::Custom, r.custom));
  put("Parent=%u", r.parent);
  ResEdit_FormatChildLine(r, names, sizeof names);
  // The formatted text already begins with "Child=".
  put("%s", names);
  ResEdit_BitNames(LayoutKey::Param, r.param, names, sizeof names);
  put("Param=%s", names);
  put("Param2=%s", r.param2);
  put("OnMain=%s", ResEdit_ValueName(LayoutKey::OnMain, static_cast<std::uint32_t>(r.onMain)));
  put("OnCreate=%s", ResEdit_ValueName(LayoutKey::OnCreate, static_cast<std::uint32_t>(r.onCreate)));
  put("OnClick=%s", ResEdit_ValueName(LayoutKey::OnClick, static_cast<std::uint32_t>(r.onClick)));
  out += "\r\n";
}

}  // namespace

std::uint32_t ResEdit_RecordId(const LayoutRecord& record) {
  std::uint32_t id = 0;
  // Copies the bytes because id is a char array with no alignment for a 32-bit read. For a class
  // name the result is its first four characters, which is not 0, so a named window counts as
  // having an ID.
  std::memcpy(&id, record.id, sizeof id);
  return id;
}

bool ResEdit_IsClassRecord(const LayoutRecord& record) { return std::strncmp(record.id, "CLASS", 5) == 0; }

std::uint32_t ResEdit_ValueOfNames(LayoutKey key, const char* names, bool* known) {
  const NameTable t = TableOf(key);
  if (known != nullptr) *known = true;
  if (names == nullptr) return 0;
  std::uint32_t value = 0;
  const char* p = names;
  // Takes one name per pass, at most 64. "RBSTYLE_WIDTH_HEIGHT|RBSTYLE_SHAPE" gives 1 | 2 = 3.
  // Blanks around "|" are not trimmed and make the name unknown, as an empty name is.
  for (std::int32_t n = 0; n < 64; ++n) {
    const char* bar = t.joined ? std::strchr(p, '|') : nullptr;
    const std::size_t length = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
    if (const NamedValue* found = FindName(t, p, length))
      value |= found->value;
    else if (known != nullptr)
      *known = false;
    if (bar == nullptr) break;
    p = bar + 1;
  }
  return value;
}

const char* ResEdit_ValueName(LayoutKey key, std::uint32_t value) {
  const NameTable t = TableOf(key);
  for (std::size_t i = 0; i < t.count; ++i)
    if (t.begin[i].value == value) return t.begin[i].name;
  return "";
}

void ResEdit_BitNames(LayoutKey key, std::uint32_t value, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return;
  out[0] = 0;
  const NameTable t = TableOf(key);
  std::string joined;
  for (std::size_t i = 0; i < t.count; ++i) {
    // Fits only tables whose values are single bits: 5 for Attrib gives
    // "RBATTRIB_SHOW_WORKRANGE|RBATTRIB_SHOW_TITLE". Bits without a name are left out.
    if ((value & t.begin[i].value) == 0) continue;
    if (!joined.empty()) joined += '|';
    joined += t.begin[i].name;
  }
  std::snprintf(out, size, "%s", joined.c_str());
}

LayoutWindowFn ResEdit_WindowMain(std::int32_t onMain) {
  // The assistant's menu (2) is a row of the start-up's hooks.
  if (onMain == 2) return g_UpperHooks.assistantMenu;
  return onMain >= 1 && onMain <= 3 ? kMainFunctions[onMain - 1].window : nullptr;
}

LayoutElementFn ResEdit_ElementMain(std::int32_t onMain) {
  return onMain >= 1 && onMain <= 3 ? kMainFunctions[onMain - 1].element : nullptr;
}

LayoutControlFn ResEdit_ControlCallback(LayoutKey key, std::int32_t index) {
  // Index 0 means no function is bound; pages 1 to 5 map to hook entries 0 to 4.
  if (index < 1 || index > 5) return nullptr;
  if (key == LayoutKey::OnCreate) return g_UpperHooks.assistantPageCreate[index - 1];
  if (key == LayoutKey::OnClick) return g_UpperHooks.assistantPageClick[index - 1];
  return nullptr;
}

void ResEdit_ParseLayouts(const char* text) {
  // A null text is parsed as an empty one, which replaces the loaded list with an empty list.
  std::string copy = text ? text : "";
  LayoutList fresh;
  LayoutParseInto(fresh, copy.data());
  LayoutReplace(std::move(fresh));
}

std::int32_t ResEdit_LoadFile() {
  char* text = Form_LoadTextFile(kLayoutPath);
  // Leaves before anything is replaced, so the loaded layouts stay usable.
  if (text == nullptr) return -1;
  LayoutList fresh;
  LayoutParseInto(fresh, text);
  // The records hold their texts in arrays of their own, so the buffer can go before the list is
  // put to use.
  Form_FreeTextFile(text);
  LayoutReplace(std::move(fresh));
  return ResEdit_LoadIdSets();
}

std::int32_t ResEdit_SaveFile(const char* path) {
  if (path == nullptr) {
    RESEDIT_ASSERT_HERE(kLayoutSource);
    return 0;
  }
  std::string out;
  // Rebuilds the file from the records alone: comment lines, unknown sections and dropped records
  // of the file that was read do not come back.
  for (const LayoutRecord* w : Loaded().windows) {
    out += "[CLASS]\r\n";
    LayoutWriteRecord(out, *w);
    for (const LayoutRecord* c = w->next; c != nullptr; c = c->next) {
      out += "[BASE]\r\n";
      LayoutWriteRecord(out, *c);
    }
  }
  // Written whole beside the old file and renamed over it: a failed save keeps the old layout.
  const std::string target(path);
  if (!os::WriteFileReplacing(target, target + ".tmp", out)) {
    RESEDIT_ASSERT_HERE(kLayoutSource);
    return 0;
  }
  return 1;
}

const LayoutRecord* ResEdit_FirstWindow() {
  const LayoutList& list = Loaded();
  return list.windows.empty() ? nullptr : list.windows.front();
}

const LayoutRecord* ResEdit_NextWindow(const LayoutRecord* window) {
  const LayoutList& list = Loaded();
  // Written as i + 1 < size because size() - 1 would wrap around on an empty list. The last
  // window, an unknown one and null all give null.
  for (std::size_t i = 0; i + 1 < list.windows.size(); ++i)
    if (list.windows[i] == window) return list.windows[i + 1];
  return nullptr;
}

const LayoutRecord* ResEdit_FindClass(const char* name) {
  if (name == nullptr) return nullptr;
  // When two windows share a name, the first in file order is found.
  for (const LayoutRecord* w : Loaded().windows)
    if (strncasecmp(w->id, name, sizeof w->id) == 0) return w;
  return nullptr;
}

const LayoutRecord* ResEdit_FindControlRecord(const LayoutRecord* window, std::uint32_t id) {
  for (const LayoutRecord* c = window ? window->next : nullptr; c != nullptr; c = c->next)
    if (ResEdit_RecordId(*c) == id) return c;
  return nullptr;
}

std::uint32_t ResEdit_ColourTo565(std::uint32_t color) {
  // Below 10 the value is a palette index and passes through. Otherwise red moves from the low
  // byte to the top five bits: 33023 (255,128,0) gives 31 << 11 plus 32 << 5, which is 64512.
  if (color < 10) return color;
  const std::uint32_t r = color & 0xFFu, g = (color >> 8) & 0xFFu, b = (color >> 16) & 0xFFu;
  return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

void ResEdit_Assert(const char* path, std::uint32_t line) {
  // Converted once, on the first report, and kept for later ones.
  static const std::string format = os::Big5("程式發生必要的錯誤!\nFILE=%s\nLINE=%u");
  char text[512];
  std::snprintf(text, sizeof text, format.c_str(), path ? path : "", line);
  Plat_MessageBox(text, "ASSERT", mb::kIconError);
}

void ResEdit_FormatChildLine(const LayoutRecord& record, char* out, std::size_t size) {
  std::string line = "Child=";
  // The first 0 ends the list, as unused entries are 0. Children 1101 and 1102 give
  // "Child=1101,1102"; a record without children gives just "Child=".
  for (std::int32_t i = 0; i < kLayoutChildMax && record.child[i] != 0; ++i) {
    if (i > 0) line += ',';
    line += std::to_string(record.child[i]);
  }
  if (out != nullptr && size > 0) std::snprintf(out, size, "%s", line.c_str());
}
