// The list services of the NPC shop entrance, menus 25 to 30 (see npc_services.h): goods under a
// name, selling, paying by level, renaming and levelling. Each is a NpcServiceList; a row click
// is acted on at once, presses come through OnPressed.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/soldier_text.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/shop_entrance.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/tables/soldier_tables.h"
#include "client/windows/character/soldier_window.h"
#include "client/windows/trade/name_box.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/npc_shop.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"

namespace {

// Fills list windows from two shared lists, the shop's goods and the bag picks, and keeps the
// player's choice in the amounts of those lists, with the running price in cost. In menus 25 to 28
// OK checks the choice; 27 sends at once, while 25, 26 and 28 first put up a box whose callback
// finds the window again by its menu number. Input is held while such a box is up, so the callback
// has to release it. Menu 29 has no OK button: a click hands its item to menu 30, which sends the
// level-up choice. Messages are built from the amounts, so sending comes before clearing.
enum : std::int32_t { kSvcOk = 1, kSvcCancel = 3, kSvcClose = 4 };
constexpr std::int32_t kSvcRows = 9, kSvcKeywordTitle = 20711, kSvcLevelUpTitle = 5000048;
constexpr std::uint32_t kSvcKeywordBit = 0x400000, kSvcNoPrice = 0xFFFFFFFFu;
constexpr std::int32_t kSvcTextNoMoney = 20038, kSvcTextNoName = 20260;
constexpr std::int32_t kSvcLevelUpPairs = 8, kSvcJobUpCodes = 500;

// Non-zero means the item is in use. Menus 28 to 30 want such items, menu 27 and the message it
// sends leave them out.
std::int32_t SvcBusy(const CarriedItem* item) { return carried::Read32(item, carried::kBusy); }
std::int32_t SvcLevel(const CarriedItem* item) { return carried::Read16(item, 29); }
// An unknown item code yields 0, so a test for the keyword bit simply fails for it.
std::uint32_t SvcType2(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  return r != nullptr ? r->type2 : 0;
}
void SvcLine(std::int32_t textId) { Win_Chat_ShowSystemMessageId(textId); }
// A missing format becomes an empty string, and an empty result prints nothing, so an absent text
// never puts a blank line in the chat.
void SvcLineNumber(std::int32_t textId, std::int32_t value) {
  char line[256];
  const char* format = Text_GetName(textId);
  Text_FormatSafe(line, sizeof line, format != nullptr ? format : "", {value});
  if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
}
void SvcSend(int code, const void* payload, int length) {
  World_SendRequestSerial(Net_NextSerial(), code, payload, length, 0);
}
std::uint32_t SvcTalk() { return static_cast<std::uint32_t>(Win_NpcShop_GetTalkObject()); }
// Zeroes the 15 bytes first and copies from at most 14, so a terminator remains and no stale stack
// bytes go out in the message. Text_Big5Prefix picks the final length, since a plain cut at 14
// could split a two-byte character.
void SvcCopyName(char (&out)[15], const char* name) {
  std::memset(out, 0, sizeof out);
  if (name != nullptr) std::memcpy(out, name, Text_Big5Prefix(name, std::min<std::size_t>(std::strlen(name), 14)));
}
// Copies the eight id bytes that start at kIdLow; a null item gives an id of zeroes.
void SvcCopyId(std::uint8_t (&out)[8], const CarriedItem* item) {
  std::memset(out, 0, sizeof out);
  if (item != nullptr) std::memcpy(out, item->raw + carried::kIdLow, 8);
}
// The common guard for pick indices: it turns down the -1 of an empty row, an index past the count
// and an entry without an item. Callers rely on it before they index entries.
bool SvcValidPick(std::int32_t index) {
  return index >= 0 && index < Win_NpcShop_PickList().count && Win_NpcShop_PickList().entries[index].item != 0;
}
// An exclusive pick: the chosen entry's amount goes to 0, the clicked one's to 1.
void SvcPickOnly(std::int32_t* chosen, std::int32_t index) {
  BagPickList& pick = Win_NpcShop_PickList();
  // The old entry is cleared before the new one is set, so clicking the chosen entry again leaves
  // it at 1. A first click arrives with -1 and clears nothing.
  if (*chosen >= 0 && *chosen < kPickListEntries) pick.entries[*chosen].amount = 0;
  if (index >= 0 && index < kPickListEntries) pick.entries[index].amount = 1;
  *chosen = index;
}
// Flips one entry between 0 and 1 and leaves the others alone, which is what lets menus 26 and 27
// take several items at once.
void SvcToggle(std::int32_t index) {
  if (index < 0 || index >= kPickListEntries) return;
  BagPickEntry& e = Win_NpcShop_PickList().entries[index];
  e.amount = e.amount == 0 ? 1 : 0;
}
// Fits a 64-bit total into the unsigned 32-bit cost: -5 becomes 0 and 5000000000 becomes
// 4294967295 instead of wrapping to a small price. The checks against the player's money use the
// 64-bit totals, not this value.
std::uint32_t SvcCap(std::int64_t v) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFll));
}

