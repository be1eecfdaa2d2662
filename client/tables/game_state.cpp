// The game-state record, the world-character slots and the temporary-stage snapshot (see
// game_state.h).

#include "client/tables/game_state.h"
#include "client/tables/own_state_words.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/game_state_calls.h"
#include "client/tables/level_tables.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/zeroed_pages.h"

namespace {

// Text id shown as the own officer title when no title is stored yet or the officer code has no
// row in the officer table.
constexpr std::int32_t kNoOfficerTitle = 22482;
// The reset works on the record as raw bytes, so these offsets are built from both layouts: own
// starts at 812 and id lies 8 bytes into it. The handle, 56 bytes in, comes to 868.
constexpr std::size_t kOwnIdOffset = offsetof(GameState, own) + offsetof(WorldCharacter, id);  // 820
constexpr std::size_t kOwnHandleOffset = offsetof(GameState, own) + offsetof(WorldCharacter, objectHandle);

// All the state the functions below share. The record is replaced as a whole by
// State_MoveGameState, so its address is not stable, while the slot table stays where it was first
// allocated.
struct StateModule {
  std::unique_ptr<GameState> record;
  // The 6001 slots (10 MB): zero pages, cleared by handing back the ones used.
  plat::ZeroedPages slotPages;
  // Points into slotPages, which owns the memory; null until the pages are allocated, and the slot
  // functions then return null or 0.
  WorldCharacter* slots = nullptr;
  std::int32_t usedSlots = 0;
  // Where the search for a free slot starts. Taking a slot moves it just past that slot and
  // releasing a lower one pulls it back, so the slots below it are in use.
  std::int32_t freeHint = 1;
  // Upper half of the next slot id. It wraps from 0xFFFF to 1, skipping 0.
  std::uint16_t serial = 1;
  // Derived from the own record whenever that is set; 0 after a reset of kind 0 or 2.
  std::int32_t ownOfficerCode = 0;
  std::int32_t ownTitleTextId = 0;
  std::int32_t ownMap = 0;  // the map the own character stands on
  // Temporary stage.
  std::uint8_t tempFlags = 0;  // 1 entered, 2 leaving, 4 army block pending
  // savedId is the own character id at entry and insideId the id given for the stay;
  // State_GetCurrentCharId chooses between them by tempFlags.
  std::int32_t savedId = 0;
  std::int32_t insideId = 0;
  std::unique_ptr<GameState> snapshot;
  // An army block received ahead of State_EnterTempStage, held here because entering clears the
  // record's own army block.
  std::unique_ptr<std::uint8_t[]> pendingArmy;
};
StateModule& GameStateM() {
  static StateModule m;
  return m;
}

std::unique_ptr<GameState> NewZeroedState() { return std::make_unique<GameState>(); }

// Shared by the payload setters. A payload longer than the block is accepted and its tail ignored;
// a shorter one copies nothing, so a block is not left half updated. The setters test the record
// themselves as well, because they need it to form the block's address.
std::int32_t CopyBlock(void* block, std::size_t size, const void* payload, std::size_t length) {
  if (GameStateM().record == nullptr || payload == nullptr || length < size) return 0;
  std::memcpy(block, payload, size);
  return 1;
}

// Copies a character record over `target`, keeping the client-side bytes 56..59, 60 and 109.
void CopyKeepingClientBytes(void* target, const void* record, std::size_t size) {
  auto* t = static_cast<std::uint8_t*>(target);
  std::uint8_t kept[6];
  // Bytes 56..60 are the object handle and the facing, and 109 is the action. Losing the handle
  // would cut the character off from its scene object and make its slot look free.
  std::memcpy(kept, t + 56, 5);
  kept[5] = t[109];
  // memmove allows the incoming record to overlap the target.
  std::memmove(t, record, size);
  std::memcpy(t + 56, kept, 5);
  t[109] = kept[5];
}

// The record may be raw payload bytes at any alignment, so the id is copied out instead of being
// read through a cast pointer.
std::int32_t RecordId(const void* record) {
  std::int32_t id;
  std::memcpy(&id, static_cast<const std::uint8_t*>(record) + offsetof(WorldCharacter, id), 4);
  return id;
}

// A foreign record is ignored while the server's no-orders mode runs.
bool RefusedInWorldMessageState(const void* record) {
  const GameState* gs = GameStateM().record.get();
  return (ClientStateFlags & client_state::kWorldMessageState) != 0 && gs != nullptr &&
         RecordId(record) != gs->own.head.id;
}

// value x part / whole in 16.16 steps; 0 when part or whole is 0, value when part >= whole.
std::int32_t ScaleByRatio(std::int32_t value, std::uint32_t part, std::uint32_t whole) {
  if (part == 0 || whole == 0) return 0;
  if (part >= whole) return value;
  // The ratio is cut to 1/65536 steps and the product is cut again, so the result can fall just
  // under the exact one. For value 100, 1 of 3 gives ratio 21845 and result 33, while 1 of 100
  // gives ratio 655 and result 0. The 64-bit arithmetic keeps the shift and the product from
  // overflowing.
  const std::int64_t ratio = (static_cast<std::int64_t>(part) << 16) / whole;
  return static_cast<std::int32_t>((static_cast<std::int64_t>(value) * ratio) / 65536);
}

// Floating-point counterpart of ScaleByRatio for a value of 100, with the same limits: 0 when
// either number is 0 and 100 once part reaches whole. It keeps the fraction that the hundredths
// need.
double Percent(std::uint32_t part, std::uint32_t whole) {
  if (part == 0 || whole == 0) return 0.0;
  if (part < whole) return static_cast<double>(part) / whole * 100.0;
  return 100.0;
}

// Does nothing while the character has no scene object. Both record setters call it last, once the
// new flags and marker kind are in place.
void AttachMarkerIfFlagged(const WorldCharacter& c) {
  if ((c.stateFlags & 0x1000u) == 0) return;
  SceneObject* object = World_FindCharacterObject(c.id);
  if (object != nullptr) World_AttachStageMarker(object, c.markerKind);
}

}  // namespace

