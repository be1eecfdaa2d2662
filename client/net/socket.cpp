/*
 * Runs nonblocking TCP connections by polling: each poll flushes queued blocks, then collects
 * arriving frames in a linked list and hands them to a callback. Net_PollConnection wraps
 * Net_PollClient, whose result decides which of the two reports a loss. The shared state g holds
 * the default connection, the last error, the close reason and the polledSocket and closedSocket
 * pair, by which a poll learns that its callback closed the connection. That check has to come
 * before the record is touched again, since closing may have freed it. The remaining functions
 * open and close sockets, listen, and look up addresses.
 */
#include "client/net/socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "client/net/frame.h"
#include "client/net/server.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"

namespace wsa {

// Maps errno values to WinSock numbers so callers compare one set of codes. Everything that merely
// means "not yet", including a connect in progress, becomes kWouldBlock and is not treated as a
// failure.
int FromErrno(int err) {
  switch (err) {
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    // Compiled only where the two values differ, because a switch cannot hold the same case value
    // twice.
    case EAGAIN:
#endif
    case EINPROGRESS:
    case EALREADY:
      return kWouldBlock;
    case EAFNOSUPPORT: return kAddressFamily;
    case ENETDOWN: return kNetDown;
    case ENETUNREACH: return kNetUnreachable;
    case ECONNABORTED: return kConnectionAborted;
    case ECONNRESET:
    case EPIPE: return kConnectionReset;
    case ENOBUFS:
    case ENOMEM: return kNoBuffers;
    case ENOTCONN: return kNotConnected;
    case ETIMEDOUT: return kTimedOut;
    case ECONNREFUSED: return kConnectionRefused;
    case EHOSTUNREACH: return kHostUnreachable;
    case ENETRESET: return 10052;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case EISCONN: return 10056;
    case EHOSTDOWN: return 10064;
    case ENOTSOCK: return 10038;
    case EMSGSIZE: return 10040;
    default:
      // The low Berkeley numbers (EINTR, EBADF, EACCES, EFAULT, EINVAL, EMFILE) are the
      // same on both sides; WinSock puts them above 10000.
      return 10000 + err;
  }
}

}  // namespace wsa