// ---- a window over chosen bag-pick indices ----
struct SvcPickRows : NpcServiceList {
  // Zero for the ordinary variant; any other value selects items by the keyword bit instead of by
  // their in-use state.
  std::int32_t keyword = 0;
  std::vector<std::int32_t> rows;  // bag-pick indices, -1 for an empty row
  // The keyword variant names its kind in the subtitle under the robot shop's title.
  SvcPickRows(std::int32_t kw, std::int32_t ordinarySubtitle) : keyword(kw) {
    subtitle = kw != 0 ? Win_NpcService_KeywordTitle(kw) : ordinarySubtitle;
    if (kw != 0) title = kSvcKeywordTitle;
  }
  // Menus 28 and 29: the choice starts over on the in-use (or keyword) items.
  void BuildInUse(WindowRef& w) {
    // Old amounts have to go first: SvcPickOnly clears only the entry it knows as chosen, so an
    // amount left by another service would still count in the totals.
    Win_NpcShop_ClearPickSelection();
    if (keyword != 0) Win_NpcShop_PickByClass(4);
    // Built with no rows; SetPickRows gives the list its real length just after.
    BuildList(w, kSvcRows, 0);
    SetPickRows(InUseRows(keyword));
  }
  // The chosen index points into the pick list, which may have changed since, so it is dropped
  // together with its price.
  void RebuildInUse() {
    SetPickRows(InUseRows(keyword));
    chosenRow = -1;
    cost = 0;
  }
  // Translates a visible row to a bag-pick index. A row out of range and an empty row both give
  // -1, which SvcValidPick rejects.
  std::int32_t PickAt(std::int32_t row) const {
    return row >= 0 && row < static_cast<std::int32_t>(rows.size()) ? rows[static_cast<std::size_t>(row)] : -1;
  }
  void SetPickRows(std::vector<std::int32_t> r) {
    rows = std::move(r);
    list.SetRows(static_cast<std::int32_t>(rows.size()));
    // Back to the top, since the old scroll position may lie beyond a shorter list.
    list.position = 0;
  }
  // The first `n` entries that `keep` takes, the rest -1.
  template <class Keep>
  static std::vector<std::int32_t> FirstOf(std::int32_t n, Keep keep) {
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. With n = 3 and matches at entries 2 and 5 the result is 2, 5, -1.
    std::vector<std::int32_t> r(static_cast<std::size_t>(std::max(0, n)), -1);
    const BagPickList& pick = Win_NpcShop_PickList();
    std::size_t at = 0;
    // Stops at whichever ends first, the pick list or the room in the result, so surplus matches
    // are dropped.
    for (std::int32_t i = 0; i < pick.count && at < r.size(); ++i)
      if (pick.entries[i].item != 0 && keep(pick.entries[i])) r[at++] = i;
    return r;
  }
  // In use (ordinary) or of the keyword kind (keyword variant): menus 28 and 29.
  static std::vector<std::int32_t> InUseRows(std::int32_t keyword) {
    if (keyword != 0) {
      // Sized by the whole pick list, an upper limit for the matches: 12 entries with 2 keyword
      // items give 2 filled rows and 10 empty ones.
      return FirstOf(Win_NpcShop_PickList().count,
                     [](const BagPickEntry& e) { return (SvcType2(e.item) & kSvcKeywordBit) != 0; });
    }
    // The row count comes from the bag, the indices from the pick list; where the two differ, rows
    // stay -1 or matches are cut off.
    return FirstOf(World_CountBagClassItemsInUse(),
                   [](const BagPickEntry& e) { return e.record != nullptr && SvcBusy(e.record) != 0; });
  }
};

