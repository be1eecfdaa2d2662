// The combat, effect and state-block message decoders (see combat_codec.h).

#include "client/world/combat_codec.h"

#include <cstring>

#include "client/net/wrong_length.h"
#include "engine/platform/byte_reader.h"

namespace {

// Turns raw combat, effect and state payloads into structs, reading the fields one by one in wire
// order, so the order of the reads is the message format. The decoders check the length and the
// output before reading, and a false result means the message should not be used. Messages with a
// variable tail become views that point into the payload instead of copying it; Combat_HitAt and
// Combat_CooldownAt then pick out single entries, so the payload must outlive the view.
bool AtLeast(const std::uint8_t* payload, int length, std::size_t need) {
  return Net_LengthFits(payload, length, need, false);
}

}  // namespace

// An index out of range, or a view whose hits did not fit, gives an all-zero hit. That looks like
// a real hit with damage 0, so callers should loop up to the view's hitCount.
MsgMagicHit Combat_HitAt(const StartMagicView& view, std::int32_t i) {
  MsgMagicHit hit{};
  if (!view.hitsOk || i < 0 || i >= view.hitCount) return hit;
  ByteReader r(view.hits + static_cast<std::size_t>(i) * wire::kHitBytes, wire::kHitBytes);
  hit.target = r.U32();
  hit.damage = r.I32();
  hit.miss = r.U32();
  hit.critical = r.U8();
  return hit;
}

// Reads 2 + 4 + 4 bytes from the entry's start. A bad index or a view without entries yields a
// zeroed entry.
MsgCooldownEntry Combat_CooldownAt(const CooldownListView& view, std::int32_t i) {
  MsgCooldownEntry e{};
  if (view.entries == nullptr || i < 0 || i >= view.count) return e;
  ByteReader r(view.entries + static_cast<std::size_t>(i) * wire::kCooldownEntryBytes, wire::kCooldownEntryBytes);
  e.group = r.U16();
  e.remainingMs = r.U32();
  e.lengthMs = r.U32();
  return e;
}

