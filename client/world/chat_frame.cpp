// The chat frame (see chat_frame.h).

#include "client/world/chat_frame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/tables/client_flags.h"
#include "client/shell/name_table.h"
#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_neighbours.h"
#include "client/tables/safe_format.h"
#include "client/world/status_bar.h"
#include "client/world/world_lookups.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/platform/byte_reader.h"

namespace {

// Turns messages into coloured, wrapped rows and typed lines into network messages. Notices and
// chat lines end in Win_Chat_AddLine, which tags, wraps and stores them in g_ring, dropping the
// oldest rows when it is full. Typed text goes through Win_Chat_SendInput, where its first
// character or the current channel decides between whisper, emote, command, chat room and ordinary
// chat. Other windows share g_ring through Win_Chat_GetRing. Win_Chat_Reset empties the channel
// table, so Win_Chat_InitChannels has to run after it; until a channel is set, ordinary lines are
// not sent.
ChatLineRing g_ring;

constexpr std::size_t kMessageBytes = 1024;
constexpr std::size_t kFormattedBytes = 2048;
constexpr std::size_t kNoticeBytes = 256;
// 20 entries of 19 bytes from offset 1520 cover bytes 1520 to 1899 of the friends block; an entry
// begins with a little-endian id.
constexpr std::int32_t kBlockListOffset = 1520;
constexpr std::int32_t kBlockListEntries = 20;
constexpr std::int32_t kBlockEntryBytes = 19;

constexpr std::int32_t kTextThrottled = 20213;
constexpr std::int32_t kTextDirtyWord = 20646;
constexpr std::int32_t kTextChannelChanged = 20212;
constexpr std::int32_t kTextShoutCost = 21148;
constexpr std::int32_t kTextFirstDurationUnit = 24181;
constexpr std::int32_t kTextServerFlag4Off = 24385;
constexpr std::int32_t kTextServerFlag4On = 24381;
constexpr std::uint32_t kChatOptionNoEcho = 0x8;
constexpr std::uint32_t kServerFlag4 = 0x4;


bool ChatFrameIsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

GameState* ChatFrameOwn() { return State_GetGameState(); }
std::int32_t OwnId() { return ChatFrameOwn() ? ChatFrameOwn()->own.head.id : 0; }
std::string OwnName() {
  if (!ChatFrameOwn()) return "";
  const char* n = ChatFrameOwn()->own.head.name;
  return std::string(n, strnlen(n, sizeof(ChatFrameOwn()->own.head.name)));
}

// Appends `text` to `buffer` without passing `limit` bytes or tearing a character.
void AppendBounded(std::string& buffer, const char* text, std::size_t limit) {
  if (buffer.size() >= limit || text == nullptr) return;
  const std::size_t room = limit - buffer.size();
  buffer.append(text, Text_Big5Prefix(text, room));
}

// Bytes of `text` that fit in `cells` 8-pixel cells (a double-byte character takes two).
std::int32_t FitTextLength(const char* text, std::int32_t cells) {
  std::int32_t at = 0;
  while (text[at] != '\0') {
    // A lead byte right before the terminator counts as one cell, so the loop can't step over the
    // end. With 3 cells and two single-byte characters followed by a double-byte one, 2 + 2 passes
    // 3 and the result is 2 bytes.
    const std::int32_t w = ChatFrameIsLead(static_cast<unsigned char>(text[at])) && text[at + 1] != '\0' ? 2 : 1;
    if (at + w > cells) break;
    at += w;
  }
  return at;
}

// Clears the chat edit box and hands the keyboard back to the status bar.
void FinishInput(SceneObject* element) {
  g_ring.input[0] = '\0';
  if (element != nullptr) Obj_SetEditText(element, "");
  Win_StatusBar_ClearChatInput();
  if (SceneObject* bar = Menu_Get(MenuId_StatusBar)) Obj_SetActive(bar, 1);
}

// The text starts with a word of the dirty-word list: tell the player and send nothing.
bool RefuseDirty(const char* text, SceneObject* element) {
  // True tells the caller to stop. The refused line is discarded, not left in the box for
  // correction.
  if (!Text_ContainsDirtyWord(text)) return false;
  Win_Chat_ShowSystemMessageId(kTextDirtyWord);
  FinishInput(element);
  return true;
}

void SendChatRoomLine(const char* text) {
  MsgChat m = Win_Chat_BuildChatRoomLine(text);
  Net_SendMessage(0, Net_NextSerial(), 3044, &m, sizeof m, 0);
  const GameState* gs = ChatFrameOwn();
  const std::string name = OwnName();
  // An item link went out in its link form; here it shows by its link text, the typed line.
  const std::string shown = text;
  Win_ChatRoom_AddMessage(OwnId(), gs ? gs->own.job : 0, gs ? gs->own.sex : 0, name.c_str(), shown.c_str(), 5,
                          gs ? gs->own.head.faceId : 0);
  // 5 is the colour value of channel 5, so the line gets that channel's tag. The no-echo option
  // hides it in the chat frame only; the room window has it already.
  if (!(World_GetPlayerChatOptions() & kChatOptionNoEcho)) Win_Chat_AddLine(OwnId(), name.c_str(), shown.c_str(), 5);
}

// A number 1..35 right behind the "!", else 0.
std::int32_t EmoteNumber(const char* text) {
  std::int32_t n = 0, digits = 0;
  // Text behind the digits is ignored: "12abc" gives 12. 36 and 0 give 0, and at most four digits
  // are read, so the number can't overflow.
  for (const char* p = text; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits) n = n * 10 + (*p - '0');
  return digits > 0 && n >= 1 && n <= 35 ? n : 0;
}

}  // namespace

