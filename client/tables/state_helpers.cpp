// The game-state helpers (see state_helpers.h).

#include "client/tables/state_helpers.h"

#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <strings.h>

#include "client/tables/game_hooks.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/tables/table_read.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"

namespace {

constexpr std::size_t kRecentNames = 20;
// One more than the highest code, so a stage code indexes the flags directly: 1..250 are usable
// and index 0 stays false.
constexpr std::int32_t kStagePositions = 251;
constexpr std::size_t kCityEntryBytes = 12, kHolderEntryBytes = 32;
constexpr std::size_t kMarkSlots = 11, kMarkBytes = 8;
// Byte offsets into a packed soldier record. The object word starts at the odd offset 37, so the
// fields are read through Read32 and Read16 instead of a cast pointer.
constexpr std::size_t kSoldierBytes = 2085, kSoldierObjectAt = 37, kSoldierTimeFlagAt = 83, kSoldierTimeAt = 85;
constexpr std::size_t kChannelBytes = 35, kChannelNameAt = 5, kChannelNameBytes = 15;
constexpr std::size_t kArmyNameAt = 1579, kArmyNameBytes = 15;
constexpr std::size_t kPartyBytes = 28;
constexpr std::size_t kForceMusicKindAt = 26, kForceValueAt = 29;

using RecentNames = std::array<std::string, kRecentNames>;

// The client-side state that the functions below share; it lives outside the GameState record and
// so works before that record exists.
struct Helpers {
  std::unique_ptr<RecentNames> names;  // missing until set up (or when that failed)
  std::size_t usedNames = 0;
  std::uint32_t windowStart = 0;
  std::int32_t windowCount = 0;
  std::vector<bool> stagePositions = std::vector<bool>(kStagePositions, false);
  std::int32_t forcedTrack = 0;
  bool signalPlaying = false;
  // In seconds of the machine's clock (NowSeconds), not of the game time that State_SetGameTime
  // receives.
  std::int64_t signalEnd = 0;
  // One of 0, 4, 8, 12 and 16; State_ResetSignalMusic picks the first one.
  std::int32_t nextSignalHour = 0;
  // In seconds of game time: the earliest time at which an unforced State_SetGameTime sets the
  // light again.
  std::int32_t nextLightUpdate = 0;
  char text[64] = {};  // the last name answered
};
// A function-local static is built on first use, so a call made during another file's static
// set-up still finds it ready.
Helpers& StateHelpersH() {
  static Helpers h;
  return h;
}

std::uint8_t* Bytes(GameState* gs) { return reinterpret_cast<std::uint8_t*>(gs); }
// Copying the four bytes avoids both an unaligned load and an aliasing problem, as the byte
// records give no alignment.
std::int32_t Read32(const std::uint8_t* at) {
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
void Write32(std::uint8_t* at, std::int32_t v) { std::memcpy(at, &v, 4); }
// Low byte first whatever the host order: the bytes 0x34, 0x12 give 0x1234.
std::uint16_t Read16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

// A fixed name field of the server's, terminated and cut on a character boundary.
const char* FieldText(const std::uint8_t* field, std::size_t bytes) {
  // Zero-filled and given at most 63 bytes, so the copy is terminated even when the field fills
  // its whole width without a 0.
  char raw[64] = {};
  std::memcpy(raw, field, bytes < sizeof raw - 1 ? bytes : sizeof raw - 1);
  // The target is the field width plus a terminator, held to the buffer's 64 bytes; a 15-byte name
  // gets 16. The next call overwrites the text, so a caller that needs two names must copy the
  // first.
  Tbl_CopyText(std::span<char>(StateHelpersH().text, bytes + 1 < sizeof StateHelpersH().text ? bytes + 1 : sizeof StateHelpersH().text), raw);
  return StateHelpersH().text;
}

std::int32_t CurrentStage(std::int32_t stage) { return stage != 0 ? stage : g_GameHooks.stageCode(); }

std::int64_t NowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Queues the stage's own music when it is not the one playing.
void RestoreStageMusic() {
  if (!g_GameHooks.inWorldScene()) return;
  const std::int32_t music = Tbl_GetStageMusic(g_GameHooks.stageCode());
  // A negative track leaves the music alone, and so does the current one, which would otherwise
  // fade out and start over.
  if (music >= 0 && music != Snd_GetMusicTrack()) Snd_MusicFade(3, music, nullptr);
}

}  // namespace

// ---- recent names and the repeat throttle ----

const char* State_GetRecentName(std::int32_t n) {
  // Tested before the list, so -1 answers "" even when the list is missing. Other answers point
  // into the list and hold only until it next changes.
  if (n == -1) return "";
  const Helpers& h = StateHelpersH();
  if (h.names == nullptr || n < 0 || static_cast<std::size_t>(n) >= h.usedNames) return nullptr;
  return (*h.names)[static_cast<std::size_t>(n)].c_str();
}

// Keeps the list free of duplicates, ignoring case. With A, B, C stored, touching "b" gives B, A,
// C with the stored spelling; touching D gives D, A, B, C.
void State_TouchRecentName(const char* name) {
  Helpers& h = StateHelpersH();
  if (h.names == nullptr) h.names.reset(new (std::nothrow) RecentNames());
  if (h.names == nullptr) return;
  RecentNames& names = *h.names;
  // Copied before an entry moves, because `name` may be a pointer that State_GetRecentName
  // returned from this same list.
  const std::string text = name != nullptr ? name : "";
  std::size_t found = h.usedNames;
  for (std::size_t i = 0; i < h.usedNames; ++i)
    if (strcasecmp(names[i].c_str(), text.c_str()) == 0) {
      found = i;
      break;
    }
  // Already in front. The count test matters because in an empty list `found` is 0 as well, and
  // there it means "not found".
  if (found == 0 && h.usedNames > 0) return;
  // A known name moves to the front as it was written; a new one is copied and the oldest
  // falls off a full list.
  std::string front = found < h.usedNames ? std::move(names[found]) : text;
  // A new name takes over the last slot: a fresh one while there is room, else entry 19, whose old
  // text the shift below overwrites.
  if (found == h.usedNames) {
    if (h.usedNames < kRecentNames) ++h.usedNames;
    found = h.usedNames - 1;
  }
  // Runs from the back, so each entry is moved on before its slot is written.
  for (std::size_t i = found; i > 0; --i) names[i] = std::move(names[i - 1]);
  names[0] = std::move(front);
}

// The window is fixed from its first call and refusals don't extend it. Calls at 10000, 10500 and
// 11000 pass, 11500 is refused, and 13000 opens a new window.
std::int32_t State_AllowRepeat() {
  Helpers& h = StateHelpersH();
  const std::uint32_t now = Plat_GetTicks();
  // A start of 0 means "no window", so a call at tick 0 can't open one and passes uncounted.
  if (h.windowStart == 0) {
    if (now == 0) return 1;
    h.windowStart = now;
    h.windowCount = 1;
    return 1;
  }
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
  // 512 ms.
  if (now - h.windowStart < 3000) {
    if (h.windowCount > 2) return 0;
    ++h.windowCount;
    return 1;
  }
  h.windowStart = now;
  h.windowCount = 1;
  return 1;
}

void State_InitRecentNames() {
  Helpers& h = StateHelpersH();
  h.windowStart = 0;
  h.windowCount = 0;
  if (h.names == nullptr) h.names.reset(new (std::nothrow) RecentNames());
  State_ClearRecentNames();
}

void Tbl_ResetNameSlots() { State_InitRecentNames(); }

void State_ClearRecentNames() {
  Helpers& h = StateHelpersH();
  if (h.names == nullptr) return;
  // Swapping with a temporary releases the text's storage, which clear() may keep.
  for (std::string& n : *h.names) std::string().swap(n);
  h.usedNames = 0;
}

bool State_HasRecentNames() { return StateHelpersH().names != nullptr; }
void State_DropRecentNamesForTest() {
  StateHelpersH().names.reset();
  // Must fall with the list: State_TouchRecentName would otherwise count the empty entries of a
  // new list as used.
  StateHelpersH().usedNames = 0;
}

void State_ResetRecentNames() { State_InitRecentNames(); }

// ---- stage positions ----

void Tbl_LoadStageInfo(const char* path) {
  DefTextScope text(path);
  std::vector<bool>& flags = StateHelpersH().stagePositions;
  // Cleared before the file is checked, so an unreadable file leaves no stage with a position
  // instead of the previous ones.
  flags.assign(kStagePositions, false);
  if (!text.ok()) return;
  for (BlockRef block : text.Blocks("stage")) {
    // A block without a code reads as 0 and is skipped with the other codes outside 1..250.
    const std::int32_t code = block.Int("code", 0);
    if (code < 1 || code >= kStagePositions) continue;
    // Both coordinates must be there and differ from -1. Flags are only raised in this loop, so of
    // two blocks with one code a single placed one is enough.
    if (block.Int("x", -1) != -1 && block.Int("y", -1) != -1) flags[static_cast<std::size_t>(code)] = true;
  }
}

// Codes above 3699 are not in the flags; they count as placed for as long as State_InTempWarStage
// says so.
std::int32_t Tbl_HasStagePosition(std::int32_t code) {
  if (code >= 1 && code < kStagePositions) return StateHelpersH().stagePositions[static_cast<std::size_t>(code)] ? 1 : 0;
  return code > 3699 && State_InTempWarStage() ? 1 : 0;
}

// ---- cities, holders and forces ----

std::uint8_t* State_GetCityEntry(std::int32_t code) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return nullptr;
  // Stage 3712 becomes city 12. The range check below runs on the mapped code, so 250..3699 and
  // codes above 3850 give null.
  if (code >= 3700 && code <= 3850) code -= 3700;
  if (code < 0 || code >= 250) return nullptr;
  return gs->cities[code];
}