// The opening argument is read as a C string, so callers of menus 26 to 30 have to pass text
// through the untyped pointer.
std::int32_t KeywordOf(void* argument) { return Win_NpcService_KeywordKind(static_cast<const char*>(argument)); }

template <class Body>
void* SvcOpen(std::unique_ptr<Body> body) {
  return Trade_OpenBase2Window(std::move(body), false);
}

// The cast yields null when the menu holds a window of another type, so callers test the result
// before using it.
template <class Body>
Body* SvcWindow(std::int32_t menu) {
  return dynamic_cast<Body*>(Trade_GetWindow(Menu_Get(menu)));
}

// ---- menu 25: goods under a name ----
struct GoodsService : NpcServiceList {
  GoodsService() { subtitle = 20145; }
  void Build(WindowRef& w) override {
    // Amounts left from an earlier visit would otherwise be counted in BuyTotal, while chosenRow
    // knows nothing of them.
    Win_NpcShop_ClearBuyAmounts();
    BuildList(w, kSvcRows, Win_NpcShop_ItemList().count);
    AddOkCancel(w);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const ShopBuyList& goods = Win_NpcShop_ItemList();
    if (row < 0 || row >= kShopGoods) return;
    const ShopBuyEntry& e = goods.entries[row];
    const ItemRecord* r = Tbl_GetItemRecord(e.item);
    if (r == nullptr) return;
    // The rate is a percentage: a cost of 250 at rate 120 shows 300, fractions dropped.
    const std::uint32_t price = static_cast<std::uint32_t>(r->cost) * static_cast<std::uint32_t>(goods.rate) / 100u;
    Win_NpcService_DrawItemRow(cell, e.item, price, Menu_IsCellPressed(cell) != 0 ? 5u : 1u, e.amount != 0, nullptr,
                               true);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || row < 0 || row >= Win_NpcShop_ItemList().count) return;
    // One good at a time: the previous row returns to 0 before the new one gets 1, so the total is
    // the price of a single piece.
    if (chosenRow >= 0) Win_NpcShop_SetBuyAmount(chosenRow, 0);
    Win_NpcShop_SetBuyAmount(row, 1);
    chosenRow = row;
    cost = SvcCap(Win_NpcShop_BuyTotal());
  }
  // OK only opens the name box; the request goes out from Win_NpcService25_NameDone, which repeats
  // these checks.
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kSvcOk) {
      if (chosenRow < 0 || Win_NpcShop_CountBuy() <= 0) return;
      if (World_GetPlayerMoney() < Win_NpcShop_BuyTotal()) {
        SvcLine(kSvcTextNoMoney);
        return;
      }
      // Menu 28 shares this box with another callback, so one that is still up is closed before it
      // is opened with this service's own.
      Menu_Close(MenuId_NpcServiceAmount);
      Menu_Open(MenuId_NpcServiceAmount, reinterpret_cast<void*>(&Win_NpcService25_NameDone));
      Win_NpcSvc_SetAmountText(kSvcTextNoName);
      // Stays held until the name callback releases it, so the chosen row can't be clicked away
      // behind the box.
      HoldInput(w);
      return;
    }
    if (id == kSvcCancel || id == kSvcClose) Leave(w);
  }
};

