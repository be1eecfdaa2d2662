// The auction window, its panel, the offer rows and the keyword box (see auction_forms.h).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "client/forms/auction_forms.h"
#include "client/forms/form_questions.h"
#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "client/world/text_helpers.h"
#include "client/world/util_format.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr const char* kAuctionWideButton = "Shape\\Menu\\Btn05_1.SHP";
constexpr const char* kAuctionCategoryButton = "Shape\\Menu\\Btn04_1.SHP";
constexpr std::int32_t kAuctionRowWidth = 470, kAuctionRowHeight = 50;

hForm_Auction* g_auctionForm = nullptr;

std::string AuctionField(const char* field, std::size_t size) { return std::string(field, ::strnlen(field, size)); }

// Queues the screen-sized built-in shape over the rectangle in the colour.
void AuctionTint(SceneObject* w, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t colour) {
  if (w == nullptr) return;
  Menu_FillBox(w->x + x1, w->y + y1, w->x + x2, w->y + y2, w->plane, colour);
}

}  // namespace

const char* Auction_TextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

hButton* Auction_AddButton(hObject* parent, std::int32_t x, std::int32_t y, const char* shape, std::int32_t id,
                           std::int32_t captionText) {
  auto* b = new hButton(parent);
  b->Create(x, y, shape, 2);
  b->id = id;
  if (captionText != 0) b->SetCaption(Auction_TextOf(captionText));
  return b;
}

// ---- a row ----

hForm_ItemView::hForm_ItemView(hObject* owner, SceneObject* window, std::int32_t x_, std::int32_t y_)
    : hForm(owner), x(x_), y(y_) {
  SetHostWindow(window);
  click_ = new hButton(this);
  click_->Create(x, y, kAuctionRowWidth, kAuctionRowHeight, -1, 0);
}

void hForm_ItemView::Show(bool on) {
  shown = on ? 1 : 0;
  if (click_ != nullptr) click_->Show(on && uncovered_);
}

void hForm_ItemView::SetUncovered(bool on) {
  if (uncovered_ == on) return;
  uncovered_ = on;
  if (click_ != nullptr) click_->Show(shown != 0 && on);
}

void hForm_ItemView::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message == kFormButton) {
    Auction_SelectRow(record);
  } else if (message == kFormPacket) {
    const FormPacket* p = FormPacketOf(wparam);
    AuctionPageReply page;
    if (p != nullptr && Auction_DecodePage(p->data, p->length, &page)) Auction_ApplyPage(page);
  }
}