namespace {

// polledSocket is the socket of the latest poll and closedSocket the last one closed since that
// poll began; when they match, the callback closed the connection being polled. queuedLimit counts
// frames, while pendingLimit counts bytes.
struct NetState {
  int32_t lastError = 0;
  bool started = false;
  Connection* defaultConnection = nullptr;
  bool connected = false;
  Connection* polled = nullptr;
  int polledSocket = -1;
  int closedSocket = -1;
  bool stop = false;
  int closeReason = kCloseNone;
  int perPoll = 1;
  int queuedLimit = 100;
  int32_t pendingLimit = 10240000;
  NetHostEntry lookup;
};

NetState g;

// The lost-connection text handed to callbacks, refreshed before each report.
uint8_t g_disconnect[sizeof kNetDisconnectText];

uint8_t* DisconnectText() {
  std::memcpy(g_disconnect, kNetDisconnectText, sizeof kNetDisconnectText);
  return g_disconnect;
}

// Unlinks the oldest chunk and passes its ownership to the caller, who must free it with
// Plat_Free. The tail is cleared with the last chunk, so that it never points at freed memory.
NetChunk* PopChunk(Connection* c) {
  NetChunk* chunk = c->receiveHead;
  if (!chunk) return nullptr;
  c->receiveHead = chunk->next;
  if (!c->receiveHead) c->receiveTail = nullptr;
  if (c->receivedCount > 0) --c->receivedCount;
  chunk->next = nullptr;
  return chunk;
}

// Hands one received frame to the callback. Answers false when the poll must end: the
// callback closed this connection (`closedByCallback`) or asked for a stop.
enum class HandOut { kGoOn, kClosedByCallback, kStop };

// The bytes are valid only during the callback, because the chunk is freed right after it. The
// chunk has already left the list, so a callback that closes the connection does not free it a
// second time. The close is checked before the stop request, since a stop leads on to code that
// uses the record.
HandOut HandOutChunk(NetChunk* chunk, int id, ReceiveCallback callback) {
  uint8_t* bytes = chunk->bytes();
  bytes[chunk->length] = 0;
  bytes[chunk->length + 1] = 0;
  if (callback) callback(bytes, static_cast<int>(chunk->length), id);
  Plat_Free(chunk);
  if (g.closedSocket == g.polledSocket) return HandOut::kClosedByCallback;
  if (g.stop) {
    g.closeReason = kCloseStopRequested;
    return HandOut::kStop;
  }
  return HandOut::kGoOn;
}

// Step 8 of a poll: the loss is reported here, the lists are emptied; the owner closes
// the socket.
int CloseHandling(Connection* c, int id, ReceiveCallback callback) {
  if (callback) callback(DisconnectText(), 0, id);
  // The callback may have closed the connection itself; then the record may be gone.
  if (g.closedSocket != g.polledSocket) {
    Net_FreeChunkList(c->receiveHead, c->receiveTail);
    Net_FreeChunkList(c->sendHead, c->sendTail);
    c->receivedCount = 0;
    c->pendingBytes = 0;
  }
  // Tells Net_PollConnection that the loss has been reported already; 0 would make it report
  // again.
  return -1;
}

// Takes the first IPv4 address of a name. The name lookup blocks the calling thread, unlike the
// connect that follows it.
bool ResolveIPv4(const char* host, in_addr* out) {
  if (!host) return false;
  if (inet_pton(AF_INET, host, out) == 1) return true;  // dotted: never looked up by name
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return false;
  bool ok = false;
  for (addrinfo* p = res; p; p = p->ai_next) {
    if (p->ai_family == AF_INET && p->ai_addr) {
      *out = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr;
      ok = true;
      break;
    }
  }
  freeaddrinfo(res);
  return ok;
}

// The record was built with placement new in Plat_Alloc memory, so the destructor is called by
// hand and plain delete must not be used.
void FreeRecord(Connection* c) {
  c->~Connection();
  Plat_Free(c);
}

// A second open while a default connection exists answers null with the last error left at 0; the
// other failures set a code. If the socket cannot be opened, the record is freed again and the
// default stays null.
Connection* OpenDefault(const char* host, int port) {
  g.lastError = 0;
  if (g.defaultConnection || g.connected) return nullptr;
  void* memory = Plat_Alloc(sizeof(Connection));
  if (!memory) {
    g.lastError = kNetErrNoRecord;
    return nullptr;
  }
  Connection* c = new (memory) Connection;
  Net_InitConnection(c);
  if (!Net_OpenSocket(c, host, port)) {
    FreeRecord(c);
    return nullptr;
  }
  g.defaultConnection = c;
  return c;
}

}  // namespace

bool Net_IsDisconnectText(const void* data) {
  return data && std::memcmp(data, kNetDisconnectText, sizeof kNetDisconnectText) == 0;
}

int32_t Net_NowSeconds() { return static_cast<int32_t>(os::TickMs() / 1000u); }

void Net_SetLastError(int32_t code) { g.lastError = code; }

// Reading clears the value, so a code is seen by one caller only.
int32_t Net_TakeLastError() {
  int32_t e = g.lastError;
  g.lastError = 0;
  return e;
}

int Net_TakeCloseReason() {
  int r = g.closeReason;
  g.closeReason = kCloseNone;
  return r;
}

// Has an effect only from inside a callback: Net_PollConnection clears the flag when it starts,
// and it is looked at after each chunk handed out.
void Net_RequestStop() { g.stop = true; }

// Both limits are at least 1; with 0 per poll, deferred frames would never be delivered.
void Net_SetDeliveryLimits(int perPoll, int queuedLimit) {
  g.perPoll = perPoll < 1 ? 1 : perPoll;
  g.queuedLimit = queuedLimit < 1 ? 1 : queuedLimit;
}

// 0 restores the default of 10240000 bytes.
void Net_SetPendingLimit(int32_t bytes) { g.pendingLimit = bytes == 0 ? 10240000 : bytes; }
int32_t Net_GetPendingLimit() { return g.pendingLimit; }