// ---- menu 26: selling ----
struct SellService : NpcServiceList {
  // The keyword itself isn't kept. Later methods recognise the variant by title being
  // kSvcKeywordTitle, so changing the title changes their behaviour too.
  explicit SellService(std::int32_t keyword) {
    subtitle = keyword != 0 ? Win_NpcService_KeywordTitle(keyword) : 20146;
    if (keyword != 0) title = kSvcKeywordTitle;
  }
  void Build(WindowRef& w) override {
    Win_NpcShop_ClearPickSelection();
    // Has to run before BuildList, which reads the pick list's count for its rows.
    if (title == kSvcKeywordTitle) Win_NpcShop_PickByClass(4);
    BuildList(w, kSvcRows, Win_NpcShop_PickList().count);
    AddOkCancel(w);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const BagPickList& pick = Win_NpcShop_PickList();
    // Rows here are pick indices themselves, without the translation through PickAt that menus 27
    // to 29 need.
    if (!SvcValidPick(row)) return;
    const ItemRecord* r = Tbl_GetItemRecord(pick.entries[row].item);
    // A sell value of 300 at rate 50 shows 150; an item without a record shows 0.
    const std::uint32_t price =
        r != nullptr ? static_cast<std::uint32_t>(r->sell) * static_cast<std::uint32_t>(pick.rate) / 100u : 0;
    Win_NpcService_DrawPickRow(cell, row, price, false, false);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || !SvcValidPick(row)) return;
    SvcToggle(row);
    cost = SvcCap(Win_NpcShop_PickedTotal());
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kSvcOk) {
      if (Win_NpcShop_CountPicked() <= 0) return;
      const std::int32_t text = title == kSvcKeywordTitle ? 5000075 : 20522;
      // Input is held only if the message box really opened. Without a box no confirm callback
      // would come to release it, and the window would stay locked.
      if (Dlg_ShowMessage(3, 1, Text_GetName(text), nullptr, &Win_NpcService26_Confirm, 26) != nullptr) HoldInput(w);
      return;
    }
    if (id == kSvcCancel || id == kSvcClose) Leave(w);
  }
};

// ---- menu 27: paying by level ----
struct LevelPayService : SvcPickRows {
  explicit LevelPayService(std::int32_t kw) : SvcPickRows(kw, 20147) {}
  // Counts the items not in use, to size the rows before they are filled. The ordinary variant
  // asks the bag for the number, the keyword variant scans the slots itself.
  static std::int32_t FreeCount(std::int32_t keyword) {
    if (keyword == 0) return World_CountBagClassItems();
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < 200; ++i) {
      const CarriedItem* item = World_GetBagSlot(i);
      // A null slot ends the scan, while a slot with code 0 is merely skipped.
      if (item == nullptr) break;
      const std::int32_t code = carried::Read16(item, carried::kCode);
      if (code != 0 && (SvcType2(code) & kSvcKeywordBit) != 0 && SvcBusy(item) == 0) ++n;
    }
    return n;
  }
  // The vector starts out as -1 and its size is the limit passed to Win_NpcService27_Fill, so the
  // fill can't write past it.
  void Fill() {
    std::vector<std::int32_t> r(static_cast<std::size_t>(std::max(0, FreeCount(keyword))), -1);
    Win_NpcService27_Fill(r.data(), static_cast<std::int32_t>(r.size()));
    SetPickRows(std::move(r));
  }
  void Build(WindowRef& w) override {
    Win_NpcShop_ClearPickSelection();
    BuildList(w, kSvcRows, 0);
    Fill();
    AddOkCancel(w);
  }
  // The rows are gathered anew, and the price of the former selection goes with them.
  void Rebuild() override {
    Fill();
    cost = 0;
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const std::int32_t index = PickAt(row);
    if (!SvcValidPick(index)) return;
    const CarriedItem* item = Win_NpcShop_PickList().entries[index].record;
    // The price of an item is its level squared: level 12 costs 144. OnCell and the money check
    // use the matching sum over the picked items.
    const std::int32_t level = item != nullptr ? SvcLevel(item) : 0;
    // The row's warning flag is set when byte 74 of the item is below 40: 39 sets it, 40 does not.
    const bool warn = item != nullptr && item->raw[74] < 40;
    Win_NpcService_DrawPickRow(cell, index, static_cast<std::uint32_t>(level) * static_cast<std::uint32_t>(level), true, warn);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    const std::int32_t index = PickAt(row);
    if (event != ElementEvent_Click || !SvcValidPick(index)) return;
    SvcToggle(index);
    cost = SvcCap(Win_NpcShop_PickedSquareSum());
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kSvcOk) {
      if (Win_NpcShop_CountPicked() <= 0) return;
      if (World_GetPlayerMoney() < Win_NpcShop_PickedSquareSum()) {
        SvcLine(kSvcTextNoMoney);
        return;
      }
      // The list is copied into the message before the selection is cleared below; the other way
      // round it would be empty. The window stays open, and with nothing picked a second OK sends
      // nothing.
      const MsgNpcServiceList m = Win_NpcService_BuildList(SvcTalk());
      SvcSend(kMsgNpcServiceList, &m, sizeof m);
      cost = 0;
      Win_NpcShop_ClearPickSelection();
      return;
    }
    if (id == kSvcCancel || id == kSvcClose) Leave(w);
  }
};

