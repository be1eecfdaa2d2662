#pragma once
// The prize-draw wheel (menu 90) and the PK list (menu 86).
//
// The wheel: the player asks for a prize set (3277 {2, option}), the server sends the sixteen
// prizes (3277 {3}); the spin (3277 {4}) starts the wheel ({5}), whose highlight runs 48 steps of
// three frames, sends {6} and runs on until it meets the slot of the result ({7}, the prize named in
// the chat). The automatic mode repeats draw and spin while its count box is not 0. The bag's
// wheel button and the status bar's mall button (without server option flag 1) open it; it
// registers the handler of 3277 when it opens. A message of 3277 is read only as far as its length
// holds, and the handler serves only the wheel that is open now.
//
// The PK list: a ranking of up to 100 players the server sends as 4199 on request (3266 kind 1),
// ten rows at a time with the own row coloured; the NPC option board's PK button opens it and its
// second button leads back to the board. 4199 is copied up to 3504 bytes. Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/net/message.h"

#pragma pack(push, 1)
struct PrizeEntry {
  std::uint16_t count;
  std::uint16_t itemCode;
  std::uint8_t unused[4];
};
struct PkEntry {
  std::uint32_t unused0;
  std::uint16_t value1;  // 0: the entry is empty
  std::uint16_t unused1;
  std::uint16_t jobKind;
  std::uint16_t jobLevel;
  std::uint8_t force;
  std::uint8_t unused2;
  std::uint16_t value2;
  std::int32_t value3;
  char name[15];
};
#pragma pack(pop)
static_assert(sizeof(PrizeEntry) == 8);
static_assert(sizeof(PkEntry) == 35 && offsetof(PkEntry, force) == 12 && offsetof(PkEntry, name) == 20);

inline constexpr std::size_t kWheelSlots = 16;
inline constexpr std::size_t kPkEntries = 100;
inline constexpr std::size_t kPkTableBytes = 4 + kPkEntries * sizeof(PkEntry);  // 3504
inline constexpr std::int32_t kWheelRunUpSteps = 48;

// One 3277 from the server as far as its length holds: valid false when it is too short for its
// sub-command (8 bytes for any; 20 for a result; 168 for a prize set).
struct WheelReply {
  bool valid = false;
  std::int32_t command = 0, result = 0;
  std::int32_t itemCode = 0, count = 0, target = 0;
  PrizeEntry prizes[kWheelSlots] = {};
};
WheelReply Wheel_Decode(const std::uint8_t* payload, int length);
// 3277 from the client: 40 bytes {command, value}.
void Wheel_Send(std::int32_t command, std::int32_t value);
int Wheel_OnMessage(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The wheel's state for tests and the probe (false when no wheel is open).
struct WheelView {
  std::int32_t current = 0, target = -1, runUp = 0, automatic = 0, option = 0;
  bool drawAvailable = false, spinAvailable = false;
  std::uint16_t prizeCodes[kWheelSlots] = {};
};
bool Wheel_View(WheelView* view);

// The process-wide PK table (zeros until 4199 fills it) and the handler of 4199.
const std::uint8_t* PkList_Table();
void PkList_Clear();
int PkList_OnMessage(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// Entry i (0..99) with its name terminated.
PkEntry PkList_Entry(std::size_t i);

void* Form_OpenBaitai(void* argument);
void* Form_OpenPkList(void* argument);
// Registers menus 90 and 86 with the menu registry.
void Form_RegisterWheelWindows();
