// The server's chat lines, notices and prompts (see chat_messages.h).

#include "client/world/chat_messages.h"

#include <algorithm>
#include <cstring>

#include "client/menu/kit/query_bars.h"
#include "client/menu/kit/message_box.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/game_state_calls.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_neighbours.h"
#include "client/world/game_clock.h"
#include "client/world/player_view.h"
#include "client/tables/safe_format.h"
#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"
#include "engine/platform/byte_reader.h"

// Neighbours: the assistant's chat watch, the HUD's banner,
// broadcast queue and speech bubbles.
void Assist_OnPartyChat(std::int32_t channel, const char* name, const char* text);
void Assist_WatchChannel(std::uint32_t channel, const char* name, const char* text);
void Assist_WatchWords(const char* text);
std::int32_t Assist_IsOptionOn(std::uint32_t bits);
void Hud_ShowBanner(const char* text, std::int32_t quiet);
void Hud_QueueBroadcast(const void* record);
void World_ShowSpeechBubble(SceneObject* object, const char* text);

namespace {

// The sender-name field of 4044 fills bytes 12 to 28, so the line starts at 12 + 17 = 29. The
// decoder reads at most 16 of these bytes as text.
constexpr std::size_t kNameBytes = 17;
constexpr std::size_t kLineAt = 29;
constexpr std::size_t kItemBytes = 138;
constexpr std::size_t kMaxLine = 1024;  // longer lines are cut (a chat line holds 199 bytes)
// The 140 raw bytes of the link form are encoded in place in a buffer of this size, so it must
// hold both them and the text they become.
constexpr std::size_t kLinkText = 256;
constexpr std::int32_t kNpcPromptSlot = 6;
constexpr std::int32_t kAskSlot = 8;
constexpr std::uint32_t kAnswerNpcPrompts = 1;
constexpr std::int32_t kQuestionSeconds = 30;

constexpr std::int32_t kTextNameNotice = 24440;
constexpr std::int32_t kTextListHead = 24487;
constexpr std::int32_t kTextListFirst = 24489;
constexpr std::int32_t kTextListSecond = 24488;
constexpr std::int32_t kTextNpcPrompt = 20592;
constexpr std::int32_t kTextAsk = 21089;
constexpr std::int32_t kTextAskUnit = 20506;
constexpr std::int32_t kTextQuestion = 21365;

// State that has to outlive one handler, because the box and bar callbacks run later and read it
// from here.
struct ChatMessages {
  QuestionRecord question;
  std::int32_t shownCountdown = -1;  // what the open question box shows
  std::uint32_t askerId = 0;         // the owner of the interaction query bar
};
ChatMessages g;


// A NUL-terminated text at `at`, bounded by `field` bytes and by the payload's end.
std::string TextAt(const std::uint8_t* payload, int length, std::size_t at, std::size_t field) {
  // A text that starts at or past the payload's end reads as empty; this test also keeps the
  // subtraction below from wrapping.
  if (payload == nullptr || length < 0 || at >= static_cast<std::size_t>(length)) return {};
  // With length 30, at 12 and field 16 this is min(16, 18) = 16. A field filled to its last byte
  // needs no NUL, since strnlen stops at the limit.
  const std::size_t room = std::min(field, static_cast<std::size_t>(length) - at);
  const char* p = reinterpret_cast<const char*>(payload + at);
  return std::string(p, strnlen(p, room));
}

void System(const char* text) { Win_Chat_ShowSystemMessage(text); }

std::int32_t SendZeros(int code, std::size_t bytes) {
  std::uint8_t p[32] = {};
  // The length is capped at the 32-byte buffer; the 26 bytes of 3170 fit.
  return World_SendRequest(code, p, static_cast<int>(std::min(bytes, sizeof p)), 0);
}

void QuestionText() {
  char text[512];
  const OfficerRecord* record = Tbl_GetOfficerRecord(static_cast<std::int32_t>(g.question.officerCode));
  // An unknown officer code gives -1, and a name id that is not positive leaves the officer part
  // empty, so the question still shows with the player name and the seconds left.
  const std::int32_t nameId = record != nullptr ? record->name : -1;
  const char* officer = nameId > 0 ? TextOf(nameId) : "";
  const std::string name(g.question.name, strnlen(g.question.name, sizeof g.question.name));
  Text_FormatSafe(text, sizeof text, TextOf(kTextQuestion), {officer, name.c_str(), Msg_GetQuestionCountdown()});
  Dlg_SetMessageText(text);
}

}  // namespace