void Tbl_LoadPlayersTable(const char* path) {
  StateModule& m = GameStateM();
  m.serial = 1;
  Tbl_LoadCharacterTable(path);
  // Slots and record are created only when absent, so a repeated load keeps their contents. If the
  // page allocation fails, the record is still made and a later load tries the slots again.
  if (m.slots == nullptr && m.slotPages.Allocate(sizeof(WorldCharacter) * kCharacterSlots, plat::ZeroedPages::Use::kFront)) {
    m.slots = static_cast<WorldCharacter*>(m.slotPages.data());
    m.usedSlots = 0;
    m.freeHint = 1;
  }
  if (m.record == nullptr) m.record = NewZeroedState();
}

GameState* State_GetGameState() { return GameStateM().record.get(); }

// Does nothing before the record exists or for a kind other than 0, 1 and 2.
void State_ResetGameState(std::int32_t kind) {
  StateModule& m = GameStateM();
  if (m.record == nullptr) return;
  auto* bytes = reinterpret_cast<std::uint8_t*>(m.record.get());
  if (kind == 0) {
    // The id is set aside because the memset covers the whole record, and put back so the client
    // still knows which character is its own.
    std::int32_t id;
    std::memcpy(&id, bytes + kOwnIdOffset, 4);
    std::memset(bytes, 0, sizeof(GameState));
    std::memcpy(bytes + kOwnIdOffset, &id, 4);
  } else if (kind == 1) {
    std::memset(bytes + kOwnHandleOffset, 0, 4);
  } else if (kind == 2) {
    // Clears what lies before and after the head of the own record. The head's id, object handle
    // and appearance survive, while hp, money, level and the rest of OwnCharacter go to zero.
    const std::size_t keepFrom = offsetof(GameState, own);
    const std::size_t keepTo = keepFrom + sizeof(WorldCharacter);
    std::memset(bytes, 0, keepFrom);
    std::memset(bytes + keepTo, 0, sizeof(GameState) - keepTo);
  } else {
    return;
  }
  // Values derived from the own record must go with it. Kind 1 touches only the handle, so the
  // officer stays valid.
  if (kind == 0 || kind == 2) {
    m.ownOfficerCode = 0;
    m.ownTitleTextId = 0;
    State_ClearOwnStateWords();
  }
}

