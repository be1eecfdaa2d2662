// Arbitrary watch-stream entries (4157) through the watch mode: the stored message's lengths,
// its inflation, the replay through the registered handlers, the state take-over and the label
// writer. Several entries per input, each [u16 length][entry], so that a start of watching
// meets the entries after it. Nothing is written to a file (the log stays closed).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/tables/client_flags.h"
#include "client/shell/problem_reports.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/watch_mode.h"
#include "engine/objects/object_pool.h"

namespace {

void Reset() {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    Obj_InitPool(600, nullptr, 0);
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    Net_RegisterAllHandlers();
    return true;
  }();
  (void)once;
  Obj_ResetPool();
  State_ResetGameState(0);
  Watch_ResetForTest();
  Watch_SetNoticesSilenced(true);
  ClientStateFlags = 0;
  DevFlags = 0x40;  // no log file
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reset();
  std::size_t at = 0;
  for (int n = 0; n < 16 && at + 2 <= size; ++n) {
    std::uint16_t length;
    std::memcpy(&length, data + at, 2);
    at += 2;
    const std::size_t take = length < size - at ? length : size - at;
    Msg_OnWatchStream(data + at, static_cast<int>(take), 0, nullptr);
    // The handlers may have taken the watch flag off; the debug bits keep the file closed.
    DevFlags &= ~0x10u;
    at += take;
  }
  return 0;
}
