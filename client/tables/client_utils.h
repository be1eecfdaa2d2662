#pragma once
// Small services used across the game: the client's own random pair
// (draws that leave the engine generator's sequence alone), the weather effect, the per-object
// cooldown map, item-level and stage-group lookups, the slot ring of a form, the shared path
// buffer, the file-name sanitiser, and a few resets and hooks. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/objects/motion.h"
#include "engine/objects/scene_object.h"

// --- own random pair ---------------------------------------------------------------------
// Each draw seeds the engine generator with the own pair, draws, keeps the pair and puts the
// engine's seed back.
void App_SeedRandom();  // when both words are 0: the tick count t and NOT t
std::uint32_t App_Random();
// low + a draw below |high - low|; low itself when they differ by less than 2.
std::int32_t App_RandomRange(std::int32_t low, std::int32_t high);
// min(a, b) + a draw below s/2 + 1 + a draw below s/2 + (s & 1), s = |a - b|; the minimum
// when s < 2.
std::int32_t App_RandomSpread(std::int32_t a, std::int32_t b);
// low + two draws below (high - low) / 2, the bounds ordered first.
std::int32_t App_RandomTwoHalves(std::int32_t a, std::int32_t b);
void App_GetRandomSeed(std::uint32_t* first, std::uint32_t* second);
void App_SetRandomSeed(std::uint32_t first, std::uint32_t second);

// --- weather -----------------------------------------------------------------------------
enum : std::int32_t { kWeatherSnow = 0, kWeatherRain = 1, kWeatherPetals = 2, kWeatherMaple = 3 };

// One falling flake, drop or leaf (84 bytes of 32-bit words).
struct WeatherParticle {
  std::int32_t state;       // 0 waiting, 1 falling, 2 fading on the ground
  std::int32_t waitTimer;   // ms
  std::int32_t cellX, cellY;
  std::int32_t hidden;
  std::int32_t firstShape;
  std::int32_t shape;
  std::int16_t framesLeft, frameCount;
  std::int16_t delayCounter, delayReload;
  std::uint32_t drawFlags;  // 0x20000000 while fading in
  std::int32_t x, y, height;
  std::int32_t brightness;  // 0..16
  std::int32_t spare;
  MotionVector velocity;    // 16.16 per axis
};
static_assert(sizeof(WeatherParticle) == 84);

// Starts (or replaces) the weather: n x n particles (n clamped to 1..50) over a 2048-pixel
// square around the camera; spread 0 takes 80 % of a cell (at least 5). 0 when the weather
// object or the particles cannot be made.
std::int32_t App_StartWeather(std::int32_t kind, std::int32_t n, std::int32_t spread,
                              std::int32_t visibility);
// Process function of the weather object (update pass; -1 draws the particles).
void App_WeatherProc(SceneObject* object, std::int32_t flags);
// Where a particle shows: its 16.16 scale through the world camera's view (0 when it is not
// drawn: too far, too near or behind the eye) and its draw-list point.
std::int32_t App_ProjectWeatherParticle(const WeatherParticle& p, std::int32_t point[2]);
void App_RerollWeather();
std::int32_t App_GetWeatherParticleCount();
WeatherParticle* App_GetWeatherParticles();
std::int32_t App_GetWeatherSpread();
std::int32_t App_IsWeatherHidden();
std::int32_t App_GetWeatherTimer();
void App_StopWeather();

// --- lookups -----------------------------------------------------------------------------
struct CooldownEntry {
  std::int32_t group;
  std::uint32_t length = 0;  // milliseconds
  std::uint32_t start = 0;   // tick it began
};
// Object id -> its running cooldowns by group (client/tables/cooldowns.h fills and reads them).
std::map<std::int32_t, std::vector<CooldownEntry>>& App_GetCooldownMap();
// 1 when the object is the player's own character and a war stage is on or the game state's
// alternative-cooldown flag is set; picks the second cooldown column.
std::int32_t App_CooldownColumn(std::int32_t objectId);
// Removes the entries of one object, or all of them for 0.
void App_ClearCooldowns(std::int32_t objectId);

struct ItemLevelRecord {
  std::int32_t bigIcon, level, nextCode, nextExperience, gold;
  std::int32_t experience = 0;  // what the item gives when merged into another
};
// The item-level record of a code, or null.
const ItemLevelRecord* App_FindItemLevel(std::int32_t itemCode);
void App_AddItemLevel(std::int32_t itemCode, const ItemLevelRecord& record);
// Replaces the records with the [item] blocks of a definition text (keys code, big_icon, level,
// exp, next_code, next_exp, gold; a block without a code between 1 and 65535 is skipped); the
// number of records read. The boot reads data\ItemLevel.txt after the record tables; a missing
// file leaves no records.
std::int32_t App_LoadItemLevels(const char* path);

// The stage-group map (up to four codes of a floor-animation entry map to its first code),
// built by the table loader.
void App_AddStageGroup(std::int32_t code, std::int32_t group);
void App_ClearStageGroups();
std::int32_t App_IsGroupedStage(std::int32_t code);
// The same question for a 16-bit id (the assistant asks it of the own property-21 value).
std::int32_t App_IsListedId(std::uint16_t id);
std::int32_t App_StageAllowsGroup(std::int32_t stage, std::int32_t group, std::int32_t count);
std::int32_t App_IsStageOfGroup(std::int32_t group, std::int32_t code);

// Sixteen (x, y) slots around a 5 x 5 grid of 38-pixel cells from (30, 88): the top row left
// to right, down the right column, back along the bottom and up the left column.
struct SlotPoint {
  std::int32_t x, y;
};
const SlotPoint* App_GetSlotRing();

// --- files and texts ---------------------------------------------------------------------
// Makes a player-chosen text usable as one file name, in place: the characters Windows
// refuses in names (@ ? / : * " < > |) and the folder separator "\" become "_", and a
// leading "." becomes "_", so a name sent by the server can never climb out of the
// folder it is stored in (Log\, Face\ ...). Double-byte characters are kept whole.
void Text_SanitizeFileName(char* text);
// The shared 260-byte path buffer, holding the start directory after App_InitPathBuffer.
void App_InitPathBuffer();
char* App_GetPathBuffer();
inline constexpr std::int32_t kAppPathBufferSize = 260;

// --- resets, preloads and hooks ----------------------------------------------------------
void App_ResetScreenEffectState();
void App_SetSceneWord(std::int32_t value);
std::int32_t App_GetSceneWord();
void App_PreloadShapes(std::int32_t first, std::int32_t n, std::int32_t flags);
std::int64_t App_SumShapeFileSizes(std::int32_t first, std::int32_t n);
void App_OnRunEnd();
void App_OnWorldHook();
std::int32_t App_OnSceneText(const char* text);

// Test support: the module back to its state at process start.
void App_ResetUtilsForTests();
