// Property updates and the player's own vitals (see property_messages.h).

#include "client/world/property_messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "client/itemtext/tip_cache.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/wrong_length.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/shell/history.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/chat_requests.h"
#include "client/world/presence_neighbours.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/player_view.h"
#include "client/world/presence_messages.h"
#include "client/tables/safe_format.h"
#include "client/world/state_blocks.h"
#include "client/world/util_format.h"
#include "client/world/world_requests.h"
#include "client/world/world_rules.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

// Neighbours: the chat's system line, the HUD's notices, broadcast queue and panels, the status
// bar, the stall and synthesis windows, the boards, the NPC dialogue, the soldier list and the
// stall peek queue.
void Win_Chat_ShowSystemMessage(const char* text);
void Hud_ShowFloatingNotice(const char* text, std::uint32_t colour);
void Hud_QueueBroadcast(const void* record);
void Hud_SlidePanels(std::int32_t in);
void Win_StatusBar_PlaceToggleButtons();
void Win_Stall_AddFirstTotal(std::int32_t amount);
void Win_Stall_AddSecondTotal(std::int32_t amount);
void Win_Synthesis_Refresh();
void Win_Board_ResetData();
void World_SetNpcTalkPage(std::int32_t talkId, std::int32_t value);
void* World_FindSoldierByObject(SceneObject* object, std::int32_t* index);
void Msg_QueueStallPeek(std::int32_t id);
void Tbl_StartCooldown(std::int32_t id, std::uint32_t length);
void World_ResumeCast(std::int32_t on);

namespace {

// An entry is a 16-bit type, a signed 16-bit s and two 32-bit words a and b: 2 + 2 + 4 + 4 = 12
// bytes. Msg_DecodePropertyList divides the payload by this, so it has to match the reads made
// there.
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kPropertyMessagesBroadcastBytes = 232;
constexpr std::uint32_t kNoticeColour = 0xFFFF;
constexpr std::int32_t kTimerSlots = 7;  // slots 0..5 and the last one at byte 34
// Type 19 accepts this index itself, so the skill level arrays are indexed from 0 to 2001
// inclusive.
constexpr std::int32_t kLastSkill = 2001;
constexpr std::int32_t kBagCells = 200;

// Holds the values that entries leave for other code to read through Msg_GetPropertyValues. Own
// vitals, money, bag sizes and soldier data go to the GameState or the soldier entries instead, so
// Msg_ResetPropertyValues clears only what is kept here.
struct PropertyMessagesModule {
  PropertyValues values;
};
PropertyMessagesModule g_property_messages;

const char* PropertyMessagesTextOf(std::int32_t id) {
  // A missing text becomes an empty string because callers hand the result straight to strlen,
  // std::string and the formatter; the first two cannot take a null.
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

GameState* PropertyMessagesGs() { return State_GetGameState(); }

bool PropertyMessagesIsPlayer(std::uint32_t id) { return static_cast<std::int32_t>(id) == World_GetPlayerId(); }

// Looked up afresh on each call. The result can be null, so callers test it before they use its
// handle or position.
SceneObject* OwnObject() { return World_FindCharacterObject(World_GetPlayerId()); }

void PropertyMessagesSystem(const char* text) { Win_Chat_ShowSystemMessage(text); }

// A notice by the notice mode: 0 the system line, 1 the floating notice, others nothing.
void ByNoticeMode(const char* text) {
  const std::int32_t mode = Hud_GetNoticeMode();
  if (mode == 0) PropertyMessagesSystem(text);
  else if (mode == 1) Hud_ShowFloatingNotice(text, kNoticeColour);
}

void PropertyMessagesSystemFormat(std::int32_t textId, std::initializer_list<FormatArg> args) {
  char line[512];
  Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(textId), args);
  PropertyMessagesSystem(line);
}

void Broadcast(std::int32_t kind, const char* text) {
  std::uint8_t record[kPropertyMessagesBroadcastBytes] = {};
  // The kind goes in byte 3, the record's own size in bytes 29 and 30, and the text from byte 31
  // on. Everything else stays zero.
  record[3] = static_cast<std::uint8_t>(kind);
  StoreLe16(record + 29, static_cast<std::uint16_t>(kPropertyMessagesBroadcastBytes));
  // 232 - 31 - 1 leaves 200 bytes for text. The last byte of the zeroed record is never written,
  // so even a text cut at full length still ends in a zero.
  const std::size_t room = kPropertyMessagesBroadcastBytes - 31 - 1;
  const std::size_t n = Text_Big5Prefix(text, std::min(std::strlen(text), room));
  std::memcpy(record + 31, text, n);
  Hud_QueueBroadcast(record);
}

void BroadcastFormat(std::int32_t kind, std::int32_t textId, std::initializer_list<FormatArg> args) {
  char line[256];
  Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(textId), args);
  Broadcast(kind, line);
}

// An unknown code gives an empty string. ItemsGained and type 81 use that to leave the item out,
// while type 67 prints its line even with an empty name.
std::string ItemName(std::uint32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(static_cast<std::int32_t>(code));
  return r != nullptr ? PropertyMessagesTextOf(r->name) : std::string();
}

// A name id of 0 or less gives an empty string, which makes History drop its broadcast.
std::string StageName(std::int32_t map) {
  const std::int32_t id = Tbl_GetStageNameId(map);
  return id > 0 ? PropertyMessagesTextOf(id) : std::string();
}

