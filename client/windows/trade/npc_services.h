#pragma once
// What the NPC service windows share: the openers the shop entrance calls (each stores the NPC
// as the talk object every service request names, then opens its window), the "robot" keyword
// variants, the list-window layout of the service windows (title, subtitle, item list, cost and
// money, OK and cancel) with its row painters, the service hub (menu 32: the NPC's portrait and
// three service groups) and the three server messages that rebuild the bag pick list after a
// service (4130, 4131, 4132).
//
// A service list window is a NpcServiceList body; it states its rows and presses only:
//
//   struct RenameWindow : NpcServiceList {
//     void Build(WindowRef& w) override {
//       BuildList(w, 9, Win_NpcShop_PickList().count);   // 9 rows of 282 x 36
//       AddOkCancel(w);
//     }
//     void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
//       Win_NpcService_DrawPickRow(cell, row, 500, true, false);
//     }
//     void OnPressed(WindowRef& w, std::int32_t id) override { if (id == 1) SendRename(); else Leave(w); }
//   };
//
// Every service window returns to the shop entrance when left. Main thread only.

#include <cstdint>

#include "client/windows/trade/trade_kit.h"

inline constexpr std::int32_t kPickListEntriesForService = 200;

struct CarriedItem;
struct ConvertItemRecord;
struct MessageHeader;
struct SceneObject;

inline constexpr std::int32_t MenuId_NpcServiceHub = 32;
inline constexpr std::int32_t kMsgNpcServiceResultA = 4130, kMsgNpcServiceResultB = 4131,
                              kMsgNpcServiceResultC = 4132;

// ---- keywords ----
// 1 "robot_lvup", 2 "robot_rename", 3 "robot_life", 4 "robot_free", 5 "robot_conv"; the first
// five bytes must be exactly "robot", the rest is compared ignoring case. 0 for anything else
// and for null.
std::int32_t Win_NpcService_KeywordKind(const char* text);
// The subtitle text id of a keyword kind; 0 for kind 0 and unknown kinds.
std::int32_t Win_NpcService_KeywordTitle(std::int32_t kind);

// ---- openers (the shop entrance's service entries) ----
void Win_NpcService25_OpenFor(std::int32_t npc);
void Win_NpcService26_OpenFor(std::int32_t npc);
void Win_NpcService27_OpenFor(std::int32_t npc);
void Win_NpcService28_OpenFor(std::int32_t npc);
void Win_NpcService29_OpenFor(std::int32_t npc);
void Win_NpcServiceHub_OpenFor(std::int32_t npc);
void Win_NpcService38_OpenFor(std::int32_t npc);

// ---- the list-window layout ----
class NpcServiceList : public TradeWindow {
 public:
  NpcServiceList() : TradeWindow(TradeLife{}) {}
  TradeList list;
  std::int32_t clickedRow = -1;  // set by a row click, consumed by the window
  std::int32_t chosenRow = -1;
  std::uint32_t cost = 0;
  std::int32_t title = 0;     // 0: text 20043
  std::int32_t subtitle = 0;

  // The list: `visibleRows` cells of 282 x 36 from (45, 109) over `count` rows, with its scroll
  // bar at the right edge; the wheel over (41, 100, 286 x 324) scrolls it.
  void BuildList(WindowRef& w, std::int32_t visibleRows, std::int32_t count);
  // OK (1) at (233, 470), cancel (3) at (293, 470) and the close button (4).
  void AddOkCancel(WindowRef& w);
  // Title, subtitle, list background, the total and the player's money.
  void DrawList(WindowRef& w, std::uint32_t total);
  // Title, subtitle and list background only.
  void DrawHead(WindowRef& w);
  // Back to the shop entrance.
  void Leave(WindowRef& w);
  void Draw(WindowRef& w) override { DrawList(w, cost); }
  void OnFrame(WindowRef& w) override;
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override;
  // Esc and the second button leave the window as its close button does.
  bool OnKey(WindowRef& w) override;
  // The bag pick list changed under the window (a service result): the rows follow it again and
  // the costs start over. The default takes every entry of the list.
  virtual void Rebuild();
};

// The layout's steps by the window object, for windows that build from their own code: each does
// nothing for a window whose body is not a NpcServiceList.
void Win_NpcService_AddList(SceneObject* window, std::int32_t rows);
void Win_NpcService_FillList(SceneObject* window, std::int32_t visibleRows, std::int32_t count);
void Win_NpcService_ListMouse(SceneObject* window);
void Win_NpcService_AddOkCancel(SceneObject* window);
void Win_NpcService_DrawList(SceneObject* window, std::uint32_t total);

// One row of an item list in `cell`: nothing for code 0 or an unknown item; the highlight of a
// selected row, the icon (of the carried item when given), the tooltip while pressed, the
// item's name and, unless the price is 0xFFFFFFFF, the price line (red when `checkMoney` and the
// player cannot pay).
void Win_NpcService_DrawItemRow(SceneObject* cell, std::int32_t itemCode, std::uint32_t price, std::uint32_t colour,
                                bool selected, const CarriedItem* item, bool checkMoney);
// Entry `index` of the bag pick list as an item row with its own name and level.
void Win_NpcService_DrawPickRow(SceneObject* cell, std::int32_t index, std::uint32_t price, bool checkMoney,
                                bool warn);

// ---- refreshes other windows ask for ----
// With the soldier picker (menu 6) open: its rows become the bag's soldier items again.
void Win_NpcService_FillSoldierPicker();
// With menu 26 open: its rows follow the bag pick list, its costs go back to 0.
void Win_NpcService26_Refresh();

