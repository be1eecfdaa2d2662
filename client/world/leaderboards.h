#pragma once
// The war leaderboards and the magic cut-in: three HUD objects the own character's first frame
// makes (plane 397, drawn on plane 392). The two leaderboard panels at (0, 71), one for a war
// stage entered as a temporary stage and one for the ordinary war, show the ten best of the
// game state's ranking and ask the server for a fresh one every 30 seconds while shown; the
// cut-in slides a full-screen picture in when the player casts a magic that has one.
// Main thread only.

#include <cstdint>

#include "client/net/message.h"
#include "engine/objects/scene_object.h"

inline constexpr std::int32_t kLeaderboardRows = 10;
inline constexpr std::int32_t kLeaderboardRefreshMs = 30000;
inline constexpr std::int32_t kCutinFrames = 100;

// The three objects (the own character's first frame calls it once per world scene).
void Hud_CreateLeaderboards();
// Object processes.
void Hud_TempWarLeaderboardProc(SceneObject* panel, std::int32_t flags);
void Hud_WarLeaderboardProc(SceneObject* panel, std::int32_t flags);
void Hud_MagicCutinProc(SceneObject* cutin, std::int32_t flags);
// Whether each panel shows now.
bool Hud_TempWarLeaderboardShown();
bool Hud_WarLeaderboardShown();
// One frame of the shared refresh: subtracts `deltaMs`; below 1 sends 4205 and starts again.
void Hud_StepLeaderboardRefresh(std::int32_t deltaMs);
std::int32_t Hud_GetLeaderboardCountdown();

// The player's own cast of `magic`: its cut-in picture ("mag_cutin") starts when it has one
// and none runs. The cast handler calls it.
void Hud_StartMagicCutin(std::int32_t magic);
// Picture number (0: none), frames left and progress (100 - frames left) of the cut-in.
std::int32_t Hud_GetCutinPicture();
std::int32_t Hud_GetCutinCountdown();
std::int32_t Hud_GetCutinProgress();
// One draw of the cut-in: advances it and answers the picture's x offset (0..1280), -1 when
// none runs.
std::int32_t Hud_StepMagicCutin();
// The server's answer to the refresh (4205): the ranking as the game state keeps it, ten rows
// of a 19-byte name and a u16 score, then the player's own score and rank (i32 each), 218
// bytes, copied whole into the game state. Any other length is dropped (0) and the ranking
// kept; 1 when taken.
inline constexpr int kLeaderboardReplyBytes = kLeaderboardRows * 21 + 8;
int Hud_OnLeaderboard(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// Back to no cut-in and a due refresh (tests, scene start).
void Hud_ResetLeaderboards();
