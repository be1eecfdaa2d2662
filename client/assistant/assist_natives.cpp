// The assistant's script natives 500..780. Most are thin: a settings field, a game-state value or
// one routine of the assistant's engine.

#include "client/assistant/assist_natives.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "client/assistant/buffs.h"
#include "client/assistant/combat.h"
#include "client/assistant/combat_world.h"
#include "client/assistant/engine_steps.h"
#include "client/assistant/run_state.h"
#include "client/assistant/trade_lists.h"
#include "client/assistant/upkeep.h"
#include "client/net/session.h"
#include "client/tables/client_utils.h"
#include "client/shell/name_table.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/windows/trade/npc_shop.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/chat_neighbours.h"
#include "client/world/npc_talk.h"
#include "client/world/scene_runner.h"
#include "client/world/walk_grid.h"
#include "client/world/world.h"
#include "client/world/world_requests.h"
#include "client/world/world_rules.h"
#include "client/world/world_services.h"
#include "client/shell/input_state.h"
#include "client/world/presence_messages.h"
#include "client/world/property_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/character_creation.h"

using namespace assistworld;

namespace {

// Supplies the script functions numbered 500 to 780 through which the assistant's script reads
// settings and game state and gives orders. A table pairs each number with a short body that takes
// its arguments from `a` and wraps the answer as Int, Word, Text or None; longer bodies live in
// the helpers above the table. Those helpers share two stores: the settings, reached through
// NatSettings, and the run state, reached through AwRun, which holds the locked target and the
// flags kept per target. Scripts can call the numbers once Assist_RegisterNatives has run. The
// exported functions after the table work out option values, skill-set masks and outgoing chat
// lines.
constexpr std::int32_t kTextRepeatRefused = 20213;
constexpr std::int32_t kTextDirtyWord = 20646;
// Whispers go out on this channel with a receiver's name. It has no entry in kPrefixChannels,
// because a whisper is typed with a leading double quote instead.
constexpr std::int32_t kWhisperChannel = 4;
// Row 516 answers with this item while the markItem slot's kind is not 1.
constexpr std::int32_t kDefaultMarkItem = 5028;

AssistSettings& NatSettings() { return AwSettings(); }

// The slot selector: f & 0x3FFFFFFF: 0 the mode, 1 or 2 the id, 3 the extra byte.
std::int32_t NatSlotField(const AssistSlot& slot, std::uint32_t selector) {
  // The top two bits are masked off because rows 505 and 507 use them to choose the slot. In row
  // 505, 0x40000001 first picks quickUseE, and the remaining 1 then asks for its id.
  switch (selector & 0x3FFFFFFFu) {
    // Bit 0x1 wins over bit 0x2: a kind of 3 reads as 1, a kind of 2 as 2, and a kind of 4 as 0.
    case 0: return (slot.kind & 0x1u) ? 1 : (slot.kind & 0x2);
    case 1:
    case 2: return slot.id;
    case 3: return slot.extra;
    default: return 0;
  }
}

// The bound N is deduced from the settings array passed in, so the range check follows the array
// if its size changes. An index outside it gives null, which NatKindOf and NatIdOf turn into 0.
template <std::size_t N>
const AssistSlot* NatListEntry(const AssistSlot (&list)[N], std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? &list[index] : nullptr;
}
std::int32_t NatKindOf(const AssistSlot* slot) { return slot != nullptr ? slot->kind : 0; }
std::int32_t NatIdOf(const AssistSlot* slot) { return slot != nullptr ? slot->id : 0; }

// The slot of a skill set (1 or 2) when that set is in use, else null.
const AssistSlot* NatSkillSetSlot(std::int32_t set, std::int32_t n, AssistSlot* holder) {
  // A set counts as in use while Assist_IsRunning accepts its number. Each set has six slots, 0 to
  // 5.
  if (Assist_IsRunning(set) == 0 || n < 0 || n > 5) return nullptr;
  *holder = set == 1 ? NatSettings().skillSet1[n] : Assist_SkillSet2Slot(n);
  // The slot is copied into the caller's holder, so the returned pointer is good for as long as
  // that holder lives and a change to the settings does not show through it.
  return holder;
}
// Answers the slot's id when `which` is 0 and its extra byte otherwise. The 0 for a set not in use
// or a bad index looks the same to the script as a slot holding 0.
std::int32_t NatSkillSetValue(std::int32_t set, std::int32_t which, std::int32_t n) {
  AssistSlot holder{};
  const AssistSlot* slot = NatSkillSetSlot(set, n, &holder);
  if (slot == nullptr) return 0;
  return which != 0 ? slot->extra : slot->id;
}

// Reads argument i as an object handle. When the caller passes `object` it is written in every
// case, with null if nothing was found, so Native751 can test the object without looking at the
// record.
const WorldCharacter* NatCharacterOf(const NativeArgs& a, int i, SceneObject** object = nullptr) {
  SceneObject* o = Native_GetCharacterObject(a.Word(i));
  if (object != nullptr) *object = o;
  return o != nullptr ? World_GetCharacterInfo(o) : nullptr;
}

// Both values go through Assist_ScaledPoints even though one is returned, because the divisor
// depends on the pair. A script that forms a percentage should read the current value and the
// maximum together, with no change of points in between.
std::int32_t NatOwnHpOrMp(bool mp, bool wantMaximum) {
  return mp ? Assist_ScaledPoints(World_GetPlayerMp(), World_GetPlayerMaxMp(), wantMaximum)
            : Assist_ScaledPoints(World_GetPlayerHp(), World_GetPlayerMaxHp(), wantMaximum);
}

// Kind 0 returns the slot's whole kind value, or -1 when neither of its two low bits is set.
// `other` answers unknown kinds: Native511 passes 0 for areaSkillA and -1 for areaSkillB.
std::int32_t NatAreaSkillField(const AssistSlot& slot, std::int32_t kind, std::int32_t other) {
  switch (kind) {
    case 0: return (slot.kind & 0x3u) != 0 ? slot.kind : -1;
    case 1:
    case 2: return slot.id;
    case 3: return slot.extra;
    default: return other;
  }
}

std::int32_t Native511(std::int32_t type, std::int32_t kind) {
  const AssistSettings& s = NatSettings();
  switch (type) {
    // A radius of 0 stands for 100 cells. The result is in position units, not cells, because of
    // the multiplication by kAwCell.
    case 1: return (s.huntRadius != 0 ? s.huntRadius : 100) * kAwCell;
    case 2: return s.percent200000;
    case 3: return NatAreaSkillField(s.areaSkillA, kind, 0);
    // A setting of 0 switches the condition off. Otherwise the gauge must reach the setting times
    // 100 plus 100, so a setting of 1 needs 200 and a setting of 2 needs 300.
    case 4: return s.minGaugeToSkill == 0 || AwSkillGauge() >= s.minGaugeToSkill * 100 + 100 ? 1 : 0;
    case 5: return NatAreaSkillField(s.areaSkillB, kind, -1);
    case 6: return s.areaSkillBMinTargets;
    case 7: {
      // A limit of 0 means none, so the answer is yes before the MP is read at all.
      if (s.minMpPercent == 0) return 1;
      const std::int32_t maximum = NatOwnHpOrMp(true, true);
      // No MP at all: the limit cannot be met.
      if (maximum <= 0) return 0;
      // The percentage is rounded down and must exceed the limit. With a limit of 30 and a maximum
      // of 1000, 309 MP gives 30 and is refused, while 310 gives 31 and passes. The product is
      // taken in 64 bits so that multiplying by 100 cannot overflow, and the check above keeps the
      // divisor from being 0.
      return s.minMpPercent < static_cast<std::int64_t>(NatOwnHpOrMp(true, false)) * 100 / maximum ? 1 : 0;
    }
    default: return -1;
  }
}

// The tests run from top to bottom and the first match answers: 0x4000001 returns
// areaSkillAMinTargets, not value550. The long list of bits returns 0 to set them apart from
// unknown bits such as 0x2 or 0x80, which give -1.
std::int32_t Native513(std::uint32_t bit) {
  const AssistSettings& s = NatSettings();
  if (bit & 0x1u) return s.areaSkillAMinTargets;
  if (bit & (0x20000u | 0x8000000u)) return s.value67;
  if (bit & (0x4u | 0x8u | 0x10u | 0x20u | 0x40u | 0x200u | 0x400u | 0x800u | 0x1000u | 0x2000000u)) return 0;
  if (bit & 0x4000000u) return s.value550;
  if (bit & 0x80000000u) return s.revive2Mode;
  return -1;
}

// Scripts number the soldiers from 1 to 10 while World_GetSoldier counts from 0, hence n - 1. A
// number out of range, an entry with id 0 and a soldier with no object in the world all give
// handle 0.
ObjectHandle NatSoldierObjectHandle(std::int32_t n) {
  const std::uint8_t* entry = n >= 1 && n <= 10 ? World_GetSoldier(n - 1) : nullptr;
  if (entry == nullptr) return 0;
  std::int32_t id = 0;
  // The entry is a plain byte record and offset 37 is not a multiple of four, so the id is copied
  // out with memcpy rather than read through a possibly misaligned pointer.
  std::memcpy(&id, entry + 37, sizeof id);
  SceneObject* o = id != 0 ? World_FindCharacterObject(id) : nullptr;
  return o != nullptr ? Obj_GetHandle(o) : 0;
}

// Kind 0 gives the soldier's id if its strength is not 0, and kind 2 asks for a card that is not 0
// as well. Other kinds, 1 included, give the object handle and ignore both values.
std::int32_t Native603(std::int32_t n, std::int32_t kind) {
  const std::uint8_t* entry = n >= 1 && n <= 10 ? World_GetSoldier(n - 1) : nullptr;
  if (entry == nullptr) return 0;
  std::int32_t id = 0;
  std::uint16_t strength = 0, card = 0;
  std::memcpy(&id, entry + 37, sizeof id);
  std::memcpy(&strength, entry + 21, sizeof strength);
  std::memcpy(&card, entry + 41, sizeof card);
  if (kind == 0) return strength != 0 ? id : 0;
  if (kind == 2) return strength != 0 && card != 0 ? id : 0;
  return static_cast<std::int32_t>(NatSoldierObjectHandle(n));
}

// The first live, shown character of the world table that `match` accepts.
template <typename Match>
ObjectHandle NatFindCharacter(Match match) {
  // The table walk takes no cursor argument, so its position is kept outside this function.
  // Collecting the handles first finishes the walk before `match` or a lookup runs, and neither
  // can then disturb it.
  std::vector<ObjectHandle> handles;
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) handles.push_back(h);
  for (ObjectHandle h : handles) {
    // The object is dereferenced after the record test, so this relies on AwRecordOf giving null
    // for a handle that no longer has an object.
    SceneObject* o = Obj_FromHandle(h);
    const WorldCharacter* r = AwRecordOf(o);
    if (r != nullptr && !(o->stateFlags & kAwObjHidden) && match(*r)) return h;
  }
  return 0;
}

