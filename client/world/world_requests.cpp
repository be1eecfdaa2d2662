// The player's and the own soldiers' world requests (see world_requests.h).

#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"

#include "client/world/hot_keys.h"

#include <algorithm>
#include <cstring>

#include "client/net/message.h"
#include "client/world/announcement.h"
#include "client/script/script_vm.h"
#include "client/tables/text_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/tables/magic_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_footprints.h"
#include "client/world/character_table.h"
#include "client/world/chat_requests.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "client/world/world_cursor.h"
#include "client/world/player_view.h"
#include "client/world/presence_codec.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/world/walk_grid.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"

// Checks and issues what the player and the own soldiers ask of the world: moves, attacks, casts,
// item use and some small requests. The player's move, attack and cast first give way to a running
// action countdown, then drop the pending orders and go through local checks. The player's
// attacks, casts and pings leave as script procedures, while moves, soldiers' actions and the
// small requests leave as message structs through World_SendRequest. Hooks in g_world_requests can
// divert both ways out, and the same state holds the action flags, the ping sequence and the last
// targets.
void Win_Chat_ShowSystemMessage(const char* text);
std::int32_t State_GetOwnIncarnationCard(std::int32_t* active);

namespace {

struct RequestState {
  std::uint16_t actionFlags = 0;
  std::uint32_t pingValue = 0;
  std::int32_t pingSequence = 0;
  RequestScriptFn scriptHook = nullptr;
  RequestSendFn sendHook = nullptr;
  RequestSerialSendFn serialSendHook = nullptr;
  std::int32_t lastTarget = 0;     // the player's last attack or cast target
  std::int32_t lastCastSkill = 0;  // the player's last cast skill
};
RequestState g_world_requests;

constexpr std::int32_t kWorldRequestsActionSit = 30;
constexpr std::int32_t kWorldRequestsActionAttack = 9;
// Or-ed into the action flags of a forced attack or cast: flags 0x0003 become 0x8003.
constexpr std::uint16_t kForced = 0x8000;
constexpr std::int32_t kOrderFrames = 3600;
constexpr std::int32_t kPingWrap = 1000000;
// Tested in the own character's state flags, whereas kCannotMove belongs to the separate word
// World_GetOwnStatusValue returns.
constexpr std::uint32_t kOwnDizzy = 0x2;
constexpr std::uint32_t kCannotMove = 0x1;
constexpr std::size_t kEnergyOffset = 2476;  // own skill-bar energy (u16) in the game state

// Texts of the refusals.
constexpr std::int32_t kTextNoLeadership = 24300;
constexpr std::int32_t kTextNoMp = 24102;
constexpr std::int32_t kTextNoEnergy = 24105;
constexpr std::int32_t kTextNoWeapon = 24113;
constexpr std::int32_t kTextFirstKindLocked = 24115;
constexpr std::int32_t kTextSecondKindLocked = 24116;
constexpr std::int32_t kTextWrongWeapon = 24114;
constexpr std::int32_t kTextSoldiersFull = 24127;
constexpr std::int32_t kTextNoCommand = 24456;


void RunScript(const char* name, std::initializer_list<std::int32_t> args) { World_RunScriptProcedure(name, args); }

// Drops the pending walk, cast and attack together, so that none of them outlives a new request or
// a refusal.
void WorldRequestsCancelOrders() {
  World_SetWalkTarget(-1, -1);
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
}

void WorldRequestsShowText(std::int32_t id) { Win_Chat_ShowSystemMessage(Text_GetName(id)); }

std::int32_t Send(int code, const void* payload, int length, int flags) {
  return World_SendRequest(code, payload, length, flags);
}

// A route cell as a waypoint pixel: the cell's left edge (its centre in width mode 3) and its
// vertical centre.
MsgWalkPoint Waypoint(const PathPoint& p, std::int32_t widthMode) {
  // Column 10, row 5 gives (640, 352), or (672, 352) in width mode 3.
  return MsgWalkPoint{p.col * 64 + (widthMode == 3 ? 32 : 0), p.row * 64 + 32};
}

// Steps 4 to 8 of a move: a route from the walker's cell to the target's and the request with
// the (at most five) points nearest the target in walking order. 1 when sent.
std::int32_t RequestRoute(SceneObject* walker, std::int32_t x, std::int32_t y, std::uint32_t extraMask, int code,
                          std::uint16_t actionFlags, bool checkStatus) {
  const std::int32_t col = walker->x >> path::kCellShift, row = walker->y >> path::kCellShift;
  const std::int32_t targetCol = x >> path::kCellShift, targetRow = y >> path::kCellShift;
  // A target inside the walker's own cell needs no route, so nothing is sent for it.
  if (col == targetCol && row == targetRow) return 0;
  const WorldCharacter* record = World_GetCharacterInfo(walker);
  if (record == nullptr || record->id == 0) return 0;
  // This status describes the own character, so soldiers' moves pass checkStatus as false.
  if (checkStatus && (World_GetOwnStatusValue() & kCannotMove)) return 0;
  const std::int32_t widthMode = record->sizeCells;
  // The walker is lifted off the grid during the search so that its own footprint does not block
  // the way. Path_PlaceCharacter below must follow whether or not a route is found, so no return
  // may come in between.
  Path_LiftCharacter(walker);
  const std::int32_t n = Path_FindRoute(col, row, targetCol, targetRow, 0, extraMask, widthMode);
  std::int32_t sent = 0;
  if (n > 0) {
    const std::int32_t keep = std::min<std::int32_t>(n, wire::kWalkPoints);
    // The whole struct is sent whatever the route's length, so zeroing it keeps unused points from
    // carrying leftover memory.
    MsgWalk m{};
    m.id = record->id;
    // The count includes the start position: three route points give 4.
    m.count = static_cast<std::int16_t>(keep + 1);
    m.actionFlags = actionFlags;
    m.startX = walker->x;
    m.startY = walker->y;
    const PathRoute& route = Path_GetRoute();
    // The route is stored from the target backwards. With 12 points, 5 are kept and points[4] down
    // to points[0] are copied, so the last point sent is the target's end and the seven nearest
    // the walker are left out.
    for (std::int32_t k = 0; k < keep; ++k) m.points[k] = Waypoint(route.points[keep - 1 - k], widthMode);
    sent = Send(code, &m, sizeof m, kSendNeverPack);
  }
  Path_PlaceCharacter(walker);
  return sent;
}

const OwnCharacter* WorldRequestsOwn() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? &gs->own : nullptr;
}

