// The player's item, equipment and army rules (see player_rules.h).

#include "client/world/player_rules.h"

#include <cstring>
#include <ctime>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/message.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/rules.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/announcement.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_runner.h"
#include "client/world/world_lookups.h"
#include "client/shell/upper_hooks.h"
#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_image.h"
#include "engine/sound/sound.h"

namespace {

// Answers questions about the player's force, army, soldiers, equipment, stall and jobs from the
// game state and the record tables, and adds one item message and a few window helpers. No state
// is kept here between calls, so an answer holds just until the game state changes. The equipment
// checks build on one another: World_CheckEquipToKind tests the slot and leaves the wearer's
// limits to World_CheckEquipRequirements, which World_CanEquipItem runs silently. Checks that take
// a show argument report the first failed condition in the chat when it is nonzero. The offsets
// below index the raw bytes of soldier, force, city and item entries.
constexpr std::size_t kPlayerRulesSoldierObjectAt = 37, kSoldierCardAt = 41, kSoldierCodeAt = 72;
constexpr std::size_t kForceLeaderAt = 0, kForceMusicKindAt = 26;
constexpr std::size_t kPlayerRulesCityArmyAt = 0, kPlayerRulesCityForceAt = 4;
constexpr std::size_t kItemAddLevelsAt = 71, kItemRemovedLevelsAt = 73;
constexpr std::uint16_t kItemActionMessage = 3190;


void ShowText(std::int32_t show, std::int32_t textId) {
  if (show) Win_Chat_ShowSystemMessageId(textId);
}

// The character a soldier-list entry shows: the card's character, else its own code.
std::int32_t SoldierCharacter(const std::uint8_t* soldier, bool* card) {
  // A card code without an item record counts as no card: the flag becomes false and the soldier's
  // own code is used.
  const std::int32_t cardItem = Read16(soldier + kSoldierCardAt);
  const ItemRecord* item = cardItem != 0 ? Tbl_GetItemRecord(cardItem) : nullptr;
  *card = item != nullptr;
  return item != nullptr ? item->useMagicId : Read16(soldier + kSoldierCodeAt);
}

const CharacterRecord* Known(std::int32_t code) {
  const CharacterRecord* r = Tbl_GetCharacterRecord(code);
  // A record whose code is 0 is treated as an empty table row, so callers need to test for null
  // alone.
  return r != nullptr && r->code != 0 ? r : nullptr;
}


}  // namespace

// ---- forces, cities and stages ----

std::uint8_t* World_GetPlayerCity() { return State_GetCityEntry(World_GetPlayerCityId()); }

std::int32_t World_IsHomeCityArmy() {
  const std::uint8_t* city = World_GetPlayerCity();
  // The army id must be nonzero, or a player without an army would match a city whose army field
  // is 0.
  return city != nullptr && World_GetArmyId() != 0 && Read32(city + kPlayerRulesCityArmyAt) == World_GetArmyId() &&
                 World_IsArmyLeader()
             ? 1
             : 0;
}

std::int32_t World_IsHomeCityForceLeader() {
  const std::int32_t force = World_GetPlayerForce();
  const std::uint8_t* entry = State_GetForceEntry(force);
  const std::uint8_t* city = World_GetPlayerCity();
  if (entry == nullptr || city == nullptr || city[kPlayerRulesCityForceAt] != force) return 0;
  // The force's leader must be the leader of the player's own army, but the player need not be
  // that leader: the vice leader and the officer pass the test below as well.
  if (Read32(entry + kForceLeaderAt) != World_GetArmyLeaderId()) return 0;
  const std::int32_t me = World_GetPlayerCharId();
  // A player id of 0 is refused first, because it would match any of the three posts that holds 0.
  return me != 0 && (me == World_GetArmyLeaderId() || me == World_GetArmyViceLeaderId() || me == World_GetArmyOfficerId())
             ? 1
             : 0;
}

std::int32_t World_IsForceLeader() {
  const std::uint8_t* entry = State_GetForceEntry(World_GetPlayerForce());
  return entry != nullptr && World_GetPlayerCharId() != 0 && Read32(entry + kForceLeaderAt) == World_GetPlayerCharId()
             ? 1
             : 0;
}

const char* World_GetForceName(std::int32_t force) { return Tbl_GetForceName(force, World_GetForceNameTable()); }
const char* World_GetPlayerForceName() { return World_GetForceName(World_GetPlayerForce()); }
std::uint32_t World_GetPlayerFlagColour() { return Tbl_GetCountryColor(World_GetPlayerForce()); }

