/*
 * Supplies small services around one static state object: random draws, cooldown, item-level and
 * stage-group lookups, a path buffer and shape helpers. The random functions keep their own seed
 * pair and lend it to the engine generator for the length of a draw, so they neither disturb nor
 * follow the engine's sequence. App_SeedRandom or App_SetRandomSeed should run before the first
 * draw, since the pair starts at zero. The stage lookups combine the group map here with records
 * owned by the stage table.
 */
#include "client/tables/client_utils.h"

#include <cstring>
#include <string>

#include "client/tables/game_hooks.h"
#include "engine/draw/draw.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Services of the game tables and the world scene.
std::int32_t State_IsWarStageActive(std::int32_t stage);
std::int32_t State_GetAltCooldownFlag();
struct StageRecord;
const StageRecord* Tbl_GetStageRecord(std::int32_t code);
std::int32_t Tbl_GetStageGroupFlag(const StageRecord* record);

namespace {

struct UtilState {
  std::uint32_t seed[2] = {0, 0};
  std::map<std::int32_t, std::vector<CooldownEntry>> cooldowns;
  std::map<std::int32_t, ItemLevelRecord> itemLevels;
  std::map<std::int32_t, std::int32_t> stageGroups;
  char pathBuffer[kAppPathBufferSize] = {};
  std::int32_t sceneWord = 0;
  std::int32_t screenEffect[2] = {0, 0};
};

UtilState& U() {
  static UtilState s;
  return s;
}

// Runs one draw on the own pair, leaving the engine generator where it was.
template <typename Draw>
auto WithOwnPair(Draw draw) {
  // The order matters: the advanced own pair must be read back before the engine's is restored, or
  // the next draw would start from the wrong seeds. The draw must not call another own-pair
  // helper, because the outer call would then save its pair over the inner one's progress.
  std::uint32_t engine[2];
  Plat_GetRandomSeed(&engine[0], &engine[1]);
  Plat_SeedRandom(U().seed[0], U().seed[1]);
  auto result = draw();
  Plat_GetRandomSeed(&U().seed[0], &U().seed[1]);
  Plat_SeedRandom(engine[0], engine[1]);
  return result;
}

// Negating as unsigned avoids signed overflow. INT32_MIN stays negative, which the callers' "< 2"
// tests then treat as no span.
std::int32_t Abs(std::int32_t v) { return v < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v; }
// Script arguments reach the random helpers unchecked: their sums and differences wrap as the
// 32-bit words they are instead of overflowing.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr SlotPoint MakeSlot(int i) {
  // Walk the ring: top row, right column, bottom row back, left column up.
  constexpr int kX = 30, kY = 88, kStep = 38;
  // Corners fall on slots 0, 4, 8 and 12: (30,88), (182,88), (182,240) and (30,240). Slot 15 ends
  // at (30,126), one step below slot 0.
  if (i < 5) return {kX + kStep * i, kY};
  if (i < 9) return {kX + kStep * 4, kY + kStep * (i - 4)};
  if (i < 13) return {kX + kStep * (12 - i), kY + kStep * 4};
  return {kX, kY + kStep * (16 - i)};
}

constexpr SlotPoint kSlotRing[16] = {MakeSlot(0),  MakeSlot(1),  MakeSlot(2),  MakeSlot(3),
                                     MakeSlot(4),  MakeSlot(5),  MakeSlot(6),  MakeSlot(7),
                                     MakeSlot(8),  MakeSlot(9),  MakeSlot(10), MakeSlot(11),
                                     MakeSlot(12), MakeSlot(13), MakeSlot(14), MakeSlot(15)};

}  // namespace

// --- own random pair ---------------------------------------------------------------------

void App_SeedRandom() {
  UtilState& u = U();
  // Seeds only an all-zero pair, so a pair set earlier is kept. Storing the ticks with their
  // complement means the new pair can't be all zero, even at tick 0.
  if (u.seed[0] == 0 && u.seed[1] == 0) {
    const std::uint32_t t = Plat_GetTicks();
    u.seed[0] = t;
    u.seed[1] = ~t;
  }
}

