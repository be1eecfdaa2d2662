#pragma once
// The auction house (menu 22) and the shortcut window (menu 23), forms of the form family.
//
// The auction is one movable window form, hForm_Auction, with a strip of seven tabs and one
// windowless panel, hForm_AuctionCustom, which holds the category buttons, eight offer rows
// (hForm_ItemView), the action and page buttons, the keyword box (hFormFindKey), the sell panel
// (hForm_ItemSellInfo) and the warehouse panel (hForm_MyCarry). Every part draws on the auction's
// one window, at positions relative to its top-left corner. The server's replies reach the parts
// through form listeners (7 warehouse, 8 and 13 sell panel, 9 rows, 10 to 12 panel) held by scope
// members, so a part that goes takes its registrations with it. The model and the messages are
// auction_store.h.
//
// The shortcut window is a small form of up to ten icon buttons; each command opens (or closes)
// one economy window and closes the shortcut window. Main thread only.

#include <cstdint>

#include "client/forms/auction_store.h"
#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"

struct CarriedItem;

// Control values the auction's buttons report.
enum AuctionControl : std::int32_t {
  kAuctionClose = 2222,
  kAuctionCategory = 0xD00000,
  kAuctionAction = 0xD10000,
  kAuctionPage = 0xD20000,
  kAuctionFindOk = 21845,
  kAuctionFindCancel = 21846,
  kAuctionDuration1 = 6522,
  kAuctionDuration3 = 6523,
  kAuctionDuration7 = 6524,
  kAuctionSellButton = 6525,
  kAuctionItemSlot = 6526,
  kAuctionBagCell = 0x800000,
  kAuctionWarehouseCell = 0x2000000,
  kAuctionWithdraw = 0x1000000,
};

// One offer row.
class hForm_ItemView : public hForm {
 public:
  hForm_ItemView(hObject* owner, SceneObject* window, std::int32_t x, std::int32_t y);
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Draw();
  void Show(bool on);
  // Whether the row shows its offer and takes clicks (not while the keyword box lies over it).
  void SetUncovered(bool on);
  std::uint8_t shown = 1;
  std::int32_t x = 0, y = 0;
  AuctionItem record{};

 private:
  FormListenerScope listen_{this, {kListenAuctionView}};
  hButton* click_ = nullptr;
  bool uncovered_ = true;
};

// The keyword search box.
class hFormFindKey : public hForm {
 public:
  hFormFindKey(hObject* owner, SceneObject* window);
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Show(bool on);
  void Draw();
  bool shown() const { return shown_ != 0; }
  hEdit* edit() const { return edit_; }

 private:
  std::int32_t x_ = 200, y_ = 250;
  hObject* owner_ = nullptr;
  hButton* cancel_ = nullptr;
  hButton* ok_ = nullptr;
  hEdit* edit_ = nullptr;
  std::uint8_t shown_ = 0;
};

// The sell panel.
class hForm_ItemSellInfo : public hForm {
 public:
  hForm_ItemSellInfo(hObject* owner, SceneObject* window);
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Draw();
  void Show(bool on);
  void Reset();
  const CarriedItem* item() const { return item_; }
  std::int32_t count() const { return count_; }
  std::int32_t option() const { return option_; }
  hEdit* priceBox() const { return price_; }

 private:
  void ChooseBagSlot(std::int32_t slot);
  void TrySell();
  void SendSale();
  std::string DisplayName() const;
  FormListenerScope listen_{this, {kListenAuctionSell, kListenEditFocus}};
  std::uint8_t shown_ = 1;
  std::int32_t x_ = 533, y_ = 110;
  hButton* options_[3] = {};
  std::int32_t option_ = kAuctionDuration1;
  hEdit* price_ = nullptr;
  std::uint32_t priceValue_ = 0;
  hButton* sell_ = nullptr;
  hButton* slotButton_ = nullptr;
  std::int32_t enhancement_ = 0;
  const CarriedItem* item_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t bagSlot_ = -1;
  std::int32_t pending_ = 0;  // 0 count question, 1 sale confirmation
};

// The warehouse panel: the bag as the source of sales, and the auction's warehouse.
class hForm_MyCarry : public hForm {
 public:
  hForm_MyCarry(hObject* owner, SceneObject* window);
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnMouseOver() override;
  void Draw();
  void Show(bool on);
  void LinkSellPanel(hObject* sellPanel) { sellPanel_ = sellPanel; }
  // The bag slot bag cell i stands for.
  std::int32_t BagSlotOfCell(std::int32_t cell) const;
  hScroll* bagScroll() const { return bagScroll_; }