const char* World_GetForceTitle(std::int32_t force) {
  // Forces 1 to 3 use texts 20793 to 20795. Other forces go by the kind byte in their entry, where
  // kind 1 gives 20796; kind 0 or a missing entry gives null, which callers must handle.
  if (force >= 1 && force <= 3) return Text_GetName(20792 + force);
  const std::uint8_t* entry = State_GetForceEntry(force);
  if (entry != nullptr && entry[kForceMusicKindAt] != 0) return Text_GetName(20795 + entry[kForceMusicKindAt]);
  return nullptr;
}

const char* World_GetForceCapitalName(std::int32_t force) {
  return World_GetStageName(Tbl_GetForceCapital(force, World_GetForceNameTable()));
}

std::int32_t World_IsForceMember(std::int32_t force) { return force > 0 && force != 4 ? 1 : 0; }

const char* World_GetStageName(std::int32_t stage) {
  const StageRecord* r = stage != 0 ? Tbl_GetStageRecord(stage) : nullptr;
  // Unlike the force title, a stage name is never null: stage 0, an unknown stage and a missing
  // text all give the empty string.
  if (r == nullptr) return "";
  const char* name = Text_GetName(r->name);
  return name != nullptr ? name : "";
}

// ---- bag classes and soldiers ----

namespace {
template <class Keep>
std::int32_t CountBagClass(Keep keep) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < 200; ++i) {
    const CarriedItem* item = World_GetBagSlot(i);
    // A slot that cannot be had ends the count with 0, not with the part counted so far. An empty
    // slot is different: its code is 0 and it is skipped.
    if (item == nullptr) return 0;
    const std::int32_t code = Read16(item->raw + carried::kCode);
    if (code == 0 || !(Tbl_GetItemType(code) & 0x2000u)) continue;
    n += keep(*item) ? 1 : 0;
  }
  return n;
}
std::int32_t Busy(const CarriedItem& item) { return Read32(item.raw + carried::kBusy); }
}  // namespace

std::int32_t World_CountBagClassItemsAny() {
  return CountBagClass([](const CarriedItem&) { return true; });
}
std::int32_t World_CountBagClassItems() {
  // An item that is not busy but carries flag 0x80 is left out here and from the in-use count, so
  // the two need not add up to the count of any.
  return CountBagClass([](const CarriedItem& i) { return Busy(i) == 0 && !(Read16(i.raw + carried::kFlags) & 0x80); });
}
std::int32_t World_CountBagClassItemsInUse() {
  return CountBagClass([](const CarriedItem& i) { return Busy(i) != 0; });
}

std::int32_t World_SumSoldierCost() {
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < 10; ++i) {
    const std::uint8_t* s = World_GetSoldier(i);
    if (s == nullptr || Read32(s + kPlayerRulesSoldierObjectAt) == 0) continue;
    bool card = false;
    const CharacterRecord* c = Known(SoldierCharacter(s, &card));
    // A soldier whose character has no known record still takes one cell. Two soldiers of 3 cells
    // and one unknown give 7.
    sum += c != nullptr ? c->cnpcCell : 1;
  }
  return sum;
}

std::int32_t World_JobSoldierCapacity(std::int32_t job) {
  switch (job) {
    case 1: case 5: return 2;
    case 2: return 10;
    case 3: return 8;
    case 4: return 4;
    case 6: return 1;
    default: return 0;
  }
}
std::int32_t World_GetSoldierCapacity() { return World_JobSoldierCapacity(World_GetPlayerJob()); }

// ---- equipment ----

std::int32_t World_GetItemEquipKind(std::int32_t code) {
  if (code == 0) return -1;
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (r == nullptr) return -1;
  // The order decides items that carry several bits: the second type word is tested before the
  // slot masks.
  if (r->type2 & 0x200000u) return 26;
  if (r->type2 & 0x4000u) return 15;
  if (r->type2 & 0x2000u) return 16;
  // An item with this bit and an additional type other than 1 or 2 gets -1 at once; its first type
  // word is not tried.
  if (r->type2 & 0x400u) return r->additionalType == 1 ? 17 : r->additionalType == 2 ? 18 : -1;
  // When the type matches several slot masks, the lowest kind wins.
  for (std::int32_t kind = 0; kind <= 25; ++kind)
    if (Tbl_GetEquipSlotMask(kind) & r->type) return kind;
  return -1;
}

// Job 1 gives 1 and job 6 gives 32. Any other job gives 0, which shares no bit with an item's job
// limit and so fails that test.
std::int32_t World_JobMask(std::int32_t job) { return job >= 1 && job <= 6 ? 1 << (job - 1) : 0; }

