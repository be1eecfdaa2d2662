// The user agreement of the start screen (see start_screen.h). Its own file: a test program
// that answers the agreement itself replaces this one function.
// Link seam: kept out of the unity batches, so the test's own definition is the only one linked.

#include <string>

#include "client/shell/upper_hooks.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/world/start_screen.h"
#include "client/world/start_screen_loop.h"
#include "engine/display/display.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"

namespace {
constexpr std::uint32_t kInputBlocked = 0x100000u;
}  // namespace

std::int32_t World_RunUserAgreement() {
  start_screen::ApplyTestSwitch();
  if (start_screen::Shared().agreementShown) return 1;
  start_screen::Shared().agreementShown = true;
  // The text is read, prepared and wrapped at 48 bytes by the text tables.
  const std::string text = Text_LoadUserLaw();
  ClientStateFlags |= kInputBlocked;

  std::int32_t answer = 1;
  start_screen::Picture pic;
  if (start_screen::OpenAgreementPicture(pic)) {
    std::int32_t written = -1;
    SceneObject* window = g_UpperHooks.showLawWindow(&written, text.c_str());
    if (window != nullptr) {
      const ObjectHandle handle = Obj_GetHandle(window);
      start_screen::RunSequence(
          pic,
          [&] {
            if (written == -1) return false;
            answer = written;
            return true;
          },
          [&] {
            if (SceneObject* w = Obj_FromHandle(handle)) g_UpperHooks.destroyLawWindow(w);
          });
      if (written == -1) answer = 0;  // the run ended before the player answered
    }
  }
  start_screen::CloseAgreementPicture(pic);
  ClientStateFlags &= ~kInputBlocked;
  return answer;
}
