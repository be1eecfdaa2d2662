// The chat rooms' state, requests and messages (see chat_rooms.h); the window is in
// chat_room_window.cpp.

#include "client/windows/character/chat_rooms.h"

#include <algorithm>
#include <cstring>

#include "client/forms/chat_links.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "client/pregame/login_server_list.h"
#include "client/shell/name_table.h"
#include "client/tables/text_tables.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/world_objects.h"
#include "engine/platform/os/text.h"

namespace {

// Keeps the one ChatRoomState and changes it from two sides: requests, packed as little-endian
// bytes, and server messages, read by offset after a length check. Create and Join set `joined` at
// once, ahead of any answer; later messages confirm it or take it back. currentName carries the
// room's name through that wait, and title receives it when the entry succeeds. State changes are
// passed on through Win_ChatRoom_WindowChanged, so that an open window follows.
constexpr std::uint16_t kMsgList = 3049, kMsgCreate = 3050, kMsgJoin = 3051, kMsgRoomLeave = 3052, kMsgInvite = 3053,
                        kMsgMemberAction = 3054;
constexpr std::uint32_t kChatOptionNoRoomEcho = 8;

// A local static is built on first use, so the state exists however early in start-up it is asked
// for.
ChatRoomState& RoomS() {
  static ChatRoomState state;
  return state;
}

// The top byte is made unsigned before its shift, since 128 or more shifted by 24 does not fit a
// signed int. The bytes 1, 2, 0, 0 give 513.
std::uint32_t RoomRd32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t RoomRd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void RoomWr32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// A NUL-terminated copy of a fixed-width field of `width` bytes.
std::string RoomField(const std::uint8_t* p, std::size_t width) {
  std::size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
// `size` is the whole buffer and must be at least 1, as one byte is kept for the terminator. The
// cut falls between characters, so a double-byte one is not split.
void RoomCopyName(char* to, std::size_t size, const std::string& from) {
  const std::string cut = Win_ChatRoom_CutText(from.c_str(), size - 1);
  std::memcpy(to, cut.data(), cut.size());
  to[cut.size()] = '\0';
}

std::uint32_t RoomOwnId() { return static_cast<std::uint32_t>(World_GetPlayerCharId()); }

// Every notice of the rooms: the chat frame's system line and a system line of the room.
void RoomNotice(const std::string& text) {
  Win_Chat_ShowSystemMessage(text.c_str());
  Win_ChatRoom_AddSystemLine(text.c_str());
}

void RoomReleaseLine(ChatRoomLine& line) {
  // The fourth line of a message is the last one that names its portrait.
  if (line.portrait != nullptr && line.lineIndex == 3) Win_Face_ReleasePortrait(line.portrait);
  line.portrait = nullptr;
}

// When the log is full the oldest line makes room, and the selection moves up with the rows: a
// selection of 0..3 becomes -1..2. An index stops at -1.
void RoomPushLine(const ChatRoomLine& line) {
  ChatRoomState& s = RoomS();
  if (static_cast<std::int32_t>(s.lines.size()) >= kChatRoomMaxLines) {
    RoomReleaseLine(s.lines.front());
    s.lines.erase(s.lines.begin());
    s.selectedFirst = s.selectedFirst - 1 < 0 ? -1 : s.selectedFirst - 1;
    s.selectedLast = s.selectedLast - 1 < 0 ? -1 : s.selectedLast - 1;
  }
  s.lines.push_back(line);
}

// A serial of 0 asks for the next free one; any other value is sent as given.
void RoomSendRequest(std::uint16_t code, const void* payload, int length, std::uint32_t serial = 0) {
  Win_Base_Send(code, serial != 0 ? serial : Net_NextSerial(), payload, length);
}

// Forgets the room but not the message lines, nor currentName, which later notices still use.
void RoomClear() {
  ChatRoomState& s = RoomS();
  s.joined = 0;
  s.capacity = s.requestedCapacity = 0;
  s.hostId = 0;
  s.members.clear();
  s.title[0] = '\0';
}

// The question can be answered long after it was asked, so `joined` is tested again. No name is
// passed to the join, because OnInvited has already stored it in currentName.
void RoomOnInviteAnswer(void*, std::int32_t button) {
  ChatRoomState& s = RoomS();
  if (button != 1 || s.joined) return;
  Win_ChatRoom_Join(s.invitedRoom, nullptr);
}

}  // namespace

ChatRoomState& Win_ChatRoom_State() { return RoomS(); }

void Win_ChatRoom_Reset() {
  // The lines' portraits go with the world's unkept slots; the records are simply forgotten.
  RoomS() = ChatRoomState{};
}

std::int32_t Win_ChatRoom_IsJoined() { return RoomS().joined; }
// A hostId of 0 means that no host is known; without that test a player id of 0 would count as
// host.
std::int32_t Win_ChatRoom_IsHost() { return RoomS().hostId != 0 && RoomS().hostId == RoomOwnId() ? 1 : 0; }
const char* Win_ChatRoom_GetCurrent() { return RoomS().title; }

// Returns how many bytes from the start fit into `cells`, with two cells for a double-byte
// character and one for any other byte. Two double-byte characters in 3 cells give 2. A lead byte
// right before the terminator counts as a single byte, so the scan does not run past the end.
std::int32_t Win_ChatRoom_FitBytes(const char* text, std::int32_t cells) {
  if (text == nullptr) return 0;
  std::int32_t used = 0, at = 0;
  while (text[at] != '\0') {
    const bool wide = os::IsLeadByte(static_cast<unsigned char>(text[at])) && text[at + 1] != '\0';
    const std::int32_t w = wide ? 2 : 1;
    if (used + w > cells) break;
    used += w;
    at += w;
  }
  return at;
}

std::string Win_ChatRoom_CutText(const char* text, std::size_t limit) {
  if (text == nullptr) return {};
  std::size_t at = 0;
  while (text[at] != '\0') {
    const bool wide = os::IsLeadByte(static_cast<unsigned char>(text[at])) && text[at + 1] != '\0';
    const std::size_t w = wide ? 2 : 1;
    if (at + w > limit) break;
    at += w;
  }
  return std::string(text, at);
}

// Puts the values into the text in order, for %s and %d alike, as the values are strings already.
// "%s has %d%%" with {"A", "5"} becomes "A has 5%". A placeholder without a value vanishes,
// surplus values are ignored, and a missing text gives an empty string.
std::string Win_ChatRoom_Format(std::int32_t id, std::initializer_list<std::string> values) {
  const char* f = Text_GetName(id);
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; f != nullptr && f[i] != '\0'; ++i) {
    if (f[i] == '%' && (f[i + 1] == 's' || f[i + 1] == 'd')) {
      if (next != values.end()) out += *next++;
      ++i;
    } else if (f[i] == '%' && f[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += f[i];
    }
  }
  return out;
}

// Splits one message into a name line and at least three body lines, then logs them. The fixed
// minimum gives the portrait four rows of height even for a short text.
void Win_ChatRoom_AddMessage(std::int32_t senderId, std::int32_t characterClass, std::int32_t sex, const char* name,
                             const char* text, std::int32_t colour, std::int32_t portraitStamp) {
  std::string nameLine = name != nullptr && name[0] != '\0' ? std::string(name) + ":" : std::string();
  const std::string body = Win_ChatRoom_CutText(text, kChatRoomTextBytes);
  std::uint8_t record[122] = {};
  RoomWr32(record + 8, static_cast<std::uint32_t>(senderId));
  record[12] = static_cast<std::uint8_t>(characterClass);
  RoomWr32(record + 110, static_cast<std::uint32_t>(portraitStamp));
  record[61] = static_cast<std::uint8_t>(sex);
  PortraitSlot* portrait = Win_Face_GetPortraitShape(Login_GetServerId(), record);
  if (portrait != nullptr) Win_Face_KeepPortrait(portrait, 1);
  std::vector<ChatRoomLine> message;
  ChatRoomLine head;
  head.portrait = portrait;
  RoomCopyName(head.text, sizeof head.text, nameLine);
  head.colour = kChatRoomNameColour;
  head.sender = static_cast<std::uint32_t>(senderId);
  message.push_back(head);
  std::size_t at = 0;
  // Goes on until the body is used up and index 3 has been reached. A body that fits one line
  // gives the name, the text and two empty lines; a longer one adds lines after index 3, which
  // carry no portrait.
  for (std::uint32_t index = 1; at < body.size() || index <= 3; ++index) {
    ChatRoomLine l;
    const std::int32_t n = at < body.size() ? Win_ChatRoom_FitBytes(body.c_str() + at, kChatRoomLineCells) : 0;
    std::memcpy(l.text, body.data() + at, static_cast<std::size_t>(n));
    at += static_cast<std::size_t>(n);
    if (n == 0 && at < body.size()) ++at;  // a byte that fits nowhere
    l.colour = static_cast<std::uint16_t>(colour);
    l.lineIndex = index;
    l.sender = static_cast<std::uint32_t>(senderId);
    l.portrait = index <= 3 ? portrait : nullptr;
    message.push_back(l);
  }
  const auto last = static_cast<std::uint32_t>(message.size() - 1);
  for (ChatRoomLine& l : message) {
    // Known only when the splitting is done, which is why the lines are collected first and logged
    // afterwards. The window uses it to select a whole message from any of its lines.
    l.lastIndex = last;
    RoomPushLine(l);
  }
  Win_ChatRoom_WindowChanged();
}

void Win_ChatRoom_AddSystemLine(const char* text) {
  const std::string t = text != nullptr ? text : "";
  std::size_t at = 0;
  for (std::uint32_t index = 0; at < t.size(); ++index) {
    ChatRoomLine l;
    const std::int32_t n = Win_ChatRoom_FitBytes(t.c_str() + at, kChatRoomLineCells);
    // Nothing fitted, so one byte is skipped; otherwise the loop would stand still at this place.
    if (n == 0) {
      ++at;
      continue;
    }
    std::memcpy(l.text, t.data() + at, static_cast<std::size_t>(n));
    at += static_cast<std::size_t>(n);
    l.colour = kChatRoomSystemColour;
    l.lineIndex = index;
    RoomPushLine(l);
  }
  Win_ChatRoom_WindowChanged();
}

void Win_ChatRoom_AddMember(std::uint32_t id, const char* name) {
  ChatRoomState& s = RoomS();
  const auto count = static_cast<std::int32_t>(s.members.size());
  // The capacity has to be set before members are added, as a capacity of 0 refuses everyone.
  // Surplus members are dropped silently.
  if (count >= s.capacity || count >= kChatRoomMaxMembers) return;
  ChatRoomMember m;
  m.id = id;
  RoomCopyName(m.name, sizeof m.name, name != nullptr ? name : "");
  s.members.push_back(m);
}

// Forgets the room and empties the log, giving each kept portrait back before its lines go.
// Win_ChatRoom_SendLeave, by contrast, leaves the log in place.
void Win_ChatRoom_Leave() {
  ChatRoomState& s = RoomS();
  RoomClear();
  for (ChatRoomLine& l : s.lines) RoomReleaseLine(l);
  s.lines.clear();
  s.selectedFirst = s.selectedLast = s.hoverFirst = s.hoverLast = -1;
  Win_ChatRoom_WindowChanged();
}

// Rooms with ids from 0x7FFF0000 up come first, sorted by id; the others follow in the order they
// arrived. Ids 5, 0x7FFF0002, 3, 0x7FFF0001 become 0x7FFF0001, 0x7FFF0002, 5, 3.
void Win_ChatRoom_SortRooms(std::vector<ChatRoomRecord>& rooms) {
  std::stable_partition(rooms.begin(), rooms.end(), [](const ChatRoomRecord& r) { return r.id >= 0x7FFF0000u; });
  const auto high = std::find_if(rooms.begin(), rooms.end(), [](const ChatRoomRecord& r) { return r.id < 0x7FFF0000u; });
  std::stable_sort(rooms.begin(), high, [](const ChatRoomRecord& a, const ChatRoomRecord& b) { return a.id < b.id; });
}

// ---- requests ----

void Win_ChatRoom_SendList(std::uint32_t serial) {
  std::uint8_t p[4];
  RoomWr32(p, RoomOwnId());
  RoomSendRequest(kMsgList, p, sizeof p, serial);
}

// The checks run before anything is sent or changed, so false leaves the state as it was. The
// money is merely compared here, not taken.
bool Win_ChatRoom_Create(const char* name, std::int32_t capacity, bool option) {
  ChatRoomState& s = RoomS();
  if (s.joined || capacity <= 0) return false;
  if (World_GetPlayerMoney() < 1000) {
    Win_Chat_ShowSystemMessage(Win_ChatRoom_Format(20480, {"1000"}).c_str());
    return false;
  }
  if (Text_ContainsDirtyWord(name) != 0) {
    Win_Chat_ShowSystemMessage(Win_ChatRoom_Format(20646, {"1000"}).c_str());
    return false;
  }
  capacity = std::min(capacity, 50);
  // Kept for the answer: state 0 in OnState carries no capacity and takes it from here.
  s.requestedCapacity = capacity;
  std::uint8_t p[28] = {};
  // The name field is 21 bytes, so 20 bytes of text leave a zero behind it; the player's id
  // follows at 21.
  const std::string cut = Win_ChatRoom_CutText(name, 20);
  std::memcpy(p, cut.data(), cut.size());
  RoomWr32(p + 21, RoomOwnId());
  p[25] = static_cast<std::uint8_t>(capacity);
  p[26] = 0;
  p[27] = option ? 1 : 0;
  RoomSendRequest(kMsgCreate, p, sizeof p);
  RoomCopyName(s.currentName, sizeof s.currentName, cut);
  // Set ahead of the answer, which blocks a second create or join meanwhile and makes FitPages
  // close the create and list pages.
  s.joined = 1;
  Win_ChatRoom_WindowChanged();
  return true;
}

// A null name leaves currentName alone, which is how an accepted invitation keeps the name stored
// with it. Like creating, it sets `joined` before the answer arrives.
bool Win_ChatRoom_Join(std::uint32_t roomId, const char* name) {
  ChatRoomState& s = RoomS();
  if (s.joined) return false;
  std::uint8_t p[12] = {};
  RoomWr32(p, roomId);
  RoomWr32(p + 4, RoomOwnId());
  RoomSendRequest(kMsgJoin, p, sizeof p);
  if (name != nullptr) RoomCopyName(s.currentName, sizeof s.currentName, name);
  s.joined = 1;
  Win_ChatRoom_WindowChanged();
  return true;
}

void Win_ChatRoom_SendLeave() {
  ChatRoomState& s = RoomS();
  std::uint8_t p[8];
  // hostId is packed before RoomClear, which sets it to 0.
  RoomWr32(p, s.hostId);
  RoomWr32(p + 4, RoomOwnId());
  RoomSendRequest(kMsgRoomLeave, p, sizeof p);
  RoomClear();
  Win_ChatRoom_WindowChanged();
}

std::int32_t Win_ChatRoom_OwnsJoinedRoom() { return RoomS().joined && Win_ChatRoom_IsHost() ? 1 : 0; }

void Win_ChatRoom_SendInvite(std::int32_t targetId, const char* name) {
  ChatRoomState& s = RoomS();
  if (!Win_ChatRoom_IsHost()) return;
  // The layout is title at 0, own id at 21, own name at 25, the friend's id at 40 and his name at
  // 44. OnInvited reads the first three at the same offsets. The cuts at 20 and 14 bytes leave a
  // zero at the end of each text field.
  std::uint8_t p[59] = {};
  const std::string title = Win_ChatRoom_CutText(s.title, 20);
  std::memcpy(p, title.data(), title.size());
  RoomWr32(p + 21, RoomOwnId());
  const std::string own = Win_ChatRoom_CutText(World_GetPlayerName(), 14);
  std::memcpy(p + 25, own.data(), own.size());
  RoomWr32(p + 40, static_cast<std::uint32_t>(targetId));
  const std::string other = Win_ChatRoom_CutText(name, 14);
  std::memcpy(p + 44, other.data(), other.size());
  RoomSendRequest(kMsgInvite, p, sizeof p);
}

void Win_ChatRoom_SendMemberAction(std::uint32_t memberId) {
  // Tests again what the members page already prevents, so another caller cannot send it as a
  // non-host or against the player himself.
  if (!Win_ChatRoom_IsHost() || memberId == RoomOwnId()) return;
  std::uint8_t p[8];
  RoomWr32(p, RoomOwnId());
  RoomWr32(p + 4, memberId);
  RoomSendRequest(kMsgMemberAction, p, sizeof p);
}

// ---- messages ----

int Win_ChatRoom_OnLine(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The text starts at 33, so 34 bytes are the least that hold one byte of it.
  if (!Net_LengthFits(payload, length, 34, false)) return 0;
  const std::uint32_t sender = RoomRd32(payload);
  const std::string name = RoomField(payload + 12, 21);
  std::vector<char> area(payload + 33, payload + length);
  // The text need not end in a zero within the payload; this one makes it a proper string.
  area.push_back('\0');
  std::string text;
  // A text starting with the bytes 0 and 10 is an item link in binary form and would read as an
  // empty string. It is turned into text in place, and a line that cannot be turned is dropped.
  if (area.size() >= 2 && area[0] == 0 && area[1] == 10) {
    if (Form_EncodeItemLink(area.data(), static_cast<std::int32_t>(area.size())) <= 0) return 0;
    text = area.data();
  } else {
    text = area.data();
  }
  // The room shows the readable form of a link, while the chat frame below receives the encoded
  // text.
  Win_ChatRoom_AddMessage(static_cast<std::int32_t>(sender), payload[4], payload[5], name.c_str(),
                          Form_ItemLinkDisplayText(text.c_str()), RoomRd16(payload + 10),
                          static_cast<std::int32_t>(RoomRd32(payload + 6)));
  if (!(World_GetPlayerChatOptions() & kChatOptionNoRoomEcho))
    Win_Chat_AddLine(static_cast<std::int32_t>(sender), name.c_str(), text.c_str(), 5);
  return 0;
}

int Win_ChatRoom_OnList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, false)) return 0;
  const std::uint32_t count = RoomRd32(payload + 4);
  // The count is limited before it is multiplied, so the size computed next cannot overflow. Two
  // rooms, for example, need 8 + 58 = 66 bytes.
  if (count > static_cast<std::uint32_t>(kChatRoomMaxRooms)) {
    Net_ReportDropped("more than 200 rooms");
    return 0;
  }
  if (!Net_LengthFits(payload, length, 8 + 29u * count, false)) return 0;
  std::vector<ChatRoomRecord> rooms;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* r = payload + 8 + 29 * i;
    ChatRoomRecord rec;
    RoomCopyName(rec.name, sizeof rec.name, RoomField(r, 21));
    rec.id = RoomRd32(r + 21);
    // The two numbers are shown in the opposite order to that in the record: the one at 27 stands
    // before the slash.
    rec.shownFirst = RoomRd16(r + 27);
    rec.shownSecond = RoomRd16(r + 25);
    rooms.push_back(rec);
  }
  Win_ChatRoom_SortRooms(rooms);
  RoomS().rooms = std::move(rooms);
  Win_ChatRoom_WindowChanged();
  return 0;
}

