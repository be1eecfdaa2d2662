/*
 * Plays a parsed script against one client at a time over a loopback socket. ParseScript checks
 * the command names, Run executes the commands in order and stops at the first failure, and Step
 * does the work of each. Steps share the current connection, its send counter and frame reader,
 * the last message received and the timeout. Incoming bytes pass through the reader, which yields
 * frames that are decoded into messages; outgoing ones are encoded, framed with the next sequence
 * number and written whole.
 */
#include "tools/testpeer/peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace testpeer {

namespace {

bool HexValue(char c, int* v) {
  if (c >= '0' && c <= '9') *v = c - '0';
  else if (c >= 'a' && c <= 'f') *v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') *v = c - 'A' + 10;
  else return false;
  return true;
}

// Looks for "key=value" among the args from `from` on.
bool Option(const std::vector<std::string>& args, size_t from, const std::string& key, long long* value) {
  for (size_t i = from; i < args.size(); ++i) {
    // The match must start at the first character, so len does not find plen=5. The first match
    // decides, and a value that is no number counts as if the option were absent.
    if (args[i].rfind(key + "=", 0) == 0) return ParseNumber(args[i].substr(key.size() + 1), value);
  }
  return false;
}

bool Flag(const std::vector<std::string>& args, size_t from, const std::string& word) {
  for (size_t i = from; i < args.size(); ++i)
    if (args[i] == word) return true;
  return false;
}

}  // namespace

bool ParseScript(const std::string& text, char separator, std::vector<Command>* out, std::string* error) {
  std::string item;
  int line = 1;
  std::istringstream in(text);
  while (std::getline(in, item, separator)) {
    // Blank and comment items count too, so error messages give the real line of a script file, or
    // the position among the semicolon-separated commands.
    const int here = line++;
    // The comment is cut before the words are split, so a payload can contain neither # nor
    // whitespace: text:a#b arrives as text:a.
    auto hash = item.find('#');
    if (hash != std::string::npos) item.resize(hash);
    std::istringstream words(item);
    Command c;
    c.line = here;
    if (!(words >> c.name)) continue;
    std::string w;
    while (words >> w) c.args.push_back(w);
    static const char* kKnown[] = {"accept", "timeout", "expect", "recv", "send", "reply", "echo", "bad",
                                   "frame", "split", "flood", "seq", "raw", "sleep", "close", "wait-close"};
    // Only the name is checked here; wrong arguments show up when Step reaches the command.
    bool known = false;
    for (const char* k : kKnown) known = known || c.name == k;
    if (!known) {
      if (error) *error = "line " + std::to_string(here) + ": unknown command " + c.name;
      return false;
    }
    out->push_back(std::move(c));
  }
  return true;
}