std::int32_t OwnEnergy() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  std::uint16_t v;
  // The value is read by byte offset, not through a member, so a change to the layout of GameState
  // must be matched in kEnergyOffset.
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(gs) + kEnergyOffset, sizeof v);
  return v;
}

// The weapon slot's item code (0: none).
std::int32_t OwnWeapon() {
  const OwnCharacter* own = WorldRequestsOwn();
  if (own == nullptr) return 0;
  std::uint16_t code;
  std::memcpy(&code, own->equipment[1].raw, sizeof code);
  return code;
}

bool OwnCardActive() {
  std::int32_t active = 0;
  // Having a card is not enough; its active flag must be set too.
  return State_GetOwnIncarnationCard(&active) != 0 && active != 0;
}

// The second kind wants a weapon (or an active incarnation card) that fits the magic: 0 when
// it does, else the refusal text.
std::int32_t WeaponRefusal(const MagicRecord* magic) {
  const std::int32_t weapon = OwnWeapon();
  // An active card lifts the need for a weapon but not the fit test, which then runs with item
  // code 0 if the slot is empty.
  if (weapon == 0 && !OwnCardActive()) return kTextNoWeapon;
  return Tbl_ItemFitsMagic(weapon, magic) ? 0 : kTextWrongWeapon;
}