std::int32_t World_CheckEquipRequirements(std::int32_t code, const CarriedItem* instance, std::int32_t show) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  const OwnCharacter* o = World_GetOwnCharacter();
  if (r == nullptr || o == nullptr) return 0;
  if (r->type & 0x800u) {
    const std::int32_t skill = o->job == 5 || o->job == 7 ? 550 : 253;
    if (World_GetLearnedSkillLevel(skill) == 0) return ShowText(show, 20447), 0;
  }
  std::int32_t needed = r->limitLevel;
  // The level limit moves with the single item: a limit of 40 with 5 added and 10 removed asks for
  // level 35. Without an instance the table's limit stands.
  if (instance != nullptr)
    needed += static_cast<std::int32_t>(instance->raw[kItemAddLevelsAt]) - Read16(instance->raw + kItemRemovedLevelsAt);
  // The order of these tests decides which reason is shown, since the first failure returns.
  if (o->level < needed) return ShowText(show, 20691), 0;
  if (!(World_JobMask(o->job) & r->limitJob)) return ShowText(show, 20692), 0;
  if (r->limitSex != 0 && r->limitSex != o->sex) return ShowText(show, 20693), 0;
  if (o->rebirthCount < r->limitRebirth) return ShowText(show, 20701), 0;
  // This order is tied to the texts: the first limit reports 20694 and the sixth 20699. Base and
  // bonus are added before the comparison.
  const std::int32_t limits[6] = {r->limitStr, r->limitInt, r->limitMind, r->limitCon, r->limitDex, r->limitLeader};
  for (std::int32_t a = 0; a < 6; ++a)
    if (o->attributeBase[a] + o->attributeBonus[a] < limits[a]) return ShowText(show, 20694 + a), 0;
  return 1;
}

std::int32_t World_CheckEquipToKind(const CarriedItem* instance, std::int32_t kind, std::int32_t show) {
  if (instance == nullptr) return 0;
  const std::int32_t code = Read16(instance->raw + carried::kCode);
  const std::uint32_t mask = Tbl_GetEquipSlotMask(kind), mask2 = Tbl_GetEquipType2Mask(kind);
  const std::int32_t hand = Tbl_GetHandOfKind(kind, code);
  // Kind 9 passes just with hand 0, and a kind whose second mask has 0x400 just with a nonzero
  // hand. Other combinations go straight to the wrong-slot text.
  if ((kind != 9 && hand != 0) || (hand == 0 && !(mask2 & 0x400u))) {
    // A failed requirement has already shown its own text, so this returns without adding the
    // wrong-slot one.
    if (!World_CheckEquipRequirements(code, instance, show)) return 0;
    if ((Tbl_GetItemType(code) & mask) || (Tbl_GetItemType2(code) & mask2)) return 1;
  }
  ShowText(show, 20700);
  return 0;
}

std::int32_t World_CanEquipItem(std::int32_t code) {
  // Items with one of these type bits or of class 4 are refused before the wearer is looked at.
  // The check after it has no instance, so levels added to or removed from a single item do not
  // count.
  if ((Tbl_GetItemType(code) & 0x282000u) || Tbl_ItemHasClass(code, 4)) return 0;
  return World_CheckEquipRequirements(code, nullptr, 0);
}

std::int32_t World_GetSkillToggle(std::int32_t skill) {
  const MagicRecord* m = Tbl_GetMagicRecord(skill);
  // -1 means the skill has no on/off state, which callers must tell apart from 0 for off.
  if (m == nullptr || !(m->type & 4u) || m->switchable == 0) return -1;
  const std::uint32_t toggles = static_cast<std::uint32_t>(World_GetToggleStates());
  switch (m->attribute) {
    case 1: return (toggles >> 4) & 1;
    // Attribute 4 is the one kept in the player flags; the other attributes here read the toggle
    // word.
    case 4: return (World_GetPlayerFlags() >> 25) & 1;
    case 8: return toggles & 1;
    case 9: return (toggles >> 1) & 1;
    case 13: return (toggles >> 2) & 1;
    case 14: return (toggles >> 3) & 1;
    default: return -1;
  }
}

// ---- stalls, distance, jobs, services ----

std::int32_t World_GetStallSlotCount() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? Tbl_GetExpandLevel(gs->learnedSkillLevels) : 0;
}
std::int32_t World_CanOpenStall() { return World_GetStallSlotCount() != 0 ? 1 : 0; }