std::uint8_t* State_GetCityHolder(std::int32_t code) {
  // A city entry exists only with a game state, which is why the last line can use
  // State_GetGameState() unchecked.
  const std::uint8_t* city = State_GetCityEntry(code);
  if (city == nullptr) return nullptr;
  const std::int32_t holder = city[5];
  // The byte indexes the holders directly, without subtracting 1; 0 and values above 79 give null.
  if (holder < 1 || holder > 79) return nullptr;
  return State_GetGameState()->holders[holder];
}

std::uint8_t* State_GetForceEntry(std::int32_t force) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr || force < 11 || force > 22) return nullptr;
  // Force 11 is entry 0 and force 22 entry 11.
  return gs->playerForces[force - 11];
}

const char* State_GetForceName(std::int32_t force) {
  // Forces 1..3 take the text ids 24253..24255.
  if (force >= 1 && force <= 3) return Text_GetName(24252 + force);
  // The entry serves here as a range and game-state test; Tbl_GetForceName gets the number and the
  // start of the whole force array. Other forces get text 0.
  if (State_GetForceEntry(force) != nullptr)
    return Tbl_GetForceName(force, Bytes(State_GetGameState()) + offsetof(GameState, playerForces));
  return Text_GetName(0);
}

std::int32_t State_GetForceValue(std::int32_t force) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  if (force >= 1 && force <= 3) {
    std::uint16_t values[3];
    // Copied out by bytes, since the field may lie unaligned in the packed record.
    std::memcpy(values, reinterpret_cast<const std::uint8_t*>(gs) + offsetof(GameState, forceValues), sizeof values);
    return values[force - 1];
  }
  const std::uint8_t* entry = State_GetForceEntry(force);
  return entry != nullptr ? Read16(entry + kForceValueAt) : 0;
}

