// The world character table (see character_table.h).

#include "client/world/character_table.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/world/character_motion.h"
#include "client/world/character_creation.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/world_lookups.h"
#include "engine/objects/object_pool.h"

// Finds characters by id and picks the ones a skill may aim at. Adding an entry stores the object
// handle and works out the game-state slot of its record; lookups then go through IndexOf, which
// tries the last hit before the hash map. Entries don't shift, so an entry number stays valid
// until its id is removed or the table is reset. The target functions go from entry to record to
// the relation test. The record must already carry the object's handle when the character is
// added, or the entry is stored without a slot.
void World_ClearWarGates();

namespace {

struct Entry {
  std::int32_t id;
  ObjectHandle handle;
  std::int32_t slot;  // index of the game-state slot that holds the object's record (0 none)
};

// The map and the array must change together: a used entry has its id in `index` with its own
// position, and a freed one is taken out of both. The entries below `hint` are in use, so a
// removal may have to lower it.
struct CharacterTable {
  std::vector<Entry> entries;
  std::int32_t hint = 0;   // lowest index that may be free
  std::int32_t used = 0;
  std::int32_t last = 0;   // index of the last successful lookup
  std::int32_t walk = 0;   // next index of the entry walk
  std::unordered_map<std::int32_t, std::int32_t> index;  // id -> entry, so lookups stay flat
};
CharacterTable& T() {
  static CharacterTable t;
  return t;
}

constexpr std::size_t kGrowStep = 100;


// The slot whose record the object shows; taken once when the entry is stored.
std::int32_t SlotOfObject(ObjectHandle handle) {
  if (handle == 0) return 0;
  // A bound character object knows its slot; anything else is looked for.
  if (const CharacterFields* f = World_GetCharacterFields(Obj_FromHandle(handle)); f != nullptr && f->slotId != 0) {
    // The low 16 bits are the slot index: a slotId of 0x00030012 gives slot 18. The slot is
    // accepted only if it still holds this handle; otherwise the search below decides.
    const std::int32_t index = f->slotId & 0xFFFF;
    const WorldCharacter* slot = State_GetCharacterSlot(index);
    if (slot != nullptr && static_cast<ObjectHandle>(slot->objectHandle) == handle) return index;
  }
  // Slot 0 means no record in an Entry, so the search starts at 1. Keeping the result in the entry
  // spares later target checks this search.
  for (std::int32_t i = 1; i < kCharacterSlots; ++i) {
    const WorldCharacter* slot = State_GetCharacterSlot(i);
    if (slot == nullptr) return 0;
    if (static_cast<ObjectHandle>(slot->objectHandle) == handle) return i;
  }
  return 0;
}

// The slot number is fixed when the entry is stored, but the slot may pass to another object
// later. Comparing handles turns such a stale slot into null instead of the record of a different
// character.
const WorldCharacter* CharacterTableRecordOf(const Entry& e) {
  const WorldCharacter* record = e.slot > 0 ? State_GetCharacterSlot(e.slot) : nullptr;
  return record != nullptr && static_cast<ObjectHandle>(record->objectHandle) == e.handle ? record : nullptr;
}

std::int32_t IndexOf(std::int32_t id) {
  if (id == 0) return -1;
  CharacterTable& t = T();
  // The last position may be stale after a removal, or the place may hold another character by
  // now. Comparing the stored id makes that harmless: a freed entry has id 0, which was turned
  // away above.
  if (static_cast<std::size_t>(t.last) < t.entries.size() && t.entries[static_cast<std::size_t>(t.last)].id == id)
    return t.last;
  const auto it = t.index.find(id);
  return it == t.index.end() ? -1 : it->second;
}

// Declared here and defined at the end of the file in the same unnamed namespace, so the entry
// form and World_CanTargetWithMagic share one test.
std::int32_t CanTarget(const WorldCharacter* target, std::int32_t skill);
std::int32_t CanTarget(const Entry& e, std::int32_t skill) { return CanTarget(CharacterTableRecordOf(e), skill); }

}  // namespace

