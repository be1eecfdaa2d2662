// The hermetic soldiers form, menu 31 (see hermetic_soldiers.h).

#include "client/forms/hermetic_soldiers.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/itemtext/soldier_text.h"
#include "client/menu/kit/control_desc.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/tables/soldier_tables.h"
#include "client/world/chat_frame.h"
#include "client/world/client_files.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"

namespace {

// Places in a soldier card (the card form of a carried item).
constexpr std::size_t kHsLevel = 29;    // u16
constexpr std::size_t kHsInUse = 31;    // i32, the word after the level
constexpr std::size_t kHsLockTime = 83; // i32 seconds, -1 for ever
// The 16-bit soldier values a merged soldier takes the larger of: six attributes, then two more.
constexpr std::size_t kHsMergedValues[8] = {58, 60, 62, 64, 66, 68, 75, 77};

constexpr std::uint32_t kHsSoldierType = 0x2000;
// Hermetic_GetChangeRecord asks the table for the codes 0 to 199 one by one, so a rule with a code
// of 200 or more is not found unless this bound grows.
constexpr std::int32_t kHsRules = 200;
constexpr std::int32_t kHsBagSlots = 200;

// kHsClose and kHsChange are button ids that arrive as the wparam of kFormButton, while
// kHsRowClicked is a message number of its own. The two name values below are both: the ids of the
// dialog's buttons and the messages with which the dialog answers the list form.
constexpr std::int32_t kHsClose = kFormFeature0, kHsRowClicked = kFormFeature1, kHsChange = kFormFeature2;
constexpr std::int32_t kHsNameConfirmed = kFormRefresh, kHsNameCancelled = kFormFeature4;

constexpr std::int32_t kHsTitleLeft = 20043, kHsTitleRight = 21043, kHsLeftHeader = 21043, kHsRightHeader = 21044;
constexpr std::int32_t kHsNeedLevel = 21045, kHsLevelLabel = 33, kHsBack = 20392, kHsOk = 16, kHsCancel = 17;
constexpr std::int32_t kHsNamePrompt = 20260;
constexpr const char* kHsBase = "Shape\\Menu\\010Base2.SHP";
constexpr const char* kHsTitleBar = "Shape\\Menu\\011title.SHP";
constexpr const char* kHsListBg = "Shape\\Menu\\010list2BG.SHP";
constexpr const char* kHsButton = "Shape\\Menu\\Btn05_1.SHP";
constexpr const char* kHsCloseButton = "Shape\\Menu\\Btn06_1.SHP";
constexpr std::int32_t kHsRowWidth = 284, kHsRowHeight = 36;

// Never returns null, so the result can go straight into a format, a caption or a drawing call; an
// unknown id gives an empty text.
const char* HsText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Name id 0 counts as "no name" and is answered with an empty text without a lookup.
const char* HsItemName(std::int32_t code) {
  const std::int32_t id = Tbl_GetItemNameId(code);
  return id != 0 ? HsText(id) : "";
}

// A missing card counts as level 0, so it fails any rule that needs a level above 0.
std::int32_t HsLevelOf(const CarriedItem* item) { return item != nullptr ? carried::Read16(item, kHsLevel) : 0; }

// The text itself is the format string and value its one argument, which is how refusal 20493 gets
// its level. A text that formats to nothing puts no line in the chat.
void HsLine(std::int32_t textId, std::int32_t value) {
  char line[256];
  Text_FormatSafe(line, sizeof line, HsText(textId), {value});
  if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
}

// The soldier the change tip describes: the first card with the larger of both cards' values.
CarriedItem HsMergedSoldier(const HermeticChangeRow& r) {
  // Zero-filled at the start, so a row without a first card gives a blank card instead of stray
  // bytes.
  CarriedItem merged{};
  if (r.first == nullptr) return merged;
  merged = *r.first;
  if (r.second == nullptr) return merged;
  // Each value is compared by itself, so the result can mix both cards: with 40 and 55 at place 58
  // and 30 and 20 at place 60, merged holds 55 and 30. The values are written with memcpy because
  // places such as 75 and 77 are odd and not aligned for a 16-bit store.
  for (std::size_t at : kHsMergedValues) {
    const std::uint16_t v = std::max(carried::Read16(r.first, at), carried::Read16(r.second, at));
    std::memcpy(merged.raw + at, &v, 2);
  }
  // The name field is overwritten from the row, whose name was taken from the first card when the
  // row was built; 15 bytes include the terminator.
  Net_CopyTextField(reinterpret_cast<char*>(merged.raw + carried::kCardName), r.name, 15);
  return merged;
}

}  // namespace

