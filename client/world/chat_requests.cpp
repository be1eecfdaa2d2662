// The client's talking side (see chat_requests.h).

#include "client/world/chat_requests.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/net/wrong_length.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_neighbours.h"
#include "client/world/npc_talk.h"
#include "client/world/player_view.h"
#include "client/tables/safe_format.h"
#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"

// Builds the payloads for chat lines, developer commands, emotes and NPC dialogue, hands them to
// World_SendRequest, and passes two incoming dialogue messages on to the game state. The build
// functions fill fixed byte layouts without sending; the send functions put checks, the local echo
// or menu handling around them. Stall peeks work differently: ids wait in a queue in
// g_chat_requests, and Msg_SendStallPeeks, stepped each frame, asks the server about a few at a
// time. Msg_ResetStallPeeks has to run first, because queueing and sending do nothing until it
// has.
std::int32_t World_SetAttackOrder(std::int32_t target);
std::int32_t World_SetCastOrder(std::int32_t target, std::int32_t x, std::int32_t y, std::int32_t skill,
                                std::int32_t level);
void World_SetWalkTarget(std::int32_t x, std::int32_t y);
void World_SetNpcTalkPage(std::int32_t talkId, std::int32_t value);
WorldCharacter* World_GetCharacterInfo(SceneObject* object);

namespace {

constexpr std::uint32_t kWatchMode = 0x1000;
constexpr std::uint32_t kServerSwitch = 0x2000;
constexpr std::uint32_t kNpcDialogueOpen = 0x100000;
constexpr std::uint32_t kStallBit = 0x400;
constexpr std::int32_t kTextNoShoutPoints = 20507;
constexpr std::int32_t kTextWhisperEcho = 24101;
constexpr std::int32_t kWhisperColour = 64799;
constexpr int kFlagsChat = kSendNeverPack;  // transport flag 2
constexpr std::int32_t kPeekFrames = 120;
constexpr std::int32_t kPeekBudget = 5;
constexpr std::size_t kPeekGrow = 10;

// Pending ids plus the timer that paces them. The same id may wait here twice, since queueing does
// not look for duplicates.
struct StallPeeks {
  std::vector<std::int32_t> ids;
  // Acts as the on switch of the queue: set by the first Msg_ResetStallPeeks and back to false
  // only when Msg_ResetChatRequests replaces the whole state.
  bool allocated = false;
  bool needsSort = false;
  std::int32_t countdown = kPeekFrames;
  std::int32_t reload = kPeekFrames;
  // Counts requests sent in one round, not ids examined.
  std::int32_t budget = kPeekBudget;
};

struct ChatRequests {
  StallPeeks peeks;
};
ChatRequests g_chat_requests;


void CancelOrders() {
  World_SetWalkTarget(-1, -1);
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
}

// Copies a text into a fixed field of `size` bytes, cut on a character boundary, zero-filled.
std::int32_t Field(void* out, const char* text, int size) {
  // The whole field goes out on the wire, so the bytes behind a short text must be cleared first.
  // A null text becomes an empty one; the return value serves Msg_BuildChatMessage as the text
  // length.
  std::memset(out, 0, static_cast<std::size_t>(size));
  return Net_CopyTextField(static_cast<char*>(out), text != nullptr ? text : "", size);
}

std::int32_t SendId(int code, std::int32_t id, int flags) {
  std::uint8_t p[4];
  StoreLe32(p, static_cast<std::uint32_t>(id));
  return World_SendRequest(code, p, sizeof p, flags);
}

}  // namespace

std::int32_t World_GetShoutPoints() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? gs->shoutPoints : 0;
}
void World_SetShoutPoints(std::int32_t points) {
  // Stored in 16 bits, so a value above 65535 wraps: 65541 would be kept as 5.
  if (GameState* gs = State_GetGameState()) gs->shoutPoints = static_cast<std::uint16_t>(points);
}

// This also clears the allocated mark, so peeks are ignored again until the next
// Msg_ResetStallPeeks.
void Msg_ResetChatRequests() { g_chat_requests = ChatRequests{}; }

// ---- chat lines ----------------------------------------------------------------------------

