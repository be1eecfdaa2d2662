// The five pages of the assistant window: each builder places its code-built controls on the
// window's generic controls (assistant_window_kit.h), then adds its layout class. Positions are
// relative to the page; "after" a control means right of its reported width.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "client/assistant/assistant_window.h"
#include "client/assistant/assistant_window_kit.h"
#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/small_controls.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/tables/text_tables.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"

namespace {

// Lays out the five pages of the assistant window and handles the keys typed into their edits. A
// builder asks for a new page, gives up with null when there is none, places its controls mostly
// through Row, and calls Win_Assistant_FinishPage after the last of them. Checks and selectors are
// given offsets into the settings record, while edits work on the shared AssistEditTexts buffers,
// which are filled or emptied before the edit is added. The key handlers note which edits were
// typed in and act on Enter; they do not store the numbers themselves.
#define QV_AW(field) offsetof(AssistSettings, field)

// Width of the check box picture, with 16 when the shape cannot be measured. Pages 1, 3 and 5 add
// it to x to indent lists and labels.
std::int32_t CheckImageWidth() {
  std::int32_t w = 0, h = 0;
  return Menu_ShapeSize("Shape\\Menu\\checkBG3.SHP", &w, &h) ? w : 16;
}

// A row of controls placed one after another.
struct Row {
  // x is where the next control goes. Starting at 40, a check 120 wide moves x to 160 and Gap(5)
  // to 165, while `last` stays 120 because gaps do not count in it. Builders read x to go on after
  // a whole row, and `last` to measure one control.
  SceneObject* page;
  std::int32_t x, y;
  std::int32_t last = 0;  // width of the control placed last
  Row& Gap(std::int32_t n) {
    x += n;
    return *this;
  }
  Row& Check(std::size_t offset, std::uint32_t bit, std::int32_t label) {
    Win_Assistant_AddCheck(x, y, page, offset, bit, label, &last);
    x += last;
    return *this;
  }
  Row& Selector(std::int32_t kind, std::size_t offset, std::int32_t label = 0) {
    Win_Assistant_AddSelector(kind, x, y, page, offset, label, &last);
    x += last;
    return *this;
  }
  Row& Label(std::int32_t text) {
    Win_Assistant_AddLabel(page, x, y, text, &last);
    x += last;
    return *this;
  }
  Row& Edit(std::int32_t id, std::int32_t characters, char* buffer) {
    Win_Assistant_AddEdit(page, x, y, id, characters, buffer, &last);
    x += last;
    return *this;
  }
  Row& Button(std::int32_t id, std::int32_t text) {
    Win_Assistant_AddTextButton(page, x, y, id, text, &last);
    x += last;
    return *this;
  }
};

// Shows a field of up to four bytes as a decimal number; v starts at zero so that narrower fields
// have clean upper bytes. `size` counts the NUL, so 4 leaves room for three digits. Unlike
// LoadField there is no bounds check, so offset and width must lie inside the record.
void Prefill(char* text, std::size_t size, std::size_t offset, std::size_t width) {
  std::uint32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&Assist_Settings()) + offset, width);
  std::snprintf(text, size, "%d", static_cast<std::int32_t>(v));
}

bool IsDigit(std::int32_t key) { return key >= '0' && key <= '9'; }
// Two key codes count as Enter.
bool IsEnter(std::int32_t key) { return key == 13 || key == 141; }

// Makes the page the active object again once Enter has ended the typing in an edit. Without a
// current page it does nothing.
void ReactivatePage() {
  if (SceneObject* p = Win_Assistant_CurrentPage()) Obj_SetActive(p, 1);
}

// Enter in the name edit adds the name to the boss list. The text is emptied only when the name
// was added, so a refused one stays there to be corrected.
std::int32_t Page1Keys(SceneObject*, std::int32_t id, std::int32_t key) {
  AssistEditTexts& e = Win_Assistant_Edits();
  if (id == kAssistWantedLineEdit && IsDigit(key)) e.changed[kAssistWantedLineEdit] = true;
  if (id == kAssistNameEdit && IsEnter(key)) {
    if (Win_Assistant_AddNameToList(e.name)) e.name[0] = 0;
    ReactivatePage();
  }
  return 1;
}