// The base drawing of both lists' rows: highlight, icon, tooltip while pressed and the name.
void Hermetic_DrawItemCell(hText* cell, std::int32_t itemCode, std::uint32_t colour, bool highlight,
                           CarriedItem* item, const HermeticChangeRow* change) {
  SceneObject* e = cell != nullptr ? cell->object() : nullptr;
  SceneObject* w = cell != nullptr ? cell->HostWindow() : nullptr;
  if (e == nullptr || w == nullptr || itemCode == 0 || Tbl_GetItemRecord(itemCode) == nullptr) return;
  // Screen position of the cell. The fill, the card icon and the tips take screen coordinates,
  // while host->DrawShape below is given the cell's own x and y, and the text calls take offsets
  // within the element.
  const std::int32_t sx = w->x + cell->x, sy = w->y + cell->y;
  if (highlight) Menu_FillBox(sx, sy, sx + cell->width, sy + 32, w->plane, Win_Util_PulseColour());
  // A change row also passes a card, but that is the old first soldier; its icon must come from
  // itemCode, the new soldier, so the card branch is closed to it.
  if (item != nullptr && change == nullptr) {
    ItemText_DrawItemIcon(item, sx + 2, sy + 1, w->plane);
  } else if (const std::int32_t shape = ItemText_GetItemShape(itemCode); shape >= 0) {
    // The cast relies on the cell's parent being a form, so a cell that uses this function must
    // not be hung under another kind of object.
    if (auto* host = static_cast<hForm*>(cell->parent())) host->DrawShape(cell->x + 2, cell->y + 1, shape);
  }
  if (Menu_IsPressed(e)) {
    // With a card the tip describes that very card; for a change row this is the first soldier of
    // the pair. Without one only the code is known, and the tip is for a single piece.
    if (item != nullptr)
      ItemText_ShowItemTip(sx + 17, sy, 32, item);
    else
      ItemText_ShowItemCodeTip(sx + 17, sy, 32, itemCode, 1);
  }
  if (change != nullptr && item != nullptr) {
    if (change->newJobItem == 0) return;
    char line[160];
    Text_FormatSafe(line, sizeof line, "%s(%s)", {HsItemName(change->itemCode), HsItemName(change->newJobItem)});
    const std::uint32_t c = World_CountBagItem(change->newJobItem) > 0 ? 1u : 2u;
    Menu_DrawTextDefault(e, line, 42, 0, 240, 16, 1, 0, c, 2, kAlignLeft, kAlignTop);
    return;
  }
  Menu_DrawTextDefault(e, HsItemName(itemCode), 42, 0, 130, 16, 1, 0, colour, 2, kAlignLeft, kAlignTop);
}

namespace {

class hFormRename;
class hFormHermeticSoldier;

// A row of the soldier list.
class hListItemSoldier : public hListItem {
 public:
  using hListItem::hListItem;
  void Draw() override;
};

// A row of the change list.
class hListItemHermetic : public hListItem {
 public:
  using hListItem::hListItem;
  void Draw() override;
};

// The lists hold no soldier data. A click hands the row index to the parent form, which applies it
// to the model, and the cells read the model again when they draw.
class hListTableSoldier : public hListOf<hListItemSoldier> {
 public:
  using hListOf<hListItemSoldier>::hListOf;
  void OnItemClick(std::int32_t row) override;
};

class hListTableHermetic : public hListOf<hListItemHermetic> {
 public:
  using hListOf<hListItemHermetic>::hListOf;
  void OnItemClick(std::int32_t row) override;
};

// The controls and lists of the form, drawn on the form's window.
class hFormHS_SoldierList : public hForm {
 public:
  explicit hFormHS_SoldierList(hFormHermeticSoldier* owner);
  ~hFormHS_SoldierList() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Build();
  void Refill();
  void ClickSoldier(std::int32_t row);
  void SelectChange(std::int32_t row);
  void Change();
  void ForgetDialog() { dialog_ = nullptr; }
  void SetActive(bool on);
  void PaintLists();

  // Its rows keep raw pointers to the cards in the bag slots, so it has to be refilled when the
  // bag changes; the window does this on the hermetic packet.
  HermeticModel model;
  // Set to null by the window's destructor, which is why each use tests it first.
  hFormHermeticSoldier* owner = nullptr;