void hForm_ItemView::Draw() {
  SceneObject* w = HostWindow();
  if (!shown || w == nullptr) return;
  DrawShapeByName(x, y, "Shape\\Menu\\seitemview.SHP");
  if (record.entryId != 0 && record.entryId == Auction_Selection().entryId) AuctionTint(w, x + 10, y + 6, x + 459, y + 42, 831);
  const bool hot = Menu_IsMouseInRect(w->x + x, w->y + y, 465, 42);
  const std::uint32_t colour = hot ? 5u : 1u;
  // While the keyword box is open over the list the rows keep only their frames: their offers
  // would run under the box, and a click meant for the box's buttons must not pick a row.
  if (record.entryId == 0 || !uncovered_) return;
  char line[160];
  DrawText(x + 55, y + 8, AuctionField(record.name, sizeof record.name).c_str(), colour, 1);
  const std::tm t = Win_Util_LocalTime(record.timeStamp);
  const std::int32_t stamp[5] = {t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
  char date[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d %02d:%02d", stamp[0], stamp[1], stamp[2], stamp[3], stamp[4]);
  Text_FormatSafe(line, sizeof line, "%s %s", {Auction_TextOf(21265), date});
  DrawText(x + 55, y + 24, line, colour, 1);
  Text_FormatSafe(line, sizeof line, "%s %u", {Auction_TextOf(21217), record.price});
  DrawText(x + 270, y + 8, line, colour, 1);
  const std::string first = AuctionField(record.textFirst, sizeof record.textFirst);
  const std::string second = AuctionField(record.textSecond, sizeof record.textSecond);
  Text_FormatSafe(line, sizeof line, "%s-%s", {first.c_str(), second.c_str()});
  DrawText(x + 270, y + 24, line, colour, 1);
  CarriedItem item{};
  Tbl_ItemFromNetRecord(record.item, sizeof record.item, &item);
  if (LoadLe16(item.raw) == 0) return;
  ItemText_DrawItemIcon(&item, w->x + x + 7, w->y + y + 7, w->plane);
  const std::uint16_t count = LoadLe16(item.raw + carried::kCount);
  // The count and the enhancement stand on the item's icon: white, as the bag's counts are
  // (black melts into the icons' dark boxes).
  if (count > 1) DrawText(x + 25, y + 25, std::to_string(count).c_str(), 1, 1);
  const std::int32_t extra = Tbl_FindExtraIndex(26, item.raw + carried::kExtraPairs);
  if (extra >= 0) {
    const std::uint16_t level = LoadLe16(item.raw + carried::kExtraPairs + 4 * static_cast<std::size_t>(extra) + 2);
    if (level != 0) DrawText(x + 7, y + 7, ("+" + std::to_string(level)).c_str(), 1, 1);
  }
  if (hot) ItemText_ShowItemTip(w->x + x + 24, w->y + y + 7, 34, &item);
}

// ---- the keyword box ----

hFormFindKey::hFormFindKey(hObject* owner, SceneObject* window) : hForm(owner), owner_(owner) {
  SetHostWindow(window);
  edit_ = new hEdit(this);
  edit_->Create(x_ + 25, y_ + 35, 130, 19, 14);
  ok_ = Auction_AddButton(this, x_ + 25, y_ + 60, kAuctionWideButton, kAuctionFindOk, 16);
  cancel_ = Auction_AddButton(this, x_ + 100, y_ + 60, kAuctionWideButton, kAuctionFindCancel, 17);
  Show(false);
}

void hFormFindKey::Show(bool on) {
  shown_ = on ? 1 : 0;
  ok_->Show(on);
  cancel_->Show(on);
  edit_->visible = on ? 1 : 0;
  edit_->SetActive(on);
  if (on) {
    edit_->Activate();
  } else {
    edit_->SetText("");
  }
}

void hFormFindKey::Draw() {
  if (!shown_) return;
  DrawShapeByName(x_, y_, "Shape\\Menu\\numFrm.SHP");
  DrawText(x_ + 25, y_ + 13, Auction_TextOf(21282), 9, 1);
  hForm::Paint();
}

void hFormFindKey::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message != kFormButton || owner_ == nullptr) return;
  if (wparam == kAuctionFindOk) {
    char text[16] = {};
    edit_->GetText(text, sizeof text);
    owner_->OnMessage(this, kFormRefresh, reinterpret_cast<std::intptr_t>(text), kFormAccepted);
  } else if (wparam == kAuctionFindCancel) {
    owner_->OnMessage(this, kFormRefresh, 0, kFormRefused);
  }
}

// ---- the panel ----

hForm_AuctionCustom::hForm_AuctionCustom(hObject* owner, SceneObject* window) : hForm(owner) {
  SetHostWindow(window);
  for (std::int32_t i = 0; i < 7; ++i)
    categories_[i] = Auction_AddButton(this, 55 + 92 * i, 75, kAuctionCategoryButton, kAuctionCategory + i);
  for (std::int32_t i = 0; i < 8; ++i) rows_[i] = new hForm_ItemView(this, window, 55, 109 + 51 * i);
  for (std::int32_t i = 0; i < 4; ++i) actions_[i] = Auction_AddButton(this, 55 + 62 * i, 520, kAuctionWideButton, kAuctionAction + i);
  pageButtons_[0] = Auction_AddButton(this, 380, 525, "Shape\\Menu\\Btn09_1.SHP", kAuctionPage);
  pageButtons_[1] = Auction_AddButton(this, 475, 525, "Shape\\Menu\\Btn10_1.SHP", kAuctionPage + 1);
  pageText_ = new hText(this, this);
  pageText_->Create(404, 523, 66, 20);
  pageText_->SetShape("Shape\\Menu\\itemMallEditBG.SHP", 0, 0, 0, 0);
  pageText_->caption = "0";
  // The page and the money in the middle font, centred in their boxes' height: the small font at
  // the boxes' top left read as a speck beside the 16-pixel captions.
  pageText_->sizeClass = 1;
  pageText_->alignY = kTextMiddle;
  // The page and money boxes are dark faces: their figures are written light to be read.
  pageText_->colour = 1;
  moneyText_ = new hText(this, this);
  moneyText_->Create(610, 523, 96, 21);
  moneyText_->SetShape("Shape\\Menu\\011Edit.SHP", 0, 0, 0, 0);
  moneyText_->caption = "0";
  moneyText_->sizeClass = 1;
  moneyText_->alignY = kTextMiddle;
  moneyText_->colour = 1;
  sell_ = new hForm_ItemSellInfo(this, window);
  carry_ = new hForm_MyCarry(this, window);
  carry_->LinkSellPanel(sell_);
  find_ = new hFormFindKey(this, window);
}