 private:
  void TakeOut(std::int32_t cell);
  FormListenerScope listen_{this, {kListenAuctionCarry}};
  hScroll* bagScroll_ = nullptr;
  hScroll* storeScroll_ = nullptr;
  hButton* bagCells_[30] = {};
  hButton* storeCells_[kAuctionWarehouseSlots] = {};
  hButton* withdraw_ = nullptr;
  hText* money_ = nullptr;
  std::int32_t x_ = 725, y_ = 80;
  std::uint8_t shown_ = 1;
  hObject* sellPanel_ = nullptr;
  std::int32_t chosen_ = -1;
};

// The panel inside the auction window.
class hForm_AuctionCustom : public hForm {
 public:
  hForm_AuctionCustom(hObject* owner, SceneObject* window);
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Paint() override;
  void OnMouseOver() override;
  void ChooseTab(std::int32_t tab);
  void ChooseCategory(std::int32_t button);
  std::int32_t tab() const { return tab_; }
  std::int32_t page() const { return page_; }
  std::int32_t lastPage() const { return lastPage_; }
  hForm_ItemView* row(std::int32_t i) const { return rows_[i]; }
  hForm_ItemSellInfo* sellPanel() const { return sell_; }
  hForm_MyCarry* warehousePanel() const { return carry_; }
  hFormFindKey* findKey() const { return find_; }
  // The source list of the rows (null for none).
  const std::vector<AuctionItem>* SourceList() const;
  // Refreshes the rows from the source list now.
  void RefreshRows();

 private:
  void Action(std::int32_t i);
  void OnPacket(std::int32_t listener, const FormPacket& packet);
  void ShowParts(bool on);
  FormListenerScope listen_{this, {kListenAuction10, kListenAuction11, kListenAuction12}};
  hButton* categories_[7] = {};
  hButton* actions_[4] = {};
  hButton* pageButtons_[2] = {};
  hForm_ItemView* rows_[8] = {};
  hForm_ItemSellInfo* sell_ = nullptr;
  hForm_MyCarry* carry_ = nullptr;
  hText* pageText_ = nullptr;
  hText* moneyText_ = nullptr;
  std::int32_t tab_ = 0;
  std::int32_t category_ = 0;
  std::uint8_t shown_ = 1;
  std::int32_t page_ = 0;
  std::int32_t lastPage_ = 0;
  std::uint32_t refreshTick_ = 0;
  std::int32_t pending_ = 0;  // 1 buy, 2 go to page, 3 cancel sale
  hFormFindKey* find_ = nullptr;
};

// The auction window.
class hForm_Auction : public hForm {
 public:
  hForm_Auction() { movable = 1; }
  ~hForm_Auction() override;
  void Release() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnShown() override;
  void Paint() override;
  void OnCloseKey() override {}
  void OnMouseOver() override;
  hForm_AuctionCustom* panel() const { return panel_; }
  hTag* tabs() const { return tabs_; }

 private:
  hTag* tabs_ = nullptr;
  hForm_AuctionCustom* panel_ = nullptr;
};

// The shortcut window.
class hForm_AuctionGuide : public hForm {
 public:
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnShown() override;
  void Paint() override;
  void OnCloseKey() override;
  hButton* button(std::int32_t position) const { return buttons_[position]; }

 private:
  hButton* buttons_[10] = {};
};

// Menu 22's and 23's open functions.
void* Form_OpenAuction(void* argument);
void* Form_OpenAuctionGuide(void* argument);
// The shortcut window's commands 0 to 9 (each ends by closing menu 23).
void Form_AuctionGuideCommand(std::int32_t command);
// The open auction form (null when menu 22 is closed).
hForm_Auction* Form_GetAuction();
// The parts' shared helpers: a text by id ("" when missing), and a button of the sprite on the
// parent reporting `id`, captioned with the text of captionText (0: none).
const char* Auction_TextOf(std::int32_t id);
hButton* Auction_AddButton(hObject* parent, std::int32_t x, std::int32_t y, const char* shape, std::int32_t id,
                           std::int32_t captionText = 0);
// Gives menus 22 and 23 their open functions (done once as the program starts).
void Form_RegisterAuctionWindows();
// Does nothing: a call of it keeps the auction's windows (and their start-up registration) in
// every program that links the form toolkit.
void Form_LinkAuctionWindows();
