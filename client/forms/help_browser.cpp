// The help browser and its detail form, menu 85 (see help_browser.h).

#include "client/forms/help_browser.h"

#include <algorithm>
#include <cstdint>

#include "client/forms/form.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/state_helpers.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_messages.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/objects/scene_object.h"

namespace {

// Runs two linked forms over the loaded help records: a browser that lists a page's buttons, and a
// detail form that shows one record's menus, items and text. A button click goes through the
// browser's OnMessage to OpenDetail, which resolves the record and hands it over with Request; the
// detail form takes it up at its next Paint. The two pointers below hold the current menu and item
// for the grid cells, the text builder and the painting alike. They point into the help data, so
// they must be cleared before it is replaced. Each form also holds a raw pointer to the other, and
// the destructors cut that link from either side.
const HelpMenu* g_helpMenu = nullptr;
const HelpItem* g_helpItem = nullptr;

constexpr std::int32_t kHelpClose = 2222, kHelpGo = 2224;
// The base is 31 * 65536, so a button id divided by 65536 gives 31 and the remainder is the
// button's index: 0x1f0008 is index 8.
constexpr std::int32_t kHelpButtonBase = 0x1f0000, kHelpButtons = 10, kHelpTabs = 5;
constexpr std::int32_t kHelpTitleText = 21355, kHelpGoText = 21452, kHelpGoingText = 21453, kHelpNoMoneyText = 20480;
// Go compares this amount with the player's money and prints it; the request it sends carries no
// amount.
constexpr std::uint32_t kHelpGoFee = 5000;
// The width counts bytes, not characters. The line count is both the scroll's page size and the
// number of rows Paint draws, so the two stay in step.
constexpr std::int32_t kHelpWrapWidth = 32, kHelpPageLines = 7;
constexpr const char* kHelpUnknown = "unknow";
constexpr const char* kHelpBoard = "Shape\\Menu\\boardBG.SHP";

struct HelpTabBox {
  std::int32_t x, y, width, height;
  const char* strip;
};
constexpr HelpTabBox kHelpTabBoxes[kHelpTabs] = {
    {0, 2, 88, 26, "Shape\\Menu\\boardSel1.SHP"},   {93, 2, 77, 26, "Shape\\Menu\\boardSel2.SHP"},
    {174, 2, 75, 26, "Shape\\Menu\\boardSel3.SHP"}, {254, 2, 76, 26, "Shape\\Menu\\boardSel4.SHP"},
    {334, 2, 84, 26, "Shape\\Menu\\boardSel5.SHP"},  // stops short of the close button
};

// Turns a missing text into an empty string, so that drawing, captions and formatting get a valid
// pointer.
const char* HelpTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Adds all five tabs with a placeholder caption; both forms later rename them by index and rely on
// every index being there.
hTag* HelpMakeTabs(hForm* form) {
  auto* tag = new hTag(form);
  // From x 26 the last tab ends at 26 + 334 + 84 = 444, just left of the close button at 445.
  tag->SetPos(26, 42);
  for (const HelpTabBox& b : kHelpTabBoxes) tag->AddTab(b.x, b.y, b.width, b.height, kHelpUnknown, b.strip);
  return tag;
}

hButton* HelpMakeButton(hForm* form, std::int32_t x, std::int32_t y, const char* shape, std::int32_t id) {
  auto* b = new hButton(form);
  b->Create(x, y, shape, 2);
  // This id comes back as wparam of kFormButton, which is how OnMessage tells the buttons apart.
  b->id = id;
  return b;
}

// Declared ahead because the two classes hold pointers to each other.
class hForm_Helpex;

// The detail beside the browser: tabs of the opened record's menus, the item grid and the text.
class hForm_Detail : public hForm {
 public:
  // The grid shows the current menu's items; its row values are not used.
  class hxGItem : public hListItem {
   public:
    using hListItem::hListItem;
    // The selection is stored before the form is told, since ShowSelectedItem reads it from the
    // global and not from the message. A cell beyond the menu's items stores null, and then no
    // text is drawn.
    void OnClick() override {
      g_helpItem = Help_ItemOfMenu(GetRow());
      if (hObject* form = parent()) form->OnMessage(this, kFormMagicReply, 0, 0);
    }
    void Draw() override;
  };
  using ItemList = hListOf<hxGItem>;

