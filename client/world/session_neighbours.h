#pragma once
// Services of the chat frame, the notice box and the portrait cache that the session
// messages call. Declared as their owners declare them.

#include <cstdint>

// Chat frame: the text of an id with one argument filled in, as a line of a channel
// (0x80000000: the system channel); nothing when the id has no text.
void Win_Chat_AddFormattedLine(std::uint32_t channelBit, std::int32_t senderId, const char* senderName,
                               std::int32_t textId, const char* argument);
// The notice box: shows text (low 16 bits of the argument), centred when the argument is negative;
// answers the box.
struct SceneObject;
SceneObject* Native_ShowTextBox(std::int32_t textId, std::int32_t value);

struct PortraitSlot;
// Portrait cache: image is 50 x 60 16-bit pixels (6000 bytes).
void Win_Face_WriteCustomPortrait(const void* image, std::int32_t serverId, std::uint32_t value,
                                  std::uint32_t characterId);
PortraitSlot* Win_Face_FindPortraitSlot(std::int32_t kind, std::uint32_t characterId);
void Win_Face_SetPortraitImage(PortraitSlot* slot, const void* image);
