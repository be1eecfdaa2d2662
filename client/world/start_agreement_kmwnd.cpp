// The component windows' user agreement of the start screen (see start_screen.h): window
// 10003 over the agreement picture, answered through the agreement answer word. Its own file,
// beside the C-style agreement's.

#include "client/shell/upper_hooks.h"
#include "client/tables/client_flags.h"
#include "client/world/start_screen.h"
#include "client/world/start_screen_loop.h"
#include "engine/display/display.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"

namespace {
constexpr std::int32_t kLawWindow = 10003;
}  // namespace

std::int32_t& World_AgreementAnswer() {
  static std::int32_t answer = -1;
  return answer;
}

std::int32_t World_RunComponentAgreement() {
  start_screen::ApplyTestSwitch();
  if (start_screen::Shared().agreementShown) return 1;
  start_screen::Shared().agreementShown = true;

  std::int32_t answer = 1;
  start_screen::Picture pic;
  if (start_screen::OpenAgreementPicture(pic)) {
    World_AgreementAnswer() = -1;
    if (g_UpperHooks.showComponentWindow(kLawWindow, 1) != 0) {
      start_screen::RunSequence(
          pic, [] { return World_AgreementAnswer() != -1; }, [] { g_UpperHooks.hideComponentWindow(kLawWindow, 1); });
      answer = World_AgreementAnswer();
      // The run ended before the player answered.
      if (answer == -1) {
        g_UpperHooks.hideComponentWindow(kLawWindow, 1);
        answer = 0;
      }
    }
  }
  start_screen::CloseAgreementPicture(pic);
  return answer;
}