struct LocalTime {
  std::int32_t year, month, day, hour, minute;
};
LocalTime LocalOf(std::uint32_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The tm structure counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become
  // 2024 and 1. The result is in the machine's own time zone, not the server's.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

// Timer slot n of the timed block: slots 0..5 are its first six words, the last slot (6) the
// word at byte 34.
void ClearTimer(std::int32_t slot) {
  // Slot -1 is passed by notices that have no timer behind them (types 41 and 73); the range check
  // turns that into no action.
  if (slot < 0 || slot >= kTimerSlots) return;
  std::uint8_t* block = State_GetTimedBlock();
  if (block == nullptr) return;
  // Slot 4 sits at byte 16, but slot 6 at byte 34 and not at 24. The bytes between are not free:
  // type 78 stores a word at 28 and a half-word at 32.
  StoreLe32(block + (slot == kTimerSlots - 1 ? 34 : slot * 4), 0);
}

// Here a is a length of time. A non-zero value is only announced and is not written to the slot;
// zero prints the text 24158 with the label and clears the slot. A new timed type also needs its
// pair in World_GetTimedEffectExpiry if its slot is to be read back.
void TimedNotice(const char* label, std::uint32_t a, std::int32_t slot) {
  char line[512];
  if (a != 0) {
    char units[128];
    // The formatter takes a signed number, so the value is capped at 0x7FFFFFFF first; without the
    // cap 0x80000000 would arrive as a negative duration.
    Win_Util_FormatDurationUnits(static_cast<std::int32_t>(std::min<std::uint32_t>(a, 0x7FFFFFFF)), 24181, units,
                                 sizeof units);
    Text_FormatSafe(line, sizeof line, "%s%s%s%s", {label, PropertyMessagesTextOf(24180), PropertyMessagesTextOf(24185), units});
  } else {
    Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(24158), {label});
    ClearTimer(slot);
  }
  PropertyMessagesSystem(line);
}

// Works like TimedNotice, but a is a moment in seconds since 1970 and is shown as a local date.
// Both use the same slots: types 34 and 69 both clear slot 1, and types 57 and 71 both clear slot
// 4.
void DateNotice(const char* label, std::uint32_t a, std::int32_t slot) {
  char line[512];
  if (a != 0) {
    const LocalTime t = LocalOf(a);
    char date[256];
    Text_FormatSafe(date, sizeof date, PropertyMessagesTextOf(24179), {t.year, t.month, t.day, t.hour, t.minute});
    Text_FormatSafe(line, sizeof line, "%s%s", {label, date});
  } else {
    Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(24158), {label});
    ClearTimer(slot);
  }
  PropertyMessagesSystem(line);
}

// The soldier-list entry and its index of the soldier whose object is character `id`.
std::uint8_t* SoldierOf(std::uint32_t id, std::int32_t* index) {
  *index = -1;
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(id));
  if (o == nullptr) return nullptr;
  auto* entry = static_cast<std::uint8_t*>(World_FindSoldierByObject(o, index));
  // An index outside 0..9 is refused even when an entry was found, because types 13 and 62 address
  // soldierFlags and soldierFightStates with it. Callers may use the index only when the returned
  // entry is not null.
  if (entry == nullptr || *index < 0 || *index >= 10) return nullptr;
  return entry;
}

// Shared by types 19 and 101. Without an own object in view the effect is left out, while the text
// and level change of type 19 still happen.
void LearnSkillEffect() {
  if (SceneObject* own = OwnObject())
    World_RunScriptProcedure("scLearnSkill", {static_cast<std::int32_t>(Obj_GetHandle(own)), 0, 0, 0});
}

void LevelUp(std::uint32_t id) {
  // The text is for the player alone and comes before the object lookup, so it appears even when
  // the own object is not in view. The effect below runs for any character that is.
  if (PropertyMessagesIsPlayer(id)) PropertyMessagesSystem(PropertyMessagesTextOf(24103));
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(id));
  if (o == nullptr) return;
  const ShapeId shape = Shape_LookupName("SHAPE\\Num03_11.SHP");
  if (shape < 0) return;
  // The script gets the object's handle, the shape and a height 100 above the object's base
  // height: a base height of 80 gives 180.
  World_RunScriptProcedure("scSys_LevelUp", {static_cast<std::int32_t>(Obj_GetHandle(o)), shape, o->baseHeight + 100});
}

// "%s" or "%s(%d)" of an item and its count.
std::string ItemPart(const std::string& name, std::int16_t count) {
  char part[160];
  // A count below 2, zero and negative ones included, shows the name alone. Count 1 gives "Sword"
  // and count 3 gives "Sword(3)".
  if (count >= 2) Text_FormatSafe(part, sizeof part, "%s(%d)", {name.c_str(), static_cast<std::int32_t>(count)});
  else Text_FormatSafe(part, sizeof part, "%s", {name.c_str()});
  return part;
}

// Types 9 and 40: the gained items joined into one line; the following type-9 and type-8
// entries are consumed into it. Answers the index of the last consumed entry.
std::size_t ItemsGained(const std::vector<PropertyEntry>& list, std::size_t i) {
  const PropertyEntry& first = list[i];
  // The run covers only directly following entries of type 9 or 8. With the types 9, 8, 9, 5 and i
  // = 0, last ends at 2 and the 5 is handled on its own. A type 40 can start a run but does not
  // continue one.
  std::size_t last = i;
  while (last + 1 < list.size() && (list[last + 1].type == 9 || list[last + 1].type == 8)) ++last;
  const std::string name = ItemName(first.a);
  // When the first item is unknown nothing is printed, yet the whole run still counts as consumed.
  // Money entries inside it are then not announced separately either.
  if (name.empty()) return last;
  std::string joined = ItemPart(name, first.s);
  for (std::size_t k = i + 1; k <= last; ++k) {
    const PropertyEntry& e = list[k];
    if (e.type == 9) {
      const std::string more = ItemName(e.a);
      // A later unknown item is just left out; the rest of the line is kept.
      if (!more.empty()) joined += ", " + ItemPart(more, e.s);
    } else {
      char money[128];
      // A type 8 entry inside the run is written with text 20475 as part of the joined line, not
      // with the text 24110 it gets when it stands alone. Its b is ignored here.
      Text_FormatSafe(money, sizeof money, PropertyMessagesTextOf(20475), {e.a});
      joined += ", ";
      joined += money;
    }
  }
  char line[1024];
  Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(24111), {joined.c_str()});
  // A type 40 run goes to the system line whatever the notice mode is; a type 9 run follows the
  // mode and can be dropped by it.
  if (first.type == 40) PropertyMessagesSystem(line);
  else ByNoticeMode(line);
  return last;
}