  explicit hForm_Detail(hForm_Helpex* owner) : owner_(owner) { movable = 1; }
  ~hForm_Detail() override;
  void OnShown() override;
  void Paint() override;
  void OnCloseKey() override {}
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;

  // Stores the pointer and nothing more; Paint notices that it differs from shown_ and refills the
  // tabs. Asking again for the record on show therefore keeps the current tab and selection.
  void Request(const HelpOpen* open) { requested_ = open; }
  // The browser's destructor calls this first, so that the detail's own destructor does not send a
  // message back to a browser being destroyed.
  void ForgetOwner() { owner_ = nullptr; }

 private:
  void FillTabs();
  void SelectTab(std::int32_t k);
  void ShowSelectedItem();
  void Go();

  hForm_Helpex* owner_;
  hButton* close_ = nullptr;
  hButton* go_ = nullptr;
  // Belongs to the selected item and has meaning while the go button is shown, which is why
  // OnMessage checks the button before calling Go.
  HelpDestination destination_;
  hTag* tag_ = nullptr;
  const HelpOpen* shown_ = nullptr;
  const HelpOpen* requested_ = nullptr;
  // Resolved once per record by FillTabs; an entry is null where the record has no such menu or
  // its id is unknown.
  const HelpMenu* menus_[kHelpTabs] = {};
  ItemList* items_ = nullptr;
  // Built when an item is clicked and kept, so that painting does not wrap the texts again each
  // time.
  std::vector<std::string> lines_;
  hScroll* text_ = nullptr;
};

class hForm_Helpex : public hForm {
 public:
  explicit hForm_Helpex(std::int32_t pending) : pending_(pending) { movable = 1; }
  ~hForm_Helpex() override;
  void OnShown() override;
  void Paint() override { DrawTextCentred(143, 8, 188, 28, HelpTextOf(kHelpTitleText), 9, 0); hForm::Paint(); }
  void OnCloseKey() override {}
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;

 private:
  void LayOutPage(std::int32_t p);
  void OpenDetail(std::int32_t k);

