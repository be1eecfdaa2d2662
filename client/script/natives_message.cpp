// Natives 350..450: the login, attack, cast, ping and walk requests, time and session state,
// reads and writes through host blocks, texts and chat lines.
//
// The password box is read here only to build the login request; no native answers it, so
// no script (the server's included) can read it.

#include <cstring>
#include <ctime>

#include "client/tables/game_hooks.h"
#include "client/tables/text_fields.h"
#include "client/script/native_services.h"
#include "client/script/script_blocks.h"
#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "engine/platform/platform.h"

namespace {

constexpr int kMsgLogin = 2001;
constexpr int kMsgPing = 3007;
constexpr int kMsgWalk = 3197;
constexpr int kMsgAttack = 3198;
constexpr int kMsgCast = 3199;

#pragma pack(push, 1)
// The body is 24 + 24 + 12 + 4 = 64 bytes. Native_SendLogin zeroes it before filling, so the
// unused tail of each text field goes out as zeros.
struct MsgLogin {
  char account[24];
  char password[24];
  char version[12];
  std::int32_t value;
};
// Packing matters here: ticks follows the 16-bit value directly at offset 10. With normal
// alignment it would move to 12 and the body would grow from 14 to 16 bytes.
struct MsgAttack {
  std::int32_t zero;
  std::int32_t target;
  std::uint16_t value;
  std::uint32_t ticks;
};
// The lettered fields carry the matching arguments of Native_SendCast, but not in argument order:
// d, e and f come before a, b and c. Fill them by name, never by position.
struct MsgCast {
  std::int32_t playerId;
  std::int32_t d;
  std::uint16_t e;
  std::uint16_t f;
  std::int32_t a;
  std::int32_t b;
  std::int32_t c;
  std::uint32_t ticks;
};
// As in MsgAttack, packing keeps the size at 14 bytes; normal alignment would pad the end after c
// to 16.
struct MsgWalk {
  std::int32_t b;
  std::uint16_t a;
  std::uint16_t marker;
  std::int32_t d;
  std::uint16_t c;
};
#pragma pack(pop)
// These checks stop the build when an edit shifts a field, because the structs are sent as raw
// bytes and a changed offset would otherwise go unnoticed.
static_assert(sizeof(MsgLogin) == 64);
static_assert(offsetof(MsgLogin, password) == 24);
static_assert(offsetof(MsgLogin, version) == 48);
static_assert(offsetof(MsgLogin, value) == 60);
static_assert(sizeof(MsgAttack) == 14);
static_assert(offsetof(MsgAttack, ticks) == 10);
static_assert(sizeof(MsgCast) == 28);
static_assert(offsetof(MsgCast, a) == 12);
static_assert(offsetof(MsgCast, ticks) == 24);
static_assert(sizeof(MsgWalk) == 14);
static_assert(offsetof(MsgWalk, d) == 8);
static_assert(offsetof(MsgWalk, c) == 12);

// Writes the decimal of v at out (no terminator); answers the characters written.
int Decimal(std::int32_t v, char* out) {
  // Ten digits are the most a 32-bit value needs; the sign goes straight to out. The caller must
  // offer room for 11 characters.
  char digits[12];
  int n = 0;
  // Widened so that -2147483648 can be negated, which would overflow in 32 bits.
  std::int64_t x = v;
  const bool negative = x < 0;
  if (negative) x = -x;
  // The body runs at least once, so 0 yields one digit instead of an empty text.
  do {
    digits[n++] = static_cast<char>('0' + x % 10);
    x /= 10;
  } while (x != 0);
  // Digits were gathered lowest first and are copied out backwards: -305 is stored as 5, 0, 3 and
  // written as "-305".
  int at = 0;
  if (negative) out[at++] = '-';
  while (n > 0) out[at++] = digits[--n];
  return at;
}

// Reads `count` bytes (0..4) little-endian through a host block; 0 when refused.
std::uint32_t Peek(std::uint32_t address, std::int64_t offset, std::uint32_t count) {
  // Bytes beyond count stay 0, so a one-byte read of 0xFF gives 255, not -1. Count must not exceed
  // 4, the size of v; row 371 clamps the script's value before calling.
  const std::uint8_t* p = Native_BlockAt(address, offset, count);
  std::uint32_t v = 0;
  if (p) std::memcpy(&v, p, count);
  return v;
}
// Writes the low `count` bytes of value, again at most 4: 0x12345678 with count 2 stores 78 and
// then 56 on a little-endian host. A refused block returns false and leaves memory unchanged.
bool Poke(std::uint32_t address, std::int64_t offset, std::uint32_t value, std::uint32_t count) {
  std::uint8_t* p = Native_BlockAt(address, offset, count);
  if (!p) return false;
  std::memcpy(p, &value, count);
  return true;
}

// Works on a copy in the shared text buffer, so the result holds only until another native writes
// there. With "hello", position 0 and the code of J it returns "Jello"; position 5, the
// terminator, changes nothing, and byte 0 inside the text shortens it.
const char* SetTextByte(const char* text, std::int32_t position, std::int32_t byte) {
  char* out = Native_SharedTextBuffer();
  // Leaves one byte of the buffer for the terminator; longer texts are cut.
  const std::size_t n = strnlen(text, kNativeTextBufferBytes - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
  // Only positions inside the text are written.
  if (position >= 0 && static_cast<std::size_t>(position) < n) out[position] = static_cast<char>(byte);
  return out;
}

// Argument order differs between neighbours: 370 and 372 take the offset first and the address
// second, while 371 and 373 take the address first. Rows 375 and 376 answer 0 for a zero divisor
// instead of dividing. Row 359 accepts rows 0 to 40 and columns 1 to 25, and answers 0 outside
// them before the table is read. Row 358 is stricter than 382: it also needs the tested state flag
// to be clear. Row 361 keeps the low 32 bits of the time.
const NativeRow kNativesMessageRows[] = {
    {350, QV_NATIVE { return NativeResult::Int(Native_SendAttack(a.Int(0), a.Int(1))); }, "Native_SendAttack"},
    {351, QV_NATIVE {
       return NativeResult::Int(Native_SendCast(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
     }, "Native_SendCast"},
    {352, QV_NATIVE { return NativeResult::Int(Native_SendPing(a.Word(0), a.Word(1))); }, "Native_SendPing"},
    {353, QV_NATIVE {
       return NativeResult::Int(Native_SendLogin(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Word(5)));
     }, "Native_SendLogin"},
    {354, QV_NATIVE { return NativeResult::Int(Native_AlwaysOne()); }, "Native_AlwaysOne"},
    {358, QV_NATIVE {
       return NativeResult::Int(g_GameHooks.isConnected() && App_TestStateFlags(0x2000) == 0 ? 1 : 0);
     }, "Native_IsOnline"},
    {359, QV_NATIVE {
       const std::int32_t row = a.Int(0), column = a.Int(1);
       if (row < 0 || row > 40 || column < 1 || column > 25) return NativeResult::Int(0);
       return NativeResult::Int(Tbl_GetShuffleEntry(row, column));
     }, "Native_GetBootTableValue"},
    {360, QV_NATIVE { return NativeResult::Word(Plat_GetTicks()); }, "Native_GetTicks"},
    {361, QV_NATIVE {
       return NativeResult::Word(static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr))));
     }, "Native_GetTime"},
    {362, QV_NATIVE { return NativeResult::Word(World_GetPlayerHandle()); }, "Native_GetPlayerHandle"},
    {363, QV_NATIVE { return NativeResult::Int(State_GetPlayerLevel() & 0xFFFF); }, "Native_GetPlayerLevel"},
    {364, QV_NATIVE { return NativeResult::Int(Native_IsCountdownExpired()); }, "Native_IsCountdownExpired"},
    {368, QV_NATIVE { return NativeResult::Int(Native_StepCountdown()); }, "Native_StepCountdown"},
    {370, QV_NATIVE { return NativeResult::Word(Peek(a.Word(1), a.Int(0), 4)); }, "Native_PeekInt"},
    {371, QV_NATIVE {
       std::int32_t count = a.Int(2);
       if (count <= 0) return NativeResult::Int(0);
       if (count > 4) count = 4;
       return NativeResult::Word(Peek(a.Word(0), a.Int(1), static_cast<std::uint32_t>(count)));
     }, "Native_PeekBytes"},
    {372, QV_NATIVE { return NativeResult::Word(Peek(a.Word(1), a.Int(0), 1)); }, "Native_PeekByte"},
    {373, QV_NATIVE { return NativeResult::Int(Poke(a.Word(0), a.Int(1), a.Word(2), 4) ? 1 : 0); },
     "Native_PokeInt"},
    {374, QV_NATIVE { return NativeResult::Text(SetTextByte(a.Text(0), a.Int(1), a.Int(2))); },
     "Native_SetTextByte"},
    {375, QV_NATIVE { return NativeResult::Word(a.Word(1) == 0 ? 0 : a.Word(0) / a.Word(1)); },
     "Native_DivUnsigned"},
    {376, QV_NATIVE { return NativeResult::Word(a.Word(1) == 0 ? 0 : a.Word(0) % a.Word(1)); },
     "Native_ModUnsigned"},
    {377, QV_NATIVE { return NativeResult::Word(a.Word(0) * a.Word(1)); }, "Native_Mul"},
    {378, QV_NATIVE { return NativeResult::Int(static_cast<std::int32_t>(strnlen(a.Text(0), kScriptMaxTextBytes))); },
     "Native_TextLength"},
    {379, QV_NATIVE {
       Win_Chat_ShowSystemMessage(a.Text(0));
       return NativeResult::Int(1);
     }, "Win_Chat_ShowSystemMessage"},
    {382, QV_NATIVE { return NativeResult::Int(g_GameHooks.isConnected()); }, "Net_IsConnected"},
    {383, QV_NATIVE { return NativeResult::Int(Poke(a.Word(0), 0, a.Word(1), 4) ? 1 : 0); }, "Native_StoreWord"},
    {384, QV_NATIVE { return NativeResult::Int(Poke(a.Word(0), 0, a.Word(1), 2) ? 1 : 0); }, "Native_StoreHalf"},
    {385, QV_NATIVE { return NativeResult::Int(Poke(a.Word(0), 0, a.Word(1), 1) ? 1 : 0); }, "Native_StoreByte"},
    {388, QV_NATIVE {
       Win_Chat_ShowSystemMessageId(a.Int(0));
       return NativeResult::Int(1);
     }, "Win_Chat_ShowSystemMessageId"},
    {389, QV_NATIVE {
       return NativeResult::Int(Native_ShowSystemMessageFormat(a.Text(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4)));
     }, "Native_ShowSystemMessageFormat"},
    {390, QV_NATIVE { return NativeResult::Int(Native_SendWalk(a.Int(0), a.Int(1), a.Int(2), a.Int(3))); },
     "Native_SendWalk"},
    {395, QV_NATIVE {
       const char* t = a.Text(0);
       return NativeResult::Text(g_GameHooks.md5Hex(t, static_cast<std::uint32_t>(strnlen(t, kScriptMaxTextBytes))));
     }, "Native_Md5Hex"},
    {396, QV_NATIVE { return NativeResult::Int(0); }, "Native_Reserved396"},
    {397, QV_NATIVE { return NativeResult::Int(0); }, "Native_Reserved397"},
    {399, QV_NATIVE { return NativeResult::Int(0); }, "Native_Reserved399"},
    {400, QV_NATIVE { return NativeResult::Int(0); }, "Native_Reserved400"},
    {401, QV_NATIVE { return NativeResult::Int(0); }, "Native_Reserved401"},
    {450, QV_NATIVE { return NativeResult::Text(Native_AccountTextAddress()); }, "Native_GetAccountText"},
};

}  // namespace