void State_MoveGameState() {
  StateModule& m = GameStateM();
  if (m.record == nullptr) return;
  // The copy is finished before the old block is freed, so the two addresses differ and every
  // pointer taken earlier dangles afterwards.
  auto fresh = std::make_unique<GameState>(*m.record);
  m.record = std::move(fresh);
}

std::int32_t State_SetSkillTables(const void* p, std::size_t n) {
  GameState* gs = GameStateM().record.get();
  // 5555 is 2003 + 3552: one payload fills skillLevels and runs on into learnedSkillLevels, which
  // must stay adjacent in the packed record.
  return gs ? CopyBlock(gs->skillLevels, 5555, p, n) : 0;
}
std::int32_t State_SetBag(const void* p, std::size_t n) {
  GameState* gs = GameStateM().record.get();
  return gs ? CopyBlock(gs->bag, sizeof(gs->bag), p, n) : 0;
}
std::int32_t State_SetBank(const void* p, std::size_t n) {
  GameState* gs = GameStateM().record.get();
  // 28708 is 4 bytes of bankedMoney plus 208 items of 138 bytes, so the copy starts at the money
  // and runs through the bank array behind it.
  return gs ? CopyBlock(&gs->bankedMoney, 28708, p, n) : 0;
}
std::int32_t State_SetSoldierBlock(const void* p, std::size_t n) {
  GameState* gs = GameStateM().record.get();
  return gs ? CopyBlock(gs->soldiers, sizeof(gs->soldiers), p, n) : 0;
}
std::int32_t State_SetMissionProgress(const void* p, std::size_t n) {
  GameState* gs = GameStateM().record.get();
  return gs ? CopyBlock(gs->quests, sizeof(gs->quests), p, n) : 0;
}
std::int32_t State_SetTroopBlock(const void* p, std::size_t n) {
  GameState* gs = GameStateM().record.get();
  return gs ? CopyBlock(gs->troops, sizeof(gs->troops), p, n) : 0;
}

std::int32_t State_GetOfficerCode(const WorldCharacter* record) {
  if (record == nullptr) return 1;
  return record->officerCode == 0 ? 1 : record->officerCode;
}

// Carries the transform of a record over to its scene object's state bits. The result is 1 only
// when a transform was applied; without an object nothing changes. It reads the handle from the
// record, so callers run it after the copy that preserves the handle.
std::int32_t State_ApplyCharacterFlags(WorldCharacter* record) {
  if (record == nullptr) return 0;
  // With a body code and no transform the object is left as it is; the clearing below is reached
  // only when both codes are 0.
  if (record->bodyCode != 0 && record->transformCode == 0) return 0;
  SceneObject* object = Obj_FromHandle(static_cast<ObjectHandle>(record->objectHandle));
  if (object == nullptr) return 0;
  if (record->transformCode == 0) {
    object->stateFlags &= ~(0x10000u | 0x20000u | 0x80000u);
    return 0;
  }
  // An object with any of bits 16..23 set keeps them, so repeated records for one transform do not
  // apply it again.
  if (object->stateFlags & 0xFF0000u) return 0;
  const std::int32_t spc = Tbl_GetCharacterSpcFlag(record->transformCode);
  if (spc < 0) return 0;
  // Table bits 1, 2 and 8 map to object bits 0x10000, 0x20000 and 0x80000. A flag value of 9, for
  // example, sets 0x90000.
  if (spc & 1) object->stateFlags |= 0x10000u;
  if (spc & 2) object->stateFlags |= 0x20000u;
  if (spc & 8) object->stateFlags |= 0x80000u;
  return 1;
}

