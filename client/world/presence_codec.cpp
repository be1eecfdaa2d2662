// The presence and movement message decoders (see presence_codec.h).

#include "client/world/presence_codec.h"

#include <cstring>

#include "client/net/wrong_length.h"
#include "engine/platform/byte_reader.h"

namespace {

// Turns server payloads into typed records or list views, and reads nothing from a payload that
// fails its length test. Fixed messages are read field by field through a ByteReader, in wire
// order. List messages go through DecodeList, which leaves the entries where they are and hands
// back a pointer, a count and a stride. The caller then walks the entries and expands each compact
// one into a full WorldCharacter with Presence_ExpandCompactEntry.
bool PresenceCodecAtLeast(const std::uint8_t* payload, int length, std::size_t need) {
  return Net_LengthFits(payload, length, need, false);
}

// A list message: i16 count, then count entries of `stride` bytes.
bool DecodeList(const std::uint8_t* payload, int length, std::int32_t stride, PresenceList* out) {
  // The two count bytes must exist before they are loaded, and this test also keeps length - 2
  // below from wrapping to a huge unsigned size.
  if (!PresenceCodecAtLeast(payload, length, 2) || out == nullptr) return false;
  // The cast restores the sign: bytes FF FF give -1, not 65535.
  const std::int32_t count = static_cast<std::int16_t>(LoadLe16(payload));
  const std::size_t body = static_cast<std::size_t>(length) - 2;
  // Three entries of 41 bytes need a body of 123, so a payload of 125 or more passes and trailing
  // bytes are ignored.
  if (count > 0 && static_cast<std::size_t>(count) * static_cast<std::size_t>(stride) > body) return false;
  out->first = payload + 2;
  out->count = count > 0 ? count : 0;
  out->stride = stride;
  return true;
}

// Shared by 4006 and the record nested in 4202. The reader must already stand at value0.
void ReadChangeMap(ByteReader& r, MsgChangeMap* out) {
  out->value0 = r.U32();
  out->map = r.U32();
  out->x = r.I32();
  out->y = r.I32();
  r.Bytes(out->address, sizeof out->address);
  // The address is used as a NUL-terminated text: it never runs past its field.
  out->address[sizeof out->address - 1] = '\0';
  out->port = r.U32();
}

constexpr std::uint32_t kPresenceCodecClientMarker = 0x200;
// These two are named after the value written to sex, not after bit order: the lower bit means 2.
constexpr std::uint32_t kGender2 = 0x1000;
constexpr std::uint32_t kGender1 = 0x2000;

}  // namespace

bool Presence_DecodeChangeMap(const std::uint8_t* payload, int length, MsgChangeMap* out) {
  if (!PresenceCodecAtLeast(payload, length, sizeof(MsgChangeMap)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  ReadChangeMap(r, out);
  return r.ok();
}

bool Presence_DecodeChangeMapPos(const std::uint8_t* payload, int length, MsgChangeMapPos* out) {
  if (!PresenceCodecAtLeast(payload, length, sizeof(MsgChangeMapPos)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->map = r.U16();
  out->x = r.I32();
  out->y = r.I32();
  out->entryValue = r.I32();
  return r.ok();
}

bool Presence_DecodeChangeMapEx(const std::uint8_t* payload, int length, MsgChangeMapEx* out) {
  if (!PresenceCodecAtLeast(payload, length, sizeof(MsgChangeMapEx)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->tempSwitch = r.U32();
  out->tempValue = r.U32();
  // The same reader carries on after the 8 leading bytes, so 8 + 44 makes up the 52.
  ReadChangeMap(r, &out->entry);
  return r.ok();
}

bool Presence_DecodeWalk(const std::uint8_t* payload, int length, MsgSWalk* out) {
  // The last argument asks for an exact match, so 22 or 24 bytes are refused.
  if (!Net_LengthFits(payload, length, sizeof(MsgSWalk), true) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->id = r.I32();
  out->startX = r.I32();
  out->startY = r.I32();
  out->endX = r.I32();
  out->endY = r.I32();
  out->speed = r.U16();
  out->mode = r.U8();
  return r.ok();
}

bool Presence_DecodeFixPos(const std::uint8_t* payload, int length, MsgSFixPos* out) {
  if (!PresenceCodecAtLeast(payload, length, sizeof(MsgSFixPos)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->id = r.I32();
  out->x = r.I32();
  out->y = r.I32();
  return r.ok();
}

bool Presence_DecodeId(const std::uint8_t* payload, int length, std::int32_t* out) {
  if (!PresenceCodecAtLeast(payload, length, 4) || out == nullptr) return false;
  *out = static_cast<std::int32_t>(LoadLe32(payload));
  return true;
}

bool Presence_DecodeCrouch(const std::uint8_t* payload, int length, MsgSCrouch* out) {
  if (!PresenceCodecAtLeast(payload, length, sizeof(MsgSCrouch)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->id = r.I32();
  out->posture = r.U32();
  return r.ok();
}

bool Presence_DecodeObjectFlags(const std::uint8_t* payload, int length, MsgObjectFlags* out) {
  if (!Net_LengthFits(payload, length, sizeof(MsgObjectFlags), true) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->id = r.I32();
  out->flags = r.U32();
  out->statusValue = r.U32();
  return r.ok();
}

bool Presence_DecodeObjectLook(const std::uint8_t* payload, int length, std::int32_t* id, WorldCharacter* record) {
  // Needs 4 + 1634 = 1638 bytes.
  if (!PresenceCodecAtLeast(payload, length, kObjectLookBytes) || id == nullptr || record == nullptr) return false;
  *id = static_cast<std::int32_t>(LoadLe32(payload));
  // The record's memory layout is its wire layout, so the fields are copied unchanged, the client
  // marker bit included.
  std::memcpy(record, payload + 4, sizeof(WorldCharacter));
  return true;
}

bool Presence_DecodeInList(const std::uint8_t* payload, int length, PresenceList* out) {
  return DecodeList(payload, length, static_cast<std::int32_t>(sizeof(WorldCharacter)), out);
}

bool Presence_DecodeInCompactList(const std::uint8_t* payload, int length, PresenceList* out) {
  return DecodeList(payload, length, wire::kCompactEntryBytes, out);
}

bool Presence_DecodeOutList(const std::uint8_t* payload, int length, PresenceList* out) {
  return DecodeList(payload, length, 4, out);
}

// The caller guarantees 41 readable bytes at entry; no length is checked here.
void Presence_ExpandCompactEntry(const std::uint8_t* entry, WorldCharacter* out) {
  std::memset(out, 0, sizeof *out);
  std::uint32_t flags = LoadLe32(entry);
  std::uint8_t gender = 0;
  // With both bits set the result is 2, with neither it stays 0.
  if (flags & kGender2) gender = 2;
  else if (flags & kGender1) gender = 1;
  // For example 0x3201 gives gender 2 and leaves flags 0x0001.
  flags &= ~(kGender1 | kGender2 | kPresenceCodecClientMarker);
  std::memcpy(out, entry, wire::kCompactEntryBytes);
  // Must follow the copy, which brings the raw flags back in.
  out->stateFlags = flags;
  out->sex = gender;
}
