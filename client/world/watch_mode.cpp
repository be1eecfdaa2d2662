// Watch mode and its message log (see watch_mode.h).

#include "client/world/watch_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "client/net/dispatch.h"
#include "client/shell/upper_hooks.h"
#include "client/tables/client_flags.h"
#include "client/tables/client_utils.h"
#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/character_actions.h"
#include "client/world/character_objects.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/player_rules.h"
#include "client/world/floating_notice.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/tables/safe_format.h"
#include "client/world/status_bar.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "engine/platform/packed_block.h"
#include "engine/platform/platform.h"

namespace {

// Decodes entries of mirrored traffic, replays them and writes a line about them.
// Msg_OnWatchStream reads the type byte of an entry and either switches watching on or off, or
// unpacks the stored message into g_buffer and hands it to Net_UnpackMessage, whose result picks
// Msg_LogMessage, Msg_ReplayRestore or an error line. These routes meet in Msg_LogLine, which
// alone shows notices and writes to the log. ClientStateFlags, DevFlags, the game state and g_w
// carry what one entry leaves for the next. The player's own id can be put back at the end only if
// an own record (2033) was taken over before.
constexpr std::uint32_t kDbgNoticesAll = 0x08, kDbgOpenLog = 0x10, kDbgNoNotices = 0x20, kDbgNoFile = 0x40;
constexpr std::uint32_t kDbgMoveNotices = 0x80, kDbgWatching = 0x200;
// A raw byte offset into GameState, 820, used by SetOwnId and WatchModeOwnId through memcpy. A
// layout change before that byte has to be matched here, and likewise for the literal offsets
// 16054 and 43654 in Msg_ReplayRestore.
constexpr int kOwnIdOffset = 812 + 8;
// Both unpack steps are told a capacity two bytes smaller than this, the header plus 30000, so the
// last two bytes stay outside the space they are given.
constexpr int kBufferBytes = kNetMessageHeader + 30002;
constexpr int kMirroredOwnAttack = 3198, kMirroredSoldierAttack = 3195;
constexpr std::int32_t kReplayedAttackAction = 9, kSoldierAttackSpeed = 4;

// State that outlives a single entry. A zero ownId means that no own record has been taken over
// yet; lastNotice and lastColour change only when a notice is really shown.
struct Watch {
  std::uint32_t ownId = 0;
  bool silenced = false;
  std::string lastNotice;
  std::uint32_t lastColour = 0;
};
Watch g_w;
std::uint8_t g_buffer[kBufferBytes];

// Payload fields lie at odd offsets, so they are copied out with memcpy instead of read through a
// cast pointer. A field that does not fit whole reads as 0: with length 9, a read at 8 needs bytes
// 8 and 9 and gives 0. Callers therefore cannot tell a missing field from a stored zero.
std::uint16_t WatchModeU16(const std::uint8_t* p, int length, int at) {
  if (p == nullptr || at < 0 || at + 2 > length) return 0;
  std::uint16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}
std::uint32_t U32(const std::uint8_t* p, int length, int at) {
  if (p == nullptr || at < 0 || at + 4 > length) return 0;
  std::uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}
std::int32_t I32(const std::uint8_t* p, int length, int at) { return static_cast<std::int32_t>(U32(p, length, at)); }

// A text of the message: `count` bytes from `at`, cut at the payload, a NUL and a whole Big5
// character.
std::string WatchModeTextAt(const std::uint8_t* p, int length, int at, int count) {
  if (p == nullptr || at < 0 || at >= length || count <= 0) return {};
  // The count often comes from the message itself, so it is limited to what remains: 50 bytes
  // asked for at offset 29 of a 40-byte payload become 11. Text_Big5Prefix runs last, since either
  // limit can fall in the middle of a two-byte character.
  const int n = std::min(count, length - at);
  const char* s = reinterpret_cast<const char*>(p + at);
  const std::size_t cut = Text_Big5Prefix(s, strnlen(s, static_cast<std::size_t>(n)));
  return std::string(s, cut);
}

void Append(std::string& out, const char* format, std::initializer_list<FormatArg> args) {
  char text[256];
  Text_FormatSafe(text, sizeof text, format, args);
  out += text;
}

// The first 12 bytes: whole words as "%08x ", a shorter rest as bytes.
void Dump(std::string& out, const std::uint8_t* p, int length) {
  // A 10-byte payload gives two words from bytes 0 to 7 and then bytes 8 and 9 singly. Words are
  // printed as numbers in the machine's byte order, so on a little-endian machine the bytes 01 00
  // 00 00 appear as 00000001.
  const int n = std::min(length, 12);
  char text[16];
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    std::snprintf(text, sizeof text, "%08x ", U32(p, length, i));
    out += text;
  }
  for (; i < n; ++i) {
    std::snprintf(text, sizeof text, "%02x ", p[i]);
    out += text;
  }
}