// Compares byte by byte without regard to case. The casts matter because std::tolower is undefined
// for negative values, which a plain char can hold for bytes above 127.
bool NatSameNameAscii(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // The loop ends at the shorter name, so the names match if both ended there: "Abc" against
  // "abcd" compares 0 with 'd' and fails.
  return *a == *b;
}

// An id of -1 forgets the last attacker and keeps the lock, an id of 0 releases the lock, and
// other ids become the locked target. The -1 case has to be tested first, or it would be locked as
// an ordinary id.
void Native720(std::int32_t id) {
  AssistRuntime& run = AwRun();
  if (id == -1) {
    run.lastAttacker = 0;
    run.lastAttackerId = 0;
    // The per-target flags survive while Assist_IsRunning(0) reports a run, since rows 721 and 723
    // read them for the locked target.
    if (Assist_IsRunning(0) == 0) run.contestedTargets.clear();
  } else if (id != 0) {
    // Locking a target again resets its flags to 0, so bits gathered under an earlier lock do not
    // carry over.
    run.contestedTargets[id] = 0;
    run.lockedTarget = static_cast<std::uint32_t>(id);
  } else {
    // Releasing a target that was also the last attacker forgets the attacker too. The comparison
    // must come before lockedTarget is cleared below.
    if (static_cast<std::int32_t>(run.lockedTarget) == run.lastAttackerId) {
      run.lastAttacker = 0;
      run.lastAttackerId = 0;
    }
    run.lockedTarget = 0;
  }
}