// The search edit takes every key and searches on Enter. The number edits accept digits and key
// codes 8 and 46, end on Enter, and answer 0 to everything else.
std::int32_t Page3Keys(SceneObject*, std::int32_t id, std::int32_t key) {
  AssistEditTexts& e = Win_Assistant_Edits();
  if (id == kAssistSearchEdit) {
    if (IsEnter(key)) {
      // Enter with an empty search leaves the filter alone, since filter 5 without a text would
      // list nothing.
      if (e.search[0] != 0) {
        Win_Assistant_Page().sellFilter = 5;
        Win_Assistant_RefillSell(false);
      }
      ReactivatePage();
    }
    return 1;
  }
  if (IsEnter(key)) {
    ReactivatePage();
    return 1;
  }
  // A keep count needs a chosen buy entry to go to.
  if (id == kAssistKeepCountEdit && Win_Assistant_Page().first < 0) return 0;
  if (IsDigit(key) || key == 8 || key == 46) {
    // The range check keeps other edit ids from indexing outside the flags.
    if (id >= 0 && id < 17) e.changed[id] = true;
    return 1;
  }
  return 0;
}

// The eight threshold edits have consecutive ids, and the edit id itself is the index of its
// changed flag.
std::int32_t Page4Keys(SceneObject*, std::int32_t id, std::int32_t key) {
  if (id >= kAssistFirstThresholdEdit && id < kAssistFirstThresholdEdit + 8 && IsDigit(key))
    Win_Assistant_Edits().changed[id] = true;
  return 1;
}

// Works like page 1's handler, but for the invite list: the name stays in the edit unless the list
// took it.
std::int32_t Page5Keys(SceneObject*, std::int32_t id, std::int32_t key) {
  AssistEditTexts& e = Win_Assistant_Edits();
  if (id == kAssistValue1258Edit && IsDigit(key)) e.changed[kAssistValue1258Edit] = true;
  if (id == kAssistInviteNameEdit && IsEnter(key)) {
    ReactivatePage();
    if (Win_Assistant_AddInviteName(e.inviteName)) e.inviteName[0] = 0;
  }
  return 1;
}

// Every page uses the same button id and text, so one reaction to that id can serve all five.
void SaveButton(SceneObject* page, std::int32_t x, std::int32_t y) {
  Win_Assistant_AddTextButton(page, x, y, kAssistSaveId, 5030016, nullptr);
}

// The hunt point as page 1 shows it (empty while none is recorded).
char g_huntPointText[96];
// Map id 0 means no hunt point is recorded. The stored coordinates are shown divided by 64, so a
// huntX of 6400 appears as 100. The buffer is static, which keeps the pointer given to the label
// valid after the builder returns.
void FormatHuntPoint() {
  const AssistSettings& s = Assist_Settings();
  g_huntPointText[0] = 0;
  if (s.huntMapId == 0) return;
  const char* title = Text_GetName(20932);
  const char* map = World_GetStageName(s.huntMapId);
  std::snprintf(g_huntPointText, sizeof g_huntPointText, "%s%s %d,%d", title ? title : "", map ? map : "",
                static_cast<std::int32_t>(s.huntX) >> 6, static_cast<std::int32_t>(s.huntY) >> 6);
}

}  // namespace

