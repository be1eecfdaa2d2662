#pragma once
// The public boards an NPC's option board (menu 56) leads to: the character ranking (57), the
// city holders (58), the army ranking (59), the organisation roles (60), the player and ranking
// lists (61) and the history-battle board (62). One board frame (a TradeWindow body with the
// title, the close and back buttons, the wheel rectangle and the filter row), one header sort
// (`Board_SelectionSort`, whose tie order is part of what the player sees) and one module record
// (`Win_Board_Data`) serve the seven menus.
//
// The module data lives for the whole client run: blocks and lists outlive the windows, so a
// board opened again shows the last data at once. `World_ResetBeforeEnter` empties it before a
// character enters the world (Win_Board_ResetList58, _ClearData, _ResetList60, _ResetList62,
// _ResetData in that order).
//
// Received blocks are checked before use: 4145 and 4154 are taken only at their exact lengths
// (another length leaves a log line and changes nothing); the packed lists 4162, 3281 and 4161
// unpack into their fixed buffers (21000 and 13204 bytes) and a damaged or oversized block gives
// length 0. Main thread only.

#include <cstdint>
#include <functional>
#include <span>

#include "client/net/message.h"

struct SceneObject;

inline constexpr std::int32_t MenuId_NpcOptionBoard = 56, kMenuBoard57 = 57, kMenuBoard58 = 58,
                              kMenuArmyRanking = 59, kMenuArenaList = 60, MenuId_ListBoard61 = 61,
                              MenuId_ListBoard62 = 62;
inline constexpr std::int32_t kBoardRequestFrames = 18000;
inline constexpr std::uint32_t kBoardRankingListOpen = 0xF0000001u;
inline constexpr std::uint16_t kMsgGetArmyData = 3157, kMsgGetBillboard = 3162, kMsgBoardRequestB = 3173,
                               kMsgBoardRequest = 3180, kMsgBoardPick = 3204, kMsgBoardOpen = 3208,
                               kMsgBoardRequestC = 3261;

#pragma pack(push, 1)
struct BoardRankingRecord {
  std::uint16_t value;
  std::uint8_t unread0;
  std::uint8_t job;         // 1..6
  std::uint8_t jobVariant;
  std::uint8_t unread1[4];
  char name[15];
  std::uint8_t force;       // 0: empty, ends the list
  std::uint16_t officer;    // officer-title code
};
static_assert(sizeof(BoardRankingRecord) == 27);

struct ArmyRankingRecord {
  char name[15];            // empty: the rank is vacant
  std::uint8_t force;
  std::uint8_t valueA;
  std::uint8_t unread;
  std::uint16_t valueB;
};
static_assert(sizeof(ArmyRankingRecord) == 20);

struct BoardListRecord {
  char name[15];
  std::uint16_t number;     // 0: empty
  std::uint8_t job;
  std::uint8_t jobVariant;
  std::uint8_t force;
  std::uint16_t primary;
  std::uint16_t secondary;
  std::uint8_t unread[8];
  std::uint16_t setCode;
  std::uint8_t forceMode;   // first pristine player record: 1 = filter by force
};
static_assert(sizeof(BoardListRecord) == 35);

struct BattleListRecord {
  char name[15];            // empty: nothing drawn
  std::uint8_t side;        // 1 or 2
  std::uint8_t job;
  std::uint8_t jobVariant;
  std::uint16_t valueA;
  std::uint16_t valueB;
  std::uint16_t valueC;     // summed per side
  std::uint8_t unread[42];
};
static_assert(sizeof(BattleListRecord) == 66);

struct BattleList {
  std::uint16_t count;      // at most 200 once received
  std::uint16_t unused;
  BattleListRecord records[200];
};
static_assert(sizeof(BattleList) == 13204);
#pragma pack(pop)

inline constexpr std::int32_t kBoardRankingRecords = 120, kArmyRankingRecords = 50, kBoardListRecords = 600,
                              kBattleListRecords = 200;
inline constexpr std::uint32_t kBoardListBytes = kBoardListRecords * sizeof(BoardListRecord);  // 21000
inline constexpr std::int32_t kBoardRankingPayload = 4 + kBoardRankingRecords * 27;  // 3244
inline constexpr std::int32_t kArmyRankingPayload = 4 + kArmyRankingRecords * 20;    // 1004

struct BoardSortState {
  std::int32_t key = -1;    // -1: unsorted
  std::int32_t order = 1;   // 1 ascending, 0 descending
};

struct BattleSlot {
  std::uint32_t button = 0;   // handle of the drop-down button, 0 none
  std::int32_t textId = 0;    // stage-name text id of the battle map
  std::int32_t entryMap = 0;
};