std::int32_t State_IsWarStageActive(std::int32_t stage) {
  const GameState* gs = State_GetGameState();
  return gs != nullptr && gs->warSwitch != 0 && Tbl_IsWarStage(stage) ? 1 : 0;
}

std::int32_t Tbl_IsWarStage(std::int32_t stage) { return Tbl_GetStageMode(CurrentStage(stage)) == 1 ? 1 : 0; }

// The history-battle loader marks its stages with their war kind.
std::int32_t State_InHistoryMap() {
  const StageRecord* stage = Tbl_GetStageRecord(g_GameHooks.stageCode());
  return stage != nullptr && stage->warKind != 0 ? 1 : 0;
}

std::int32_t State_IsOwnObjectFlag400() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  // The handle is resolved on each call, and an object that can't be found counts as not having
  // the flag.
  const SceneObject* own = Obj_FromHandle(static_cast<ObjectHandle>(gs->own.head.objectHandle));
  return own != nullptr && (own->stateFlags & 0x400u) ? 1 : 0;
}

// ---- marks and timers ----

void State_SetObjectMark(std::int32_t object, std::int32_t value) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr || object == 0) return;
  // The first pass looks for the object's own slot, so an object never takes a second one; only
  // then does the next pass look for a free slot.
  for (auto& slot : gs->marks)
    if (Read32(slot) == object) {
      Write32(slot + 4, value);
      return;
    }
  for (auto& slot : gs->marks) {
    // A slot is free when its value is 0 and it holds no object, or one that is no longer found as
    // a soldier. An expired slot of a present soldier stays reserved for it. With no free slot
    // nothing is stored.
    if (Read32(slot + 4) != 0) continue;
    const std::int32_t held = Read32(slot);
    std::int32_t index = -1;
    if (held != 0 && g_GameHooks.findSoldierByObject(Obj_FromHandle(static_cast<ObjectHandle>(held)), &index) != nullptr)
      continue;
    Write32(slot, object);
    Write32(slot + 4, value);
    return;
  }
}