// The cost falls with mind and constitution, the third and fourth of the six attributes
// (strength, intelligence, mind, constitution, dexterity, leadership; base plus bonus), as the
// skill tooltip prices it.
std::int32_t SkillCost(const GameState* gs, std::int32_t skill, std::int32_t level) {
  if (gs == nullptr) return 0;
  const OwnCharacter& own = gs->own;
  // The cast makes the bonus signed, so a stored 0xFFFE counts as -2 and a base of 20 gives 18.
  const std::int32_t mind = own.attributeBase[2] + static_cast<std::int16_t>(own.attributeBonus[2]);
  const std::int32_t con = own.attributeBase[3] + static_cast<std::int16_t>(own.attributeBonus[3]);
  return World_ComputeSkillValue(skill, level, gs->skillLevels, mind, con, nullptr);
}

// Returns 0 so that a check can show the reason, drop the orders and refuse in one return
// statement.
std::int32_t Refuse(std::int32_t text) {
  WorldRequestsShowText(text);
  WorldRequestsCancelOrders();
  return 0;
}

// A refusal whose text takes a name (the skill's or the item's): only that name is filled in.
std::int32_t RefuseNamed(std::int32_t text, std::int32_t nameText) {
  // A name id of 0, or one without a text, fills the gap with an empty string.
  char line[512];
  const char* name = nameText != 0 ? Text_GetName(nameText) : "";
  Text_FormatSafe(line, sizeof line, Text_GetName(text), {name ? name : ""});
  Win_Chat_ShowSystemMessage(line);
  WorldRequestsCancelOrders();
  return 0;
}

// The soldier-list entries that hold a soldier (a non-zero soldier id at byte 37).
std::int32_t OccupiedSoldiers() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  std::int32_t n = 0;
  for (const auto& soldier : gs->soldiers) {
    std::uint32_t id;
    // Byte 37 is not aligned for a 32-bit read, so the id is copied out.
    std::memcpy(&id, soldier + 37, sizeof id);
    if (id != 0) ++n;
  }
  return n;
}

// Skills 109 and 110 go at once while the own status flags copy carries their bit.
bool FreeSkill(std::int32_t skill) {
  // The bits are not interchangeable: 0x80 frees 109 and 0x40 frees 110. Both checks below ask
  // this before they look at locks or MP, so a freed skill skips those.
  const std::uint32_t status = World_GetOwnStatusFlags();
  return (skill == 109 && (status & 0x80)) || (skill == 110 && (status & 0x40));
}

}  // namespace

// False also covers a null object and one without a character record, so callers that need the
// object must test for null themselves.
bool World_IsSitting(const SceneObject* object) {
  if (object == nullptr) return false;
  const WorldCharacter* r = World_GetCharacterInfo(const_cast<SceneObject*>(object));
  return r != nullptr && r->action == kWorldRequestsActionSit;
}

// Keeps the low 16 bits, the width of the walk message's field: 0x12345 is stored as 0x2345.
void Msg_SetActionFlags(std::int32_t value) { g_world_requests.actionFlags = static_cast<std::uint16_t>(value); }
std::int32_t Msg_GetActionFlags() { return g_world_requests.actionFlags; }
void Msg_SetPingValue(std::uint32_t value) { g_world_requests.pingValue = value; }
std::int32_t Msg_GetPingSequence() { return g_world_requests.pingSequence; }
void Msg_SetPingSequence(std::int32_t value) { g_world_requests.pingSequence = value; }
void Msg_SetRequestScriptHook(RequestScriptFn hook) { g_world_requests.scriptHook = hook; }
void Msg_SetRequestSendHook(RequestSendFn hook) { g_world_requests.sendHook = hook; }
void Msg_SetRequestSerialSendHook(RequestSerialSendFn hook) { g_world_requests.serialSendHook = hook; }

void World_RunScriptProcedure(const char* name, std::initializer_list<std::int32_t> args) {
  // A hook takes the place of the script machine, so the named procedure does not run while one is
  // set.
  if (g_world_requests.scriptHook != nullptr) {
    g_world_requests.scriptHook(name, args.begin(), static_cast<std::int32_t>(args.size()));
    return;
  }
  Script_CallFunction(0, name, args);
}