std::uint32_t App_Random() {
  return WithOwnPair([] { return Plat_Random(); });
}

std::int32_t App_RandomRange(std::int32_t low, std::int32_t high) {
  const std::int32_t span = Abs(WrapSub(high, low));
  // Returns without a draw, so the own pair does not advance for a span of 0 or 1.
  if (span < 2) return low;
  return WithOwnPair([&] { return WrapAdd(low, Plat_RandomBelow(span)); });
}

std::int32_t App_RandomSpread(std::int32_t a, std::int32_t b) {
  const std::int32_t m = a < b ? a : b;
  const std::int32_t s = Abs(WrapSub(a, b));
  if (s < 2) return m;
  // Two draws are summed, which favours the middle of the range over its ends. For 10 and 15, s is
  // 5 and both limits are 3; with draws of 0 to limit - 1 the result is 10 to 14, so the larger
  // bound is not reached.
  return WithOwnPair([&] {
    const std::int32_t r = WrapAdd(m, Plat_RandomBelow(s / 2 + 1));
    return WrapAdd(r, Plat_RandomBelow(s / 2 + (s & 1)));
  });
}

std::int32_t App_RandomTwoHalves(std::int32_t a, std::int32_t b) {
  const std::int32_t low = a < b ? a : b, high = a < b ? b : a;
  // The distance of the ordered pair always fits 32 unsigned bits, and half of it a signed word.
  const std::int32_t half = static_cast<std::int32_t>((static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low)) / 2);
  // Both draws share the halved distance, so an odd distance loses one: 10 and 21 give half = 5
  // and, with draws of 0 to 4, results of 10 to 18. The sums stay below high, so plain addition is
  // enough.
  return WithOwnPair([&] {
    const std::int32_t r = low + Plat_RandomBelow(half);
    return r + Plat_RandomBelow(half);
  });
}

void App_GetRandomSeed(std::uint32_t* first, std::uint32_t* second) {
  if (first) *first = U().seed[0];
  if (second) *second = U().seed[1];
}

// Setting both words to 0 makes the next App_SeedRandom pick a fresh pair.
void App_SetRandomSeed(std::uint32_t first, std::uint32_t second) {
  U().seed[0] = first;
  U().seed[1] = second;
}

// --- lookups -----------------------------------------------------------------------------

std::map<std::int32_t, std::vector<CooldownEntry>>& App_GetCooldownMap() { return U().cooldowns; }

// Column 1 applies only to the player's own object, while either the war stage or the alternative
// flag is on; other objects use column 0.
std::int32_t App_CooldownColumn(std::int32_t objectId) {
  if (objectId != g_GameHooks.playerId()) return 0;
  return State_IsWarStageActive(0) || State_GetAltCooldownFlag() ? 1 : 0;
}

// Id 0 stands for every object and empties the whole map.
void App_ClearCooldowns(std::int32_t objectId) {
  if (objectId == 0) U().cooldowns.clear();
  else U().cooldowns.erase(objectId);
}

// The pointer refers to the map's own entry: adding other codes leaves it valid, and adding the
// same code again changes the record it points to.
const ItemLevelRecord* App_FindItemLevel(std::int32_t itemCode) {
  auto it = U().itemLevels.find(itemCode);
  return it == U().itemLevels.end() ? nullptr : &it->second;
}

void App_AddItemLevel(std::int32_t itemCode, const ItemLevelRecord& record) {
  U().itemLevels[itemCode] = record;
}

void App_AddStageGroup(std::int32_t code, std::int32_t group) { U().stageGroups[code] = group; }
void App_ClearStageGroups() { U().stageGroups.clear(); }

std::int32_t App_IsGroupedStage(std::int32_t code) {
  // Code 0 is never reported as grouped, even if an entry was added for it.
  return code != 0 && U().stageGroups.count(code) ? 1 : 0;
}

