#pragma once
// The assistant's settings record: one 1334-byte record per character, held once in memory for
// the character that is playing and stored raw, byte for byte, as that character's profile file
// "Profile/%04d_%s.set" (server line, profile name) in the game directory. Every reader and
// writer of a setting goes through Assist_GetSettings; a change reaches the disk at the next save.
//
// Loading (character select) scans Profile/*.set for the file of the character, scores the
// candidates, falls back through five name forms and appends what it did to gs_load_debug.txt.
// A 1330-byte file is the older layout and is remapped; any other size is read over the
// defaults up to 1334 bytes, so short, long and empty files are all taken without harm.
//
// Passwords never reach the .set file: the two password fields are written as zeros and kept in
// a sidecar "Profile/%04d_%s.acc" (password=, protect_password=, each in the per-user protected
// form of os::ProtectText), which a load reads back into the in-memory record, so reconnection
// still finds them. Saves write a temporary file and rename it over the old one; a failed save
// keeps the previous profile. Names are filtered so that no file lands outside Profile/.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/assistant/assistant.h"
#include "client/assistant/profile/profile_account.h"

#pragma pack(push, 1)
// One object the assistant may use: kind 0 empty, 1 item, 2 magic (the window may store its
// other kinds unchanged), a level or count, and the item or magic code.
struct AssistSlot {
  std::uint8_t kind;
  std::uint8_t extra;
  std::uint16_t id;
};

struct AssistSettings {
  std::uint32_t runFlags;           // 0
  AssistSlot legacySkill1;          // 4: older files kept the first skill-set-1 slot here
  AssistSlot legacySkill2;          // 8
  AssistSlot areaSkillA;            // 12
  AssistSlot areaSkillB;            // 16
  AssistSlot quickUseC, quickUseD, quickUseE, quickUseF, quickUseG;  // 20..39
  std::uint16_t huntRadius;         // 40: cells, 0 reads as 100
  std::uint32_t optionWord3;        // 42
  std::uint8_t minGaugeToSkill;     // 46
  std::uint8_t minSoldiers;         // 47
  std::uint8_t areaSkillBMinTargets;  // 48
  std::uint8_t percentB;            // 49
  std::uint8_t percentF;            // 50
  std::uint8_t percentA;            // 51
  std::uint8_t percent40;           // 52
  std::uint8_t percent80;           // 53
  std::uint8_t reviveMode;          // 54: 0 any dead player, 1 party members only
  std::uint8_t percentE;            // 55
  std::uint8_t flagParams56[5];     // 56..60 (57 defaults to 80)
  std::uint8_t percent200000;       // 61
  std::uint8_t flagParam62;         // 62
  std::uint8_t inviteFlag;          // 63
  std::uint8_t unused64[2];
  std::uint8_t areaSkillAMinTargets;  // 66
  std::uint16_t value67;            // 67
  std::uint8_t unused69;
  std::uint8_t percentG;            // 70
  std::uint8_t flagParams71[3];     // 71..73
  std::uint8_t unused74[12];
  std::uint8_t queryAnswerKind;     // 86: 2 answers every kind of party query
  std::uint16_t huntMapId;          // 87
  std::int32_t huntX;               // 89
  std::int32_t huntY;               // 93
  char inviteNames[10][15];         // 97
  char bossNames[20][15];           // 247
  std::uint8_t bagReserve;          // 547
  std::uint8_t minMpPercent;        // 548
  std::uint8_t maxTaxRate;          // 549
  std::uint8_t value550;            // 550
  AssistSlot slotListA[6];          // 551
  AssistSlot slotListB[6];          // 575
  AssistSlot slotListC[6];          // 599
  AssistSlot slotListD[6];          // 623
  std::uint32_t buffFlags;          // 647
  AssistSlot selfBuffList[20];      // 651
  AssistSlot partyBuffList[20];     // 731
  AssistSlot markItem;              // 811
  AssistSlot quickList[6];          // 815
  std::uint8_t quickListPercent[3];  // 839
  AssistSlot soldierSummon;         // 842
  std::uint8_t soldierSummonCount;  // 846
  AssistSlot soldierBuffList[20];   // 847
  AssistSlot slotListE[3];          // 927
  std::uint8_t reviveHpLimit;       // 939
  std::uint8_t value940;            // 940
  std::uint32_t value941;           // 941
  std::uint32_t value945;           // 945
  std::uint8_t revive2Mode;         // 949
  std::uint32_t optionWord;         // 950
  AssistSlot timedBuffList[20];     // 954
  AssistSlot skillSet1[6];          // 1034
  // Six slots from 1058; slots 2 to 5 share their bytes with the hunt strip and the two engine
  // state bytes below (Assist_SkillSet2Slot reads any of the six).
  AssistSlot skillSet2[2];          // 1058
  std::int32_t huntMinX;            // 1066
  std::int32_t huntMaxX;            // 1070
  std::uint8_t unused1074[6];
  std::uint8_t value1080;           // 1080
  std::uint8_t value1081;           // 1081
  std::uint8_t unused1082[4];
  std::int32_t siegeTargetId;       // 1086
  std::int32_t lowGaugeLimit;       // 1090
  std::uint8_t lowGaugeAction;      // 1094
  std::uint8_t unused1095[5];
  std::int32_t targetHandleCopy;    // 1100
  std::int32_t targetHandle;        // 1104
  std::int32_t firstSiegeTargetId;  // 1108
  // Seconds left in the resurrection window at which the assistant asks for the town
  // resurrection (300 - this); 0 off. Kept in the first free word after the siege fields.
  std::int32_t reviveDelay;         // 1112
  std::uint8_t unused1116[12];
  std::int32_t soldierRestoreFirst;  // 1128
  std::uint8_t unused1132[4];
  std::int32_t statPlan;            // 1136
  std::int32_t statPlanAlt;         // 1140
  std::uint8_t unused1144[8];
  std::int32_t formationLeaderX, formationLeaderY;  // 1152
  std::int32_t formationOwnX, formationOwnY;        // 1160
  std::uint8_t unused1168[10];
  char account[20];                 // 1178
  char password[20];                // 1198: never written to the .set file
  char protectPassword[20];         // 1218: never written to the .set file
  std::int32_t reconnectLine;       // 1238
  std::int32_t characterNumber;     // 1242
  std::int32_t autoLoginStarted;    // 1246
  std::int32_t autoStallOn;         // 1250
  std::int32_t wantedLine;          // 1254
  std::int32_t value1258;           // 1258
  AssistSlot quickItem0;            // 1262
  std::uint32_t optionWord2;        // 1266
  std::int32_t storeSoldierRange;   // 1270
  std::int32_t soldierThresholds[8];  // 1274
  std::int32_t trainBagReserve;     // 1306
  std::int32_t trainSoldierKind;    // 1310
  AssistSlot extraSlot;             // 1314
  std::uint8_t unused1318[4];
  AssistSlot quickItem1;            // 1322
  AssistSlot quickItem2;            // 1326
  std::uint8_t unused1330[4];
};
#pragma pack(pop)

