// The party messages (see party_messages.h).

#include "client/world/party_messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "client/menu/kit/query_bars.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/presence_neighbours.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"

// Keeps the client's copy of the player's party in step with the server and shows the matching
// chat lines. Each message handler checks the payload length first, then writes into the party
// arrays of the game state, which run in parallel: one slot index means the same member in all
// five. Used slots are packed from 0 and the first zero id ends them, so removal shifts later
// slots down and lookups stop at the first gap. The player is left out of the slots, and the
// leader's id in partySwitch doubles as the "in a party" flag. An invitation stores its inviter
// until the query bar calls back with the answer.
void Win_Chat_ShowSystemMessage(const char* text);
void Assist_NotePendingQuery(std::int32_t id, std::int32_t kind);

namespace {

using partywire::kMemberBytes;
using partywire::kSlots;

constexpr std::int32_t kInviteSlot = 3;
constexpr std::size_t kNameAt = 4;
// The name ends at byte 22 because byte 23 of the entry already holds the member's hp percent (see
// Msg_OnPartyMemberInfo).
constexpr std::size_t kPartyMessagesNameBytes = 19;  // bytes 4..22 of an entry
constexpr std::size_t kLeaderNameBytes = 15;
// Bit of the own character's optionBits; while it is set, invitations are dropped without a text
// or a query bar.
constexpr std::uint8_t kRefusesInvites = 4;

// State between messages that does not live in the game state. The inviter must outlast the invite
// handler, since the answer arrives later through a callback that carries no id.
struct PartyMessagesModule {
  std::uint32_t inviter = 0;
  std::uint16_t markerWord = 0;
};
PartyMessagesModule g_party_messages;

// Turns a missing text into an empty string, so callers can pass the result on without a null
// check.
const char* PartyMessagesTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

GameState* Gs() { return State_GetGameState(); }
// Unsigned, so it compares directly with the ids read from payloads and slots.
std::uint32_t PlayerId() { return static_cast<std::uint32_t>(World_GetPlayerId()); }

// A name that fills all 19 bytes has no terminator, so the length is bounded instead of trusting a
// NUL.
std::string NameIn(const std::uint8_t* entry) {
  const char* p = reinterpret_cast<const char*>(entry + kNameAt);
  return std::string(p, strnlen(p, kPartyMessagesNameBytes));
}

// A NUL-terminated text at `at`, bounded by `field` and by the payload's end.
std::string PartyMessagesTextAt(const std::uint8_t* payload, int length, std::size_t at, std::size_t field) {
  // Without this test the unsigned subtraction below would wrap for an offset past the end. With
  // length 20, at 12 and field 15, at most min(15, 8) = 8 bytes are read.
  if (at >= static_cast<std::size_t>(length)) return {};
  const char* p = reinterpret_cast<const char*>(payload + at);
  return std::string(p, strnlen(p, std::min(field, static_cast<std::size_t>(length) - at)));
}

void SystemFormat(std::int32_t textId, const std::string& name) {
  char line[256];
  Text_FormatSafe(line, sizeof line, PartyMessagesTextOf(textId), {name.c_str()});
  Win_Chat_ShowSystemMessage(line);
}

// Zeroes the old name first, so a shorter new name leaves no tail of the old one behind. The
// prefix is limited to 14 bytes, which leaves room for a terminator within the 15 bytes that
// readers scan.
void SetLeaderName(GameState* gs, const std::string& name) {
  std::memset(gs->partyLeaderName, 0, sizeof gs->partyLeaderName);
  const std::size_t n = Text_Big5Prefix(name.c_str(), std::min(name.size(), kLeaderNameBytes - 1));
  std::memcpy(gs->partyLeaderName, name.data(), n);
}

// All five arrays empty; positions unknown.
void ClearSlots(GameState* gs) {
  std::memset(gs->party, 0, sizeof gs->party);
  std::memset(gs->partyMaps, 0, sizeof gs->partyMaps);
  std::memset(gs->partyHandles, 0, sizeof gs->partyHandles);
  std::memset(gs->partyStates, 0, sizeof gs->partyStates);
  // The game state is packed: the positions are written as bytes, never through a reference.
  const std::int32_t unknown = partywire::kUnknownPosition;
  auto* positions = reinterpret_cast<std::uint8_t*>(gs->partyPositions);
  // Counts single coordinates, not slots: x and y of every slot each get the unknown marker,
  // because zero would read as a real position.
  for (std::size_t i = 0; i < sizeof gs->partyPositions / sizeof unknown; ++i)
    std::memcpy(positions + i * sizeof unknown, &unknown, sizeof unknown);
}

// Leaves the "no party" state: partySwitch 0 makes the add, leave and option handlers ignore their
// messages until a join or a list sets a leader again. The pending inviter is kept.
void ClearParty(GameState* gs) {
  gs->partySwitch = 0;
  gs->partyDesignee = 0;
  std::memset(gs->partyLeaderName, 0, sizeof gs->partyLeaderName);
  ClearSlots(gs);
  g_party_messages.markerWord = 0;
}

// Moves the later slots of all arrays down over `slot` and clears the last one.
void RemoveSlot(GameState* gs, std::int32_t slot) {
  for (std::int32_t i = slot; i + 1 < kSlots; ++i) {
    std::memcpy(gs->party[i], gs->party[i + 1], kMemberBytes);
    gs->partyPositions[i][0] = gs->partyPositions[i + 1][0];
    gs->partyPositions[i][1] = gs->partyPositions[i + 1][1];
    gs->partyMaps[i] = gs->partyMaps[i + 1];
    gs->partyHandles[i] = gs->partyHandles[i + 1];
    gs->partyStates[i] = gs->partyStates[i + 1];
  }
  const std::int32_t last = kSlots - 1;
  std::memset(gs->party[last], 0, kMemberBytes);
  gs->partyPositions[last][0] = gs->partyPositions[last][1] = partywire::kUnknownPosition;
  gs->partyMaps[last] = 0;
  gs->partyHandles[last] = 0;
  gs->partyStates[last] = 0;
}

// Answers 0 when the member has no character object at the moment, the same value an empty slot
// holds.
std::uint32_t PartyMessagesHandleOf(std::uint32_t id) {
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(id));
  return o != nullptr ? static_cast<std::uint32_t>(Obj_GetHandle(o)) : 0;
}

}  // namespace