int Win_ChatRoom_OnState(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, false)) return 0;
  ChatRoomState& s = RoomS();
  const std::uint32_t host = RoomRd32(payload);
  const std::uint32_t state = RoomRd32(payload + 4);
  // A length of exactly 29 means that a 21-byte name follows the two numbers; with other lengths
  // the name already stored stays.
  if (length == 29) RoomCopyName(s.currentName, sizeof s.currentName, RoomField(payload + 8, 21));
  if (state == 5) s.noticeLit = 1;
  if (state == 6) s.noticeLit = 0;
  switch (state) {
    case 0:
      // The player's own room was created. The capacity must be set before AddMember, which would
      // otherwise refuse the host.
      s.capacity = s.requestedCapacity;
      s.hostId = host;
      s.members.clear();
      Win_ChatRoom_AddMember(host, World_GetPlayerName());
      s.joined = 1;
      std::memcpy(s.title, s.currentName, sizeof s.title);
      RoomNotice(Win_ChatRoom_Format(24391, {s.currentName, "180"}));
      break;
    case 1: s.joined = 0; RoomNotice(Win_ChatRoom_Format(20165, {s.currentName})); break;
    case 3: s.joined = 0; RoomNotice(Win_ChatRoom_Format(20167, {s.currentName})); break;
    case 4: s.joined = 0; RoomNotice(Win_ChatRoom_Format(20168, {s.currentName})); break;
    // Unlike its neighbours, this state gives a notice without touching `joined`.
    case 2: RoomNotice(Win_ChatRoom_Format(20166, {s.currentName})); break;
    case 5: s.joined = 0; break;
    default: break;
  }
  Win_ChatRoom_WindowChanged();
  return 0;
}