// ---- the service hub, menu 32 ----
void* Win_NpcServiceHub_Open(void* argument);

// ---- handlers (each checks the length first) ----
int Msg_OnNpcServiceResultA(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnNpcServiceResultB(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnNpcServiceResultC(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// ---- the list services (menus 25 to 30) and the hub services (33 to 38) ----
inline constexpr std::int32_t kMsgNpcServiceRequest = 3097, kMsgNpcServiceList = 3098, kMsgNpcServiceChoice = 3099,
                              kMsgNpcServiceConfirm = 3100, kMsgNpcServiceOrder = 3101, kMsgNpcServicePick = 3102,
                              kMsgNpcServiceRequestC = 3133, kMsgNpcServiceRequestB = 3143;
inline constexpr std::int32_t kServiceItemA = 48721, kServiceItemB = 48722, kServiceItemC = 48723,
                              kServiceItemD = 48724, kServiceMaterial = 48725, kServiceMaterialB = 5890;
inline constexpr std::uint32_t kPaidServicePrice = 500000;

#pragma pack(push, 1)
struct MsgNpcServiceRequest {  // 3097
  std::uint32_t npc;
  std::int32_t row;
  char name[15];
};
struct MsgNpcServiceList {  // 3098
  std::uint32_t npc;
  std::uint32_t count;
  std::uint8_t ids[kPickListEntriesForService][8];
};
struct MsgNpcServiceChoice {  // 3099
  std::uint32_t npc;
  std::uint8_t id[8];
  std::uint32_t target;
};
struct MsgNpcServiceConfirm {  // 3100
  std::uint32_t npc;
  std::int32_t row;
  std::uint8_t id[8];
};
struct MsgNpcServiceOrder {  // 3101
  std::uint32_t npc;
  std::uint8_t id[8];
};
struct MsgNpcServicePick {  // 3102
  std::uint32_t npc;
  std::int32_t row;
};
struct MsgNpcServiceRequestC {  // 3133
  std::uint32_t character;
  std::uint8_t force;
  std::uint8_t job;
  char name[15];
};
struct MsgNpcServiceRequestB {  // 3143
  std::uint32_t npc;
  std::uint8_t id[8];
  char name[15];
};
#pragma pack(pop)
static_assert(sizeof(MsgNpcServiceRequest) == 23 && sizeof(MsgNpcServiceList) == 1608 &&
              sizeof(MsgNpcServiceChoice) == 16 && sizeof(MsgNpcServiceConfirm) == 16 &&
              sizeof(MsgNpcServiceOrder) == 12 && sizeof(MsgNpcServicePick) == 8 &&
              sizeof(MsgNpcServiceRequestC) == 21 && sizeof(MsgNpcServiceRequestB) == 27);

void* Win_NpcService25_Open(void* argument);
// Menus 26 to 30 take the keyword text ("robot_...") or null.
void* Win_NpcService26_Open(void* keyword);
void* Win_NpcService27_Open(void* keyword);
void* Win_NpcService28_Open(void* keyword);
void* Win_NpcService29_Open(void* keyword);
void* Win_NpcService30_Open(void* keyword);
// The name box's answers of menus 25 and 28 (see name_box.h).
std::int32_t Win_NpcService25_NameDone(char* name, std::int32_t result);
std::int32_t Win_NpcService28_NameDone(char* name, std::int32_t result);
void Win_NpcService26_Confirm(void* context, std::int32_t button);
// Menu 30 lists the level-up pairs of `item` (null: none).
void Win_NpcService30_Show(const CarriedItem* item);
// The rows menu 27 lists: the first `n` usable bag-pick indices, -1 after them.
std::int32_t Win_NpcService27_Fill(std::int32_t* rows, std::int32_t n);
// 3098 for the picked, unused entries of the bag pick list (tests read it without sending).
MsgNpcServiceList Win_NpcService_BuildList(std::uint32_t npc);

void* Win_NpcService33_Open(void*);
void* Win_NpcService34_Open(void*);
void* Win_NpcService35_Open(void*);
void* Win_NpcService36_Open(void*);
void* Win_NpcService37_Open(void*);
void* Win_NpcService38_Open(void*);
void Win_NpcService34_Show(const CarriedItem* item, const ConvertItemRecord* record);
void Win_NpcService34_Confirm(void* row, std::int32_t button);
void Win_NpcService35_Confirm(void* context, std::int32_t button);
void Win_NpcService36_Confirm(void* row, std::int32_t button);
// The exchange's count of item 5890 a target row needs: 1 for rows 0 and 1, 4 for 2 and 3.
std::int32_t Win_NpcService36_MaterialNeed(std::int32_t row);
// The slot copy of menu 35 (item code 0: empty).
const CarriedItem& Win_NpcService35_Slot();
// Drops `bagSlot`'s item onto menu 35's slot: copied when its item may be served, else the
// refusal line; the answer is whether it was copied.
bool Win_NpcService35_Drop(std::int32_t bagSlot);
// An event of menu 35's item slot: a click, or a second-button click that first empties the
// slot, drops the dragged bag item there (only a bag item, else the drag just ends); without a
// drag a click empties a filled slot. Other events do nothing.
void Win_NpcService35_SlotEvent(std::int32_t event);

// Gives menu 32 its open function (done once as the program starts).
void Win_NpcService_RegisterWindows();
// Menus 25 to 30 and 33 to 38 (npc_services_list.cpp, npc_services_hub.cpp).
void Win_NpcService_RegisterListWindows();
void Win_NpcService_RegisterHubWindows();