ChatLineRing& Win_Chat_GetRing() { return g_ring; }

// ---- maps ----

std::int32_t Win_Chat_ChannelOfColour(std::int32_t colour) {
  // Channel 8 is left out because its colour is the own side value, not its table entry; it is the
  // answer for whatever no other channel matches.
  static constexpr std::int32_t kOrder[] = {0, 1, 2, 3, 7, 4, 5};
  for (std::int32_t ch : kOrder)
    if (g_ring.channels[static_cast<std::size_t>(ch)].colour == colour) return ch;
  if (colour == 0xF986) return 4;
  return 8;
}

std::int32_t Win_Chat_ChannelColour(std::int32_t channel) {
  if (channel < 0 || channel >= kChatChannels) return 0;
  if (channel == 8) {
    const GameState* g = State_GetGameState();
    return g != nullptr ? g->own.head.side : 0;
  }
  return g_ring.channels[static_cast<std::size_t>(channel)].colour;
}

// The bits don't follow the channel numbers: 3 has 0x10 and 5 has 0x8. They go out with a sent
// message and must agree with Win_Chat_ReceiveFilterBit for the channels both know.
std::uint32_t Win_Chat_ChannelFilterBit(std::int32_t channel) {
  switch (channel) {
    case 0: return 0x1;
    case 1: return 0x2;
    case 2: return 0x4;
    case 3: return 0x10;
    case 4: return kChatWhisperBit;
    case 5: return 0x8;
    case 6: return kChatSystemBit;
    case 7: return 0x20;
    case 8: return 0x40;
    default: return 0;
  }
}

std::int32_t Win_Chat_ColourOfChannelBit(std::uint32_t bit) {
  switch (bit) {
    case 0x1: return 0xFFFF;
    case 0x2: return 0x7CFF;
    case 0x4: return 0x07E0;
    case 0x8: return 5;
    case 0x10000: return 0xFD1F;
    case 0x20000: return 0xF986;
    case 0x80000000u: return static_cast<std::int32_t>(kChatSystemColour);
    default: return 0xFFFF;
  }
}

// Channels 4 and 6 get no bit, which makes Win_Chat_ToggleChannelFilter refuse them: whispers and
// system lines can't be switched off through it.
std::uint16_t Win_Chat_ReceiveFilterBit(std::int32_t channel) {
  switch (channel) {
    case 0: return 0x1;
    case 1: return 0x2;
    case 2: return 0x4;
    case 3: return 0x10;
    case 5: return 0x8;
    case 7: return 0x20;
    case 8: return 0x40;
    default: return 0;
  }
}

void Win_Chat_InitChannels() {
  auto& c = g_ring.channels;
  c = {};
  c[0] = {39, 57, 0xFFFF};
  c[1] = {35, 55, 0x7CFF};
  c[2] = {36, 56, 0x07E0};
  c[3] = {20833, 20832, 7};
  c[4] = {38, 58, 0xFD1F};
  c[5] = {20064, 20066, 5};
  c[7] = {20870, 20871, 0xFC63};
  c[8] = {21146, 21147, 0};
}