QuestionRecord& Msg_GetQuestionRecord() { return g.question; }
std::int32_t Msg_GetQuestionCountdown() { return Win_Util_GetCountdown(kQuestionCountdown); }
// Puts back the defaults, including the -1 that matches no real number of seconds. The countdown
// itself lives in the game clock and is not touched here.
void Msg_ResetChatMessages() { g = ChatMessages{}; }

// ---- 4044 ----------------------------------------------------------------------------------

bool Msg_DecodeChannelMsg(const std::uint8_t* payload, int length, ChannelMsg* out) {
  // On a false result after this point, `out` may already hold the ids and the name, so callers
  // must not use it.
  if (out == nullptr || !Net_LengthFits(payload, length, kLineAt + 1, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->senderId = r.U32();
  out->memberId = r.U32();
  out->channel = r.U32();
  out->senderName = TextAt(payload, length, 12, kNameBytes - 1);
  const std::size_t rest = static_cast<std::size_t>(length) - kLineAt;
  const std::uint8_t* line = payload + kLineAt;
  // A leading zero byte selects the link form, so an empty text line takes this path too and is
  // refused unless a 10 and a whole item follow. The shortest payload with a link is 29 + 140 =
  // 169 bytes.
  out->itemLink = line[0] == 0;
  if (out->itemLink) {
    // The link form needs its whole item; anything shorter is no line at all.
    if (rest < 2 + kItemBytes || line[1] != 10) return false;
    out->line.assign(reinterpret_cast<const char*>(line), 2 + kItemBytes);
  } else {
    out->line = TextAt(payload, length, kLineAt, kMaxLine);
  }
  return true;
}

std::int32_t Msg_ChannelColour(std::uint32_t channel) {
  switch (channel) {
    case 1: return 65535;
    case 2: return 31999;
    case 4: return 2016;
    case 8: return 5;
    case 16: return 7;
    case 64: return Win_Chat_ChannelColour(8);  // the colour word of the own record
    case 0x10000: return 64799;
    case 0x20000: return 63878;
    // 63187 is 0xF6D3, the same value as kChatSystemColour, so these two channels look like the
    // client's own system lines.
    case 0x10000000: case 0x80000000u: return 63187;
    default: return 65535;
  }
}

bool Msg_IsChannelFiltered(std::uint16_t filter, std::uint32_t channel) {
  // A filter of 0x000A hides channel 2 (0x000A & 2 = 2) but not channel 8, whose bit is masked
  // out. Channel 0x10000 shares no bit with a 16-bit word, so it gives 0.
  return (filter & channel & ~8u & 0xFFFFu) != 0;
}

// Keeps two forms of the line: `raw`, with any item link encoded as text, goes to the chat window,
// while `display` goes to the speech bubble, the banner and the assistant. A payload that cannot
// be decoded or encoded is dropped, and the result is 0 either way.
int Msg_OnChannelMsg(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  ChannelMsg m;
  if (!Msg_DecodeChannelMsg(payload, length, &m)) return 0;
  std::string raw = m.line;
  if (m.itemLink) {
    char field[kLinkText] = {};
    // The decoder has fixed the size at 140 bytes, so the copy stays inside the 256-byte field and
    // the rest remains zero.
    std::memcpy(field, m.line.data(), m.line.size());
    if (g_UpperHooks.encodeItemLink(field, static_cast<std::int32_t>(sizeof field)) == 0) return 0;
    field[sizeof field - 1] = '\0';
    raw = field;
  }
  const char* shown = g_UpperHooks.itemLinkDisplayText(raw.c_str());
  const std::string display = shown != nullptr ? shown : raw;
  // Tested before the switch, so a hidden line also causes no speech bubble, no assistant call and
  // no change of the next sender.
  if (Msg_IsChannelFiltered(Win_Chat_GetRing().channelFilter, m.channel)) return 0;
  std::string name = m.senderName;
  switch (m.channel) {
    case 2: Assist_OnPartyChat(2, name.c_str(), display.c_str()); break;
    case 16:
      // Has to run before Win_Chat_AddLine below, which adds the line this name belongs to. For an
      // unknown member the next sender is left as it was.
      if (const char* member = State_GetMemberName(static_cast<std::int32_t>(m.memberId))) Win_Chat_SetNextSender(member);
      break;
    case 0x10000:
    case 0x20000:
      Menu_AddRecentChatPartner(static_cast<std::int32_t>(m.senderId), name.c_str());
      Assist_WatchChannel(m.channel, name.c_str(), display.c_str());
      break;
    case 0x40000000:
      Hud_ShowBanner(display.c_str(), 0);
      Assist_WatchWords(display.c_str());
      // Leaves before Win_Chat_AddLine: this handler passes the text to the banner and adds no
      // chat line itself.
      return 0;
    case 0x10000000:
    // With the name emptied, the line is added without a sender name, whatever the server sent in
    // that field.
    case 0x80000000u: name.clear(); break;
    default:
      // The remaining channels, such as 1, 4, 8 and 64, get a bubble if the speaker's object is
      // found; otherwise the line appears in the chat window only.
      if (SceneObject* speaker = World_FindCharacterObject(static_cast<std::int32_t>(m.senderId)))
        World_ShowSpeechBubble(speaker, display.c_str());
      break;
  }
  Win_Chat_AddLine(static_cast<std::int32_t>(m.senderId), name.c_str(), raw.c_str(), Msg_ChannelColour(m.channel));
  return 0;
}

// ---- broadcasts, counts and notices --------------------------------------------------------

int Msg_OnSpBroadcast(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // Hud_QueueBroadcast receives a bare pointer and no length, so this check is what guarantees the
  // 232 bytes behind it.
  if (!Net_LengthFits(payload, length, chatwire::kBroadcastBytes, false)) return 0;
  Hud_QueueBroadcast(payload);
  return 0;
}

int Msg_OnWorldTotal(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 13, false)) return 0;
  ByteReader r(payload, static_cast<std::size_t>(length));
  // The fields follow each other unaligned: kind at 4, map at 5, total at 7, server at 11, which
  // makes the 13 bytes checked above. All are read whatever the kind, because the reader only
  // moves forward.
  r.Skip(4);
  const std::int32_t kind = r.U8();
  const std::int32_t map = r.U16();
  const std::int32_t total = r.I32();
  const std::int32_t server = r.U16();
  char line[128];
  switch (kind) {
    case 0: Text_FormatSafe(line, sizeof line, "Map(%d) total = %d", {map, total}); break;
    case 1: Text_FormatSafe(line, sizeof line, "Map Server(id=%d,%d) total = %d", {server, map, total}); break;
    case 2: Text_FormatSafe(line, sizeof line, "Set world total = %d", {total}); break;
    // Must return here, since `line` has not been filled for an unknown kind.
    default: return 0;
  }
  System(line);
  return 0;
}

