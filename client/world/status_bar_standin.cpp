// Least form of the status bar's chat input until the status bar lands: the text last put
// there is kept (World_StandinChatInput reads it). Weak, so the real definition replaces it.

#include <string>

#include "client/world/status_bar_standin.h"
#include "engine/platform/neighbour_calls.h"

std::string& World_StandinChatInput() {
  static std::string text;
  return text;
}

QV_WEAK void Win_StatusBar_SetChatInput(const char* text) { World_StandinChatInput() = text ? text : ""; }