// Builds a payload from its description. out is cleared first and so must not be the same object
// as last; after a failure it may hold part of the data.
bool MakePayload(const std::string& desc, const Bytes& last, Bytes* out) {
  out->clear();
  if (desc == "empty") return true;
  if (desc == "same") {
    *out = last;
    return true;
  }
  // Splits at the first colon, so text:a:b gives the text a:b.
  auto colon = desc.find(':');
  if (colon == std::string::npos) return false;
  const std::string kind = desc.substr(0, colon);
  const std::string rest = desc.substr(colon + 1);
  if (kind == "text") {
    out->assign(rest.begin(), rest.end());
    return true;
  }
  if (kind == "hex") {
    if (rest.size() % 2) return false;
    for (size_t i = 0; i < rest.size(); i += 2) {
      int hi, lo;
      if (!HexValue(rest[i], &hi) || !HexValue(rest[i + 1], &lo)) return false;
      out->push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
  }
  long long n;
  if (!ParseNumber(rest, &n) || n < 0 || n > 65535) return false;
  out->resize(static_cast<size_t>(n));
  if (kind == "zeros") return true;
  if (kind == "ramp") {
    // The values wrap after 255: in ramp:300 the last byte is 299 - 256 = 43.
    for (size_t i = 0; i < out->size(); ++i) (*out)[i] = static_cast<uint8_t>(i);
    return true;
  }
  if (kind == "bytes") {
    // The fixed start value makes bytes:N the same in each run. The top byte is taken because the
    // low bits of such a generator repeat after short cycles.
    uint32_t x = 0x12345678u;
    for (auto& b : *out) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return true;
  }
  return false;
}

Peer::Peer() = default;

Peer::~Peer() {
  CloseClient();
  if (listen_ >= 0) ::close(listen_);
}

// Binds port 0 so that the kernel picks a free one, then reads it back with getsockname. Returns 0
// on failure, which a bound port cannot be.
int Peer::Listen() {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) return 0;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = 0;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listen_, 16) != 0) return 0;
  socklen_t len = sizeof sa;
  if (getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

void Peer::CloseClient() {
  if (client_ >= 0) {
    ::shutdown(client_, SHUT_RDWR);
    ::close(client_);
  }
  // Marks the slot as free, so a second call does nothing and the next EnsureClient accepts a new
  // connection.
  client_ = -1;
}

// Keeps an existing client, otherwise waits up to timeoutMs_ for one.
bool Peer::EnsureClient(std::string* error) {
  if (client_ >= 0) return true;
  pollfd p{listen_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs_) <= 0) {
    *error = "no client connected";
    return false;
  }
  client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client_ < 0) {
    *error = "accept failed";
    return false;
  }
  // Without this, small writes could be held back and merged, and the two parts of split might
  // arrive as one.
  int one = 1;
  setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A new connection starts with an empty reader and sequence 1, so bytes left from the former
  // client cannot leak in. last_ is kept, and reply can still use it.
  reader_ = FrameReader{};
  sendSequence_ = 1;
  return true;
}

