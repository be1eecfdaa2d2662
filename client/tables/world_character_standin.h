#pragma once
// The world's record of one visible character, as far as the shell's script natives read it,
// until the game-state record lands. Byte-packed in the server's layout (1634 bytes); fields
// whose place the server layout leaves to the client sit in bytes it does not use.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct WorldCharacter {
  std::uint32_t flags;            // 0
  std::uint8_t kind;              // 4
  std::uint8_t force;             // 5
  std::uint8_t hpPercent;         // 6
  std::uint8_t mpPercent;         // 7
  std::int32_t id;                // 8
  std::uint8_t spare12;           // 12
  std::uint16_t officerCode;      // 13
  std::int32_t x;                 // 15
  std::int32_t y;                 // 19
  std::uint16_t characterCode;    // 23
  std::uint16_t side;             // 25
  std::uint16_t typeCode;         // 27
  std::uint8_t spare29[2];        // 29
  std::uint16_t transformCode;    // 31
  std::uint8_t markerKind;        // 33
  std::uint8_t sex;               // 34 (client's place)
  std::uint8_t directionCode;     // 35 (client's place)
  std::uint8_t sizeCells;         // 36 (client's place)
  std::uint8_t occupancyClass;    // 37 (client's place)
  std::uint8_t spare38[3];        // 38
  char name[15];                  // 41
  std::int32_t sprite;            // 56: handle of the character's sprite
  std::uint8_t clientByte60;      // 60
  std::uint8_t spare61[20];       // 61
  std::uint16_t mountItemCode;    // 81
  std::uint8_t spare83[26];       // 83
  std::uint8_t action;            // 109: current action (255 = none)
  std::int32_t faceId;            // 110
  std::int32_t armyId;            // 114
  std::uint8_t rest[1514];        // 118
  std::uint16_t lastField;        // 1632
};
#pragma pack(pop)
static_assert(sizeof(WorldCharacter) == 1634);
static_assert(offsetof(WorldCharacter, id) == 8);
static_assert(offsetof(WorldCharacter, officerCode) == 13);
static_assert(offsetof(WorldCharacter, characterCode) == 23);
static_assert(offsetof(WorldCharacter, typeCode) == 27);
static_assert(offsetof(WorldCharacter, sprite) == 56);
static_assert(offsetof(WorldCharacter, mountItemCode) == 81);
static_assert(offsetof(WorldCharacter, action) == 109);