int Net_WinsockStartup() {
  // Nothing to start on POSIX; a peer that vanishes must not raise SIGPIPE either, which
  // every send avoids with MSG_NOSIGNAL.
  return 1;
}

int Net_Startup() {
  if (g.started) return 0;
  if (!Net_WinsockStartup()) return 0;
  g.started = true;
  Net_ClearServerFlag();
  return 1;
}

// Overwrites the fields without closing or freeing anything, so it is meant for a new record; on
// an open one the socket and the lists would be lost.
void Net_InitConnection(Connection* r) {
  if (!r) return;
  r->socket = -1;
  r->networkEvent = nullptr;
  r->sendSequence = 1;
  r->receiveSequence = 1;
  r->options = 0;
  r->receiveHead = r->receiveTail = nullptr;
  r->sendHead = r->sendTail = nullptr;
  r->receivedCount = 0;
  r->receiveFill = 0;
  r->sendFill = 0;
  r->receiveBuffer[0] = 0;
  r->sendDeadline = 0;
  r->pendingBytes = 0;
}

// Starts a connect and answers 1 while it may still be in progress. The record receives the socket
// and event only at the end, so a failure leaves both as they were.
int Net_OpenSocket(Connection* c, const char* host, int port) {
  if (!c) return 0;
  if (c->socket >= 0) {
    g.lastError = kNetErrHasSocket;
    return 0;
  }
  in_addr address{};
  if (!ResolveIPv4(host, &address)) {
    g.lastError = kNetErrResolve;
    return 0;
  }
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    g.lastError = kNetErrSocket;
    return 0;
  }
  int flags = fcntl(s, F_GETFL, 0);
  if (flags >= 0) fcntl(s, F_SETFL, flags | O_NONBLOCK);
  NetEvent* event = new (std::nothrow) NetEvent;
  if (!event) {
    ::close(s);
    g.lastError = kNetErrEvent;
    return 0;
  }
  int one = 1;
  // Sends small frames at once instead of letting TCP hold them back to merge them.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr = address;
  // A nonblocking connect normally fails with EINPROGRESS, which maps to kWouldBlock and counts as
  // started.
  if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 &&
      wsa::FromErrno(errno) != wsa::kWouldBlock) {
    delete event;
    ::close(s);
    g.lastError = kNetErrConnect;
    return 0;
  }
  // Even a connect that completed at once is announced by the next poll.
  event->connectPending = true;
  c->socket = s;
  c->networkEvent = event;
  c->receiveFill = 0;
  c->sendFill = 0;
  return 1;
}

Connection* Net_OpenDefaultConnection(const char* host, int port) { return OpenDefault(host, port); }

// Hides the default connection for a moment so that OpenDefault accepts a second one, then puts it
// back. The caller keeps the returned pointer and ends it with Net_CloseExtraConnection.
Connection* Net_OpenExtraConnection(const char* host, int port) {
  Connection* savedDefault = g.defaultConnection;
  bool savedConnected = g.connected;
  g.defaultConnection = nullptr;
  g.connected = false;
  Connection* c = OpenDefault(host, port);
  g.defaultConnection = savedDefault;
  g.connected = savedConnected;
  return c;
}

// The head and tail are references, so the caller's list is left empty rather than pointing at
// freed chunks.
void Net_FreeChunkList(NetChunk*& head, NetChunk*& tail) {
  NetChunk* p = head;
  while (p) {
    NetChunk* next = p->next;
    Plat_Free(p);
    p = next;
  }
  head = nullptr;
  tail = nullptr;
}

// One allocation holds the header, the bytes and two zero bytes beyond the stated length, which
// HandOutChunk also writes. A length outside 1 to kNetMaxPayload gives null.
NetChunk* Net_NewChunk(const void* bytes, int length) {
  if (length < 1 || length > kNetMaxPayload) return nullptr;
  auto* chunk = static_cast<NetChunk*>(Plat_Alloc(sizeof(NetChunk) + static_cast<size_t>(length) + 2));
  if (!chunk) return nullptr;
  chunk->length = static_cast<uint32_t>(length);
  chunk->next = nullptr;
  std::memcpy(chunk->bytes(), bytes, static_cast<size_t>(length));
  chunk->bytes()[length] = 0;
  chunk->bytes()[length + 1] = 0;
  return chunk;
}