// Tests one flag of the locked target and gives 0 when nothing is locked or the target has no
// entry. With `clear` the read uses the flag up: row 723 reports 0x4 once until it is set again,
// while row 721 leaves 0x1 in place.
std::int32_t NatLockedFlagTest(std::uint8_t bit, bool clear) {
  AssistRuntime& run = AwRun();
  if (run.lockedTarget == 0) return 0;
  auto it = run.contestedTargets.find(static_cast<std::int32_t>(run.lockedTarget));
  if (it == run.contestedTargets.end() || !(it->second & bit)) return 0;
  if (clear) it->second = static_cast<std::uint8_t>(it->second & ~bit);
  return 1;
}

// An id other than 0 is added to the watched targets, and 0 ends the watch for all of them at
// once.
void Native725(std::int32_t id) {
  AssistRuntime& run = AwRun();
  if (id != 0) {
    run.watchedTargets[id] = 0;
    return;
  }
  // With both options on, the contested entries stay when the watch ends; one option alone is not
  // enough.
  const bool keep = Assist_IsOptionOn(0x8u) && Assist_IsOptionOn(0x80u);
  for (const auto& [watched, unused] : run.watchedTargets) {
    // Watched targets whose 0x1 flag is unset lose their contested entry, and those with the flag
    // keep it. The erase touches contestedTargets while the loop walks watchedTargets, so the
    // loop's iterator stays valid.
    auto it = run.contestedTargets.find(watched);
    if (it != run.contestedTargets.end() && !(it->second & 0x1u) && !keep) run.contestedTargets.erase(it);
  }
  run.watchedTargets.clear();
}

// Argument 1 is the target's handle and argument 2 the magic number. A missing target, own object
// or magic record gives 0 in both modes, which in mode 1 reads the same as being in reach.
std::int32_t Native751(std::int32_t mode, const NativeArgs& a) {
  SceneObject* t = nullptr;
  NatCharacterOf(a, 1, &t);
  SceneObject* own = AwOwnObject();
  const MagicRecord* m = Tbl_GetMagicRecord(a.Int(2));
  if (t == nullptr || own == nullptr || m == nullptr) return 0;
  const std::int32_t d = AwDistance(own, t);
  // One extra cell is added to the two ranges: 5 and 2 give a reach of 8 cells, in position units.
  const std::int32_t r = (m->attackRange + m->effectRange + 1) * kAwCell;
  if (mode == 0) return m->targetSelectType != 0 || r >= d ? 1 : 0;
  // Mode 1 answers 0 when the target is in reach, otherwise the range in cells without the extra
  // one, 7 in the same example.
  if (mode == 1) return r >= d ? 0 : m->attackRange + m->effectRange;
  return 0;
}

// With type -1 this returns the open service, otherwise it returns the type if it is the one open.
// Without a talk the answer is -1.
std::int32_t Native661(std::int32_t type) {
  if (Win_NpcShop_GetTalkObject() == 0) return -1;
  const std::int32_t service = Win_NpcShop_GetServiceType();
  if (type == -1) return service;
  return type == service ? type : -1;
}

std::int32_t Native667(std::int32_t list, std::int32_t entry) {
  const AssistTradeEntry* e = (list != 0 ? Assist_SellList() : Assist_BuyList()).Entry(entry);
  return e != nullptr ? e->itemNumber : 0;
}