// Type 24: a broadcast of kind 1; false for a sub-kind that stops the list.
bool Type24(std::uint32_t kind, std::uint32_t b) {
  char line[512];
  // The sub-kind picks the text and b is its number. Kinds 2 to 5 switch to a different text when
  // b is 0.
  switch (kind) {
    case 0: Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(21506), {b}); break;
    case 1: Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(21508), {b}); break;
    case 2: {
      std::size_t n = Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(b == 0 ? 21582 : 21580), {b});
      // The tail is written at offset n, directly behind the first text. b = 10 adds text 21584
      // and 0 to 5 add 21585; 6 to 9 and anything above 10 get no tail.
      if (b == 10) Text_FormatSafe(line + n, sizeof line - n, "%s", {PropertyMessagesTextOf(21584)});
      else if (b < 6) Text_FormatSafe(line + n, sizeof line - n, "%s", {PropertyMessagesTextOf(21585)});
      break;
    }
    case 3: Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(b == 0 ? 21583 : 21581), {b}); break;
    case 4: Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(b == 0 ? 5000491 : 5000493), {b}); break;
    case 5: Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(b == 0 ? 5000492 : 5000494), {b}); break;
    case 253: Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(5000462), {b}); break;
    case 254: Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(5000110), {b}); break;
    // Leaving here skips the broadcast, and the false travels through Apply to
    // Msg_ApplyPropertyEntries, which then drops the remaining entries of the list. Entries
    // already applied stay applied.
    default: return false;
  }
  Broadcast(1, line);
  return true;
}

void WarSwitch(std::uint32_t a, std::uint32_t b) {
  GameState* gs = PropertyMessagesGs();
  if (gs == nullptr) return;
  // A repeat of the same pair ends here, so the broadcast, the closing of windows and the music
  // call are not run twice. A new b with an unchanged a does go through the whole switch again.
  if (static_cast<std::uint32_t>(gs->warSwitch) == a && g_property_messages.values.warValue == b) return;
  gs->warSwitch = static_cast<std::int32_t>(a);
  g_property_messages.values.warValue = b;
  if (a != 0) {
    // Switching on zeroes property58, so a type 58 value in the same list survives only if its
    // entry comes after the type 17 one.
    g_property_messages.values.property58 = 0;
    if (State_IsWarStageActive(State_GetOwnMap())) Hud_CloseFeatureWindows();
    World_SetNpcTalkPage(0, 0);
    Broadcast(4, PropertyMessagesTextOf(21507));
  } else {
    Win_Board_ResetData();
    Broadcast(5, PropertyMessagesTextOf(21509));
  }
  State_PlaySignalMusic(nullptr, -1);
}

void History(std::int16_t s, std::uint32_t a, std::uint32_t b) {
  // Stored before the checks, so an entry with a zero a or b still changes the switch and does
  // nothing else.
  g_property_messages.values.historySwitch = s;
  if (a == 0 || b == 0) return;
  const std::int32_t map = static_cast<std::int32_t>(b);
  const std::string stage = StageName(map);
  if (stage.empty()) return;
  // With s = 0 only the stage is named and the history data is left alone. Any other s needs a
  // stage record with a battle kind, and a name for both battle and stage, before anything is
  // reset.
  if (s == 0) {
    BroadcastFormat(5, 21590, {stage.c_str()});
    return;
  }
  // The history battle a map belongs to is the stage record's battle kind.
  const StageRecord* r = Tbl_GetStageRecord(map);
  if (r == nullptr || r->warKind == 0) return;
  const std::string battle = StageName(r->warKind);
  if (battle.empty()) return;
  BroadcastFormat(4, 21587, {battle.c_str(), stage.c_str()});
  App_ResetHistory(map);
  // The reset applies to whichever map the entry names; the zero entry and value are set only when
  // the player is standing on that map.
  if (map == State_GetOwnMap()) {
    App_SetHistoryEntry(map, 0, 0);
    App_SetHistoryValue(map, 0);
  }
}

void BagSizes(std::uint32_t a, std::uint32_t b) {
  GameState* gs = PropertyMessagesGs();
  if (gs == nullptr) return;
  // The bag holds 200 cells: larger sizes are cut to it.
  const std::int32_t slots = static_cast<std::int32_t>(std::min<std::uint32_t>(a, kBagCells));
  const std::int32_t list = static_cast<std::int32_t>(std::min<std::uint32_t>(b, kBagCells));
  // The current size is read before the field is overwritten, so the notice can report the growth:
  // from 40 to 60 it says 20. A smaller or equal size is stored without a notice.
  const std::int32_t usable = State_GetBagSlots(&gs->own);
  if (slots > usable) PropertyMessagesSystemFormat(24331, {slots - usable});
  gs->own.bagSlots = static_cast<std::uint8_t>(slots);
  const std::int32_t listSize = State_GetBagListSize(&gs->own);
  if (list > listSize) PropertyMessagesSystemFormat(24332, {list - listSize});
  gs->own.bagListSize = static_cast<std::uint8_t>(list);
  // Done after both sizes are stored, so that the reopened menu 3 is opened with the new ones in
  // place. A menu that is not open stays closed.
  if (Menu_GetInstance(3) != nullptr) {
    Menu_Close(3);
    Menu_Open(3, nullptr);
  }
}

void Durability(std::int16_t s, std::uint32_t a, std::uint32_t b) {
  GameState* gs = PropertyMessagesGs();
  if (gs == nullptr) return;
  // The index is turned round: s = 0 means equipment[1] and any other s means equipment[0].
  CarriedItem& item = gs->own.equipment[s == 0 ? 1 : 0];
  // The low half of a must match the code of the item now in the slot, so a message about an item
  // that was since swapped changes nothing. For a = 0x00320065 the item is 101 and its durability
  // becomes 50.
  if (LoadLe16(item.raw) == (a & 0xFFFF)) {
    const std::uint16_t durability = static_cast<std::uint16_t>(a >> 16);
    // Durability 0 wipes the whole item record, which empties the slot, instead of leaving an item
    // with a count of 0.
    if (durability == 0) std::memset(item.raw, 0, sizeof item.raw);
    else StoreLe16(item.raw + carried::kCount, durability);  // an equipped item counts its durability
  }
  // Runs even when the item did not match, and writes the same field as type 10, so the later
  // entry of the two wins.
  g_property_messages.values.property10 = b;
}