// ---- menu 28: renaming ----
struct RenameService : SvcPickRows {
  explicit RenameService(std::int32_t kw) : SvcPickRows(kw, 20486) {}
  void Build(WindowRef& w) override {
    BuildInUse(w);
    AddOkCancel(w);
  }
  void Rebuild() override { RebuildInUse(); }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const std::int32_t index = PickAt(row);
    // Each valid row is drawn with a fixed price of 100, whatever the item.
    if (SvcValidPick(index)) Win_NpcService_DrawPickRow(cell, index, 100, true, false);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    const std::int32_t index = PickAt(row);
    if (event != ElementEvent_Click || !SvcValidPick(index)) return;
    // In this menu and in 29 chosenRow holds a bag-pick index, not the visible row.
    // Win_NpcService28_NameDone uses it directly on the pick list.
    SvcPickOnly(&chosenRow, index);
    cost = SvcCap(Win_NpcShop_PickedAmountSum());
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kSvcOk) {
      // Both tests are needed: after a request the amounts are cleared but chosenRow keeps its
      // value, so the count is what stops a second send.
      if (!SvcValidPick(chosenRow) || Win_NpcShop_CountPicked() <= 0) return;
      if (World_GetPlayerMoney() < Win_NpcShop_PickedAmountSum()) {
        SvcLine(kSvcTextNoMoney);
        return;
      }
      Menu_Close(MenuId_NpcServiceAmount);
      Menu_Open(MenuId_NpcServiceAmount, reinterpret_cast<void*>(&Win_NpcService28_NameDone));
      // The keyword variant asks for the name with a different text; the box and the callback are
      // the same.
      Win_NpcSvc_SetAmountText(title == kSvcKeywordTitle ? 5000076 : kSvcTextNoName);
      HoldInput(w);
      return;
    }
    if (id == kSvcCancel || id == kSvcClose) Leave(w);
  }
};

// ---- menu 29: the item to level ----
struct LevelPickService : SvcPickRows {
  explicit LevelPickService(std::int32_t kw) : SvcPickRows(kw, 20148) {}
  void Build(WindowRef& w) override {
    BuildInUse(w);
    // Only a close button is added, since the click on a row is the whole action here.
    Trade_AddPressedButton(w, 355, 35, kSvcClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }
  void Rebuild() override { RebuildInUse(); }
  void Draw(WindowRef& w) override { DrawList(w, 0); }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const std::int32_t index = PickAt(row);
    if (SvcValidPick(index)) Win_NpcService_DrawPickRow(cell, index, 0, false, false);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    const std::int32_t index = PickAt(row);
    if (event != ElementEvent_Click || !SvcValidPick(index)) return;
    SvcPickOnly(&chosenRow, index);
    // The record pointer is handed on to menu 30; nothing is sent to the server from this window.
    Win_NpcService30_Show(Win_NpcShop_PickList().entries[index].record);
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kSvcClose || id == kSvcCancel) Leave(w);
  }
};