bool Net_PushReceived(Connection* c, const void* bytes, int length) {
  NetChunk* chunk = Net_NewChunk(bytes, length);
  if (!chunk) return false;
  if (c->receiveHead) {
    c->receiveTail->next = chunk;
  } else {
    c->receiveHead = chunk;
  }
  c->receiveTail = chunk;
  return true;
}

// Closes the socket and empties both lists but keeps the record, which its owner frees. Closing an
// already closed record answers 1 and changes nothing.
int Net_CloseConnection(Connection* c) {
  if (!c) return 0;
  if (c->socket < 0) return 1;
  // Must be noted before the socket field is reset: a poll in progress compares it to learn that
  // its connection is gone.
  g.closedSocket = c->socket;
  delete c->networkEvent;
  c->networkEvent = nullptr;
  ::shutdown(c->socket, SHUT_RDWR);
  ::close(c->socket);
  Net_FreeChunkList(c->receiveHead, c->receiveTail);
  Net_FreeChunkList(c->sendHead, c->sendTail);
  c->socket = -1;
  c->receivedCount = 0;
  c->receiveFill = 0;
  c->sendFill = 0;
  c->pendingBytes = 0;
  return 1;
}

int Net_CloseDefaultConnection() {
  Connection* c = g.defaultConnection;
  if (!c) return 0;
  Net_CloseConnection(c);
  FreeRecord(c);
  g.defaultConnection = nullptr;
  g.connected = false;
  return 1;
}

// Frees the record too, so the pointer is dead afterwards. Passing the default connection takes
// the default's own path, which also clears the shared pointer.
int Net_CloseExtraConnection(Connection* c) {
  if (!c) return 0;
  if (c == g.defaultConnection) return Net_CloseDefaultConnection();
  Connection* savedDefault = g.defaultConnection;
  bool savedConnected = g.connected;
  Net_CloseConnection(c);
  FreeRecord(c);
  g.defaultConnection = savedDefault;
  g.connected = savedConnected;
  return 1;
}

Connection* Net_GetDefaultConnection() { return g.defaultConnection; }
int Net_GetSocket(const Connection* c) { return c ? c->socket : -1; }
int Net_GetPolledSocket() { return g.polledSocket; }

// Bits are only added here; Net_InitConnection is what sets them back to 0.
void Net_SetConnectionOptions(Connection* c, uint16_t bits) {
  if (c) c->options = static_cast<uint16_t>(c->options | bits);
}

void Net_SetRawMode(Connection* c) { Net_SetConnectionOptions(c, kConnRaw); }

void Net_SetFrameSequences(Connection* c, uint16_t value) {
  if (!c) c = g.defaultConnection;
  if (!c) return;
  c->sendSequence = value;
  c->receiveSequence = value;
}

// The answer is positive whenever the caller may go on: length + 1 for a queued block, so 21 for
// 20 bytes, and 1 for a closed socket. 0 means the block was refused. The bytes are copied, so the
// caller may reuse its buffer.
int Net_QueueSend(Connection* c, const void* block, int length) {
  if (!c) return 0;
  if (c->socket < 0) return 1;  // nothing to send on; the block is dropped
  if (length > kNetMaxPayload || length < 1 || !block) return 0;
  NetChunk* chunk = Net_NewChunk(block, length);
  if (!chunk) return 0;
  if (c->sendHead) {
    c->sendTail->next = chunk;
  } else {
    c->sendHead = chunk;
  }
  c->sendTail = chunk;
  return length + 1;
}

