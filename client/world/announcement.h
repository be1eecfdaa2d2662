#pragma once
// The announcement the player shows to others: the record the server last sent (or the
// character-select screen restored from the saved settings), the edit copy the announcement
// window's edit box writes, and the table of the (at most three) lines the window shows.
// Main thread only.
//
// Win_Announcement_SetText and Win_Announcement_ClearText are also declared for the
// character-select screen in client/pregame/char_select.h.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// 91 bytes, the layout of the saved settings' announcement entries and of message 3151.
struct AnnouncementRecord {
  char text[88];  // zero-terminated
  std::uint16_t value;
  std::uint8_t flag;
};
// One shown line: a byte range of the announcement text.
struct AnnouncementLine {
  std::uint8_t start;
  std::uint8_t length;
};
#pragma pack(pop)
static_assert(sizeof(AnnouncementRecord) == 91);
static_assert(offsetof(AnnouncementRecord, value) == 88 && offsetof(AnnouncementRecord, flag) == 90);
static_assert(sizeof(AnnouncementLine) == 2);

inline constexpr std::size_t kAnnouncementLines = 3;

// Copies a remembered announcement (text, u16, u8) into the announcement; null is ignored.
void Win_Announcement_SetText(const void* entry);
// Empties the announcement text, the edit copy's text and the line table.
void Win_Announcement_ClearText();
// The announcement as last set (91 bytes).
const std::uint8_t* Win_Announcement_GetBuffer();
const AnnouncementRecord& Win_Announcement_GetRecord();
// The window's edit copy (its edit box writes the text).
AnnouncementRecord& Win_Announcement_GetEditCopy();
// The line table (3 entries; a zero length ends the shown lines).
const AnnouncementLine* Win_Announcement_GetLines();

// ---- the window, menu 54 ----

struct SceneObject;
struct MessageHeader;

// Splits the announcement text into the line table: at most three lines of 38 cells of the
// 8-pixel font, never splitting a double-byte character.
void Win_Announcement_BuildLines();
// Open function of menu 54 (at (600, 45), plane 396) and its process.
void* Win_Announcement_Open(void* argument = nullptr);
void Win_Announcement_Process(SceneObject* window, std::int32_t flags);
// Handler of 4139 (91 bytes): the new announcement, kept in the saved settings too.
int Msg_OnAnnouncementData(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
// Hands menu 54's functions to the registry.
void Win_Announcement_Register();