// Replaces the own record and then refreshes everything derived from it: object flags, officer
// code and title, ratios and marker. Those steps read the stored record, so they must follow the
// copy.
std::int32_t State_SetOwnCharacter(const void* record, std::size_t length) {
  StateModule& m = GameStateM();
  GameState* gs = m.record.get();
  if (gs == nullptr || record == nullptr || length < sizeof(OwnCharacter)) return 0;
  if (RefusedInWorldMessageState(record)) return 0;
  OwnCharacter incoming;
  std::memcpy(&incoming, record, sizeof incoming);
  // Runs before the copy because it is handed both the old and the new record.
  World_OnOwnDizzy(&gs->own, &incoming);
  std::uint16_t home = incoming.homeCity;
  // The placeholder must not wipe out a known city: 500 arriving over a stored 12 keeps 12. The
  // choice is made before the copy overwrites the old value and written back after it.
  if (home == 500 && gs->own.homeCity != 500) home = gs->own.homeCity;
  CopyKeepingClientBytes(&gs->own, &incoming, sizeof(OwnCharacter));
  State_ApplyCharacterFlags(&gs->own.head);
  gs->own.homeCity = home;
  m.ownOfficerCode = State_GetOfficerCode(&gs->own.head);
  const OfficerRecord* officer = Tbl_GetOfficerRecord(m.ownOfficerCode);
  m.ownTitleTextId = officer == nullptr ? kNoOfficerTitle : officer->name;
  ItemText_ClearTipCache();
  // The payload has just overwritten the percent bytes in the head, so they are worked out again
  // from hp and mp.
  State_UpdateOwnRatios();
  AttachMarkerIfFlagged(gs->own.head);
  return 1;
}

std::int32_t State_SetCharacterRecord(WorldCharacter* slot, const void* record, std::size_t length) {
  if (slot == nullptr || record == nullptr || length < sizeof(WorldCharacter)) return 0;
  if (RefusedInWorldMessageState(record)) return 0;
  CopyKeepingClientBytes(slot, record, sizeof(WorldCharacter));
  State_ApplyCharacterFlags(slot);
  AttachMarkerIfFlagged(*slot);
  return 1;
}

// Needs calling after a change to the own hp, mp, their maxima, exp or level, since the
// percentages are stored values. A maximum or a level requirement of 0 gives 0 percent.
void State_UpdateOwnRatios() {
  GameState* gs = GameStateM().record.get();
  if (gs == nullptr) return;
  OwnCharacter& own = gs->own;
  own.head.hpPercent = static_cast<std::uint8_t>(ScaleByRatio(100, static_cast<std::uint32_t>(own.hp),
                                                              static_cast<std::uint32_t>(own.maxHp)));
  own.head.mpPercent = static_cast<std::uint8_t>(ScaleByRatio(100, static_cast<std::uint32_t>(own.mp),
                                                              static_cast<std::uint32_t>(own.maxMp)));
  const auto need = static_cast<std::uint32_t>(Tbl_GetLevelUpExp(own.level));
  const auto have = static_cast<std::uint32_t>(own.exp);
  gs->expPercent = ScaleByRatio(100, have, need) & 0xFF;
  // Percent in hundredths, cut to a whole number: 1 of 3 gives 3333 here and 33 in expPercent.
  gs->expPercent100 = static_cast<std::int32_t>(Percent(have, need) * 100.0);
  SceneObject* object = Obj_FromHandle(static_cast<ObjectHandle>(own.head.objectHandle));
  if (object != nullptr) {
    // The object's data holds the two percentages at bytes 6 and 7, the same offsets as in
    // WorldCharacter, and must follow the record.
    auto* data = reinterpret_cast<std::uint8_t*>(object->data);
    data[6] = own.head.hpPercent;
    data[7] = own.head.mpPercent;
  }
}

std::int32_t State_GetOwnOfficerCode() { return GameStateM().ownOfficerCode; }

const char* State_GetOwnOfficerTitle() {
  const std::int32_t id = GameStateM().ownTitleTextId;
  return Text_GetName(id == 0 ? kNoOfficerTitle : id);
}

// ---- world-character slots -------------------------------------------------------------

WorldCharacter* State_GetCharacterSlot(std::int32_t index) {
  StateModule& m = GameStateM();
  // Index 0 passes this check although State_TakeCharacterSlot does not hand it out.
  if (m.slots == nullptr || index < 0 || index >= kCharacterSlots) return nullptr;
  return &m.slots[static_cast<std::size_t>(index)];
}

