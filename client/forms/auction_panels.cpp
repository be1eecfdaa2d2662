// The auction's sell panel and warehouse panel (see auction_forms.h).

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/forms/auction_forms.h"
#include "client/forms/bag_cell_colour.h"
#include "client/forms/form_questions.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/windows/trade/bag_neighbours.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/platform/byte_reader.h"

namespace {

constexpr const char* kPanelsWideButton = "Shape\\Menu\\Btn05_1.SHP";
constexpr std::int32_t kPanelsCell = 36, kPanelsCellHeight = 38;

// A missing item and an empty slot both read as code 0, so the callers use one test, code 0, for
// "nothing here".
std::uint16_t PanelsItemCode(const CarriedItem* item) { return item != nullptr ? LoadLe16(item->raw) : 0; }

// An empty slot or a code without a table record gives type 0. TrySell's test of the type's top
// bit therefore lets such an item through to its next checks.
std::uint32_t PanelsItemType(const CarriedItem* item) {
  const ItemRecord* r = Tbl_GetItemRecord(PanelsItemCode(item));
  return r != nullptr ? r->type : 0;
}

hButton* PanelsCell(hObject* parent, std::int32_t x, std::int32_t y, std::int32_t id) {
  auto* b = new hButton(parent);
  b->Create(x, y, kPanelsCell, kPanelsCellHeight, -1, 0);
  b->id = id;
  return b;
}

// A null button, one without a scene object and a hidden one all count as not under the mouse, so
// callers need no checks of their own before showing a tip or tint.
bool PanelsMouseOn(const hButton* b) {
  const SceneObject* e = b != nullptr ? b->object() : nullptr;
  return e != nullptr && b->shown() && Menu_IsHot(e) != 0;
}

// A duration option: its tick is drawn with the button, over the button's own picture.
class DurationOption : public hButton {
 public:
  using hButton::hButton;
  void Draw() override {
    hButton::Draw();
    SceneObject* e = object();
    if (chosen && shown() && e != nullptr)
      Menu_DrawShapeFile(e, "Shape\\Menu\\check2.SHP", e->collideX1 + 3, e->collideY1 + 2, 0);
  }
  // Set by the sell panel's Draw in each frame from option_; a click changes option_ and not this
  // flag.
  bool chosen = false;
};

}  // namespace

// ---- the sell panel ----

hForm_ItemSellInfo::hForm_ItemSellInfo(hObject* owner, SceneObject* window) : hForm(owner) {
  SetHostWindow(window);
  for (std::int32_t i = 0; i < 3; ++i) {
    auto* option = new DurationOption(this);
    // The three options stand 30 apart and take consecutive ids, 6522 to 6524. The rest of the
    // panel relies on this: id minus kAuctionDuration1 is the index 0 to 2 passed to Auction_Fee
    // and Auction_Days.
    option->Create(x_ + 24, y_ + 182 + 30 * i, "Shape\\Menu\\checkBG3.SHP", 2);
    option->id = kAuctionDuration1 + i;
    options_[i] = option;
  }
  price_ = new hEdit(this);
  price_->Create(x_ + 60, y_ + 330, 130, 19, 10);
  price_->SetBackground("Shape\\Menu\\Edit3.shp", -35, 0);
  sell_ = Auction_AddButton(this, x_ + 64, y_ + 365, kPanelsWideButton, kAuctionSellButton, 21221);
  slotButton_ = PanelsCell(this, x_ + 70, y_ + 45, kAuctionItemSlot);
  // Has to come last, since Reset uses sell_ and price_ without a null check.
  Reset();
}

void hForm_ItemSellInfo::Show(bool on) {
  shown_ = on ? 1 : 0;
  for (hButton* b : options_) b->Show(on);
  slotButton_->Show(on);
  price_->visible = on ? 1 : 0;
  // The sell button follows two conditions, panel shown and item chosen. ChooseBagSlot and Reset
  // keep the same rule when the item changes.
  sell_->Show(on && item_ != nullptr);
  // A hidden price box must not stay active. Showing the panel again does not activate it; that
  // happens when an item is chosen.
  if (!on) price_->SetActive(false);
}

