#pragma once
// Pack archives: ZIP-layout files in two variants. The plain variant has standard "PK"
// records; the scrambled "BR" variant stores entry data back to back without local headers,
// keeps its directory as one packed block and scrambles its end record. An archive may also
// sit at the end of an executable (start offset in the file's last 4 bytes).
//
// Up to 15 archives are mounted at once (slots 1..15); a name is looked up from the archive
// mounted last down, so a later archive overrides an earlier one. Names are stored
// upper-cased with "\" as separator and found regardless of letter case.
//
// Results are values, never exceptions: handles, counts or 1 for success; 0 or -1 for failure.

#include <cstdint>

// Longest stored name is 259 bytes; buffers that receive names hold kPakNameBuffer bytes.
inline constexpr int kPakMaxNameLength = 259;
inline constexpr int kPakNameBuffer = 260;
inline constexpr int kPakMaxArchives = 15;
inline constexpr int kPakMaxOpenEntries = 20;

// Archive handle: slot in the low 16 bits, "BR" (0x4252) in the high 16 bits.
inline constexpr std::int32_t kPakArchiveTag = 0x4252;
// Entry handle: (30000 + record number) with bit 15 set.
inline constexpr std::int32_t kPakEntryBase = 30000;
inline constexpr std::int32_t kPakEntryFlag = 0x8000;

// Mode bits of Pak_OpenArchive.
inline constexpr std::uint32_t kPakModeRead = 0;
inline constexpr std::uint32_t kPakModeWrite = 1;
inline constexpr std::uint32_t kPakModeReadWrite = 2;
inline constexpr std::uint32_t kPakModeScrambledOnly = 0x80000000u;

// Flags of Pak_AddEntry.
inline constexpr std::uint32_t kPakAddStore = 0x80000000u;
inline constexpr std::uint32_t kPakAddBest = 0x20000000u;
inline constexpr std::uint32_t kPakAddNewItem = 0x10000000u;

// --- mounting ----------------------------------------------------------------------------
std::int32_t Pak_OpenArchive(const char* path, std::uint32_t mode);   // handle or 0
std::int32_t Pak_MountArchive(const char* path, std::uint32_t mode);  // handle or -1
// 1 on success or when nothing was open; 0 when writing the directory back failed.
std::int32_t Pak_CloseArchive(std::int32_t archive);
std::int32_t Pak_CloseAllArchives();
bool Pak_IsArchiveHandle(std::int32_t archive);
bool Pak_IsScrambledArchive(std::int32_t archive);
// Number of live entries of one archive (-1 for a bad handle).
std::int32_t Pak_GetArchiveEntryCount(std::int32_t archive);

// --- reading entries ---------------------------------------------------------------------
std::int32_t Pak_OpenEntry(const char* name, std::int32_t mode);  // entry handle or -1
std::int32_t Pak_OpenArchiveEntry(std::int32_t archive, const char* name, std::int32_t mode);
std::int32_t Pak_ReadEntry(std::int32_t entry, void* buffer, std::int32_t count);
std::int32_t Pak_SeekEntry(std::int32_t entry, std::int32_t offset, std::int32_t whence);
std::int32_t Pak_GetEntrySize(std::int32_t entry);
std::int32_t Pak_GetEntryPackedSize(std::int32_t entry);
// -1 for an entry read (and a bad handle); for a written entry 0 when completed, -1 on failure.
std::int32_t Pak_CloseEntry(std::int32_t entry);
bool Pak_IsEntryHandle(std::int32_t handle);

// --- searching ---------------------------------------------------------------------------
// outName receives the found name without the pattern's directory part; it must hold
// kPakNameBuffer bytes. 1 found, -1 none. A mask with bit 4 (directories) finds nothing.
std::int32_t Pak_FindFirstEntry(const char* pattern, std::uint32_t mask, char* outName);
std::int32_t Pak_FindNextEntry(char* outName);
std::int32_t Pak_FindFirstArchiveEntry(std::int32_t archive, const char* pattern,
                                       std::uint32_t mask, char* outName);
std::int32_t Pak_FindNextArchiveEntry(std::int32_t archive, char* outName);
// Name match of the search: "?" one character, "*" skips to the next "." (see pak.cpp).
bool Pak_MatchPattern(const char* pattern, const char* name);

// --- writing (archives mounted with mode 1 or 2) -------------------------------------------
std::int32_t Pak_AddEntry(const char* name, std::uint32_t flags, std::uint32_t checkValue,
                          std::int32_t archive);
std::int32_t Pak_WriteEntry(std::int32_t entry, const void* data, std::int32_t count);
std::int32_t Pak_RemoveEntry(const char* name);
std::int32_t Pak_RebuildArchive(const char* path);
std::int32_t Pak_CreateEmptyArchive(const char* path, std::int32_t scrambled);
std::int32_t Pak_SetArchivePassword(std::int32_t archive, const char* text);
void Pak_SetVerifyCrc(std::int32_t on);
std::int32_t Pak_GetArchiveMemory(std::int32_t archive);

// --- helpers shared with the tools -------------------------------------------------------
// The standard ZIP CRC-32 (table-driven), continued from `crc` (0 to start).
std::uint32_t Pak_Crc32(std::uint32_t crc, const void* data, std::uint32_t length);
// Upper-cases single-byte letters (double-byte characters left alone) and turns "/" into "\".
void Pak_NormaliseName(char* name);
// Scrambles (or unscrambles: the step is its own inverse) bytes 4..21 of a 22-byte end record.
void Pak_ScrambleEndRecord(std::uint8_t* record);