void hForm_AuctionCustom::ShowParts(bool on) {
  shown_ = on ? 1 : 0;
  for (hButton* b : categories_) b->Show(on);
  for (hButton* b : actions_) b->Show(on);
  for (hButton* b : pageButtons_) b->Show(on);
  for (hForm_ItemView* r : rows_) r->Show(on);
  pageText_->visible = on ? 1 : 0;
  moneyText_->visible = on ? 1 : 0;
  sell_->Show(on);
  carry_->Show(true);
}

void hForm_AuctionCustom::ChooseTab(std::int32_t tab) {
  tab_ = std::clamp(tab, 0, kAuctionTabs - 1);
  find_->Show(false);
  if (tab_ == 6) {
    ShowParts(false);
    Auction_Selection() = AuctionItem{};
    page_ = lastPage_ = 0;
    return;
  }
  ShowParts(true);
  const std::int32_t n = Auction_CategoryCount(tab_);
  for (std::int32_t i = 0; i < 7; ++i) {
    categories_[i]->Show(i < n);
    if (i < n) categories_[i]->SetCaption(Auction_TextOf(Auction_CategoryCaption(tab_, i)));
  }
  ChooseCategory(0);
}

void hForm_AuctionCustom::ChooseCategory(std::int32_t button) {
  category_ = button;
  const std::int32_t normal = Shape_FindByName(kAuctionCategoryButton);
  for (std::int32_t i = 0; i < 7; ++i)
    if (categories_[i]->shown()) categories_[i]->SetShape(i == button ? normal + 1 : normal);
  std::int32_t captions[4] = {};
  if (tab_ <= 4) {
    captions[0] = 21209, captions[1] = 21210, captions[2] = 21212;
  } else if (tab_ == 5 && button == 0) {
    captions[0] = 21213;
  } else if (tab_ == 5) {
    captions[0] = 21209, captions[1] = 21214;
  }
  for (std::int32_t i = 0; i < 4; ++i) {
    actions_[i]->Show(captions[i] != 0);
    actions_[i]->SetCaption(captions[i] != 0 ? Auction_TextOf(captions[i]) : "");
  }
  if (tab_ <= 4) {
    Auction_Send(Auction_EncodeQuery(static_cast<std::uint32_t>(Auction_CategoryCode(tab_, button))));
  } else if (tab_ == 5 && button == 0) {
    Auction_Send(Auction_EncodeQueryMySales());
  }
  find_->Show(false);
  page_ = lastPage_ = 0;
  Auction_Selection() = AuctionItem{};
  RefreshRows();
}

const std::vector<AuctionItem>* hForm_AuctionCustom::SourceList() const {
  AuctionStore& s = Auction_Store();
  if (tab_ <= 4) {
    const std::int32_t code = Auction_CategoryCode(tab_, category_);
    return code > 0 ? &s.lists[code] : nullptr;
  }
  if (tab_ == 5) return &s.lists[category_ == 0 ? kAuctionMySales : kAuctionFavourites];
  return nullptr;
}

void hForm_AuctionCustom::RefreshRows() {
  refreshTick_ = Plat_GetTicks();
  const std::vector<AuctionItem>* list = SourceList();
  const std::int32_t size = list != nullptr ? static_cast<std::int32_t>(list->size()) : 0;
  // An exact multiple of eight leaves an empty last page: the page count is the size over eight.
  lastPage_ = size / 8;
  page_ = std::clamp(page_, 0, lastPage_);
  for (std::int32_t i = 0; i < 8; ++i) {
    const std::int32_t at = page_ * 8 + i;
    const AuctionItem next = at < size ? (*list)[static_cast<std::size_t>(at)] : AuctionItem{};
    if (rows_[i]->record.entryId != next.entryId || next.entryId == 0) rows_[i]->record = next;
  }
}