// The talk id is read before the talk is ended so that the script learns which one it closed. A
// value of 0 or below is passed back unchanged and nothing is ended.
std::int32_t Native713() {
  const std::int32_t talk = Win_NpcShop_GetTalkObject();
  if (talk <= 0) return talk;
  Win_NpcShop_EndTalk();
  return talk;
}

// The body is taken as variadic arguments because commas outside parentheses, as in `list =
// a.Int(0), i = a.Int(1)`, would otherwise split it into several macro arguments. The stringized
// number gives the name, such as assist_500.
#define ROW(n, ...) {n, QV_NATIVE __VA_ARGS__, "assist_" #n}

// Rows may stand in any order, since registration goes by the number in the row; 524 follows 503,
// for example. Rows 517 and 518 read quickList entries 0 to 2, while 520 and 521 add 3 to reach
// entries 3 to 5. Row 683 keeps its text in a static string because a pointer to it is returned,
// so the next successful call overwrites it. Rows 709, 710 and 752 answer a fixed 0.
const NativeRow kAssistRows[] = {
    ROW(500, { return NativeResult::Int(Assist_IsRunning(a.Int(0))); }),
    ROW(501, { return NativeResult::Int(Assist_TestRunFlags(a.Word(0))); }),
    ROW(502, { return NativeResult::Int(NatSkillSetValue(1, a.Int(0), 0)); }),
    ROW(503, { return NativeResult::Int(NatSkillSetValue(2, a.Int(0), 0)); }),
    ROW(524, { return NativeResult::Int(NatSkillSetValue(1, a.Int(0), a.Int(1))); }),
    ROW(525, { return NativeResult::Int(NatSkillSetValue(2, a.Int(0), a.Int(1))); }),
    ROW(504, {
      const AssistSettings& s = NatSettings();
      const std::int32_t k = a.Int(0);
      return NativeResult::Int(k == 0 ? s.percentA : k == 1 ? s.percentB : k == 2 ? s.percentE : s.reviveHpLimit);
    }),
    ROW(505, {
      const std::uint32_t f = a.Word(0);
      const AssistSettings& s = NatSettings();
      return NativeResult::Int(NatSlotField((f & 0x80000000u) ? s.quickUseC : (f & 0x40000000u) ? s.quickUseE : s.quickUseD, f));
    }),
    ROW(506, { return NativeResult::Int(a.Int(0) == 1 ? NatSettings().percentF : NatSettings().percentG); }),
    ROW(507, {
      const std::uint32_t f = a.Word(0);
      return NativeResult::Int(NatSlotField((f & 0x40000000u) ? NatSettings().quickUseG : NatSettings().quickUseF, f));
    }),
    ROW(508, { return NativeResult::Word(Assist_CheckSkillSets()); }),
    ROW(509, {
      Assist_StopFight();
      return NativeResult::None();
    }),
    ROW(510, { return NativeResult::Int(Assist_GetOptionParameter(a.Word(0))); }),
    ROW(511, { return NativeResult::Int(Native511(a.Int(0), a.Int(1))); }),
    ROW(512, { return NativeResult::Int(Assist_IsOptionOn3(a.Word(0))); }),
    ROW(514, {
      const AssistSettings& s = NatSettings();
      const std::int32_t list = a.Int(0), i = a.Int(1);
      const AssistSlot* e = list == 0 ? NatListEntry(s.slotListA, i) : list == 1 ? NatListEntry(s.slotListB, i)
                          : list == 2 ? NatListEntry(s.slotListC, i) : list == 3 ? NatListEntry(s.slotListD, i) : nullptr;
      return NativeResult::Int(NatIdOf(e));
    }),
    ROW(515, { return NativeResult::Int(Assist_BuffTick()); }),
    ROW(516, { return NativeResult::Int(NatSettings().markItem.kind == 1 ? NatSettings().markItem.id : kDefaultMarkItem); }),
    ROW(517, { return NativeResult::Int(a.Int(0) >= 0 && a.Int(0) <= 2 ? NatKindOf(NatListEntry(NatSettings().quickList, a.Int(0))) : 0); }),
    ROW(518, { return NativeResult::Int(a.Int(0) >= 0 && a.Int(0) <= 2 ? NatIdOf(NatListEntry(NatSettings().quickList, a.Int(0))) : 0); }),
    ROW(519, {
      const std::int32_t p = a.Int(0);
      if (p < 0 || p > 2) return NativeResult::Int(0);
      return NativeResult::Int((NatSettings().buffFlags & (0x4u << p)) ? NatSettings().quickListPercent[p] : 0);
    }),
    ROW(520, { return NativeResult::Int(a.Int(0) >= 0 && a.Int(0) <= 2 ? NatKindOf(NatListEntry(NatSettings().quickList, a.Int(0) + 3)) : 0); }),
    ROW(521, { return NativeResult::Int(a.Int(0) >= 0 && a.Int(0) <= 2 ? NatIdOf(NatListEntry(NatSettings().quickList, a.Int(0) + 3)) : 0); }),
    ROW(522, { return NativeResult::Int(NatKindOf(NatListEntry(NatSettings().slotListE, a.Int(0)))); }),
    ROW(523, { return NativeResult::Int(NatIdOf(NatListEntry(NatSettings().slotListE, a.Int(0)))); }),
    ROW(513, { return NativeResult::Int(Native513(a.Word(0))); }),
    ROW(600, { return NativeResult::Int(World_IsInWorldScene()); }),
    ROW(601, {
      const WorldCharacter* own = World_GetOwnCharacterHead();
      return NativeResult::Int(own != nullptr && AwOwnObject() != nullptr ? own->action : -1);
    }),
    ROW(602, { return NativeResult::Word(Native_ObjectHandle(AwOwnObject())); }),
    ROW(603, { return NativeResult::Int(Native603(a.Int(0), a.Int(1))); }),
    ROW(604, { return NativeResult::Int(World_GetPlayerJob()); }),
    ROW(605, { return NativeResult::Int(NatOwnHpOrMp(false, a.Int(0) != 0)); }),
    ROW(606, { return NativeResult::Int(NatOwnHpOrMp(true, a.Int(0) != 0)); }),
    ROW(607, {
      const GameState* g = State_GetGameState();
      if (g == nullptr) return NativeResult::Int(0);
      // The gauge has no maximum of its own in the record: the maximum reads as 0.
      return NativeResult::Int(a.Int(0) == 0 ? g->own.rank : 0);
    }),
    ROW(608, {
      const std::int32_t m = a.Int(0);
      return NativeResult::Int(m >= 1 && m <= 2002 ? World_GetLearnedSkillLevel(m) : 0);
    }),
    ROW(610, { return NativeResult::Int(Assist_CountTargetsWithin(a.Int(0))); }),
    ROW(611, {
      g_InputState.keys |= 0x1000000u;
      return NativeResult::Int(0x1000000);
    }),
    ROW(612, {
      const std::int32_t c = World_GetActionCountdown(AwOwnObject());
      return NativeResult::Int(c >= 2 ? c : 0);
    }),
    ROW(613, {
      const std::int32_t n = a.Int(0);
      const std::uint8_t* b = n >= 1 && n <= 10 ? World_GetSoldierFlagByte(n - 1) : nullptr;
      return NativeResult::Int(b != nullptr ? *b : 100);
    }),
    ROW(614, { return NativeResult::Int(Assist_StoreSoldierInBag(a.Int(0), a.Int(1))); }),
    ROW(615, { return NativeResult::Int(Assist_TakeStoredSoldiers(a.Int(0))); }),
    ROW(616, { return NativeResult::Int(Assist_HasStoredSoldiers()); }),
    ROW(617, {
      World_ItemGateOpen();
      return NativeResult::Int(1);
    }),
    ROW(650, {
      Assist_MoveTo(a.Int(0), a.Int(1));
      return NativeResult::None();
    }),
    ROW(651, {
      Assist_AttackOrder(a.Int(0));
      return NativeResult::None();
    }),
    ROW(652, { return NativeResult::Int(Assist_CastSkillAt(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4))); }),
    ROW(653, { return NativeResult::Int(AwEquippedWeapon() != 0 ? 1 : 0); }),
    ROW(654, {
      Msg_SendSite();
      return NativeResult::None();
    }),
    ROW(660, { return NativeResult::Int(Assist_CheckSupplies()); }),
    ROW(661, { return NativeResult::Int(Native661(a.Int(0))); }),
    ROW(662, {
      Assist_SellAll();
      return NativeResult::None();
    }),
    ROW(663, { return NativeResult::Int(Assist_NextItemToBuy(a.Int(0))); }),
    ROW(664, { return NativeResult::Int(Assist_BuyEntry(a.Int(0))); }),
    ROW(665, { return NativeResult::Int(Msg_GetPropertyValues().look2); }),
    ROW(666, { return NativeResult::Int(Assist_GetHuntMapId()); }),
    ROW(667, { return NativeResult::Int(Native667(a.Int(0), a.Int(1))); }),
    ROW(668, { return NativeResult::Text(Assist_ItemNameText(a.Int(0))); }),
    ROW(669, { return NativeResult::Int(Assist_ResolveTradeConflict()); }),
    ROW(670, {
      Assist_DropSellList();
      return NativeResult::None();
    }),
    ROW(671, {
      Assist_EquipAmmo(a.Int(0));
      return NativeResult::None();
    }),
    ROW(672, {
      Assist_LoadAmmo(a.Int(0));
      return NativeResult::None();
    }),
    ROW(673, { return NativeResult::Int(Assist_StageListedAndUnbound()); }),
    ROW(680, { return NativeResult::Word(Assist_FindTarget(a.Int(0))); }),
    ROW(681, { return NativeResult::Word(Assist_BossSightingNear(a.Int(0))); }),
    ROW(682, {
      const WorldCharacter* r = NatCharacterOf(a, 0);
      return NativeResult::Int(r != nullptr ? r->hpPercent : 0);
    }),
    ROW(683, {
      const WorldCharacter* r = NatCharacterOf(a, 0);
      static std::string name;
      if (r == nullptr) return NativeResult::Text(nullptr);
      name = AwFixedName(r->name, sizeof r->name);
      return NativeResult::Text(name.c_str());
    }),
    ROW(684, {
      const WorldCharacter* r = NatCharacterOf(a, 0);
      return NativeResult::Int(r != nullptr ? r->id : 0);
    }),
    ROW(685, { return NativeResult::Word(Assist_GetLastAttacker()); }),
    ROW(686, { return NativeResult::Word(NatCharacterOf(a, 0) != nullptr ? Assist_GetCharacterFlags(a.Word(0)) : 0); }),
    ROW(687, { return NativeResult::Int(AwRun().bossSightings.count(a.Int(0)) != 0 ? 1 : 0); }),
    ROW(688, {
      const WorldCharacter* r = NatCharacterOf(a, 0);
      return NativeResult::Int(r != nullptr ? r->bodyCode : 0);
    }),
    ROW(689, {
      const std::int32_t code = a.Int(0);
      return NativeResult::Word(NatFindCharacter([code](const WorldCharacter& r) { return r.bodyCode == code; }));
    }),
    ROW(690, {
      const std::string wanted = a.Text(0);
      return NativeResult::Word(NatFindCharacter([&wanted](const WorldCharacter& r) {
        // The record's name is a fixed-size field, so AwFixedName is given its size before the
        // C-string comparison. `wanted` can be captured by reference because the search finishes
        // inside this statement.
        return NatSameNameAscii(AwFixedName(r.name, sizeof r.name).c_str(), wanted.c_str());
      }));
    }),
    ROW(700, { return NativeResult::Int(Assist_EvalTargetWithSkill(static_cast<ObjectHandle>(a.Word(0)), a.Int(1))); }),
    ROW(701, { return NativeResult::Int(Assist_CountItem(a.Int(0), a.Int(1))); }),
    ROW(702, { return NativeResult::Int(Assist_Tick()); }),
    ROW(716, { return NativeResult::Word(Assist_GetPartyMemberHandle(a.Int(0))); }),
    ROW(703, { return NativeResult::Int(Assist_UseItemOn(a.Int(0), a.Int(1), a.Int(2), a.Int(3))); }),
    ROW(704, {
      Assist_DropItem(a.Int(0), a.Int(1));
      return NativeResult::None();
    }),
    ROW(705, {
      if (a.IsText(0)) Assist_SendChatLine(a.Text(0));
      return NativeResult::None();
    }),
    ROW(706, {
      Assist_AutoPartyInvite(a.Int(0));
      return NativeResult::None();
    }),
    ROW(707, { return NativeResult::Int(Assist_SendWhisper(a.IsText(0) ? a.Text(0) : "", a.Text(1))); }),
    ROW(708, {
      Assist_AnswerPendingQuery(a.Int(0));
      return NativeResult::None();
    }),
    ROW(709, { return NativeResult::Int(0); }),
    ROW(710, { return NativeResult::Int(0); }),
    ROW(711, { return NativeResult::Word(Path_GetCellFlags(a.Int(0) / kAwCell, a.Int(1) / kAwCell)); }),
    ROW(712, { return NativeResult::Int(World_GetSceneState().currentScene); }),
    ROW(713, { return NativeResult::Int(Native713()); }),
    ROW(714, {
      Assist_RequestRevive();
      return NativeResult::None();
    }),
    ROW(715, { return NativeResult::Text(Text_GetName(Tbl_GetStageNameId(a.Int(0)))); }),
    ROW(720, {
      Native720(a.Int(0));
      return NativeResult::None();
    }),
    ROW(721, { return NativeResult::Int(NatLockedFlagTest(0x1u, false)); }),
    ROW(722, { return NativeResult::Int(Assist_CheckLockedTarget()); }),
    ROW(723, { return NativeResult::Int(NatLockedFlagTest(0x4u, true)); }),
    ROW(724, {
      Assist_SetArea(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4));
      return NativeResult::None();
    }),
    ROW(725, {
      Native725(a.Int(0));
      return NativeResult::None();
    }),
    ROW(750, { return NativeResult::Int(Tbl_GetMagicAttackRange(a.Int(0))); }),
    ROW(751, { return NativeResult::Int(Native751(a.Int(0), a)); }),
    ROW(752, { return NativeResult::Int(0); }),
    ROW(753, { return NativeResult::Int(Assist_CanCastSkill(a.Int(0), a.Int(1))); }),
    ROW(754, { return NativeResult::Int(Assist_IsSkillCoolingDown(a.Int(0))); }),
    ROW(760, { return NativeResult::None(); }),
    ROW(770, {
      const std::int32_t id = World_GetNpcTalkRunner().npcId;
      return NativeResult::Word(id != 0 ? World_FindCharacterHandle(id) : 0);
    }),
    ROW(771, {
      Msg_SendNpcTalkAction(a.Int(0));
      return NativeResult::None();
    }),
    ROW(772, {
      Msg_SendNpcTalkOwn(1);
      return NativeResult::None();
    }),
    ROW(773, {
      Msg_SendNpcTalkValues(a.Int(0), World_GetNpcTalkValue());
      return NativeResult::None();
    }),
    ROW(780, {
      Assist_Logout();
      return NativeResult::None();
    }),
};

