#pragma once
// The wire forms of the combat and effect messages (4010 to 4015, 4083, 4098, 4174, 4175, 4200)
// and of the army, force, city and state-block messages (4140, 4142 to 4144, 4163, 4165, 2223,
// 4100, 4101, 4176, 4196, 4197, 4206, 4208), server to client.
//
// Every record is byte-packed little-endian with its size checked at compile time. Each
// decoder checks the payload length before it reads anything and answers false for a payload
// it refuses: messages the server sends at one exact size are refused at any other, the rest
// must hold at least the fields read. Lists are checked as count x entry size against the
// length. Decoders neither allocate nor keep the payload: a hit or cooldown view points into it
// and lives as long as the payload does.

#include <cstddef>
#include <cstdint>

namespace wire {
inline constexpr int kAttack = 4010;
inline constexpr int kCast = 4011;
inline constexpr int kStartMagic = 4012;
inline constexpr int kHurt = 4014;
inline constexpr int kDie = 4015;
inline constexpr int kObjectAction = 4083;
inline constexpr int kFaceSymbol = 4098;
inline constexpr int kObjectValues = 4174;
inline constexpr int kScreenText = 4175;
inline constexpr int kCooldownList = 4200;

inline constexpr int kCityOwner = 4140;
inline constexpr int kForceTable = 4142;
inline constexpr int kForceValue = 4143;
inline constexpr int kForceRecord = 4144;
inline constexpr int kArmyChannels = 4163;
inline constexpr int kArmyData = 4165;
inline constexpr int kPendingArmyBlock = 2223;
inline constexpr int kMissionBlock = 4100;
inline constexpr int kTroopBlock = 4101;
inline constexpr int kTimedBlock = 4176;
inline constexpr int kMapBoundBlock = 4196;
inline constexpr int kMapBoundEntry = 4197;
inline constexpr int kStateRecord208 = 4206;
inline constexpr int kStateRecord2110 = 4208;

inline constexpr int kHitBytes = 13;
inline constexpr int kMaxCooldowns = 50;
inline constexpr int kCooldownEntryBytes = 10;
inline constexpr int kScreenTextBytes = 200;
}  // namespace wire

#pragma pack(push, 1)

struct MsgSAttack {
  std::uint32_t attacker;
  std::uint32_t target;
  std::uint8_t speed;
};
static_assert(sizeof(MsgSAttack) == 9);

struct MsgSCast {
  std::uint32_t caster;
  std::uint32_t target;  // 0 none
  std::int32_t x, y;
  std::uint32_t castMs;
  std::uint32_t magic;
};
static_assert(sizeof(MsgSCast) == 24);
static_assert(offsetof(MsgSCast, castMs) == 16 && offsetof(MsgSCast, magic) == 20);

struct MsgSStartMagicHead {
  std::uint32_t caster;
  std::uint16_t magic;
  std::uint16_t level;
  std::uint32_t target;
  std::int32_t x, y;
  std::uint8_t success;     // 0 refused
  std::uint8_t noCooldown;  // 0: the caster's cooldown starts
  std::uint8_t hitCount;
  std::uint8_t numberStyle;
};
static_assert(sizeof(MsgSStartMagicHead) == 24);
static_assert(offsetof(MsgSStartMagicHead, target) == 8 && offsetof(MsgSStartMagicHead, success) == 20);

struct MsgMagicHit {
  std::uint32_t target;
  std::int32_t damage;
  std::uint32_t miss;  // non-zero: missed
  std::uint8_t critical;
};
static_assert(sizeof(MsgMagicHit) == wire::kHitBytes);

struct MsgSHurt {
  std::uint32_t victim;
  std::uint32_t attacker;  // 0 none
  std::int32_t damage;
  std::int32_t x, y;
  std::uint8_t knock;
  std::uint8_t explosion;
  std::uint8_t hpPercent;
};
static_assert(sizeof(MsgSHurt) == 23);
static_assert(offsetof(MsgSHurt, knock) == 20);

struct MsgSDie {
  std::uint32_t victim;
  std::uint32_t killer;
  std::int32_t damage;
  std::int32_t x, y;
  std::uint8_t explosion;
};
static_assert(sizeof(MsgSDie) == 21);

struct MsgObjectAction {
  std::uint32_t user;
  std::uint32_t kind;
  std::uint32_t value1, value2;
  std::uint32_t item;
};
static_assert(sizeof(MsgObjectAction) == 20);