bool Peer::WriteAll(const Bytes& bytes, std::string* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = "write failed";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Peer::SendMessage(const Message& m, const EncodeOptions& o, std::string* error) {
  return WriteAll(EncodeFrame(EncodeMessage(m, o), sendSequence_++), error);
}

bool Peer::ReadMessage(Message* m, std::string* error, bool* closed) {
  *closed = false;
  for (;;) {
    std::string frameError;
    // The reader is asked before the socket, because one recv can bring several frames; polling
    // first could time out with a complete message already buffered.
    auto frame = reader_.Next(&frameError);
    if (!frameError.empty()) {
      *error = "client sent a bad frame: " + frameError;
      return false;
    }
    if (frame) {
      auto decoded = DecodeMessage(*frame, &frameError);
      if (!decoded) {
        *error = "client sent a bad message: " + frameError;
        return false;
      }
      *m = std::move(*decoded);
      return true;
    }
    pollfd p{client_, POLLIN, 0};
    // The timeout covers a single wait, so a message that trickles in may take longer in total.
    if (::poll(&p, 1, timeoutMs_) <= 0) {
      *error = "timed out waiting for the client";
      return false;
    }
    uint8_t buf[65536];
    ssize_t n = ::recv(client_, buf, sizeof buf, 0);
    // End of stream and receive errors both count as closed; timeouts and bad frames leave closed
    // false, which is how wait-close and echo tell them apart.
    if (n <= 0) {
      *closed = true;
      *error = "client closed the connection";
      return false;
    }
    reader_.Append(buf, static_cast<size_t>(n));
  }
}

bool Peer::Run(const std::vector<Command>& script, std::string* error) {
  for (const Command& c : script) {
    std::string why;
    if (!Step(c, &why)) {
      if (error) *error = "line " + std::to_string(c.line) + " (" + c.name + "): " + why;
      return false;
    }
  }
  // Reached only when the whole script succeeded; after a failed step the destructor closes the
  // client.
  CloseClient();
  return true;
}

bool Peer::Step(const Command& c, std::string* error) {
  const auto& a = c.args;
  long long n = 0;
  if (c.name == "sleep") {
    // The comma expression stores the message and then yields false, so one return both reports
    // and fails; the same form is used throughout Step.
    if (a.empty() || !ParseNumber(a[0], &n)) return *error = "sleep needs milliseconds", false;
    std::this_thread::sleep_for(std::chrono::milliseconds(n));
    return true;
  }
  if (c.name == "timeout") {
    if (a.empty() || !ParseNumber(a[0], &n)) return *error = "timeout needs milliseconds", false;
    timeoutMs_ = static_cast<int>(n);
    return true;
  }
  if (c.name == "accept") {
    CloseClient();
    return EnsureClient(error);
  }
  // Commands below this line need a client and wait for one if there is none; sleep, timeout and
  // accept are handled above so that they work without it.
  if (!EnsureClient(error)) return false;

  if (c.name == "close") {
    CloseClient();
    return true;
  }
  if (c.name == "seq") {
    if (a.empty() || !ParseNumber(a[0], &n)) return *error = "seq needs a number", false;
    // Like the sequence-reset message: both counters take the value.
    sendSequence_ = static_cast<uint16_t>(n);
    reader_.expectedSequence = static_cast<uint16_t>(n);
    return true;
  }
  if (c.name == "recv" || c.name == "expect") {
    Message m;
    bool closed;
    if (!ReadMessage(&m, error, &closed)) return false;
    // Stored before the checks so that a later reply, or a payload of same, refers to this
    // message.
    last_ = m;
    received_.push_back(m);
    std::fprintf(stderr, "testpeer: got code %u serial %u size %zu %s\n", m.code, m.serial, m.payload.size(),
                 m.packed ? "packed" : "scrambled");
    if (c.name == "recv") return true;
    if (a.empty() || !ParseNumber(a[0], &n)) return *error = "expect needs a code", false;
    if (m.code != n) return *error = "expected code " + a[0] + ", got " + std::to_string(m.code), false;
    // The size is optional: a second argument that is no number, as in expect 3004 packed, is
    // skipped here and left to the flag checks.
    if (a.size() > 1 && ParseNumber(a[1], &n) && static_cast<long long>(m.payload.size()) != n)
      return *error = "expected size " + a[1] + ", got " + std::to_string(m.payload.size()), false;
    if (Flag(a, 1, "packed") && !m.packed) return *error = "expected a packed payload", false;
    if (Flag(a, 1, "scrambled") && m.packed) return *error = "expected a scrambled payload", false;
    if (Option(a, 1, "serial", &n) && m.serial != static_cast<uint32_t>(n))
      return *error = "expected serial " + std::to_string(n) + ", got " + std::to_string(m.serial), false;
    // payload=PAYLOAD: the payload must be exactly these bytes.
    for (size_t i = 1; i < a.size(); ++i) {
      if (a[i].rfind("payload=", 0) != 0) continue;
      Bytes want;
      if (!MakePayload(a[i].substr(8), last_.payload, &want)) return *error = "bad payload " + a[i], false;
      if (want != m.payload) return *error = "payload differs from " + a[i], false;
    }
    return true;
  }
  if (c.name == "wait-close") {
    for (;;) {
      Message m;
      bool closed;
      if (!ReadMessage(&m, error, &closed)) {
        // The client's closing is the success case here. Messages that come before it are recorded
        // but do not replace last_.
        if (closed) {
          CloseClient();
          return true;
        }
        return false;
      }
      received_.push_back(m);
    }
  }
  if (c.name == "echo") {
    // A missing, non-numeric or non-positive count means echo until the client closes; with a
    // positive count, an earlier close is a failure.
    const bool untilClosed = a.empty() || !ParseNumber(a[0], &n) || n <= 0;
    for (long long i = 0; untilClosed || i < n; ++i) {
      Message m;
      bool closed;
      if (!ReadMessage(&m, error, &closed)) {
        if (closed && untilClosed) {
          CloseClient();
          return true;
        }
        return false;
      }
      last_ = m;
      received_.push_back(m);
      EncodeOptions o;
      o.pack = m.packed;
      if (!SendMessage(m, o, error)) return false;
    }
    return true;
  }
  if (c.name == "send" || c.name == "reply" || c.name == "bad" || c.name == "split") {
    size_t at = 0;
    Message m;
    // reply takes code and payload, as its serial comes from the last message; the others need
    // code, serial and payload, where the serial may be the word last.
    if (a.size() < (c.name == "reply" ? 2u : 3u)) return *error = "missing arguments", false;
    if (!ParseNumber(a[at++], &n)) return *error = "bad code", false;
    m.code = static_cast<uint16_t>(n);
    if (c.name == "reply") {
      m.serial = last_.serial;
    } else if (a[at] == "last") {
      m.serial = last_.serial;
      ++at;
    } else {
      if (!ParseNumber(a[at++], &n)) return *error = "bad serial", false;
      m.serial = static_cast<uint32_t>(n);
    }
    if (!MakePayload(a[at++], last_.payload, &m.payload)) return *error = "bad payload " + a[at - 1], false;
    EncodeOptions o;
    o.pack = Flag(a, at, "packed");
    if (c.name == "bad") {
      // These override what the encoder would write, to produce deliberately damaged messages; the
      // other commands ignore them.
      if (Option(a, at, "len", &n)) o.length = static_cast<uint16_t>(n);
      if (Option(a, at, "plen", &n)) o.packedLength = static_cast<uint16_t>(n);
      if (Option(a, at, "cut", &n)) o.truncateTo = static_cast<size_t>(n);
      o.badChecksum = Flag(a, at, "badsum");
      o.forcePack = Flag(a, at, "forcepack");
    }
    if (c.name != "split") return SendMessage(m, o, error);
    // The cut must directly follow the payload, so a flag goes behind it: split 10 1 zeros:4 6
    // packed.
    if (at >= a.size() || !ParseNumber(a[at], &n)) return *error = "split needs a cut position", false;
    Bytes frame = EncodeFrame(EncodeMessage(m, o), sendSequence_++);
    // A cut beyond the end is reduced to the frame size: the first write then carries the whole
    // frame and the second nothing.
    const size_t cut = std::min(static_cast<size_t>(n), frame.size());
    if (!WriteAll(Bytes(frame.begin(), frame.begin() + static_cast<long>(cut)), error)) return false;
    // The pause gives the client time to read the first part alone, so it has to reassemble the
    // frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return WriteAll(Bytes(frame.begin() + static_cast<long>(cut), frame.end()), error);
  }
  if (c.name == "frame") {
    Bytes payload;
    if (a.empty() || !MakePayload(a[0], last_.payload, &payload)) return *error = "bad payload", false;
    FrameOptions o;
    if (Option(a, 1, "len", &n)) o.length = static_cast<uint16_t>(n);
    o.badChecksum = Flag(a, 1, "badsum");
    uint16_t sequence = sendSequence_;
    // An explicit number leaves the counter alone: with the counter at 5, seq=9 sends 9 and the
    // next ordinary frame still carries 5.
    if (Option(a, 1, "seq", &n)) {
      sequence = static_cast<uint16_t>(n);
    } else {
      ++sendSequence_;
    }
    return WriteAll(EncodeFrame(payload, sequence, o), error);
  }
  // Writes the bytes without message encoding or framing and uses up no sequence number.
  if (c.name == "raw") {
    Bytes payload;
    if (a.empty() || !MakePayload(a[0], last_.payload, &payload)) return *error = "bad payload", false;
    return WriteAll(payload, error);
  }
  if (c.name == "flood") {
    long long count, code, size;
    if (a.size() < 3 || !ParseNumber(a[0], &count) || !ParseNumber(a[1], &code) || !ParseNumber(a[2], &size))
      return *error = "flood needs count, code and size", false;
    Bytes payload;
    MakePayload("bytes:" + std::to_string(size), {}, &payload);
    Bytes batch;
    for (long long i = 0; i < count; ++i) {
      Message m;
      m.code = static_cast<uint16_t>(code);
      // Serials run from 1 to count, so the receiver can notice a lost or reordered message
      // although the payloads are equal.
      m.serial = static_cast<uint32_t>(i + 1);
      m.payload = payload;
      Bytes frame = EncodeFrame(EncodeMessage(m), sendSequence_++);
      batch.insert(batch.end(), frame.begin(), frame.end());
      // Frames are gathered and written once they exceed 1 MiB (1048576 bytes), which bounds the
      // memory and saves calls; the write after the loop sends the remainder.
      if (batch.size() > (1u << 20)) {
        if (!WriteAll(batch, error)) return false;
        batch.clear();
      }
    }
    return WriteAll(batch, error);
  }
  *error = "unknown command";
  return false;
}

}  // namespace testpeer