std::int32_t World_RunOwnedScriptProcedure(std::uint32_t owner, const char* name,
                                           std::initializer_list<std::int32_t> args) {
  if (g_world_requests.scriptHook != nullptr) {
    g_world_requests.scriptHook(name, args.begin(), static_cast<std::int32_t>(args.size()));
    // With a hook set there is no script result to pass on, so the caller gets 0.
    return 0;
  }
  return Script_CallFunction(owner, name, args);
}

std::int32_t World_SendRequest(int code, const void* payload, int length, int flags) {
  // The serial hook comes before the plain one and sees serial 0 for an ordinary request. A hook's
  // result is returned as it is, while the network's is reduced to 1 or 0.
  if (g_world_requests.serialSendHook != nullptr) return g_world_requests.serialSendHook(0, code, payload, length, flags);
  if (g_world_requests.sendHook != nullptr) return g_world_requests.sendHook(code, payload, length, flags);
  return Net_SendMessage(0, 0, code, payload, length, flags) > 0 ? 1 : 0;
}
std::int32_t World_SendRequestSerial(std::uint32_t serial, int code, const void* payload, int length, int flags) {
  if (g_world_requests.serialSendHook != nullptr)
    return g_world_requests.serialSendHook(serial, code, payload, length, flags);
  // The plain hook has no parameter for the serial, so the serial is dropped on this path.
  if (g_world_requests.sendHook != nullptr) return g_world_requests.sendHook(code, payload, length, flags);
  return Net_SendMessage(0, serial, code, payload, length, flags) > 0 ? 1 : 0;
}
// The hooks are part of this state and are cleared with it, so they must be installed again after
// a reset.
void Msg_ResetRequestState() { g_world_requests = RequestState{}; }

// ---- moves ---------------------------------------------------------------------------------

std::int32_t Msg_RequestMove(std::int32_t x, std::int32_t y) {
  // This test stands before the cancel, so a click during a running action leaves the pending
  // orders alone. A click while sitting does clear them, although no move follows.
  if (World_GetActionCountdown(nullptr) != 0) return 0;
  WorldRequestsCancelOrders();
  SceneObject* own = Own();
  if (own == nullptr || World_IsSitting(own)) return 0;
  return RequestRoute(own, x, y, 0, wire::kWalkRequest, g_world_requests.actionFlags, true);
}

void Msg_RequestUnitMove(SceneObject* unit, std::int32_t x, std::int32_t y) {
  if (unit == nullptr) return;
  // Soldiers walk with their own route mask and with action flags 0; the player's flags and
  // pending orders stay untouched.
  RequestRoute(unit, x, y, path::kSoldierMask, wire::kNpcWalk, 0, false);
}

// ---- soldiers' attack and cast -------------------------------------------------------------

void Msg_RequestUnitAttack(SceneObject* unit, std::int32_t targetId) {
  SceneObject* target = World_FindCharacterObject(targetId);
  if (unit == nullptr || target == nullptr || World_IsSitting(unit)) return;
  std::int32_t index = -1;
  // The index is not used; the lookup serves to turn away an object that is not in the soldier
  // list.
  if (World_FindSoldierByObject(unit, &index) == nullptr) return;
  const WorldCharacter* r = World_GetCharacterInfo(unit);
  if (r == nullptr) return;
  const MsgNpcAttack m{r->id, targetId, 0, os::TickMs()};
  Send(wire::kNpcAttack, &m, sizeof m, kSendNeverPack);
  World_NoteLastAttacked(unit, targetId);
  // The attack action starts here at once, without waiting for an answer to the message.
  World_SetCharacterAction(unit, kWorldRequestsActionAttack, World_GetAttackSpeed(unit), World_FacingTowardObject(unit, target));
}