int Win_ChatRoom_OnMembers(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 14, false)) return 0;
  ChatRoomState& s = RoomS();
  const auto kind = static_cast<std::int16_t>(RoomRd16(payload + 8));
  if (kind == 0) {
    s.capacity = static_cast<std::int16_t>(RoomRd16(payload + 10));
    s.hostId = RoomRd32(payload);
    const auto count = static_cast<std::int16_t>(RoomRd16(payload + 12));
    // Only the members the payload holds are read.
    const std::int32_t held = (length - 14) / 19;
    // A count above what the payload holds is reported, yet the complete entries are still used:
    // 52 bytes hold (52 - 14) / 19 = 2. A negative count adds no one.
    if (count > held) Net_ReportDropped("fewer members than counted; the held ones are read");
    s.members.clear();
    for (std::int32_t i = 0; i < std::min<std::int32_t>(count, held); ++i) {
      const std::uint8_t* m = payload + 14 + 19 * i;
      Win_ChatRoom_AddMember(RoomRd32(m), RoomField(m + 4, 15).c_str());
    }
    std::memcpy(s.title, s.currentName, sizeof s.title);
    RoomNotice(Win_ChatRoom_Format(20179, {s.currentName}));
  } else if (kind >= 1 && kind <= 3) {
    // Takes back the `joined` that Win_ChatRoom_Join set in advance, before the notice refreshes
    // the window.
    s.joined = 0;
    constexpr std::int32_t kTexts[3] = {20169, 20170, 20171};
    RoomNotice(Win_ChatRoom_Format(kTexts[kind - 1], {s.currentName}));
  }
  Win_ChatRoom_WindowChanged();
  return 0;
}

