// Least form of the world message the own character's first frame and the server switch send,
// until the world messages land: the announcement record goes out as it stands (91 bytes).
// Weak, so the real definition replaces it.

#include <cstdint>

#include "client/net/message.h"
#include "client/world/announcement.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Msg_SendAnnouncement() {
  const AnnouncementRecord& record = Win_Announcement_GetRecord();
  Net_SendMessage(0, 0, 3151, &record, sizeof record, 0);
}

// Nothing queues character-information requests yet, so the per-frame step has nothing to send.
QV_WEAK void Msg_StepCharacterQueries() {}
