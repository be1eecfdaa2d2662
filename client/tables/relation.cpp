// The relation test (see relation.h).

#include "client/tables/relation.h"

#include <cstring>

#include "client/tables/game_state.h"
#include "client/tables/record_accessors.h"
#include "client/tables/rules.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"

namespace {

// Tbl_CheckRelation refuses the hopeless cases, gathers both characters and the stage's data into
// one Terms, and picks the test for the requested kind. Hostile, Friendly and Command are ladders
// in which the first rule that matches decides: monsters, then stage mode, then the force-pk flag,
// then sides. Moving a test therefore changes answers. Hostile and Friendly are not opposites; a
// monster outside war gets 0 from both.
constexpr std::uint32_t kMonsterFirst = 0x10000000u;
constexpr std::uint32_t kMonsterSecond = 0x20000000u;
// Tested on the target only; an actor carrying these bits gets no special handling here.
constexpr std::uint32_t kMonsterBits = kMonsterFirst | kMonsterSecond;
constexpr std::uint32_t kFlagHostileAll = 0x1000000u;
constexpr std::uint32_t kFlagPkOnly = 0x8000u;
constexpr std::uint32_t kFlagSameSideHostile = 0x40000000u;

// Holds references to the caller's records, so it must not outlive the call. The defaults describe
// a stage without a record: mode 0, no flags.
struct Terms {
  const WorldCharacter& a;
  const WorldCharacter& t;
  std::int32_t stageMode = 0;
  std::uint32_t stageFlags = 0;
  const StageRecord* stage = nullptr;
  std::int32_t stageCode = 0;
  // Taken from the low two bits of the mode, except on stages of mode 5, where relationSide of the
  // game state replaces it.
  bool pk = false;

  // Two separate records that both have id 0 are not taken for the same character.
  bool sameRecord() const { return &a == &t || (a.id != 0 && a.id == t.id); }
  bool sameSide() const { return a.side == t.side; }
  bool monster() const { return (t.stateFlags & kMonsterBits) != 0; }
  bool war() const { return stageMode == 1; }
  bool forcePk() const { return (stageFlags & kStageForcePk) != 0; }
  bool eitherHostileAll() const { return ((a.stateFlags | t.stateFlags) & kFlagHostileAll) != 0; }
  // 0 when the actor is no soldier, so callers check for nonzero before comparing it with another
  // owner.
  std::int32_t actorOwner() const { return Tbl_GetSoldierOwnerId(a.id); }
  std::int32_t targetOwner() const { return Tbl_GetSoldierOwnerId(t.id); }
  bool targetSoldier() const { return Tbl_IsSoldierId(t.id) != 0; }
  // The target is a soldier of the actor or of the actor's owner, or the actor is a soldier of
  // the target.
  bool sameOwnerGroup() const {
    // Soldier indexes 61 to 70 all have owner 7, so they match player 7 and one another.
    if (targetSoldier()) {
      const std::int32_t owner = targetOwner();
      return owner == a.id || (actorOwner() != 0 && owner == actorOwner());
    }
    return Tbl_IsSoldierId(a.id) && actorOwner() == t.id;
  }
  bool bothInZone() const { return Tbl_InPkZone(a.x, stage) && Tbl_InPkZone(t.x, stage); }
  bool eitherInZone() const { return Tbl_InPkZone(a.x, stage) || Tbl_InPkZone(t.x, stage); }
  // Army 0 means none; two characters without an army do not share one.
  bool sharedArmy() const { return a.armyId != 0 && a.armyId == t.armyId; }
};

// Depends on the party switch, unlike ListedInParty below.
bool InParty(std::int32_t id) { return id != 0 && State_GetPartyIndex(id) != 0; }

// A player id listed among the ten party entries, whatever the party switch.
bool ListedInParty(std::int32_t id) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || id == 0 || !Tbl_IsPlayerId(id)) return false;
  for (const auto& member : gs->party) {
    std::int32_t memberId;
    // Copied bytewise because an entry need not be aligned for a 32-bit read. Id 0 was refused
    // above, so an entry holding 0 cannot match.
    std::memcpy(&memberId, member, sizeof memberId);
    if (memberId == id) return true;
  }
  return false;
}