#undef ROW

}  // namespace

// An item whose name id is 0 gets the text with id 1 instead.
const char* Assist_ItemNameText(std::int32_t item) {
  const std::int32_t id = Tbl_GetItemNameId(item);
  return Text_GetName(id != 0 ? id : 1);
}

// The span points into the constant table above, which lives as long as the program, so callers
// may keep it.
std::span<const NativeRow> Assist_NativeRows() { return kAssistRows; }

void Assist_RegisterNatives() {
  for (const NativeRow& row : kAssistRows) Script_SetNative(row.number, row.function);
}

// Shrinks large point values so that a later multiplication by 100 stays within 32 bits. Both
// values are divided alike, which keeps their ratio apart from rounding: 50,000,000 of 250,000,000
// becomes 50,000 of 250,000.
std::int32_t Assist_ScaledPoints(std::int32_t current, std::int32_t maximum, bool wantMaximum) {
  // The tests on `current` keep a low value from being rounded down to almost nothing. The
  // returned maximum therefore depends on it: for a maximum of 300,000,000 it is 300,000 at 10,000
  // points, 3,000,000 at 5,000 points, and unchanged at 500.
  if (maximum > 214748359 && current > 9999) {
    current /= 1000;
    maximum /= 1000;
  } else if (maximum > 21474835 && current >= 1000) {
    current /= 100;
    maximum /= 100;
  }
  return wantMaximum ? maximum : current;
}