inline constexpr std::size_t kAssistSettingsBytes = 1334;
inline constexpr std::size_t kAssistLegacyBytes = 1330;
static_assert(sizeof(AssistSettings) == kAssistSettingsBytes);
static_assert(offsetof(AssistSettings, optionWord3) == 42 && offsetof(AssistSettings, queryAnswerKind) == 86);
static_assert(offsetof(AssistSettings, inviteNames) == 97 && offsetof(AssistSettings, bossNames) == 247);
static_assert(offsetof(AssistSettings, slotListA) == 551 && offsetof(AssistSettings, buffFlags) == 647);
static_assert(offsetof(AssistSettings, markItem) == 811 && offsetof(AssistSettings, soldierBuffList) == 847);
static_assert(offsetof(AssistSettings, value941) == 941 && offsetof(AssistSettings, optionWord) == 950);
static_assert(offsetof(AssistSettings, skillSet1) == 1034 && offsetof(AssistSettings, huntMinX) == 1066);
static_assert(offsetof(AssistSettings, value1080) == 1080 && offsetof(AssistSettings, siegeTargetId) == 1086);
static_assert(offsetof(AssistSettings, soldierRestoreFirst) == 1128 && offsetof(AssistSettings, formationOwnY) == 1164);
static_assert(offsetof(AssistSettings, account) == kAssistAccountOffset);
static_assert(offsetof(AssistSettings, password) == kAssistPasswordOffset);
static_assert(offsetof(AssistSettings, characterNumber) == kAssistCharNumberOffset);
static_assert(offsetof(AssistSettings, wantedLine) == kAssistLineOffset);
static_assert(offsetof(AssistSettings, account) == kProfileAccountOffset &&
              offsetof(AssistSettings, protectPassword) == kProfileProtectPasswordOffset &&
              offsetof(AssistSettings, reconnectLine) == kProfileReconnectLineOffset &&
              offsetof(AssistSettings, characterNumber) == kProfileCharacterNumberOffset &&
              offsetof(AssistSettings, wantedLine) == kProfileWantedLineOffset &&
              sizeof(AssistSettings) == kProfileRecordBytes);
static_assert(offsetof(AssistSettings, optionWord2) == 1266 && offsetof(AssistSettings, soldierThresholds) == 1274);
static_assert(offsetof(AssistSettings, trainBagReserve) == 1306 && offsetof(AssistSettings, quickItem2) == 1326);

// The one record (never null).
AssistSettings& Assist_Settings();
// Slot n (0..5) of the second skill set, read from its bytes (slots 2..5 overlap the hunt strip).
AssistSlot Assist_SkillSet2Slot(std::int32_t n);

// Profile names. Both write at most 63 bytes and a NUL into `dst` (64 bytes); a double-byte
// character is never split. The filter replaces | > < " ? * : / \ by _, scanning whole Big5
// characters so a trail byte is never replaced. The GBK form converts a name holding any byte
// of 0x80 or above from Big5 to GBK (when 1..63 bytes come out) and then filters; it does
// nothing when either pointer is null.
void Assist_FilterProfileName(char* dst, const char* src);
void Assist_GbkProfileName(char* dst, const char* src);

// The window's save button: the profile of the player's own world character. True when it was
// written (false without a character, without the server's script, or when the write failed).
bool Assist_SaveOwnProfile();

// The load and save on an explicit game directory (host path) and server line: what
// Assist_LoadProfile and Assist_SaveProfile do on the client's own directory and line. The save
// does not look at the server script. True when the profile was written (save) or a file was
// read (load).
bool Assist_LoadProfileIn(const std::string& gameDir, std::int32_t serverLine, const char* name);
bool Assist_SaveProfileIn(const std::string& gameDir, std::int32_t serverLine, const char* name);

// Reads a profile's bytes over the record as a load does (remap of the 1330-byte layout,
// defaults behind a short file, legacy slots moved, the fight bit cleared). Answers the remap
// (0 or 1). The fuzz target's entry; no file, no log.
std::int32_t Assist_ApplyProfileBytes(const std::uint8_t* bytes, std::size_t size);
// The defaults a load starts from.
void Assist_SetProfileDefaults(AssistSettings& s);
// Forgets that a profile was read in this run (test set-up only).
void Assist_ForgetProfileRead();