const char* ChannelName(std::uint32_t bits) {
  // The value must equal one channel bit exactly. A combination such as 3 has no name and leaves
  // the label as "(Msg,) ".
  switch (bits) {
    case 1: return "General";
    case 2: return "Party";
    case 4: return "Army";
    case 8: return "Chat";
    case 0x10000: return "Whisper";
    case 0x20000: return "GM Whisper";
    case 0x40000000: return "Broadcast";
    case 0x80000000: return "System";
    default: return "";
  }
}

// The mark of a request an external helper program made.
const std::string& BotMark() {
  static const std::string mark = os::Big5("(@2BOT外掛@A)");
  return mark;
}

bool InRange(int code, int a, int b) { return code >= a && code <= b; }

// Label and details of one code; false when the code is not written in this kind of line.
bool Describe(std::string& out, int code, const std::uint8_t* p, int n, bool toServer, bool quietServerSide) {
  // Indexed by code minus 4008, so 4010 picks "(S:Attack) ". The empty slots are 4009, which has
  // its own case below, and 4013, which ends up with the codes without a label.
  const char* walkLabels[] = {"(S:Walk) ", nullptr, "(S:Attack) ", "(S:Cast) ", "(S:Start Magic) ", nullptr,
                              "(S:Hurt) ", "(S:Die) ", "(S:Resurrect) ", "(S:Crouch) "};
  if (code == 3113) return false;
  if (code >= 4008 && code <= 4017 && code != 4009 && code != 4013 && walkLabels[code - 4008] != nullptr) {
    if (quietServerSide) return false;
    out += walkLabels[code - 4008];
    Append(out, "%d", {I32(p, n, 0)});
    return true;
  }
  switch (code) {
    case 2038: out += "(** Default Face) "; Dump(out, p, n); return true;
    case 2040: case 3008: out += "(Get Face) "; Dump(out, p, n); return true;
    // Labelled only on the way to the server. In the other direction the break leads to the check
    // after the switch, which returns false.
    case 3002: if (!toServer) break; out += "(Check UID) "; Dump(out, p, n); return true;
    case 3003: if (!toServer) break; out += "(Init Ready) "; Dump(out, p, n); return true;
    case 3004: out += "(Logout) "; Dump(out, p, n); return true;
    case 3007: out += "(Ping) "; Dump(out, p, n); return true;
    case 3016: case 3017: case 3018: case 3023: case 3024: case 3025: case 3083: case 3109: case 3110: case 3111:
      out += "(FAKE) ";
      out += BotMark();
      Dump(out, p, n);
      return true;
    case 3022: out += "(Change player item)"; return true;
    case 3043: case 4044: {
      out += "(Msg,";
      // The channel bits are at 8, the sender's name at 12, the text length at 27 and the text at
      // 29. The name is written only for messages to the client.
      out += ChannelName(U32(p, n, 8));
      out += ") ";
      if (!toServer) {
        out += WatchModeTextAt(p, n, 12, 17);
        out += ":";
      }
      out += WatchModeTextAt(p, n, 29, WatchModeU16(p, n, 27));
      return true;
    }
    case 3044: case 4045: out += "(Chat) "; out += WatchModeTextAt(p, n, 33, WatchModeU16(p, n, 27)); return true;
    case 3049: out += "(Ask chatroom list)"; return true;
    // The byte at 8 is read directly and not through a checked reader, hence the length test in
    // front of it.
    case 3057: out += "(Party Invite)"; Append(out, "(%d,%d)", {I32(p, n, 4), n > 8 ? p[8] : 0}); return true;
    case 3062: case 3063: case 3064: case 3065: case 3066: case 3073: out += "(** Client Enter Shop)"; return true;
    case 3067: out += "(Exchange item)"; return true;
    case 3069: out += "(Ask friend list)"; return true;
    case 3072: out += "(** Client Leave Shop)"; return true;
    case 3076: out += "(Site) "; Dump(out, p, n); return true;
    case 3082: out += "(Drop Item) "; Dump(out, p, n); return true;
    case 3090: case 3091: case 3093: out += "(NPC talk action)"; return true;
    case 3104: out += "(Set soldier ai mode)"; return true;
    case 3120: case 3121: case 3124: out += "(Stall action)"; return true;
    case 3137: out += "(Exchange Weapon)"; return true;
    case 3149: case 3150: out += "(City action)"; return true;
    case 3151: out += "(Announcement)"; out += WatchModeTextAt(p, n, 0, 90); return true;
    case 3157: out += "(Get army data)"; return true;
    case 3162: out += "(Get billboard)"; return true;
    case 3164: out += "(Get city data)"; return true;
    case 3190: out += "(Use Item) "; Append(out, "(%d)", {static_cast<std::int32_t>(WatchModeU16(p, n, 0))}); return true;
    case 3191: out += "(Buy) "; Dump(out, p, n); return true;
    case 3192: out += "(Sell) "; Dump(out, p, n); return true;
    case 3193: out += "(HotKey) "; Dump(out, p, n); return true;
    case 3194: case 3197:
      out += code == 3194 ? "(NPC Walk) " : "(Walk) ";
      Append(out, "(%d,%d)(%d,%d)", {I32(p, n, 8), I32(p, n, 12), I32(p, n, 16), I32(p, n, 20)});
      return true;
    case 3195: out += "(NPC Attack) "; Append(out, "(%d,%d,%d)", {I32(p, n, 4), I32(p, n, 0), I32(p, n, 10)}); return true;
    case 3196:
      out += "(NPC Cast) ";
      Append(out, "(%d,%d,%d,%d,%d)",
             {I32(p, n, 12), I32(p, n, 4), static_cast<std::int32_t>(WatchModeU16(p, n, 8)), I32(p, n, 0), I32(p, n, 24)});
      return true;
    case 3198:
      out += "(Attack) ";
      Append(out, "(%d,%d)", {I32(p, n, 4), I32(p, n, 10)});
      // The bit that adds the mark sits in the word at 8 for an attack but in the word at 10 for a
      // cast, where the word at 8 is one of the printed details.
      if (WatchModeU16(p, n, 8) & 0x2000) out += BotMark();
      return true;
    case 3199:
      out += "(Cast) ";
      Append(out, "(%d,%d,%d,%d)",
             {I32(p, n, 12), I32(p, n, 4), static_cast<std::int32_t>(WatchModeU16(p, n, 8)), I32(p, n, 24)});
      if (WatchModeU16(p, n, 10) & 0x2000) out += BotMark();
      return true;
    case 4005: case 4006: case 4007: out += "(Change Map) "; Dump(out, p, n); return true;
    case 4009: if (quietServerSide) return false; out += "(S:Fix Pos) "; Dump(out, p, n); return true;
    case 4018: case 4122:
      out += "(S:IN) ";
      // The word is sign-extended before printing, so 0xFFFF appears as -1 and not as 65535.
      Append(out, "%d", {static_cast<std::int32_t>(static_cast<std::int16_t>(WatchModeU16(p, n, 0)))});
      return true;
    case 4019:
      out += "(S:OUT) ";
      Append(out, "%d", {static_cast<std::int32_t>(static_cast<std::int16_t>(WatchModeU16(p, n, 0)))});
      return true;
    case 4096: if (quietServerSide) return false; out += "(S:Get a Item) "; Dump(out, p, n); return true;
    case 4107: out += "(SP Broadcast) "; out += WatchModeTextAt(p, n, 31, WatchModeU16(p, n, 29)); return true;
    default: break;
  }
  // Codes without a label.
  if (!toServer || quietServerSide) return false;
  out += InRange(code, 3001, 5000) ? "(** ?\?\?) " : "(** ?\?\? Unknown) ";
  Dump(out, p, n);
  return true;
}