void hForm_AuctionCustom::Action(std::int32_t i) {
  find_->Show(false);
  const AuctionItem& sel = Auction_Selection();
  char text[512];
  const bool mySales = tab_ == 5 && category_ == 0;
  const bool favourites = tab_ == 5 && category_ == 1;
  if (i == 0 && !mySales) {  // buy
    if (sel.entryId == 0) return;
    const std::string name = AuctionField(sel.name, sizeof sel.name);
    Text_FormatSafe(text, sizeof text, Auction_TextOf(Auction_PointsMode() ? 21266 : 21346), {sel.price, name.c_str()});
    if (Form_AskConfirm(this, 3, text)) pending_ = 1;
  } else if (i == 0) {  // cancel sale
    if (sel.entryId == 0) return;
    const std::string name = AuctionField(sel.name, sizeof sel.name);
    Text_FormatSafe(text, sizeof text, "%s%s", {Auction_TextOf(21285), name.c_str()});
    if (Form_AskConfirm(this, 3, text)) pending_ = 3;
  } else if (i == 1 && tab_ <= 4) {
    if (sel.entryId == 0) return;
    Auction_AddFavourite(sel);
    Win_Chat_ShowSystemMessageId(21283);
  } else if (i == 1 && favourites) {
    if (sel.entryId == 0) return;
    Auction_RemoveFavourite(sel.entryId);
    Win_Chat_ShowSystemMessageId(21284);
    RefreshRows();
  } else if (i == 2 && tab_ <= 4) {
    find_->Show(true);
  }
}

void hForm_AuctionCustom::OnPacket(std::int32_t listener, const FormPacket& p) {
  if (listener == kListenAuction10) {
    AuctionBuyReply r;
    if (Auction_DecodeBuyResult(p.data, p.length, &r)) Auction_ApplyBuyResult(r);
  } else if (listener == kListenAuction11) {
    AuctionSalesReply r;
    if (Auction_DecodeMySales(p.data, p.length, &r)) Auction_ApplyMySales(r);
  } else if (listener == kListenAuction12) {
    std::uint32_t id = 0;
    if (Auction_DecodeCancelResult(p.data, p.length, &id)) Auction_ApplyCancelResult(id);
  }
  RefreshRows();
}

void hForm_AuctionCustom::OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  if (message == kFormPacket) {
    if (const FormPacket* p = FormPacketOf(wparam)) OnPacket(static_cast<std::int32_t>(lparam), *p);
    return;
  }
  if (message == kFormQuestionAnswer) {
    const std::int32_t kind = pending_;
    pending_ = 0;
    if (wparam != kFormAccepted) return;
    const AuctionItem& sel = Auction_Selection();
    if (kind == 1) Auction_Send(Auction_EncodeBuy(Auction_FindCategory(sel.entryId), sel.entryId));
    if (kind == 3) Auction_Send(Auction_EncodeCancelSale(Auction_FindCategory(sel.entryId), sel.entryId));
    if (kind == 2) {
      page_ = std::clamp(static_cast<std::int32_t>(lparam), 0, lastPage_);
      RefreshRows();
    }
    return;
  }
  if (message == kFormRefresh) {
    if (lparam == kFormAccepted && tab_ <= 4 && wparam != 0) {
      Auction_FilterKeyword(Auction_CategoryCode(tab_, category_), reinterpret_cast<const char*>(wparam));
      RefreshRows();
    }
    find_->Show(false);
    return;
  }
  if (message == kFormRowClick && sender == pageText_) {
    if (Form_AskNumber(this, lastPage_, 21281)) pending_ = 2;
    return;
  }
  if (message != kFormButton) return;
  const std::intptr_t id = wparam;
  if (id >= kAuctionCategory && id < kAuctionCategory + 7) {
    ChooseCategory(static_cast<std::int32_t>(id - kAuctionCategory));
  } else if (id >= kAuctionAction && id < kAuctionAction + 4) {
    Action(static_cast<std::int32_t>(id - kAuctionAction));
  } else if (id == kAuctionPage || id == kAuctionPage + 1) {
    page_ = std::clamp(page_ + (id == kAuctionPage ? -1 : 1), 0, lastPage_);
    RefreshRows();
  }
}

void hForm_AuctionCustom::OnMouseOver() { carry_->OnMouseOver(); }