// The game clock is the server's broken-down time the game state keeps.
std::int32_t World_IsStallPermitExpired() {
  const GameState* gs = State_GetGameState();
  const std::int32_t* t = World_GetGameTime();
  if (gs == nullptr || t == nullptr) return 0;
  std::tm clock{};
  // The fields are copied unchanged, so the clock must already count months from 0 and years from
  // 1900, as std::tm does. mktime reads them as local time, and -1 lets it work out daylight
  // saving.
  clock.tm_sec = t[0], clock.tm_min = t[1], clock.tm_hour = t[2], clock.tm_mday = t[3], clock.tm_mon = t[4],
  clock.tm_year = t[5], clock.tm_isdst = -1;
  const std::time_t now = std::mktime(&clock);
  // A permit that ends at exactly the current second is not yet expired.
  return static_cast<std::int64_t>(gs->stallPermitEnd) < static_cast<std::int64_t>(now) ? 1 : 0;
}

std::int32_t World_IsWithinDistance(std::int32_t x, std::int32_t y, std::int32_t distance) {
  const std::int64_t dx = static_cast<std::int64_t>(World_GetPlayerX()) - x;
  const std::int64_t dy = static_cast<std::int64_t>(World_GetPlayerY()) - y;
  // Comparing squares avoids a root, and the 64-bit products keep large distances from
  // overflowing. The edge counts as inside: offsets 3 and 4 with distance 5 give 25 >= 25.
  return static_cast<std::int64_t>(distance) * distance >= dx * dx + dy * dy ? 1 : 0;
}

std::int32_t World_GetJobTextId(std::int32_t job, std::int32_t variant) {
  // Variant 3 has its own run of texts, 5000302 to 5000307 for jobs 1 to 6. In the other variants
  // just jobs 1 to 4 are consecutive, from 20004. Text 1 stands for an unknown job.
  if (variant == 3) return job >= 1 && job <= 6 ? 5000301 + job : 1;
  if (job >= 1 && job <= 4) return 20003 + job;
  if (job == 5) return 5000100;
  if (job == 6) return 5000101;
  return 1;
}
const char* World_GetJobName(std::int32_t job, std::int32_t variant) {
  const char* name = Text_GetName(World_GetJobTextId(job, variant));
  return name != nullptr ? name : "";
}

std::int32_t World_GetServiceMusic(std::int32_t type) {
  switch (type) {
    case 0: case 3: case 5: case 6: case 8: case 13: return 17;
    case 1: case 2: case 4: case 7: case 11: return 18;
    case 10: return 20;
    case 14: return 54;
    default: return 0;
  }
}

const JobUpRecord* World_FindJobUpByValue(std::int32_t value) {
  // Codes are tried upwards from 1, so when several records share the value the lowest code is
  // returned.
  for (std::int32_t code = 1; code < kJobUpSlots; ++code)
    if (const JobUpRecord* r = Tbl_GetJobUpRecord(code); r != nullptr && r->dovType == value) return r;
  return nullptr;
}

std::int32_t World_CountMissionStepTexts(std::int32_t mission) {
  const MissionRecord* r = Tbl_GetMissionRecord(mission);
  if (r == nullptr) return 0;
  std::int32_t steps = 0;
  for (std::int32_t step = 1; step <= 32; ++step) {
    const std::int32_t text = r->rows[step][0];
    // A step without text is skipped and does not end the count, so the result is a number of
    // texts, not the last step's index.
    if (text != 0 && Text_GetName(text)[0] != '\0') ++steps;
  }
  return steps;
}

std::int32_t World_CheckCanFoundArmy(std::int32_t show) {
  std::int32_t reason = 5, text = 0, number = 0;
  const std::uint8_t* city = World_GetPlayerCity();
  // The first unmet condition gives the reason, 0 to 4, and 5 means that none failed. With level
  // 29 and no money the answer is 0. A missing city entry passes the city test.
  if (World_GetPlayerLevel() < 30) reason = 0, text = 20409, number = 30;
  else if (city != nullptr && city[kPlayerRulesCityForceAt] != World_GetPlayerForce()) reason = 1, text = 20410;
  else if (World_GetArmyId() != 0) reason = 2, text = 20411;
  else if (World_GetPlayerMoney() <= 99999) reason = 3, text = 20412, number = 100000;
  else if (World_GetPlayerMerit() <= 9999) reason = 4, text = 20741, number = 10000;
  if (show && text != 0) {
    char line[256];
    Text_FormatSafe(line, sizeof line, Text_GetName(text), {number});
    if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
  }
  return reason;
}

