#pragma once
// The passing notices of the screen: the server's scrolling marquee at the top, the drop
// notices in a bar at the bottom centre (one every 3.6 seconds from a queue of 100), the
// character notices that slide in from the right with a portrait (another queue of 100), the
// floating system lines at the lower left and the centred text box scripts show. Everything a
// notice shows also reaches the chat frame. Each notice is a callback object (hud_objects.h);
// the queues are process-wide, made at boot, and pumped once per frame by the frame routine.
// Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

inline constexpr std::int32_t kNoticeQueueSize = 100;
inline constexpr std::int32_t kNoticeTextBytes = 200;
inline constexpr std::int32_t kCharacterNoticeBytes = 232;
inline constexpr std::uint32_t kNoticeGapMs = 3600;
inline constexpr std::uint32_t kNoticeLifeMs = 3400;

// Boot: empty queues, the last-shown tick taken now, and no floating line, marquee or text box
// kept (whatever pool they were made in).
void Hud_InitNoticeQueue();
void Hud_InitCharacterNoticeQueue();
// Appends a drop notice (at most 199 bytes are kept); a full queue first prints its oldest
// text as a chat line (colour 5) and drops it.
void Hud_QueueNotice(const char* text);
// Every frame: shows the oldest queued notice when 3.6 s passed since the last one (nothing
// while a scene change is pending).
void Hud_PumpNoticeQueue();
// A 232-byte character notice: kind 10 goes straight to the chat (unless the player turned
// notices off); others are queued like drop notices (the oldest printed when full).
void Hud_QueueCharacterNotice(const void* record);
void Hud_PumpCharacterNoticeQueue();
// What the pumps do (the pumps are their own file so a test program may take the frame hook).
void Hud_ShowDueNotice();
void Hud_ShowDueCharacterNotice();
// Queue lengths (tests, the probe).
std::int32_t Hud_NoticeQueueLength();
std::int32_t Hud_CharacterNoticeQueueLength();

// The marquee: shows `text` (restarting a running marquee); unless quiet it also goes to the
// chat in red. Empty texts are ignored.
void Hud_ShowMarquee(const char* text, std::int32_t quiet);
// The marquee object and its text's current x (null and 0 when none runs).
SceneObject* Hud_GetMarquee();
std::int32_t Hud_GetMarqueeTextX();

// A floating system line (at most 103 bytes; colour 0 means 0xFFE8) at the lower left; older
// lines move up 20 pixels.
void Hud_AddFloatingLine(const char* text, std::int32_t colour);
// The chain of floating lines, oldest first, up to `capacity` objects; the count.
std::int32_t Hud_GetFloatingLines(SceneObject** out, std::int32_t capacity);

// The centred text box at (x, y) from the view origin: a 480 x 56 black box with the text
// centred; `frames` 0 keeps it until replaced; options bit 0x01 fades it in and out. A null
// text only returns the box.
SceneObject* Hud_ShowTextBox(std::int32_t x, std::int32_t y, const char* text, std::int32_t font,
                             std::uint32_t colour, std::int32_t frames, std::uint32_t options);

// Older names the chat handlers use: a banner is the marquee, a broadcast a character notice.
void Hud_ShowBanner(const char* text, std::int32_t quiet);
void Hud_QueueBroadcast(const void* record);
// A notice of notice mode 1: a floating line in the colour (0: the lines' default); empty
// texts are ignored.
void Hud_ShowFloatingNotice(const char* text, std::uint32_t colour);