WorldCharacter* State_FindCharacterSlot(std::int32_t id) {
  if (id == 0) return nullptr;
  // The low half of the id is the table index: 0x00020007 leads to slot 7. Neither the upper half
  // nor the slot's contents are compared, so the result may be a free slot or one since given to
  // another character.
  return State_GetCharacterSlot(static_cast<std::int32_t>(static_cast<std::uint32_t>(id) & 0xFFFFu));
}

// Returns the serial in the upper 16 bits and the index in the lower, so serial 1 and index 5 give
// 0x00010005. The result is 0 when the table is full, not allocated, or the character id is 0.
// Only the id and handle are written; other fields keep what the slot last held until
// State_SetCharacterRecord fills them.
std::int32_t State_TakeCharacterSlot(std::int32_t objectHandle, std::int32_t characterId) {
  StateModule& m = GameStateM();
  if (m.slots == nullptr || characterId == 0) return 0;
  for (std::int32_t i = std::max(m.freeHint, 1); i < kCharacterSlots; ++i) {
    WorldCharacter& slot = m.slots[static_cast<std::size_t>(i)];
    // A slot counts as free by its handle alone, so the caller must pass a non-zero one.
    if (slot.objectHandle != 0) continue;
    const std::int32_t slotId = static_cast<std::int32_t>((static_cast<std::uint32_t>(m.serial) << 16) |
                                                          static_cast<std::uint32_t>(i));
    m.serial = m.serial == 0xFFFF ? 1 : static_cast<std::uint16_t>(m.serial + 1);
    slot.id = characterId;
    slot.objectHandle = objectHandle;
    ++m.usedSlots;
    m.freeHint = i + 1;
    return slotId;
  }
  return 0;
}

// Uses only the index half of the slot id; the handle and character id must both match the slot
// instead. A late release for a slot that has changed hands, or a second release, therefore
// returns 0 and changes nothing.
std::int32_t State_ReleaseCharacterSlot(std::int32_t slotId, std::int32_t objectHandle, std::int32_t characterId) {
  StateModule& m = GameStateM();
  const std::int32_t index = static_cast<std::int32_t>(static_cast<std::uint32_t>(slotId) & 0xFFFFu);
  WorldCharacter* slot = index == 0 ? nullptr : State_GetCharacterSlot(index);
  if (slot == nullptr || slot->objectHandle != objectHandle || slot->id != characterId || objectHandle == 0) return 0;
  slot->objectHandle = 0;
  slot->id = 0;
  if (m.usedSlots > 0) --m.usedSlots;
  if (index < m.freeHint) m.freeHint = index;
  return 1;
}

void State_ClearCharacterSlots() {
  StateModule& m = GameStateM();
  if (m.slots == nullptr) return;
  // The serial is not restarted here, so slot ids given after a clear go on from the earlier ones.
  m.slotPages.Clear();
  m.usedSlots = 0;
  m.freeHint = 1;
}

std::int32_t State_CountCharacterSlots() { return GameStateM().usedSlots; }

// ---- temporary stage -------------------------------------------------------------------

void State_EnterTempStage(std::int32_t insideId) {
  StateModule& m = GameStateM();
  if (m.record == nullptr) return;
  // Only the first entry takes the snapshot. A repeated call would otherwise save the inside state
  // over the real one; its insideId is ignored too.
  if ((m.tempFlags & 1) == 0) {
    m.tempFlags |= 1;
    if (m.snapshot == nullptr) m.snapshot = std::make_unique<GameState>();
    *m.snapshot = *m.record;
    m.insideId = insideId;
    m.savedId = m.record->own.head.id;
    State_ResetGameState(2);
  }
  // Must come after the reset, which zeroes armyBlock. It stands outside the first-entry test, so
  // a block that arrives during the stay is taken over by the next call.
  if ((m.tempFlags & 4) && m.pendingArmy != nullptr) {
    std::memcpy(m.record->armyBlock, m.pendingArmy.get(), kArmyBlockBytes);
    m.pendingArmy.reset();
    m.tempFlags &= static_cast<std::uint8_t>(~4u);
    if (Menu_Get(7) != nullptr) Menu_Close(7);
  }
}