// Row indexes of -1 go with a count of 0; the first added row sets both ends to 0. The wrap width
// and the channel filter aren't touched.
void Win_Chat_Reset() {
  ChatLineRing& r = g_ring;
  r.channel = -1;
  r.selectionFirst = r.selectionLast = -1;
  r.oldest = r.newest = -1;
  r.scroll = 0;
  r.count = 0;
  r.nameRowFlag = 1;
  r.input[0] = '\0';
  r.nextSender[0] = '\0';
  r.lines = {};
  r.channels = {};
}

// ---- adding messages ----

std::int32_t Win_Chat_IsBlockedSender(std::int32_t id) {
  // 0 marks lines without a sender, such as system messages, and must not match a block entry
  // whose id is 0. One's own lines also pass.
  if (id == 0 || id == OwnId()) return 0;
  const GameState* gs = ChatFrameOwn();
  if (gs == nullptr) return 0;
  for (std::int32_t i = 0; i < kBlockListEntries; ++i) {
    const std::uint8_t* e = gs->friends + kBlockListOffset + i * kBlockEntryBytes;
    if (static_cast<std::int32_t>(LoadLe32(e)) == id) return 1;
  }
  return 0;
}

void Win_Chat_SetNextSender(const char* text) {
  g_ring.nextSender[0] = '\0';
  if (text == nullptr) return;
  // Leaves room for the terminator and cuts between characters. The text is used once: the next
  // stored line clears it, so set it directly before that line.
  const std::size_t n = Text_Big5Prefix(text, sizeof g_ring.nextSender - 1);
  std::memcpy(g_ring.nextSender, text, n);
  g_ring.nextSender[n] = '\0';
}

std::int32_t Win_Chat_AddLine(std::int32_t senderId, const char* senderName, const char* text, std::int32_t colour) {
  ChatLineRing& r = g_ring;
  SceneObject* bar = Menu_Get(MenuId_StatusBar);
  const std::int32_t channel = Win_Chat_ChannelOfColour(colour);
  // Left before the ring or the scroll position changes; 1 tells the caller that nothing was
  // stored.
  if (Win_Chat_IsBlockedSender(senderId)) return 1;
  const char* name = senderName ? senderName : "";
  const char* body = text ? text : "";

  std::string message;
  std::size_t prefixLength = 0;
  if (name[0] != '\0') {
    char tag[kMessageBytes];
    Text_FormatSafe(tag, sizeof tag, "(%s)", {TextOf(r.channels[static_cast<std::size_t>(channel)].shortNameId)});
    AppendBounded(message, tag, kMessageBytes - 1);
    if (r.nextSender[0] != '\0') {
      Text_FormatSafe(tag, sizeof tag, "[%s]", {r.nextSender});
      AppendBounded(message, tag, kMessageBytes - 1);
    }
    AppendBounded(message, name, kMessageBytes - 1);
    AppendBounded(message, ":", kMessageBytes - 1);
    // With short name "A" and sender "Bob" the prefix is "(A)Bob:", 7 bytes. The cap of 255 keeps
    // the length within the byte that stores it.
    prefixLength = std::min<std::size_t>(message.size(), 255);
  }
  AppendBounded(message, body, kMessageBytes - 1);
  r.nextSender[0] = '\0';

  // Rows of the message into the ring.
  const std::int32_t cells = std::clamp(r.wrapWidth, 1, kChatTextBytes - 1);
  std::size_t offset = 0;
  std::int32_t rows = 0;
  // Runs at least once, so an empty message still takes a row. The limit of kChatRows keeps one
  // message from overwriting its own first rows.
  do {
    if (r.count == 0) {
      r.oldest = r.newest = 0;
    } else {
      r.newest = (r.newest + 1) % kChatRows;
      // The ring is full when the new end meets the oldest row. That row is dropped and the
      // selection must let go of it: selection 5 to 8 becomes 6 to 8 when row 5 goes, and vanishes
      // when the oldest row was its last.
      if (r.newest == r.oldest) {
        if (r.oldest == r.selectionLast) {
          r.selectionFirst = r.selectionLast = -1;
        } else if (r.oldest == r.selectionFirst) {
          r.selectionFirst = (r.selectionFirst + 1) % kChatRows;
        }
        r.oldest = (r.oldest + 1) % kChatRows;
      }
    }
    ChatLine& slot = r.lines[static_cast<std::size_t>(r.newest)];
    slot = ChatLine{};
    const std::int32_t n = FitTextLength(message.c_str() + offset, cells);
    const std::int32_t c = Net_CopyTextField(slot.text, message.c_str() + offset, n + 1);
    slot.colour = colour;
    slot.lineIndex = static_cast<std::uint16_t>(rows);
    slot.senderId = senderId;
    // Every slot taken is counted, also the one row of an empty message: a taken slot left
    // out of the count would leave count and the ring's ends disagreeing.
    if (r.count < kChatRows) ++r.count;
    // Moving on by at least 1 ends the loop even when nothing was copied, as for an empty message.
    offset += c > 0 ? static_cast<std::size_t>(c) : 1;
    ++rows;
  } while (offset < message.size() && rows < kChatRows);

  // The number of rows is known only now, so a second pass runs back from the newest row and fills
  // in what depends on it. With newest 1 and 3 rows it visits 1, 0 and kChatRows - 1.
  for (std::int32_t k = 0; k < rows; ++k) {
    std::int32_t i = r.newest - k;
    if (i < 0) i += kChatRows;
    ChatLine& line = r.lines[static_cast<std::size_t>(i)];
    line.lastLineIndex = static_cast<std::uint16_t>(rows - 1);
    Net_CopyTextField(line.senderName, name, kChatNameBytes);
    line.prefixLength = line.lineIndex == 0 ? static_cast<std::uint8_t>(prefixLength) : 0;
  }

  // Follows new text only if the view was at the end. With 20 rows and scroll 13, three new rows
  // make count 23; 23 - 3 - 7 is 13, so scroll becomes 16. A reader who scrolled up keeps the
  // position.
  if (r.count > 7 && r.scroll == r.count - rows - 7) r.scroll += rows;

  const std::int32_t logged = g_UpperHooks.addChatLine(message.c_str(), colour, Win_StatusBar_GetChatScrollBar());
  if (bar != nullptr && logged == 0) Win_StatusBar_SyncChatScroll();
  return 0;
}