void WatchModeClearParty() {
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  std::memset(gs->party, 0, sizeof gs->party);
}

void SetOwnId(std::uint32_t id) {
  if (auto* s = reinterpret_cast<std::uint8_t*>(State_GetGameState())) std::memcpy(s + kOwnIdOffset, &id, 4);
}
std::uint32_t WatchModeOwnId() {
  const auto* s = reinterpret_cast<const std::uint8_t*>(State_GetGameState());
  std::uint32_t id = 0;
  if (s != nullptr) std::memcpy(&id, s + kOwnIdOffset, 4);
  return id;
}

// Copies a block only when its length is exactly the expected one and it ends inside GameState;
// otherwise nothing is written and the caller falls back to a "Menu:" line. The blocks are
// adjacent in places: 2030 starts at 16054 and is 27600 bytes long, so it ends at 43654, where
// 2031 starts.
bool PutBlock(std::size_t offset, const std::uint8_t* data, int length, int exact) {
  auto* s = reinterpret_cast<std::uint8_t*>(State_GetGameState());
  if (s == nullptr || data == nullptr || length != exact || offset + static_cast<std::size_t>(length) > sizeof(GameState))
    return false;
  std::memcpy(s + offset, data, static_cast<std::size_t>(length));
  return true;
}

// Local time of a mirrored message's seconds.
std::tm WatchModeLocalTime(std::uint32_t time) {
  // The unsigned seconds are widened first, so with a 64-bit time_t a value above 0x7FFFFFFF stays
  // a later date and does not become one before 1970.
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// A file-name part from the server: the reserved characters, control bytes and a leading dot
// become "_", so the name stays one file inside its folder.
std::string SafePart(const char* text, std::size_t max) {
  char buffer[64] = {};
  // At most 63 bytes are copied into a zeroed buffer, so a terminator remains whatever `max` is.
  std::memcpy(buffer, text != nullptr ? text : "", std::min(strnlen(text != nullptr ? text : "", max), sizeof buffer - 1));
  Text_SanitizeFileName(buffer);
  for (unsigned char* p = reinterpret_cast<unsigned char*>(buffer); *p; ++p) {
    // A two-byte character is skipped as a pair, because its second byte may have the value of an
    // ASCII character and changing it would spoil the text. Outside such pairs a dot is replaced
    // wherever it stands: "a.b" becomes "a_b" and ".." becomes "__".
    if (*p >= 0x81 && *p <= 0xFE && p[1] != 0) {
      ++p;
      continue;
    }
    if (*p < 0x20 || *p == 0x7F || *p == '.') *p = '_';
  }
  // An empty part would leave a folder or character name missing from the path, so it becomes "_".
  return buffer[0] != '\0' ? buffer : "_";
}

// The own object shows the taken-over record: its owner id, figure and flags, and the status
// bar its portrait.
void TakeOverOwnObject() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return;
  // The handle comes from the record just taken over, so this must run after
  // State_SetOwnCharacter. Without an object on the scene the portrait is still reloaded.
  if (SceneObject* own = Obj_FromHandle(static_cast<ObjectHandle>(gs->own.head.objectHandle))) World_BindOwnObject(own);
  Win_StatusBar_ReloadPortrait();
}