void State_MarkLeavingTempStage() {
  StateModule& m = GameStateM();
  if (m.tempFlags & 1) m.tempFlags |= 2;
}

// Restores the snapshot only when the stage was both entered and marked as leaving. Any other call
// just drops the pending army block.
void State_LeaveTempStage() {
  StateModule& m = GameStateM();
  if ((m.tempFlags & 3) == 3) {
    m.tempFlags &= static_cast<std::uint8_t>(~3u);
    if (m.snapshot != nullptr && m.record != nullptr) {
      const GameState restored = *m.snapshot;
      m.snapshot.reset();
      // The own record goes back through the own-record rule; the rest byte for byte.
      const std::int32_t handle = m.record->own.head.objectHandle;
      *m.record = restored;
      // The snapshot's handle dates from before the stay. The current one is put back first,
      // because State_SetOwnCharacter keeps the handle it finds in the record.
      m.record->own.head.objectHandle = handle;
      // Also rebuilds the officer code and title that the reset on entry had cleared. The record
      // already holds the restored id, so the foreign-record test lets it through.
      State_SetOwnCharacter(&restored.own, sizeof(OwnCharacter));
      if (SceneObject* object = Obj_FromHandle(static_cast<ObjectHandle>(handle))) {
        Shape_BindCharacter(object, &m.record->own.head, 0);
        State_ApplyCharacterFlags(&m.record->own.head);
      }
    }
  }
  m.tempFlags &= static_cast<std::uint8_t>(~4u);
  m.pendingArmy.reset();
}

// Works without a game-state record. A newer block replaces one still waiting, and it stays until
// the next enter, leave or clear.
std::int32_t State_SetPendingArmyBlock(const void* block, std::size_t length) {
  StateModule& m = GameStateM();
  if (block == nullptr || length < kArmyBlockBytes) return 0;
  if (m.pendingArmy == nullptr) m.pendingArmy = std::make_unique<std::uint8_t[]>(kArmyBlockBytes);
  std::memcpy(m.pendingArmy.get(), block, kArmyBlockBytes);
  m.tempFlags |= 4;
  return 1;
}

// Abandons the stay without restoring: the snapshot is discarded and the record keeps its present
// contents.
void State_ClearTempStage() {
  StateModule& m = GameStateM();
  m.tempFlags = 0;
  m.savedId = 0;
  m.insideId = 0;
  m.snapshot.reset();
  m.pendingArmy.reset();
}

// False again as soon as leaving is marked, even though the snapshot has not been restored yet.
std::int32_t State_InTempStage() { return (GameStateM().tempFlags & 3) == 1; }

std::int32_t State_InTempWarStage() {
  const GameState* gs = GameStateM().record.get();
  if (gs == nullptr || !State_InTempStage()) return 0;
  const std::int32_t stage = GameStateM().ownMap;
  return stage >= 3700 && stage <= 3999;
}

// Outside a stay this is the record's own id, during it the inside id, and from the leaving mark
// until the restore the id saved at entry.
std::int32_t State_GetCurrentCharId() {
  StateModule& m = GameStateM();
  if ((m.tempFlags & 1) == 0) return m.record ? m.record->own.head.id : 0;
  return (m.tempFlags & 2) ? m.savedId : m.insideId;
}

void State_SetOwnMap(std::int32_t stage) { GameStateM().ownMap = stage; }
std::int32_t State_GetOwnMap() { return GameStateM().ownMap; }
std::int32_t State_GetPlayerLevel() {
  const GameState* gs = GameStateM().record.get();
  return gs != nullptr ? gs->own.level : 0;
}

void State_FreeAllForTest() {
  // Assigning a fresh module frees the record, slot pages, snapshot and pending block through
  // their owners. The own-state words live outside the module and are cleared separately.
  GameStateM() = StateModule{};
  State_ClearOwnStateWords();
}