// Counts up to the first zero id, so the result is also the index of the first free slot, or
// kSlots when the party is full.
std::int32_t Party_UsedSlots() {
  const GameState* gs = Gs();
  if (gs == nullptr) return 0;
  std::int32_t n = 0;
  while (n < kSlots && LoadLe32(gs->party[n]) != 0) ++n;
  return n;
}

std::int32_t Party_FindSlot(std::uint32_t memberId) {
  const GameState* gs = Gs();
  // Id 0 marks an empty slot and must never count as a member.
  if (gs == nullptr || memberId == 0) return -1;
  const std::int32_t used = Party_UsedSlots();
  for (std::int32_t i = 0; i < used; ++i)
    if (LoadLe32(gs->party[i]) == memberId) return i;
  return -1;
}

// Gives the member's state byte. A slot outside the used ones answers 0, which a used slot can
// also hold.
std::int32_t World_GetPartyMemberLine(std::int32_t slot) {
  const GameState* gs = Gs();
  if (gs == nullptr || slot < 0 || slot >= Party_UsedSlots()) return 0;
  return gs->partyStates[slot];
}

std::uint16_t Party_GetMarkerWord() { return g_party_messages.markerWord; }
std::uint32_t Party_GetPendingInviter() { return g_party_messages.inviter; }
// Forgets the inviter and the marker word only; the party arrays in the game state stay as they
// are.
void Msg_ResetPartyMessages() { g_party_messages = PartyMessagesModule{}; }

// ---- 4059 ----------------------------------------------------------------------------------