// A mirrored attack plays on the screen as the watched client played it: the own attack turns
// the own object toward its target with the own attack speed, a soldier's attack plays at speed 4.
void ReplayAttack(int code, const std::uint8_t* p, int n) {
  if (code == kMirroredOwnAttack) {
    const GameState* gs = State_GetGameState();
    SceneObject* own = gs != nullptr ? Obj_FromHandle(static_cast<ObjectHandle>(gs->own.head.objectHandle)) : nullptr;
    // An own attack holds its target's id at 4, while a soldier's attack below holds the
    // attacker's id at 0. If a character is not on the scene, nothing is played.
    SceneObject* target = World_FindCharacterObject(I32(p, n, 4));
    if (own != nullptr && target != nullptr)
      World_SetCharacterAction(own, kReplayedAttackAction, World_GetAttackSpeed(own), World_FacingTowardObject(own, target));
  } else if (code == kMirroredSoldierAttack) {
    if (SceneObject* soldier = World_FindCharacterObject(I32(p, n, 0)))
      World_SetCharacterAction(soldier, kReplayedAttackAction, kSoldierAttackSpeed, 0);
  }
}

void OpenLogFor(const std::uint8_t* record, int length, std::uint32_t time) {
  // The flag stays set after a log is opened, so a later own record starts another file under its
  // own time and character name. Entry types 0 and 4 to 7 clear it.
  if (!(DevFlags & kDbgOpenLog)) return;
  const std::string name = WatchModeTextAt(record, length, 41, 15);
  const std::string path = Watch_LogFileName(Plat_GetExeDir(), g_UpperHooks.chosenServerName(), time, name.c_str());
  // The earlier log is closed first, so lines about the new character do not go on in the file of
  // the previous one.
  Dbg_CloseLog();
  Dbg_OpenLog(path.c_str());
  if (!g_w.silenced) Win_Chat_ShowSystemMessage(path.c_str());
}

}  // namespace