int Msg_OnNameTextNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 13, false)) return 0;
  const std::int32_t map = static_cast<std::int32_t>(LoadLe32(payload));
  // The name runs from byte 12 to its NUL or the payload's end; the minimum of 13 leaves it at
  // least one byte. Bytes 4 to 11 are not used.
  const std::string name = TextAt(payload, length, 12, kMaxLine);
  const std::int32_t stageName = Tbl_GetStageNameId(map);
  char line[512];
  Text_FormatSafe(line, sizeof line, TextOf(kTextNameNotice), {name.c_str(), stageName > 0 ? TextOf(stageName) : ""});
  System(line);
  return 0;
}

// Builds one line from a head with the subject and one or two labelled entries. The fixed part is
// two counted 32-byte names with the kind between them, and the subject starts at byte 74.
int Msg_OnListNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 106, false)) return 0;
  const std::int32_t count1 = LoadLe16(payload + 4);
  const std::string name1 = TextAt(payload, length, 6, 32);
  const std::int32_t kind = LoadLe16(payload + 38);
  const std::int32_t count2 = LoadLe16(payload + 40);
  const std::string name2 = TextAt(payload, length, 42, 32);
  const std::string subject = TextAt(payload, length, 74, kMaxLine);
  char line[1024];
  std::size_t at = Text_FormatSafe(line, sizeof line, TextOf(kTextListHead), {subject.c_str()});
  // Appends one entry at `at` and moves it on by the length written, so the calls must come in
  // display order. The count shows only from 2 up: a count of 3 gives "label name(3)", a count of
  // 1 just "label name".
  auto part = [&](std::int32_t label, const std::string& name, std::int32_t count, bool comma) {
    if (count >= 2)
      at += Text_FormatSafe(line + at, sizeof line - at, comma ? "%s %s(%d), " : "%s %s(%d)",
                            {TextOf(label), name.c_str(), count});
    else
      at += Text_FormatSafe(line + at, sizeof line - at, comma ? "%s %s, " : "%s %s", {TextOf(label), name.c_str()});
  };
  switch (kind) {
    case 0: part(kTextListFirst, name1, count1, false); break;
    // A single entry always comes from the first name and count; only the label differs from kind
    // 0. The second pair is read for kind 2 alone.
    case 1: part(kTextListSecond, name1, count1, false); break;
    case 2:
      part(kTextListFirst, name1, count1, true);
      part(kTextListSecond, name2, count2, false);
      break;
    default: return 0;
  }
  System(line);
  return 0;
}