 private:
  void SendRename(const char* name);
  hListTableSoldier* soldiers_ = nullptr;
  hListTableHermetic* changes_ = nullptr;
  // Kept so that SetActive can reach the buttons while the name dialog is open.
  std::vector<hButton*> buttons_;
  // Not null while a name is being asked; Change refuses to open a second dialog then. Whichever
  // side goes first clears the other's pointer, through ForgetDialog or Detach.
  hFormRename* dialog_ = nullptr;
};

// The name dialog: its own small window over the form.
class hFormRename : public hForm {
 public:
  explicit hFormRename(hFormHS_SoldierList* list) : list_(list) {}
  // list_ is still set here only if the dialog goes away without an answer and without Detach; the
  // list form must then drop its pointer to this object.
  ~hFormRename() override {
    if (list_ != nullptr) list_->ForgetDialog();
  }
  void OnFirstFrame() override;
  void Paint() override {
    DrawText(25, 13, HsText(kHsNamePrompt), 9, 1);
    hForm::Paint();
  }
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Detach() { list_ = nullptr; }
  // Has to be set before the dialog's first frame, because OnFirstFrame copies it into the edit
  // field once.
  std::string defaultName;

 private:
  hFormHS_SoldierList* list_ = nullptr;
  hEdit* edit_ = nullptr;
};

// The window itself: it draws the frames and titles, listens for the server's answer and opens or
// closes menus. The lists, buttons and model live in the child form list_, which draws on this
// window and reports its button clicks back through OnMessage.
class hFormHermeticSoldier : public hForm {
 public:
  hFormHermeticSoldier() = default;
  ~hFormHermeticSoldier() override {
    if (list_ != nullptr) list_->owner = nullptr;
  }
  // Leaving through Release leads to the shop entrance too, just as the close and back buttons do
  // in OnMessage.
  void Release() override {
    Menu_Close(MenuId_HermeticSoldier);
    Menu_Open(MenuId_ShopEntrance, nullptr);
    hForm::Release();
  }
  // The order matters: the child form needs this window before Build creates controls on it, and
  // Refill can set the row counts only once Build has made the lists.
  void OnFirstFrame() override {
    hForm::OnFirstFrame();
    list_ = new hFormHS_SoldierList(this);
    list_->SetHostWindow(window());
    list_->Build();
    list_->Refill();
  }
  void Paint() override {
    DrawShapeByName(30, 43, kHsBase);
    DrawTextCentred(130, 50, 182, 28, HsText(kHsTitleLeft), 9, 1);
    // The headers sit on the dark title bars: written light to be read.
    DrawShapeByName(143, 108, kHsTitleBar);
    DrawTextCentred(153, 110, 135, 21, HsText(kHsLeftHeader), 1, 1);
    DrawShapeByName(600, 43, kHsBase);
    DrawTextCentred(700, 50, 182, 28, HsText(kHsTitleRight), 9, 1);
    DrawShapeByName(713, 108, kHsTitleBar);
    DrawTextCentred(723, 110, 135, 21, HsText(kHsRightHeader), 1, 1);
    // Painted after the base shapes and before hForm::Paint, so the frames do not cover the rows.
    if (list_ != nullptr) list_->PaintLists();
    hForm::Paint();
  }
  void OnMouseOver() override {
    hForm::OnMouseOver();
    if (list_ != nullptr) list_->OnMouseOver();
  }
  void OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override {
    // The refill makes new rows, so the chosen pair and the selected change are lost when the
    // server answers.
    if (message == kFormPacket && lparam == kListenHermetic) {
      if (list_ != nullptr) list_->Refill();
      return;
    }
    // The kHsRowClicked message that ClickSoldier sends ends here without effect.
    if (message != kFormButton) return;
    if (wparam == kHsClose) {
      Menu_Close(MenuId_HermeticSoldier);
      Menu_Open(MenuId_ShopEntrance, nullptr);
    } else if (wparam == kHsChange && list_ != nullptr) {
      list_->Change();
    }
  }

