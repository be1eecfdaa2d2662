#pragma once
// Other players' information: for each job 1 to 6 what the server last told about one player of
// that job (its id and either a 35-byte summary or the 9687-byte character record), the job's
// board (menu 102: its text, the confirmation of the own job's board through the question box,
// and the way to the data panel) and the data panel (menu 103: asks 3305 for the job's player
// and shows portrait, force, job, name, level, attributes, the small table of values and the
// equipment). NPC talks 1000002 to 1000007 open the board of job 1 to 6; closing the panel opens
// the board again.
//
// Received data is checked before use: 3306 shorter than 39 bytes and 3307 shorter than 9691
// bytes, or for a job outside 1..6, are dropped with a line in the log; 3307 copies exactly the
// 9687 record bytes. A job holds either a summary or a record: storing one clears the other.
// Main thread only.

#include <cstddef>
#include <cstdint>

struct MessageHeader;
struct SceneObject;

inline constexpr std::int32_t MenuId_PlayerInfoBoard = 102, MenuId_PlayerInfoData = 103;
inline constexpr std::uint16_t kMsgPlayerInfoRequest = 3305, kMsgPlayerInfoSlot = 3306, kMsgPlayerInfoRecord = 3307;
inline constexpr std::size_t kPlayerInfoSummaryBytes = 35, kPlayerInfoRecordBytes = 9687;
inline constexpr int kPlayerInfoSlotPayload = 4 + 35, kPlayerInfoRecordPayload = 4 + 9687;
inline constexpr std::int32_t kPlayerInfoJobs = 6, kPlayerDataCells = 15;

#pragma pack(push, 1)
struct PlayerInfoSummary {
  char name[15];
  std::uint16_t level;
  std::uint8_t job;
  std::uint8_t jobVariant;
  std::uint8_t forceId;
  std::uint8_t unread0[8];
  std::uint8_t sex;
  std::uint8_t unread1[6];
};
static_assert(sizeof(PlayerInfoSummary) == 35);

struct MsgPlayerInfoRequest {
  std::uint32_t job;
  std::uint32_t playerId;
};
static_assert(sizeof(MsgPlayerInfoRequest) == 8);
#pragma pack(pop)

// What is held for one job (null outside 1..6).
struct PlayerInfoEntry {
  std::uint32_t playerId = 0;
  PlayerInfoSummary summary = {};
  std::uint8_t record[kPlayerInfoRecordBytes] = {};
};
const PlayerInfoEntry* Win_PlayerInfo_Entry(std::int32_t job);
// Whether the job's record is present (a non-zero u32 at record offset 8).
bool Win_PlayerInfo_HasRecord(std::int32_t job);
// Every job empty again (as at the start of the run).
void Win_PlayerInfo_ClearAll();

// Menu 102 (argument: the job 1..6) and menu 103 (argument ignored); their processes.
void* Win_PlayerInfo_Open(void* job);
void* Win_PlayerData_Open(void* argument);
void Win_PlayerInfo_Process(SceneObject* window, std::int32_t flags);
void Win_PlayerData_Process(SceneObject* window, std::int32_t flags);
void Win_PlayerInfo_RegisterWindows();

// The panel's texts, by what they show: the value text drawn for the label `labelId` of the
// panel (20609..20636, 24024, 24033; the six attribute rows give the base value, their bonus is
// `Win_PlayerData_BonusText`); "" when the label has none.
void Win_PlayerData_ValueText(std::int32_t labelId, char* out, std::size_t size);
void Win_PlayerData_BonusText(std::int32_t row, char* out, std::size_t size);
// The equipment slot cell `cell` (0..18) shows, -1 for a cell that shows nothing.
std::int32_t Win_PlayerData_CellSlot(std::int32_t cell);
// The panel's drawing and the cells' callback (draw pass: the viewed player's item).
void Win_PlayerData_DrawPanel(SceneObject* window);
// The panel's close button: a click writes its id into the pressed word.
void Win_PlayerData_OnClose(SceneObject* button, std::int32_t event, std::int32_t id);
void Win_PlayerData_OnCell(SceneObject* cell, std::int32_t event, std::int32_t value);
void Win_PlayerData_DrawCell(SceneObject* cell, std::int32_t k);

// 3306 and 3307 (connection-level handlers; 1 when handled).
int Win_PlayerData_OnSummary(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_PlayerData_OnRecord(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