std::span<const NativeRow> Native_MessageRows() { return kNativesMessageRows; }

// Returns a static copy that is refreshed on each call, so a pointer kept from an earlier call
// shows the newer text, and writing through it would not reach the login box's own text.
const char* Native_AccountTextAddress() {
  static char account[sizeof Login_AccountText];
  Net_CopyTextField(account, Login_AccountText, static_cast<int>(sizeof account));
  return account;
}

std::int32_t Native_SendLogin(std::int32_t version1, std::int32_t version2, std::int32_t version3,
                              std::int32_t version4, std::int32_t value, std::uint32_t serial) {
  // Zeroing the body also supplies the version's terminator, because at most 11 of its 12 bytes
  // are copied later.
  MsgLogin m{};
  Net_CopyTextField(m.account, Login_AccountText, static_cast<int>(sizeof m.account));
  Net_CopyTextField(m.password, Login_PasswordText, static_cast<int>(sizeof m.password));
  // "v1.v2.v3.v4"; a text longer than the field's 11 characters is cut (the terminator stays).
  char version[4 * 11 + 4];
  // Four numbers of up to 11 characters and three dots make 47 at most, which fits the 48-byte
  // buffer. No terminator is written, so n is the only record of the length.
  int n = 0;
  const std::int32_t parts[4] = {version1, version2, version3, version4};
  for (int i = 0; i < 4; ++i) {
    if (i) version[n++] = '.';
    n += Decimal(parts[i], version + n);
  }
  std::memcpy(m.version, version, static_cast<std::size_t>(n < 11 ? n : 11));
  m.value = value;
  // The serial is passed here, where the other senders pass 0. The result is kept in a variable so
  // that the body can be wiped between sending and returning.
  const int result = g_GameHooks.sendMessage(0, serial, kMsgLogin, &m, sizeof m, 0);
  // The message layer has its own copy; the password leaves no trace on this stack.
  explicit_bzero(&m, sizeof m);
  return result;
}

