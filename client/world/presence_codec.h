#pragma once
// The wire forms of the presence and movement messages (server to client: 4006 to 4020, 4084,
// 4122, 4202) and of the move, attack and cast requests (client to server: 3197, 3194, 3195,
// 3196, 3019, 3076, 3137, 3113).
//
// Every record is byte-packed little-endian with its size checked at compile time. Each
// server message has one decoder that checks the payload length before it reads anything and
// answers false for a payload it refuses; list messages (4018, 4122, 4019) are checked as
// count x entry size against the length, and a negative count is an empty list. Decoders
// neither allocate nor keep the payload: a list view points into it and lives as long as the
// payload does. Encoders write a request's exact bytes into the caller's record.

#include <cstddef>
#include <cstdint>

#include "client/tables/game_state.h"

namespace wire {
// Server-to-client codes.
inline constexpr int kChangeMap = 4006;
inline constexpr int kChangeMapPos = 4007;
inline constexpr int kWalk = 4008;
inline constexpr int kFixPos = 4009;
inline constexpr int kObjectStop = 4013;
inline constexpr int kResurrect = 4016;
inline constexpr int kCrouch = 4017;
inline constexpr int kIn = 4018;
inline constexpr int kOut = 4019;
inline constexpr int kObjectLook = 4020;
inline constexpr int kObjectFlags = 4084;
inline constexpr int kInCompact = 4122;
inline constexpr int kChangeMapEx = 4202;
// Client-to-server codes.
inline constexpr int kActionLockRequest = 3019;
inline constexpr int kSite = 3076;
inline constexpr int kObjectOutAck = 3113;
inline constexpr int kExchangeWeapon = 3137;
inline constexpr int kNpcWalk = 3194;
inline constexpr int kNpcAttack = 3195;
inline constexpr int kNpcCast = 3196;
inline constexpr int kWalkRequest = 3197;

inline constexpr int kWalkPoints = 5;        // waypoints a move request carries
inline constexpr int kCompactEntryBytes = 41;  // the first bytes of a WorldCharacter
inline constexpr int kAddressBytes = 24;
}  // namespace wire

#pragma pack(push, 1)

// 4006, the world-entry record: the player goes to a map served by another game server.
struct MsgChangeMap {
  std::uint32_t value0;           // kept and handed on unread
  std::uint32_t map;              // used as a 16-bit stage code
  std::int32_t x, y;              // world pixels
  char address[wire::kAddressBytes];  // NUL-terminated within the field once decoded
  std::uint32_t port;
};
static_assert(sizeof(MsgChangeMap) == 44);
static_assert(offsetof(MsgChangeMap, map) == 4 && offsetof(MsgChangeMap, address) == 16);
static_assert(offsetof(MsgChangeMap, port) == 40);

// 4007.
struct MsgChangeMapPos {
  std::uint16_t map;
  std::int32_t x, y;
  std::int32_t entryValue;
};
static_assert(sizeof(MsgChangeMapPos) == 14);
static_assert(offsetof(MsgChangeMapPos, x) == 2 && offsetof(MsgChangeMapPos, entryValue) == 10);

// 4202: a temporary-stage switch around a world-entry record.
struct MsgChangeMapEx {
  std::uint32_t tempSwitch;
  std::uint32_t tempValue;
  MsgChangeMap entry;
};
static_assert(sizeof(MsgChangeMapEx) == 52);
static_assert(offsetof(MsgChangeMapEx, entry) == 8);

// 4008, exactly 23 bytes.
struct MsgSWalk {
  std::int32_t id;
  std::int32_t startX, startY;
  std::int32_t endX, endY;
  std::uint16_t speed;
  std::uint8_t mode;
};
static_assert(sizeof(MsgSWalk) == 23);
static_assert(offsetof(MsgSWalk, speed) == 20 && offsetof(MsgSWalk, mode) == 22);

// 4009.
struct MsgSFixPos {
  std::int32_t id;
  std::int32_t x, y;
};
static_assert(sizeof(MsgSFixPos) == 12);

// 4017: posture 0 sits down, any other value stands up.
struct MsgSCrouch {
  std::int32_t id;
  std::uint32_t posture;
};
static_assert(sizeof(MsgSCrouch) == 8);

// 4084, exactly 12 bytes.
struct MsgObjectFlags {
  std::int32_t id;
  std::uint32_t flags;
  std::uint32_t statusValue;
};
static_assert(sizeof(MsgObjectFlags) == 12);

// 4020.
struct MsgObjectLookHead {
  std::int32_t id;
};
static_assert(sizeof(MsgObjectLookHead) == 4);
inline constexpr std::size_t kObjectLookBytes = sizeof(MsgObjectLookHead) + sizeof(WorldCharacter);