std::int32_t Msg_RequestUnitCast(SceneObject* unit, std::int32_t skill, std::int32_t level, std::int32_t targetId,
                                 std::int32_t x, std::int32_t y) {
  if (unit == nullptr || World_IsSitting(unit)) return 0;
  const WorldCharacter* r = World_GetCharacterInfo(unit);
  const MagicRecord* magic = Tbl_GetMagicRecord(skill, nullptr);
  if (r == nullptr || r->id == 0 || magic == nullptr) return 0;
  // The lowest set bit of the three decides: type 3 is handled as kind 1 and never reaches the
  // test for 0x20. Kind 4 is refused for soldiers, and a type with none of these bits goes
  // through.
  if (magic->type & 1) {
    if (r->stateFlags & 0x10) return 0;
  } else if (magic->type & 2) {
    if (r->stateFlags & 0x20) return 0;
  } else if (magic->type & 4) {
    return 0;
  }
  const MsgNpcCast m{r->id, static_cast<std::uint32_t>(skill), static_cast<std::uint16_t>(level), 0, targetId, x, y,
                     os::TickMs()};
  Send(wire::kNpcCast, &m, sizeof m, kSendNeverPack);
  // Reports that the checks passed and the message was handed over; the result of Send is not
  // looked at.
  return 1;
}

// ---- the player's attack and cast ----------------------------------------------------------

namespace {

// The character a soldier-list entry shows: the card's character, else the entry's own code.
std::int32_t WorldRequestsSoldierCharacter(const std::uint8_t* soldier, bool* card) {
  // Bytes 41 and 42 hold the card's item code, low byte first: 0x34, 0x12 is 0x1234.
  const std::int32_t cardItem = soldier[41] | (soldier[42] << 8);
  const ItemRecord* item = cardItem != 0 ? Tbl_GetItemRecord(cardItem) : nullptr;
  *card = item != nullptr;
  // For a card, the item's useMagicId serves as the character code. A code the item table lacks is
  // treated like no card and falls back to bytes 72 and 73.
  return item != nullptr ? item->useMagicId : soldier[72] | (soldier[73] << 8);
}

// The command a character costs (its `use_leader`); 0 for a code no block defined.
std::int32_t CommandCost(std::int32_t code) {
  const CharacterRecord* c = code != 0 ? Tbl_GetCharacterRecord(code) : nullptr;
  return c != nullptr && c->code != 0 ? c->useLeader : 0;
}

}  // namespace

bool World_HasLeadership() {
  const OwnCharacter* own = WorldRequestsOwn();
  const GameState* gs = State_GetGameState();
  // Without a game state there is nothing to judge by, so the request is let through.
  if (own == nullptr || gs == nullptr) return true;
  // Leadership is the last of the six attributes: base plus bonus.
  const std::int32_t leader = own->attributeBase[5] + own->attributeBonus[5];
  if (own->job == 4) {
    // Card soldiers cost their command; a plain soldier brings the intelligence rule in.
    std::int32_t cards = 0;
    bool plain = false;
    for (const auto& soldier : gs->soldiers) {
      bool card = false;
      const std::int32_t code = WorldRequestsSoldierCharacter(soldier, &card);
      if (card) cards += CommandCost(code);
      else if (code != 0) plain = true;
    }
    // With a plain soldier in the list, these two tests replace the troop count. Leadership 50
    // against cards costing 30 passes the first, then intelligence 40 against a needed 45 fails
    // the second. A list of cards alone falls through to the final comparison.
    if (plain) {
      if (leader < cards) return false;
      return own->attributeBase[1] + own->attributeBonus[1] >= State_GetJob4Bonus(own);
    }
  }
  return leader >= own->troopCount;
}

std::int32_t World_SumSoldierCommandCost(const OwnCharacter* own, std::int32_t addCode, std::int32_t* outCardCost) {
  (void)own;  // the soldier list sits beside the own record in the game state
  std::int32_t sum = 0, cards = 0;
  if (const GameState* gs = State_GetGameState()) {
    for (const auto& soldier : gs->soldiers) {
      bool card = false;
      const std::int32_t cost = CommandCost(WorldRequestsSoldierCharacter(soldier, &card));
      sum += cost;
      if (card) cards += cost;
    }
  }
  // The character about to join counts in the sum but not in the card cost. A card of 10, a plain
  // soldier of 5 and a newcomer of 8 return 23, with 10 in outCardCost. Code 0 adds nothing.
  sum += CommandCost(addCode);
  if (outCardCost != nullptr) *outCardCost = cards;
  return sum;
}