void CharacterFlags(std::uint32_t a, std::uint32_t b) {
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(a));
  WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
  if (r == nullptr) return;
  // The old flags are kept to find bits that have just been raised. The stall peek and the dizzy
  // effect start only on a change from 0 to 1, so a repeated update does not start them again.
  const std::uint32_t old = r->stateFlags;
  r->stateFlags = b;
  const bool watching = App_TestStateFlags(client_state::kWorldMessageState) != 0;
  // In the kWorldMessageState state no stall peek is queued, but the flags and the dizzy effect
  // are still handled.
  if (!watching && (b & char_flags::kStall) && !(old & char_flags::kStall)) Msg_QueueStallPeek(static_cast<std::int32_t>(a));
  if ((b & char_flags::kDizzy) && !(old & char_flags::kDizzy)) World_ShowDizzyEffect(o);
  // This entry carries flags only, so the player's status value is read back and stored again
  // unchanged.
  if (PropertyMessagesIsPlayer(a)) World_SetOwnStatus(b, World_GetOwnStatusValue());
}

void ShownAgain(std::int16_t s, std::uint32_t a, std::uint32_t b) {
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(a));
  const WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
  // The appear script needs a character record, the soldier update below needs a soldier entry;
  // either can happen without the other.
  if (r != nullptr) {
    std::int32_t distance = 0;
    if (const SceneObject* own = OwnObject()) {
      // The sum is done in double because squared integer differences could overflow. Offsets of
      // 300 and 400 give 500; the result is capped before the cast to a 32-bit integer. Without an
      // own object the distance stays 0.
      const double dx = static_cast<double>(r->x) - own->x, dy = static_cast<double>(r->y) - own->y;
      distance = static_cast<std::int32_t>(std::min(std::sqrt(dx * dx + dy * dy), 2147483647.0));
    }
    World_RunScriptProcedure("scCharAppear", {static_cast<std::int32_t>(Obj_GetHandle(o)), r->bodyCode, distance, 0});
  }
  std::int32_t index = -1;
  if (std::uint8_t* soldier = SoldierOf(a, &index)) {
    const std::uint16_t skill = static_cast<std::uint16_t>(b & 0xFFFF);
    StoreLe16(soldier + soldier_entry::kSkillWord, skill);
    // When b is 0 there is no skill, so the level is set to 0 whatever s says.
    soldier[soldier_entry::kSkillLevel] = b == 0 ? 0 : static_cast<std::uint8_t>(s);
  }
  ItemText_ClearTipCache();
}

