// The log line of a dropped message of the wrong length (see wrong_length.h).

#include "client/net/wrong_length.h"

#include <cstdio>

namespace {

// Checks payload lengths against what a decoder needs and writes drop lines from one shared state:
// the current message code, the sink, a line count and a closed flag. Reports pass LineRoom first,
// which stays silent without a code and shuts the log at the cap. NetHandlingScope supplies that
// code while a handler runs.
void StandardLog(const char* line) {
  std::fprintf(stdout, "online: %s\n", line);
  std::fflush(stdout);
}

struct WrongLengthLog {
  int handlingCode = -1;
  NetLogSink sink = &StandardLog;
  std::int32_t written = 0;
  bool closed = false;
};
WrongLengthLog g_wrongLength;

// Room for one more line (false once the cap closed the log); writes the closing line itself.
bool LineRoom() {
  WrongLengthLog& w = g_wrongLength;
  if (w.handlingCode < 0 || w.closed) return false;
  // The closing line takes the place of the 101st report: the hundredth line raises written to
  // 100, the next call sets closed, and later calls return false until Net_ResetWrongLengthLog.
  if (w.written >= kWrongLengthLines) {
    w.closed = true;
    w.sink("further messages of a wrong length are dropped without a line");
    return false;
  }
  ++w.written;
  return true;
}

void Report(int length, std::size_t need, bool exact) {
  if (!LineRoom()) return;
  char line[128];
  std::snprintf(line, sizeof line, "message %d dropped: %d bytes, %s%zu expected", g_wrongLength.handlingCode, length,
                exact ? "" : "at least ", need);
  g_wrongLength.sink(line);
}

}  // namespace

bool Net_LengthFits(const void* payload, int length, std::size_t need, bool exact) {
  if (payload == nullptr) return false;
  // The sign test comes first, because a negative length cast to size_t would turn into a huge
  // number and pass the at-least comparison.
  const bool fits = length >= 0 && (exact ? static_cast<std::size_t>(length) == need : static_cast<std::size_t>(length) >= need);
  if (!fits) Report(length, need, exact);
  return fits;
}

void Net_ReportDropped(const char* why) {
  if (!LineRoom()) return;
  char line[160];
  std::snprintf(line, sizeof line, "message %d dropped: %.100s", g_wrongLength.handlingCode,
                why != nullptr ? why : "bad values");
  g_wrongLength.sink(line);
}

void Net_ReportBadField(const char* what, long long value) {
  char why[128];
  std::snprintf(why, sizeof why, "%.80s %lld", what != nullptr ? what : "", value);
  Net_ReportDropped(why);
}

int Net_HandlingCode() { return g_wrongLength.handlingCode; }

NetHandlingScope::NetHandlingScope(int code) : outer_(g_wrongLength.handlingCode) { g_wrongLength.handlingCode = code; }
NetHandlingScope::~NetHandlingScope() { g_wrongLength.handlingCode = outer_; }

void Net_SetWrongLengthSink(NetLogSink sink) { g_wrongLength.sink = sink != nullptr ? sink : &StandardLog; }

// Restarts the count and reopens the log; the sink and the current message code stay as they are.
void Net_ResetWrongLengthLog() {
  g_wrongLength.written = 0;
  g_wrongLength.closed = false;
}