// Returns the panel to "no item chosen". option_ is left alone, so the chosen duration carries
// over to the next sale. Neither pending_ nor an open question is touched here.
void hForm_ItemSellInfo::Reset() {
  sell_->Show(false);
  item_ = nullptr;
  priceValue_ = 0;
  count_ = 0;
  bagSlot_ = -1;
  enhancement_ = 0;
  price_->SetText("");
  price_->SetActive(false);
}

// Puts the enhancement in front of the name: a sum of 7 gives "+7" directly followed by the name,
// and 0 adds nothing. The const_cast is there because World_GetItemName takes a non-const pointer;
// a null name becomes an empty string.
std::string hForm_ItemSellInfo::DisplayName() const {
  if (item_ == nullptr) return "";
  const char* name = World_GetItemName(const_cast<CarriedItem*>(item_));
  std::string n = name != nullptr ? name : "";
  if (enhancement_ != 0) n = "+" + std::to_string(enhancement_) + n;
  return n;
}

void hForm_ItemSellInfo::ChooseBagSlot(std::int32_t slot) {
  // Clears the former choice first; done later, it would wipe the slot and count set below.
  Reset();
  const CarriedItem* item = World_GetBagSlot(slot);
  bagSlot_ = slot;
  count_ = 1;
  // For an empty slot the panel stays reset apart from bagSlot_ and count_. Those two do no harm,
  // because TrySell and SendSale both stop when item_ is null.
  if (item == nullptr || PanelsItemCode(item) == 0) return;
  item_ = item;
  price_->SetActive(true);
  sell_->Show(shown_ != 0);
  enhancement_ = 0;
  // Adds up the item's six extra pairs, each four bytes: a 16-bit kind, of which only the low byte
  // counts, then a 16-bit value. Only kind 26 contributes, so the pairs (26, 5) and (26, 2) show
  // as +7.
  for (std::size_t k = 0; k < 6; ++k) {
    const std::uint8_t* pair = item->raw + carried::kExtraPairs + 4 * k;
    if ((LoadLe16(pair) & 0xFF) == 26) enhancement_ += LoadLe16(pair + 2);
  }
  const std::uint16_t stack = LoadLe16(item->raw + carried::kCount);
  // A single item keeps the count of 1 set above. For a stack the player is asked, with the stack
  // size as the limit, and pending_ marks the coming answer as a count. If the question cannot be
  // opened, pending_ is unchanged and the count stays 1.
  if (stack > 1 && Form_AskNumber(this, stack, 20063)) pending_ = 0;
}

// Runs the checks in order and reports only the first that fails, each with its own chat message.
// Nothing is sent from here: when all pass, a confirmation opens and its acceptance leads to
// SendSale.
void hForm_ItemSellInfo::TrySell() {
  if (item_ == nullptr || PanelsItemCode(item_) == 0) {
    Win_Chat_ShowSystemMessageId(21228);
    return;
  }
  char typed[32] = {};
  price_->GetText(typed, sizeof typed);
  const std::uint32_t limit = Auction_PriceLimit();
  const unsigned long long value = std::strtoull(typed, nullptr, 10);
  // The typed number is compared in 64 bits before it is narrowed. A plain cast would turn
  // 4294967297 into a price of 1; instead anything above the limit becomes limit + 1, which the
  // limit check below then refuses.
  priceValue_ = value > limit ? limit + 1 : static_cast<std::uint32_t>(value);
  const std::int32_t option = option_ - kAuctionDuration1;
  if (priceValue_ == 0) {
    Win_Chat_ShowSystemMessageId(21229);
  } else if (World_GetPlayerMoney() < static_cast<std::uint32_t>(Auction_Fee(option))) {
    Win_Chat_ShowSystemMessageId(21231);
  } else if (priceValue_ > limit) {
    Win_Chat_ShowSystemMessageId(21263);
  } else if ((PanelsItemType(item_) & 0x80000000u) != 0 || Win_NpcShop_ItemNotExpired(item_) != 0) {
    Win_Chat_ShowSystemMessageId(21293);
  } else if (std::int32_t used = 0; Tbl_GetSoulTimesLeft(item_) == 0 && Tbl_GetSoulTimesLeftHigh(item_, &used) == 0) {
    Win_Chat_ShowSystemMessageId(21294);
  } else {
    const bool points = Auction_PointsMode();
    char format[512];
    // The question is built in two passes. The first joins three texts, one per line, and the
    // result is itself the format of the second pass, which fills in name, price, duration and
    // fee. A change to those texts must keep their placeholders in step with that argument list.
    Text_FormatSafe(format, sizeof format, "%s\n%s\n%s",
                    {Auction_TextOf(points ? 21230 : 21345), Auction_TextOf(21297), Auction_TextOf(points ? 21298 : 21344)});
    char text[1024];
    const std::string name = DisplayName();
    Text_FormatSafe(text, sizeof text, format,
                    {name.c_str(), priceValue_, Auction_TextOf(21218 + option), static_cast<std::int32_t>(Auction_Fee(option))});
    // Set only if the question really opened, so that the answer is taken as a confirmation and
    // not as a count.
    if (Form_AskConfirm(this, 3, text)) pending_ = 1;
  }
}