std::int32_t World_SendItemAction(std::int32_t action, std::int32_t bagSlot, std::int32_t value1, std::int32_t value2,
                                  std::int32_t value3) {
  const CarriedItem* item = World_GetBagSlot(bagSlot);
  if (item == nullptr) return 0;
  // The layout is packed: action at 0, the item's eight id bytes at 2, the slot at 10 and the
  // three values at 14, 18 and 22, 26 bytes in all. The action is cut to 16 bits.
  std::uint8_t payload[26] = {};
  const auto a = static_cast<std::uint16_t>(action);
  std::memcpy(payload, &a, 2);
  std::memcpy(payload + 2, item->raw + carried::kIdLow, 8);
  std::memcpy(payload + 10, &bagSlot, 4);
  std::memcpy(payload + 14, &value1, 4);
  std::memcpy(payload + 18, &value2, 4);
  std::memcpy(payload + 22, &value3, 4);
  return Net_SendMessage(0, 0, kItemActionMessage, payload, sizeof payload, 0) > 0 ? 1 : 0;
}

// ---- HUD helpers ----

void Hud_ClampWindowPos(SceneObject* window) {
  if (window == nullptr) return;
  const std::int32_t w = window->shape != nullptr ? window->shape->width : 0;
  const std::int32_t h = window->shape != nullptr ? window->shape->height : 0;
  const std::int32_t right = Gfx_GetScreenWidth() - 100, bottom = Gfx_GetScreenHeight() - 250;
  // A window may hang over the edge as long as 100 pixels of it stay on screen: one 300 wide can
  // go to x = -200. Without a shape its size counts as 0, so x stays at 100 or more.
  if (window->x < 100 - w) window->x = 100 - w;
  if (window->x > right) window->x = right;
  if (window->y < 100 - h) window->y = 100 - h;
  if (window->y > bottom) window->y = bottom;
}

std::int32_t Hud_FitTextLength(const char* text, std::int32_t fontClass, std::int32_t characters) {
  if (text == nullptr || characters <= 0) return 0;
  static constexpr std::int32_t kCell[3] = {10, 8, 6};
  const std::int32_t cell = fontClass >= 0 && fontClass <= 2 ? kCell[fontClass] : 10;
  const std::int32_t fit = Text_FitChars(text, fontClass, characters * cell);
  // The width allows for full cells, 20 characters of class 1 giving 160 pixels, so narrower
  // letters could let more than 20 fit; the count is capped at what was asked.
  return fit < characters ? fit : characters;
}

void Hud_CloseFeatureWindows() {
  auto open = [](std::int32_t id) { return Menu_GetInstance(id) != nullptr || Menu_Get(id) != nullptr; };
  // These tests must run before the list below closes the same windows, because they decide which
  // of windows 24, 74 and 75 go too.
  if (open(25) || open(28)) Menu_Close(24);
  if (open(26)) Menu_Close(75);
  if (open(14) || open(15)) Menu_Close(75);
  for (const std::int32_t feature : {17, 48}) {
    if (open(16)) Menu_Close(75);  // the talk NPC's window (ids 11 and 10 pick the same dialog)
    if (open(feature)) {
      Menu_Close(74);
      Menu_Close(75);
    }
  }
  if (open(39)) Menu_Close(75);
  for (const std::int32_t id : {16, 18, 20, 6, 25, 26, 27, 28, 29, 30, 38, 39, 14, 15, 17, 44, 45, 47, 48, 49, 50,
                                51, 52, 97, 63, 64, 65, 66, 67, 68, 69, 70, 82})
    Menu_Close(id);
  Menu_ClosePictureMenu();
  if (World_IsInWorldScene()) {
    const std::int32_t music = Tbl_GetStageMusic(State_GetOwnMap());
    // The music changes back just in the world scene, and not when the map's track is already the
    // current one.
    if (music >= 0 && music != Snd_GetMusicTrack()) Snd_MusicFade(3, music, nullptr);
  }
}

void World_ResetBeforeEnter() {
  // The chat, the windows' interaction records (the mall empties its storage and wish lists,
  // the stalls forget what the automatic stall kept), the query bars, the announcement and the
  // mission selection belong to the character left.
  Win_Chat_Reset();
  // The hook is called without a test, so it must be set before the first world entry.
  g_UpperHooks.resetWindowsBeforeEnter();
  Dlg_ClearQueryBars();
  Win_Announcement_ClearText();
  Menu_ResetMissionSelection();
}
