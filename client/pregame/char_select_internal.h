#pragma once
// Character select's module state, shared by its step machine (char_select.cpp) and its draw
// pass (char_select_draw.cpp). Not for other modules.

#include <cstdint>
#include <cstring>

#include "client/pregame/char_select.h"

struct PortraitSlot;

namespace charsel {

inline constexpr std::int32_t kButtonIds = 27;     // ids 11..26 are used
inline constexpr std::uint32_t kObjClickedThisFrame = 0x40000u;  // update flag: left button went down

// The open window's values.
struct State {
  ObjectHandle window = 0;
  std::int32_t serial = 0;
  std::int32_t answer = 0;  // answer word of the message box
  std::int32_t secPassResult = 0;
  std::int32_t secPassNext = 0;
  ObjectHandle portraitFrame = 0;
  bool portraitClosed = false;
  ObjectHandle countdown = 0;
  std::int32_t countdownFrames = 0;
  std::int32_t secondsLeft = 10;
  bool noticeAcknowledged = false;
  std::uint32_t gameServerValue = 0;
  std::uint32_t connectStart = 0;  // tick the game-server connection was asked for
  ObjectHandle buttons[kButtonIds] = {};
  bool enabled[kButtonIds] = {};
  float hue = 0.0f;
  std::int32_t lastBoxText = 0;
  PortraitSlot* portraits[kCharSelectSlots] = {};  // the slots' portraits while the window is open  // the skill number's colour, advanced each drawn frame
};

// Values that outlive the window.
struct RunWide {
  bool classicAccepted = false;
  std::uint32_t nextActionTime = 0;
};

State& GetState();
RunWide& GetRunWide();

inline constexpr std::int32_t kReplyTimeout = 30;      // seconds
inline constexpr std::int32_t kCheckUidTimeout = 90;   // seconds, 4002
inline constexpr std::int32_t kMessageBox = 75;

// The window's step (its life-state word).
std::int32_t& Step(SceneObject* window);
std::uint8_t* StateBytes();
// Copies a whole reply block into the game state at its offset; false when it does not fit.
bool PutState(std::int32_t offset, const std::uint8_t* data, std::int32_t length);
// A one-answer message box of menu 75 with a text id (0: empty); its answer goes to the window.
SceneObject* Box(std::int32_t kind, std::int32_t textId);
void CloseBox();
// One request with a fresh serial, its reply slot armed first (replyCode 0: none awaited).
void Request(std::int32_t code, std::int32_t replyCode, const void* payload, std::int32_t length);
void RequestById(std::int32_t code, std::int32_t replyCode);
// One poll of a reply slot: -1 timed out, 0 waiting, 1 arrived (data and length set).
std::int32_t Poll(std::int32_t code, const std::uint8_t** data, std::int32_t* length, std::int32_t timeout);
// One update of the steps of the enter-the-world chain (39 onward).
void EnterChain(SceneObject* window, std::int32_t step);

inline std::uint32_t Rd32(const std::uint8_t* p, std::int32_t at) {
  std::uint32_t v = 0;
  if (p != nullptr) std::memcpy(&v, p + at, 4);
  return v;
}
inline std::uint16_t Rd16(const std::uint8_t* p, std::int32_t at) {
  std::uint16_t v = 0;
  if (p != nullptr) std::memcpy(&v, p + at, 2);
  return v;
}
inline void Wr32(std::uint8_t* p, std::int32_t at, std::uint32_t v) {
  if (p != nullptr) std::memcpy(p + at, &v, 4);
}

// The record's name (15-byte field) as a terminated text, never ending inside a double-byte
// character.
void RecordName(const std::uint8_t* record, char out[16]);

}  // namespace charsel

void CharSel_DrawWindow(SceneObject* window);