struct MsgFaceSymbol {
  std::uint32_t symbol;  // 1..35
  std::uint32_t character;
};
static_assert(sizeof(MsgFaceSymbol) == 8);

struct MsgObjectValues {
  std::uint32_t character;
  std::uint32_t value1, value2;
};
static_assert(sizeof(MsgObjectValues) == 12);

struct MsgCooldownEntry {
  std::uint16_t group;
  std::uint32_t remainingMs;
  std::uint32_t lengthMs;
};
static_assert(sizeof(MsgCooldownEntry) == wire::kCooldownEntryBytes);

// 4140: a city changes hands (the first code), and up to five more cities take its force.
struct MsgRecordValueUpdate {
  std::uint16_t city;
  std::uint32_t army;
  std::uint8_t force;
  std::uint16_t moreCities[5];  // a 0 ends the list
  std::uint32_t value;
};
static_assert(sizeof(MsgRecordValueUpdate) == 21);
static_assert(offsetof(MsgRecordValueUpdate, moreCities) == 7 && offsetof(MsgRecordValueUpdate, value) == 17);

struct MsgStateBlockValue {
  std::uint8_t kind;
  std::int16_t value;
};
static_assert(sizeof(MsgStateBlockValue) == 3);

struct MsgStateBlockEntry {
  std::uint32_t force;  // 11..22
  std::uint8_t head[36];
  std::int16_t word;
  std::uint8_t byte;
};
static_assert(sizeof(MsgStateBlockEntry) == 43);
static_assert(offsetof(MsgStateBlockEntry, word) == 40);

struct MsgPlayerBlockEntry {
  std::uint32_t first;
  std::uint32_t key;
  std::uint32_t third;
};
static_assert(sizeof(MsgPlayerBlockEntry) == 12);

#pragma pack(pop)

// 4012 decoded: the head and a view of its hits. `hitsOk` is false when the hit count does not
// fit the payload (no hit is then read).
struct StartMagicView {
  MsgSStartMagicHead head{};
  const std::uint8_t* hits = nullptr;
  std::int32_t hitCount = 0;
  bool hitsOk = false;
};
MsgMagicHit Combat_HitAt(const StartMagicView& view, std::int32_t i);

// 4200 decoded: the count, the owner id and a view of the entries.
struct CooldownListView {
  std::int32_t count = 0;
  std::uint32_t owner = 0;
  const std::uint8_t* entries = nullptr;
};
MsgCooldownEntry Combat_CooldownAt(const CooldownListView& view, std::int32_t i);

bool Combat_DecodeAttack(const std::uint8_t* payload, int length, MsgSAttack* out);
bool Combat_DecodeCast(const std::uint8_t* payload, int length, MsgSCast* out);
bool Combat_DecodeStartMagic(const std::uint8_t* payload, int length, StartMagicView* out);
bool Combat_DecodeHurt(const std::uint8_t* payload, int length, MsgSHurt* out);
bool Combat_DecodeDie(const std::uint8_t* payload, int length, MsgSDie* out);
bool Combat_DecodeObjectAction(const std::uint8_t* payload, int length, MsgObjectAction* out);
// Exactly 8 bytes.
bool Combat_DecodeFaceSymbol(const std::uint8_t* payload, int length, MsgFaceSymbol* out);
bool Combat_DecodeObjectValues(const std::uint8_t* payload, int length, MsgObjectValues* out);
// The text record after the 4 unused bytes, cut to the record and always NUL-terminated.
bool Combat_DecodeScreenText(const std::uint8_t* payload, int length, char (&out)[wire::kScreenTextBytes]);
// Refused when the count is above 50 or the entries do not fit.
bool Combat_DecodeCooldownList(const std::uint8_t* payload, int length, CooldownListView* out);

bool State_DecodeCityOwner(const std::uint8_t* payload, int length, MsgRecordValueUpdate* out);
bool State_DecodeForceValue(const std::uint8_t* payload, int length, MsgStateBlockValue* out);
bool State_DecodeForceRecord(const std::uint8_t* payload, int length, MsgStateBlockEntry* out);
bool State_DecodeMapBoundEntry(const std::uint8_t* payload, int length, MsgPlayerBlockEntry* out);
// Whole blocks: true when the payload holds at least (or, with `exact`, exactly) `size` bytes.
bool State_BlockFits(const std::uint8_t* payload, int length, std::size_t size, bool exact);