 private:
  FormListenerScope listen_{this, {kListenHermetic}};
  hFormHS_SoldierList* list_ = nullptr;
};

// ---- rows ----

hFormHS_SoldierList* HsListOf(const hListItem* row) {
  // The cast holds because both lists are created in Build with the list form as parent.
  return row != nullptr ? static_cast<hFormHS_SoldierList*>(row->parent()) : nullptr;
}

// The model row a cell shows, with the cell's element and window; null when it shows none.
template <class Row>
Row* HsCellRow(hListItem* cell, std::vector<Row> HermeticModel::*rows, SceneObject** e, SceneObject** w) {
  // rows names the model vector to read, so both kinds of row share one set of checks. e and w are
  // written even when the result is null. The returned pointer goes into the vector and is good
  // only until the model is rebuilt.
  hFormHS_SoldierList* form = HsListOf(cell);
  *e = cell->object();
  *w = cell->HostWindow();
  // The index is checked against the model and not against the list, since a cell may still carry
  // a row number that the model no longer has.
  const std::int32_t index = cell->GetRow();
  if (form == nullptr || *e == nullptr || *w == nullptr || index < 0 ||
      index >= static_cast<std::int32_t>((form->model.*rows).size()))
    return nullptr;
  return &(form->model.*rows)[static_cast<std::size_t>(index)];
}

void hListItemSoldier::Draw() {
  SceneObject *e = nullptr, *w = nullptr;
  HermeticSoldierRow* row = HsCellRow(this, &HermeticModel::soldiers, &e, &w);
  if (row == nullptr) return;
  HermeticSoldierRow& r = *row;
  const bool pressed = Menu_IsPressed(e) != 0;
  const std::uint32_t colour = pressed ? 5u : 1u;
  const std::int32_t sx = w->x + x, sy = w->y + y;
  // Filled first, as everything drawn later must lie on top of it.
  if (Menu_IsHot(e)) Menu_FillBox(sx, sy, sx + width, sy + height, w->plane, 1024);
  Hermetic_DrawItemCell(this, r.code, colour, r.chosen, r.item, nullptr);
  Hud_DrawItemIcon(r.item, sx + 2, sy + 1, w->plane);
  if (r.item != nullptr) {
    const char* name = HsItemName(r.code);
    char own[64];
    Text_FormatSafe(own, sizeof own, "(%s)", {World_GetItemName(r.item)});
    // The card's own name starts where the item name ends: if that measures 48 pixels, the bracket
    // begins at 42 + 48 = 90.
    Menu_DrawTextDefault(e, own, 42 + Text_MeasureWidth(name, 1, 0), 0, 160, 16, 1, 0, 7, 2, kAlignLeft, kAlignTop);
  }
  Menu_DrawTextDefault(e, HsText(kHsLevelLabel), 208, 16, 32, 16, 1, 0, colour, 2, kAlignLeft, kAlignTop);
  char level[16];
  Text_FormatSafe(level, sizeof level, "%d", {HsLevelOf(r.item)});
  Menu_DrawTextDefault(e, level, 240, 16, 40, 16, 1, 0, colour, 2, kAlignRight, kAlignTop);
  // While the row is pressed Hermetic_DrawItemCell has already shown this tip, so it is left out
  // here to avoid showing it twice.
  if (Menu_IsHot(e) && r.item != nullptr && !pressed) ItemText_ShowItemTip(sx + 17, sy, 32, r.item);
}

void hListItemHermetic::Draw() {
  SceneObject *e = nullptr, *w = nullptr;
  HermeticChangeRow* row = HsCellRow(this, &HermeticModel::changes, &e, &w);
  if (row == nullptr) return;
  HermeticChangeRow& r = *row;
  Hermetic_DrawItemCell(this, r.itemCode, 1, r.selected, r.first, &r);
  char line[96];
  Text_FormatSafe(line, sizeof line, "%s : %d", {HsText(kHsNeedLevel), r.level});
  // The condition groups as (a || b) ? 2 : 1, so one card below the level is enough: with a needed
  // level of 30 and cards of 35 and 28 the line gets colour 2.
  const std::uint32_t colour = r.level > r.firstLevel || r.level > r.secondLevel ? 2u : 1u;
  // The red of a lacking level cannot be read on the selected row's blue band: the line gets a
  // dark strip of its own there, so that the warning keeps its colour.
  if (colour == 2u && r.selected && w != nullptr) {
    // The strip has the offset 42, 16 and the size 200 by 16 of the text drawn below; change both
    // together.
    const std::int32_t sx = w->x + x + 42, sy = w->y + y + 16;
    Menu_FillBox(sx, sy, sx + 200, sy + 16, w->plane, 0x0000, kFillSolid);
  }
  Menu_DrawTextDefault(e, line, 42, 16, 200, 16, 1, 0, colour, 2, kAlignLeft, kAlignTop);
  if (Menu_IsHot(e)) {
    // A local copy, built anew for each frame the row is hot, so the preview never alters the
    // cards in the bag.
    CarriedItem merged = HsMergedSoldier(r);
    ItemText_ShowSoldierChangeTip(w->x + x + 17, w->y + y, 32, &merged, r.itemCode);
  }
}

void hListTableSoldier::OnItemClick(std::int32_t row) {
  if (auto* form = static_cast<hFormHS_SoldierList*>(parent())) form->ClickSoldier(row);
}

void hListTableHermetic::OnItemClick(std::int32_t row) {
  if (auto* form = static_cast<hFormHS_SoldierList*>(parent())) form->SelectChange(row);
}

// ---- the soldier list form ----

hFormHS_SoldierList::hFormHS_SoldierList(hFormHermeticSoldier* owner_) : hForm(owner_), owner(owner_) {}

// Detach comes before Close: otherwise the closing dialog would call ForgetDialog on a form that
// is already being destroyed.
hFormHS_SoldierList::~hFormHS_SoldierList() {
  if (dialog_ != nullptr) {
    dialog_->Detach();
    dialog_->Close();
  }
}

// Both close crosses and both back buttons share the id kHsClose, so the window handles the four
// as one action. A caption id of 0 leaves a button without text.
void hFormHS_SoldierList::Build() {
  const FormButtonRow rows[] = {{382, 78, kHsCloseButton, 0, kHsClose, 0},  {952, 78, kHsCloseButton, 0, kHsClose, 0},
                                {315, 505, kHsButton, kHsBack, kHsClose, 0}, {885, 505, kHsButton, kHsBack, kHsClose, 0},
                                {815, 505, kHsButton, kHsOk, kHsChange, 0}};
  for (const FormButtonRow& r : rows) {
    auto* b = new hButton(this);
    b->Create(r.x, r.y, r.shape, r.frames);
    b->id = r.id;
    if (r.captionText != 0) b->SetCaption(HsText(r.captionText));
    buttons_.push_back(b);
  }
  soldiers_ = new hListTableSoldier(this);
  soldiers_->SetBackground(72, 163, kHsListBg, 0, 0);
  soldiers_->CreateScroll(286, -2, 300, 1, 32, 9);
  soldiers_->CreateCells(0, 0, kHsRowWidth, kHsRowHeight);
  changes_ = new hListTableHermetic(this);
  changes_->SetBackground(642, 163, kHsListBg, 0, 0);
  changes_->CreateScroll(286, -2, 300, 1, 10, 9);
  changes_->CreateCells(0, 0, kHsRowWidth, kHsRowHeight);
}

// The lists are sent their paint message by hand, so that the window decides at which point of its
// own painting they appear.
void hFormHS_SoldierList::PaintLists() {
  if (soldiers_ != nullptr) soldiers_->OnMessage(this, kFormPaint, 0, 0);
  if (changes_ != nullptr) changes_->OnMessage(this, kFormPaint, 0, 0);
}

// The lists' own rows are only placeholders of value 0, one for each model row; the cells fetch
// their content from the model by index. The count must therefore follow the model after every
// rebuild. The change list is emptied because Hermetic_Refill leaves no pair chosen.
void hFormHS_SoldierList::Refill() {
  Hermetic_Refill(model);
  if (soldiers_ != nullptr) {
    soldiers_->rows.assign(model.soldiers.size(), 0);
    soldiers_->SetRowCount(static_cast<std::int32_t>(model.soldiers.size()));
  }
  if (changes_ != nullptr) {
    changes_->rows.clear();
    changes_->SetRowCount(0);
  }
}

// Only the change list is resized: a click alters the marks of soldier rows but not their number.
void hFormHS_SoldierList::ClickSoldier(std::int32_t row) {
  Hermetic_ClickSoldier(model, row);
  if (changes_ != nullptr) {
    changes_->rows.assign(model.changes.size(), 0);
    changes_->SetRowCount(static_cast<std::int32_t>(model.changes.size()));
  }
  if (owner != nullptr) owner->OnMessage(this, kHsRowClicked, row, 0);
}

void hFormHS_SoldierList::SelectChange(std::int32_t row) { Hermetic_SelectChange(model, row); }

// Buttons are switched through their scene objects, which may not exist, while the lists have a
// flag of their own that stops clicks.
void hFormHS_SoldierList::SetActive(bool on) {
  for (hButton* b : buttons_)
    if (SceneObject* e = b->object()) Obj_SetActive(e, on ? 1 : 0);
  if (soldiers_ != nullptr) soldiers_->clickable = on ? 1 : 0;
  if (changes_ != nullptr) changes_->clickable = on ? 1 : 0;
}

void hFormHS_SoldierList::Change() {
  if (dialog_ != nullptr) return;
  const std::array<std::int32_t, 2> chosen = Hermetic_ChosenRows(model);
  // Hermetic_ChosenRows fills its places in order, so a negative second place means that fewer
  // than two soldiers are chosen, and testing it covers the first as well.
  if (chosen[1] < 0) return;
  // The change row is not selected by itself, not even when it is the only one; without a click on
  // it the button does nothing.
  const auto picked = std::find_if(model.changes.begin(), model.changes.end(),
                                   [](const HermeticChangeRow& r) { return r.selected; });
  if (picked == model.changes.end()) return;
  const CarriedItem* first = model.soldiers[static_cast<std::size_t>(chosen[0])].item;
  const CarriedItem* second = model.soldiers[static_cast<std::size_t>(chosen[1])].item;
  const std::int32_t refusal = Hermetic_CheckChange(first, second, *picked, static_cast<std::int64_t>(std::time(nullptr)));
  if (refusal != 0) {
    HsLine(refusal, picked->level);
    return;
  }
  // The form is frozen before the dialog opens, so that clicks cannot alter the pair while the
  // name is typed; SendRename looks the pair up again afterwards.
  SetActive(false);
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  auto* dialog = new hFormRename(this);
  dialog->defaultName = picked->name;
  // Placed near the middle of the screen: at 1024 by 768, x is 512 - 90 = 422 and y is 384 - 50 -
  // 20 = 314.
  if (Form_OpenPlaced(dialog, {.x = std::max(0, sw / 2 - 90),
                               .y = std::max(0, sh / 2 - 50) - 20,
                               .designScreen = false,
                               .background = "Shape\\Menu\\numFrm.SHP"}) == nullptr) {
    SetActive(true);  // no room for the dialog: the form stays usable
    return;
  }
  // Stored only after the dialog has opened; a failed opening leaves no pending question that
  // would block the next try.
  dialog_ = dialog;
}

void hFormHS_SoldierList::SendRename(const char* name) {
  // Read again and not remembered from Change, because a packet may have refilled the model while
  // the dialog was open. Nothing is chosen then, and the name is dropped without sending.
  const std::array<std::int32_t, 2> chosen = Hermetic_ChosenRows(model);
  if (chosen[1] < 0) return;
  const HermeticSoldierRow& a = model.soldiers[static_cast<std::size_t>(chosen[0])];
  const HermeticSoldierRow& b = model.soldiers[static_cast<std::size_t>(chosen[1])];
  const std::array<std::uint8_t, kHermeticRenameBytes> p = Hermetic_BuildRename(a.slot, a.item, b.slot, b.item, name);
  Net_SendMessage(0, 0, kHermeticRenameCode, p.data(), static_cast<int>(p.size()), 0);
}

// Receives two kinds of message: clicks of the form's own buttons, which go on to the window, and
// the dialog's answer. Either answer makes the form usable again; only the confirmed one sends the
// request.
void hFormHS_SoldierList::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message == kFormButton) {
    if (owner != nullptr) owner->OnMessage(this, kFormButton, wparam, 0);
    return;
  }
  if (message != static_cast<std::uint32_t>(kHsNameConfirmed) && message != static_cast<std::uint32_t>(kHsNameCancelled))
    return;
  // wparam points to a buffer on the dialog's stack, valid only during this call; SendRename
  // copies it into the payload before returning.
  if (message == static_cast<std::uint32_t>(kHsNameConfirmed)) SendRename(reinterpret_cast<const char*>(wparam));
  SetActive(true);
  dialog_ = nullptr;
}