void World_AddCharacterToTable(ObjectHandle handle, std::int32_t id) {
  CharacterTable& t = T();
  if (const std::int32_t at = IndexOf(id); at >= 0) {
    Entry& e = t.entries[static_cast<std::size_t>(at)];
    // The same handle added again must not destroy the object it still names; only a different old
    // object goes.
    if (e.handle != handle)
      if (SceneObject* old = Obj_FromHandle(e.handle)) Obj_DestroyLinked(old, 0);
    e.handle = handle;
    e.slot = SlotOfObject(handle);
    return;
  }
  if (t.entries.empty()) t.entries.assign(kGrowStep, Entry{0, 0, 0});
  if (static_cast<std::size_t>(t.hint) >= t.entries.size()) t.entries.resize(t.entries.size() + kGrowStep, Entry{0, 0, 0});
  t.entries[static_cast<std::size_t>(t.hint)] = Entry{id, handle, SlotOfObject(handle)};
  t.index[id] = t.hint;
  ++t.used;
  // Moves the hint over entries in use. After a removal at 3 in a table filled up to 9, the hint
  // is 3; the next add fills 3 and the loop runs on to 10.
  while (static_cast<std::size_t>(t.hint) < t.entries.size() && t.entries[static_cast<std::size_t>(t.hint)].id != 0)
    ++t.hint;
  // Growing ahead keeps the hint on a free entry: when the hundredth entry is filled, the hint
  // becomes 100 and the array grows to 200.
  if (static_cast<std::size_t>(t.hint) >= t.entries.size()) t.entries.resize(t.entries.size() + kGrowStep, Entry{0, 0, 0});
}

ObjectHandle World_FindCharacterHandle(std::int32_t id) {
  const std::int32_t at = IndexOf(id);
  if (at < 0) return 0;
  T().last = at;
  const ObjectHandle handle = T().entries[static_cast<std::size_t>(at)].handle;
  const SceneObject* object = Obj_FromHandle(handle);
  if (object == nullptr) return 0;
  if (World_GetUnitState(object) == kCharStateDead && !IsPlayerId(id)) return 0;
  return handle;
}

ObjectHandle World_FindOwnHandle(std::int32_t id) {
  return id != 0 && id == World_GetPlayerId() ? World_GetPlayerHandle() : 0;
}

// The table's object, else the player's own object for the player's id.
SceneObject* World_FindCharacterObject(std::int32_t id) {
  // A dead non-player gives no handle here although its entry remains; World_GetTableHandle still
  // finds it.
  if (SceneObject* object = Obj_FromHandle(World_FindCharacterHandle(id))) return object;
  return Obj_FromHandle(World_FindOwnHandle(id));
}

void World_RemoveCharacterFromTable(std::int32_t id) {
  const std::int32_t at = IndexOf(id);
  if (at < 0) return;
  CharacterTable& t = T();
  // Only the entry is freed; the scene object is left alone, unlike on an add that replaces a
  // handle.
  t.entries[static_cast<std::size_t>(at)] = Entry{0, 0, 0};
  t.index.erase(id);
  --t.used;
  t.hint = std::min(t.hint, at);
}

std::int32_t World_FindTableEntry(std::int32_t id) { return IndexOf(id); }

ObjectHandle World_GetTableHandle(std::int32_t id) {
  const std::int32_t at = IndexOf(id);
  return at < 0 ? 0 : T().entries[static_cast<std::size_t>(at)].handle;
}

ObjectHandle World_FirstTableHandle() {
  T().walk = 0;
  return World_NextTableHandle();
}

ObjectHandle World_NextTableHandle() {
  CharacterTable& t = T();
  while (static_cast<std::size_t>(t.walk) < t.entries.size()) {
    // The position moves on before the return, so the next call starts behind this entry. Removing
    // the entry just returned doesn't disturb the walk, since nothing shifts; a character added
    // into an earlier free place is not visited.
    const Entry& e = t.entries[static_cast<std::size_t>(t.walk++)];
    if (e.id != 0) return e.handle;
  }
  return 0;
}

void World_ResetCharacterTable() {
  CharacterTable& t = T();
  std::fill(t.entries.begin(), t.entries.end(), Entry{0, 0, 0});
  t.index.clear();
  t.hint = t.used = t.last = t.walk = 0;
  CastOrder& orders = World_GetCastOrder();
  orders.walkX = orders.walkY = -1;
  orders.pendingAttack = orders.pendingCastTarget = orders.pendingSkill = orders.pendingLevel = 0;
  orders.repeatSkill = orders.repeatLevel = orders.repeatTarget = 0;
  // The running attack or cast would otherwise aim at a character of the scene just left.
  orders.activeAttackTarget = orders.activeCastTarget = orders.activeSkill = orders.activeLevel = 0;
  orders.activeCastX = orders.activeCastY = orders.activeModifier = 0;
  orders.pendingServerAction = 0;
  World_ClearEmptyCharacterInfo();
  World_ClearWarGates();
  if (GameState* state = State_GetGameState()) {
    const std::uint32_t warFlags = 0x80000000u;
    std::memcpy(reinterpret_cast<std::uint8_t*>(state) + 115667, &warFlags, sizeof warFlags);
  }
}

