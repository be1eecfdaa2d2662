#pragma once
// The player's settings kept between runs (SAVES\QRVO.CFG), the flag record file
// (SAVES\QRVOREC.CFG), and the tagged, packed chunks both are made of.

#include <cstddef>
#include <cstdint>

#include "engine/objects/scene_object.h"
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
// Largest unpacked or packed chunk a reader accepts; the lengths in a file are outside input
// (the largest chunk written is the 2,132-byte flag record).
inline constexpr std::uint32_t kCfgMaxChunk = 0x100000;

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
  std::uint8_t magicEffectDisplay;  // 0, 1, 2: how other characters' spell effects show
  std::uint8_t characterDrawing;    // 0, 1, 2: how characters are drawn
  std::uint8_t overheadBars;        // bit 0: bars over the characters' heads
  std::uint8_t damageNumbers;       // 0 every number, 1 only the player's and its soldiers', else none
  std::uint8_t reserved400[11];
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
static_assert(offsetof(SavedSettings, magicEffectDisplay) == 396);
static_assert(offsetof(SavedSettings, overheadBars) == 398);
static_assert(offsetof(SavedSettings, damageNumbers) == 399);

// The "OBJS" chunk: a scene object as the 32-bit record (404 bytes) with its two chain links
// as pool slot + 1 (0 none) and its pointer words zero, its own slot, and the file names of
// its current and second shape (empty when none).
struct SavedObjectImage {
  std::uint32_t flags;
  std::int32_t x, y, plane;
  std::int32_t clipX1, clipY1, clipX2, clipY2;
  std::int32_t zoomX, zoomY;
  std::uint32_t colour, aux;
  std::uint32_t shapeData;       // pointer word: written 0
  std::int32_t effect[5];
  std::uint32_t shape2Data;      // pointer word: written 0
  std::int32_t shape2Id, shapeId, firstShapeId;
  char name[32];
  std::int32_t definition, listPlane;
  std::uint32_t prevSlot, nextSlot;  // slot + 1 of the linked objects, 0 none
  std::int32_t processCode;
  std::int32_t collideX1, collideY1, collideX2, collideY2;
  std::int16_t framesLeft;
  std::uint16_t frameCount;
  std::int16_t delayCounter, delayReload;
  std::uint32_t stateFlags;
  std::int32_t score, hitPoints;
  std::int32_t data[15];
  std::uint16_t serial, spare238;
  std::int32_t homingTarget;
  std::uint32_t motionFlags;
  std::int32_t vx, xFraction, vy, yFraction, vz, zFraction;
  std::int32_t speed, step, limit, glideX, glideY, baseX, baseY;
  std::int16_t direction, turnLimit;
  std::int32_t orbitRadius, spare308;
  std::uint16_t orbitAngle;
  std::int16_t orbitStep;
  std::uint16_t orbitShiftX, orbitShiftY;
  std::int32_t spare320, zoomStep, zoomTarget, currentZoomX, currentZoomY;
  std::int32_t baseHeight, glideHeight;
  std::uint16_t elevation;
  std::uint8_t homingCountdown, homingPeriod;
  std::int32_t spare352[3];
  std::uint32_t callback;        // pointer word: written 0
  std::int32_t spare368, orbitOffsetX, orbitOffsetY;
  std::uint8_t spare380[24];
};
static_assert(sizeof(SavedObjectImage) == 404);
static_assert(offsetof(SavedObjectImage, shape2Id) == 76);
static_assert(offsetof(SavedObjectImage, name) == 88);
static_assert(offsetof(SavedObjectImage, prevSlot) == 128);
static_assert(offsetof(SavedObjectImage, stateFlags) == 164);
static_assert(offsetof(SavedObjectImage, data) == 176);
static_assert(offsetof(SavedObjectImage, homingTarget) == 240);
static_assert(offsetof(SavedObjectImage, direction) == 300);
static_assert(offsetof(SavedObjectImage, elevation) == 348);
static_assert(offsetof(SavedObjectImage, callback) == 364);
static_assert(offsetof(SavedObjectImage, spare380) == 380);