void hForm_ItemSellInfo::SendSale() {
  if (item_ == nullptr) return;
  const std::int32_t option = option_ - kAuctionDuration1;
  // Uses priceValue_ as TrySell stored it, not the current text of the price box, so the price
  // sent is the one the player confirmed. The slot number goes together with the item's id bytes.
  Auction_Send(Auction_EncodeSell(static_cast<std::uint8_t>(Auction_Days(option)), priceValue_,
                                  static_cast<std::uint32_t>(bagSlot_), item_->raw + carried::kIdLow,
                                  static_cast<std::uint16_t>(count_)));
}

void hForm_ItemSellInfo::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case kFormCloseRequest:  // a bag cell of the warehouse panel
      // Here wparam carries a bag slot, already converted from the cell number by the warehouse
      // panel.
      ChooseBagSlot(static_cast<std::int32_t>(wparam));
      return;
    case kFormQuestionAnswer:
      // Both questions answer through this one message, and pending_ tells them apart. Declining
      // the count drops the item, while declining the sale keeps item, price and count so that the
      // player can try again.
      if (pending_ == 0) {
        if (wparam == kFormAccepted)
          count_ = static_cast<std::int32_t>(lparam);
        else
          Reset();
      } else if (wparam == kFormAccepted) {
        SendSale();
      }
      return;
    case kFormPacket:
      if (const FormPacket* p = FormPacketOf(wparam)) {
        AuctionSellReply r;
        // A reply that does not decode leaves the panel as it is. Any that does clears the choice,
        // whatever its result, before the result is applied.
        if (!Auction_DecodeSellResult(p->data, p->length, &r)) return;
        Reset();
        Auction_ApplySellResult(r);
      }
      return;
    case kFormEditFocus:
      if (reinterpret_cast<EditGroup*>(wparam) == price_->group())
        price_->Activate();
      else
        price_->Focus();
      return;
    case kFormButton:
      if (wparam >= kAuctionDuration1 && wparam <= kAuctionDuration7) {
        // The duration can be changed only while an item is chosen, in line with the dimmed panel.
        if (item_ != nullptr && PanelsItemCode(item_) != 0) option_ = static_cast<std::int32_t>(wparam);
      } else if (wparam == kAuctionSellButton) {
        TrySell();
      } else if (wparam == kAuctionItemSlot) {
        // A click on the item's own cell takes the item back out of the panel.
        Reset();
      }
      return;
    default: return;
  }
}