int Msg_UnpackWatched(std::uint8_t* out, int capacity, const std::uint8_t* entry, int entryLength, int* stored) {
  *stored = 0;
  if (out == nullptr || entry == nullptr || entryLength < kWatchEntryHeader) return 0;
  // The entry header holds the packed size at 13 and the full size at 15, and the message follows
  // at 17. A packed size of 0 marks a message stored as it is. With a full size of 100 and a
  // packed size of 60 the entry must have at least 77 bytes, and the inflated result must be
  // exactly 100.
  const std::uint16_t packed = WatchModeU16(entry, entryLength, 13);
  const std::uint16_t size = WatchModeU16(entry, entryLength, 15);
  // An empty message counts as success with `*stored` at 0, so the caller has to test the length
  // as well as the result.
  if (size == 0) return 1;
  if (size > capacity) return 0;
  const int available = entryLength - kWatchEntryHeader;
  if (packed == 0) {
    if (size > available) return 0;
    std::memcpy(out, entry + kWatchEntryHeader, size);
  } else {
    if (packed > available) return 0;
    if (Data_Unpack(out, entry + kWatchEntryHeader, packed, size) != size) return 0;
  }
  *stored = size;
  return 1;
}

void Msg_LogLine(std::int32_t code, std::uint32_t time, const char* text, std::int32_t flags, std::string* line) {
  const std::tm tm = WatchModeLocalTime(time);
  char date[32];
  // tm_year counts from 1900, so 2024 is 124 and prints as 24.
  std::snprintf(date, sizeof date, "%02d/%02d/%02d ", (tm.tm_year - 100) % 100, tm.tm_mon + 1, tm.tm_mday);
  char rest[64];
  std::snprintf(rest, sizeof rest, "%02d:%02d:%02d(%04d) ", tm.tm_hour, tm.tm_min, tm.tm_sec, code);
  const std::string body = std::string(rest) + (text != nullptr ? text : "");
  // Bit 1 of the flags holds back the notice only; the line still goes to the file and to `line`.
  // Bit 4 wins over bit 2 in the choice of colour.
  if (!(DevFlags & kDbgNoNotices) && !g_w.silenced && !(flags & 1)) {
    const std::uint32_t colour = (flags & 4) ? 64138 : (flags & 2) ? 14328 : 51390;
    g_w.lastNotice = body;
    g_w.lastColour = colour;
    Hud_ShowFloatingNotice(body.c_str(), colour);
  }
  // The text may hold a player's chat, so it is passed as an argument and not as the format; a "%"
  // in it is written as it stands.
  if (!(DevFlags & kDbgNoFile)) Dbg_Log("%s%s", date, body.c_str());
  if (line != nullptr) *line = date + body;
}