// ---- prompts -------------------------------------------------------------------------------

void Msg_AnswerNpcPrompt(void*, std::int32_t answer) {
  // Only answer 1 is sent; any other answer tells the server nothing.
  if (answer == 1) SendZeros(chatwire::kNpcDialogueAnswer, chatwire::kNpcDialogueAnswerBytes);
}

int Msg_OnNpcPrompt(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 15, true)) return 0;
  const std::string name = TextAt(payload, length, 0, 15);
  char text[512];
  Text_FormatSafe(text, sizeof text, TextOf(kTextNpcPrompt), {name.c_str()});
  Dlg_ShowQueryBar(4, text, nullptr, &Msg_AnswerNpcPrompt, kNpcPromptSlot);
  // With the assistant's option on, the bar just opened is answered at once with the same 26 zero
  // bytes that answer 1 sends, and then closed.
  if (Assist_IsOptionOn(kAnswerNpcPrompts)) {
    SendZeros(chatwire::kNpcDialogueAnswer, chatwire::kNpcDialogueAnswerBytes);
    Dlg_CloseQueryBar(kNpcPromptSlot);
  }
  return 0;
}

// Unlike the NPC prompt, a refusal is sent too: answer 1 puts 1 in the second word, answer 2 puts
// 0. For asker 0x1234 and answer 2 the bytes are 01 00 00 00 34 12 00 00.
void Msg_AnswerInteractionAsk(void*, std::int32_t answer) {
  if (answer != 1 && answer != 2) return;
  std::uint8_t p[chatwire::kInteractionAskBytes] = {};
  StoreLe16(p, 1);
  StoreLe16(p + 2, answer == 1 ? 1 : 0);
  StoreLe32(p + 4, g.askerId);
  World_SendRequestSerial(Net_NextSerial(), chatwire::kInteractionAsk, p, sizeof p, 0);
}

