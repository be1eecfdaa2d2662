#pragma once
// What the probe adds to the client's object pool so that windows and their controls run in the
// client's own frame: a copy of the client's process table with the probe's functions in codes
// the client leaves empty (16 to 19), object definitions for them at the top of the definition
// range, and the mouse pointer object that marks the control under the pointer. Codes the
// client fills itself are never replaced, and the pointer object is made only while the client
// makes none of its own.

#include <cstdint>
#include <string>

#include "engine/objects/scene_object.h"

namespace uiprobe {

enum ProbeDefinition : std::int32_t {
  kDefProbeWindow = 8990,
  kDefProbeButton = 8991,
  kDefProbeEdit = 8992,
  kDefProbePointer = 8993,
};

// Installs the table and the definitions once the engine is up (idempotent), and makes the
// pointer object again after a scene reset emptied the pool. Main thread, once per frame.
void EnsureProbeObjects();
// The pointer object the probe made (null when the client has its own or none is live).
SceneObject* ProbePointer();

// The probe's event log: windows and controls of the probe append lines, each marked with the
// frame it happened in (a line logged between frames carries the frame before it); `dump
// events` prints and empties it.
void LogEvent(const std::string& line);
// The probe's steps run between frames from here to SetInPass(false).
void SetInPass(bool on);
std::string TakeEvents();
// Frames run since the probe started (the passes of the scene runner's inner loop); the frame
// running now while the client's own code runs.
std::int32_t ProbeFrame();

}  // namespace uiprobe