bool Msg_LogMessage(const char* prefix, std::uint32_t time, std::int32_t flags, const std::uint8_t* payload,
                    int length, const MessageHeader* header, bool toServer, std::string* text) {
  if (text != nullptr) text->clear();
  if (header == nullptr) return false;
  const int code = header->code;
  std::string line = prefix != nullptr ? prefix : "";
  // Describe gets the caller's flags and not the copy changed below. A caller's bit 1 can
  // therefore suppress the whole line, while the bit added here for map changes and moves only
  // keeps the line from floating.
  if (!Describe(line, code, payload, std::max(length, 0), toServer, (flags & 1) != 0)) return false;
  std::int32_t f = flags;
  // Map changes never float; walks, attacks and casts float only when asked for.
  if (InRange(code, 4005, 4007)) f |= 1;
  if (InRange(code, 3194, 3197) && !(DevFlags & kDbgMoveNotices)) f |= 1;
  Msg_LogLine(code, time, line.c_str(), f);
  if (text != nullptr) *text = line;
  return true;
}

void Msg_ReplayRestore(bool restore, std::uint32_t time, const std::uint8_t* payload, int length,
                       const MessageHeader* header) {
  if (header == nullptr) return;
  const int code = header->code;
  bool taken = false;
  if (restore) {
    switch (code) {
      case 2029:
        // A block of the wrong length leaves `taken` false, so it is reported as a "Menu:" line
        // and the game state stays as it was.
        taken = PutBlock(offsetof(GameState, skillLevels), payload, length, 5555);
        // The automatic-potion toggles show the taken-over skills.
        if (taken) Win_StatusBar_PlaceToggleButtons();
        break;
      case 2030: taken = PutBlock(16054, payload, length, 27600); break;
      case 2031: taken = PutBlock(43654, payload, length, 28708); break;
      case 2034: taken = PutBlock(offsetof(GameState, quests), payload, length, 1060); break;
      case 2035: taken = PutBlock(offsetof(GameState, troops), payload, length, 1980); break;
      case 2033: {
        if (length != static_cast<std::int32_t>(sizeof(OwnCharacter)) || payload == nullptr) break;
        // Kept before State_SetOwnCharacter puts the watched character's record in place, and only
        // while still 0. A second take-over would otherwise store the id of a watched character as
        // the player's own.
        if (g_w.ownId == 0) g_w.ownId = WatchModeOwnId();
        // The own-record rules apply in full only outside watch mode.
        const bool watching = (ClientStateFlags & kWatchModeFlag) != 0;
        // The flag is lifted only for this call and put back only if it was set, so a restore
        // outside watch mode does not switch watching on.
        ClientStateFlags &= ~kWatchModeFlag;
        const bool takenOver = State_SetOwnCharacter(payload, static_cast<std::size_t>(length)) != 0;
        if (watching) ClientStateFlags |= kWatchModeFlag;
        if (takenOver) TakeOverOwnObject();
        World_ReloadMapInPlace(WatchModeU16(payload, length, 1699), I32(payload, length, 15), I32(payload, length, 19));
        OpenLogFor(payload, length, time);
        taken = true;
        break;
      }
      default: break;
    }
  }
  if (taken) return;
  char text[32];
  std::snprintf(text, sizeof text, "Menu: (%d)", code);
  Msg_LogLine(code, time, text, 0);
}

