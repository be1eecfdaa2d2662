#pragma once
// The help data files and the help line wrapper.
//
// `Data\helpex.txt` holds what the help browser shows: pages of buttons, the records a button
// opens, their menus, the items of a menu (with PLUG entries, one of which may name a destination
// "to:stage,x,y") and the texts of an item, all linked by text ids. It is read into the one
// `HelpData` the first time the browser opens (`Help_LoadFile`; a missing file is not tried again).
// `Data\taibai.txt` holds boxes of weighted item entries and tables of weighted boxes for the
// prize-draw wheel (`Taibai_LoadFile`). Both are sectioned texts (text_files.h): a header line,
// then "KEY = value" lines.
//
// `Help_WrapText` cuts a text into display lines of a width in bytes: "#" breaks a line, "@" and
// the byte after it set the colour (carried to the next line, not counted in the width), a Big5
// character is never split. The text ends at its NUL: a last lead byte or "@" whose partner would
// be the NUL is dropped.
//
// The readers also read from memory (`Help_ReadText`, `Taibai_ReadText`) for tests and the fuzz
// target. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct HelpPage {
  std::string name;
  std::vector<std::string> buttons;
};
struct HelpButton {
  std::string id, name, open;
};
struct HelpOpen {
  std::string id, name;
  std::vector<std::string> menus;
};
struct HelpMenu {
  std::string id, name;
  std::vector<std::string> items;
};
struct HelpItem {
  std::string id, name;
  std::vector<std::string> plugs;
  std::vector<std::string> texts;
};
struct HelpText {
  std::string id, name, tip;
};

struct HelpData {
  std::vector<HelpPage> pages;
  std::vector<HelpButton> buttons;
  std::vector<HelpOpen> opens;
  std::vector<HelpMenu> menus;
  std::vector<HelpItem> items;
  std::vector<HelpText> texts;
};

// The process's help data (empty until Help_LoadFile found the file).
HelpData& Form_GetHelpData();
// Reads Data\helpex.txt into the help data; only the first call of the run does anything.
void Help_LoadFile();
// Appends the records of a NUL-terminated helpex text (changed while read, as the line splitter
// does) to data.
void Help_ReadText(HelpData& data, char* text);
// Empties the help data and forgets that the file was read (tests).
void Help_ResetData();

// The first record of the kind whose ID equals id regardless of ASCII case; null when none does
// (or id is null).
const HelpButton* Help_FindButton(const char* id);
const HelpOpen* Help_FindOpen(const char* id);
const HelpMenu* Help_FindMenu(const char* id);
const HelpItem* Help_FindItem(const char* id);
const HelpText* Help_FindText(const char* id);

// A PLUG entry's destination. Only the first kHelpPlugScan - 1 bytes of an entry are examined.
inline constexpr std::size_t kHelpPlugScan = 1024;
struct HelpDestination {
  std::uint32_t stage = 0, x = 0, y = 0;
};
enum class HelpPlugResult {
  kNone,        // no "to:" in the entry: the next entry is examined
  kIncomplete,  // "to:" without both commas: the examination of the item ends
  kFound,       // destination read
};
HelpPlugResult Help_ParsePlug(const std::string& entry, HelpDestination* destination);

// Appends the display lines of text to lines; indent 1 starts every line with two blanks; width
// in bytes, counting the indent but not the colour codes.
void Help_WrapText(const char* text, std::vector<std::string>* lines, std::int32_t indent, std::int32_t width);

// Taibai tables. An entry is (item code << 16 | quantity).
inline constexpr std::size_t kTaibaiBoxEntries = 100;
inline constexpr std::size_t kTaibaiTableSlots = 16;
struct TaibaiBox {
  std::string name;
  std::vector<std::uint32_t> entries;
};
struct TaibaiSlot {
  const TaibaiBox* box = nullptr;  // null: free
  std::int32_t weight = 0;
};
struct TaibaiTable {
  std::string name;
  TaibaiSlot slots[kTaibaiTableSlots];
};
struct TaibaiData {
  std::map<std::string, TaibaiBox*> boxes;
  std::map<std::string, TaibaiTable*> tables;
  // Every record read, reachable or not (the maps point into these).
  std::vector<std::unique_ptr<TaibaiBox>> boxStore;
  std::vector<std::unique_ptr<TaibaiTable>> tableStore;
};
TaibaiData& Taibai_GetData();
// Reads Data\taibai.txt; only the first call of the run does anything.
void Taibai_LoadFile();
void Taibai_ReadText(TaibaiData& data, char* text);
void Taibai_ResetData();