// The answer tells whether a game state exists, not whether the object had a slot.
void* State_ClearObjectMark(std::int32_t object) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return nullptr;
  for (auto& slot : gs->marks)
    if (Read32(slot) == object) {
      std::memset(slot, 0, kMarkBytes);
      break;
    }
  return gs;
}

std::uint8_t* State_FindObjectMark(std::int32_t object) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return nullptr;
  for (auto& slot : gs->marks)
    if (Read32(slot) == object) return Read32(slot + 4) != 0 ? slot : nullptr;
  return nullptr;
}

// Object 0 is turned away because empty slots hold 0 in their object word too and would match.
std::uint8_t* State_GetObjectTimer(std::int32_t object) { return object != 0 ? State_FindObjectMark(object) : nullptr; }

void State_ClearObjectTimer(std::int32_t object) {
  if (object != 0) State_ClearObjectMark(object);
}

void State_TickTimers(std::int32_t elapsed) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  for (auto& slot : gs->marks) {
    const std::int32_t v = Read32(slot + 4);
    // Stops at 0 instead of going negative: 3 left with 5 elapsed gives 0. The object word stays,
    // so State_SetObjectMark can find the slot again.
    if (v != 0) Write32(slot + 4, v > elapsed ? v - elapsed : 0);
  }
  // 0 and 0xFFFF don't count down; other values fall to 0 and stay there.
  if (gs->timeLimit != 0 && gs->timeLimit != 0xFFFF)
    gs->timeLimit = static_cast<std::uint16_t>(gs->timeLimit > elapsed ? gs->timeLimit - elapsed : 0);
}

void State_TickSoldierTimes(std::int32_t elapsed) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  for (auto& soldier : gs->soldiers) {
    // Skips empty soldier slots and those whose time flag is 0, leaving their time untouched.
    if (Read32(soldier + kSoldierObjectAt) == 0 || Read16(soldier + kSoldierTimeFlagAt) == 0) continue;
    const std::int32_t left = Read16(soldier + kSoldierTimeAt);
    const std::int32_t next = left > elapsed ? left - elapsed : 0;
    // Written low byte first to match Read16: 300 is stored as 0x2C, 0x01.
    soldier[kSoldierTimeAt] = static_cast<std::uint8_t>(next);
    soldier[kSoldierTimeAt + 1] = static_cast<std::uint8_t>(next >> 8);
  }
}

// ---- army channels and party ----

const char* State_GetMemberName(std::int32_t id) {
  const GameState* gs = State_GetGameState();
  // Without an own army channel no id has a name, even one that is in the channel list.
  if (gs == nullptr || id == 0 || gs->own.armyChannelId == 0) return nullptr;
  if (id == gs->own.armyChannelId) return FieldText(gs->armyBlock + kArmyNameAt, kArmyNameBytes);
  for (const auto& channel : gs->armyChannels)
    if (Read32(channel) == id) return FieldText(channel + kChannelNameAt, kChannelNameBytes);
  return nullptr;
}

std::int32_t State_GetPartyIndex(std::int32_t characterId) {
  const GameState* gs = State_GetGameState();
  // Each test gives 0, which can't be mistaken for a place because places count from 1.
  if (gs == nullptr || gs->partySwitch == 0 || characterId == 0 || !Tbl_IsPlayerId(characterId)) return 0;
  for (std::int32_t i = 0; i < 10; ++i)
    if (Read32(gs->party[i]) == characterId) return i + 1;
  return 0;
}

// ---- forced and signal music ----

void State_SetForcedMusic(std::int32_t track) {
  // Stored before the stage music is asked for, so a music lookup that reads the forced track sees
  // the new value. Track 0 lifts the override.
  StateHelpersH().forcedTrack = track;
  RestoreStageMusic();
}

std::int32_t State_GetForcedMusic() { return StateHelpersH().forcedTrack; }

void State_ResetSignalMusic() {
  Helpers& h = StateHelpersH();
  h.signalPlaying = false;
  h.signalEnd = 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::int32_t hour = local.tm_hour;
  // The next multiple of four after the local hour, never the hour itself: 9 gives 12, 12 gives
  // 16, and 16..23 give 0.
  h.nextSignalHour = hour <= 3 ? 4 : hour <= 7 ? 8 : hour <= 11 ? 12 : hour <= 15 ? 16 : 0;
}

std::int32_t Tbl_GetSignalMusicTime(std::int32_t kind) {
  static constexpr std::int32_t kSeconds[] = {96, 107, 63, 81, 62};
  return kind >= 1 && kind <= 5 ? kSeconds[kind - 1] : 0;
}