// Returns 0 for a refusal, 1 for a skill that may go, and 2 for one whose type has bit 4 but
// neither 1 nor 2. A refusal over a lock, cost or weapon also shows its text and cancels the
// pending orders; an unknown skill returns 0 silently.
std::int32_t World_CheckSkillUse(std::int32_t skill, std::int32_t level) {
  const OwnCharacter* own = WorldRequestsOwn();
  const GameState* gs = State_GetGameState();
  const std::uint32_t flags = own != nullptr ? own->head.stateFlags : 0;
  if (flags & kOwnDizzy) {
    WorldRequestsCancelOrders();
    return 0;
  }
  const MagicRecord* magic = Tbl_GetMagicRecord(skill, nullptr);
  if (magic == nullptr) return 0;
  bool energyStep = false;
  if (magic->type & 1) {
    // Must stay ahead of the lock test, or a freed skill would be refused by state bit 0x10.
    if (FreeSkill(skill)) return 1;
    if (flags & 0x10) return RefuseNamed(kTextFirstKindLocked, magic->name);
    // Special skills of the first kind are paid from energy, so they skip the MP test and join the
    // second kind at the shared check below.
    if (Tbl_IsSpecialMagic(skill)) {
      energyStep = true;
    } else {
      const std::int32_t cost = SkillCost(gs, skill, level);
      if (own == nullptr || own->mp < cost) return RefuseNamed(kTextNoMp, magic->name);
      return 1;
    }
  } else if (magic->type & 2) {
    if (flags & 0x20) return RefuseNamed(kTextSecondKindLocked, magic->name);
    // The missing-weapon text is shown as it stands, while the wrong-weapon text takes the skill's
    // name.
    if (const std::int32_t text = WeaponRefusal(magic); text == kTextNoWeapon) return Refuse(text);
    else if (text != 0) return RefuseNamed(text, magic->name);
    energyStep = true;
  }
  // A cost equal to the energy left is enough: 30 against 30 passes, 30 against 31 is refused.
  if (energyStep) return OwnEnergy() >= SkillCost(gs, skill, level) ? 1 : RefuseNamed(kTextNoEnergy, magic->name);
  return (magic->type & 4) ? 2 : 1;
}

// Sends nothing itself: it answers whether the item may be used, with the same 0, 1 and 2 as
// World_CheckSkillUse. Costs come from the item's record, not from the skill's price.
std::int32_t Msg_RequestItemUse(std::int32_t itemCode, std::int32_t magicCode) {
  const OwnCharacter* own = WorldRequestsOwn();
  if (own != nullptr && (own->head.stateFlags & kOwnDizzy)) {
    WorldRequestsCancelOrders();
    return 0;
  }
  const ItemRecord* item = itemCode > 0 ? Tbl_GetItemRecord(itemCode) : nullptr;
  if (item == nullptr) return 0;
  // These item types, and magic codes above 0xEFFF, pass before the magic is looked up, so they
  // need no magic record.
  if ((item->type & 0x2003C000u) || (item->type2 & 0x10000000u) || magicCode > 0xEFFF) return 1;
  const MagicRecord* magic = Tbl_GetMagicRecord(magicCode, nullptr);
  if (magic == nullptr) return 0;
  if (magic->type & 1) {
    if (FreeSkill(magicCode)) return 1;
    if (magic->summon != 0 && own != nullptr) {
      // The free slot is checked before the command cost, so a full list gives its own text even
      // when leadership is short as well.
      if (OccupiedSoldiers() >= World_JobSoldierCapacity(own->job)) return Refuse(kTextSoldiersFull);
      const std::int32_t g = World_SumSoldierCommandCost(own, magic->summon, nullptr);
      const std::int32_t h = own->attributeBase[5] + own->attributeBonus[5];
      const std::int32_t intelligence = own->attributeBase[1] + own->attributeBonus[1];
      // Job 4 may fall short of the command needed while twice the gap stays below its
      // intelligence. With 50 needed and leadership 40 the doubled gap is 20, so intelligence 21
      // passes and 20 is refused. Other jobs are refused on any shortfall.
      if (h < g && (own->job != 4 || 2 * g - 2 * h >= intelligence)) return Refuse(kTextNoCommand);
    }
    if (Tbl_IsSpecialMagic(magicCode)) return 1;
    // A negative addMp is a price: -30 asks for 30 MP. Zero or more costs nothing and passes.
    const std::int32_t cost = -item->addMp;
    if (item->addMp >= 0 || (own != nullptr && own->mp >= cost)) return 1;
    return RefuseNamed(kTextNoMp, item->name);
  }
  if (magic->type & 2) {
    if (const std::int32_t text = WeaponRefusal(magic); text == kTextNoWeapon) return Refuse(text);
    else if (text != 0) return RefuseNamed(text, magic->name);
    // The same sign rule as for MP, paid from energy: addSt -15 needs at least 15.
    if (item->addSt >= 0 || OwnEnergy() >= -item->addSt) return 1;
    return RefuseNamed(kTextNoEnergy, item->name);
  }
  return (magic->type & 4) ? 2 : 1;
}