// ---- the name dialog ----

void hFormRename::OnFirstFrame() {
  hForm::OnFirstFrame();
  const FormButtonRow rows[] = {{25, 60, kHsButton, kHsOk, kHsNameConfirmed, 0},
                                {100, 60, kHsButton, kHsCancel, kHsNameCancelled, 0}};
  for (const FormButtonRow& r : rows) {
    auto* b = new hButton(this);
    b->Create(r.x, r.y, r.shape, r.frames);
    // The id serves later as the message number of the answer, so it must stay one of the two
    // values that the list form accepts.
    b->id = r.id;
    b->SetCaption(HsText(r.captionText));
  }
  edit_ = new hEdit(this);
  edit_->Create(25, 35, 130, 19, 14);
  edit_->SetText(defaultName.c_str());
  edit_->Focus();
}

void hFormRename::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message != kFormButton || (wparam != kHsNameConfirmed && wparam != kHsNameCancelled)) return;
  hFormHS_SoldierList* list = list_;
  // Cleared before the answer is given, so the destructor has no list form left to notify and a
  // second click cannot answer again.
  list_ = nullptr;
  if (list != nullptr) {
    list->ForgetDialog();
    if (wparam == kHsNameConfirmed) {
      char name[64] = {};
      // A missing field or a read that returns 0 counts as an empty name, which is still sent on
      // as a confirmation.
      if (edit_ == nullptr || edit_->GetText(name, sizeof name) == 0) name[0] = 0;
      char cut[kHermeticNameBytes] = {};
      // Shortened to what the packet can carry, 14 bytes and the terminator.
      Net_CopyTextField(cut, name, sizeof cut);
      list->OnMessage(this, static_cast<std::uint32_t>(kHsNameConfirmed), reinterpret_cast<std::intptr_t>(cut), 0);
    } else {
      list->OnMessage(this, static_cast<std::uint32_t>(kHsNameCancelled), 0, 0);
    }
  }
  // Comes last, after the answer has been delivered and the edit field read.
  Close();
}

}  // namespace