SceneObject* Win_Assistant_BuildPage1(SceneObject* main) {
  SceneObject* page = Win_Assistant_NewPage(main, 1, &Page1Keys);
  if (page == nullptr) return nullptr;
  AssistEditTexts& e = Win_Assistant_Edits();
  const std::int32_t W = CheckImageWidth();
  Row hunt{page, 40, 85};
  hunt.Check(QV_AW(optionWord2), 0x1000, 20880);
  // Must run before the test below, as the buffer may still hold the text of an earlier build.
  FormatHuntPoint();
  if (g_huntPointText[0] != 0) {
    TextLabelRecord t;
    t.owner = page;
    t.x = hunt.x + 10;
    t.y = 85;
    t.width = 500;
    t.height = 12;
    t.text = g_huntPointText;
    Menu_AddTextLabel(t);
  }
  Row{page, 50, 216}.Check(QV_AW(optionWord3), 0x1000000, 20958);
  Row{page, W + 50, 233}.Label(20959);
  // The nearby list's title stands between the check row at 220 above it and its list: at 240
  // its lower strokes would reach under the list's top edge.
  Row{page, 280, 238}.Label(20960);
  std::int32_t gw = 0, gh = 0;
  // The grid reports its size through gw and gh. The buttons, the nearby list and all rows below
  // are placed from it, so another row or column count moves them too.
  Win_Assistant_AddGrid(page, W + 50, 253, kAssistListBoss, 1, 96, 20, &gw, &gh);
  Row{page, W + 50 + gw + 12, 269}.Button(kAssistAddNearbyId, 20956);
  Row{page, W + 50 + gw + 12, 295}.Button(kAssistRemoveBossId, 20955);
  Win_Assistant_AddGrid(page, W + 50 + gw + 60, 253, kAssistListNearby, 1, 96, 10, nullptr, nullptr);
  // With a grid 160 high, Y is 253 + 160 + 8 = 421, and the lower half of the page counts from
  // there.
  const std::int32_t Y = 253 + gh + 8;
  Row names{page, W + 50, Y};
  names.Label(20382).Gap(5).Edit(kAssistNameEdit, 14, e.name).Gap(5).Button(kAssistAddBossId, 20954).Gap(90).Button(
      kAssistRefreshNearbyId, 20847);
  Row{page, 50, Y + 20}.Check(QV_AW(optionWord3), 0x1, 20942);
  Row buffs{page, 50, Y + 90};
  buffs.Check(QV_AW(runFlags), 0x40, 20885).Gap(5).Selector(6, QV_AW(percent40), 20891);
  // The revival check stands at 240 unless the row before it, with its selector's caption, reaches
  // past it: then 10 pixels after that caption, which it would cover.
  Row{page, std::max<std::int32_t>(240, buffs.x + 10), Y + 90}
      .Check(QV_AW(runFlags), 0x80, 20890)
      .Gap(5)
      .Selector(6, QV_AW(percent80), 20891);
  Row{page, 50, Y + 130}.Label(20905);
  Row{page, 160, Y + 115}.Check(QV_AW(runFlags), 0x8, 20885).Gap(5).Selector(6, QV_AW(percentA), 20889);
  Row{page, 160, Y + 135}.Check(QV_AW(optionWord3), 0x80, 20943);
  Row{page, 170, Y + 155}.Check(QV_AW(optionWord3), 0x40000, 20921);
  Row{page, 170, Y + 175}.Check(QV_AW(optionWord3), 0x80000, 20944);
  Row{page, 255, 105}.Check(QV_AW(optionWord2), 0x2000, 5040053);
  static const std::uint32_t kBits170[] = {0x8, 0x80, 0x10, 0x800000, 0x400000};
  static const std::int32_t kLabels170[] = {5020000, 5020010, 5020054, 5030024, 5030020};
  // Bits and labels are paired by index, so a new check needs an entry in both arrays and a higher
  // loop limit. The rows run from y 160 to 240.
  for (std::int32_t i = 0; i < 5; ++i) Row{page, 170, 160 + 20 * i}.Check(QV_AW(optionWord), kBits170[i], kLabels170[i]);
  static const std::uint32_t kBits255[] = {0x40, 0x800, 0x20, 0x1000000};
  static const std::int32_t kLabels255[] = {5020009, 5020023, 5020008, 5030025};
  for (std::int32_t i = 0; i < 4; ++i) Row{page, 255, 160 + 20 * i}.Check(QV_AW(optionWord), kBits255[i], kLabels255[i]);
  Row reconnect{page, 345, 75};
  reconnect.Check(QV_AW(optionWord), 0x20000, 5020024);
  // The buffer is filled before the edit that shows it is added. Size 2 leaves room for one digit,
  // matching the edit's one character.
  Prefill(e.wantedLine, 2, QV_AW(wantedLine), 4);
  // The edit stands 5 pixels after the reconnect check, which starts at 345: 345 + width + 5.
  Row{page, reconnect.last + 350, 75}.Edit(kAssistWantedLineEdit, 1, e.wantedLine);
  // The hunt strip's titles stand 20 above their selectors (whose boxes start 3 above their
  // row), so that the boxes leave their strokes whole.
  Row{page, 381, 206}.Label(5020052);
  Row{page, 383, 226}.Selector(13, QV_AW(huntMinX));
  Row{page, 381, 256}.Label(5020053);
  Row{page, 383, 276}.Selector(13, QV_AW(huntMaxX));
  SaveButton(page, 362, 500);
  // Comes after the nearby grid has been added above.
  Win_Assistant_RefreshNearby();
  Win_Assistant_FinishPage(page, 1);
  return page;
}