int Msg_OnPartyJoin(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  if (!Net_LengthFits(payload, length, 16, false) || gs == nullptr) return 0;
  const std::uint32_t target = LoadLe32(payload);
  const std::uint32_t leader = LoadLe32(payload + 4);
  const std::uint32_t designee = LoadLe32(payload + 8);
  const std::int16_t result = static_cast<std::int16_t>(LoadLe16(payload + 12));
  const std::int32_t claimed = static_cast<std::int16_t>(LoadLe16(payload + 14));
  const std::uint32_t player = PlayerId();
  // A refusal is reported before the target is compared and leaves the present party untouched.
  // Result 1 picks its text by whether the player is the leader; every other non-zero result shows
  // 24120.
  if (result != 0) {
    Win_Chat_ShowSystemMessage(PartyMessagesTextOf(result == 1 ? (leader == player ? 24119 : 24118) : 24120));
    return 0;
  }
  if (target != player) return 0;
  // The count comes from the wire as a signed word, so it is cut to the entries the payload really
  // holds; a negative count becomes 0.
  const std::int32_t n = std::clamp<std::int32_t>(claimed, 0, (length - 16) / static_cast<int>(kMemberBytes));
  // The join message brings no maps, positions, handles or states, so whatever the previous party
  // left must go before the entries are copied.
  ClearSlots(gs);
  g_party_messages.markerWord = 0;
  gs->partySwitch = static_cast<std::int32_t>(leader);
  gs->partyDesignee = designee;
  const std::uint8_t* entries = payload + 16;
  const bool leads = leader == player;
  bool leaderListed = false;
  // Must be known before the copy starts, because it decides whether slot 0 is kept free for the
  // leader.
  for (std::int32_t i = 0; i < n; ++i) leaderListed = leaderListed || LoadLe32(entries + i * kMemberBytes) == leader;
  // A leading player gets one line for each other member and takes the leader name from the own
  // character; a joining player gets a single line with the leader's name, taken from the leader's
  // entry.
  if (leads) {
    SetLeaderName(gs, World_GetPlayerName() != nullptr ? World_GetPlayerName() : "");
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* e = entries + i * kMemberBytes;
      if (LoadLe32(e) != leader) SystemFormat(24121, NameIn(e));
    }
  } else {
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* e = entries + i * kMemberBytes;
      if (LoadLe32(e) == leader) {
        SetLeaderName(gs, NameIn(e));
        break;
      }
    }
    SystemFormat(24125, std::string(gs->partyLeaderName, strnlen(gs->partyLeaderName, kLeaderNameBytes)));
  }
  // The used slots come first: without the leader's entry the others start at slot 0.
  std::int32_t next = leads || !leaderListed ? 0 : 1;
  bool leaderTaken = false;
  // The leader goes to slot 0 wherever the entry stands. With player 7, leader 5 and entries 9, 7,
  // 5: next starts at 1, 9 goes to slot 1, 7 is skipped, and 5 fills slot 0.
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint8_t* e = entries + i * kMemberBytes;
    const std::uint32_t id = LoadLe32(e);
    if (id == player || id == 0) continue;
    if (!leads && id == leader && !leaderTaken) {
      leaderTaken = true;
      std::memcpy(gs->party[0], e, kMemberBytes);
      continue;
    }
    // Continues instead of breaking, because the leader's entry may still follow and has slot 0
    // reserved.
    if (next >= kSlots) continue;
    std::memcpy(gs->party[next++], e, kMemberBytes);
  }
  return 0;
}

// ---- 4060 and its answer ----------------------------------------------------------------------