MsgChannelMsg Msg_BuildChatMessage(std::uint32_t channelBit, const char* text, const char* target) {
  // Value initialisation keeps the closing zero byte and the unused part of the text at 0 in both
  // forms.
  MsgChannelMsg m{};
  m.ownId = m.ownIdAgain = static_cast<std::uint32_t>(World_GetPlayerId());
  m.channel = channelBit;
  Field(m.target, target, sizeof m.target);
  if (const CarriedItem* item = g_UpperHooks.pendingItemLink(text)) {
    // The link form starts with the bytes 0 and 10, followed by 138 bytes of the item, hence the
    // length 2 + 138 = 140. As the first byte is 0, a reader has to go by the length and not look
    // for a terminator.
    m.text[0] = 0;
    m.text[1] = 10;
    std::memcpy(m.text + 2, item, 138);
    m.length = 140;
  } else {
    m.length = static_cast<std::uint16_t>(Field(m.text, text, sizeof m.text));
  }
  return m;
}

std::int32_t Msg_SendChatMessage(std::uint32_t channelBit, const char* text, const char* target) {
  // Points are checked but not deducted here: 99 refuses the shout, 100 lets it through.
  if (channelBit == kChannelShout && World_GetShoutPoints() < kShoutCost) {
    Win_Chat_ShowSystemMessage(TextOf(kTextNoShoutPoints));
    return 0;
  }
  const MsgChannelMsg m = Msg_BuildChatMessage(channelBit, text, target);
  const std::int32_t sent = World_SendRequest(chatwire::kChannelMsg, &m, sizeof m, kFlagsChat);
  if (channelBit == kChatWhisperBit && !App_TestStateFlags(kWatchMode)) {
    char line[512];
    const std::size_t n = Text_FormatSafe(line, sizeof line, TextOf(kTextWhisperEcho), {target ? target : ""});
    // Continues at the offset the first call returned, with the size reduced by the same amount,
    // so both parts share the 512 bytes. The player's text is passed as an argument and not as the
    // format, so a percent sign in it is not read as a placeholder.
    Text_FormatSafe(line + n, sizeof line - n, ": %s", {text ? text : ""});
    Win_Chat_AddLine(0, "", line, kWhisperColour);
  }
  return sent;
}

// ---- developer commands --------------------------------------------------------------------