void hForm_ItemSellInfo::Draw() {
  SceneObject* w = HostWindow();
  if (!shown_ || w == nullptr) return;
  DrawShapeByName(x_, y_, "Shape\\Menu\\sellinfo.SHP");
  constexpr std::int32_t kTitleY[3] = {14, 150, 300};
  for (std::int32_t y : kTitleY) DrawShapeByName(x_ + 14, y_ + y, "Shape\\Menu\\011title.SHP");
  DrawShapeByName(x_ + 70, y_ + 45, "Shape\\Menu\\iconBG.SHP");
  if (item_ != nullptr) {
    Trade_PaintItem(slotButton_->object(), item_);
    if (PanelsMouseOn(slotButton_)) Trade_ShowCellTip(slotButton_->object(), item_);
  }
  const bool modeSet = State_GetServerMode() != 0;
  // Whole fees are shown in units of 10000: 25000 gives 2, and a fee below 10000 gets neither
  // symbol nor number. The symbol starts at x 620 when the server mode is set, otherwise at 632,
  // and the number follows 28 to its right.
  const std::int32_t symbolX = x_ + 50 + (modeSet ? 37 : 49);
  for (std::int32_t i = 0; i < 3; ++i)
    if (Auction_Fee(i) / 10000 != 0) DrawShapeByName(symbolX, y_ + 182 + 30 * i, "Shape\\Menu\\goldSym.SHP");
  // Without an item the panel is dimmed, as nothing on it can be chosen yet; its labels are
  // written over the dimmed body, so that the player still reads what the panel asks for.
  if (item_ == nullptr) Menu_FillBox(w->x + x_, w->y + y_, w->x + x_ + 181, w->y + y_ + 404, w->plane, 16904);
  for (std::int32_t i = 0; i < 3; ++i) DrawTextCentred(x_ + 14, y_ + kTitleY[i], 152, 22, Auction_TextOf(21215 + i), 1, 1);
  DrawTextCentred(x_ + 10, y_ + 100, 156, 22, DisplayName().c_str(), 9, 1);
  const std::int32_t durations[3] = {21218, modeSet ? 21219 : 21220, modeSet ? 21220 : 21495};
  for (std::int32_t i = 0; i < 3; ++i) {
    const std::int32_t rowY = y_ + 182 + 30 * i;
    DrawText(x_ + 50, rowY, Auction_TextOf(durations[i]), 9, 1);
    const std::int32_t tenThousands = Auction_Fee(i) / 10000;
    if (tenThousands != 0) {
      char fee[64];
      Text_FormatSafe(fee, sizeof fee, "%d %s", {tenThousands, Auction_TextOf(21331)});
      DrawText(symbolX + 28, rowY, fee, 9, 1);
    }
    // Must be set before hForm::Paint below, so that the tick drawn with the button matches the
    // current choice.
    static_cast<DurationOption*>(options_[i])->chosen = option_ == kAuctionDuration1 + i;
  }
  hForm::Paint();
}

// ---- the warehouse panel ----

hForm_MyCarry::hForm_MyCarry(hObject* owner, SceneObject* window) : hForm(owner) {
  SetHostWindow(window);
  bagScroll_ = new hScroll(this);
  const std::int32_t usable = State_GetBagSlots(World_GetOwnCharacter());
  // The range follows from the rows of five: 60 usable slots are 12 rows and give 7. Below 25
  // slots the difference would be negative, hence the lower bound of 0.
  bagScroll_->Create(x_ + 210, y_ + 38, 200, std::max(0, usable / 5 - 5), false, 1);
  bagScroll_->SetWheelArea(x_, y_, 253, 300);
  storeScroll_ = new hScroll(this);
  storeScroll_->Create(x_ + 210, y_ + 345, 50, 0, false, 1);
  for (std::int32_t r = 0; r < 6; ++r)
    for (std::int32_t c = 0; c < 5; ++c)
      bagCells_[r * 5 + c] = PanelsCell(this, x_ + 26 + 36 * c, y_ + 38 + 38 * r, kAuctionBagCell + r * 5 + c);
  for (std::int32_t r = 0; r < 2; ++r)
    for (std::int32_t c = 0; c < 5; ++c)
      storeCells_[r * 5 + c] = PanelsCell(this, x_ + 26 + 36 * c, y_ + 345 + 38 * r, kAuctionWarehouseCell + r * 5 + c);
  money_ = new hText(this);
  // The money stands right of the currency sprite at x 103 (up to 28 wide): at the sprite's own
  // x 110 its first digit was drawn on the sprite.
  money_->Create(x_ + 133, y_ + 430, 110, 19);
  money_->SetShape("Shape\\Menu\\011Edit.SHP", 0, 0, 0, 0);
  money_->colour = 1;  // white on the dark value box
  withdraw_ = Auction_AddButton(this, x_ + 26, y_ + 425, kPanelsWideButton, kAuctionWithdraw, 21224);
}