int Msg_OnPartyInvite(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  // 33 bytes because the kind is read from byte 32.
  if (!Net_LengthFits(payload, length, 33, false) || gs == nullptr) return 0;
  if (static_cast<std::uint8_t>(gs->own.optionBits) & kRefusesInvites) return 0;
  const std::uint32_t invitee = LoadLe32(payload);
  const std::uint32_t inviter = LoadLe32(payload + 4);
  const std::uint8_t kind = payload[32];
  if (invitee != PlayerId()) return 0;
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(inviter));
  const WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
  // The message carries no name that is used here; it comes from the inviter's character record,
  // so an invitation from a character the client does not know is dropped.
  if (r == nullptr) return 0;
  const std::string name(r->name, strnlen(r->name, sizeof r->name));
  char text[256];
  Text_FormatSafe(text, sizeof text, PartyMessagesTextOf(kind != 0 ? 20488 : 24117), {name.c_str()});
  // Stored before the bar opens, since Msg_AnswerPartyInvite reads it from there. There is room
  // for one inviter, so a later invitation replaces the id.
  g_party_messages.inviter = inviter;
  // The chat line repeats the question only if the bar could be opened; the assist note below is
  // made either way.
  if (Dlg_ShowQueryBar(3, text, nullptr, &Msg_AnswerPartyInvite, kInviteSlot) != nullptr)
    Win_Chat_ShowSystemMessage(text);
  Assist_NotePendingQuery(static_cast<std::int32_t>(inviter), kind);
  return 0;
}

// Callback of the query bar. Only answer 1 sends a request, with the player's id and then the
// inviter's; any other answer ends here and the server is told nothing.
void Msg_AnswerPartyInvite(void*, std::int32_t answer) {
  if (answer != 1) return;
  std::uint8_t p[partywire::kInviteAnswerBytes] = {};
  StoreLe32(p, PlayerId());
  StoreLe32(p + 4, g_party_messages.inviter);
  World_SendRequest(partywire::kInviteAnswer, p, sizeof p, 2);
}

// ---- 4061, 4062 -----------------------------------------------------------------------------

int Msg_OnPartyMemberAdd(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  if (!Net_LengthFits(payload, length, 40, false) || gs == nullptr) return 0;
  const std::uint32_t leader = LoadLe32(payload + 4);
  const std::uint32_t designee = LoadLe32(payload + 8);
  const std::uint8_t* entry = payload + 12;
  const std::uint32_t member = LoadLe32(entry);
  // Accepts the member only if the message names the leader of the party the player is in. The
  // player is never given a slot.
  if (member == PlayerId() || gs->partySwitch == 0 || static_cast<std::uint32_t>(gs->partySwitch) != leader) return 0;
  // A member who is already listed keeps the slot and only has the entry refreshed, so an id is
  // not stored twice. A new one takes the first free slot, whose map, position and state were
  // reset by ClearSlots or RemoveSlot.
  std::int32_t slot = Party_FindSlot(member);
  if (slot < 0) {
    const std::int32_t used = Party_UsedSlots();
    slot = used < kSlots ? used : -1;
  }
  if (slot >= 0) {
    std::memcpy(gs->party[slot], entry, kMemberBytes);
    SystemFormat(24121, NameIn(entry));
  }
  // Taken over even when the party is full and the new entry found no slot.
  gs->partyDesignee = designee;
  return 0;
}

int Msg_OnPartyMemberLeave(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  if (!Net_LengthFits(payload, length, 12, false) || gs == nullptr || gs->partySwitch == 0) return 0;
  const std::uint32_t newLeader = LoadLe32(payload + 4);
  const std::uint32_t leaving = LoadLe32(payload + 8);
  const std::uint32_t player = PlayerId();
  // New leader 0 means the party is dissolved. The text must be built before ClearParty, which
  // wipes the leader name it uses.
  if (newLeader == 0) {
    if (static_cast<std::uint32_t>(gs->partySwitch) == player) Win_Chat_ShowSystemMessage(PartyMessagesTextOf(24124));
    else SystemFormat(24123, std::string(gs->partyLeaderName, strnlen(gs->partyLeaderName, kLeaderNameBytes)));
    ClearParty(gs);
    return 0;
  }
  // The player left or was removed: the whole local party goes, though it may live on for the
  // others.
  if (leaving == player) {
    Win_Chat_ShowSystemMessage(PartyMessagesTextOf(24134));
    ClearParty(gs);
    return 0;
  }
  const std::int32_t slot = Party_FindSlot(leaving);
  if (slot >= 0) {
    // The name is read from the slot, so this has to come before RemoveSlot overwrites it.
    SystemFormat(24122, NameIn(gs->party[slot]));
    RemoveSlot(gs, slot);
  }
  if (static_cast<std::uint32_t>(gs->partySwitch) != newLeader) {
    gs->partySwitch = static_cast<std::int32_t>(newLeader);
    // The name after the 12 fixed bytes may be missing; a payload of exactly 12 bytes gives an
    // empty leader name.
    SetLeaderName(gs, PartyMessagesTextAt(payload, length, 12, kLeaderNameBytes));
  }
  if (gs->partyDesignee == leaving) gs->partyDesignee = 0;
  return 0;
}