namespace {

// Each form is one layout of the command's bytes from offset 21 on. The Text14 forms hold a
// 15-byte text field there and values from offset 36; the Text20 forms hold a 21-byte field that
// ends exactly at byte 42. B, C and D are the slots after the text, filled from the arguments a, b
// and c.
enum class ActionForm { None, Values4, Values2, Value1, Values3, NonZeroA, NamedA, Text14B, Text20, Text20MayEmpty,
                        Text14BCD, Text14BC, IdOnly };

ActionForm FormOf(std::int32_t type) {
  switch (type) {
    case 1: return ActionForm::Values4;
    case 0: case 3: case 7: case 10: case 20: case 27: case 35: case 40: return ActionForm::Values2;
    case 6: case 8: case 15: case 16: case 28: case 32: case 36: case 37: case 39: return ActionForm::Value1;
    case 9: return ActionForm::Values3;
    case 22: return ActionForm::NonZeroA;
    case 29: case 30: return ActionForm::NamedA;
    case 2: return ActionForm::Text14B;
    case 12: case 14: case 19: return ActionForm::Text20;
    case 21: return ActionForm::Text20MayEmpty;
    case 17: return ActionForm::Text14BCD;
    case 18: return ActionForm::Text14BC;
    case 5: case 11: case 13: case 25: case 26: case 31: case 33: case 34: case 38: case 41: case 42: case 43:
      return ActionForm::IdOnly;
    default: return ActionForm::None;  // 4, 23, 24 and anything above 43
  }
}

bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

// The buffer is cleared and may be partly filled even when the result is false, so a caller must
// test the result before sending it.
bool Msg_BuildGmCommand(std::uint8_t out[kMsgActionBytes], std::int32_t type, std::int32_t a, std::int32_t b,
                        std::int32_t c, std::int32_t d, const char* text) {
  // Bytes 6 to 20 are written by no form and go out as the zeros set here.
  std::memset(out, 0, kMsgActionBytes);
  const ActionForm form = FormOf(type);
  if (form == ActionForm::None) return false;
  StoreLe32(out, static_cast<std::uint32_t>(World_GetPlayerId()));
  StoreLe16(out + 4, static_cast<std::uint16_t>(type));
  auto u32 = [&](std::size_t at, std::int32_t v) { StoreLe32(out + at, static_cast<std::uint32_t>(v)); };
  auto u16 = [&](std::size_t at, std::int32_t v) { StoreLe16(out + at, static_cast<std::uint16_t>(v)); };
  switch (form) {
    case ActionForm::Values4: u32(21, a); u32(25, b); u32(29, c); u32(33, d); break;
    case ActionForm::Values3: u32(21, a); u32(25, b); u32(29, c); break;
    case ActionForm::Values2: u32(21, a); u32(25, b); break;
    case ActionForm::Value1: u32(21, a); break;
    case ActionForm::NonZeroA:
      if (a == 0) return false;
      u32(21, a);
      break;
    case ActionForm::NamedA:
      u32(21, a);
      // Here the value comes first and the name follows at 25. A missing name is accepted and
      // leaves the field zero.
      Field(out + 25, text, 15);
      break;
    case ActionForm::Text14B:
      if (!HasText(text)) return false;
      Field(out + 21, text, 15);
      // The text field covers 21 to 35, so the value starts right behind it as 32 bits, where the
      // two forms below put 16-bit values.
      u32(36, a);
      break;
    case ActionForm::Text20:
      if (!HasText(text)) return false;
      Field(out + 21, text, 21);
      break;
    case ActionForm::Text20MayEmpty:
      // An empty string is a valid argument for this form and is sent as 21 zero bytes; a null
      // pointer alone stops it.
      if (text == nullptr) return false;
      Field(out + 21, text, 21);
      break;
    case ActionForm::Text14BCD:
    case ActionForm::Text14BC:
      if (!HasText(text)) return false;
      Field(out + 21, text, 15);
      // These values are cut to 16 bits. With the third at 40 they end exactly at the 42nd byte,
      // so the layout has no room for another.
      u16(36, a);
      u16(38, b);
      if (form == ActionForm::Text14BCD) u16(40, c);
      break;
    case ActionForm::IdOnly:
    case ActionForm::None: break;
  }
  return true;
}

std::int32_t Msg_SendGmCommand(std::int32_t type, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                               const char* text) {
  std::uint8_t p[kMsgActionBytes];
  if (!Msg_BuildGmCommand(p, type, a, b, c, d, text)) return 0;
  return World_SendRequest(chatwire::kAction, p, sizeof p, kFlagsChat);
}

std::int32_t Msg_SendGmText(std::int32_t value, const char* text) {
  MsgTextCommand m{};
  m.value = static_cast<std::uint32_t>(value);
  Field(m.text, text, sizeof m.text);
  return World_SendRequest(chatwire::kTextCommand, &m, sizeof m, kFlagsChat);
}

std::int32_t Msg_SendAnnouncement(const void* buffer, std::int32_t length) {
  // A length of 0 passes. The buffer is sent without copying or checking its contents.
  if (buffer == nullptr || length < 0) return 0;
  return World_SendRequest(chatwire::kAnnouncement, buffer, length, 0);
}

std::int32_t Msg_SendEmote(std::int32_t number) {
  if (number < 1 || number > 35) return 0;
  return SendId(chatwire::kEmote, number, kFlagsChat);
}

// ---- NPC dialogue --------------------------------------------------------------------------

void Msg_SendNpcTalkAction(std::int32_t npcId) {
  SendId(chatwire::kNpcTalkAction, npcId, kFlagsChat);
  // The orders are cancelled whatever the request returned.
  CancelOrders();
}

std::int32_t Msg_SendNpcTalkOwn(std::int32_t flags) {
  if (!(flags & 1)) return 0;
  // The end message carries the player's own id, not the NPC's.
  const std::int32_t sent = SendId(chatwire::kNpcTalkEnd, World_GetPlayerId(), kFlagsChat);
  // The flag is cleared only if the menu exists, so this test has to come before Menu_Close.
  if (Menu_Get(MenuId_NpcDialogue) != nullptr) App_ClearStateFlags(kNpcDialogueOpen);
  Menu_Close(MenuId_NpcDialogue);
  return sent;
}

std::int32_t Msg_SendNpcTalkValues(std::int32_t npcId, std::int32_t choice) {
  // The mask keeps the low 16 bits of the choice in a 32-bit field: -1 goes out as 65535.
  const MsgNpcTalkChoice m{static_cast<std::uint32_t>(npcId), static_cast<std::uint32_t>(choice) & 0xFFFFu};
  return World_SendRequest(chatwire::kNpcTalkChoice, &m, sizeof m, kFlagsChat);
}

int Msg_OnNpcDialog(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, true)) return 0;
  ByteReader r(payload, static_cast<std::size_t>(length));
  const std::int32_t npc = r.I32();
  const std::int32_t talk = r.I32();
  World_SetNpcTalk(npc, talk);
  return 0;
}