// One entry; false stops the list.
bool Apply(const std::vector<PropertyEntry>& list, std::size_t& i, const std::uint8_t* payload, int length) {
  const PropertyEntry& e = list[i];
  GameState* gs = PropertyMessagesGs();
  PropertyValues& v = g_property_messages.values;
  // Worked out for every entry, but it means something only for the types whose a is a character
  // id. Those that test it ignore other characters.
  const bool own = PropertyMessagesIsPlayer(e.a);
  std::int32_t index = -1;
  switch (e.type) {
    case 1: Durability(e.s, e.a, e.b); break;
    case 2: LevelUp(e.a); break;
    case 3: if (own) PropertyMessagesSystemFormat(24108, {e.b}); break;
    case 4: if (own) PropertyMessagesSystemFormat(24109, {e.b}); break;
    case 5:
      if (own && gs != nullptr) {
        gs->own.exp = static_cast<std::int32_t>(e.b);
        // The ratios are refreshed after the new experience is stored, so they are worked out from
        // it. Money in type 6 needs no such step.
        State_UpdateOwnRatios();
      }
      break;
    case 6: if (own && gs != nullptr) gs->own.money = e.b; break;
    case 7:
      if (own) {
        v.statusBarSwitch = static_cast<std::uint16_t>(e.b);
        Win_StatusBar_PlaceToggleButtons();
      }
      break;
    case 8: {
      char line[256];
      Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(24110), {e.a});
      const std::int32_t mode = Hud_GetNoticeMode();
      // A non-zero b forces the system line even in a mode that would float or drop the notice.
      if (mode == 0 || e.b != 0) PropertyMessagesSystem(line);
      else if (mode == 1) Hud_ShowFloatingNotice(line, kNoticeColour);
      break;
    }
    case 9:
    // i moves to the last entry of the run, and the ++i of the loop in Msg_ApplyPropertyEntries
    // then steps past it.
    case 40: i = ItemsGained(list, i); break;
    case 10: v.property10 = e.a; break;
    case 11: CharacterFlags(e.a, e.b); break;
    case 12: if (gs != nullptr) gs->own.troopCount = static_cast<std::uint16_t>(e.a); break;
    case 13:
      if (std::uint8_t* soldier = SoldierOf(e.a, &index)) {
        StoreLe16(soldier + soldier_entry::kHpWord, static_cast<std::uint16_t>(e.b));
        if (gs != nullptr) gs->soldierFlags[index] = static_cast<std::uint8_t>(e.s);
      }
      // Any character in view shows the percentage, not only the player's soldiers.
      if (SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(e.a)))
        if (WorldCharacter* r = World_GetCharacterInfo(o)) r->hpPercent = static_cast<std::uint8_t>(e.s);
      break;
    case 14:
      if (std::uint8_t* soldier = SoldierOf(e.a, &index))
        StoreLe16(soldier + soldier_entry::kSecondValue, static_cast<std::uint16_t>(e.b));
      break;
    // The value is tested as signed, so 0 and anything from 0x80000000 up stay silent.
    case 15: if (static_cast<std::int32_t>(e.a) > 0) PropertyMessagesSystemFormat(24130, {e.a}); break;
    case 16:
      if (std::uint8_t* soldier = SoldierOf(e.a, &index)) {
        soldier[soldier_entry::kTipShown] = static_cast<std::uint8_t>(e.b);
        ItemText_ClearTipCacheOfKind(4);
      }
      break;
    case 17: WarSwitch(e.a, e.b); break;
    case 18: if (e.a < 4) v.flagBytes[e.a] = static_cast<std::uint8_t>(e.b); break;
    case 19:
      // The unsigned comparison also rejects negative codes. The record is looked up before the
      // level changes, so a skill without a record leaves its level as it was.
      if (e.a <= static_cast<std::uint32_t>(kLastSkill) && gs != nullptr) {
        const MagicRecord* m = Tbl_GetMagicRecord(static_cast<std::int32_t>(e.a));
        if (m == nullptr) break;
        // The entry brings no level of its own: the level in use is set from the learned level
        // already held in the game state.
        gs->skillLevels[e.a] = gs->learnedSkillLevels[e.a];
        PropertyMessagesSystemFormat(24215, {PropertyMessagesTextOf(m->name)});
        LearnSkillEffect();
      }
      break;
    case 20:
      // The notice shows a, while the stored points come from b; the client does not add the two
      // up.
      PropertyMessagesSystemFormat(24216, {e.a});
      World_SetShoutPoints(static_cast<std::uint16_t>(e.b));
      break;
    case 21:
      v.look = static_cast<std::uint16_t>(e.s);
      ItemText_ClearTipCache();
      break;
    case 22:
      // The amount is added to the stall's first total and announced with the same text as type 8,
      // but directly on the system line whatever the notice mode.
      Win_Stall_AddFirstTotal(static_cast<std::int32_t>(e.a));
      PropertyMessagesSystemFormat(24110, {e.a});
      break;
    case 23: Win_Stall_AddSecondTotal(static_cast<std::int32_t>(e.a)); break;
    case 24: return Type24(e.a, e.b);
    case 25: v.triple25[0] = e.s, v.triple25[1] = static_cast<std::int32_t>(e.a), v.triple25[2] = static_cast<std::int32_t>(e.b); break;
    case 26:
      if (own) {
        v.pair26[0] = static_cast<std::uint16_t>(e.a);
        v.pair26[1] = static_cast<std::uint16_t>(e.b);
      }
      break;
    case 27:
      World_SetPlayerHp(static_cast<std::int32_t>(e.a));
      World_SetPlayerMaxHp(static_cast<std::int32_t>(e.b));
      break;
    case 28:
      World_SetPlayerMp(static_cast<std::int32_t>(e.a));
      World_SetPlayerMaxMp(static_cast<std::int32_t>(e.b));
      break;
    case 29: if (std::uint8_t* h = State_GetCityHolder(static_cast<std::int32_t>(e.a))) h[1] = static_cast<std::uint8_t>(e.b); break;
    case 30: if (std::uint8_t* h = State_GetCityHolder(static_cast<std::int32_t>(e.a))) h[0] = static_cast<std::uint8_t>(e.b); break;
    case 31:
      // Types 31 and 47 carry the city in s because a and b are both taken up by data; types 29,
      // 30, 94 and 95 carry it in a. A city without a holder block is skipped.
      if (std::uint8_t* h = State_GetCityHolder(e.s)) {
        StoreLe32(h + 2, e.b);
        StoreLe32(h + 8, e.a);
      }
      break;
    case 32: {
      const LocalTime t = LocalOf(e.a);
      PropertyMessagesSystemFormat(24269, {t.year, t.month, t.day, t.hour, t.minute});
      break;
    }
    case 33: TimedNotice(PropertyMessagesTextOf(24153), e.a, 0); break;
    case 34: TimedNotice(PropertyMessagesTextOf(24154), e.a, 1); break;
    case 35: TimedNotice(PropertyMessagesTextOf(24155), e.a, 2); break;
    case 36: TimedNotice(PropertyMessagesTextOf(24156), e.a, 3); break;
    case 37: TimedNotice(PropertyMessagesTextOf(21084), e.a, kTimerSlots - 1); break;
    // Values 1, 2 and 3 select the texts 24161, 24162 and 24163; others are ignored.
    case 38: if (e.a >= 1 && e.a <= 3) PropertyMessagesSystem(PropertyMessagesTextOf(24160 + static_cast<std::int32_t>(e.a))); break;
    case 39: PropertyMessagesSystemFormat(24164, {e.a}); break;
    // Zero is filtered out first, so the text 24158 is never shown for this type, and slot -1 says
    // it has no timer.
    case 41: if (e.a != 0) TimedNotice(PropertyMessagesTextOf(24186), e.a, -1); break;
    case 42: v.triple42[0] = e.s, v.triple42[1] = static_cast<std::int32_t>(e.a), v.triple42[2] = static_cast<std::int32_t>(e.b); break;
    case 43:
      // The soldier's id is in b and the mark in a. The mark is kept in the soldier entry and also
      // recorded under the id, and both are skipped when the id is not one of the player's
      // soldiers.
      if (std::uint8_t* soldier = SoldierOf(e.b, &index)) {
        StoreLe16(soldier + soldier_entry::kMarkWord, static_cast<std::uint16_t>(e.a));
        State_SetObjectMark(static_cast<std::int32_t>(e.b), static_cast<std::int32_t>(e.a));
      }
      break;
    case 44: PropertyMessagesSystem(PropertyMessagesTextOf(24198)); Hud_SlidePanels(1); break;
    case 45: PropertyMessagesSystem(PropertyMessagesTextOf(24199)); Hud_SlidePanels(0); break;
    case 46:
      if (e.a != 0) {
        char units[128];
        Win_Util_FormatDurationUnits(static_cast<std::int32_t>(std::min<std::uint32_t>(e.a, 0x7FFFFFFF)), 24181, units,
                                     sizeof units);
        PropertyMessagesSystemFormat(24197, {units});
      }
      break;
    case 47:
      // The limit keeps the write within bytes 12 to 31 of the holder block.
      if (e.a < 20)
        if (std::uint8_t* h = State_GetCityHolder(e.s)) h[12 + e.a] = static_cast<std::uint8_t>(e.b);
      break;
    case 48: {
      const std::uint32_t now = static_cast<std::uint32_t>(std::time(nullptr));
      // The line is shown only while the local clock lies between a and b, both ends included. A
      // client clock that is wrong therefore hides or shows it at the wrong time.
      if (now < e.a || now > e.b) break;
      const LocalTime from = LocalOf(e.a), to = LocalOf(e.b);
      char line[512];
      std::size_t n = Text_FormatSafe(line, sizeof line, PropertyMessagesTextOf(24305),
                                      {from.year, from.month, from.day, from.hour, from.minute, to.year, to.month,
                                       to.day, to.hour, to.minute});
      // Each part is appended at offset n behind the previous one. s = 0 adds a fixed text; any
      // other s is put into text 24307 as a number.
      if (e.s == 0) Text_FormatSafe(line + n, sizeof line - n, ",%s", {PropertyMessagesTextOf(24306)});
      else {
        n += Text_FormatSafe(line + n, sizeof line - n, ",", {});
        Text_FormatSafe(line + n, sizeof line - n, PropertyMessagesTextOf(24307), {static_cast<std::int32_t>(e.s)});
      }
      PropertyMessagesSystem(line);
      break;
    }
    case 49: World_ResumeCast(e.s != 0 ? 1 : 0); break;
    case 50:
      // The date line and the b line are independent: a = 0 leaves out the first, s = 10 leaves
      // out the second, and s = 0 selects a different text for it.
      if (e.a != 0) {
        const LocalTime t = LocalOf(e.a);
        PropertyMessagesSystemFormat(24308, {t.year, t.month, t.day, t.hour, t.minute});
      }
      if (e.s == 0) PropertyMessagesSystemFormat(24309, {e.b});
      else if (e.s != 10) PropertyMessagesSystemFormat(24322, {e.b});
      break;
    case 51: History(e.s, e.a, e.b); break;
    case 52: if (e.s != 0) App_SetHistoryEntry(e.s, static_cast<std::int32_t>(e.a), static_cast<std::int32_t>(e.b)); break;
    case 53: if (e.s != 0) App_SetHistoryValue(e.s, static_cast<std::int32_t>(e.a)); break;
    case 55:
      // Other values of s are ignored completely, so the shout points stay unchanged as well.
      if (e.s == 1 || e.s == 2) {
        PropertyMessagesSystemFormat(e.s == 1 ? 24296 : 24297, {e.a});
        World_SetShoutPoints(static_cast<std::uint16_t>(e.b));
      }
      break;
    case 56: v.pair56[0] = e.s, v.pair56[1] = static_cast<std::uint16_t>(e.a); break;
    case 57: {
      char label[256];
      // The label is joined from two texts, the second being the one type 34 uses alone. Slot 4
      // keeps this timer apart from type 34's slot 1.
      Text_FormatSafe(label, sizeof label, "%s%s", {PropertyMessagesTextOf(24147), PropertyMessagesTextOf(24154)});
      TimedNotice(label, e.a, 4);
      break;
    }
    case 58: v.property58 = e.a; break;
    case 59: TimedNotice(PropertyMessagesTextOf(24326), e.a, 5); break;
    case 60:
      Snd_PlayEffectByName(e.a != 0 ? "wav\\comm\\syn_ok.wav" : "wav\\comm\\syn_fail.wav", 0);
      Win_Synthesis_Refresh();
      break;
    case 61: v.pair61[0] = e.a, v.pair61[1] = e.b; break;
    case 62:
      // SoldierOf is called for its index here; a non-null answer is what makes the index usable.
      if (gs != nullptr && SoldierOf(e.a, &index) != nullptr) {
        // The fight record's flag word sits between the two words its low bits clear.
        std::uint8_t* fight = gs->soldierFightStates[index];
        // Bit 0 clears the word at 0 and bit 1 the word at 8; then all bits of b are added to the
        // word at 4. b = 3 clears both words and raises both flags. Bits already set there are
        // kept.
        if (e.b & 1) StoreLe32(fight, 0);
        if (e.b & 2) StoreLe32(fight + 8, 0);
        StoreLe32(fight + 4, LoadLe32(fight + 4) | e.b);
      }
      break;
    case 63: BagSizes(e.a, e.b); break;
    case 64: {
      const std::uint32_t now = static_cast<std::uint32_t>(std::time(nullptr));
      // Outside the period, both ends included, or with s outside 1..4, nothing is shown.
      if (now < e.a || now > e.b || e.s < 1 || e.s > 4) break;
      const LocalTime from = LocalOf(e.a), to = LocalOf(e.b);
      // s of 1, 2 and 3 gives the texts 24333, 24334 and 24335; 4 has its own text, 21319.
      const std::int32_t text = e.s == 4 ? 21319 : 24332 + e.s;
      PropertyMessagesSystemFormat(text, {from.year, from.month, from.day, to.year, to.month, to.day});
      break;
    }
    case 65: World_SetShoutPoints(static_cast<std::uint16_t>(e.a)); break;
    case 66: v.property66 = e.a; break;
    case 67: {
      const std::string name = ItemName(e.a);
      PropertyMessagesSystemFormat(24344, {e.b, name.c_str()});
      break;
    }
    case 68: v.property68 = e.a; break;
    case 69: DateNotice(PropertyMessagesTextOf(24349), e.a, 1); break;
    case 70: DateNotice(PropertyMessagesTextOf(24354), e.a, 2); break;
    case 71: DateNotice(PropertyMessagesTextOf(24355), e.a, 4); break;
    case 72: v.property72 = e.a; break;
    case 73:
      v.property73 = e.a;
      // The value is stored in any case; b = 1 only decides whether it is also announced. With a =
      // 0 the text 24158 is printed, but slot -1 means no timer is cleared.
      if (e.b == 1) DateNotice(PropertyMessagesTextOf(20877), e.a, -1);
      break;
    case 74: {
      MapBoundBlock& m = World_GetMapBoundBlock();
      // Only the value and its map are set here. The flag in the same block comes from type 78, so
      // neither type overwrites the other's part.
      m.value = e.a;
      m.map = static_cast<std::uint16_t>(e.b);
      break;
    }
    case 76: {
      const MissionRecord* mission = Tbl_GetMissionRecord(static_cast<std::int32_t>(e.a));
      char line[512];
      // Without a mission record n stays 0 and the next text starts at the beginning of the line,
      // so the unset buffer is never read.
      std::size_t n = 0;
      if (mission != nullptr) n = Text_FormatSafe(line, sizeof line, "(%s)", {PropertyMessagesTextOf(mission->rows[0][0])});
      char units[128];
      Win_Util_FormatDurationUnits(static_cast<std::int32_t>(std::min<std::uint32_t>(e.b, 0x7FFFFFFF)), 24181, units,
                                   sizeof units);
      Text_FormatSafe(line + n, sizeof line - n, "%s%s", {PropertyMessagesTextOf(24452), units});
      PropertyMessagesSystem(line);
      break;
    }
    case 77:
      if (e.s >= 1 && e.s <= 6) {
        // s from 1 to 6 selects the names 61 to 66, and the name is used twice in the line, before
        // b and before a.
        const char* what = PropertyMessagesTextOf(60 + e.s);
        PropertyMessagesSystemFormat(24478, {what, e.b, what, e.a});
      }
      break;
    case 78: {
      std::uint8_t* timed = State_GetTimedBlock();
      if (timed != nullptr) {
        StoreLe16(timed + 32, static_cast<std::uint16_t>(e.a));
        // A value that is negative as a signed number is stored as 0.
        StoreLe32(timed + 28, static_cast<std::int32_t>(e.b) < 0 ? 0u : e.b);
      }
      // s is widened with its sign before it becomes unsigned, so -1 is stored as 0xFFFFFFFF and
      // not as 0x0000FFFF.
      World_GetMapBoundBlock().flag = static_cast<std::uint32_t>(static_cast<std::int32_t>(e.s));
      break;
    }
    case 79: v.word79 = static_cast<std::uint16_t>(e.a), v.value79 = e.b; break;
    case 80: DateNotice(PropertyMessagesTextOf(21170), e.a, 0); break;
    case 81:
      if (e.a != 0) {
        const std::string name = ItemName(e.a);
        if (!name.empty()) {
          char line[256];
          Text_FormatSafe(line, sizeof line, "%s%s", {PropertyMessagesTextOf(21172), name.c_str()});
          PropertyMessagesSystem(line);
        }
      }
      break;
    case 82: v.property82 = e.a; break;
    case 84: Tbl_StartCooldown(static_cast<std::int32_t>(e.a), e.b); break;
    case 85: v.property85 = e.a; break;
    case 86:
      // s decides the meaning of a: with 0 it is a value to keep, otherwise a duration that is
      // announced and not stored.
      if (e.s == 0) v.property86 = e.a;
      else {
        char units[128];
        Win_Util_FormatDurationUnits(static_cast<std::int32_t>(std::min<std::uint32_t>(e.a, 0x7FFFFFFF)), 24181, units,
                                     sizeof units);
        char line[256];
        Text_FormatSafe(line, sizeof line, "%s%s", {PropertyMessagesTextOf(21379), units});
        PropertyMessagesSystem(line);
      }
      break;
    case 88: Menu_Open(88, const_cast<std::uint8_t*>(payload)); (void)length; break;
    case 89: ShownAgain(e.s, e.a, e.b); break;
    case 91: v.pair91[0] = e.a, v.pair91[1] = e.b; break;
    case 92: v.word92 = static_cast<std::uint16_t>(e.a); break;
    case 93: {
      char name[64] = {};
      Tbl_GetCharacterName(static_cast<std::int32_t>(e.a), name, sizeof name);
      char line[128];
      Text_FormatSafe(line, sizeof line, "CARD-%s", {name});
      ByNoticeMode(line);
      break;
    }
    case 94:
      // The limit keeps the write within bytes 20 to 31 of the holder block; here the value is in
      // s and the position in b.
      if (e.b < 12)
        if (std::uint8_t* h = State_GetCityHolder(static_cast<std::int32_t>(e.a))) h[20 + e.b] = static_cast<std::uint8_t>(e.s);
      break;
    case 95:
      if (std::uint8_t* h = State_GetCityHolder(static_cast<std::int32_t>(e.a))) std::memset(h + 20, 0, 3);
      break;
    case 96:
      v.look2 = static_cast<std::uint16_t>(e.s);
      ItemText_ClearTipCache();
      break;
    case 97:
      if (gs == nullptr) break;
      // 0 resets all five pairs to -1, 1 to 5 reset the single pair at a - 1, and larger values
      // change nothing.
      if (e.a == 0)
        for (int i = 0; i < 5; ++i) gs->slotPairs[i][0] = gs->slotPairs[i][1] = -1;
      else if (e.a <= 5)
        gs->slotPairs[e.a - 1][0] = gs->slotPairs[e.a - 1][1] = -1;
      break;
    case 98: v.property98 = e.a; break;
    case 99: v.property99 = e.a; break;
    case 100: v.property100 = e.a; break;
    case 101: LearnSkillEffect(); break;
    default: break;  // 54, 75, 83, 87, 90 and types above 101 do nothing
  }
  return true;
}

}  // namespace

