// Least forms of the HUD services the chat handlers call, until the notices and speech bubbles
// land: a banner is only its red chat line, a broadcast of display kind 10 is printed at once as
// the name, a colon and the text (other kinds wait for the broadcast strip, so they are dropped),
// and no speech bubble is drawn. Weak, so the real definitions replace them.

#include <cstdint>
#include <cstring>
#include <string>

#include "client/world/chat_frame.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Hud_ShowBanner(const char* text, std::int32_t) {
  Win_Chat_AddLine(0, "", text != nullptr ? text : "", 0xF800);
}

QV_WEAK void Hud_QueueBroadcast(const void* record) {
  if (record == nullptr) return;
  const auto* r = static_cast<const std::uint8_t*>(record);
  if (r[3] != 10) return;
  const std::string name(reinterpret_cast<const char*>(r + 14), strnlen(reinterpret_cast<const char*>(r + 14), 15));
  std::uint16_t length;
  std::memcpy(&length, r + 29, sizeof length);
  const std::size_t n = strnlen(reinterpret_cast<const char*>(r + 31), std::min<std::size_t>(length, 232 - 31));
  const std::string text(reinterpret_cast<const char*>(r + 31), n);
  Win_Chat_AddLine(0, "", (name + ":" + text).c_str(), static_cast<std::int32_t>(kChatSystemColour));
}

QV_WEAK void World_ShowSpeechBubble(SceneObject*, const char*) {}