void hForm_MyCarry::Show(bool on) {
  shown_ = on ? 1 : 0;
  for (hButton* b : bagCells_) b->Show(on);
  for (hButton* b : storeCells_) b->Show(on);
  withdraw_->Show(on);
  bagScroll_->Show(on);
  storeScroll_->Show(on);
  money_->visible = on ? 1 : 0;
}

// The scroll position counts rows, not slots. With position 2, cell 13 is row 2 and column 3 of
// the view, so it stands for slot (2 + 2) * 5 + 3 = 23.
std::int32_t hForm_MyCarry::BagSlotOfCell(std::int32_t cell) const {
  return (bagScroll_->position + cell / 5) * 5 + cell % 5;
}

// Requests the stored item of the given cell from the server. The cell indexes the warehouse
// directly, so the caller must have checked its range; an entryId of 0 means an empty place and
// sends nothing. Without a free bag slot the player gets a message instead.
void hForm_MyCarry::TakeOut(std::int32_t cell) {
  const AuctionItem& stored = Auction_Store().warehouse[cell];
  chosen_ = chosen_ == cell || stored.entryId == 0 ? -1 : cell;
  if (chosen_ < 0) return;
  if (World_FindFreeBagSlot() == -1)
    Win_Chat_ShowSystemMessageId(21296);
  else
    Auction_Send(Auction_EncodeTakeItem(stored.entryId));
  chosen_ = -1;
}

void hForm_MyCarry::OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  if (message == kFormPacket) {
    const FormPacket* p = FormPacketOf(wparam);
    AuctionWarehouseReply r;
    if (p != nullptr && Auction_DecodeWarehouse(p->data, p->length, &r)) Auction_ApplyWarehouse(r);
    return;
  }
  if (message == kFormQuestionAnswer) {
    const auto amount = static_cast<std::uint32_t>(lparam);
    const AuctionStore& s = Auction_Store();
    // The amount is compared with the balance at the time of the answer, since a warehouse reply
    // may have changed it while the question was open.
    if (wparam != kFormAccepted || amount > s.warehouseMoney) return;
    // Outside points mode, money carried plus withdrawal may not exceed 2000000000: 1900000000
    // plus 200000000 is refused. The sum is made in 64 bits so that it cannot wrap round and slip
    // under the limit.
    if (!Auction_PointsMode() && static_cast<std::uint64_t>(World_GetPlayerMoney()) + amount > 2000000000ull) {
      Win_Chat_ShowSystemMessageId(20140);
      return;
    }
    Auction_Send(Auction_EncodeWithdraw(amount));
    return;
  }
  if (message != kFormButton) {
    hForm::OnMessage(sender, message, wparam, lparam);
    return;
  }
  if (wparam >= kAuctionBagCell && wparam < kAuctionBagCell + 30) {
    if (sellPanel_ != nullptr)
      sellPanel_->OnMessage(this, kFormCloseRequest, BagSlotOfCell(static_cast<std::int32_t>(wparam - kAuctionBagCell)), 0);
  } else if (wparam >= kAuctionWarehouseCell && wparam < kAuctionWarehouseCell + kAuctionWarehouseSlots) {
    // Only the second-button click takes an item out.
    if (lparam == 0) TakeOut(static_cast<std::int32_t>(wparam - kAuctionWarehouseCell));
  } else if (wparam == kAuctionWithdraw) {
    // The question takes a signed limit. A balance of 3000000000 would turn negative in the cast,
    // so it is capped at 2147483647 first.
    Form_AskNumber(this, static_cast<std::int32_t>(std::min<std::uint32_t>(Auction_Store().warehouseMoney, 0x7FFFFFFF)),
                   21267);
  }
}

