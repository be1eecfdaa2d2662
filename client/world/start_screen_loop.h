#pragma once
// The start screen's shared loop (see start_screen.h): the once-per-process flags, the picture
// with its fade and the frame sequence the agreement and the logos run. Internal to the start
// screen's two files.

#include <cstdint>
#include <functional>
#include <string>

#include "client/world/start_screen.h"
#include "engine/resource/shape_image.h"

namespace start_screen {

struct State {
  bool agreementShown = false, firstLogoShown = false, secondLogoShown = false;
  std::string trace;  // the phase of each frame of the last sequence
  std::uint32_t keys = 0, mouse = 0;  // the input words as the current frame began
  std::int32_t showing = 0;  // the picture of the running sequence (-1 the agreement), 0 none
};
State& Shared();
// Reads the test-only switch once (QV_TEST_START_SHOWN=1 counts everything as shown).
void ApplyTestSwitch();

// The picture with its fade: level 0..16, drawn solid at 16, black over the rest of the screen
// while it is translucent.
struct Picture {
  std::int32_t number = 0;
  ShapeId slot = 0;
  std::int32_t width = 0, height = 0;
  SplashPlacement place;
  std::int32_t level = 0;
  bool solid = false;
  void Draw() const;
};

// Phase 0 starts translucent, 1 fades in by a level every 2 frames, 2 holds until `holdDone`
// (asked once a frame) answers true, 3 fades out (then `onFadedOut` runs once), 4 waits 40
// frames. Ends early when the platform stops or a quit is asked for.
void RunSequence(Picture& pic, const std::function<bool()>& holdDone, const std::function<void()>& onFadedOut);
// The agreement's picture in a free slot, placed on the screen, with the mouse pointer and 60
// frames a second; false (and nothing shown) when it cannot be loaded. Close gives the slot back
// and empties the object pool.
bool OpenAgreementPicture(Picture& pic);
void CloseAgreementPicture(Picture& pic);
// True once the platform stops or a quit is asked for.
bool Ending();

}  // namespace start_screen