int Msg_OnNpcDialogPage(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 12, true)) return 0;
  ByteReader r(payload, static_cast<std::size_t>(length));
  const std::uint32_t on = r.U32();
  const std::int32_t talk = r.I32();
  const std::int32_t value = r.I32();
  // When the first field is 0 the page is reset to 0, 0 and the two values that came with the
  // message are ignored.
  if (on != 0)
    World_SetNpcTalkPage(talk, value);
  else
    World_SetNpcTalkPage(0, 0);
  return 0;
}

// ---- stall peeks ---------------------------------------------------------------------------

void Msg_ResetStallPeeks() {
  StallPeeks& q = g_chat_requests.peeks;
  q.countdown = q.reload = kPeekFrames;
  q.budget = kPeekBudget;
  q.needsSort = false;
  // Clearing keeps the vector's storage, so the reserve below is needed just once.
  q.ids.clear();
  if (!q.allocated) {
    q.ids.reserve(kPeekGrow);
    q.allocated = true;
  }
}

void Msg_QueueStallPeek(std::int32_t id) {
  StallPeeks& q = g_chat_requests.peeks;
  if (!q.allocated) return;  // no scene entered yet: nothing to peek at
  // Room is asked for in steps of ten: with ten ids in a capacity of ten, the next one reserves
  // twenty.
  if (q.ids.size() == q.ids.capacity()) q.ids.reserve(q.ids.size() + kPeekGrow);
  q.ids.push_back(id);
  q.needsSort = true;
}

// The session reset's name for the same reset: the peek countdown and its reload, the budget
// and the queue are the message module's only counters that live across frames.
void Msg_ResetCounters() { Msg_ResetStallPeeks(); }

std::int32_t Msg_GetStallPeekCount() { return static_cast<std::int32_t>(g_chat_requests.peeks.ids.size()); }

void Msg_StepCharacterQueries() { Msg_SendStallPeeks(); }

void Msg_SendStallPeeks() {
  StallPeeks& q = g_chat_requests.peeks;
  if (!q.allocated) return;
  // Counts calls, not time. From 120, the first 119 calls return here and the 120th goes on.
  if (--q.countdown >= 1) return;
  // Reloaded before the empty test, so an id queued just after a round waits for the next one.
  q.countdown = q.reload;
  if (q.ids.empty()) return;
  // During a server switch the waiting ids are dropped, not kept for later.
  if (App_TestStateFlags(kServerSwitch)) {
    q.ids.clear();
    return;
  }
  if (q.needsSort) {
    q.needsSort = false;
    const std::int32_t own = World_GetPlayerId();
    SceneObject* me = Obj_FromHandle(World_GetPlayerHandle());
    // The own id sorts first with -1, then ids without an object with 0, then the rest by
    // distance: the own id and stalls at 300 and 120 come out as own, 120, 300. If the player has
    // no object, the others all get 0.
    auto key = [&](std::int32_t id) -> std::int64_t {
      if (id == own) return -1;
      SceneObject* o = World_FindCharacterObject(id);
      if (o == nullptr || me == nullptr) return 0;  // no object: compares equal
      return Obj_Distance(me->x, me->y, o->x, o->y);
    };
    // A stable sort keeps equal keys in the order they were queued. Ids left over from this round
    // are not sorted again until a new id arrives, even if the player moves.
    std::stable_sort(q.ids.begin(), q.ids.end(), [&](std::int32_t x, std::int32_t y) { return key(x) < key(y); });
  }
  std::size_t looked = 0;
  std::int32_t sent = 0;
  while (looked < q.ids.size() && sent < q.budget) {
    const std::int32_t id = q.ids[looked++];
    SceneObject* o = World_FindCharacterObject(id);
    const WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
    // A character that is gone or has no open stall uses up no budget, but it has been looked at
    // and so leaves the queue.
    if (r == nullptr || !(r->stateFlags & kStallBit)) continue;
    SendId(chatwire::kStallPeek, id, 0);
    ++sent;
  }
  // Removes what was examined, not just what was sent. With eight ids and two without a stall
  // among the first seven, five are sent, seven are erased and one waits for the next round.
  q.ids.erase(q.ids.begin(), q.ids.begin() + static_cast<std::ptrdiff_t>(looked));
}