// ---- menu 30: the level-up pairs ----
struct LevelUpService : NpcServiceList {
  // Borrowed from the pick list entry and not owned. Show sets it and a sent request clears it.
  const CarriedItem* item = nullptr;
  const JobUpRecord* record = nullptr;
  // How many of the record's pairs are shown, 0 to 8; it bounds drawing and clicking.
  std::int32_t pairs = 0;
  // False still shows the pairs, in another colour, but OnCell then takes no click.
  bool usable = false;
  explicit LevelUpService(std::int32_t kw) {
    title = kw != 0 ? kSvcLevelUpTitle : 20148;
    subtitle = 5000073;
  }
  void Build(WindowRef& w) override {
    BuildList(w, kSvcRows, 0);
    AddOkCancel(w);
  }
  // Deliberately empty: the rows come from Show alone, so a general rebuild leaves them as they
  // are.
  void Rebuild() override {}
  void Draw(WindowRef& w) override { DrawHead(w); }
  // Loads the window for one item. The fields are reset first, so a null item, an unknown code or
  // an item without a job-up record ends as an empty list.
  void Show(const CarriedItem* shown) {
    item = nullptr;
    record = nullptr;
    pairs = 0;
    usable = false;
    clickedRow = -1;
    const ItemRecord* r = shown != nullptr ? Tbl_GetItemRecord(carried::Read16(shown, carried::kCode)) : nullptr;
    // Takes the first job-up record, by rising code from 1 to 500, whose dovType equals the item's
    // useMagicId. Finding one ends the loop, and with no item record it never starts.
    for (std::int32_t code = 1; r != nullptr && code <= kSvcJobUpCodes && record == nullptr; ++code) {
      const JobUpRecord* j = Tbl_GetJobUpRecord(code);
      if (j != nullptr && j->dovType == r->useMagicId) record = j;
    }
    if (record != nullptr) {
      item = shown;
      const bool keywordItem = (r->type2 & kSvcKeywordBit) != 0;
      usable = true;
      // The item must be in use and have reached the record's level. At level 15 against a
      // required 20 the chat line names 20 and usable turns false, but the pairs are still listed.
      if (SvcBusy(shown) == 0) {
        SvcLine(keywordItem ? 5000071 : 20492);
        usable = false;
      } else if (SvcLevel(shown) < record->level) {
        SvcLineNumber(keywordItem ? 5000072 : 20493, record->level);
        usable = false;
      }
      // The pairs end at the first zero or unknown target, so one after a gap isn't shown. The
      // limit of 8 is tested before the array is read.
      while (pairs < kSvcLevelUpPairs && record->newJobFirst[pairs] != 0 &&
             Tbl_GetItemRecord(record->newJobFirst[pairs]) != nullptr)
        ++pairs;
    }
    list.SetRows(pairs);
    list.position = 0;
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (item == nullptr || record == nullptr || row < 0 || row >= pairs || cell == nullptr) return;
    const std::int32_t target = record->newJobFirst[row], material = record->newJobSecond[row];
    const ItemRecord* t = Tbl_GetItemRecord(target);
    if (t == nullptr) return;
    const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
    if (row == clickedRow) Menu_FillBox(x, y, x + 281, y + 31, plane, Win_Util_PulseColour());
    if (const std::int32_t shape = ItemText_GetItemShape(target); shape > 0)
      Menu_QueueShape(Shape_Get(shape), 0, x, y, plane, 0, 0, 4095, 4095);
    // Colour 8 marks pairs that can't be taken, and a pressed cell overrides either colour with 5.
    std::uint32_t colour = usable ? 1u : 8u;
    if (Menu_IsCellPressed(cell) != 0) {
      ItemText_ShowSoldierChangeTip(x + 17, y, 32, item, target);
      colour = 5;
    }
    char count[16];
    Menu_DrawTextDefault(cell, Text_GetName(t->name), 42, 0, 130, 16, 1, 0, colour, 2, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Text_GetName(20139), 200, 0, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
    std::snprintf(count, sizeof count, "%d", World_CountBagItem(target));
    Menu_DrawTextDefault(cell, count, 240, 0, 36, 16, 1, 0, colour, 2, kAlignLeft, 0);
    const ItemRecord* m = Tbl_GetItemRecord(material);
    // A pair whose material has no record keeps its first line only.
    if (m == nullptr) return;
    char line[128];
    const char* format = Text_GetName(20490);
    Text_FormatSafe(line, sizeof line, format != nullptr ? format : "", {Text_GetName(m->name)});
    const std::int32_t owned = World_CountBagItem(material);
    Menu_DrawTextDefault(cell, line, 42, 16, 200, 16, 1, 0, colour, 2, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Text_GetName(20139), 200, 16, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
    std::snprintf(count, sizeof count, "%d", owned);
    // A material the player has none of is counted in colour 2, which tells why OnCell will turn
    // the row down.
    Menu_DrawTextDefault(cell, count, 240, 16, 36, 16, 1, 0, owned == 0 ? 2u : colour, 2, kAlignLeft, 0);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || !usable || record == nullptr || row < 0 || row >= pairs) return;
    // One piece of the material is enough. A refused click prints a line and leaves an earlier
    // choice in place.
    if (World_CountBagItem(record->newJobSecond[row]) <= 0) {
      SvcLine(title == kSvcLevelUpTitle ? 5000074 : 20494);
      return;
    }
    clickedRow = row;
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kSvcOk) {
      // A null item or record covers the time before Show and after a request, so OK does nothing
      // then, even though clickedRow is 0 after sending.
      if (item == nullptr || record == nullptr || clickedRow < 0 || clickedRow >= kSvcLevelUpPairs) return;
      MsgNpcServiceChoice m{};
      m.npc = SvcTalk();
      // Item id and target are copied while the pointers are still set; they are dropped right
      // after the send.
      SvcCopyId(m.id, item);
      m.target = static_cast<std::uint32_t>(record->newJobFirst[clickedRow]);
      SvcSend(kMsgNpcServiceChoice, &m, sizeof m);
      // The picker in menu 29 forgets its choice as well, since its item has just been handed in.
      if (auto* picker = SvcWindow<NpcServiceList>(29)) {
        picker->chosenRow = -1;
        picker->clickedRow = -1;
      }
      item = nullptr;
      record = nullptr;
      pairs = 0;
      list.SetRows(0);
      clickedRow = 0;
      Win_NpcShop_ClearPickSelection();
      return;
    }
    if (id == kSvcCancel || id == kSvcClose) {
      Menu_Open(MenuId_ShopEntrance, nullptr);
      // The picker that feeds this window is closed along with the return to the entrance.
      Menu_Close(29);
    }
  }
};

}  // namespace