  // A button number counted from 1, to be opened at once; 0 opens the browser normally.
  std::int32_t pending_;
  hButton* buttons_[kHelpButtons] = {};
  const HelpPage* pages_[kHelpTabs] = {};
  hTag* tag_ = nullptr;
  std::int32_t page_ = 0;
  // Null while no detail is open; the detail's destructor resets it through kFormChildReleased.
  hForm_Detail* detail_ = nullptr;
};

// ---- the browser ----

hForm_Helpex::~hForm_Helpex() {
  // The link is cut on both sides before the detail is closed. It is then closed by the same
  // message its close button sends.
  if (detail_ != nullptr) {
    hForm_Detail* d = detail_;
    detail_ = nullptr;
    d->ForgetOwner();
    d->OnMessage(this, kFormButton, kHelpClose, 1);
  }
}

void hForm_Helpex::OnShown() {
  HelpMakeButton(this, 445, 36, "Shape\\Menu\\Btn06_1.SHP", kHelpClose);
  tag_ = HelpMakeTabs(this);
  const HelpData& data = Form_GetHelpData();
  for (std::int32_t i = 0; i < kHelpTabs; ++i) {
    // These pointers go into the page vector, which stays unchanged while the form is open because
    // the file is read once, before the form is built.
    pages_[i] = static_cast<std::size_t>(i) < data.pages.size() ? &data.pages[static_cast<std::size_t>(i)] : nullptr;
    tag_->SetTabCaption(static_cast<std::size_t>(i), pages_[i] != nullptr ? pages_[i]->name.c_str() : kHelpUnknown);
  }
  // The positions given here are provisional: LayOutPage moves the buttons when it shows a page,
  // so it has to run after this loop.
  for (std::int32_t k = 0; k < kHelpButtons; ++k)
    buttons_[k] = HelpMakeButton(this, 70, 90 + 40 * k, "Shape\\Menu\\NpcBar_1.SHP", kHelpButtonBase + k);
  page_ = 0;
  LayOutPage(0);
  if (pending_ != 0) {
    const std::int32_t n = pending_;
    // Argument 9 becomes index 8, the ninth button. The unsigned remainder keeps the index within
    // 0 to 65535, so the id still divides to 31 and OpenDetail can reject an index beyond the
    // page.
    OnMessage(this, kFormButton, kHelpButtonBase + static_cast<std::int32_t>(static_cast<std::uint32_t>(n - 1) % 65536u), 1);
    pending_ = 0;
    // Moved away after the detail is opened, because OpenDetail takes the detail's y from this
    // window.
    SetPos(-1000, -1000);
  } else {
    SetBackground(kHelpBoard);
  }
}

void hForm_Helpex::LayOutPage(std::int32_t p) {
  const HelpPage* page = p >= 0 && p < kHelpTabs ? pages_[p] : nullptr;
  if (page == nullptr) {
    for (hButton* b : buttons_)
      if (b != nullptr) b->Show(false);
    return;
  }
  const auto n = static_cast<std::int32_t>(page->buttons.size());
  // Centres the column on y 260 with a step of 40: three buttons start at 260 - 40 = 220 and stand
  // at 220, 260 and 300; four start at 240 - 40 = 200 and end at 320.
  const std::int32_t y0 = n == 0 ? 260 : n % 2 == 0 ? 240 - ((n - 2) / 2) * 40 : 260 - ((n - 1) / 2) * 40;
  for (std::int32_t k = 0; k < kHelpButtons; ++k) {
    hButton* b = buttons_[k];
    if (b == nullptr) continue;
    if (k < n) {
      const HelpButton* button = Help_FindButton(page->buttons[static_cast<std::size_t>(k)].c_str());
      b->SetPos(60, y0 + 40 * k);
      // A button whose id is not in the data still appears, under the placeholder; OpenDetail
      // ignores a click on it.
      b->SetCaption(button != nullptr ? button->name.c_str() : kHelpUnknown);
      b->Show(true);
    } else {
      b->SetPos(3000, 0);
      b->Show(false);
    }
  }
}

// Follows the ids from page to button record to open record, and gives up quietly at the first one
// that is missing.
void hForm_Helpex::OpenDetail(std::int32_t k) {
  const HelpPage* page = page_ >= 0 && page_ < kHelpTabs ? pages_[page_] : nullptr;
  if (page == nullptr || k >= static_cast<std::int32_t>(page->buttons.size())) return;
  const HelpButton* button = Help_FindButton(page->buttons[static_cast<std::size_t>(k)].c_str());
  if (button == nullptr) return;
  const HelpOpen* open = Help_FindOpen(button->open.c_str());
  if (open == nullptr) return;
  if (detail_ == nullptr) {
    SceneObject* own = window();
    auto* detail = new hForm_Detail(this);
    if (Form_OpenPlaced(detail, {.x = Form_DesignX(540),
                                 .y = own != nullptr ? own->y : Form_DesignY(40),
                                 .designScreen = false,
                                 .background = kHelpBoard}) == nullptr)
      return;  // the pool is full: the form was freed
    // Stored after the form has opened. If opening fails, the freed form's kFormChildReleased does
    // not match detail_ and changes nothing.
    detail_ = detail;
  }
  detail_->Request(open);
}

void hForm_Helpex::OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message == kFormTabChosen && sender == tag_) {
    page_ = std::clamp(static_cast<std::int32_t>(wparam), 0, kHelpTabs - 1);
    LayOutPage(page_);
  } else if (message == kFormChildReleased) {
    if (sender == detail_) detail_ = nullptr;
  } else if (message == kFormButton) {
    const auto id = static_cast<std::int32_t>(wparam);
    if (id == kHelpClose)
      Menu_Close(MenuId_Helpex);
    else if (id / 65536 == 31)
      OpenDetail(id % 65536);
  }
}

// ---- the detail ----

hForm_Detail::~hForm_Detail() {
  // The pointer is cleared before the message goes out, and the browser answers by dropping its
  // own pointer. After ForgetOwner there is nobody to tell.
  if (owner_ != nullptr) {
    hForm_Helpex* owner = owner_;
    owner_ = nullptr;
    owner->OnMessage(this, kFormChildReleased, 0, 0);
  }
}