PropertyValues& Msg_GetPropertyValues() { return g_property_messages.values; }

// Finds the slot for a property type and reads it from the timed block. The table must agree with
// the slots that Apply passes to TimedNotice. An unknown type and a missing block both give 0, the
// same as a cleared timer.
std::int64_t World_GetTimedEffectExpiry(std::int32_t propertyType) {
  // The timer slot each timed property type announces and clears (see the list above).
  static constexpr std::pair<std::int32_t, std::int32_t> kSlots[] = {{33, 0}, {34, 1}, {35, 2}, {36, 3},
                                                                     {57, 4}, {59, 5}, {37, kTimerSlots - 1}};
  const std::uint8_t* block = State_GetTimedBlock();
  if (block == nullptr) return 0;
  for (const auto& [type, slot] : kSlots)
    if (type == propertyType) return LoadLe32(block + (slot == kTimerSlots - 1 ? 34 : slot * 4));
  return 0;
}
// Replaces the whole module with a fresh one, so a field added to PropertyValues is reset without
// a change here.
void Msg_ResetPropertyValues() { g_property_messages = PropertyMessagesModule{}; }

// ---- decoders -------------------------------------------------------------------------------

bool Msg_DecodePropertyList(const std::uint8_t* payload, int length, std::vector<PropertyEntry>* out) {
  if (out == nullptr) return false;
  // Cleared before the checks, so a refused payload leaves an empty list and not the entries of an
  // earlier one.
  out->clear();
  if (!Net_LengthFits(payload, length, 4, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  const std::int32_t count = r.I32();
  if (count < 0) return false;
  // The subtraction is unsigned and relies on the length check above; with a length under 4 it
  // would wrap to a huge number.
  const std::size_t room = (static_cast<std::size_t>(length) - 4) / kEntryBytes;
  // The count sent is only an upper limit. A 30-byte payload that claims 5 entries has room for
  // (30 - 4) / 12 = 2, so two are read and the last 2 bytes are ignored.
  const std::size_t n = std::min(static_cast<std::size_t>(count), room);
  out->reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PropertyEntry e;
    e.type = r.U16();
    e.s = static_cast<std::int16_t>(r.U16());
    e.a = r.U32();
    e.b = r.U32();
    out->push_back(e);
  }
  return true;
}

// Reads 16 bytes: three 32-bit words and two 16-bit ones. The reads have to stay in this order,
// because each one moves the reader on. The output is untouched when the payload is refused.
bool Msg_DecodePlayerVitals(const std::uint8_t* payload, int length, MsgPlayerVitals* out) {
  if (out == nullptr || !Net_LengthFits(payload, length, 16, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->hp = r.U32();
  out->mp = r.U32();
  out->experience = r.U32();
  out->energy = r.U16();
  out->skillPoints = r.U16();
  return true;
}

// Two 32-bit words and four 16-bit ones, 16 bytes in all. Gains and new totals alternate:
// experience, skill points and shout points are the totals that Msg_OnGainNotice stores.
bool Msg_DecodeValuesNotice(const std::uint8_t* payload, int length, MsgValuesNotice* out) {
  if (out == nullptr || !Net_LengthFits(payload, length, 16, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->gain1 = r.U32();
  out->experience = r.U32();
  out->gain2 = r.U16();
  out->skillPoints = r.U16();
  out->gain3 = r.U16();
  out->shoutPoints = r.U16();
  return true;
}

// ---- handlers -------------------------------------------------------------------------------

void Msg_ApplyPropertyEntries(const std::vector<PropertyEntry>& entries, const std::uint8_t* payload, int length) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!Apply(entries, i, payload, length)) return;
}

int Msg_OnPropertyList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::vector<PropertyEntry> entries;
  // A list that cannot be decoded is dropped whole, before any entry is applied.
  if (!Msg_DecodePropertyList(payload, length, &entries)) return 0;
  Msg_ApplyPropertyEntries(entries, payload, length);
  return 0;
}

// The skill points share the own record's word at 1662 and the energy (hundredths) its word
// at 1664.
int Msg_OnOwnStats(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  MsgPlayerVitals m;
  GameState* gs = PropertyMessagesGs();
  // Decoding fills only the local m, so a refused payload or a missing game state leaves the own
  // record unchanged.
  if (!Msg_DecodePlayerVitals(payload, length, &m) || gs == nullptr) return 0;
  gs->own.hp = static_cast<std::int32_t>(m.hp);
  gs->own.mp = static_cast<std::int32_t>(m.mp);
  gs->own.exp = static_cast<std::int32_t>(m.experience);
  gs->own.rank = m.energy;
  gs->own.merit = m.skillPoints;
  // Called once, after all fields are stored, so that the ratios are not worked out from a mix of
  // old and new values.
  State_UpdateOwnRatios();
  return 0;
}

int Msg_OnHpMp(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = PropertyMessagesGs();
  // The check for 8 bytes covers both words read below, at offsets 0 and 4.
  if (!Net_LengthFits(payload, length, 8, false) || gs == nullptr) return 0;
  gs->own.hp = static_cast<std::int32_t>(LoadLe32(payload));
  gs->own.mp = static_cast<std::int32_t>(LoadLe32(payload + 4));
  State_UpdateOwnRatios();
  return 0;
}

int Msg_OnEnergy(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = PropertyMessagesGs();
  if (!Net_LengthFits(payload, length, 2, false) || gs == nullptr) return 0;
  // Writes the same word as the energy in Msg_OnOwnStats, so whichever message came last wins. The
  // ratios are not refreshed here.
  gs->own.rank = LoadLe16(payload);
  return 0;
}

int Msg_OnGainNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  MsgValuesNotice m;
  GameState* gs = PropertyMessagesGs();
  if (!Msg_DecodeValuesNotice(payload, length, &m) || gs == nullptr) return 0;
  // With no gain at all the line is left out, but the totals below are still stored.
  if (m.gain1 != 0 || m.gain2 != 0 || m.gain3 != 0) {
    std::string line = PropertyMessagesTextOf(24234);
    const std::uint32_t gains[3] = {m.gain1, m.gain2, m.gain3};
    bool first = true;
    // Gain k uses the label text 24235 + k, and zero gains are skipped. Gains of 50, 0 and 3 give
    // text 24234 followed by the first label with 50, a comma, and the third label with 3.
    for (std::int32_t k = 0; k < 3; ++k) {
      if (gains[k] == 0) continue;
      char part[128];
      Text_FormatSafe(part, sizeof part, "%s%d", {PropertyMessagesTextOf(24235 + k), gains[k]});
      if (!first) line += ", ";
      line += part;
      first = false;
    }
    ByNoticeMode(line.c_str());
  }
  // The totals come from the server and replace the old ones; the gains are for display and are
  // never added. The notice mode has no influence on this part.
  gs->own.exp = static_cast<std::int32_t>(m.experience);
  gs->own.merit = m.skillPoints;
  World_SetShoutPoints(m.shoutPoints);
  State_UpdateOwnRatios();
  return 0;
}
