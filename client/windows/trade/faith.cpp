// The faith window, menu 111 (see faith.h).

#include "client/windows/trade/faith.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/text_tables.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/trade_kit.h"
#include "client/tables/safe_format.h"
#include "engine/objects/scene_object.h"

namespace {

// A field's bonus kind, or the request word it adds to (-offset).
constexpr std::int32_t kFaithWord62 = -62, kFaithWord66 = -66, kFaithWord68 = -68;
// kinds and labels run in parallel and only the first count entries are used. A positive kind goes
// into the bonus list, while a negative one names the request offset whose word the field feeds.
struct FaithPage {
  std::int32_t count;
  std::int32_t kinds[kFaithMaxFields];
  std::int32_t labels[kFaithMaxFields];
};
// The array index is the field's place on screen and its index in g_faith.fields, so moving an
// entry moves its text too. Some kinds sit on more than one page (8 on pages 1 and 2, 63 on pages
// 2 and 3), and the request then carries the sum of those fields.
constexpr FaithPage kFaithPageTable[kFaithPages] = {
    {10,
     {1, 2, 3, 4, 5, 6, 56, 57, 47, 29},
     {20617, 20618, 20619, 20620, 20621, 20622, 20635, 20636, 24033, 24024}},
    {8,
     {8, 18, 19, 20, 21, 22, 23, 24},
     {5005226, 5005227, 5005228, 5005229, 5005230, 5005231, 5005232, 5005233}},
    {11,
     {8, 9, 10, 11, 12, 13, 14, 15, kFaithWord66, 63, 62},
     {5005226, 5005227, 5005228, 5005229, 5005230, 5005231, 5005232, 5005233, 24028, 5005225, 5005224}},
    {4, {kFaithWord62, kFaithWord68, 63, 62}, {24028, 5005222, 5005225, 5005224}},
    {8,
     {17, 18, 19, 20, 21, 22, 23, 25},
     {5005234, 5005235, 5005236, 5005237, 5005238, 5005239, 5005240, 5005241}},
};
constexpr std::int32_t kFaithTabCaptions[kFaithPages] = {5005215, 5005216, 5005220, 5005221, 5005217};

// Tabs take ids 10 to 14 and edit boxes 100 to 110. The ranges must stay apart from each other and
// from the three buttons, because OnPressed tells controls apart by id alone.
constexpr std::int32_t kFaithClose = 4, kFaithApply = 1, kFaithReset = 2, kFaithTabFirst = 10, kFaithEditFirst = 100;
// The largest value a 16-bit request word can carry. Five typed digits could reach 99999.
constexpr std::int32_t kFaithValueLimit = 65535;

// Kept outside the window because the edit boxes write straight into fields, and the texts of all
// pages must survive each closing and rebuilding.
struct FaithState {
  char fields[kFaithPages][kFaithMaxFields][kFaithFieldBytes] = {};
  std::int32_t page = 0;
  bool applied = false;
  bool switching = false;  // the window is rebuilt on another page
};
FaithState g_faith;

// Writes the low byte first and drops everything above 16 bits: 0x1234 becomes 34 12.
void FaithPut16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

void FaithFieldsToZero() {
  for (auto& page : g_faith.fields)
    for (auto& f : page) std::strcpy(f, "0");
}

void FaithSend(const std::array<std::uint8_t, kFaithRequestBytes>& request) {
  Trade_SendRequest(kMsgFaithTabRequest, request.data(), static_cast<int>(request.size()));
}

// A missing text becomes an empty one, so callers can take its length without a null check.
const char* FaithText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// The first 12 bytes of a label (at most 11 bytes of text), cut on a character boundary.
void FaithLabel(std::int32_t id, char* out) {
  const char* text = FaithText(id);
  // The limit of 11 leaves the twelfth byte for the terminator. Big5 characters may take two
  // bytes, so a plain byte cut could leave half of one at the end.
  const std::size_t n = Text_Big5Prefix(text, std::min<std::size_t>(std::strlen(text), kFaithFieldBytes - 1));
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Has no data of its own. Both Build and Draw read the page from g_faith, so a page switch needs
// only a new window.
struct FaithWindow : TradeWindow {
  void Build(WindowRef& w) override {
    static constexpr TradeCaption kCaptions[] = {{kFaithApply, 11},           {kFaithReset, 21214},
                                                 {kFaithTabFirst, 5005215},   {kFaithTabFirst + 1, 5005216},
                                                 {kFaithTabFirst + 2, 5005220}, {kFaithTabFirst + 3, 5005221},
                                                 {kFaithTabFirst + 4, 5005217}};
    Trade_AddPressedButton(w, 720, 30, kFaithClose, {}, "Shape\\Menu\\btn06_1.SHP");
    Trade_AddPressedButton(w, 250, 450, kFaithApply, kCaptions, "Shape\\Menu\\Btn02_1.SHP");
    Trade_AddPressedButton(w, 450, 450, kFaithReset, kCaptions, "Shape\\Menu\\Btn02_1.SHP");
    for (std::int32_t i = 0; i < kFaithPages; ++i)
      Trade_AddPressedButton(w, 80 + 100 * i, 60, kFaithTabFirst + i, kCaptions, "Shape\\Menu\\Btn02_1.SHP");
    // Only the current page gets edit boxes. The first six fields stand in the left column and the
    // rest in the right: field 8 lands at x 340, y 250.
    const FaithPage& p = kFaithPageTable[g_faith.page];
    // The numbers are light on the dark edit pictures behind the fields.
    for (std::int32_t i = 0; i < p.count; ++i)
      w.Add({.x = i < 6 ? 110 : 340, .y = 150 + 50 * (i % 6), .width = 80, .height = 18, .id = kFaithEditFirst + i,
             .kind = ControlKind::EditBox, .colour = 1, .buffer = g_faith.fields[g_faith.page][i], .maxChars = 5});
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    Menu_DrawShapeFile(o, "Shape\\Menu\\faith_01.SHP", 0, 0, 0);
    w.Text(FaithText(5005223), 325, 10, 100, 20);
    const FaithPage& p = kFaithPageTable[g_faith.page];
    char label[kFaithFieldBytes];
    for (std::int32_t i = 0; i < p.count; ++i) {
      // The same grid as in Build: the offset of 230 puts the edit picture at 340 for fields 6 and
      // up, right under its edit box. Change both places together.
      const std::int32_t x = 230 * (i / 6), y = 150 + 50 * (i % 6);
      FaithLabel(p.labels[i], label);
      w.Text(label, 22 + x, y, 90, 20);
      Menu_DrawShapeFile(o, "Shape\\Menu\\Edit3.SHP", 110 + x, y, 0);
    }
  }

  // The fields hold at most 65535.
  void OnFrame(WindowRef&) override {
    const FaithPage& p = kFaithPageTable[g_faith.page];
    for (std::int32_t i = 0; i < p.count; ++i) {
      char* f = g_faith.fields[g_faith.page][i];
      if (std::atoi(f) > kFaithValueLimit) std::strcpy(f, "65535");
    }
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override {
    return key == 13 || key == 141 ? 0 : 1;
  }

  // Ids that are no button end up in Win_Faith_OnTab, which ignores those outside 10 to 14. That
  // call closes and reopens this menu, so nothing here runs after it.
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kFaithClose) {
      w.Close();
    } else if (id == kFaithApply) {
      Win_Faith_OnApply();
    } else if (id == kFaithReset) {
      Win_Faith_OnReset();
    } else {
      Win_Faith_OnTab(id);
    }
  }
};

}  // namespace