// Writes the pick indices of items that may be paid for and returns how many there were; the rest
// of the array becomes -1. With n = 4 and matches at 0 and 3 it writes 0, 3, -1, -1 and returns 2.
std::int32_t Win_NpcService27_Fill(std::int32_t* rows, std::int32_t n) {
  if (rows == nullptr || n <= 0) return 0;
  std::int32_t at = 0;
  const BagPickList& pick = Win_NpcShop_PickList();
  for (std::int32_t i = 0; i < pick.count && i < kPickListEntries && at < n; ++i) {
    const BagPickEntry& e = pick.entries[i];
    // Leaves out empty entries, items in use and those with the top bit of the flag byte set, 0x80
    // and above.
    if (e.item == 0 || e.record == nullptr || SvcBusy(e.record) != 0 || e.record->raw[carried::kFlags] >= 0x80)
      continue;
    rows[at++] = i;
  }
  const std::int32_t filled = at;
  for (; at < n; ++at) rows[at] = -1;
  return filled;
}

// Collects the ids of the picked items. Entries in use are skipped again here, because an item may
// have been put to use after it was picked.
MsgNpcServiceList Win_NpcService_BuildList(std::uint32_t npc) {
  MsgNpcServiceList m{};
  m.npc = npc;
  const BagPickList& pick = Win_NpcShop_PickList();
  for (std::int32_t i = 0; i < pick.count && i < kPickListEntries; ++i) {
    const BagPickEntry& e = pick.entries[i];
    if (e.item == 0 || e.amount == 0 || e.record == nullptr || SvcBusy(e.record) != 0) continue;
    // The count doubles as the next free place, so the ids lie without gaps.
    std::memcpy(m.ids[m.count], e.record->raw + carried::kIdLow, 8);
    ++m.count;
  }
  return m;
}

void* Win_NpcService25_Open(void*) { return SvcOpen(std::make_unique<GoodsService>()); }
void* Win_NpcService26_Open(void* keyword) { return SvcOpen(std::make_unique<SellService>(KeywordOf(keyword))); }
void* Win_NpcService27_Open(void* keyword) { return SvcOpen(std::make_unique<LevelPayService>(KeywordOf(keyword))); }
void* Win_NpcService28_Open(void* keyword) { return SvcOpen(std::make_unique<RenameService>(KeywordOf(keyword))); }
void* Win_NpcService29_Open(void* keyword) { return SvcOpen(std::make_unique<LevelPickService>(KeywordOf(keyword))); }
void* Win_NpcService30_Open(void* keyword) {
  // Opens at a fixed place of its own, unlike the other five.
  return Trade_OpenBase2WindowAt(std::make_unique<LevelUpService>(KeywordOf(keyword)), 600, 45);
}

// Does nothing while menu 30 isn't open, so menu 29 can call it on any click.
void Win_NpcService30_Show(const CarriedItem* item) {
  if (auto* w = SvcWindow<LevelUpService>(30)) w->Show(item);
}