// ---- the model ----

const ChangeItemRecord* Hermetic_GetChangeRecord(std::int32_t itemCode) {
  static bool loaded = false;
  if (!loaded) {
    // Set before loading, so a table that fails to load is not tried again at each lookup.
    loaded = true;
    Tbl_LoadChangeItemTable(Win_Util_ResolveDataPath("DATA\\CNPC_ChangeItem.txt"));
  }
  const ItemRecord* item = Tbl_GetItemRecord(itemCode);
  if (item == nullptr) return nullptr;
  // The search goes up from code 0, so when several rules name the same soldier the one with the
  // lowest code wins.
  for (std::int32_t code = 0; code < kHsRules; ++code) {
    const ChangeItemRecord* r = Tbl_GetChangeItemRecord(code);
    if (r != nullptr && r->dovCode == item->useMagicId) return r;
  }
  return nullptr;
}

void Hermetic_Refill(HermeticModel& model) {
  model.soldiers.clear();
  model.changes.clear();
  // The old index would point into a list that no longer exists, so it is reset together with the
  // rows.
  model.selectedSoldier = -1;
  for (std::int32_t slot = 0; slot < kHsBagSlots; ++slot) {
    CarriedItem* item = World_GetBagSlot(slot);
    if (item == nullptr) continue;
    // A slot can hold a card with code 0; it is skipped without a table lookup.
    const std::int32_t code = carried::Read16(item, carried::kCode);
    const ItemRecord* record = code != 0 ? Tbl_GetItemRecord(code) : nullptr;
    if (record == nullptr || (record->type & kHsSoldierType) == 0) continue;
    model.soldiers.push_back({code, carried::Read16(item, carried::kCount), item, slot, false});
  }
}

