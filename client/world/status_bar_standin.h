#pragma once
// Least form of the status bar's chat input (see status_bar_standin.cpp): tests read the text
// last put there.

#include <string>

std::string& World_StandinChatInput();
void Win_StatusBar_SetChatInput(const char* text);