// 3197 (the player's move) and 3194 (a soldier's move).
struct MsgWalkPoint {
  std::int32_t x, y;
};
struct MsgWalk {
  std::int32_t id;
  std::int16_t count;        // waypoints + 1 (the start counts)
  std::uint16_t actionFlags;
  std::int32_t startX, startY;
  MsgWalkPoint points[wire::kWalkPoints];  // walking order, the last nearest the target
};
static_assert(sizeof(MsgWalk) == 56);
static_assert(offsetof(MsgWalk, count) == 4 && offsetof(MsgWalk, actionFlags) == 6);
static_assert(offsetof(MsgWalk, startX) == 8 && offsetof(MsgWalk, points) == 16);

// 3195.
struct MsgNpcAttack {
  std::int32_t unitId;
  std::int32_t targetId;
  std::uint16_t actionFlags;
  std::uint32_t tick;
};
static_assert(sizeof(MsgNpcAttack) == 14);
static_assert(offsetof(MsgNpcAttack, actionFlags) == 8 && offsetof(MsgNpcAttack, tick) == 10);

// 3196.
struct MsgNpcCast {
  std::int32_t unitId;
  std::uint32_t skill;
  std::uint16_t level;
  std::uint16_t zero;
  std::int32_t targetId;
  std::int32_t x, y;
  std::uint32_t tick;
};
static_assert(sizeof(MsgNpcCast) == 28);
static_assert(offsetof(MsgNpcCast, level) == 8 && offsetof(MsgNpcCast, targetId) == 12);
static_assert(offsetof(MsgNpcCast, x) == 16 && offsetof(MsgNpcCast, tick) == 24);

// 3019, 3076 and 3137: the player's id alone.
struct MsgIdOnly {
  std::int32_t id;
};
static_assert(sizeof(MsgIdOnly) == 4);

// 3113: one of the player's own soldiers left the view.
struct MsgObjectOutAck {
  std::int32_t id;
  std::uint32_t one;
};
static_assert(sizeof(MsgObjectOutAck) == 8);

#pragma pack(pop)

// A decoded list message: `count` entries of `stride` bytes from `first` (4018, 4122) or
// `count` ids (4019).
struct PresenceList {
  const std::uint8_t* first = nullptr;
  std::int32_t count = 0;
  std::int32_t stride = 0;
};

// Decoders: true when the payload is long enough (or exactly as long, where the message says
// so); `out` is filled only then.
bool Presence_DecodeChangeMap(const std::uint8_t* payload, int length, MsgChangeMap* out);
bool Presence_DecodeChangeMapPos(const std::uint8_t* payload, int length, MsgChangeMapPos* out);
bool Presence_DecodeChangeMapEx(const std::uint8_t* payload, int length, MsgChangeMapEx* out);
bool Presence_DecodeWalk(const std::uint8_t* payload, int length, MsgSWalk* out);
bool Presence_DecodeFixPos(const std::uint8_t* payload, int length, MsgSFixPos* out);
// 4013 and 4016: the character id.
bool Presence_DecodeId(const std::uint8_t* payload, int length, std::int32_t* out);
bool Presence_DecodeCrouch(const std::uint8_t* payload, int length, MsgSCrouch* out);
bool Presence_DecodeObjectFlags(const std::uint8_t* payload, int length, MsgObjectFlags* out);
// 4020: the id and the full record (copied to `record`).
bool Presence_DecodeObjectLook(const std::uint8_t* payload, int length, std::int32_t* id, WorldCharacter* record);
// 4018 (1634-byte records), 4122 (41-byte entries), 4019 (4-byte ids): a count beyond what
// the payload holds refuses the whole message.
bool Presence_DecodeInList(const std::uint8_t* payload, int length, PresenceList* out);
bool Presence_DecodeInCompactList(const std::uint8_t* payload, int length, PresenceList* out);
bool Presence_DecodeOutList(const std::uint8_t* payload, int length, PresenceList* out);
// Entry i of a list (no bounds check beyond i < count, which the caller keeps).
inline const std::uint8_t* Presence_ListEntry(const PresenceList& list, std::int32_t i) {
  return list.first + static_cast<std::size_t>(i) * static_cast<std::size_t>(list.stride);
}
// A compact entry turned into a zeroed full record: gender from flag bits 0x1000 (2) and
// 0x2000 (1), both cleared, and the client marker bit 0x200 cleared.
void Presence_ExpandCompactEntry(const std::uint8_t* entry, WorldCharacter* out);