std::int32_t World_GetCharacterTableCapacity() { return static_cast<std::int32_t>(T().entries.size()); }
std::int32_t World_GetCharacterTableCount() { return T().used; }

std::int32_t World_ListTargets(std::int32_t* ids, char (*names)[15], std::int32_t max, std::int32_t skill,
                               std::int32_t type) {
  struct Candidate {
    std::int32_t id;
    ObjectHandle handle;
    std::int32_t distance;
    const WorldCharacter* record;
  };
  if (ids == nullptr || names == nullptr || max <= 0) return 0;
  std::vector<Candidate> first, second;
  first.reserve(64);
  second.reserve(64);
  const SceneObject* own = Obj_FromHandle(World_GetPlayerHandle());
  const std::int32_t ownX = own ? own->x : 0, ownY = own ? own->y : 0;
  for (const Entry& e : T().entries) {
    if (e.id == 0) continue;
    SceneObject* object = Obj_FromHandle(e.handle);
    if (object == nullptr || !CanTarget(e, skill)) continue;
    const WorldCharacter* c = CharacterTableRecordOf(e);
    // The relation test above also runs for an entry without a record, so this check is what
    // protects the reads of c below.
    if (c == nullptr) continue;
    // Shifting by 6 divides by 64 before squaring, which keeps the squares small. Offsets of 640
    // and -128 become 10 and -2, and the stored distance is 100 + 4 = 104, a squared value that
    // serves only for ordering.
    const std::int32_t dx = (ownX - object->x) >> 6, dy = (ownY - object->y) >> 6;
    const Candidate candidate{e.id, e.handle, dx * dx + dy * dy, c};
    // More qualifying characters than a work list holds are left out.
    if (type == 1 && !IsPlayerId(e.id) && c->officerCode > 1) {
      if (static_cast<std::int32_t>(first.size()) < kTargetWorkListMax) first.push_back(candidate);
    } else if (type == 2 && IsPlayerId(e.id) && c->hpPercent != 0) {
      if (static_cast<std::int32_t>(second.size()) < kTargetWorkListMax) second.push_back(candidate);
    }
  }
  auto nearer = [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; };
  // `type` is the same for the whole loop, so at most one of the lists has content. The stable
  // sort leaves characters at equal distance in table order.
  std::stable_sort(first.begin(), first.end(), nearer);
  std::stable_sort(second.begin(), second.end(), nearer);
  std::int32_t written = 0;
  auto write = [&](const std::vector<Candidate>& list) {
    for (const Candidate& c : list) {
      if (written >= max) return;
      if (Obj_FromHandle(c.handle) == nullptr) continue;
      ids[written] = c.id;
      std::memcpy(names[written], c.record->name, sizeof names[written]);
      ++written;
    }
  };
  write(first);
  write(second);
  if (written == 0) {
    ids[0] = 0;
    std::memset(names[0], 0, sizeof names[0]);
  }
  return written;
}

std::int32_t World_CanTargetWithMagic(std::int32_t id, std::int32_t skill) {
  const std::int32_t at = IndexOf(id);
  if (at >= 0) return CanTarget(T().entries[static_cast<std::size_t>(at)], skill);
  // The player's own character is not in the table: a skill on oneself asks about the own record.
  const GameState* state = State_GetGameState();
  return state != nullptr && id != 0 && id == state->own.head.id ? CanTarget(&state->own.head, skill) : 0;
}

namespace {
// A skill whose effects carry values (bit 31 of its effect kinds) asks for the relation of its
// "target_type"; every other skill, and no skill, asks whether the character may be attacked.
std::int32_t CanTarget(const WorldCharacter* target, std::int32_t skill) {
  const MagicRecord* magic = skill != 0 ? Tbl_GetMagicRecord(skill) : nullptr;
  const bool valued = magic != nullptr && (magic->effect.kinds & 0x80000000u) != 0;
  const std::int32_t targetType = valued ? magic->targetType : 0;
  // Without a game state the test still runs, with mode and option 0 and no own record.
  const GameState* state = State_GetGameState();
  std::int32_t mode = 0, option = 0;
  if (state != nullptr) {
    mode = state->warSwitch;
    std::memcpy(&option, reinterpret_cast<const std::uint8_t*>(state) + 115663, sizeof option);
  }
  // The player's own record lives in the game state; the own character never enters this table.
  const WorldCharacter* ownRecord = state != nullptr ? &state->own.head : nullptr;
  return Tbl_CheckRelation(ownRecord, target, targetType, mode, option, World_GetStageCode());
}
}  // namespace