int Msg_OnWatchStream(const std::uint8_t* payload, int length, int connectionId, const MessageHeader*) {
  if (payload == nullptr || length < 1) return 0;
  const bool watching = (ClientStateFlags & kWatchModeFlag) != 0;
  if (watching) Hud_CloseFeatureWindows();
  const int type = payload[0];
  const std::uint32_t time = U32(payload, length, 5);
  // Text ids by entry type. Only 0 and 4 to 7 are looked up here; the zeros belong to types that
  // are handled elsewhere.
  static const std::int32_t kLogText[10] = {24276, 0, 0, 0, 24278, 24281, 24279, 24280, 0, 0};
  switch (type) {
    case 1:
      // A repeated start entry changes nothing, so the party is not cleared again in the middle of
      // watching.
      if (!watching) {
        WatchModeClearParty();
        ClientStateFlags |= kWatchModeFlag;
        DevFlags |= kDbgWatching;
        Msg_LogLine(0, time, Text_GetName(24277), 0);
      }
      return 0;
    case 4: case 5:
      if (watching) {
        WatchModeClearParty();
        // With no own record taken over, the id in the game state is still the player's and is
        // left alone.
        if (g_w.ownId != 0) SetOwnId(g_w.ownId);
      }
      ClientStateFlags &= ~kWatchModeFlag;
      Dbg_CloseLog();
      [[fallthrough]];
    case 0: case 6: case 7:
      DevFlags &= ~kDbgOpenLog;
      Msg_LogLine(0, time, Text_GetName(kLogText[type]), 0);
      return 0;
    case 2: case 3: case 8: case 9: break;
    default: return 0;
  }
  static const char* kPrefix[10] = {"", "", "To Server: ", "To Client: ", "", "", "", "", "To Restore: ", "To IN: "};
  const char* prefix = kPrefix[type];
  int stored = 0;
  if (!Msg_UnpackWatched(g_buffer, kBufferBytes - 2, payload, length, &stored)) {
    Msg_LogLine(0, time, (std::string(prefix) + os::Big5("資料轉換錯誤 !")).c_str(), 0);
    return 0;
  }
  if (stored == 0) return 0;  // an empty message: nothing to replay or label
  // Messages to the server use mode 6, messages to the client mode 0, and the state blocks of
  // types 8 and 9 mode 1.
  const int mode = type == 2 ? 6 : type == 3 ? 0 : 1;
  const int result = Net_UnpackMessage(mode, g_buffer, stored, kBufferBytes - 2, connectionId);
  MessageHeader h;
  std::memcpy(&h, g_buffer, sizeof h);
  // The label writer reads only what the message holds.
  const int payloadLength = std::clamp(static_cast<int>(h.length), 0, stored - kNetMessageHeader);
  const std::uint8_t* body = g_buffer + kNetMessageHeader;
  if (result == 0) {
    ReplayAttack(h.code, body, payloadLength);
    std::int32_t flags = 0;
    if (type == 2) flags = 2;
    else if (type == 3) flags = (DevFlags & kDbgNoticesAll) ? 0 : 1;
    Msg_LogMessage(prefix, time, flags, body, payloadLength, &h, type == 2);
  } else if (result == 1) {
    // Only type 8 takes the block over; type 9 ends as a "Menu:" line.
    Msg_ReplayRestore(type == 8, time, body, payloadLength, &h);
  } else {
    const std::int32_t textId = result == -1 ? 24282 : result == -2 ? 24283 : 24284;
    char text[256];
    Text_FormatSafe(text, sizeof text, Text_GetName(textId), {static_cast<std::int32_t>(type)});
    const std::string line = std::string(prefix) + text;
    Msg_LogLine(h.code, time, line.c_str(), 0);
    Win_Chat_ShowSystemMessage(line.c_str());
  }
  return 0;
}

std::string Watch_LogFileName(const char* programDir, const char* lineName, std::uint32_t time,
                              const char* characterName) {
  const std::tm tm = WatchModeLocalTime(time);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  // No separator is added after programDir, so it has to end with one.
  return std::string(programDir != nullptr ? programDir : "") + "Log\\" + SafePart(lineName, 40) + "\\" + stamp + "_" +
         SafePart(characterName, 15) + ".log";
}

void Watch_SetNoticesSilenced(bool silenced) { g_w.silenced = silenced; }
std::uint32_t Watch_GetOwnIdBeforeWatching() { return g_w.ownId; }
const std::string& Watch_GetLastNotice() { return g_w.lastNotice; }
std::uint32_t Watch_GetLastNoticeColour() { return g_w.lastColour; }
void Watch_ResetForTest() {
  // DevFlags is not touched, so a test that sets log or notice bits has to clear them itself.
  Dbg_CloseLog();
  g_w = Watch{};
  ClientStateFlags &= ~kWatchModeFlag;
}
