/*
 * Builds the packed request records and reads the reply payloads. Encoders return records by
 * value, except the large face upload, which fills the caller's; those with text or attributes
 * start from zeros and go through two null-tolerant copy helpers. Multi-field decoders check
 * pointer and length, then walk a ByteReader, so the order of the reads is the wire layout and
 * must not be changed. Decoders that can still refuse after reading has begun fill a local first
 * and copy it out at the end. The refusal-text functions turn a result code into a text id, with 0
 * for success.
 */
#include "client/pregame/pregame_messages.h"

#include <cstring>

#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/format_keys.h"

namespace pregame {

namespace {

// T must be a plain record that may be filled bytewise, as the packed Msg types are; a member with
// a constructor or a pointer to owned data would be broken by the memset.
template <typename T>
T Zeroed() {
  T t;
  std::memset(&t, 0, sizeof t);
  return t;
}

// Takes the size second, while Net_CopyTextField takes it last. A null text is sent as an empty
// field.
void CopyField(char* field, int size, const char* text) { Net_CopyTextField(field, text ? text : "", size); }

// Both parameters are really pointers, so the 6 is not enforced: a non-null source must hold six
// values. A null source gives six zeros.
void CopyAttributes(std::uint16_t dst[6], const std::uint16_t src[6]) {
  for (int i = 0; i < 6; ++i) dst[i] = src ? src[i] : 0;
}

}  // namespace

MsgLoginTicket EncodeLoginTicket(std::uint32_t characterId, std::uint32_t ticketA, std::uint32_t ticketB) {
  auto m = Zeroed<MsgLoginTicket>();
  m.characterId = characterId;
  // The record carries ticketB before ticketA, the reverse of the parameter order; assigning by
  // name keeps the two from being swapped.
  m.ticketB = ticketB;
  m.ticketA = ticketA;
  return m;
}

MsgServerGroupSelect EncodeServerGroupSelect(std::uint32_t line) { return MsgServerGroupSelect{line}; }

MsgCharacterListRequest EncodeCharacterListRequest(const char* account) {
  auto m = Zeroed<MsgCharacterListRequest>();
  CopyField(m.account, sizeof m.account, account);
  return m;
}

MsgCharacterIdRequest EncodeCharacterIdRequest(std::uint32_t characterId) { return MsgCharacterIdRequest{characterId}; }

MsgCharacterCreate EncodeCharacterCreate(std::uint32_t slot, const std::uint16_t attributes[6], const char* name,
                                         const char* secondPassword) {
  auto m = Zeroed<MsgCharacterCreate>();
  m.slot = slot;
  CopyAttributes(m.attributes, attributes);
  CopyField(m.name, sizeof m.name, name);
  CopyField(m.secondPassword, sizeof m.secondPassword, secondPassword);
  return m;
}

MsgCreateChoice EncodeCreateChoice(std::uint8_t job, std::uint8_t body) { return MsgCreateChoice{job, body}; }

MsgCreateAttributes EncodeCreateAttributes(std::uint32_t characterId, const std::uint16_t attributes[6]) {
  auto m = Zeroed<MsgCreateAttributes>();
  m.characterId = characterId;
  CopyAttributes(m.attributes, attributes);
  return m;
}

MsgCreateFlag EncodeCreateFlag() { return MsgCreateFlag{1}; }

MsgCharSlotCommand EncodeCharSlotCommand(std::uint32_t characterId, const char* name, const char* secondPassword) {
  auto m = Zeroed<MsgCharSlotCommand>();
  m.characterId = characterId;
  CopyField(m.name, sizeof m.name, name);
  CopyField(m.secondPassword, sizeof m.secondPassword, secondPassword);
  return m;
}

MsgSecPassCheck EncodeSecPassCheck(const char* current, const char* replacement) {
  auto m = Zeroed<MsgSecPassCheck>();
  CopyField(m.current, sizeof m.current, current);
  CopyField(m.replacement, sizeof m.replacement, replacement);
  return m;
}

// Fills the caller's record because it is 6004 bytes, large for a stack copy. `out` must not be
// null.
void EncodeFaceUpload(std::uint32_t characterId, const std::uint16_t* pixels, MsgFaceUpload* out) {
  std::memset(out, 0, sizeof *out);
  out->characterId = characterId;
  // The size comes from the destination, so a non-null `pixels` must supply all 3000 values (6000
  // bytes). With null the zeros from the memset stay.
  if (pixels) std::memcpy(out->pixels, pixels, sizeof out->pixels);
}

MsgGameServerRequest EncodeGameServerRequest(std::uint32_t characterId, const char* secondPassword) {
  auto m = Zeroed<MsgGameServerRequest>();
  m.characterId = characterId;
  CopyField(m.secondPassword, sizeof m.secondPassword, secondPassword);
  return m;
}

MsgGameLogin EncodeGameLogin() { return MsgGameLogin{qv::keys::kGameLoginConstant}; }

MsgCheckUid EncodeCheckUid(std::uint32_t characterId, std::uint32_t gameServerValue) {
  return MsgCheckUid{characterId, gameServerValue};
}

void WipeSecret(void* buffer, std::size_t size) {
  if (!buffer) return;
  // Writes through a volatile pointer have to be carried out even when the buffer is never read
  // again; a plain memset just before the end of a buffer's life could be dropped.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// --- replies ----------------------------------------------------------------------------

bool DecodeLoginResult(const void* payload, int length, LoginResult* out) {
  if (!payload || length < 4) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  // Filled locally so that a refusal further down leaves the caller's record as it was.
  LoginResult v;
  v.result = r.U32();
  if (v.result == kLoginAccepted || v.result == kLoginWait) {
    // The fields add up to 4 + 4 + 2 + 2 + 10 + 4 = 26 bytes. Checking before the reads keeps a
    // short accepted reply from being taken with missing values.
    if (length != kLoginResultBytes) return false;
    v.serverFlags = r.U32();
    v.lineCount = r.U16();
    v.secondPasswordState = r.U16();
    r.Bytes(v.loads, sizeof v.loads);
    v.serverMode = r.U32();
  } else if (v.result == kLoginRefusedWithText) {
    // The text runs to its NUL, or to the end of the payload when the server sent none.
    const auto* text = static_cast<const char*>(payload) + 4;
    std::size_t n = 0;
    // At least 4 by the first check, so this cannot wrap; a 4-byte reply gives a limit of 0 and an
    // empty text.
    const std::size_t limit = static_cast<std::size_t>(length) - 4;
    while (n < limit && text[n] != 0) ++n;
    char tmp[sizeof v.text];
    // Leaves room for the NUL: with the 256-byte field a text of 300 bytes keeps 255.
    const std::size_t keep = n < sizeof tmp - 1 ? n : sizeof tmp - 1;
    std::memcpy(tmp, text, keep);
    tmp[keep] = 0;
    // A lead byte whose trail byte the server did not send is no character.
    std::size_t whole = 0;
    // Walks whole characters from the start, since a byte in the lead range may also be a trail
    // byte and cannot be judged alone. For the bytes 41 B0, keep is 2: 41 moves whole to 1, B0
    // would need 3 bytes, so the loop stops and the text is cut after 41.
    while (whole < keep) {
      const auto b = static_cast<std::uint8_t>(tmp[whole]);
      const std::size_t step = b >= 0x81 && b <= 0xFE ? 2 : 1;
      if (whole + step > keep) break;
      whole += step;
    }
    tmp[whole] = 0;
    Net_CopyTextField(v.text, tmp, sizeof v.text);
  }
  if (!r.ok()) return false;
  *out = v;
  return true;
}

bool DecodeServerGroupResult(const void* payload, int length, std::uint32_t* out) {
  if (!payload || length != 4) return false;
  *out = LoadLe32(static_cast<const std::uint8_t*>(payload));
  return true;
}

std::int32_t ServerGroupRefusalText(std::uint32_t value) {
  if (value == 1) return 0;
  return value == 0 ? 20607 : 19;
}

// Twelve bytes hold the three ids; the five more of the longer form are a byte and a 32-bit value.
// Lengths 13 to 16 are read as the short form, and hasSlotInfo stays false.
bool DecodeCharacterList(const void* payload, int length, CharacterList* out) {
  if (!payload || length < 12) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  CharacterList v;
  for (auto& id : v.ids) id = r.U32();
  if (length >= 17) {
    v.hasSlotInfo = true;
    v.usableSlots = r.U8();
    v.accountValue = r.I32();
  }
  if (!r.ok()) return false;
  *out = v;
  return true;
}

// The length is a minimum here: bytes after the first eight are ignored.
bool DecodeCreateResult(const void* payload, int length, CreateResult* out) {
  if (!payload || length < 8) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->result = r.U32();
  out->characterId = r.U32();
  return true;
}

std::int32_t CreateRefusalText(std::uint32_t result) {
  // Success is tested on the whole value, the refusal reason on the low byte only. So 0x100 is not
  // taken as created: its low byte is 0 and it gets the default text 20072.
  if (result == 0) return 0;
  switch (result & 0xFF) {
    case 1: return 20071;
    case 2: return 20134;
    case 5: return 90;
    case 6: return 91;
    default: return 20072;
  }
}

bool DecodeCreateChoiceResult(const void* payload, int length, CreateChoiceResult* out) {
  // 4 skipped bytes, six 16-bit attributes and the 16-bit free points make 18; a longer reply is
  // accepted.
  if (!payload || length < 18) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  r.Skip(4);
  for (auto& a : out->attributes) a = r.U16();
  out->freePoints = r.U16();
  return true;
}

bool DecodeCreateAttributesResult(const void* payload, int length, CreateAttributesResult* out) {
  // 4 skipped, 8 for the four hp and mp values, 1 skipped and 2 for the last value make 15. Both
  // skips are needed to keep the later reads aligned with the payload.
  if (!payload || length < 15) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  r.Skip(4);
  out->hp = r.U16();
  out->hpMax = r.U16();
  out->mp = r.U16();
  out->mpMax = r.U16();
  r.Skip(1);
  out->record1672 = r.U16();
  return true;
}

bool DecodeCreateFlagResult(const void* payload, int length, CreateFlagResult* out) {
  if (!payload || length != 3) return false;
  ByteReader r(payload, 3);
  out->record5 = r.U8();
  out->record25 = r.U16();
  return true;
}

bool DecodeSlotCommandResult(const void* payload, int length, SlotCommandResult* out) {
  if (!payload || length != 6) return false;
  ByteReader r(payload, 6);
  out->characterId = r.U32();
  out->type = r.U16();
  return true;
}

// Type 0 and anything above 6 fall to the general text 76, so an unknown type still counts as a
// refusal.
std::int32_t SlotCommandRefusalText(std::uint16_t type) {
  switch (type) {
    case 1: return 0;
    case 2: return 89;
    case 3: return 24159;
    case 4: return 90;
    case 5: return 91;
    case 6: return 21373;
    default: return 76;
  }
}

bool DecodeSecPassResult(const void* payload, int length, SecPassResult* out) {
  if (!payload || length != 4) return false;
  ByteReader r(payload, 4);
  out->result = r.U16();
  out->state = r.U16();
  return true;
}

bool DecodeFaceChanged(const void* payload, int length, FaceChanged* out) {
  if (!Net_LengthFits(payload, length, 10, true)) return false;
  ByteReader r(payload, 10);
  FaceChanged v;
  v.characterId = r.U32();
  v.stamp = r.U32();
  // This check comes before the copy, so an ignored message leaves the caller's record untouched.
  if (r.U16() == 0) return false;
  *out = v;
  return true;
}

bool DecodeFaceCleared(const void* payload, int length, std::uint32_t* characterId) {
  if (!Net_LengthFits(payload, length, 6, true)) return false;
  ByteReader r(payload, 6);
  const std::uint32_t id = r.U32();
  if (r.U16() == 0) return false;
  *characterId = id;
  return true;
}

// The result points into the payload itself, so it is good only as long as that buffer is; copy
// what must be kept. A recordBytes of 0 or less is refused, so an empty payload cannot match.
const std::uint8_t* DecodeExactRecord(const void* payload, int length, int recordBytes) {
  if (!payload || recordBytes <= 0 || length != recordBytes) return nullptr;
  return static_cast<const std::uint8_t*>(payload);
}

// Unlike DecodeExactRecord this accepts a longer payload. The pointer again refers to the caller's
// buffer.
const std::uint8_t* DecodeExtraData(const void* payload, int length) {
  if (!payload || length < kExtraDataBytes) return nullptr;
  return static_cast<const std::uint8_t*>(payload);
}

bool DecodeGameServerAddress(const void* payload, int length, GameServerAddress* out) {
  if (!payload || length != 36) return false;
  ByteReader r(payload, 36);
  GameServerAddress v;
  r.Bytes(v.host, 24);
  // The array is one byte longer than the wire field, so a host using all 24 bytes is still
  // terminated.
  v.host[24] = 0;
  // A host that fills its field without a NUL is still cut inside it.
  for (int i = 0; i < 24; ++i)
    if (v.host[i] == 0) {
      // Clears everything from the first NUL on, so leftover bytes in the field do not reach the
      // caller: a 9-character host has bytes 9 to 24 zeroed, 16 in all.
      std::memset(v.host + i, 0, sizeof v.host - static_cast<std::size_t>(i));
      break;
    }
  v.port = r.U32();
  v.gameServerValue = r.U32();
  v.serverType = r.U32();
  *out = v;
  return true;
}

bool DecodeGameLoginResult(const void* payload, int length, std::uint32_t* out) {
  if (!payload || length != 4) return false;
  *out = LoadLe32(static_cast<const std::uint8_t*>(payload));
  return true;
}

bool DecodeCheckUidResult(const void* payload, int length, CheckUidResult* out) {
  if (!payload || length != 24) return false;
  ByteReader r(payload, 24);
  out->result = r.U32();
  out->state115651 = r.U32();
  // The two skipped words must still be stepped over; without them state115659 and serverTime
  // would be read from the wrong offsets.
  r.Skip(4);
  out->state115659 = r.U32();
  r.Skip(4);
  out->serverTime = r.U32();
  return true;
}

}  // namespace pregame
