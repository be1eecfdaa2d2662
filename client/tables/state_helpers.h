#pragma once
// Small services on the game-state record and the client-side words beside it: the names the
// player whispered to last, the chat repeat throttle, the stages that have a place on the world
// map (DATA\STAGE_INFO.TXT), cities, city holders and forces, the war tests, the marks that tie
// a value to an object for a time, the one-second timers, the party lookup, the game clock
// with the light level it drives, and the "signal music" played for the player's force every
// four game hours. Everything answers null or 0 before the game state exists. Main thread only.

#include <cstdint>

// ---- recent names (20, entry 0 the most recent) and the repeat throttle ----
// Entry 0..19, null when empty or beyond; "" for -1.
const char* State_GetRecentName(std::int32_t n);
void State_TouchRecentName(const char* name);
// At most three calls pass in one 3000 ms window: 1 allowed, 0 refused.
std::int32_t State_AllowRepeat();
// Boot (after the sound start): both throttle words 0; the list is allocated when it does not
// exist yet (it stays missing when that fails), then emptied.
void State_InitRecentNames();
// The boot's name of the same set-up (the two throttle words, the list, emptied).
void Tbl_ResetNameSlots();
// Empties every entry of an existing list (the list itself stays); nothing without one.
void State_ClearRecentNames();
// Whether the list exists; dropping it is for tests of the missing list.
bool State_HasRecentNames();
void State_DropRecentNamesForTest();
// Forgets the names and the throttle window (process start): State_InitRecentNames.
void State_ResetRecentNames();

// ---- stage positions ----
void Tbl_LoadStageInfo(const char* path);
std::int32_t Tbl_HasStagePosition(std::int32_t code);

// ---- cities, holders and forces (pointers into the game state) ----
// The 12-byte entry of city 0..249; war stages 3700..3850 name their city (code - 3700).
std::uint8_t* State_GetCityEntry(std::int32_t code);
// The 32-byte holder entry named by byte 5 of the city entry (1..79).
std::uint8_t* State_GetCityHolder(std::int32_t code);
// The 39-byte entry of player force 11..22.
std::uint8_t* State_GetForceEntry(std::int32_t force);
const char* State_GetForceName(std::int32_t force);
std::int32_t State_GetForceValue(std::int32_t force);
// Stage 0 means the current one.
std::int32_t State_IsWarStageActive(std::int32_t stage);
std::int32_t Tbl_IsWarStage(std::int32_t stage);
std::int32_t State_InHistoryMap();
std::int32_t State_IsOwnObjectFlag400();

// ---- marks (eleven slots of object and remaining time) and timers ----
void State_SetObjectMark(std::int32_t object, std::int32_t value);
// Clears the object's slot; the game state (null without one).
void* State_ClearObjectMark(std::int32_t object);
// The 8-byte slot of the object when its value is not 0.
std::uint8_t* State_FindObjectMark(std::int32_t object);
// The countdown of a scene object (its mark slot: object i32, time left i32) while time is
// left, else null; and clearing it (object and time left become 0).
std::uint8_t* State_GetObjectTimer(std::int32_t object);
void State_ClearObjectTimer(std::int32_t object);
void State_TickTimers(std::int32_t elapsed);
void State_TickSoldierTimes(std::int32_t elapsed);

// ---- army channels and party ----
const char* State_GetMemberName(std::int32_t channelId);
// 1..10 for a player id of a party entry while the party switch is on; else 0.
std::int32_t State_GetPartyIndex(std::int32_t characterId);

// ---- forced and signal music ----
void State_SetForcedMusic(std::int32_t track);
std::int32_t State_GetForcedMusic();
void State_ResetSignalMusic();
std::int32_t Tbl_GetSignalMusicTime(std::int32_t kind);
void State_CheckForcedMusicEnd();
// `time` is a nine-word broken-down time (the game state's layout) or null; force -1 is the
// force of the player's side.
void State_PlaySignalMusic(const std::int32_t* time, std::int32_t force);
// Whether a signal is playing, and the next signal hour (for tests and the clock window).
std::int32_t State_IsSignalPlaying();
std::int32_t State_GetNextSignalHour();

// ---- game time ----
// Stores the broken-down time, sets the game clock, runs the signal music and, every 20 s of
// game time (or when `force` is set), sets the light level of the stage.
void State_SetGameTime(std::int32_t time, std::int32_t force);
// The light level of a time in seconds (the day and night table's rule).
std::int32_t Tbl_GetDayNightLight(std::int32_t time);