std::int32_t App_IsListedId(std::uint16_t id) { return App_IsGroupedStage(id); }

std::int32_t App_StageAllowsGroup(std::int32_t stage, std::int32_t group, std::int32_t count) {
  const StageRecord* r = Tbl_GetStageRecord(stage);
  if (!r || !Tbl_GetStageGroupFlag(r)) return 0;
  auto it = U().stageGroups.find(stage);
  // A flagged stage without a group entry is open to any group, whatever the count. With an entry,
  // the group must match and count must be positive.
  if (it == U().stageGroups.end()) return 1;
  return it->second == group && count > 0 ? 1 : 0;
}

// Unlike App_StageAllowsGroup, a code without an entry gives 0 here.
std::int32_t App_IsStageOfGroup(std::int32_t group, std::int32_t code) {
  auto it = U().stageGroups.find(code);
  return it != U().stageGroups.end() && it->second == group ? 1 : 0;
}

const SlotPoint* App_GetSlotRing() { return kSlotRing; }

// --- files and texts ---------------------------------------------------------------------

void Text_SanitizeFileName(char* text) {
  if (!text) return;
  // "." and ".." name folders, and hidden files begin with a dot: none may come from a name.
  if (text[0] == '.') text[0] = '_';
  // Bytes are read as unsigned so the lead-byte range compares correctly. Replacement is one byte
  // for one, so the text keeps its length: "a/b?.txt" becomes "a_b_.txt".
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (*p >= 0x81 && *p <= 0xFE) {
      // Without this stop, skipping the trail byte would land on the terminator and the loop would
      // step past the end of the text.
      if (p[1] == 0) break;  // a lone lead byte at the end is left as it is
      ++p;                   // the trail byte of a Big5 pair may be any value, even "\" or "|"
      continue;
    }
    if (std::strchr("@?/:*\"<>|\\", *p)) *p = '_';
  }
}

void App_InitPathBuffer() {
  char* b = U().pathBuffer;
  std::memset(b, 0, kAppPathBufferSize);
  const char* dir = Plat_GetStartDir();
  // The limit leaves room for the terminating zero; a longer folder name is cut, and a null one
  // leaves the buffer empty.
  std::size_t n = dir ? ::strnlen(dir, kAppPathBufferSize - 1) : 0;
  if (n) std::memcpy(b, dir, n);
}

char* App_GetPathBuffer() { return U().pathBuffer; }

// --- resets, preloads and hooks ----------------------------------------------------------

void App_ResetScreenEffectState() {
  U().screenEffect[0] = 0;
  U().screenEffect[1] = 0;
  Gfx_ClearScreenEffect();
}

void App_SetSceneWord(std::int32_t value) { U().sceneWord = value; }
std::int32_t App_GetSceneWord() { return U().sceneWord; }

void App_PreloadShapes(std::int32_t first, std::int32_t n, std::int32_t flags) {
  (void)flags;
  // Both 0 and -1 mean there is no shape block to load.
  if (first == 0 || first == -1) return;
  for (std::int32_t i = 0; i < n; ++i) Shape_Load(first + i);
}

std::int64_t App_SumShapeFileSizes(std::int32_t first, std::int32_t n) {
  // The total is 64 bits wide because many 32-bit sizes can exceed a signed word. Shapes without a
  // name or with a size of 0 or less add nothing.
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const char* name = Shape_GetName(first + i);
    if (!name) continue;
    const std::int32_t size = g_GameHooks.fileSize(name);
    if (size > 0) sum += size;
  }
  return sum;
}

void App_OnRunEnd() {}
void App_OnWorldHook() {}
std::int32_t App_OnSceneText(const char* text) {
  (void)text;
  return 0;
}

void App_ResetUtilsForTests() {
  App_StopWeather();
  // Also zeroes the seed pair, so draws need seeding again afterwards.
  U() = UtilState{};
}