// Finds the parameter belonging to an option bit, either a byte of the settings or a constant.
// Bytes come back as 0 to 255, so the -1 for bits without a rule, such as 0x1, cannot be mistaken
// for a value.
std::int32_t Assist_GetOptionParameter(std::uint32_t bits) {
  const AssistSettings& s = NatSettings();
  // The rules address the settings by byte offset, so they depend on the exact layout of
  // AssistSettings. Moving or inserting a field ahead of a listed offset would make them read
  // another field without a compile error.
  const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&s);
  struct Rule {
    std::uint32_t bits;
    std::int32_t offset;  // -1: the constant
    std::int32_t constant;
  };
  // Order counts when several bits are passed, because the first rule sharing a bit with the
  // argument answers: 0xC0 reads offset 52 and never reaches the rule for 0x80. Some rules cover
  // several bits, such as 0x140000 for 0x40000 and 0x100000.
  static constexpr Rule kRules[] = {
      {0x40u, 52, 0},          {0x80u, 53, 0},         {0x100u, -1, 2},      {0x200u, -1, 0},
      {0x400u, -1, 2},         {0x800u, 56, 0},        {0x1000u, -1, 2},     {0x2000u, 58, 0},
      {0x4000u, -1, 2},        {0x8000u, 60, 0},       {0x10000u, -1, 2},    {0x20000u, 62, 0},
      {0x140000u, -1, 2},      {0x80000u, -1, 0},      {0x5400000u, -1, 2},  {0x8000000u, 71, 0},
      {0x10000000u, 72, 0},    {0x20000000u, 73, 0},   {0x40000000u, 54, 0}, {0x80000000u, 86, 0},
      {0x800000u, 63, 0},      {0x2000000u, 57, 0},
  };
  for (const Rule& r : kRules)
    if (bits & r.bits) return r.offset < 0 ? r.constant : raw[r.offset];
  return -1;
}