int Win_ChatRoom_OnResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 6, true)) return 0;
  const auto result = static_cast<std::int16_t>(RoomRd16(payload + 4));
  if (result < 0 || result > 3) {
    Net_ReportDropped("result outside 0..3");
    return 0;
  }
  ChatRoomState& s = RoomS();
  // Done before the notice, because leaving empties the log and would remove the line. currentName
  // survives it and is cleared once the text is made.
  Win_ChatRoom_Leave();
  const std::int32_t text = result <= 1 ? 20178 : result == 2 ? 20180 : 20175;
  RoomNotice(Win_ChatRoom_Format(text, {s.currentName}));
  s.currentName[0] = '\0';
  Win_ChatRoom_WindowChanged();
  return 0;
}

int Win_ChatRoom_OnInvited(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 59, true)) return 0;
  ChatRoomState& s = RoomS();
  // Must come before anything is stored: an invitation received inside a room would otherwise
  // overwrite that room's name.
  if (s.joined) return 0;
  s.invitedRoom = RoomRd32(payload + 21);
  const std::string room = RoomField(payload, 21);
  RoomCopyName(s.currentName, sizeof s.currentName, room);
  const std::string text = Win_ChatRoom_Format(20176, {RoomField(payload + 25, 15), room});
  Win_Chat_ShowSystemMessage(text.c_str());
  Dlg_ShowQueryBar(3, text.c_str(), nullptr, &RoomOnInviteAnswer, 1);
  return 0;
}