// Without sendNow the block waits for the flush at the start of the next poll.
int Net_QueueSendDefault(const void* block, int length, int sendNow) {
  Connection* c = g.defaultConnection;
  if (!c) return 0;
  if (Net_QueueSend(c, block, length) <= 0) return 0;
  if (sendNow && Net_FlushSendQueue(c, Net_NowSeconds()) == -1) return 0;
  return 1;
}

// Makes the connection the default for the length of the call, so the same sending path serves
// both kinds.
int Net_QueueSendOn(Connection* c, const void* block, int length, int sendNow) {
  if (!c) return 0;
  Connection* savedDefault = g.defaultConnection;
  bool savedConnected = g.connected;
  g.defaultConnection = c;
  int r = Net_QueueSendDefault(block, length, sendNow);
  g.defaultConnection = savedDefault;
  g.connected = savedConnected;
  return r;
}

// Copies without a size check or closing zeros, so the buffer must hold the largest queued chunk,
// at most kNetMaxPayload bytes.
int Net_PopReceived(Connection* c, void* out, int* outLength) {
  if (!c) return 0;
  NetChunk* chunk = PopChunk(c);
  if (!chunk) return 0;
  if (out) std::memcpy(out, chunk->bytes(), chunk->length);
  if (outLength) *outLength = static_cast<int>(chunk->length);
  Plat_Free(chunk);
  return 1;
}

// Answers the bytes the socket took, 0 when it took none, or -1 when the connection has failed.
// What is not taken stays at the front of sendBuffer for the next attempt.
int Net_SendBuffered(Connection* c, int32_t now) {
  if (!c || c->sendFill <= 0) return 0;
  if (c->socket < 0) return -1;
  ssize_t sent = ::send(c->socket, c->sendBuffer, static_cast<size_t>(c->sendFill), MSG_NOSIGNAL);
  if (sent < 0) {
    int code = wsa::FromErrno(errno);
    if (code != wsa::kWouldBlock) {
      g.lastError = code;
      return -1;
    }
    if (c->networkEvent) c->networkEvent->writeBlocked = true;
    if (c->options & kConnSendDeadline) {
      // 0 means no deadline is running. If sending first blocks at second 100, the deadline is
      // 110; an attempt at 110 still waits and one at 111 fails. A send that gets through resets
      // it.
      if (c->sendDeadline == 0) {
        c->sendDeadline = now + 10;
      } else if (c->sendDeadline < now) {
        g.lastError = kNetErrSendDeadline;
        g.closeReason = kCloseSendDeadline;
        return -1;
      }
    }
    return 0;
  }
  if (c->options & kConnSendDeadline) c->sendDeadline = 0;
  if (sent == 0) return 0;
  int taken = static_cast<int>(sent);
  if (taken < c->sendFill) {
    // With 1000 bytes waiting and 600 taken, the last 400 move to the front. The ranges may
    // overlap, which memmove allows and memcpy does not.
    std::memmove(c->sendBuffer, c->sendBuffer + taken, static_cast<size_t>(c->sendFill - taken));
    // The rest waits for the socket to take it.
    if (c->networkEvent) c->networkEvent->writeBlocked = true;
  }
  c->sendFill -= taken;
  return taken;
}