void Win_Chat_ShowSystemMessage(const char* text) {
  // Sender 0 passes the block list and the empty name leaves out the tag and prefix.
  Win_Chat_AddLine(0, "", text, static_cast<std::int32_t>(kChatSystemColour));
}

void Win_Chat_ShowSystemMessageId(std::int32_t id) { Win_Chat_ShowSystemMessage(TextOf(id)); }

void Win_Chat_ShowSystemMessageFmt(const char* format, std::int32_t id1, std::int32_t id2, std::int32_t id3,
                                   std::int32_t id4) {
  const std::int32_t ids[4] = {id1, id2, id3, id4};
  std::vector<FormatArg> args;
  for (std::int32_t id : ids) {
    // The first 0 ends the list, so ids after it are ignored: 5, 0, 7 fills one place.
    if (id == 0) break;
    args.emplace_back(TextOf(id));
  }
  char out[kMessageBytes];
  Text_FormatSafe(out, sizeof out, format, args);
  Win_Chat_ShowSystemMessage(out);
}

// Script native 389.
std::int32_t Native_ShowSystemMessageFormat(const char* format, std::int32_t id1, std::int32_t id2, std::int32_t id3,
                                            std::int32_t id4) {
  Win_Chat_ShowSystemMessageFmt(format, id1, id2, id3, id4);
  return 1;
}

void Win_Chat_ShowColouredMessage(const char* text, std::int32_t kind) {
  static constexpr std::int32_t kColours[] = {0xF6D3, 0xFFE8, 0xCA9F, 0xFC63, 0x37E6};
  if (kind < 0 || kind > 4) return;
  Win_Chat_AddLine(0, "", text, kColours[kind]);
}

