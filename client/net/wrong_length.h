#pragma once
// Received messages whose payload does not have the length their decoder needs are dropped; so
// that such a drop is not silent, the decoders check lengths through Net_LengthFits, which
// writes one line to the client's log per dropped message while a message is being dispatched:
//
//   online: message 4010 dropped: 7 bytes, 9 expected        (an exact length)
//   online: message 4022 dropped: 2 bytes, at least 4 expected
//
// At most kWrongLengthLines such lines are written in a run, then one line saying that further
// drops go unlogged, so a flood of bad messages cannot fill the disk. A decoder called outside
// the dispatcher (a test, a replay that logs on its own) drops quietly. Main thread only.

#include <cstddef>
#include <cstdint>

inline constexpr std::int32_t kWrongLengthLines = 100;

// True when a payload is given and its length is `need` (exact) or at least `need`; otherwise
// false, and a line for the message being dispatched (see above).
bool Net_LengthFits(const void* payload, int length, std::size_t need, bool exact);

// The same line for a message of a fitting length whose values a decoder refuses
// ("message 4055 dropped: result 7 outside 0..3"), under the same limit.
void Net_ReportDropped(const char* why);
// A message of the right length whose field `what` holds a value its handler cannot take
// (`value`): one line like the ones above ("message 4095 dropped: place 12"), same cap.
void Net_ReportBadField(const char* what, long long value);

// The code of the message whose handler runs now (-1 outside the dispatcher). The dispatcher
// sets it around each handler call; nested dispatches restore the outer code.
int Net_HandlingCode();
class NetHandlingScope {
 public:
  explicit NetHandlingScope(int code);
  ~NetHandlingScope();
  NetHandlingScope(const NetHandlingScope&) = delete;
  NetHandlingScope& operator=(const NetHandlingScope&) = delete;

 private:
  int outer_;
};

// Where the lines go (the text without the "online: " prefix); null restores the client's log
// (standard output). Tests also reset the count of lines written.
using NetLogSink = void (*)(const char* line);
void Net_SetWrongLengthSink(NetLogSink sink);
void Net_ResetWrongLengthLog();