// Answers 1 when all is well, including for a record with no socket, 0 when the caller has to
// report the loss, and -1 when CloseHandling has reported it.
int Net_PollClient(int id, Connection* c, ReceiveCallback callback, int32_t now) {
  g.polledSocket = -1;
  if (!c || c->socket < 0) return 1;
  g.polledSocket = c->socket;
  // Cleared so that a match with polledSocket can only come from a close made during this poll.
  g.closedSocket = -1;

  if (Net_FlushSendQueue(c, now) == -1) {
    g.lastError = kNetErrFlush;
    return 0;
  }

  if (c->options & kConnDeferredDelivery) {
    // The limit itself is allowed: with 100, the connection closes at 101 waiting frames.
    if ((c->options & kConnCloseOnOverload) && c->receivedCount > g.queuedLimit) {
      g.closeReason = kCloseTooManyQueued;
      return CloseHandling(c, id, callback);
    }
    // Hands out frames from earlier polls before reading new ones. With perPoll 1, three waiting
    // frames take three polls.
    for (int i = 0; i < g.perPoll; ++i) {
      NetChunk* chunk = PopChunk(c);
      if (!chunk) break;
      HandOut h = HandOutChunk(chunk, id, callback);
      // Returns without another look at the record or its event, which the callback may have
      // freed.
      if (h == HandOut::kClosedByCallback) return 0;
      if (h == HandOut::kStop) return CloseHandling(c, id, callback);
    }
  }

  NetEvent* event = c->networkEvent;
  pollfd pfd{};
  pfd.fd = c->socket;
  pfd.events = POLLIN;
  // An idle socket is nearly always writable, so this is asked for only while a connect or a
  // blocked send waits for it.
  if (event && (event->connectPending || event->writeBlocked)) pfd.events |= POLLOUT;
  // The zero timeout makes this a mere check that never waits.
  int ready = ::poll(&pfd, 1, 0);
  if (ready < 0) {
    if (errno == EINTR) return 1;
    g.lastError = -1;
    return 0;
  }
  if (ready == 0) return 1;
  const short revents = pfd.revents;
  if (revents & POLLNVAL) {
    g.lastError = -1;
    return 0;
  }

  // Connect completion.
  if (event && event->connectPending && (revents & (POLLOUT | POLLERR | POLLHUP))) {
    event->connectPending = false;
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR gives the outcome of the connect, because being writable alone does not tell
    // success from failure.
    if (getsockopt(c->socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    int code = err ? wsa::FromErrno(err) : 0;
    if (code != 0 && code != wsa::kWouldBlock) {
      // A connect that failed is never announced as connected, whatever its error number.
      g.lastError = code;
      return 0;
    }
    g.connected = true;
    // Null bytes announce the connection, before any received frame is delivered.
    if (callback) callback(nullptr, 0, id);
    if (g.closedSocket == g.polledSocket) return 0;
  }

  // Readable (data, the peer's close, or a reset).
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    for (;;) {
      int n = Net_ReceiveFrames(c);
      // Without the overload option, -2 falls through to the next test and ends the poll like any
      // other negative result.
      if (n == -2 && (c->options & kConnCloseOnOverload)) {
        g.closeReason = kCloseReceiveError;
        return CloseHandling(c, id, callback);
      }
      if (n < 0) return 0;
      if (n == 0) break;
      // 99 frames from one read still pass. At 100 they are all dropped undelivered, as
      // CloseHandling empties the list.
      if ((c->options & kConnCloseOnOverload) && n >= 100) {
        g.closeReason = kCloseFlood;
        return CloseHandling(c, id, callback);
      }
      // The new frames stay queued for the loop above in a later poll.
      if (c->options & kConnDeferredDelivery) break;
      for (int i = 0; i < n; ++i) {
        NetChunk* chunk = PopChunk(c);
        if (!chunk) break;
        HandOut h = HandOutChunk(chunk, id, callback);
        if (h == HandOut::kClosedByCallback) return 0;
        if (h == HandOut::kStop) return CloseHandling(c, id, callback);
      }
      // Data left in the socket is not lost; the next poll finds it readable again.
      if (!(c->options & kConnReadAgain)) break;
    }
  }

  // Writable again after a blocked send.
  if (event && event->writeBlocked && (revents & POLLOUT)) {
    // Cleared before the flush, because a send that blocks again sets it anew.
    event->writeBlocked = false;
    if (Net_FlushSendQueue(c, now) == -1) return 0;
  }

  // A reset or error with nothing left to read ends the connection here.
  if ((revents & POLLERR) && !(revents & POLLIN)) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(c->socket, SOL_SOCKET, SO_ERROR, &err, &len);
    // Only these three codes replace the last error; for others the loss is reported with the
    // earlier value kept.
    int code = err ? wsa::FromErrno(err) : 0;
    if (code == wsa::kNetDown || code == wsa::kConnectionAborted || code == wsa::kConnectionReset)
      g.lastError = code;
    return CloseHandling(c, id, callback);
  }
  return 1;
}