// ---- 4086, 4121, 4129 -----------------------------------------------------------------------

int Msg_OnPartyMemberInfo(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  if (!Net_LengthFits(payload, length, 11, false) || gs == nullptr) return 0;
  const std::uint32_t member = LoadLe32(payload);
  if (member == PlayerId()) return 0;
  const std::int32_t slot = Party_FindSlot(member);
  if (slot < 0) return 0;
  gs->party[slot][23] = payload[8];
  gs->party[slot][24] = payload[9];
  gs->party[slot][27] = payload[10];
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(member));
  if (WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr) {
    r->hpPercent = payload[8];
    r->mpPercent = payload[9];
    r->partyState = payload[10];
  }
  return 0;
}

// Also refreshes the slot's object handle, and resets it to 0 once the member has no character
// object.
int Msg_OnPartyMemberPos(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  if (!Net_LengthFits(payload, length, 16, false) || gs == nullptr) return 0;
  const std::uint32_t member = LoadLe32(payload);
  const std::int32_t slot = Party_FindSlot(member);
  if (slot < 0) return 0;
  gs->partyMaps[slot] = LoadLe32(payload + 4);
  gs->partyPositions[slot][0] = static_cast<std::int32_t>(LoadLe32(payload + 8));
  gs->partyPositions[slot][1] = static_cast<std::int32_t>(LoadLe32(payload + 12));
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(member));
  gs->partyHandles[slot] = o != nullptr ? static_cast<std::uint32_t>(Obj_GetHandle(o)) : 0;
  // While the member's object exists its own position is used instead of the one in the message.
  if (o != nullptr) {
    gs->partyPositions[slot][0] = World_PosX(o);
    gs->partyPositions[slot][1] = World_PosY(o);
  }
  return 0;
}

// Uses a tighter layout than the position message: the map is a 16-bit word, so the coordinates
// start at the unaligned offsets 6 and 10. The object handle is not touched.
int Msg_OnPartyMemberState(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  if (!Net_LengthFits(payload, length, 15, false) || gs == nullptr) return 0;
  const std::uint32_t member = LoadLe32(payload);
  if (member == PlayerId()) return 0;
  const std::int32_t slot = Party_FindSlot(member);
  if (slot < 0) return 0;
  gs->partyMaps[slot] = LoadLe16(payload + 4);
  gs->partyPositions[slot][0] = static_cast<std::int32_t>(LoadLe32(payload + 6));
  gs->partyPositions[slot][1] = static_cast<std::int32_t>(LoadLe32(payload + 10));
  // kKeepState means the message has no new state, so the stored one must survive.
  if (payload[14] != partywire::kKeepState) gs->partyStates[slot] = payload[14];
  return 0;
}

// ---- 4138 -----------------------------------------------------------------------------------