// This page has no edits among its code-built controls, so it passes no key handler.
SceneObject* Win_Assistant_BuildPage2(SceneObject* main) {
  SceneObject* page = Win_Assistant_NewPage(main, 2, nullptr);
  if (page == nullptr) return nullptr;
  Row{page, 40, 85}.Check(QV_AW(runFlags), 0x10, 20906);
  Row{page, 40, 145}.Check(QV_AW(runFlags), 0x20, 20907);
  Row{page, 40, 210}.Label(20918);
  Row side{page, 335, 104};
  side.Label(5030018);
  // The start of this row depends on the width of label 5030018, which stands higher up at y 104;
  // a longer text there moves the whole row right.
  Row{page, 40 + side.last + 15, 210}
      .Check(QV_AW(optionWord), 0x200, 5020020)
      .Gap(2)
      .Label(5020014)
      .Gap(5)
      .Selector(14, QV_AW(lowGaugeLimit))
      .Gap(10)
      .Label(5020015)
      .Gap(15)
      .Selector(16, QV_AW(lowGaugeAction));
  Row{page, 50, 490}.Check(QV_AW(optionWord), 0x2000, 5030008);
  // Built before the row above it at y 490, because that row starts 5 pixels after the end of this
  // one.
  Row lower{page, 50, 510};
  lower.Check(QV_AW(optionWord), 0x200000, 5030017).Gap(15).Check(QV_AW(optionWord), 0x1000, 5000113);
  Row{page, lower.x + 5, 490}
      .Check(QV_AW(optionWord), 0x4000, 5030009)
      .Gap(15)
      .Selector(19, QV_AW(statPlan))
      .Gap(15)
      .Label(5030010)
      .Gap(15)
      .Selector(20, QV_AW(statPlanAlt));
  SaveButton(page, 370, 510);
  Win_Assistant_FinishPage(page, 2);
  return page;
}