struct BoardData {
  BoardRankingRecord rankingBlock[kBoardRankingRecords] = {};
  std::int32_t rankingRequestFrame = 0;
  ArmyRankingRecord armyRankingBlock[kArmyRankingRecords] = {};
  std::int32_t armyRankingRequestFrame = 0;
  BoardSortState sort58{0, 1};
  BoardSortState sort60{-1, 1};
  BoardSortState sort61{-1, 1};
  BoardSortState sort62{-1, 1};
  BoardListRecord playerList[kBoardListRecords] = {};
  BoardListRecord playerListPristine[kBoardListRecords] = {};
  BoardListRecord rankingList[kBoardListRecords] = {};
  BoardListRecord rankingListPristine[kBoardListRecords] = {};
  std::int32_t board61Mode = 0;
  BattleList battleList = {};
  BattleSlot battleSlots[20] = {};
  const char* battleName = nullptr;  // text of the chosen battle (text tables or "unknow"), null none
  std::int32_t battleEntryMap = 0;
};

// The one module record of the boards.
BoardData& Win_Board_Data();

// ---- the header sort ----
// The new order of a header click: the old order flipped for the same key, else 1 (ascending).
std::int32_t Win_Board_NextSortOrder(bool sameKey, std::int32_t order);
// The boards' selection sort over `rows`: for each position the best of the rest (less for
// order 1, greater for order 0; equal rows never replace the best) is swapped in.
// `compare(a, b)` answers <0, 0 or >0.
void Board_SelectionSort(std::span<std::int32_t> rows, std::int32_t order,
                         const std::function<std::int32_t(std::int32_t, std::int32_t)>& compare);
// Texts as unsigned bytes up to the first difference or the end of the shorter (an end counts
// as smaller); a null text compares as "---".
std::int32_t Board_CompareText(const char* a, const char* b);
// A fixed 15-byte name field as a terminated text (out has 16 bytes).
void Board_NameText(const char (&field)[15], char (&out)[16]);
// Whether a 15-byte name equals the own name over its first 14 bytes.
bool Board_IsOwnName(const char (&field)[15]);
bool Board_IsOwnArmyName(const char (&field)[15]);

// ---- resets ----
void Win_Board_ResetList58();
void Win_Board_ClearData();
void Win_Board_ResetList60();
void Win_Board_ResetList62();
void Win_Board_ResetData();

// ---- menus 56 to 60 ----
void* Win_BoardOptions_Open(void* argument);
void* Win_Board57_Open(void* argument);
void* Win_Board58_Open(void* argument);
void* Win_ArmyRanking_Open(void* argument);
void* Win_ArenaList_Open(void* argument);
// Rows of menu 57 (`window` null: the open menu 57); -1 when it is not open or its filter is
// outside 0..6.
std::int32_t Win_Board57_FillRows(SceneObject* window);
// The rows menu 57 takes for a filter (0..5 = job 1..6, 6 = all): record indexes in block order,
// at most 20, ending at the first record of force 0.
std::int32_t Board57_CollectRows(std::int32_t filter, std::int32_t* out /*20*/);
// The city codes menu 58 lists (base 3700 in a temporary war stage), in code order.
std::int32_t Board58_CollectRows(std::int32_t* out /*249*/);
void Win_Board58_SortRows(std::int32_t key, std::int32_t order);
void Win_ArenaList_FillRows(SceneObject* window);
void Win_ArenaList_SortRows(std::int32_t key, std::int32_t order);

// ---- menus 61 and 62 ----
void* Win_Board61_Open(void* mode);
void* Win_Board62_Open(void* argument);
void Win_Board61_FilterByJob(std::int32_t id);
void Win_Board61_FilterByForce(std::int32_t id);
void Win_Board61_SortRows(std::int32_t key, std::int32_t order);
void Win_Board61_SortRanking(SceneObject* window);
void Win_Board61_RefreshRanking();
void Win_Board62_SortRows(std::int32_t key, std::int32_t order);
void Win_Board62_ShowBattleList(bool show);
// The drop-down's buttons: a click picks the battle of its slot; the draw pass shows its name.
void Win_Board62_OnBattleButton(SceneObject* button, std::int32_t event, std::int32_t id);
// Whether menu 61's player list filters by force (mode 0 and forceMode 1 in the first pristine
// record).
bool Board61_ForceMode();
// Present records of a list: those whose number is not 0, counted over all 600.
std::int32_t Board_CountPresent(const BoardListRecord* list);
// Whether a battle map never appears in the drop-down (282, 402, 420).
bool Win_Board62_IsHiddenBattleMap(std::int32_t map);
// Menu 62's side totals (0, 0 without the board).
void Win_Board62_Totals(std::int32_t* side1, std::int32_t* side2);
// Adds valueC of the battle list's first `count` records to the open menu 62's side totals.
void Board62_AddTotals();

// ---- handlers ----
int Msg_OnBoardRanking(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnBoardText(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnBoardListC(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnBoardListCompressed(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnBoardListB(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// The unpacking the three packed lists share: a u16-prefixed block (4162, 3281) or a whole
// payload (4161) into `out` of `capacity` bytes; the unpacked length, 0 when it does not unpack.
std::uint32_t Board_UnpackPrefixed(const std::uint8_t* payload, int length, void* out, std::uint32_t capacity);
std::uint32_t Board_UnpackWhole(const std::uint8_t* payload, int length, void* out, std::uint32_t capacity);

// Registers menus 56 to 62 with their open operations.
void Win_Board_RegisterWindows();