void Win_Chat_AddFormattedLine(std::uint32_t channelBit, std::int32_t senderId, const char* senderName,
                               std::int32_t textId, const char* argument) {
  const char* format = Text_GetName(textId);
  if (format == nullptr || format[0] == '\0') return;
  char out[kFormattedBytes];
  if (argument != nullptr)
    Text_FormatSafe(out, sizeof out, format, {argument});
  else
    Text_FormatSafe(out, sizeof out, format, std::span<const FormatArg>{});
  Win_Chat_AddLine(senderId, senderName, out, Win_Chat_ColourOfChannelBit(channelBit));
}

// ---- channels ----

void Win_Chat_ShowChannelNotice() {
  const std::int32_t ch = g_ring.channel;
  const char* longName =
      ch >= 0 && ch < kChatChannels ? TextOf(g_ring.channels[static_cast<std::size_t>(ch)].longNameId) : "";
  char out[kMessageBytes];
  std::size_t len = Text_FormatSafe(out, sizeof out, TextOf(kTextChannelChanged), {longName});
  if (ch == 8) {
    char cost[kNoticeBytes];
    Text_FormatSafe(cost, sizeof cost, TextOf(kTextShoutCost), {100});
    Text_FormatSafe(out + len, sizeof out - len, "(%s)", {cost});
  }
  Win_Chat_ShowSystemMessage(out);
}

// Goes 0, 1, 2, 3, 5, 8 and back to 0. Channel 7 is not reached by cycling but can be left this
// way; at -1 the channel doesn't change, though the notice still appears.
void Win_Chat_CycleChannel() {
  std::int32_t& ch = g_ring.channel;
  switch (ch) {
    case 0: ch = 1; break;
    case 1: ch = 2; break;
    case 2: ch = 3; break;
    case 3: ch = 5; break;
    case 5: ch = 8; break;
    case 8: case 7: ch = 0; break;
    default: break;
  }
  Win_Chat_ShowChannelNotice();
}

std::uint32_t Win_Chat_ToggleChannelFilter(std::int32_t channel) {
  const std::uint16_t bit = Win_Chat_ReceiveFilterBit(channel);
  if (bit == 0) return 0;
  // Flipped before sending, because the message carries the whole filter, not the single bit. The
  // 0 returned above means nothing was sent.
  g_ring.channelFilter ^= bit;
  MsgChatFilterSet m{OwnId(), g_ring.channelFilter};
  const std::uint32_t serial = Net_NextSerial();
  Net_SendMessage(0, serial, 3026, &m, sizeof m, 0);
  return serial;
}

// ---- sending ----

MsgChat Win_Chat_BuildChatRoomLine(const char* text) {
  MsgChat m{};
  const GameState* gs = ChatFrameOwn();
  if (gs != nullptr) {
    m.ownId = gs->own.head.id;
    m.job = gs->own.job;
    m.sex = gs->own.sex;
    m.faceId = gs->own.head.faceId;
    m.countryColour = static_cast<std::uint16_t>(Tbl_GetCountryColor(gs->own.head.force));
    Net_CopyTextField(m.name, gs->own.head.name, sizeof m.name);
  }
  if (const CarriedItem* item = g_UpperHooks.pendingItemLink(text)) {
    // An item link is binary: 0x00, 0x0A, then 138 item bytes, 140 in all. It starts with a zero,
    // so a reader has to go by textLength.
    m.text[0] = 0x00;
    m.text[1] = 0x0A;
    std::memcpy(m.text + 2, item, 138);
    m.textLength = 140;
  } else {
    m.textLength = static_cast<std::uint16_t>(Net_CopyTextField(m.text, text ? text : "", sizeof m.text));
  }
  return m;
}