// The heights of the buy and sell grids follow from the lists, so everything under them is placed
// from Y and Z. The grids and the buy places are kept in the page state for later use by the
// window.
SceneObject* Win_Assistant_BuildPage3(SceneObject* main) {
  SceneObject* page = Win_Assistant_NewPage(main, 3, &Page3Keys);
  if (page == nullptr) return nullptr;
  AssistEditTexts& e = Win_Assistant_Edits();
  AssistPageState& p = Win_Assistant_Page();
  const std::int32_t W = CheckImageWidth();
  Row{page, 40, 85}.Label(20922);
  Prefill(e.bagReserve, 4, QV_AW(bagReserve), 1);
  Row{page, 50, 105}.Label(20961).Gap(5).Edit(kAssistBagReserveEdit, 3, e.bagReserve);
  Row{page, 50, 125}.Check(QV_AW(optionWord3), 0x2000, 20924);
  Row{page, 50, 145}.Check(QV_AW(optionWord3), 0x4000, 20925).Gap(10).Label(20926).Gap(5).Selector(4, QV_AW(minSoldiers));
  Row{page, 40, 165}.Label(20927);
  Row{page, 50, 185}.Check(QV_AW(optionWord3), 0x10000, 20929).Gap(5).Label(20965).Gap(5).Selector(6, QV_AW(maxTaxRate));
  // Sized for the whole list first, since BuyRows writes straight into the vector; the resize then
  // cuts it to the places really found. A negative count is treated as an empty list.
  p.buyRows.assign(static_cast<std::size_t>(std::max(Assist_BuyList().Count(), 0)), 0);
  p.buyRows.resize(static_cast<std::size_t>(
      Win_Assistant_BuyRows(p.buyRows.data(), static_cast<std::int32_t>(p.buyRows.size()))));
  std::int32_t gh = 0;
  p.buyGrid = Win_Assistant_AddGrid(page, W + 50, 205, kAssistListBuy, 2, 140,
                                    static_cast<std::int32_t>(p.buyRows.size()), nullptr, &gh);
  const std::int32_t Y = 205 + gh + 8;
  // Starts empty because the number belongs to a buy entry, not to a settings field that could
  // fill it.
  e.keepCount[0] = 0;
  Row{page, 150, Y}.Label(20035).Gap(5).Edit(kAssistKeepCountEdit, 4, e.keepCount);
  Row{page, 50, Y + 20}.Check(QV_AW(optionWord3), 0x8000, 20928);
  Row{page, 320, Y + 20}.Check(QV_AW(optionWord), 0x4, 5020004);
  e.search[0] = 0;
  // The filter selector writes the page's filter, not a settings field (see the window).
  Row{page, W + 50, Y + 40}
      .Label(20940)
      .Gap(5)
      .Selector(11, kAssistSellFilterField)
      .Gap(10)
      .Label(20967)
      .Gap(5)
      .Edit(kAssistSearchEdit, 20, e.search)
      .Gap(5)
      .Button(kAssistSearchId, 20966);
  std::int32_t sellHeight = 0;
  // The grid gets a row for every sell entry, so that any filter's result fits and the controls
  // below need not move when the filter changes.
  p.sellGrid = Win_Assistant_AddGrid(page, 50, Y + 60, kAssistListSell, 2, 140,
                                     std::max(Assist_SellList().Count(), 0), nullptr, &sellHeight);
  // Needs p.sellGrid and the cleared search text, so it follows both.
  Win_Assistant_RefillSell(true);
  const std::int32_t Z = Y + 60 + sellHeight + 8;
  // The three mode buttons have consecutive ids and use the same texts as rows 1 to 3 of the
  // filter selector above.
  Row{page, 100, Z}
      .Label(20939)
      .Gap(5)
      .Button(kAssistSellMode0Id, 20936)
      .Gap(5)
      .Button(kAssistSellMode0Id + 1, 20937)
      .Gap(5)
      .Button(kAssistSellMode0Id + 2, 20938);
  // Size 5 holds the four digits of the field's maximum, 9999, and the NUL.
  Prefill(e.value67, 5, QV_AW(value67), 2);
  Row{page, 60, Z + 60}.Label(20945).Gap(5).Edit(kAssistValue67Edit, 4, e.value67).Gap(5).Label(24184);
  SaveButton(page, 362, 500);
  Win_Assistant_FinishPage(page, 3);
  return page;
}