void Faith_AddBonus(FaithBonus* list, std::int32_t kind, std::int32_t value) {
  if (list == nullptr || value == 0 || (kind & 0x8000) != 0) return;
  // The whole list is searched for the kind before an empty entry is taken, so a kind never gets a
  // second entry.
  for (std::int32_t i = 0; i < kFaithBonusSlots; ++i) {
    if (list[i].kind == kind) {
      // The sum wraps at 16 bits: 40000 and 30000 together leave 4464.
      list[i].value = static_cast<std::int16_t>(list[i].value + value);
      return;
    }
  }
  for (std::int32_t i = 0; i < kFaithBonusSlots; ++i) {
    if (list[i].kind == 0) {
      list[i].kind = static_cast<std::uint16_t>(kind);
      list[i].value = static_cast<std::int16_t>(value);
      return;
    }
  }
}

std::int32_t Win_Faith_FieldCount(std::int32_t page) {
  return page >= 0 && page < kFaithPages ? kFaithPageTable[page].count : 0;
}

char* Win_Faith_Field(std::int32_t page, std::int32_t index) {
  // The bound is the page's own count, so index 4 is null on a page of four fields. A page out of
  // range counts 0 and gives null for every index.
  if (index < 0 || index >= Win_Faith_FieldCount(page)) return nullptr;
  return g_faith.fields[page][index];
}