// Stops at the second find. With rows 1 and 4 chosen the result is {1, 4}; with only row 4 it is
// {4, -1}.
std::array<std::int32_t, 2> Hermetic_ChosenRows(const HermeticModel& model) {
  std::array<std::int32_t, 2> out{-1, -1};
  std::size_t n = 0;
  for (std::size_t i = 0; i < model.soldiers.size() && n < 2; ++i)
    if (model.soldiers[i].chosen) out[n++] = static_cast<std::int32_t>(i);
  return out;
}

void Hermetic_ClickSoldier(HermeticModel& model, std::int32_t row) {
  if (row < 0 || row >= static_cast<std::int32_t>(model.soldiers.size())) return;
  // Set even when two others are already chosen and this click chooses nothing.
  model.selectedSoldier = row;
  HermeticSoldierRow& r = model.soldiers[static_cast<std::size_t>(row)];
  if (r.chosen)
    r.chosen = false;
  else if (Hermetic_ChosenRows(model)[1] < 0)
    r.chosen = true;
  // The clicked row is passed on so that a mismatched pair loses the card just added and keeps the
  // earlier one.
  Hermetic_RebuildChanges(model, row);
}

void Hermetic_RebuildChanges(HermeticModel& model, std::int32_t clickedRow) {
  const std::array<std::int32_t, 2> chosen = Hermetic_ChosenRows(model);
  // Cleared before any check, so each early return below leaves an empty change list.
  model.changes.clear();
  if (chosen[1] < 0) return;
  const HermeticSoldierRow& a = model.soldiers[static_cast<std::size_t>(chosen[0])];
  const HermeticSoldierRow& b = model.soldiers[static_cast<std::size_t>(chosen[1])];
  if (carried::Read16(a.item, carried::kCode) != carried::Read16(b.item, carried::kCode)) {
    if (clickedRow >= 0 && clickedRow < static_cast<std::int32_t>(model.soldiers.size()))
      model.soldiers[static_cast<std::size_t>(clickedRow)].chosen = false;
    return;
  }
  // Both codes are equal at this point, so the first card's rule holds for the pair.
  const ChangeItemRecord* rule = Hermetic_GetChangeRecord(a.code);
  if (rule == nullptr) return;
  HermeticChangeRow c;
  c.code = rule->code;
  c.soldierCode = rule->dovCode;
  c.level = rule->dovLevel;
  c.itemCode = rule->itemCode;
  c.newJobItem = rule->newJobItem;
  c.first = a.item;
  c.second = b.item;
  // The levels are copied for drawing; Hermetic_CheckChange reads them from the cards again when
  // the button is pressed.
  c.firstLevel = HsLevelOf(a.item);
  c.secondLevel = HsLevelOf(b.item);
  Net_CopyTextField(c.name, World_GetItemName(a.item), sizeof c.name);
  model.changes.push_back(c);
}