void hForm_Detail::OnShown() {
  close_ = HelpMakeButton(this, 445, 36, "Shape\\Menu\\Btn06_1.SHP", kHelpClose);
  go_ = HelpMakeButton(this, 281, 480, "Shape\\Menu\\Btn04_1.SHP", kHelpGo);
  go_->Show(false);
  tag_ = HelpMakeTabs(this);
  items_ = new ItemList(this);
  // Cells of 90 by 24 fill 360 by 222 with four columns and nine rows, 36 cells, which is also the
  // last number given to CreateScroll.
  items_->SetBackground(45, 90, "Shape\\Menu\\event_1.SHP", 360, 222);
  items_->CreateScroll(361, 0, 195, 4, 120, 36);
  items_->CreateCells(0, 0, 90, 24);
  text_ = new hScroll(this);
  text_->Create(369, 329, 122, 1, false, kHelpPageLines);
  text_->SetWheelArea(68, 329, 295, 148);
}

// Rewrites all five entries and captions, so nothing of the previous record stays behind when the
// new one has fewer menus.
void hForm_Detail::FillTabs() {
  for (std::int32_t i = 0; i < kHelpTabs; ++i) {
    const HelpMenu* menu = nullptr;
    if (shown_ != nullptr && static_cast<std::size_t>(i) < shown_->menus.size())
      menu = Help_FindMenu(shown_->menus[static_cast<std::size_t>(i)].c_str());
    menus_[i] = menu;
    if (tag_ != nullptr) tag_->SetTabCaption(static_cast<std::size_t>(i), menu != nullptr ? menu->name.c_str() : kHelpUnknown);
  }
  SelectTab(0);
  if (tag_ != nullptr) tag_->selected = 0;
}

void hForm_Detail::SelectTab(std::int32_t k) {
  // A record without menus leaves the previous record's menu current.
  if (shown_ == nullptr || k < 0 || k >= kHelpTabs || k >= static_cast<std::int32_t>(shown_->menus.size())) return;
  // May be null when the menu's id was not found; the grid then draws nothing. The item is cleared
  // with it, so the selection does not outlast a change of menu.
  g_helpMenu = menus_[k];
  g_helpItem = nullptr;
  if (items_ != nullptr && items_->scroll != nullptr) items_->scroll->SetPosition(0);
  if (text_ != nullptr) text_->SetPosition(0);
  if (go_ != nullptr) go_->Show(false);
}

void hForm_Detail::ShowSelectedItem() {
  if (g_helpItem == nullptr) return;
  if (text_ != nullptr) text_->SetPosition(0);
  // Hidden first, because the new item may have no destination and must not keep the button of the
  // one before.
  if (go_ != nullptr) go_->Show(false);
  Help_BuildItemLines(&lines_);
  if (text_ != nullptr) text_->SetLength(static_cast<std::int32_t>(lines_.size()));
  // Entries without a destination are passed over, and a broken one ends the search. With several
  // complete entries the last one read stays in destination_: "to:1,2,3" followed by "to:4,5,6"
  // leaves stage 4.
  for (const std::string& plug : g_helpItem->plugs) {
    HelpDestination d;
    const HelpPlugResult r = Help_ParsePlug(plug, &d);
    if (r == HelpPlugResult::kNone) continue;
    if (r == HelpPlugResult::kIncomplete) break;
    destination_ = d;
    if (State_IsWarStageActive(static_cast<std::int32_t>(d.stage)) == 0 && State_IsWarStageActive(0) == 0 &&
        go_ != nullptr) {
      go_->SetCaption(HelpTextOf(kHelpGoText));
      go_->Show(true);
    }
  }
}

void hForm_Detail::Go() {
  // Exactly 5000 is enough. Nothing is deducted here; the form stays open after the request.
  if (World_GetPlayerMoney() < kHelpGoFee) {
    char line[256];
    Text_FormatSafe(line, sizeof line, HelpTextOf(kHelpNoMoneyText), {kHelpGoFee});
    Win_Chat_ShowSystemMessage(line);
    return;
  }
  Win_Chat_ShowSystemMessageId(kHelpGoingText);
  Msg_SendFormRequest(3, destination_.stage, destination_.x, destination_.y);
}

void hForm_Detail::OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  // The sender is a grid cell, not a fixed child, so it is not compared.
  if (message == kFormMagicReply) {
    ShowSelectedItem();
  } else if (message == kFormTabChosen && sender == tag_) {
    SelectTab(static_cast<std::int32_t>(wparam));
  } else if (message == kFormButton) {
    // Accepted from any sender, since the browser's destructor closes the detail this way with
    // itself as sender.
    if (wparam == kHelpClose) Close();
    else if (wparam == kHelpGo && go_ != nullptr && go_->shown()) Go();
  }
}

