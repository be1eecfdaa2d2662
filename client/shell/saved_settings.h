#pragma once
// The player's settings kept between runs (SAVES\QRVO.CFG), the flag record file
// (SAVES\QRVOREC.CFG), and the tagged, packed chunks both are made of.

#include <cstddef>
#include <cstdint>

#include "engine/platform/platform.h"

// Chunk tags as they appear in the file (four ASCII characters, little-endian word).
inline constexpr std::uint32_t Cfg_Tag(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}
inline constexpr std::uint32_t kCfgTagSettings = Cfg_Tag('C', 'F', 'G', ' ');
inline constexpr std::uint32_t kCfgTagRecord = Cfg_Tag('R', 'E', 'C', ' ');
inline constexpr std::uint32_t kCfgTagObject = Cfg_Tag('O', 'B', 'J', 'S');
inline constexpr std::uint32_t kCfgTagScript = Cfg_Tag('S', 'C', 'R', 'T');
inline constexpr std::uint32_t kCfgTagEnd = Cfg_Tag('E', 'D', 'N', 'S');

inline constexpr std::uint32_t kCfgVersion = 100;
// Largest unpacked or packed chunk a reader accepts; the lengths in a file are outside input.
inline constexpr std::uint32_t kCfgMaxChunk = 0x4000000;

#pragma pack(push, 1)
struct SavedAnnouncement {
  char text[88];
  std::uint16_t value;
  std::uint8_t value2;
};
static_assert(sizeof(SavedAnnouncement) == 91);

struct SavedSettings {
  std::uint32_t version;         // 100
  std::int32_t effectVolume;
  std::int32_t musicVolume;
  std::int32_t masterVolume;
  std::int32_t viewZoom;
  std::int32_t optionWordA;
  std::int32_t optionWordB;
  std::uint32_t optionBitsC;
  std::int32_t keyOption;
  std::int32_t fontVariant0;
  std::int32_t fontVariant1;
  std::int32_t lastServer;
  std::int32_t reserved48;
  char reservedText[33];
  char lastAccount[21];
  std::uint8_t chat[8];
  SavedAnnouncement announcements[3];
  std::uint8_t quickToggle;
  std::uint8_t displayOption;
  std::uint8_t resolutionIndex;
  std::uint8_t windowMode;
  float mapZoom;
  std::int8_t noticeMode;
  std::uint8_t reserved396[15];
};
static_assert(sizeof(SavedSettings) == 411);
static_assert(offsetof(SavedSettings, lastServer) == 44);
static_assert(offsetof(SavedSettings, reservedText) == 52);
static_assert(offsetof(SavedSettings, lastAccount) == 85);
static_assert(offsetof(SavedSettings, chat) == 106);
static_assert(offsetof(SavedSettings, announcements) == 114);
static_assert(offsetof(SavedSettings, quickToggle) == 387);
static_assert(offsetof(SavedSettings, resolutionIndex) == 389);
static_assert(offsetof(SavedSettings, mapZoom) == 391);
static_assert(offsetof(SavedSettings, noticeMode) == 395);

struct SavedClientState {
  char reservedText[33];
  char lastAccount[21];
  SavedAnnouncement announcements[3];
};
static_assert(sizeof(SavedClientState) == 327);
#pragma pack(pop)

// Size of the flag record kept in SAVES\QRVOREC.CFG (its first word is 100).
inline constexpr std::uint32_t kCfgFlagRecordSize = 2132;

// --- chunks ------------------------------------------------------------------------------
// A file of kPlatInvalidHandle means the current save file. Work buffers may be null (one is
// allocated). Any failure sets the chunk error flag.
std::int32_t Cfg_WriteChunk(PlatHandle file, void* work, std::uint32_t workSize,
                            const void* data, std::uint32_t length, std::uint32_t tag);
// Reads a chunk of the expected tag into `buffer` (capacity `bufferSize`; 0 = the chunk's own
// length, which the caller vouches for). A different tag steps back and answers 0 without
// setting the error flag. Answers 1 when read.
std::int32_t Cfg_ReadChunk(PlatHandle file, void* buffer, std::uint32_t bufferSize, void* work,
                           std::uint32_t workSize, std::uint32_t tag);
// As Cfg_ReadChunk into a newly allocated buffer of the unpacked length + 4 bytes (Plat_Free
// it); null on failure. `length` (may be null) receives the unpacked length.
void* Cfg_ReadChunkAlloc(PlatHandle file, void* work, std::uint32_t workSize, std::uint32_t tag,
                         std::uint32_t* length);
std::int32_t Cfg_GetChunkError();
void Cfg_ClearChunkError();
void Cfg_SetSaveFile(PlatHandle file);
PlatHandle Cfg_GetSaveFile();

// --- settings ----------------------------------------------------------------------------
void Cfg_InitClientState();
void Cfg_LoadSettings();
void Cfg_SaveSettings();

const char* Cfg_GetLastAccount();
void Cfg_SetLastAccount(const char* text);
std::int32_t Cfg_GetLastServer();
void Cfg_SetLastServer(std::int32_t index);
std::int32_t App_GetQuickToggle();
void App_SetQuickToggle(std::int32_t value);
std::int32_t Cfg_GetResolutionIndex();
void Cfg_SetResolutionIndex(std::int32_t index);
std::int32_t Cfg_GetWindowMode();
void Cfg_SetWindowMode(std::int32_t mode);
SavedAnnouncement* Cfg_GetAnnouncementSlot();
void Cfg_SetAnnouncementSlot(const char* text);
float Cfg_GetMapZoom();
void Cfg_SetMapZoom(float zoom);
std::uint32_t App_GetOptionBits();
void Cfg_SetSavedOptionBits(std::uint32_t value);
SavedClientState* Cfg_GetClientState();
// The live record (values of subsystems that are not linked in are kept here).
SavedSettings* Cfg_GetLiveSettings();
// The flag record as kept here when its owner is not linked in.
std::uint8_t* Cfg_GetFlagRecord();

// --- save files and file helpers ---------------------------------------------------------
std::int32_t Cfg_WriteScriptChunk(const void* data, std::uint32_t length);
// Start directory + "SAVES\" + the trimmed name (+ ".SAV" unless it ends so, any case).
// Answers whether that file exists, or deletes it and answers 1 when `remove` is set.
// `out` (may be null) receives the path.
std::int32_t Cfg_SaveFileName(const char* name, std::int32_t remove, char* out = nullptr,
                              std::size_t outSize = 0);
PlatHandle Cfg_CreateFile(const char* path);
PlatHandle Cfg_OpenFile(const char* path);
std::int32_t Cfg_DeleteFile(const char* path);
std::int32_t Cfg_MoveFile(const char* from, const char* to);

// Test support: everything back to the state at process start.
void Cfg_ResetForTests();
