#pragma once
// What the probe keeps beside the client's own objects: the mouse pointer object that marks the
// control under the pointer (made from the client's pointer process while the client makes no
// pointer object of its own), the life states of every open menu window followed frame by
// frame, and the event log scenarios read with `dump events`.

#include <cstdint>
#include <string>

#include "engine/objects/scene_object.h"

namespace uiprobe {

inline constexpr std::int32_t kDefProbePointer = 8993;

// Once per frame, after it: counts the frame, keeps the pointer object and logs the life-state
// changes of menu windows. Main thread.
void AfterFrame();
// Menu windows seen open whose objects are not gone yet.
std::int32_t TrackedWindowCount();
// The pointer object the probe made (null when the client has its own or none is live).
SceneObject* ProbePointer();

// The event log: the probe and its windows append lines, each marked with the frame it happened
// in (a line logged between frames carries the frame before it); `dump events` prints and
// empties it.
void LogEvent(const std::string& line);
std::string TakeEvents();
// The probe's steps run between frames from here to SetInPass(false).
void SetInPass(bool on);
// "Opening", "Show", "Active", "Closing", "Destroy" or "?".
const char* LifeStateName(std::int32_t state);
// Frames run since the probe started (the passes of the scene runner's inner loop).
std::int32_t ProbeFrame();

}  // namespace uiprobe