// Labels vary in width, so most rows measure one control to place the next. At y 420 the offsets
// 55, 60 and 80 include the start at 40, which gives gaps of 15, 5 and 20 pixels between the four
// parts.
SceneObject* Win_Assistant_BuildPage4(SceneObject* main) {
  SceneObject* page = Win_Assistant_NewPage(main, 4, &Page4Keys);
  if (page == nullptr) return nullptr;
  AssistEditTexts& e = Win_Assistant_Edits();
  Row first{page, 40, 85};
  first.Check(QV_AW(runFlags), 0x200000, 20912);
  const std::int32_t checkWidth = first.last;
  Row sel{page, checkWidth + 45, 85};
  sel.Selector(6, QV_AW(percent200000), 20913);
  Row store{page, checkWidth + sel.last + 55, 85};
  store.Label(5040026).Gap(5).Selector(14, QV_AW(storeSoldierRange)).Gap(10).Label(5040027);
  // store.last is the width of label 5040027 alone, not of the whole row.
  Row{page, store.last + 120, 310}.Check(QV_AW(optionWord2), 0x80, 5040034);
  Row a{page, 40, 420};
  a.Check(QV_AW(optionWord), 0x2, 20147);
  Row b{page, a.last + 55, 420};
  b.Check(QV_AW(optionWord), 0x80000, 5020055);
  Row c{page, a.last + b.last + 60, 420};
  c.Selector(22, QV_AW(soldierRestoreFirst));
  Row{page, a.last + b.last + c.last + 80, 420}.Check(QV_AW(optionWord), 0x100000, 5020056);
  Row train{page, 40, 440};
  train.Check(QV_AW(optionWord2), 0x200, 5040035);
  Row{page, train.last + 40, 440}
      .Label(5040046)
      .Selector(21, QV_AW(trainSoldierKind))
      .Label(5040047)
      .Selector(14, QV_AW(trainBagReserve))
      .Button(kAssistSoldierFilterId, 5040051);
  // Edits 6..13 and the threshold each writes (edits 8 and 9 cross over).
  static const std::int32_t kPlace[8] = {0, 1, 3, 2, 4, 5, 6, 7};
  // Must agree with the thresholds in kTargets of assistant_controls.cpp: edit 8 is index 2 here,
  // is filled from threshold 3 at byte offset 12, and is written back there. If only one side
  // changed, a typed number would return in another edit.
  for (std::int32_t i = 0; i < 8; ++i)
    Prefill(e.thresholds[i], 5, QV_AW(soldierThresholds) + 4 * static_cast<std::size_t>(kPlace[i]), 4);
  // Turns an edit id into its buffer, so the rows below can name ids 6 to 13 in whatever order
  // they appear on the page.
  auto edit = [&](Row& r, std::int32_t id) { r.Edit(id, 4, e.thresholds[id - kAssistFirstThresholdEdit]); };
  Row r460{page, 40, 460};
  r460.Label(5040036);
  r460.x = r460.last + 40;
  edit(r460, 6);
  r460.Label(5040037);
  edit(r460, 7);
  r460.Label(5040038);
  edit(r460, 8);
  r460.Label(5040039);
  edit(r460, 9);
  Row r480{page, 40, 480};
  r480.Label(5040040);
  r480.x = r480.last + 40;
  edit(r480, 10);
  r480.Label(5040041);
  edit(r480, 11);
  r480.Label(5040043);
  edit(r480, 12);
  r480.Label(5040042);
  Row r500{page, 40, 500};
  r500.Label(5040050);
  r500.x = r500.last + 40;
  edit(r500, 13);
  SaveButton(page, 362, 500);
  Win_Assistant_FinishPage(page, 4);
  return page;
}