std::array<std::uint8_t, kFaithRequestBytes> Win_Faith_EncodeApply() {
  std::array<std::uint8_t, kFaithRequestBytes> m{};
  // Pages are walked in table order, so when more than 15 different kinds are filled in, the
  // earlier ones hold the entries.
  FaithBonus list[kFaithBonusSlots] = {};
  std::uint32_t word62 = 0, word66 = 0, word68 = 0;
  for (std::int32_t page = 0; page < kFaithPages; ++page) {
    const FaithPage& p = kFaithPageTable[page];
    for (std::int32_t i = 0; i < p.count; ++i) {
      // The cast keeps the bit pattern: 65535 becomes -1 here and is written as 65535 again. The
      // three words go through uint16_t so that no sign bits spread into their sums.
      const auto value = static_cast<std::int16_t>(std::atoi(g_faith.fields[page][i]));
      const std::int32_t kind = p.kinds[i];
      if (kind > 0) Faith_AddBonus(list, kind, value);
      else if (kind == kFaithWord62) word62 += static_cast<std::uint16_t>(value);
      else if (kind == kFaithWord66) word66 += static_cast<std::uint16_t>(value);
      else if (kind == kFaithWord68) word68 += static_cast<std::uint16_t>(value);
    }
  }
  // The leading 1 sets an apply apart from the reset request, whose bytes are all zero.
  FaithPut16(m.data(), 1);
  // Each entry takes four bytes, kind and then value. The fifteenth ends at byte 61, directly
  // before the word at 62, so one more slot would overlap it.
  for (std::int32_t i = 0; i < kFaithBonusSlots; ++i) {
    FaithPut16(m.data() + 2 + 4 * i, list[i].kind);
    FaithPut16(m.data() + 4 + 4 * i, static_cast<std::uint16_t>(list[i].value));
  }
  FaithPut16(m.data() + 62, word62);
  FaithPut16(m.data() + 66, word66);
  FaithPut16(m.data() + 68, word68);
  return m;
}

void Win_Faith_OnApply() {
  // Once set, later openings keep the fields; a reset does not clear it.
  g_faith.applied = true;
  FaithSend(Win_Faith_EncodeApply());
}

void Win_Faith_OnReset() {
  FaithFieldsToZero();
  FaithSend({});
}

void Win_Faith_OnTab(std::int32_t id) {
  if (id < kFaithTabFirst || id >= kFaithTabFirst + kFaithPages) return;
  // The page must be set before the menu opens, since Build reads it: id 12 gives page 2. The
  // switching flag has to cover the open call, or before the first apply the open function would
  // zero every page and send the empty request.
  g_faith.page = id - kFaithTabFirst;
  g_faith.switching = true;
  Menu_Close(MenuId_Faith);
  Menu_Open(MenuId_Faith, nullptr);
  g_faith.switching = false;
}

std::int32_t Win_Faith_CurrentPage() { return g_faith.page; }
bool Win_Faith_Applied() { return g_faith.applied; }

void* Win_FaithTabs_Open(void*) {
  // Until the first apply an opening starts from zero, but a page switch keeps what was typed
  // on the other pages.
  if (!g_faith.applied && !g_faith.switching) Win_Faith_OnReset();
  return Trade_OpenWindow<FaithWindow>({.x = 150, .y = 50, .width = 760, .height = 520, .framed = false});
}

void Win_Faith_RegisterWindows() { Menu_SetWindowFunctions(MenuId_Faith, &Win_FaithTabs_Open, nullptr); }

// Also clears the applied flag, so the next opening resets the fields and sends the empty request
// again.
void Win_Faith_ResetState() { g_faith = FaithState{}; }