void State_CheckForcedMusicEnd() {
  Helpers& h = StateHelpersH();
  if (h.signalPlaying && NowSeconds() >= h.signalEnd) {
    h.signalPlaying = false;
    State_SetForcedMusic(0);
  }
}

// With a time, plays only in the due hour; with null, plays at once. Either way a running signal
// is not interrupted.
void State_PlaySignalMusic(const std::int32_t* time, std::int32_t force) {
  Helpers& h = StateHelpersH();
  if (time != nullptr) {
    // The game time sits unaligned in the packed game state.
    std::int32_t hour;
    // Skips the seconds and minutes: the hour is the third of the nine words that
    // State_SetGameTime stores.
    std::memcpy(&hour, reinterpret_cast<const std::uint8_t*>(time) + 2 * sizeof(std::int32_t), sizeof hour);
    if (hour != h.nextSignalHour) return;
    // Moved on before anything can return, so the many calls within one hour start a single
    // signal, and an hour that comes due during a running signal is used up.
    h.nextSignalHour = h.nextSignalHour >= 16 ? 0 : h.nextSignalHour + 4;
  }
  if (h.signalPlaying) return;
  if (force == -1) {
    const GameState* gs = State_GetGameState();
    force = gs != nullptr ? gs->signalForce : 0;
  }
  std::int32_t track = 0, seconds = 0;
  switch (force) {
    case 1: track = 34, seconds = 73; break;
    case 2: track = 35, seconds = 79; break;
    case 3: track = 36, seconds = 73; break;
    default:
      if (const std::uint8_t* entry = State_GetForceEntry(force)) {
        const std::int32_t kind = entry[kForceMusicKindAt];
        // The length also tells whether the kind is valid. Kind 1 gives track 42 for 96 seconds,
        // kind 5 track 46 for 62; other kinds give 0 and no track.
        seconds = Tbl_GetSignalMusicTime(kind);
        if (seconds != 0) track = kind + 41;
      }
      break;
  }
  if (track == 0) {
    // A direct request without a signal track still brings back the stage's own music; the hourly
    // call leaves the music as it is.
    if (time == nullptr) RestoreStageMusic();
    return;
  }
  h.signalPlaying = true;
  h.signalEnd = NowSeconds() + seconds;
  State_SetForcedMusic(track);
}

std::int32_t State_IsSignalPlaying() { return StateHelpersH().signalPlaying ? 1 : 0; }
std::int32_t State_GetNextSignalHour() { return StateHelpersH().nextSignalHour; }

// ---- game time ----

void State_SetGameTime(std::int32_t time, std::int32_t force) {
  GameState* gs = State_GetGameState();
  if (gs != nullptr) {
    const std::time_t t = time;
    std::tm broken{};
    localtime_r(&t, &broken);
    // Spelled out as nine 32-bit words because std::tm can hold more fields, in an order the C
    // standard leaves open.
    const std::int32_t words[9] = {broken.tm_sec,  broken.tm_min,  broken.tm_hour, broken.tm_mday, broken.tm_mon,
                                   broken.tm_year, broken.tm_wday, broken.tm_yday, broken.tm_isdst};
    std::memcpy(gs->gameTime, words, sizeof words);
  }
  g_GameHooks.setGameClock(time);
  const std::int32_t stage = g_GameHooks.stageCode();
  // Stages below 1 and 950..999 neither start a signal nor end a running one.
  if (gs != nullptr && ((stage >= 1 && stage <= 949) || stage >= 1000)) {
    State_PlaySignalMusic(gs->gameTime, -1);
    State_CheckForcedMusicEnd();
  }
  Helpers& h = StateHelpersH();
  // After an update at 1000 the next unforced one comes at 1020; `force` skips the wait and
  // restarts it.
  if (!force && time < h.nextLightUpdate) return;
  h.nextLightUpdate = time + 20;
  const StageRecord* record = Tbl_GetStageRecord(stage);
  std::int32_t level = Tbl_GetDayNightLight(time);
  if (record != nullptr) {
    // Mode 1 fixes the level at 16 and mode 2 at 5. A negative mode is the level itself, held to
    // 5..16: -3 gives 5, -10 gives 10, -40 gives 16. Other modes keep the level of the time of
    // day.
    const std::int32_t mode = record->lightMode;
    if (mode == 1) level = 16;
    else if (mode == 2) level = 5;
    else if (mode < 0) level = -mode < 5 ? 5 : (-mode > 16 ? 16 : -mode);
  }
  Tbl_SetLightLevel(level);
}
