// The assistant's buffs and status remedies: the status table of data\ai_status_item.txt, the
// remedy choice for one target, and the buff steps native 515 runs.

#include "client/assistant/buffs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/assistant/combat.h"
#include "client/assistant/combat_world.h"
#include "client/assistant/engine_steps.h"
#include "client/assistant/run_state.h"
#include "client/assistant/upkeep.h"
#include "client/forms/id_sets.h"
#include "client/forms/text_files.h"
#include "client/tables/rules.h"
#include "client/windows/character/soldier_messages.h"
#include "client/world/character_table.h"
#include "client/world/property_messages.h"

using namespace assistworld;

namespace {

// Keeps buffs up and cures harmful effects on the player, the soldiers and the party by using
// items or ordering magics. The status file is parsed once into a shared table that lists the
// remedies of each status key. A settings slot is used on a target only when that table and the
// target's two flags words agree that it helps, while timed buffs go by expiry times instead. The
// periodic pass tries the player first, then the soldiers, then the party, and within one list the
// first entry used ends the search.
constexpr std::int32_t kBuffPassEvery = 120;
constexpr std::uint32_t kTimedParamKind = 'i';

struct StatusKey {
  const char* key;
  std::uint32_t bit;
  std::int32_t word;  // 0 the flags word, 1 the second flags word
};
// A row's position is also its index in g_statusTable.buffs, so rows and table entries must stay
// in step. The order decides which missing buff is looked at first.
constexpr StatusKey kBuffKeys[kAssistBuffKinds] = {
    {"ATK", 0x800000u, 0},   {"DEF", 0x400000u, 0},    {"INT", 0x2000u, 0},     {"MDE", 0x100000u, 0},
    {"ASD", 0x80000u, 0},    {"MSD", 0x40000u, 0},     {"HIT", 0x20000u, 0},    {"AVD", 0x10000u, 0},
    {"AST", 0x4000u, 0},     {"ENH", 0x40u, 0},        {"MSH", 0x80u, 0},       {"AAP", 0x80000000u, 1},
    {"AMP", 0x20000000u, 1}, {"RSP", 0x2000000u, 1},   {"RMP", 0x1000000u, 1},
};
// DEF and ATK are keys here as well as among the buffs, with other bits: DEF is 0x8 of the second
// word here but 0x400000 of the first word there. A key therefore means nothing without its harm
// flag.
constexpr StatusKey kHarmKeys[kAssistHarmKinds] = {
    {"POI", 0x1u, 0},   {"STU", 0x2u, 0},   {"WEA", 0x4u, 0},    {"SLO", 0x8u, 0},    {"NMA", 0x10u, 0},
    {"NSP", 0x20u, 0},  {"NMO", 0x1u, 1},   {"NIT", 0x2u, 1},    {"NBL", 0x4u, 1},    {"DEF", 0x8u, 1},
    {"ATK", 0x10u, 1},  {"MAG", 0x20u, 1},  {"ITE", 0x40u, 1},   {"GAH", 0x80u, 1},   {"HRO", 0x100u, 1},
    {"RSH", 0x200u, 1}, {"RGH", 0x400u, 1}, {"SLH", 0x800u, 1},  {"GLM", 0x1000u, 1},
};

AssistStatusTable g_statusTable;
std::uint32_t g_buffCallCount = 0;

// Adds one "i<n>" / "m<n>" element to the key's first empty entry; anything else leaves it empty.
void AddRemedyElement(AssistStatusKind& kind, std::string_view element) {
  // The prefix must be the very first character: in "i5001, m12" the second element starts with a
  // space and is dropped.
  if (element.empty() || (element[0] != 'i' && element[0] != 'm')) return;
  // atoi needs a terminating zero, which a view into the line does not have.
  const std::string digits(element.substr(1));
  const std::int32_t code = std::atoi(digits.c_str());
  // Covers "i0" and elements without digits, for which atoi gives 0.
  if (code == 0) return;
  // Once all 17 entries are filled the loop runs out and the element is dropped without notice.
  for (AssistRemedy& e : kind.entries) {
    if (e.kind != 0) continue;
    e.kind = element[0] == 'i' ? 1 : 2;
    e.code = code;
    return;
  }
}

void ParseStatusLine(std::string_view line) {
  if (line.empty() || line[0] == '#') return;
  const bool harm = line[0] == '~';
  if (harm) line.remove_prefix(1);
  // The key is exactly three characters, so the equals sign must stand at index 3; "ATK=" passes
  // and adds nothing.
  if (line.size() < 4 || line[3] != '=') return;
  const std::int32_t index = Assist_StatusKeyIndex(line.substr(0, 3), harm);
  if (index < 0) return;
  // A key repeated on a later line adds to the same kind and does not replace it.
  AssistStatusKind& kind = harm ? g_statusTable.harms[index] : g_statusTable.buffs[index];
  std::string_view rest = line.substr(4);
  // "i1003,m7" is cut at comma 5 into "i1003", then "m7" is left with no comma; substr with npos
  // takes it whole and the loop ends.
  while (true) {
    const std::size_t comma = rest.find(',');
    AddRemedyElement(kind, rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

// The kind test keeps an empty slot (0, 0) from matching the unfilled entries.
bool KindHas(const AssistStatusKind& kind, AssistSlot slot) {
  for (const AssistRemedy& e : kind.entries)
    if (e.kind != 0 && e.kind == slot.kind && e.code == slot.id) return true;
  return false;
}

// A target without a record reads as 0, as if it carried no effect at all; Assist_UseEntryOn then
// refuses it, so nothing is spent.
std::uint32_t FlagsWordOf(const SceneObject* o, std::int32_t word) {
  const WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(const_cast<SceneObject*>(o)) : nullptr;
  if (r == nullptr) return 0;
  return word == 0 ? r->stateFlags : r->effectWord;
}

// The soldier object of place n (1..10), or 0.
ObjectHandle SoldierHandle(std::int32_t n) {
  const std::uint8_t* entry = World_GetSoldier(n - 1);
  if (entry == nullptr) return 0;
  std::int32_t id = 0;
  // Offset 37 is not aligned for a 32-bit read, hence the copy.
  std::memcpy(&id, entry + 37, sizeof id);
  SceneObject* o = id != 0 ? World_FindCharacterObject(id) : nullptr;
  return o != nullptr ? Obj_GetHandle(o) : 0;
}

// The first list entry the remedy uses on the target.
bool TryList(const AssistSlot* list, std::int32_t count, ObjectHandle target) {
  for (std::int32_t i = 0; i < count; ++i) {
    const AssistSlot slot = list[i];
    if (slot.kind != 0 && Assist_TryStatusRemedy(slot, target) == 1) return true;
  }
  return false;
}

struct TimedRow {
  std::int32_t property;
  std::int32_t word;  // 3 optionWord3, 2 optionWord2
  std::uint32_t bit;
  std::uint32_t setKind;
};
// Properties 57 and 37 share set kind 30, so the same list entry can serve either row.
constexpr TimedRow kTimedRows[] = {
    {34, 3, 0x100000u, 28}, {35, 3, 0x200000u, 29},   {57, 3, 0x400000u, 30},
    {36, 3, 0x10000000u, 34}, {33, 3, 0x40000000u, 35}, {37, 2, 0x800u, 30},
};

// Goes through the ticked rows whose effect has run out and uses the first listed slot that
// belongs to the row's set. Neither the status table nor the flags words are consulted.
bool TimedBuffStep(ObjectHandle own) {
  const AssistSettings& s = AwSettings();
  const std::int64_t nowSeconds = static_cast<std::int64_t>(std::time(nullptr));
  for (const TimedRow& row : kTimedRows) {
    const std::uint32_t word = row.word == 3 ? s.optionWord3 : s.optionWord2;
    // Strictly earlier: an expiry of 1000 is still skipped at second 1000 and renewed from 1001.
    // An expiry of 0 counts as run out.
    if (!(word & row.bit) || !(World_GetTimedEffectExpiry(row.property) < nowSeconds)) continue;
    for (const AssistSlot slot : s.timedBuffList) {
      if (slot.kind == 0 || !ResEdit_InParamSet(row.setKind, static_cast<char>(kTimedParamKind), slot.id)) continue;
      if (Assist_UseEntryOn(slot.kind, slot.id, own, 0, 0) == 1) return true;
    }
  }
  return false;
}

}  // namespace

AssistStatusTable& Assist_StatusTable() { return g_statusTable; }

std::int32_t Assist_StatusKeyIndex(std::string_view key, bool harm) {
  const StatusKey* keys = harm ? kHarmKeys : kBuffKeys;
  const std::int32_t n = harm ? kAssistHarmKinds : kAssistBuffKinds;
  for (std::int32_t i = 0; i < n; ++i)
    if (key == keys[i].key) return i;
  return -1;
}

// For an index out of range the answer is 0 and *word stays untouched, so callers must not read it
// then.
std::uint32_t Assist_StatusBit(std::int32_t index, bool harm, std::int32_t* word) {
  const std::int32_t n = harm ? kAssistHarmKinds : kAssistBuffKinds;
  if (index < 0 || index >= n) return 0;
  const StatusKey& k = (harm ? kHarmKeys : kBuffKeys)[index];
  if (word != nullptr) *word = k.word;
  return k.bit;
}

// Adds to what the table already holds and marks it loaded, so a later Assist_LoadStatusTable will
// not read the file on top of it.
void Assist_ParseStatusText(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line too long for the data reader's line buffer counts as empty there too.
    if (line.size() <= kFormLineMax) ParseStatusLine(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  g_statusTable.loaded = true;
}

void Assist_LoadStatusTable() {
  if (g_statusTable.loaded) return;
  char* text = Form_LoadTextFile("data\\ai_status_item.txt");
  if (text != nullptr) {
    Assist_ParseStatusText(text);
    Form_FreeTextFile(text);
  }
  // Set even when the file is missing; otherwise every remedy attempt would try to open it again.
  g_statusTable.loaded = true;
}

void Assist_ForgetStatusTable() {
  g_statusTable = AssistStatusTable{};
  g_buffCallCount = 0;
}

std::uint32_t Assist_GetCharacterFlags(ObjectHandle handle) { return FlagsWordOf(Obj_FromHandle(handle), 0); }
std::uint32_t Assist_GetCharacterFlags2(ObjectHandle handle) { return FlagsWordOf(Obj_FromHandle(handle), 1); }

std::int32_t Assist_TryStatusRemedy(AssistSlot slot, ObjectHandle target) {
  Assist_LoadStatusTable();
  SceneObject* own = AwOwnObject();
  SceneObject* t = Obj_FromHandle(target);
  if (own == nullptr || t == nullptr || AwDistance(own, t) > kAssistRemedyRange) return 0;
  const std::uint32_t words[2] = {FlagsWordOf(t, 0), FlagsWordOf(t, 1)};
  for (std::int32_t i = 0; i < kAssistBuffKinds; ++i) {
    const StatusKey& k = kBuffKeys[i];
    // A buff already carried does not end the search: a remedy listed under both ATK and DEF is
    // still used when only DEF is missing.
    if (!(words[k.word] & k.bit) && KindHas(g_statusTable.buffs[i], slot))
      return Assist_UseEntryOn(slot.kind, slot.id, target, t->x, t->y);
  }
  for (std::int32_t i = 0; i < kAssistHarmKinds; ++i) {
    const StatusKey& k = kHarmKeys[i];
    if (!KindHas(g_statusTable.harms[i], slot)) continue;
    // The first kind listing the remedy decides, carried or not.
    if (!(words[k.word] & k.bit)) return 0;
    return Assist_UseEntryOn(slot.kind, slot.id, target, t->x, t->y);
  }
  return 0;
}

std::int32_t Assist_UseEntryOn(std::int32_t kind, std::int32_t code, ObjectHandle target, std::int32_t x,
                               std::int32_t y) {
  SceneObject* t = Obj_FromHandle(target);
  const WorldCharacter* r = AwRecordOf(t);
  if (t == nullptr || r == nullptr) return 0;
  // Each coordinate is filled in on its own: x 0 with y 500 means the target's x and 500.
  if (x == 0) x = t->x;
  if (y == 0) y = t->y;
  if (kind == 1) {
    if (Assist_CountItem(code, 0) <= 0) return 0;
    Assist_UseItemOn(code, r->id, x, y);
    // Says that the use was asked for, not that it took effect.
    return 1;
  }
  if (kind == 2) {
    const std::int32_t level = World_GetLearnedSkillLevel(code);
    if (level > 0 && Assist_CanCastSkill(code, level) && Assist_CastSkillAt(code, level, r->id, x, y) != 0) return 1;
  }
  return 0;
}

std::int32_t Assist_SelfBuffStep() {
  const AssistSettings& s = AwSettings();
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return 0;
  const ObjectHandle h = Obj_GetHandle(own);
  // The flag gates only the list; the timed buffs have ticks of their own and run without it.
  if ((s.buffFlags & 0x1u) && TryList(s.selfBuffList, 20, h)) return 1;
  return TimedBuffStep(h) ? 1 : 0;
}

// Counts the places whose code is not 0 and uses the slot on the player when there are fewer than
// `count`: with count 3 and two soldiers out, one more is summoned. A soldier to be stored ends
// the step first, so any summon waits for a later pass.
std::int32_t Assist_SoldierSummonStep(AssistSlot slot, std::int32_t count) {
  std::int32_t n = 0;
  for (std::int32_t place = 0; place < 10; ++place) {
    const std::uint8_t* entry = World_GetSoldier(place);
    if (entry == nullptr) continue;
    std::uint16_t code = 0, word74 = 0;
    std::int16_t strength = 0;
    std::memcpy(&code, entry + 72, 2);
    std::memcpy(&word74, entry + 74, 2);
    std::memcpy(&strength, entry + 21, 2);
    if (code == 0) continue;
    ++n;
    if (word74 == 0 || strength == 0) {
      Win_Soldier_RequestStore(place);
      return 1;
    }
  }
  SceneObject* own = AwOwnObject();
  if (n < count && own != nullptr) return Assist_UseEntryOn(slot.kind, slot.id, Obj_GetHandle(own), 0, 0);
  return 0;
}

std::int32_t Assist_SoldierBuffStep() {
  const AssistSettings& s = AwSettings();
  // A store or a summon ends the step, so the soldiers' buffs wait for a later pass.
  if ((s.buffFlags & 0x20u) && Assist_SoldierSummonStep(s.soldierSummon, s.soldierSummonCount) == 1) return 1;
  if (s.buffFlags & 0x40u) {
    for (std::int32_t n = 1; n <= 10; ++n) {
      const ObjectHandle h = SoldierHandle(n);
      if (h != 0 && TryList(s.soldierBuffList, 20, h)) return 1;
    }
  }
  if (s.optionWord2 & 0x80u) Assist_PartySoldierBuffStep();
  return 0;
}

std::int32_t Assist_PartySoldierBuffStep() {
  const AssistSettings& s = AwSettings();
  std::vector<ObjectHandle> handles;
  // The table walk keeps its position outside this function, so the handles are gathered first and
  // nothing called in the loop below can disturb it.
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) handles.push_back(h);
  for (ObjectHandle h : handles) {
    SceneObject* o = Obj_FromHandle(h);
    const WorldCharacter* r = AwRecordOf(o);
    // The record test comes first because it also covers a handle whose object is gone, which
    // AwIsDying must not be given here.
    if (r == nullptr || !Tbl_IsSoldierId(r->id) || AwIsDying(o)) continue;
    const std::string legion = AwFixedName(r->armyName, sizeof r->armyName);
    if (legion.empty() || !Assist_IsPartyMemberName(legion.c_str())) continue;
    if (TryList(s.soldierBuffList, 20, h)) return 1;
  }
  return 0;
}

// Kind n is ticked by bit n of optionWord2, so kind 3 needs 0x8. The range check keeps the shift
// valid and keeps kind 7 off bit 0x80, which switches the party soldiers' buffs.
std::int32_t Assist_PartyKindMatches(std::int32_t kind) {
  if (kind < 1 || kind > 6) return 0;
  return (AwSettings().optionWord2 & (1u << kind)) ? kind : 0;
}

std::int32_t Assist_PartyBuffStep() {
  const AssistSettings& s = AwSettings();
  if (!(s.buffFlags & 0x2u)) return 0;
  const std::int32_t count = Assist_GetPartyCount();
  for (std::int32_t n = 1; n <= count; ++n) {
    const ObjectHandle h = Assist_GetPartyMemberHandle(n);
    const WorldCharacter* r = AwRecordOf(Obj_FromHandle(h));
    // Members without a record, at 0 percent health or of an unticked kind are passed over, and
    // the next member gets the chance.
    if (r == nullptr || r->hpPercent == 0 || Assist_PartyKindMatches(r->kind) == 0) continue;
    if (TryList(s.partyBuffList, 20, h)) return 1;
  }
  return 0;
}

std::int32_t Assist_BuffTick() {
  const AssistSettings& s = AwSettings();
  AssistRuntime& run = AwRun();
  const std::uint32_t now = AwNow();
  if ((s.optionWord & 0x2u) && AwPassed(now, run.nextSoldierRestoreTime)) {
    // The next time is counted from now, not from the missed time, so a long pause leads to one
    // restore and not a burst.
    run.nextSoldierRestoreTime = now + 1000;
    Assist_RestoreSoldiers1();
  }
  if ((s.optionWord & 0x80000u) && AwPassed(now, run.nextSoldierRestore2Time)) Assist_RestoreSoldiers2();
  ++g_buffCallCount;
  if (g_buffCallCount % kBuffPassEvery != 0) return 0;
  // Short-circuit order: anything used on the player holds back the soldiers and the party until a
  // later pass.
  if (Assist_SelfBuffStep() == 0 && Assist_SoldierBuffStep() == 0) Assist_PartyBuffStep();
  // Tells that a pass ran, even if nothing was used.
  return 1;
}