std::int32_t Msg_RequestAttack(std::int32_t targetId, std::int32_t forced) {
  if (World_GetActionCountdown(nullptr) != 0) return 0;
  WorldRequestsCancelOrders();
  if (!World_HasLeadership()) {
    WorldRequestsShowText(kTextNoLeadership);
    return 0;
  }
  if (World_GetOwnStatusFlags() & kOwnDizzy) return 0;
  World_SetCastOrder(0, 0, 0, 0, 0);
  // The target and countdown are set after the cancel, which would wipe them, and before the
  // objects are looked up. They therefore stay in place when the target has no object yet or the
  // player is sitting, even though the call returns 0.
  World_SetOrderCountdown(kOrderFrames);
  World_SetAttackTarget(targetId);
  SceneObject* own = Own();
  SceneObject* target = World_FindCharacterObject(targetId);
  if (target == nullptr || own == nullptr || World_IsSitting(own)) return 0;
  const std::int32_t flags = g_world_requests.actionFlags | (forced ? kForced : 0);
  // Here the attack goes out as a script procedure, not as a struct like a soldier's.
  RunScript("scmsg_Attack2", {targetId, flags, 0, 0});
  World_NoteLastAttacked(own, targetId);
  World_SetCharacterAction(own, kWorldRequestsActionAttack, World_GetAttackSpeed(own), World_FacingTowardObject(own, target));
  return 1;
}

std::int32_t Msg_RequestCast(std::int32_t skill, std::int32_t level, std::int32_t targetId, std::int32_t x,
                             std::int32_t y, std::int32_t forced) {
  if (World_GetActionCountdown(nullptr) != 0) return 0;
  WorldRequestsCancelOrders();
  if (!World_HasLeadership()) {
    WorldRequestsShowText(kTextNoLeadership);
    WorldRequestsCancelOrders();
    World_ResumeCast(0);
    return 0;
  }
  std::int32_t cursorLevel = 0;
  const std::int32_t cursorSkill = Hud_GetCursorSkill(&cursorLevel);
  if (cursorSkill != 0) {
    // A cursor mode keeps the cast pending (not for skills aimed at the ground or the self).
    const MagicRecord* magic = Tbl_GetMagicRecord(skill, nullptr);
    const std::int32_t kind = magic != nullptr ? magic->targetType : 0;
    // An unknown skill has kind 0 and is kept pending too. Storing the order must follow the
    // cancel at the top, which would otherwise erase it.
    if (kind != 6 && kind != 7 && kind != 8 && skill != 18 && skill != 19 && targetId != World_GetPlayerId()) {
      World_SetCastOrder(targetId, x, y, skill, level);
      World_SetOrderCountdown(kOrderFrames);
      // The target becomes the attack target as well when the skill cast is the one the cursor
      // holds.
      if (skill == cursorSkill) World_SetAttackTarget(targetId);
    }
  }
  SceneObject* own = Own();
  // The skill check comes last because it can show a refusal; without an own object, or while
  // sitting, the player sees no text.
  if (own != nullptr && !World_IsSitting(own) && World_CheckSkillUse(skill, level) != 0) {
    const std::int32_t flags = g_world_requests.actionFlags | (forced ? kForced : 0);
    // Skill and level are cut to 16 bits for the script, while the notes below keep the full
    // values.
    RunScript("scmsg_Cast", {targetId, x, y, skill & 0xFFFF, level & 0xFFFF, flags});
    Key_NoteCast(skill, level, targetId, x, y);  // Tab repeats the last cast
    g_world_requests.lastTarget = targetId;
    g_world_requests.lastCastSkill = skill;
    return 1;
  }
  // Sitting, a missing own object or an unknown skill get here without a cancel, so the order
  // stored above is dropped now.
  WorldRequestsCancelOrders();
  World_ResumeCast(0);
  return 0;
}