// Only the low 16 bits of value are sent, so 65537 goes out as 1. The field named zero keeps its 0
// from the initialiser, and the tick count is taken here, not from the script.
std::int32_t Native_SendAttack(std::int32_t target, std::int32_t value) {
  MsgAttack m{};
  m.target = target;
  m.value = static_cast<std::uint16_t>(value);
  m.ticks = Plat_GetTicks();
  return g_GameHooks.sendMessage(0, 0, kMsgAttack, &m, sizeof m, kSendNeverPack);
}

// The player id and the tick count are filled in by the client, so the script supplies just the
// six lettered values; e and f are cut to 16 bits.
std::int32_t Native_SendCast(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                             std::int32_t f) {
  MsgCast m{};
  m.playerId = World_GetPlayerId();
  m.d = d;
  m.e = static_cast<std::uint16_t>(e);
  m.f = static_cast<std::uint16_t>(f);
  m.a = a;
  m.b = b;
  m.c = c;
  m.ticks = Plat_GetTicks();
  return g_GameHooks.sendMessage(0, 0, kMsgCast, &m, sizeof m, kSendNeverPack);
}

// The halves are merged with OR and no shift, so the caller must pass high already in place:
// 0x00120000 and 0x34 give 0x00120034. The body is this bare word, without a struct.
std::int32_t Native_SendPing(std::uint32_t high, std::uint32_t low) {
  const std::uint32_t word = high | low;
  return g_GameHooks.sendMessage(0, 0, kMsgPing, &word, sizeof word, kSendNeverPack);
}

// Here a and c are cut to 16 bits while b and d go whole, and the marker is the same in each
// request. Unlike attack, cast and ping, this is sent without kSendNeverPack.
std::int32_t Native_SendWalk(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  MsgWalk m{};
  m.b = b;
  m.a = static_cast<std::uint16_t>(a);
  m.marker = 0xFFFF;
  m.d = d;
  m.c = static_cast<std::uint16_t>(c);
  return g_GameHooks.sendMessage(0, 0, kMsgWalk, &m, sizeof m, 0);
}