int Msg_OnInteractionAsk(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 20, false)) return 0;
  // Stored before the bar opens, because the callback is given only the answer and takes the asker
  // from here.
  g.askerId = LoadLe32(payload);
  const std::string name = TextAt(payload, length, 19, kNameBytes);
  char text[512];
  std::size_t at = Text_FormatSafe(text, sizeof text, TextOf(kTextAsk), {name.c_str()});
  Text_FormatSafe(text + at, sizeof text - at, "(%d%s)", {500, TextOf(kTextAskUnit)});
  // The question is repeated in the chat window only if the bar really opened.
  if (Dlg_ShowQueryBar(3, text, nullptr, &Msg_AnswerInteractionAsk, kAskSlot) != nullptr) System(text);
  return 0;
}

// The packet is always 18 bytes: the kind at 0, values at 2, 6 and 10, the player's id at 14.
// Fields a kind does not use stay zero, so kind 1 sends nothing but its number.
std::int32_t Msg_SendFormRequest(std::int32_t kind, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3) {
  std::uint8_t p[chatwire::kFormRequestBytes] = {};
  StoreLe16(p, static_cast<std::uint16_t>(kind));
  switch (kind) {
    case 0:
    case 2: StoreLe32(p + 2, v1); break;
    case 3:
      StoreLe32(p + 2, v1);
      StoreLe32(p + 6, v2);
      StoreLe32(p + 10, v3);
      StoreLe32(p + 14, static_cast<std::uint32_t>(World_GetPlayerId()));
      break;
    default: break;
  }
  return World_SendRequest(chatwire::kFormRequest, p, sizeof p, 0);
}

void Msg_QuestionBoxProc(SceneObject*, SceneObject*, std::int32_t event) {
  const std::int32_t countdown = Msg_GetQuestionCountdown();
  // This test must come first: -1 has every bit set, so it would also pass the 0x20000000 test
  // below.
  if (event == -1) {
    if (g.shownCountdown == countdown) return;
    // Remembered before the box is closed or redrawn, so further -1 events in the same second
    // return early and the text is rebuilt only when the number changes.
    g.shownCountdown = countdown;
    if (countdown == 0)
      App_CloseQuestion(nullptr);
    else
      QuestionText();
    return;
  }
  if (static_cast<std::uint32_t>(event) & 0x20000000u) {
    g.shownCountdown = countdown;
    QuestionText();
    return;
  }
  // Every other event counts as an answer: 1 is sent as 1, anything else as 0.
  Msg_SendFormRequest(0, event == 1 ? 1u : 0u, 0, 0);
}

int Msg_OnQuestionBox(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 19, false)) return 0;
  ByteReader r(payload, static_cast<std::size_t>(length));
  g.question.officerCode = r.U32();
  r.Bytes(g.question.name, 14);
  // The wire field is 14 bytes and may come without a NUL; the fifteenth byte of the array closes
  // it.
  g.question.name[14] = '\0';
  g.question.flag = r.U8();
  if (g.question.officerCode != 0 || g.question.name[0] != '\0') {
    // The countdown is set before the box opens because the box procedure reads it for its text
    // and closes the question when it finds 0.
    Win_Util_SetCountdown(kQuestionCountdown, kQuestionSeconds);
    App_AskQuestion(3, nullptr, &Msg_QuestionBoxProc);
  } else {
    // An officer code of 0 together with an empty name is the server's way to withdraw the
    // question, so the countdown is cleared and the box closed.
    Win_Util_SetCountdown(kQuestionCountdown, 0);
    App_CloseQuestion(nullptr);
  }
  return 0;
}
