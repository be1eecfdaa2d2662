#pragma once
// The windows of the city an army holds, reached from the city-management NPC's shop entrance
// (menu 16): the city information and treasury window (menu 48), the gate and statue window
// (49), the guard list (50) and the faith offering window (97); the officer title window (47);
// and, from menu 48, the force flag (51) and force song (52) windows. Every window but 51 and 52
// closes back into the shop entrance; 51 and 52 return to 48. Only the city lord (the player's
// army holds the home city and the player leads it) gets the management buttons.
//
// The city data entry lives in the game state (State_GetCityHolder); messages 4147-4149 keep it
// current, 4137 brings the officer list back to its first view. Every handler checks the length
// first and drops a wrong one with a log line. Requests leave through Win_Base_Send (tests hook
// it). Main thread only.

#include <cstddef>
#include <cstdint>

struct MessageHeader;
struct SceneObject;
class WindowRef;

inline constexpr std::int32_t MenuId_CityPurchase = 47, MenuId_CityInfo = 48, MenuId_CityGate = 49,
                              MenuId_CityGuards = 50, MenuId_TerritoryFlag = 51, MenuId_TerritorySong = 52,
                              MenuId_TerritoryFaith = 97;

inline constexpr std::int32_t kMsgCityDeposit = 3165, kMsgCityWithdraw = 3166, kMsgCityTax = 3167,
                              kMsgCityGiveUp = 3168, kMsgCityGateUpgrade = 3184, kMsgCityStatueUpgrade = 3185,
                              kMsgCityHireGuard = 3188, kMsgCityDismissGuard = 3189, kMsgCityFaithOffering = 3292,
                              kMsgCityAction = 3149, kMsgTerritoryFlagSet = 3211, kMsgTerritorySongSet = 3212;
inline constexpr std::int32_t kMsgCityPurchaseList = 4137, kMsgCityData = 4147, kMsgCityOwnerNotice = 4148,
                              kMsgCityTaxNotice = 4149;
// Treasury plus money never passes this.
inline constexpr std::int64_t kCityMoneyCap = 2000000000;

#pragma pack(push, 1)
// The 32-byte city data entry of the game state.
struct CityDataEntry {
  std::uint8_t statueLevel;
  std::uint8_t gateLevel;
  std::int32_t treasury;
  std::uint8_t taxRate;  // percent
  std::uint8_t unread7;
  std::int32_t treasury2;
  std::uint8_t guardPosts[8];  // 0 free, 1..6 hired with that post
  std::uint8_t faith[3];       // 0..200, 200 full
  std::uint8_t unread23[9];
};
// Every city command: sub-command, the player's id, up to three values; unused bytes zero.
struct MsgCityCommand {
  std::uint8_t sub;
  std::int32_t characterId;
  std::int32_t value[3];
};
struct MsgTerritoryFlagSet {
  std::int32_t force;
  char name[3];
};
#pragma pack(pop)
static_assert(sizeof(CityDataEntry) == 32 && offsetof(CityDataEntry, treasury) == 2 &&
              offsetof(CityDataEntry, taxRate) == 6 && offsetof(CityDataEntry, treasury2) == 8 &&
              offsetof(CityDataEntry, guardPosts) == 12 && offsetof(CityDataEntry, faith) == 20);
static_assert(sizeof(MsgCityCommand) == 17 && offsetof(MsgCityCommand, value) == 5);
static_assert(sizeof(MsgTerritoryFlagSet) == 7);

inline constexpr std::int32_t kCityFaithFull = 200;

// The home city's data entry, null when the player has no home city or it has none.
CityDataEntry* Win_City_HomeData();
// The 17-byte command with its values; the guard hire puts a u16 pair at 9 and 11.
MsgCityCommand Win_City_BuildCommand(std::int32_t sub, std::int32_t v1, std::int32_t v2 = 0, std::int32_t v3 = 0);
MsgCityCommand Win_City_BuildHire(std::int32_t city, std::int32_t slot, std::int32_t post);
// The player is the city lord: the army holding the home city is the player's, led by them.
bool Win_City_IsLord();
// The level cap of the gate (faith 2) or statue (faith 1): 4 below force 11, else 6; +3 with
// the faith full.
std::int32_t Win_City_LevelCap(bool gate);
// Filled segments and the segment count of a level bar (what the player sees of the level).
void Win_City_BarSegments(bool gate, std::int32_t level, std::int32_t* filled, std::int32_t* segments);
// The deposit (or withdrawal) range's maximum for money a and treasury b, keeping a + b within
// the cap; 0 when nothing can move.
std::int64_t Win_City_DepositMax(std::int64_t money, std::int64_t treasury);
std::int64_t Win_City_WithdrawMax(std::int64_t money, std::int64_t treasury);

// The shared drawing: a label box ("011title2.SHP" with the text centred, colour 1), a value
// ("---" when empty; colour 9, left, width + 20 wide) and a level bar with its segments and the
// next level's cost (gate: faith 2, statue: faith 1).
void Win_City_DrawLabel(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t textId);
void Win_City_DrawValue(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t width, const char* text);
void Win_City_DrawLevelBar(WindowRef& w, std::int32_t x, std::int32_t y, const char* icon, std::int32_t label,
                           std::int32_t level, bool gate);

void* Win_CityInfo_Open(void*);
void* Win_CityGate_Open(void*);
void* Win_CityFaith_Open(void*);
void* Win_CityGuards_Open(void*);
void Win_CityFaith_OnOfferAnswer(void* context, std::int32_t button);

// ---- the officer title window (menu 47) ----
void Win_CityPurchase_OpenFor(std::int32_t shopCode);
void* Win_CityPurchase_Open(void*);
// New arrays of title codes (the caller frees them with delete[]); null with count 0 when none.
std::int32_t* Win_CityPurchase_ListOwnAndNext(std::int32_t* count);
std::int32_t* Win_CityPurchase_ListLower(std::int32_t* count);
void Win_CityPurchase_Buy();
// The view flag: 0 own and next level, 1 one level below.
std::int32_t Win_CityPurchase_ViewFlag();
std::int32_t Win_CityPurchase_Selected();
void Win_CityPurchase_Select(std::int32_t code);
// The codes the open window lists (tests and the probe).
std::int32_t Win_CityPurchase_RowCount();
std::int32_t Win_CityPurchase_RowCode(std::int32_t row);

// ---- flag and song (menus 51, 52) ----
void* Win_CityFlag_Open(void*);
void* Win_CitySong_Open(void*);
std::int32_t Win_CityFlag_NameKeyFilter(SceneObject* box, std::int32_t boxId, std::int32_t key);
const char* Win_CityFlag_Name();
void Win_CityFlag_Select(std::int32_t slot);
std::int32_t Win_CityFlag_Selected();
void Win_CitySong_Select(std::int32_t row);
std::int32_t Win_CitySong_Previewed();

// ---- server messages ----
int Msg_OnOfficerListRefresh(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
int Msg_OnCityData(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
int Msg_OnCityOwnerNotice(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
int Msg_OnCityTaxNotice(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);

// Registers menus 47-52 and 97 (the client's start-up, through the module's registrar).
void Win_City_RegisterWindows();