void hForm_MyCarry::OnMouseOver() {
  SceneObject* w = HostWindow();
  // The same 253 by 300 area as the wheel area given to bagScroll_ in the constructor, here in
  // screen position; over the warehouse part below, the wheel does not move the bag.
  if (shown_ && w != nullptr && Menu_IsMouseInRect(w->x + x_, w->y + y_, 253, 300)) bagScroll_->Wheel();
}

void hForm_MyCarry::Draw() {
  SceneObject* w = HostWindow();
  if (!shown_ || w == nullptr) return;
  DrawShapeByName(x_, y_, "Shape\\Menu\\itemMallBG.SHP");
  DrawShapeByName(x_, y_ + 305, "Shape\\Menu\\itemMallBG2.SHP");
  DrawShapeByName(x_ + 52, y_ + 8, "Shape\\Menu\\011title.SHP");
  DrawText(x_ + 66, y_ + 12, Auction_TextOf(21222), 1, 1);
  const std::int32_t usable = State_GetBagSlots(World_GetOwnCharacter());
  std::int32_t used = 0;
  for (std::int32_t s = 0; s < usable; ++s) used += PanelsItemCode(World_GetBagSlot(s)) != 0 ? 1 : 0;
  char line[64];
  Text_FormatSafe(line, sizeof line, "%d/%d", {used, usable});
  DrawText(x_ + 146, y_ + 13, line, 1, 1);
  const CarriedItem* tip = nullptr;
  hButton* tipCell = nullptr;
  for (std::int32_t i = 0; i < 30; ++i) {
    hButton* cell = bagCells_[i];
    std::int32_t cx = 0, cy = 0;
    cell->GetPos(&cx, &cy, false);
    DrawShapeByName(cx, cy, "Shape\\Menu\\iconBG.SHP");
    const std::int32_t slot = BagSlotOfCell(i);
    // Cells past the last usable slot are drawn as empty ones, without asking the bag for a slot
    // that the character does not have.
    const CarriedItem* item = slot < usable ? World_GetBagSlot(slot) : nullptr;
    if (item != nullptr) Trade_PaintItem(cell->object(), item);
    if (PanelsMouseOn(cell)) {
      Trade_TintCell(cell->object(), kPanelsCell, kPanelsCellHeight, Form_BagCellDropColour(item));
      // The tip is only remembered here and shown at the very end; drawn now, it would be covered
      // by the cells and the warehouse part that follow.
      tip = item, tipCell = cell;
    }
  }
  bagScroll_->Paint();
  DrawShapeByName(x_ + 52, y_ + 313, "Shape\\Menu\\011title.SHP");
  DrawText(x_ + 87, y_ + 317, Auction_TextOf(21223), 1, 1);
  for (std::int32_t j = 0; j < kAuctionWarehouseSlots; ++j) {
    hButton* cell = storeCells_[j];
    std::int32_t cx = 0, cy = 0;
    cell->GetPos(&cx, &cy, false);
    DrawShapeByName(cx, cy, "Shape\\Menu\\iconBG.SHP");
    const AuctionItem& stored = Auction_Store().warehouse[j];
    if (stored.entryId == 0) continue;
    // The store keeps items in their network form, so each one is unpacked into a temporary item
    // for painting. It lives for this one pass of the loop only, so no pointer to it may be kept
    // for later, as is done with tip for the bag.
    CarriedItem item{};
    Tbl_ItemFromNetRecord(stored.item, sizeof stored.item, &item);
    Trade_PaintItem(cell->object(), &item);
    if (j == chosen_) Trade_TintCell(cell->object(), kPanelsCell, kPanelsCellHeight, 831);
    if (PanelsMouseOn(cell)) Trade_ShowCellTip(cell->object(), &item);
  }
  storeScroll_->Paint();
  DrawShapeByName(x_ + 103, y_ + 430,
                  Auction_PointsMode() ? "Shape\\Menu\\itemMallGoldIcon2.SHP" : "Shape\\Menu\\goldSym.SHP");
  Text_FormatSafe(line, sizeof line, "%u", {Auction_Store().warehouseMoney});
  money_->caption = line;
  if (tip != nullptr && tipCell != nullptr) Trade_ShowCellTip(tipCell->object(), tip);
}