int Msg_OnPartyList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  if (!Net_LengthFits(payload, length, 42, false) || gs == nullptr) return 0;
  const std::int32_t claimed = static_cast<std::int32_t>(LoadLe32(payload));
  if (claimed == 0) {
    ClearParty(gs);
    return 0;
  }
  const std::uint32_t leader = LoadLe32(payload + 4);
  // The list's map and state columns have ten rows: entries beyond them are not read.
  const std::int32_t n = std::clamp<std::int32_t>(claimed, 0, std::min<std::int32_t>(
                                                                  kSlots, (length - 42) / static_cast<int>(kMemberBytes)));
  const std::uint8_t* entries = payload + 42;
  gs->partyDesignee = LoadLe32(payload + 28);
  // The leader name is looked up only when the leader changes, and then from the leader's own
  // entry.
  if (static_cast<std::uint32_t>(gs->partySwitch) != leader) {
    gs->partySwitch = static_cast<std::int32_t>(leader);
    for (std::int32_t j = 0; j < n; ++j)
      if (LoadLe32(entries + j * kMemberBytes) == leader) {
        SetLeaderName(gs, NameIn(entries + j * kMemberBytes));
        break;
      }
  }
  bool consumed[kSlots] = {};
  // Ten 16-bit maps fill bytes 8 to 27, the designee follows at 28, and ten state bytes fill 32 to
  // 41, just before the entries at 42.
  auto mapOf = [&](std::int32_t j) { return static_cast<std::uint32_t>(LoadLe16(payload + 8 + 2 * j)); };
  auto stateOf = [&](std::int32_t j) { return payload[32 + j]; };
  // First pass: drop or refresh known members. With slots 5, 8, 9 and list 9, 5, 12: 5 stays in
  // slot 0, 8 is removed, 9 moves to slot 1 and stays; the second pass then appends 12 in slot 2.
  for (std::int32_t slot = 0; slot < kSlots;) {
    const std::uint32_t id = LoadLe32(gs->party[slot]);
    if (id == 0) break;
    std::int32_t found = -1;
    for (std::int32_t j = 0; j < n && found < 0; ++j)
      if (!consumed[j] && LoadLe32(entries + j * kMemberBytes) == id) found = j;
    if (found < 0) {
      RemoveSlot(gs, slot);
      // The slot index is not advanced, because RemoveSlot has just moved the next member into
      // this slot.
      continue;
    }
    consumed[found] = true;
    std::memcpy(gs->party[slot], entries + found * kMemberBytes, kMemberBytes);
    gs->partyMaps[slot] = mapOf(found);
    if (stateOf(found) != partywire::kKeepState) gs->partyStates[slot] = stateOf(found);
    gs->partyHandles[slot] = PartyMessagesHandleOf(id);
    ++slot;
  }
  const std::uint32_t player = PlayerId();
  // Second pass: append the entries no slot claimed. The used count is taken anew each time, as
  // every copy fills one more slot.
  for (std::int32_t j = 0; j < n; ++j) {
    const std::uint8_t* e = entries + j * kMemberBytes;
    const std::uint32_t id = LoadLe32(e);
    if (consumed[j] || id == player || id == 0) continue;
    const std::int32_t slot = Party_UsedSlots();
    if (slot >= kSlots) break;
    std::memcpy(gs->party[slot], e, kMemberBytes);
    gs->partyMaps[slot] = mapOf(j);
    gs->partyStates[slot] = stateOf(j);
    gs->partyPositions[slot][0] = gs->partyPositions[slot][1] = partywire::kUnknownPosition;
    gs->partyHandles[slot] = PartyMessagesHandleOf(id);
  }
  return 0;
}

// ---- 4179 -----------------------------------------------------------------------------------

int Msg_OnPartyOption(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  GameState* gs = Gs();
  // Outside a party there is no designee to change, so the message is ignored.
  if (!Net_LengthFits(payload, length, 12, false) || gs == nullptr || gs->partySwitch == 0) return 0;
  gs->partyDesignee = LoadLe32(payload + 4);
  // Clearing the designee with id 0 happens without a chat line; otherwise the name is read from
  // the text after the 12 fixed bytes.
  if (gs->partyDesignee != 0) SystemFormat(24492, PartyMessagesTextAt(payload, length, 12, kLeaderNameBytes));
  return 0;
}