std::int32_t Win_Chat_SendInput(SceneObject* element, std::int32_t eventType, std::int32_t key) {
  if (eventType != 1) return 0;
  if (key != 13 && key != 141) return 1;
  // The Enter that answers a question bar is not a chat line: the typed line waits.
  if (Dlg_QueryBarTakesEnter()) return 0;
  ChatLineRing& r = g_ring;
  r.input[kChatInputBytes - 1] = '\0';
  if (r.input[0] == '\0') {
    FinishInput(element);
    return 0;
  }
  if (!State_AllowRepeat()) {
    Win_Chat_ShowSystemMessageId(kTextThrottled);
    FinishInput(element);
    return 0;
  }
  const char first = r.input[0];
  std::string input = r.input;
  if (first == '"') {
    const std::size_t blank = input.find(' ', 1);
    if (blank != std::string::npos) {
      const std::string name = input.substr(1, blank - 1);
      const std::string body = input.substr(blank + 1);
      if (RefuseDirty(body.c_str(), element)) return 0;
      if (!name.empty() && name.size() <= 14) {
        Msg_SendChatMessage(kChatWhisperBit, body.c_str(), name.c_str());
        Menu_AddRecentChatPartner(0, name.c_str());
        // Only the quoted name with its blank is passed on as recent input, so "Bob hello leaves
        // "Bob and a blank, not the message.
        input = "\"" + name + " ";
      }
    }
  } else if (first == '!' && EmoteNumber(input.c_str() + 1) != 0) {
    // A "!" without a number from 1 to 35 doesn't come here and is handled as ordinary text.
    Msg_SendEmote(EmoteNumber(input.c_str() + 1));
  } else if (first == '/') {
    Dbg_RunDevCommand(input.c_str() + 1);
  } else if (r.channel >= 0) {
    std::int32_t channel = r.channel;
    const char* text = input.c_str();
    // A leading sign picks the channel for this line only: "#hi" sends "hi" to channel 1 and
    // r.channel stays. A sign alone is sent as text.
    if (input.size() >= 2) {
      switch (first) {
        case '#': channel = 1; ++text; break;
        case '@': channel = 2; ++text; break;
        case '$': channel = 3; ++text; break;
        case '&': channel = 5; ++text; break;
        default: break;
      }
    }
    if (RefuseDirty(text, element)) return 0;
    if (channel == 5 && Win_ChatRoom_IsJoined())
      SendChatRoomLine(text);
    else
      Msg_SendChatMessage(Win_Chat_ChannelFilterBit(channel), text, "");
  }
  State_TouchRecentName(input.c_str());
  r.historyIndex = -1;
  FinishInput(element);
  return 1;
}

// ---- server notices ----

namespace {
// Modes other than 0 and 1 show nothing.
void ShowNotice(std::int32_t mode, const char* text) {
  if (mode == 0)
    Win_Chat_ShowSystemMessage(text);
  else if (mode == 1)
    Dlg_ShowQueryBar(1, text, nullptr, nullptr, 4);
}
}  // namespace

int Msg_OnSystemFlagNotice(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, false)) return 0;
  std::uint32_t id = LoadLe32(payload);
  const std::int32_t mode = static_cast<std::int32_t>(LoadLe32(payload + 4));
  // Bit 31 is a flag on top of the text id: 0x80000005 means text 5. It must come off before the
  // text lookup and the comparisons below.
  if (id & 0x80000000u) {
    if (mode == 0) App_ClearStateFlags(0x80000000u | 0x100000u);
    id &= 0x7FFFFFFFu;
  }
  ShowNotice(mode, TextOf(static_cast<std::int32_t>(id)));
  // Two text ids double as switches: the server flag changes with them in whatever mode the notice
  // was shown.
  if (id == kTextServerFlag4Off)
    State_SetServerFlags(static_cast<std::int32_t>(State_GetServerFlags() & ~kServerFlag4));
  else if (id == kTextServerFlag4On)
    State_SetServerFlags(static_cast<std::int32_t>(State_GetServerFlags() | kServerFlag4));
  return 0;
}

int Msg_OnSystemTextNotice(const uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 12, false)) return 0;
  const std::int32_t id = static_cast<std::int32_t>(LoadLe32(payload));
  const std::int32_t mode = static_cast<std::int32_t>(LoadLe32(payload + 4));
  const std::int32_t seconds = static_cast<std::int32_t>(LoadLe32(payload + 8));
  if (mode != 0 && mode != 1) return 0;
  char duration[kNoticeBytes] = {};
  Win_Util_FormatDurationUnits(seconds, kTextFirstDurationUnit, duration, sizeof duration);
  // The server picks the text; it is filled with the duration and nothing else.
  char out[kNoticeBytes];
  Text_FormatSafe(out, sizeof out, TextOf(id), {duration});
  ShowNotice(mode, out);
  return 0;
}

// Gives callers outside the unnamed namespace the same path, without the dirty-word and repeat
// checks of Win_Chat_SendInput.
void Win_Chat_SendRoomLine(const char* text) { SendChatRoomLine(text); }
