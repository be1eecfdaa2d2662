#pragma once
// The bank store (menu 17): the player moves items and money between the bag (upper grid) and
// a store (lower grid): the own bank (208 slots and the banked money) when opened with a
// non-zero mode, the army store (100 slots) with mode 0. Every move is a request to the server
// (3067 for items, 3075 for money) whose answers (4067, 4076) change the game state the grids
// draw from each frame. Items move by drag and drop or by a right click (quick move to the other
// grid's first empty slot); a stack moved between containers asks for the amount first (the
// number entry, menu 74), and the window takes no input while it asks. The shop entrance's
// answer 4088 opens it. Main thread only.

#include <cstdint>

#include "client/menu/kit/framed_menus.h"
#include "client/menu/v38_list.h"
#include "client/net/message.h"

inline constexpr std::int32_t MenuId_BankStoreWindow = 17;

#pragma pack(push, 1)
struct ExchangeItemRequest {  // message 3067
  std::uint16_t itemId;
  std::uint8_t uid[8];
  std::int32_t sourceContainer, sourceSlot, amount, targetContainer, targetSlot;
};
struct BankMoneyRequest {  // message 3075
  std::int32_t amount, from, to;
};
#pragma pack(pop)
static_assert(sizeof(ExchangeItemRequest) == 30);
static_assert(sizeof(BankMoneyRequest) == 12);

namespace V38 {

class ListItemStore : public MenuListItem {
 public:
  explicit ListItemStore(std::int32_t gridKind) : gridKind(gridKind) {}
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;
  void SetEntry(const void* const*, std::int32_t) override {}
  void ClearEntry() override {}
  std::int32_t OnCellClick(std::uint32_t flags);

  // Container code of the grid kind (0 bag 1, 1 bank 6, 2 army store 7; else -1).
  std::int32_t Container() const;
  std::int32_t ItemId() const;
  std::int32_t Count() const;

  std::int32_t gridKind = 0;
  SceneObject* cell = nullptr;
};

class GM_BankStore : public SmallBaseMenu {
 public:
  explicit GM_BankStore(std::int32_t mode);
  ~GM_BankStore() override;
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnClose() override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  void RequestStore();
  std::int32_t OnLeaveArmyStore(std::uint32_t flags = 0);
  std::int32_t OnDeposit(std::uint32_t flags = 0);
  std::int32_t OnWithdraw(std::uint32_t flags = 0);
  // Sends the exchange at once (amount given) or asks for the amount first.
  void MoveOrAsk(std::int32_t count, bool sameContainer);

  std::int32_t mode = 0;
  MenuList* bagGrid = nullptr;
  MenuList* storeGrid = nullptr;
  MenuPicture namePicture, pursePicture, separator, storePicture, bankedPicture;
  MenuLabel nameLabel, purseLabel, storeLabel, bankedLabel, bottomCaption;
  SceneObject* refreshButton = nullptr;
  SceneObject* depositButton = nullptr;
  SceneObject* withdrawButton = nullptr;
  SceneObject* bottomButton = nullptr;
  std::uint32_t purse = 0, banked = 0;
  std::int32_t pending = 0;
  ExchangeItemRequest exchange{};
  void* dialog = nullptr;
  BankMoneyRequest money{};
};

}  // namespace V38

// Row factory of the grids: a row of the grid kind the context carries (0 bag, 1 bank, 2 army store).
V38::MenuListItem* ListItemStore_New(void* gridKind);
void* Menu_OpenBankStore(void* mode);
void Menu_CloseBankStoreMenu(void* menu);
void Menu_CloseBankStore();
V38::GM_BankStore* BankStore_Window();
void BankStore_RegisterHandlers();
void BankStore_SendMoneyRequest(void* data, std::int32_t confirmed, std::int32_t amount);
void BankStore_SendExchange(void* record, std::int32_t confirmed, std::int32_t amount);
int BankStore_OnShopEntranceResult(const std::uint8_t* payload, int length, int connection, const MessageHeader* h);
int BankStore_OnEntry(const std::uint8_t* payload, int length, int connection, const MessageHeader* h);
int BankStore_OnWarehouseData(const std::uint8_t* payload, int length, int connection, const MessageHeader* h);
int BankStore_OnResult(const std::uint8_t* payload, int length, int connection, const MessageHeader* h);
