#pragma once
// The probe's view of the assistant's settings: a snapshot of the record in memory, and what the
// saved profile of a character holds that differs from it (offset, old and new byte), so a
// scenario shows exactly which bytes a window edit and its save wrote.

#include <string>

namespace uiprobe {

// Takes the snapshot.
void AssistMarkSettings();
// The bytes of "Profile/0001_<name>.set" in the current game directory that differ from the
// snapshot, one line each (the password fields, never saved, are left out), or why there is none.
std::string AssistProfileDiff(const std::string& utf8Name);

}  // namespace uiprobe