// Builds a bit mask from the two skill sets and the three quick-use slots. With neither set
// running and all three slots off, the result is 0x1 + 0x2 + 0x4 + 0x8 + 0x10 = 0x1F.
std::uint32_t Assist_CheckSkillSets() {
  const AssistSettings& s = NatSettings();
  std::uint32_t m = 1;
  const std::int32_t weapon = AwEquippedWeapon();
  auto addSet = [&](std::int32_t set) {
    for (std::int32_t n = 0; n < 6; ++n) {
      const AssistSlot slot = set == 1 ? s.skillSet1[n] : Assist_SkillSet2Slot(n);
      // Empty slots and ids without a magic record are skipped and add no bits.
      const MagicRecord* magic = slot.id > 0 ? Tbl_GetMagicRecord(slot.id) : nullptr;
      if (magic == nullptr) continue;
      // Type bit 0x2 is tested first, so a magic carrying both type bits counts as 0x2 and does
      // not set mask bit 0x1.
      if (magic->type & 0x2u) {
        // Without a weapon the top bit is set along with 0x2. Bit 0x40000000 is decided separately
        // by whether Tbl_ItemFitsMagic accepts the weapon for this magic.
        m |= weapon != 0 ? 0x2u : 0x80000002u;
        if (!Tbl_ItemFitsMagic(weapon, magic)) m |= 0x40000000u;
      } else if (magic->type & 0x1u) {
        m |= 0x1u;
      }
    }
  };
  // The starting 0x1 holds only while set 1 is not running; otherwise the mask starts from 0 and
  // the magics decide. This must stay ahead of set 2, whose bits the reset would wipe out.
  if (Assist_IsRunning(1)) {
    m = 0;
    addSet(1);
  }
  if (Assist_IsRunning(2)) addSet(2);
  else m |= 0x2u;
  // Bits 0x4 and 0x8: the quick-use slot is off or empty, or its item or magic carries the slot's
  // table flag (an item also when its use value is set: 16-bit for D, 32-bit for F).
  auto quickUseBlocked = [](std::uint32_t runBit, const AssistSlot& slot, std::uint32_t flag, bool wideUse) {
    if (Assist_TestRunFlags(runBit) == 0 || slot.kind == 0) return true;
    // A slot with kind bit 0x1 is treated as an item even if 0x2 is set too. An item without a
    // record does not count as blocked.
    if (slot.kind & 0x1u) {
      const ItemRecord* item = Tbl_GetItemRecord(slot.id);
      return item != nullptr && ((item->type & flag) != 0 || (wideUse ? item->useMagicTime != 0 : item->useMagicId != 0));
    }
    if (slot.kind & 0x2u) return (Tbl_GetMagicEffectFlags(slot.id) & flag) != 0;
    return false;
  };
  if (quickUseBlocked(0x10u, s.quickUseD, 0x20000000u, false)) m |= 0x4u;
  if (quickUseBlocked(0x20u, s.quickUseF, 0x10000000u, true)) m |= 0x8u;
  // Bit 0x10 follows its own rule for quickUseC: the slot is off or empty, its item's type equals
  // 19 as a whole value rather than as a flag, or its magic has id 19.
  if (Assist_TestRunFlags(0x8u) == 0 || s.quickUseC.kind == 0) {
    m |= 0x10u;
  } else if (s.quickUseC.kind & 0x1u) {
    const ItemRecord* item = Tbl_GetItemRecord(s.quickUseC.id);
    if (item != nullptr && item->type == 19) m |= 0x10u;
  } else if ((s.quickUseC.kind & 0x2u) && s.quickUseC.id == 19) {
    m |= 0x10u;
  }
  return m;
}