// Called when the name box ends: result 1 confirms, 2 cancels. It returns 1 once the matter is
// settled and input is released; with 0 nothing was sent and input stays as it was.
std::int32_t Win_NpcService25_NameDone(char* name, std::int32_t result) {
  auto* w = SvcWindow<GoodsService>(25);
  if (result == 2) {
    if (w != nullptr) w->ReleaseInput(Menu_Get(25));
    return 1;
  }
  if (result != 1 || w == nullptr) return 0;
  // Checked again although OK did so, since goods and money can change while the box is open.
  if (w->chosenRow < 0 || Win_NpcShop_CountBuy() <= 0) return 0;
  if (World_GetPlayerMoney() < Win_NpcShop_BuyTotal()) {
    SvcLine(kSvcTextNoMoney);
    return 0;
  }
  if (name == nullptr || name[0] == '\0') {
    SvcLine(kSvcTextNoName);
    return 0;
  }
  MsgNpcServiceRequest m{};
  m.npc = SvcTalk();
  // The good is named by its row in the shop's list, not by its item code, so the row must still
  // belong to the list the server sent.
  m.row = w->chosenRow;
  SvcCopyName(m.name, name);
  SvcSend(kMsgNpcServiceRequest, &m, sizeof m);
  Win_NpcShop_ClearPickListKeepRate();
  w->ReleaseInput(Menu_Get(25));
  return 1;
}

// Like the callback of menu 25, but the item is named by its id. Result 2 skips the request and
// goes straight to releasing the input; a result other than 1 or 2 changes nothing.
std::int32_t Win_NpcService28_NameDone(char* name, std::int32_t result) {
  auto* w = SvcWindow<RenameService>(28);
  if (result == 1) {
    if (w == nullptr || !SvcValidPick(w->chosenRow) || Win_NpcShop_CountPicked() <= 0) return 0;
    if (World_GetPlayerMoney() < Win_NpcShop_PickedAmountSum()) {
      SvcLine(kSvcTextNoMoney);
      return 0;
    }
    if (name == nullptr || name[0] == '\0') {
      SvcLine(kSvcTextNoName);
      return 0;
    }
    MsgNpcServiceRequestB m{};
    m.npc = SvcTalk();
    // chosenRow is a pick index that was validated above, so it can be used without PickAt.
    SvcCopyId(m.id, Win_NpcShop_PickList().entries[w->chosenRow].record);
    SvcCopyName(m.name, name);
    SvcSend(kMsgNpcServiceRequestB, &m, sizeof m);
    w->cost = 0;
    Win_NpcShop_ClearPickSelection();
  } else if (result != 2) {
    return 0;
  }
  if (w != nullptr) w->ReleaseInput(Menu_Get(28));
  return 1;
}

// Answer to the sell question. Input is released before the button is looked at, so a refusal or a
// failed check below still leaves the window usable.
void Win_NpcService26_Confirm(void*, std::int32_t button) {
  auto* w = SvcWindow<SellService>(26);
  if (w == nullptr) return;
  w->ReleaseInput(Menu_Get(26));
  if (button != 1) return;
  if (Win_NpcShop_PickedSellable() == 0) {
    SvcLine(20151);
    return;
  }
  if (Win_NpcShop_CountPicked() <= 0) return;
  // The proceeds must fit under the money cap together with what the player has; otherwise nothing
  // is sold.
  if (!Trade_MoneyFits(World_GetPlayerMoney(), Win_NpcShop_PickedTotal(), kTradeMoneyCap)) {
    SvcLine(20140);
    return;
  }
  // Sending reads the picked entries, so it precedes the clearing. The rate survives the clearing
  // because later prices are worked out from it.
  Win_NpcShop_SendPickedList(Win_NpcShop_GetTalkObject());
  Win_NpcShop_ClearPickListKeepRate();
  w->Rebuild();
}

// The six openers share one signature, which the braced list needs to deduce a single pair type; a
// new one has to match it.
void Win_NpcService_RegisterListWindows() {
  for (const auto& [menu, open] : {std::pair{25, &Win_NpcService25_Open}, std::pair{26, &Win_NpcService26_Open},
                                   std::pair{27, &Win_NpcService27_Open}, std::pair{28, &Win_NpcService28_Open},
                                   std::pair{29, &Win_NpcService29_Open}, std::pair{30, &Win_NpcService30_Open}})
    Menu_SetWindowFunctions(menu, open, nullptr);
}