int Win_ChatRoom_OnMemberJoined(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 27, true)) return 0;
  const std::string name = RoomField(payload + 12, 15);
  Win_ChatRoom_AddMember(RoomRd32(payload + 8), name.c_str());
  // The notice appears even when AddMember refused the entry because the list was full.
  RoomNotice(Win_ChatRoom_Format(20173, {name}));
  Win_ChatRoom_WindowChanged();
  return 0;
}

int Win_ChatRoom_OnMemberLeft(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 27, true)) return 0;
  ChatRoomState& s = RoomS();
  const std::uint32_t id = RoomRd32(payload + 8);
  const std::string name = RoomField(payload + 12, 15);
  if (id == RoomOwnId()) {
    // The title is read before Win_ChatRoom_Leave empties it.
    RoomNotice(Win_ChatRoom_Format(20178, {s.title}));
    Win_ChatRoom_Leave();
  } else {
    RoomNotice(Win_ChatRoom_Format(20174, {name}));
    const auto it = std::find_if(s.members.begin(), s.members.end(), [id](const ChatRoomMember& m) { return m.id == id; });
    // An id that is not in the list changes nothing, though its notice has been shown.
    if (it != s.members.end()) s.members.erase(it);
  }
  Win_ChatRoom_WindowChanged();
  return 0;
}