std::int32_t Assist_StageListedAndUnbound() {
  // Property 78 is a signed server value: only a positive one binds the player to the map.
  const std::int32_t bound = static_cast<std::int32_t>(World_GetMapBoundBlock().flag);
  return App_IsListedId(Msg_GetPropertyValues().look) && bound <= 0 ? 1 : 0;
}

// Sends to names of 1 to 14 bytes. A 15-byte name sends nothing and returns 14. The name must not
// be null, which is why row 707 passes an empty string when its first argument is not text.
std::int32_t Assist_SendWhisper(const char* name, const char* text) {
  const std::int32_t length = static_cast<std::int32_t>(std::strlen(name));
  if (length < 1 || length > 14) return length - 1;
  Msg_SendChatMessage(Win_Chat_ChannelFilterBit(kWhisperChannel), text, name);
  return -1;
}

// The first character decides the route: a double quote whispers, an exclamation mark plays an
// emote, and the rest goes to a chat channel. Null or empty text is ignored.
void Assist_SendChatLine(const char* text) {
  if (text == nullptr || *text == 0) return;
  // The repeat check stands before the routes split, so it holds back whispers and emotes as well
  // as channel lines.
  if (State_AllowRepeat() == 0) {
    Win_Chat_ShowSystemMessageId(kTextRepeatRefused);
    return;
  }
  if (text[0] == '"') {
    // The receiver's name runs from the quote to the first blank: "Bob hello sends hello to Bob. A
    // line without a blank is dropped with no message.
    const char* blank = std::strchr(text + 1, ' ');
    if (blank == nullptr) return;
    const std::string name(text + 1, blank);
    const char* rest = blank + 1;
    if (Text_ContainsDirtyWord(rest)) {
      Win_Chat_ShowSystemMessageId(kTextDirtyWord);
      return;
    }
    // A blank right after the quote leaves an empty name, and the line is dropped. The 14-byte
    // limit matches Assist_SendWhisper.
    if (name.empty() || name.size() > 14) return;
    Msg_SendChatMessage(Win_Chat_ChannelFilterBit(kWhisperChannel), rest, name.c_str());
    return;
  }
  if (text[0] == '!') {
    // std::atoi gives 0 when no number follows, so !hello does nothing, while !5 sends emote 5.
    // Lines starting with an exclamation mark return here and are not sent as chat.
    const std::int32_t n = std::atoi(text + 1);
    if (n >= 1 && n <= 35) Msg_SendEmote(n);
    return;
  }
  // The channel chosen in the chat window is the default. A negative one stops the line here, even
  // if it carries a prefix that would name another channel.
  std::int32_t channel = Win_Chat_GetRing().channel;
  if (channel < 0) return;
  // The two arrays are matched by index and must be changed together: @ stands second and selects
  // channel 2, & stands fourth and selects channel 5.
  static constexpr char kPrefixes[] = {'#', '@', '$', '&'};
  static constexpr std::int32_t kPrefixChannels[] = {1, 2, 3, 5};
  for (std::size_t i = 0; i < std::size(kPrefixes); ++i)
    if (text[0] == kPrefixes[i] && text[1] != 0) {
      // One prefix is removed and the loop stops, so ##hi goes to channel 1 as #hi. A lone prefix
      // character with nothing after it is kept as ordinary text on the current channel.
      channel = kPrefixChannels[i];
      ++text;
      break;
    }
  // The word check comes after the prefix is removed, so it examines exactly the text that will be
  // sent.
  if (Text_ContainsDirtyWord(text)) {
    Win_Chat_ShowSystemMessageId(kTextDirtyWord);
    return;
  }
  // Channel 5 goes to the chat room once one is joined, whether it came from the & prefix or from
  // the chat window. Otherwise the line is sent as a normal message on that channel.
  if (channel == 5 && Win_ChatRoom_IsJoined()) {
    Win_Chat_SendRoomLine(text);
    return;
  }
  Msg_SendChatMessage(Win_Chat_ChannelFilterBit(channel), text, "");
}