std::int32_t Hostile(const Terms& s, std::int32_t mode, std::int32_t option) {
  const WorldCharacter& a = s.a;
  const WorldCharacter& t = s.t;
  if (s.sameRecord()) return 0;
  if (s.monster()) {
    // Monsters are attackable only in war with pk on. The first kind then goes by side alone. The
    // second is spared by option 1, and on the actor's own side it needs its flag and a stage
    // outside 3700..3999.
    if (!(s.war() && s.pk)) return 0;
    if (t.stateFlags & kMonsterFirst) return s.sameSide() ? 0 : 1;
    if (option == 1) return 0;
    if (!s.sameSide()) return 1;
    if (s.stageCode >= 3700 && s.stageCode <= 3999) return 0;
    return (t.stateFlags & kFlagSameSideHostile) ? 1 : 0;
  }
  // Actors of force 5 or 6 are settled here, so stage modes never reach them. Against another
  // side, force 1 gives 1, while force 6 gives 1 only with the hostile-all flag.
  if (a.force == 5 || a.force == 6)
    return !s.sameSide() && ((t.stateFlags & kFlagHostileAll) || Tbl_IsCombatKind(t.force, 0)) ? 1 : 0;
  if (const GameState* gs = State_GetGameState(); gs != nullptr && gs->hostileArmy != 0 && gs->hostileStage != 0 &&
                                                  t.armyId == gs->hostileArmy) {
    // Can only say yes, and does so before sides are compared; any mismatch falls through to the
    // stage rules.
    if (gs->hostileStage == s.stageCode && s.stageMode != 5) return 1;
  }
  switch (s.stageMode) {
    // Sides do not count in this mode. A soldier is judged by its owner, and party members and the
    // actor's own owner are spared.
    case 2: {
      if (t.force == 6 || !s.bothInZone()) return 0;
      if (s.targetSoldier()) {
        const std::int32_t owner = s.targetOwner();
        return owner != a.id && owner != s.actorOwner() && !InParty(owner) ? 1 : 0;
      }
      return !InParty(t.id) && !(s.actorOwner() != 0 && s.actorOwner() == t.id) ? 1 : 0;
    }
    case 5:
      // For mode 5 the zone test comes down to the stage's pk range, since Tbl_InPkZoneByKind
      // answers 0 for that mode outside it.
      return s.pk && !s.sameSide() && Tbl_InPkZoneByKind(a.x, s.stage) && Tbl_InPkZoneByKind(t.x, s.stage) ? 1 : 0;
    case 3:
      if (t.force == 6 || s.sharedArmy() || !s.bothInZone()) return 0;
      return s.sameOwnerGroup() ? 0 : 1;
    default:
      break;
  }
  if (s.forcePk()) {
    if (t.force == 6 || s.sameOwnerGroup()) return 0;
    // Makes even the same side hostile; without bit 31 or the flag, the ordinary side rules below
    // still apply.
    if ((static_cast<std::uint32_t>(mode) & 0x80000000u) || s.eitherHostileAll()) return 1;
  }
  if (s.sameSide()) return 0;
  if (t.stateFlags & kFlagPkOnly) return s.pk ? 1 : 0;
  // Between different sides with pk off, force 1 against force 2 gives 0, but force 1 against
  // force 5 gives 1.
  return (s.pk && s.war()) || !Tbl_IsCombatKind(a.force, 0) || !Tbl_IsCombatKind(t.force, 1) ? 1 : 0;
}

std::int32_t Friendly(const Terms& s) {
  const WorldCharacter& a = s.a;
  const WorldCharacter& t = s.t;
  if (s.sameRecord()) return 1;
  if (s.monster()) return 0;
  if (a.force != 5) {
    switch (s.stageMode) {
      case 2: {
        if (t.force == 6) return 1;
        const std::int32_t who = s.targetSoldier() ? s.targetOwner() : t.id;
        // One of the two inside the zone is enough to refuse help, while Hostile needs both
        // inside. A stranger can thus be neither friendly nor hostile.
        if (who != a.id && !InParty(who) && s.eitherInZone()) return 0;
        break;
      }
      case 5:
        return s.sameSide() ? 1 : 0;
      case 3:
        return t.force == 6 || s.sharedArmy() || s.sameOwnerGroup() ? 1 : 0;
      default:
        if (s.forcePk()) {
          if (s.sameOwnerGroup()) return 1;
          if (s.eitherHostileAll()) return 0;
        }
        break;
    }
  }
  if (s.sameSide()) return 1;
  // An actor of force 5 helps another side only when the target's force is 0 or 5. For other
  // actors, pk in war ends help across sides.
  if (a.force == 5 || (s.pk && s.war())) return a.force == 5 && !Tbl_IsCombatKind(t.force, 1) ? 1 : 0;
  // Across sides, force 1 may help force 2 but not an unflagged force 5.
  return !Tbl_IsCombatKind(a.force, 0) || (t.stateFlags & kFlagPkOnly) || Tbl_IsCombatKind(t.force, 1) ? 1 : 0;
}

