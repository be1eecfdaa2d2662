#pragma once
// The portrait service: one growable table of portrait slots, each holding the face of one
// character (a built-in face by class and sex, an NPC face, or a custom 50x60 picture the
// player uploaded), drawn by every window that shows a face. Custom pictures are cached on disk
// per server and character as `.fac` files and asked from the game server (2040) when the cache
// has no valid copy.
//
// Callers keep `PortraitSlot*` values as opaque handles: each carries the slot's 32-bit handle
// 0x12340000 | index (never an address, since the table moves when it grows); a value outside
// 0x12340000..0x1234FFFF, or naming an index beyond the table, resolves to nothing and every
// operation on it does nothing.
//
// Character records are `WorldCharacter` records or records of that layout (the own record,
// character-select entries): id at 8, class at 12 (1..6), name at 41 (15 bytes), the NPC face
// number at 105 (u16), the portrait stamp at 110 and the sex at 61 (2 takes the second face set),
// where the server's records and the player-information stand-in record carry it.
//
// `.fac` file: "QVNH", u16 width 50, u16 height 60, then the JPEG stream scrambled byte by byte
// (key: the whole file's size). The reader is bounded; the writer writes a `.fat` and renames
// it, so a reader never meets a short `.fac`. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/windows/character/portrait_services.h"

struct PortraitSlot;
using PortraitHandle = std::uint32_t;

inline constexpr PortraitHandle kPortraitHandleBase = 0x12340000u;
inline constexpr std::int32_t kPortraitWidth = 50, kPortraitHeight = 60;
inline constexpr std::size_t kPortraitBytes = kPortraitWidth * kPortraitHeight * 2;  // 6000
inline constexpr std::int32_t kPortraitMaxSlots = 65536;
inline constexpr std::uint16_t kMsgGetFace = 2040;

// The handle a caller's value carries, and back.
inline PortraitHandle Win_Face_HandleOf(const PortraitSlot* slot) {
  const auto v = reinterpret_cast<std::uintptr_t>(slot);
  return v > 0xFFFFFFFFu ? 0u : static_cast<PortraitHandle>(v);
}
inline PortraitSlot* Win_Face_SlotOf(PortraitHandle handle) {
  return reinterpret_cast<PortraitSlot*>(static_cast<std::uintptr_t>(handle));
}

// ---- the table ----
void Win_Face_InitPortraitSlots();
// A new slot for the character (built-in or NPC face, the cached custom picture or a 2040
// request); null when no slot can be had.
PortraitSlot* Win_Face_GetPortraitShape(std::int32_t serverId, const void* characterRecord);
// A new slot with the built-in face of class and sex only.
PortraitSlot* Win_Face_GetBuiltinPortraitShape(std::int32_t serverId, const void* characterRecord);
// Refills a slot for a (changed) character.
void Win_Face_LoadPortrait(PortraitSlot* slot, std::int32_t characterClass, std::int32_t sex, std::int32_t characterId,
                           std::uint32_t stamp);
std::int32_t Win_Face_SetBuiltinFace(PortraitSlot* slot, std::int32_t characterClass, std::int32_t sex);
// The first slot of the character; with anyFlag 0 only one that waits for the server (its
// waiting flag is then cleared).
PortraitSlot* Win_Face_FindPortraitSlot(std::int32_t anyFlag, std::uint32_t characterId);
// Frees the slot (its custom picture, keep mark and character).
void Win_Face_ReleasePortrait(PortraitSlot* slot);
void Win_Face_KeepPortrait(PortraitSlot* slot, std::uint16_t mark);
void Win_Face_ReleaseUnkept();
// Puts a 6000-byte 5-6-5 picture into the slot (null removes it); 0 on failure.
std::int32_t Win_Face_PutPortraitImage(PortraitSlot* slot, const void* image);
void Win_Face_SetPortraitImage(PortraitSlot* slot, const void* image);
void Win_Face_DrawPortrait(PortraitSlot* slot, std::int32_t x, std::int32_t y, std::uint32_t flags, std::int32_t level,
                           std::int32_t plane);
void Win_Face_DrawCharacterPortrait(std::int32_t characterId, std::int32_t serverId, const void* characterRecord,
                                    std::int32_t x, std::int32_t y, std::int32_t plane);
std::int32_t Win_Face_GetNpcPortraitShape(std::int32_t faceNumber);
// Face number 1..12 of a class and sex; 0 for a class outside 1..6.
std::int32_t Win_Face_BuiltinFaceNumber(std::int32_t characterClass, std::int32_t sex);

// ---- reading the slots (tests, probes) ----
struct PortraitView {
  std::int32_t characterId = 0;
  std::uint32_t stamp = 0;
  std::int32_t builtinShape = -1;
  bool hasImage = false;
  bool waiting = false;
  std::uint16_t keep = 0;
  char name[15] = {};
};
bool Win_Face_ViewSlot(const PortraitSlot* slot, PortraitView* out);
// Slots in the table (grows by 20).
std::int32_t Win_Face_SlotCapacity();
// The custom picture of a slot (6000 bytes, the display's layout), or null.
const std::uint16_t* Win_Face_SlotPixels(const PortraitSlot* slot);

// ---- the cache ----
// Path without extension: <start dir>Face\<%02d server or ks>\<mapped id>-[<%08X stamp>].
void Win_Face_CustomPortraitPath(std::int32_t serverId, std::int32_t characterId, std::uint32_t stamp, char* out,
                                 std::size_t size);
std::int32_t Win_Face_AllowCustomPortrait(std::int32_t characterId);
// 1 with `width` x `height` 5-6-5 pixels in `destination`; 0 for a missing, short, foreign or
// damaged file (a JPEG of another size zero-fills the destination).
std::int32_t Win_Face_ReadCustomPortrait(const char* path, void* destination, std::int32_t width, std::int32_t height);
// The same over a file's bytes already in memory (the fuzz target reads through this).
std::int32_t Win_Face_DecodeFacBytes(const std::uint8_t* bytes, std::size_t size, void* destination,
                                     std::int32_t width, std::int32_t height);
// The `.fac` bytes of a picture (empty when the JPEG cannot be made).
std::vector<std::uint8_t> Win_Face_EncodeFacBytes(const void* image);
// 1 when the `.fac` of the stamp was written whole; otherwise neither it nor the `.fat` stays.
std::int32_t Win_Face_WriteCustomPortraitFile(const void* image, std::int32_t serverId, std::uint32_t stamp,
                                              std::uint32_t characterId);
void Win_Face_WriteCustomPortrait(const void* image, std::int32_t serverId, std::uint32_t stamp,
                                  std::uint32_t characterId);
void Win_Face_RemoveStalePortraits(std::int32_t serverId, std::int32_t characterId);
void Win_Face_ScrambleBytes(std::uint8_t* buffer, std::uint32_t key, std::size_t length);
void Win_Face_UnscrambleBytes(std::uint8_t* buffer, std::uint32_t key, std::size_t length);
// Asks the server for a slot's picture while connected (sets the waiting flag).
void Win_Face_RequestPortrait(PortraitSlot* slot);

// ---- picking a picture ----
// Loads a TGA, BMP or JPEG file as 5-6-5 pixels (a Plat_Alloc block) with its size; null when it
// cannot be read or is larger than 4096 x 4096.
std::uint16_t* Win_Face_LoadImageFile(const char* path, std::int32_t* width, std::int32_t* height);