void World_NoteLastAttacked(SceneObject* attacker, std::int32_t targetId) {
  // Only the player's own attacks mark a target; the soldiers' do not.
  if (attacker != nullptr && attacker == Own()) g_world_requests.lastTarget = targetId;
}
std::int32_t Msg_GetLastTarget() { return g_world_requests.lastTarget; }
std::int32_t Msg_GetLastCastSkill() { return g_world_requests.lastCastSkill; }
void Msg_ClearLastTargets() {
  g_world_requests.lastTarget = 0;
  g_world_requests.lastCastSkill = 0;
}

// The announcement record as the player last saved it, on the first map of a login and after
// a server switch (message 3151, 91 bytes).
void Msg_SendAnnouncement() {
  // Passes the record to the overload that takes a pointer and a length.
  const AnnouncementRecord& record = Win_Announcement_GetRecord();
  Msg_SendAnnouncement(&record, static_cast<std::int32_t>(sizeof record));
}

// ---- small requests ------------------------------------------------------------------------

std::int32_t Msg_SendActionLockRequest() {
  SceneObject* own = Own();
  // Goes out while the action countdown is running, the reverse of the two requests that follow,
  // which need it at 0.
  if (own == nullptr || World_IsSitting(own) || World_GetActionCountdown(own) == 0) return 0;
  const MsgIdOnly m{World_GetPlayerId()};
  return Send(wire::kActionLockRequest, &m, sizeof m, 0);
}

std::int32_t Msg_SendSite() {
  SceneObject* own = Own();
  if (own == nullptr || World_IsSitting(own) || World_GetActionCountdown(own) != 0) return 0;
  const MsgIdOnly m{World_GetPlayerId()};
  return Send(wire::kSite, &m, sizeof m, kSendNeverPack);
}

std::int32_t Msg_SendExchangeWeapon() {
  SceneObject* own = Own();
  if (own == nullptr || World_IsSitting(own) || World_GetActionCountdown(own) != 0) return 0;
  const MsgIdOnly m{World_GetPlayerId()};
  return Send(wire::kExchangeWeapon, &m, sizeof m, kSendNeverPack);
}

std::int32_t Msg_SendPendingAction() {
  // A non-zero result can mean two things: the countdown still left, with nothing sent, or the
  // result of a weapon exchange that was sent.
  if (const std::int32_t countdown = World_GetActionCountdown(nullptr); countdown != 0) return countdown;
  return Msg_SendExchangeWeapon();
}

// A sequence of 0 means not started, and the loop then draws a first number from 1 to 1000000. A
// sequence set beforehand through Msg_SetPingSequence is used as it is.
void Msg_SendPingHook() {
  while (g_world_requests.pingSequence == 0) g_world_requests.pingSequence = static_cast<std::int32_t>(Plat_Random() % kPingWrap) + 1;
  RunScript("scmsg_P", {g_world_requests.pingSequence, static_cast<std::int32_t>(g_world_requests.pingValue), 0, 0});
  // After 1000000 comes 1, not 0, since 0 would cause a new random start. Once the call is over,
  // the stored number is the next one to send, not the one just sent.
  g_world_requests.pingSequence = g_world_requests.pingSequence >= kPingWrap ? 1 : g_world_requests.pingSequence + 1;
}
