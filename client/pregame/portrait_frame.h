#pragma once
// Custom portraits of the character slots: the portrait frame character select opens (buttons
// 21..23), in which the player picks a 50 x 60 picture and uploads it (2036, no reply awaited),
// and the server's notices that set (2037) or clear (2039) a slot's custom portrait. A picked
// picture waits in the slot's portrait record until a 2037 for that character confirms it; every
// slot holding the named character takes the notice. Main thread only.

#include <cstdint>

#include "client/net/message.h"
#include "engine/objects/scene_object.h"

inline constexpr int kPortraitPixels = 50 * 60;

// One record per character slot.
struct SlotPortraitRecord {
  bool hasPicture = false;
  std::uint16_t picture[kPortraitPixels] = {};
  std::uint8_t worldPart[1634] = {};  // the slot's character record head, taken when the frame opens
};

// Opens the frame for the selected slot of `owner` (character select), which is told through
// CharSel_OnPortraitFrameClosed once the frame has gone. Null when no window could be made.
SceneObject* CharSel_ShowPortraitFrame(SceneObject* owner);
void CharSel_PortraitFrameProc(SceneObject* frame, std::int32_t flags);
void CharSel_PortraitButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
// Handlers of 2037 (exactly 10 bytes, non-zero last field) and 2039 (exactly 6 bytes, non-zero
// last field); other lengths, a zero last field or an unknown id change nothing.
int CharSel_OnFaceChanged(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int CharSel_OnFaceCleared(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The portrait record of slot 0..2 (null outside); the open frame (null when none).
SlotPortraitRecord* CharSel_GetPortraitRecord(std::int32_t slot);
SceneObject* CharSel_GetPortraitFrame();
// Presses a button of the frame as a click does.
void CharSel_PressPortraitButton(std::int32_t id);
// Test support: every record back to empty.
void CharSel_ResetPortraitRecords();
