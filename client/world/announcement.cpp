// The announcement record, its edit copy and its line table (see announcement.h).

#include "client/world/announcement.h"

#include <cstring>

namespace {

struct Announcement {
  AnnouncementRecord record{};
  AnnouncementRecord edit{};
  AnnouncementLine lines[kAnnouncementLines]{};
};
Announcement g_announcement;

}  // namespace

void Win_Announcement_SetText(const void* entry) {
  if (entry == nullptr) return;
  std::memcpy(&g_announcement.record, entry, sizeof g_announcement.record);
}

void Win_Announcement_ClearText() {
  // A new character must not see (or resend) the last one's words: the text, the edit copy's
  // text and the lines made from it go together.
  std::memset(&g_announcement.record, 0, sizeof g_announcement.record);
  std::memset(g_announcement.edit.text, 0, sizeof g_announcement.edit.text);
  std::memset(g_announcement.lines, 0, sizeof g_announcement.lines);
}

const std::uint8_t* Win_Announcement_GetBuffer() {
  return reinterpret_cast<const std::uint8_t*>(&g_announcement.record);
}
const AnnouncementRecord& Win_Announcement_GetRecord() { return g_announcement.record; }
AnnouncementRecord& Win_Announcement_GetEditCopy() { return g_announcement.edit; }
const AnnouncementLine* Win_Announcement_GetLines() { return g_announcement.lines; }