std::int32_t Command(const Terms& s) {
  const WorldCharacter& a = s.a;
  if (s.monster() || !s.targetSoldier()) return 0;
  const std::int32_t owner = s.targetOwner();
  if (a.force != 5) {
    switch (s.stageMode) {
      case 2:
        // Mode 2 also lets party members command each other's soldiers; mode 3 below accepts the
        // owner alone.
        return owner == a.id || InParty(owner) ? 1 : 0;
      case 5:
        return s.sameSide() ? 1 : 0;
      case 3:
        return owner == a.id ? 1 : 0;
      default:
        break;
    }
  }
  if (s.forcePk()) {
    if (owner == a.id || (s.actorOwner() != 0 && owner == s.actorOwner())) return 1;
    if (s.eitherHostileAll()) return 0;
  }
  // Otherwise a soldier obeys, unless it is on another side in war with pk on.
  return s.pk && s.war() && !s.sameSide() ? 0 : 1;
}

}  // namespace

std::int32_t Tbl_InPkZoneByKind(std::int32_t x, const StageRecord* stage) {
  if (stage == nullptr) return 0;
  // A hit in the range settles it, but a miss does not: the stage mode still decides.
  // Tbl_InPkZone, in contrast, stops at the range.
  if (stage->pkLeft < stage->pkRight && x >= stage->pkLeft && x <= stage->pkRight) return 1;
  switch (stage->stageMode) {
    case 1:
    case 3:
      // Tiles are 64 wide, so this spans 50 * 64 to 950 * 64.
      return x >= 3200 && x <= 60800 ? 1 : 0;
    case 2:
    case 10:
    case 20:
      return 1;
    case 4:
    case 5:
      return 0;
    default: {
      // The ground between the two sides' reborn areas of the stage's history battle.
      const HistoryBattleRecord* h = Tbl_GetHistoryOfMap(stage->code);
      if (h == nullptr || h->leftCountry == 0 || h->rightCountry == 0) return 0;
      // With a left value of 10 and a right value of 90, the ground runs from 768 to 5888.
      return x >= (h->leftRebornArea[2] + 2) * 64 && x <= (h->rightRebornArea[0] + 2) * 64 ? 1 : 0;
    }
  }
}

std::int32_t Tbl_CheckRelation(const WorldCharacter* actor, const WorldCharacter* target, std::int32_t kind,
                               std::int32_t mode, std::int32_t option, std::int32_t stage) {
  // An exempt target refuses every kind, the self test included.
  if (kind == kRelationNever || actor == nullptr || target == nullptr || Tbl_IsExemptCharacter(target)) return 0;
  Terms s{*actor, *target};
  s.stageCode = stage;
  s.stage = Tbl_GetStageRecord(stage);
  if (s.stage != nullptr) {
    s.stageMode = s.stage->stageMode;
    s.stageFlags = s.stage->flags;
  }
  s.pk = (mode & 3) != 0;
  const GameState* gs = State_GetGameState();
  if (s.stageMode == 5) {
    // On such a stage an actor without a marker gets 0 for every kind, not just the hostile one.
    if (actor->markerKind == 0) return 0;
    s.pk = gs != nullptr && gs->relationSide != 0;
  }
  switch (kind) {
    case kRelationHostile:
      return Hostile(s, mode, option);
    case kRelationSelf:
      return s.sameRecord() ? 1 : 0;
    case kRelationFriendly:
      return Friendly(s);
    case kRelationCommand:
      return Command(s);
    case kRelationParty:
      if (s.sameRecord()) return 1;
      if (s.monster()) return 0;
      if (ListedInParty(target->id)) return 1;
      if (actor->force == 5) return s.sameSide() ? 1 : 0;
      return s.targetOwner() == actor->id ? 1 : 0;
    // The answer ignores who the target is, yet the target must still be present and not exempt to
    // get this far. The partner kind works alike.
    case kRelationPartyOn:
      return gs != nullptr && gs->partySwitch != 0 ? 1 : 0;
    case kRelationPartyListed:
      return ListedInParty(target->id) ? 1 : 0;
    case kRelationPartner:
      return gs != nullptr && gs->own.partnerId != 0 ? 1 : 0;
    case kRelationOwnSoldier:
      if (s.monster()) return 0;
      return s.targetSoldier() && s.targetOwner() == actor->id ? 1 : 0;
    default:
      return 0;
  }
}