bool Combat_DecodeAttack(const std::uint8_t* payload, int length, MsgSAttack* out) {
  // The struct's size doubles as the wire size, so it must stay packed: the reads take 4 + 4 + 1 =
  // 9 bytes, and padding to 12 would refuse a valid message. Longer payloads are accepted and the
  // rest ignored.
  if (!AtLeast(payload, length, sizeof(MsgSAttack)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->attacker = r.U32();
  out->target = r.U32();
  out->speed = r.U8();
  return r.ok();
}

bool Combat_DecodeCast(const std::uint8_t* payload, int length, MsgSCast* out) {
  if (!AtLeast(payload, length, sizeof(MsgSCast)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->caster = r.U32();
  out->target = r.U32();
  out->x = r.I32();
  out->y = r.I32();
  out->castMs = r.U32();
  out->magic = r.U32();
  return r.ok();
}

bool Combat_DecodeStartMagic(const std::uint8_t* payload, int length, StartMagicView* out) {
  // Just the fixed head is required here; the hits behind it are checked separately below.
  if (!AtLeast(payload, length, sizeof(MsgSStartMagicHead)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  MsgSStartMagicHead& h = out->head;
  h.caster = r.U32();
  h.magic = r.U16();
  h.level = r.U16();
  h.target = r.U32();
  h.x = r.I32();
  h.y = r.I32();
  h.success = r.U8();
  h.noCooldown = r.U8();
  h.hitCount = r.U8();
  h.numberStyle = r.U8();
  // The server's count is trusted only as far as the payload carries the hits.
  const std::size_t need = static_cast<std::size_t>(h.hitCount) * wire::kHitBytes;
  // Missing hits do not fail the message. If the head announces 3 hits but the bytes for 2 arrive,
  // the view gets hitCount 0, not 2, while head.hitCount still says 3. Callers must therefore go
  // by the view's count.
  out->hitsOk = r.remaining() >= need;
  out->hitCount = out->hitsOk ? h.hitCount : 0;
  // Points into the payload right behind the head, which works as long as the head's size equals
  // the 24 bytes read above.
  out->hits = out->hitsOk ? payload + sizeof(MsgSStartMagicHead) : nullptr;
  return r.ok();
}

bool Combat_DecodeHurt(const std::uint8_t* payload, int length, MsgSHurt* out) {
  if (!AtLeast(payload, length, sizeof(MsgSHurt)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  // The victim comes first on the wire here and in Combat_DecodeDie, while Combat_DecodeAttack
  // starts with the attacker.
  out->victim = r.U32();
  out->attacker = r.U32();
  out->damage = r.I32();
  out->x = r.I32();
  out->y = r.I32();
  out->knock = r.U8();
  out->explosion = r.U8();
  out->hpPercent = r.U8();
  return r.ok();
}

bool Combat_DecodeDie(const std::uint8_t* payload, int length, MsgSDie* out) {
  if (!AtLeast(payload, length, sizeof(MsgSDie)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->victim = r.U32();
  out->killer = r.U32();
  out->damage = r.I32();
  out->x = r.I32();
  out->y = r.I32();
  // The message ends here, without the knock and hpPercent bytes that Combat_DecodeHurt reads.
  out->explosion = r.U8();
  return r.ok();
}

bool Combat_DecodeObjectAction(const std::uint8_t* payload, int length, MsgObjectAction* out) {
  if (!AtLeast(payload, length, sizeof(MsgObjectAction)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->user = r.U32();
  out->kind = r.U32();
  out->value1 = r.U32();
  out->value2 = r.U32();
  out->item = r.U32();
  return r.ok();
}

bool Combat_DecodeFaceSymbol(const std::uint8_t* payload, int length, MsgFaceSymbol* out) {
  // The length must match exactly, so a longer payload is refused too.
  if (!Net_LengthFits(payload, length, sizeof(MsgFaceSymbol), true) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->symbol = r.U32();
  out->character = r.U32();
  return r.ok();
}

bool Combat_DecodeObjectValues(const std::uint8_t* payload, int length, MsgObjectValues* out) {
  if (!AtLeast(payload, length, sizeof(MsgObjectValues)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->character = r.U32();
  out->value1 = r.U32();
  out->value2 = r.U32();
  return r.ok();
}

bool Combat_DecodeScreenText(const std::uint8_t* payload, int length, char (&out)[wire::kScreenTextBytes]) {
  // Cleared before the length test, so the caller holds an empty string even when the result is
  // false.
  std::memset(out, 0, sizeof out);
  // Four leading bytes are skipped and at least one byte of text must follow.
  if (!AtLeast(payload, length, 5)) return false;
  std::size_t n = static_cast<std::size_t>(length) - 4;
  // Longer text is cut to leave the last byte as the terminator. The cut goes by bytes, not by
  // characters.
  if (n > sizeof out - 1) n = sizeof out - 1;
  std::memcpy(out, payload + 4, n);
  return true;
}

bool Combat_DecodeCooldownList(const std::uint8_t* payload, int length, CooldownListView* out) {
  // The 6 bytes are a 16-bit count and a 32-bit owner.
  if (!AtLeast(payload, length, 6) || out == nullptr) return false;
  const std::int32_t count = LoadLe16(payload);
  // Too large a count refuses the whole list instead of shortening it. Nothing is written to the
  // output until the checks have passed, so a refused message leaves it as it was.
  if (count > wire::kMaxCooldowns) return false;
  // The subtraction cannot wrap, since the length is known to be at least 6. A count of 0 with
  // exactly 6 bytes passes.
  if (static_cast<std::size_t>(length) - 6 < static_cast<std::size_t>(count) * wire::kCooldownEntryBytes) return false;
  out->count = count;
  out->owner = LoadLe32(payload + 2);
  out->entries = payload + 6;
  return true;
}

bool State_DecodeCityOwner(const std::uint8_t* payload, int length, MsgRecordValueUpdate* out) {
  if (!AtLeast(payload, length, sizeof(MsgRecordValueUpdate)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->city = r.U16();
  out->army = r.U32();
  out->force = r.U8();
  // Element by element: the record is packed, so no reference may bind to its array.
  for (std::size_t i = 0; i < sizeof out->moreCities / sizeof(std::uint16_t); ++i) {
    const std::uint16_t c = r.U16();
    std::memcpy(reinterpret_cast<std::uint8_t*>(out->moreCities) + i * sizeof c, &c, sizeof c);
  }
  // This field lies behind the city array, so the loop has to consume each element for the value
  // to be read from the right place.
  out->value = r.U32();
  return r.ok();
}

bool State_DecodeForceValue(const std::uint8_t* payload, int length, MsgStateBlockValue* out) {
  if (!AtLeast(payload, length, sizeof(MsgStateBlockValue)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->kind = r.U8();
  // Read as signed, so the bytes FF FF give -1 and not 65535.
  out->value = r.I16();
  return r.ok();
}

bool State_DecodeForceRecord(const std::uint8_t* payload, int length, MsgStateBlockEntry* out) {
  if (!AtLeast(payload, length, sizeof(MsgStateBlockEntry)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->force = r.U32();
  // Copied as raw bytes, without any byte-order conversion.
  r.Bytes(out->head, sizeof out->head);
  out->word = r.I16();
  out->byte = r.U8();
  return r.ok();
}

bool State_DecodeMapBoundEntry(const std::uint8_t* payload, int length, MsgPlayerBlockEntry* out) {
  if (!AtLeast(payload, length, sizeof(MsgPlayerBlockEntry)) || out == nullptr) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  out->first = r.U32();
  out->key = r.U32();
  out->third = r.U32();
  return r.ok();
}

// Checks the size without decoding anything; with exact set, a longer payload fails as well.
bool State_BlockFits(const std::uint8_t* payload, int length, std::size_t size, bool exact) {
  return Net_LengthFits(payload, length, size, exact);
}