void hForm_AuctionCustom::Paint() {
  SceneObject* w = HostWindow();
  if (w == nullptr) return;
  if (Plat_GetTicks() - refreshTick_ > 1000) RefreshRows();
  if (shown_) {
    char line[64];
    Text_FormatSafe(line, sizeof line, "%u / %u",
                    {static_cast<std::uint32_t>(page_ + 1), static_cast<std::uint32_t>(lastPage_ + 1)});
    pageText_->caption = line;
    const bool points = Auction_PointsMode();
    const std::uint32_t money = points ? static_cast<std::uint32_t>(World_GetMallPoints()) : World_GetPlayerMoney();
    Text_FormatSafe(line, sizeof line, "%u", {money});
    moneyText_->caption = line;
    DrawShapeByName(521, 526, points ? "Shape\\Menu\\itemMallGoldIcon2.SHP" : "Shape\\Menu\\goldSym.SHP");
    DrawText(points ? 544 : 550, 526, Auction_TextOf(points ? 21262 : 21332), 9, 1);
    for (hForm_ItemView* r : rows_) {
      r->SetUncovered(!find_->shown());
      r->Draw();
    }
    sell_->Draw();
    carry_->Draw();
    find_->Draw();
  } else {
    char wrapped[2048] = {};
    Win_Util_WrapText(wrapped, Auction_TextOf(State_GetServerMode() != 0 ? 21321 : 21494), 81, sizeof wrapped, 0);
    // Below the tab strip (y 46 to 69): at y 50 the lines ran through the tabs' captions.
    DrawText(50, 80, wrapped, 9, 1);
    carry_->Draw();
  }
}

// ---- the window ----

hForm_Auction::~hForm_Auction() {
  if (g_auctionForm == this) g_auctionForm = nullptr;
}

void hForm_Auction::Release() {
  Form_ClearQuestion();
  hForm::Release();
}

void hForm_Auction::OnShown() {
  g_auctionForm = this;
  // The replies to these reach the parts built below: the requests go out once their listeners
  // are about to exist, so an answer that comes at once is not dropped for want of a form.
  Auction_Send(Auction_EncodeOpen());
  Auction_Send(Auction_EncodeMallOpen());
  tabs_ = new hTag(this);
  tabs_->SetPos(28, 42);
  struct TabRow {
    std::int32_t x, width, caption;
  };
  // The second tab is 137 wide, not 139: it ends where the third begins (x 279), so no strip of
  // two pixels takes the clicks of both.
  constexpr TabRow kAuctionTabRows[kAuctionTabs] = {{3, 139, 21178},   {142, 137, 21179}, {279, 137, 21180}, {416, 137, 21181},
                                                    {553, 137, 21182}, {690, 137, 21183}, {827, 139, 21184}};
  for (std::int32_t i = 0; i < kAuctionTabs; ++i) {
    const std::string sprite = "Shape\\Menu\\itemMallSel_" + std::to_string(i + 1) + ".SHP";
    tabs_->AddTab(kAuctionTabRows[i].x, 4, kAuctionTabRows[i].width, 23, Auction_TextOf(kAuctionTabRows[i].caption),
                  sprite.c_str());
  }
  panel_ = new hForm_AuctionCustom(this, window());
  panel_->ChooseTab(0);
  Auction_AddButton(this, 996, 36, "Shape\\Menu\\Btn06_1.SHP", kAuctionClose);
  Form_ClearQuestion();
}

void hForm_Auction::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message == kFormTabChosen && panel_ != nullptr) {
    panel_->ChooseTab(static_cast<std::int32_t>(wparam));
  } else if (message == kFormButton && wparam == kAuctionClose) {
    Menu_Close(MenuId_Auction);
  }
}

void hForm_Auction::OnMouseOver() {
  if (panel_ != nullptr) panel_->OnMouseOver();
}

void hForm_Auction::Paint() {
  DrawTextCentred(385, 7, 255, 29, Auction_TextOf(21177), 9, 1);
  if (panel_ != nullptr) panel_->Paint();
  hForm::Paint();
}

hForm_Auction* Form_GetAuction() { return g_auctionForm; }

void* Form_OpenAuction(void*) {
  Auction_CheckOwner();
  auto* form = new hForm_Auction();
  SceneObject* w = Form_OpenPlaced(form, {.x = 0, .y = 24, .background = "Shape\\Menu\\itemMallMenuBG.SHP"});
  return w;
}

void Form_RegisterAuctionWindows() {
  Menu_SetWindowFunctions(MenuId_Auction, &Form_OpenAuction, nullptr);
  Menu_SetWindowFunctions(MenuId_AuctionGuide, &Form_OpenAuctionGuide, nullptr);
}

namespace {
// The open functions are in the registry from the program's start (they survive Menu_Init,
// which a test's own functions then keep).
struct AuctionWindowsRegistrar {
  AuctionWindowsRegistrar() { Form_RegisterAuctionWindows(); }
};
const AuctionWindowsRegistrar g_auctionWindowsRegistrar;
}  // namespace

void Form_LinkAuctionWindows() {}
