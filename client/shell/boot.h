#pragma once
// Boot loading: everything the client loads before its first scene (pack archives, error
// catalogue, data version, splash picture, engine, boot lists, fonts, scripts, record tables,
// system shapes, network tables), and the two resets the scene runner calls between scenes.
// Main thread only. Fatal problems (207, 212, 206, a font) go through the platform's fatal
// path back to the recovery point of the game run.

#include <cstdint>
#include <string>

#include "client/tables/game_hooks.h"

// Number of system shapes found at boot, and the scratch area handed to the windows.
inline constexpr int kBootSystemShapes = 29;
extern const char* const kBootSystemShapeNames[kBootSystemShapes];
// kBootScratchBytes: game_hooks.h, where the bottom folders reach the scratch area.
// The build number shown in the window title.
inline constexpr std::uint32_t kBootBuildNumber = 4574;

// 1 on success, 0 when the archives cannot be mounted (problem 203 already shown).
std::int32_t Boot_EarlyInit();
// The game run: the boot steps, then the main loop and the run's shutdown.
void Boot_RunGame();

// 1 when mounted (or already mounted), 0 on failure; a non-negative argument reports a failure
// as problem 203 (fatal), a negative one reports nothing.
std::int32_t Boot_MountArchives(std::int32_t report);
// Archive handle or -1: the file from the start directory, else from the executable directory.
std::int32_t Boot_MountArchive(const char* fileName);
// Closes all archives and marks them mounted when they are not; nothing when they are. The run
// itself never calls it: it closes the archives directly at its shutdown.
void Boot_UnmountArchives();
std::int32_t Boot_ArchivesMounted();

void Boot_ReadVersion();
// The four data-version bytes ver1..ver4.
const std::uint8_t* Boot_GetDataVersion();
void Boot_ShowSplash();
void Boot_SetSplashNumber(std::int32_t n);
// The splash file the last Boot_ShowSplash looked for ("" before the first).
const char* Boot_LastSplashFile();
std::uint32_t Boot_ShapeCacheBudget();
// The rule alone: budget in megabytes (0 = none) and total physical memory in bytes.
std::uint32_t Boot_ShapeCacheBudgetFor(std::int32_t memoryMb, std::uint64_t physicalBytes);

void Boot_LoadResources();
void Boot_LoadScripts();
void Boot_InitSoundAndScripts();
void Boot_LoadGameTables();
std::int32_t Boot_ResolveObjectName(const char* name);
void Boot_PrepareWorld();

void Boot_ResetSession();
void Boot_ResetScripts();

// Shape ids of the system shapes in boot order (-1 when not found); the scratch area (null
// before the tables load) and its text buffer at `offset`.
std::int32_t Boot_GetSystemShape(std::int32_t index);
char* Boot_GetScratch(std::int32_t offset);
// The window title the boot set (Big5).
const char* Boot_GetWindowTitle();

// Copies a screen-sized 16-bit picture into a larger buffer, skipping pixels of value 0.
void Boot_CopyOpaquePixels(const std::uint16_t* picture, std::int32_t width, std::int32_t height,
                           std::uint16_t* buffer, std::int32_t bufferWidth);
// Draws splash piece 1..35 ("SPL\s_01.tga".."s_04" for 1-4, "SPL\m_03".."m_11" for 5-13,
// "SPL\l_01".."l_10" for 14-23, "SPL\c_01".."c_12" for 24-35) into a 16-bit buffer with its
// top-left at (x, y), leaving the buffer's pixels where the piece holds the key 0x07E0 and
// clipping at the buffer's width and height. 1 when drawn, 0 for another piece number, a
// missing or broken file or no buffer.
std::int32_t Boot_DrawSplashTile(std::int32_t piece, std::int32_t x, std::int32_t y, std::int32_t bufferWidth,
                                 std::int32_t bufferHeight, std::uint16_t* buffer);
// The splash piece's file name ("" for a piece outside 1..35).
std::string Boot_SplashTileName(std::int32_t piece);
// Boot step: the HUD layout for the screen, the view mode, and the view zoom at a fifth of its
// maximum.
void Boot_LayoutView();
// Runs the script procedure "scDoHWMagic".
void Boot_CallHwMagic();

// Module state back to process start (tests).
void Boot_ResetForTests();