void hForm_Detail::Paint() {
  // The record is taken up here, before anything is drawn, so that title, tabs and grid belong to
  // the same record.
  if (requested_ != shown_) {
    shown_ = requested_;
    FillTabs();
  }
  SceneObject* w = window();
  if (shown_ != nullptr && w != nullptr) {
    DrawTextCentred(143, 8, 188, 28, shown_->name.c_str(), 9, 0);
    DrawShapeByName(70, 330, "Shape\\Menu\\missionFrm1.SHP");
    if (g_helpItem != nullptr) {
      // The scroll position is the index of the first line drawn; rows are 18 apart, from 336 to
      // 444 for seven lines.
      const std::int32_t first = text_ != nullptr ? std::max(0, text_->position) : 0;
      for (std::int32_t i = 0; i < kHelpPageLines; ++i) {
        const std::size_t at = static_cast<std::size_t>(first + i);
        if (at >= lines_.size()) break;
        DrawText(78, 336 + 18 * i, lines_[at].c_str(), 1, 1);
      }
      if (text_ != nullptr) text_->Paint();
    }
  }
  hForm::Paint();
}

// Looks its item up by row at every draw, so a change of menu or scroll position needs no
// refilling of cells.
void hForm_Detail::hxGItem::Draw() {
  const HelpItem* item = Help_ItemOfMenu(GetRow());
  SceneObject* w = HostWindow();
  SceneObject* e = object();
  if (item == nullptr || w == nullptr || e == nullptr) return;
  // Compares records, not rows: an item listed twice in a menu is marked in both cells.
  if (item == g_helpItem)
    Menu_FillBox(w->x + x, w->y + y + 5, w->x + x + width, w->y + y + height + 4, w->plane, Win_Util_PulseColour());
  const bool inside = Menu_IsMouseInRect(w->x + x + 1, w->y + y + 1, width - 2, height - 2);
  Menu_DrawTextDefault(e, item->name.c_str(), 2, 4, 250, 25, 1, 0, inside ? 5u : 1u, 2, 0, 3);
}

}  // namespace

// Null as well when the menu names an item id that the data does not hold.
const HelpItem* Help_ItemOfMenu(std::int32_t n) {
  if (g_helpMenu == nullptr || n < 0 || static_cast<std::size_t>(n) >= g_helpMenu->items.size()) return nullptr;
  return Help_FindItem(g_helpMenu->items[static_cast<std::size_t>(n)].c_str());
}

void Help_BuildItemLines(std::vector<std::string>* lines) {
  if (lines == nullptr) return;
  lines->clear();
  if (g_helpItem == nullptr) return;
  for (const std::string& id : g_helpItem->texts) {
    const HelpText* text = Help_FindText(id.c_str());
    if (text == nullptr) continue;
    // A text with an empty name gives a blank line, which serves as spacing; its tip, if there is
    // one, follows indented. Unknown text ids are skipped.
    if (text->name.empty())
      lines->emplace_back();
    else
      Help_WrapText(text->name.c_str(), lines, 0, kHelpWrapWidth);
    if (!text->tip.empty()) Help_WrapText(text->tip.c_str(), lines, 1, kHelpWrapWidth);
  }
}

void* Form_OpenHelpex(void* argument) {
  // Must come before the form is built, because OnShown reads the pages. The argument is a number
  // carried in a pointer, not an address.
  Help_LoadFile();
  const auto pending = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(argument));
  return Form_OpenPlaced(new hForm_Helpex(pending), {.x = 10, .y = Form_DesignY(40), .designScreen = false});
}

void Form_RegisterHelpWindows() { Menu_SetWindowFunctions(MenuId_Helpex, &Form_OpenHelpex, nullptr); }

const HelpMenu* Help_CurrentMenu() { return g_helpMenu; }
const HelpItem* Help_SelectedItem() { return g_helpItem; }
// Help_ResetData calls this before it replaces the records, as both pointers would otherwise
// dangle.
void Help_ResetBrowserState() {
  g_helpMenu = nullptr;
  g_helpItem = nullptr;
}