struct SavedObjectChunk {
  SavedObjectImage object;
  std::int32_t slot;
  char shapeName[64];
  char shape2Name[64];
};
static_assert(sizeof(SavedObjectChunk) == 536);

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
// The weapon-hit effect option: 0 off, else the level handed to the hit effect's script
// (1 from start-up). It lives with the settings for the run but is not written to the file,
// whose record has no field for it.
std::int32_t Cfg_GetWeaponHitOption();
void Cfg_SetWeaponHitOption(std::int32_t level);
std::uint32_t App_GetOptionBits();
void Cfg_SetSavedOptionBits(std::uint32_t value);
// The light option word (option bits C): bit 1 lights the player's own soldiers and party
// members, bit 2 characters without a body code or with a transformation, bit 4 soldiers.
std::uint32_t App_GetLightOption();
void App_SetLightOption(std::uint32_t value);
SavedClientState* Cfg_GetClientState();
// Which floating damage numbers show: 0 every one, 1 only those where the player's character
// or one of its soldiers hits or is hit, any other value none. Kept with the settings; the
// setter keeps the low byte.
std::int32_t Cfg_GetDamageNumberOption();
void Cfg_SetDamageNumberOption(std::int32_t option);
// The live record (values of subsystems that are not linked in are kept here).
SavedSettings* Cfg_GetLiveSettings();

// --- save files and file helpers ---------------------------------------------------------
// Every file here is written beside the old one ("<name>.new"), flushed and then renamed over
// it, so a run that dies mid-write leaves the previous file whole.
//
// Save files: Cfg_BeginSaveFile opens the new file as the current save file; the chunk
// writers below add to it; Cfg_CommitSaveFile ends the list ("EDNS") and puts the file in
// place (1), or drops it and keeps the old one when any write failed (0).
std::int32_t Cfg_BeginSaveFile(const char* path);
std::int32_t Cfg_CommitSaveFile();
// Opens a save file for reading as the current save file (Plat_CloseFile it, or call
// Cfg_CloseSaveFile). 1 or 0.
std::int32_t Cfg_OpenSaveFile(const char* path);
void Cfg_CloseSaveFile();
// Writes the object as an "OBJS" chunk to the current save file. 1 or 0.
std::int32_t Cfg_WriteObjectChunk(const SceneObject* object);
// Reads the next "OBJS" chunk of the current save file and recreates the object in its slot
// (its links and shapes resolved again, its process function called with -3): 1; -1 at the
// end of the list ("EDNS"); 0 on failure.
std::int32_t Cfg_ReadObjectChunk();
std::int32_t Cfg_WriteScriptChunk(const void* data, std::uint32_t length);
// Appends `text` and then `more` (either may be null; no terminators) to the current save
// file. 1, or 0 with the chunk error flag set.
std::int32_t Cfg_AppendText(const char* text, const char* more);
// Start directory + "SAVES\" + the trimmed name (+ ".SAV" unless it ends so, any case).
// Answers whether that file exists, or deletes it and answers 1 when `remove` is set.
// `out` (may be null) receives the path. A name holding a folder separator or a drive would
// leave SAVES: it answers 0, touches nothing, and `out` is left empty.
std::int32_t Cfg_SaveFileName(const char* name, std::int32_t remove, char* out = nullptr,
                              std::size_t outSize = 0);
PlatHandle Cfg_CreateFile(const char* path);
PlatHandle Cfg_OpenFile(const char* path);
std::int32_t Cfg_DeleteFile(const char* path);
std::int32_t Cfg_MoveFile(const char* from, const char* to);

// Test support: everything back to the state at process start.
void Cfg_ResetForTests();
// Test support: after `bytes` more bytes every write of this module fails (as a disk that
// fills up or a run killed mid-write would); -1 turns it off.
void Cfg_FailWritesAfterForTests(std::int64_t bytes);
