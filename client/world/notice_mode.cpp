// How server notices are shown (see world_rules.h).

#include "client/world/world_rules.h"

namespace {
std::int32_t g_noticeMode = 0;
}

void Hud_SetNoticeMode(std::int32_t mode) { g_noticeMode = mode; }
std::int32_t Hud_GetNoticeMode() { return g_noticeMode; }