// Starts each poll with no stop request and no close reason, so a reason read afterwards belongs
// to this poll. The record is not used after Net_PollClient, because the callback may have freed
// it.
int Net_PollConnection(Connection* c, int id, ReceiveCallback callback) {
  if (!c) return 0;
  bool savedConnected = g.connected;
  g.stop = false;
  g.closeReason = kCloseNone;
  g.polled = c;
  int r = Net_PollClient(id, c, callback, Net_NowSeconds());
  // Covers failures found without CloseHandling, and also a close made by the callback itself.
  if (r == 0 && callback) callback(DisconnectText(), 0, id);
  g.polled = nullptr;
  g.connected = savedConnected;
  return r;
}

int Net_PollDefaultConnection(ReceiveCallback callback) {
  return Net_PollConnection(g.defaultConnection, 0, callback);
}

// Answers 0, not -1, on failure. The address must be dotted, as names are not looked up here; null
// or empty text listens on every interface.
int Net_OpenListenSocket(int port, const char* address) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  int one = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
    ::close(s);
    return 0;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  if (address && *address) {
    if (inet_pton(AF_INET, address, &sa.sin_addr) != 1) {
      ::close(s);
      return 0;
    }
  } else {
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
  }
  if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, 128) != 0) {
    ::close(s);
    return 0;
  }
  return s;
}

// The result lives in g.lookup until the next successful lookup replaces it; a failed one leaves
// it alone. A dotted address is looked up backwards and fails if it has no name.
const NetHostEntry* Net_LookupHost(const char* text) {
  if (!text) return nullptr;
  NetHostEntry entry;
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) == 1) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
      return nullptr;
    entry.name = host;
    entry.addresses.push_back(a.s_addr);
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    if (getaddrinfo(text, nullptr, &hints, &res) != 0 || !res) return nullptr;
    entry.name = res->ai_canonname ? res->ai_canonname : text;
    for (addrinfo* p = res; p; p = p->ai_next) {
      if (p->ai_family != AF_INET || !p->ai_addr) continue;
      uint32_t v = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
      bool seen = false;
      // Keeps each address once, in the resolver's order.
      for (uint32_t x : entry.addresses) seen = seen || x == v;
      if (!seen) entry.addresses.push_back(v);
    }
    freeaddrinfo(res);
    if (entry.addresses.empty()) return nullptr;
  }
  g.lookup = std::move(entry);
  return &g.lookup;
}

// Takes the first two parts of the address: 172.31 is private, 172.32 is not.
int Net_IsPrivateAddress(int a, int b) {
  if (a == 10) return 1;
  if (a == 172 && b >= 16 && b <= 31) return 1;
  if (a == 192 && b == 168) return 1;
  return 0;
}

int Net_GetLocalAddress(int mode, char* out) {
  if (!out) return 0;
  out[0] = 0;
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return 0;
  const NetHostEntry* e = Net_LookupHost(name);
  if (!e || e->addresses.empty()) return 0;
  uint32_t chosen = e->addresses[0];
  bool found = false;
  for (uint32_t v : e->addresses) {
    // The value is in network byte order, so its bytes in memory already follow the dotted order
    // on any machine.
    const auto* o = reinterpret_cast<const uint8_t*>(&v);
    int priv = Net_IsPrivateAddress(o[0], o[1]);
    bool match = (mode & 4) ? !priv : (mode & 2) ? priv != 0 : true;
    if (match) {
      chosen = v;
      found = true;
      break;
    }
  }
  (void)found;
  const auto* o = reinterpret_cast<const uint8_t*>(&chosen);
  if (mode & 1) {
    std::snprintf(out, 16, "%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
  } else {
    std::memcpy(out, o, 4);
    out[4] = 0;
  }
  return 1;
}

int Net_Shutdown() {
  // Only the pointer is dropped here; the socket and record are released by
  // Net_CloseDefaultConnection, which has to run earlier.
  g.defaultConnection = nullptr;
  g.connected = false;
  g.polled = nullptr;
  Net_StopServer();
  Net_FileSlotsFree();
  return 0;
}