void Hermetic_SelectChange(HermeticModel& model, std::int32_t row) {
  if (row < 0 || row >= static_cast<std::int32_t>(model.changes.size())) return;
  for (std::size_t i = 0; i < model.changes.size(); ++i) model.changes[i].selected = static_cast<std::int32_t>(i) == row;
}

// The first failing check decides the text, so a pair with several obstacles reports them one at a
// time: in use, level, lock, extra item.
std::int32_t Hermetic_CheckChange(const CarriedItem* first, const CarriedItem* second, const HermeticChangeRow& change,
                                  std::int64_t now) {
  if (first == nullptr || second == nullptr) return 20492;
  if (carried::Read32(first, kHsInUse) == 0 || carried::Read32(second, kHsInUse) == 0) return 20492;
  if (change.level > HsLevelOf(first) || change.level > HsLevelOf(second)) return 20493;
  const std::int32_t lock1 = carried::Read32(first, kHsLockTime), lock2 = carried::Read32(second, kHsLockTime);
  // The two cards are treated differently: any lock time on the second card refuses the change,
  // even one that has passed, while the first may carry a time that is over.
  if (lock1 == -1 || lock2 != 0) return 21328;
  // Read as unsigned before widening, so a time beyond the signed 32-bit range counts as a late
  // one and not as negative. The lock includes its last second: with a lock of 1000 the card is
  // refused at 1000 and accepted at 1001.
  if (lock1 != 0 && static_cast<std::int64_t>(static_cast<std::uint32_t>(lock1)) >= now) return 21328;
  if (change.newJobItem != 0 && World_CountBagItem(change.newJobItem) <= 0) return 20494;
  return 0;
}

std::array<std::uint8_t, kHermeticRenameBytes> Hermetic_BuildRename(std::int32_t slot1, const CarriedItem* first,
                                                                    std::int32_t slot2, const CarriedItem* second,
                                                                    const char* name) {
  std::array<std::uint8_t, kHermeticRenameBytes> p{};
  // Six 32-bit words take 24 bytes and the name field 15, which gives the 39 of
  // kHermeticRenameBytes. A null card sends zeros as its number, and the words are copied in the
  // machine's own byte order.
  const std::int32_t words[6] = {slot1,
                                 first != nullptr ? carried::Read32(first, carried::kIdHigh) : 0,
                                 first != nullptr ? carried::Read32(first, carried::kIdLow) : 0,
                                 slot2,
                                 second != nullptr ? carried::Read32(second, carried::kIdHigh) : 0,
                                 second != nullptr ? carried::Read32(second, carried::kIdLow) : 0};
  std::memcpy(p.data(), words, sizeof words);
  Net_CopyTextField(reinterpret_cast<char*>(p.data() + sizeof words), name != nullptr ? name : "",
                    static_cast<int>(kHermeticNameBytes));
  return p;
}

// The argument is ignored, since the form reads all it needs from the bag.
void* Form_OpenHermeticSoldier(void*) {
  return Form_OpenPlaced(new hFormHermeticSoldier(), {.x = 0, .y = 0, .designScreen = false});
}

void Form_RegisterHermeticWindows() {
  Menu_SetWindowFunctions(MenuId_HermeticSoldier, &Form_OpenHermeticSoldier, nullptr);
}