// The three rows at the top left come first because their ends decide where the formation block at
// the right starts. The note at the foot is measured in the same way before the checks beside it
// are placed.
SceneObject* Win_Assistant_BuildPage5(SceneObject* main) {
  SceneObject* page = Win_Assistant_NewPage(main, 5, &Page5Keys);
  if (page == nullptr) return nullptr;
  AssistEditTexts& e = Win_Assistant_Edits();
  const std::int32_t W = CheckImageWidth();
  Row invite{page, 40, 85};
  invite.Check(QV_AW(runFlags), 0x800000, 20914).Gap(5).Selector(9, QV_AW(inviteFlag));
  Row answer{page, 40, 105};
  answer.Check(QV_AW(runFlags), 0x80000000u, 20901).Gap(5).Selector(10, QV_AW(queryAnswerKind));
  Row only{page, 40, 125};
  only.Check(QV_AW(optionWord3), 0x800000, 20951);
  // The formation block beside these rows starts at 225, or 10 pixels after the longest of them
  // when its selector reaches past 225 (the leader's label would lie under the answer selector).
  const std::int32_t formationX = std::max({225, invite.x + 10, answer.x + 10, only.x + 10});
  // If the answer row ended at 231, formationX would be 241; while all three rows end by 215 it
  // stays 225.
  Row{page, W + 40, 145}.Label(20952);
  Row{page, W + 220, 145}.Label(20090);
  std::int32_t gw = 0, gh = 0;
  // Ten rows match the ten places of the invite list, and the friends' grid beside it has 80.
  Win_Assistant_AddGrid(page, W + 40, 165, kAssistListInvite, 1, 96, 10, &gw, &gh);
  Row{page, W + 40 + gw + 12, 181}.Button(kAssistAddFriendId, 20956);
  Row{page, W + 40 + gw + 12, 207}.Button(kAssistRemoveInviteId, 20955);
  Win_Assistant_AddGrid(page, W + 40 + gw + 60, 165, kAssistListFriends, 1, 96, 80, nullptr, nullptr);
  const std::int32_t Y = 165 + gh + 8;
  e.inviteName[0] = 0;
  Row{page, W + 40, Y}
      .Label(20953)
      .Gap(5)
      .Edit(kAssistInviteNameEdit, 14, e.inviteName)
      .Gap(5)
      .Button(kAssistAddInviteId, 20954)
      .Gap(90)
      .Button(kAssistAskFriendsId, 20847);
  Row six{page, 140, 270};
  // Consecutive bits pair with consecutive texts: i = 0 is bit 0x2 with text 5040028, i = 5 is bit
  // 0x40 with text 5040033.
  for (std::int32_t i = 0; i < 6; ++i) six.Check(QV_AW(optionWord2), 0x2u << i, 5040028 + i);
  Prefill(e.value1258, 5, QV_AW(value1258), 2);
  // The team note's two labels at the foot run from 40 past 245: the three checks above the save
  // button keep one column 10 pixels after the note.
  Row note{page, 40, 493};
  note.Label(5040055).Label(5040056);
  // A note ending at 260 moves the column to 270; a short one leaves it at 245.
  const std::int32_t footX = std::max(245, note.x + 10);
  Row{page, footX, 453}
      .Check(QV_AW(optionWord), 0x1, 5020003)
      .Label(5030022)
      .Edit(kAssistValue1258Edit, 4, e.value1258)
      .Label(5030023);
  Row{page, footX, 473}.Check(QV_AW(optionWord), 0x400, 5020021);
  Row{page, footX, 493}.Check(QV_AW(optionWord2), 0x4000, 5040054);
  Row{page, formationX, 85}.Check(QV_AW(optionWord), 0x10000, 5020034).Check(QV_AW(optionWord2), 0x100, 5020039);
  Row{page, formationX, 105}
      .Label(5020035)
      .Gap(5)
      .Selector(14, QV_AW(formationLeaderX))
      .Gap(10)
      .Label(5020036)
      .Gap(5)
      .Selector(14, QV_AW(formationLeaderY));
  Row{page, formationX, 125}
      .Label(5020037)
      .Gap(5)
      .Selector(14, QV_AW(formationOwnX))
      .Gap(10)
      .Label(5020038)
      .Gap(5)
      .Selector(14, QV_AW(formationOwnY));
  SaveButton(page, 362, 500);
  Win_Assistant_FinishPage(page, 5);
  const char* first = World_GetFriendName(0);
  // An empty first friend name counts as a list that has not been fetched, so it is requested once
  // the page is complete. With a name there, no request is sent.
  if (first == nullptr || first[0] == 0) Win_Assistant_AskFriendList();
  return page;
}
