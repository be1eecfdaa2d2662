/*
 * Runs a listening server whose state sits in a current context, g_ctx, which can be exchanged so
 * that several servers take turns behind the same functions. Net_PollServer drives it: it accepts
 * waiting peers, polls the connected ones, reports arrivals and disconnects through the callback
 * and erases closed records at the end. The other peer calls look a record up by id and read it,
 * send to it or mark it for closing. Two separate parts follow: file slots that share a cache
 * budget and a handle limit, and a pacer working in steps of 16 ms.
 */
#include "client/net/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "client/net/message.h"
#include "engine/platform/platform.h"

namespace {

ServerContext g_ctx;

// Sockets whose close failed, retried every 3 seconds and forgotten after 20 failures.
struct DeferredClose {
  int socket;
  int failures;
};
std::vector<DeferredClose> g_deferred;
uint32_t g_lastRetry = 0;

void CloseSocket(int s) {
  if (s < 0) return;
  // EBADF and EINTR are not queued: on Linux no descriptor of ours is left in either case, and a
  // retry could close a number that has since been reused.
  if (::close(s) != 0 && errno != EBADF && errno != EINTR) g_deferred.push_back({s, 0});
}

void RetryDeferredCloses() {
  if (g_deferred.empty()) return;
  const uint32_t now = Plat_GetTicks();
  // The unsigned difference stays right when the tick counter wraps past zero.
  if (now - g_lastRetry < 3000) return;
  g_lastRetry = now;
  std::vector<DeferredClose> left;
  for (DeferredClose d : g_deferred) {
    if (::close(d.socket) == 0 || errno == EBADF) continue;
    if (++d.failures <= 20) left.push_back(d);
  }
  g_deferred.swap(left);
}

// The record stays in the map with state 0, which lookups treat as absent. Net_PollServer erases
// it later, so nobody walking the peers loses an entry midway.
void ClosePeerRecord(PeerRecord& p) {
  if (p.state == 0) return;
  Net_CloseConnection(&p.connection);
  p.state = 0;
}

// Takes one waiting peer: false when none waits.
bool AcceptPeer(CnapiServer& s, ReceiveCallback callback) {
  sockaddr_in from{};
  socklen_t len = sizeof from;
  // The listen socket is non-blocking, so this fails at once when nobody waits, which ends the
  // accept loop. A refused peer answers true instead, so that those behind it still get their
  // turn.
  const int fd = ::accept4(s.listenSocket, reinterpret_cast<sockaddr*>(&from), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return false;
  // Past the peer limit every peer is refused: an address says nothing about who is there.
  if (s.peerCount >= s.peerLimit || s.peerCount >= s.acceptLimit) {
    ::close(fd);
    return true;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The record lives on the heap and the map takes over the pointer, so its address stays the same
  // while other peers come and go; the context's polled pointer relies on that.
  auto peer = std::make_unique<PeerRecord>();
  Net_InitConnection(&peer->connection);
  peer->connection.socket = fd;
  peer->connection.networkEvent = new NetEvent();
  peer->address = from.sin_addr.s_addr;
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) && std::strlen(text) < 20)
    std::memcpy(peer->addressText, text, std::strlen(text) + 1);
  peer->state = 2;
  const int32_t id = s.NextPeerId();
  s.peers[id] = std::move(peer);
  ++s.peerCount;
  // A null block of length 0 announces the new peer. It comes last, when the id can already be
  // looked up and sent to.
  if (callback) callback(nullptr, 0, id);
  return true;
}

PeerRecord* Find(int id) { return g_ctx.server ? g_ctx.server->FindPeer(id) : nullptr; }

}  // namespace

PeerRecord* CnapiServer::FindPeer(int32_t id) {
  if (id <= 0) return nullptr;
  auto it = peers.find(id);
  if (it == peers.end() || it->second->state == 0) return nullptr;
  return it->second.get();
}

int32_t CnapiServer::NextPeerId() {
  // Skip ids still in use after a wrap.
  for (int32_t tries = 0; tries < kMaxPeers + 16; ++tries) {
    const int32_t id = nextPeerId;
    nextPeerId = nextPeerId >= 0x7FFFFFFF ? 1 : nextPeerId + 1;
    if (!peers.count(id)) return id;
  }
  return nextPeerId;
}

void Net_SwapServerContext(ServerContext* context, int restore) {
  if (!context) return;
  (void)restore;
  // A plain exchange: a second call with the same context undoes the first.
  std::swap(g_ctx, *context);
}

void Net_ClearServerFlag() { g_ctx.running = false; }
bool Net_IsServerRunning() { return g_ctx.running; }
CnapiServer* Net_GetServer() { return g_ctx.server; }

CnapiServer* Net_StartServer(int32_t peerLimit, int port, const char* address) {
  // One server per context; a further one needs a context of its own, as Net_StartServerIn gives
  // it.
  if (g_ctx.running || g_ctx.server || peerLimit <= 0) return nullptr;
  const int s = Net_OpenListenSocket(port, address);
  if (s <= 0) return nullptr;
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
  auto* server = new CnapiServer();
  server->peerLimit = peerLimit < CnapiServer::kMaxPeers ? peerLimit : CnapiServer::kMaxPeers;
  server->acceptLimit = peerLimit + 10;
  server->listenSocket = s;
  g_ctx.server = server;
  g_ctx.running = true;
  return server;
}

std::unique_ptr<ServerContext> Net_StartServerIn(int32_t peerLimit, int port, const char* address) {
  auto context = std::make_unique<ServerContext>();
  // The fresh context becomes current, the server starts in it, and the second exchange brings the
  // former context back with the new server left in the returned one. That exchange comes before
  // the failure test, so a failed start does not leave the empty context current.
  Net_SwapServerContext(context.get(), 0);
  CnapiServer* server = Net_StartServer(peerLimit, port, address);
  Net_SwapServerContext(context.get(), 1);
  if (!server) return nullptr;
  return context;
}

int Net_StopServer() {
  CnapiServer* s = g_ctx.server;
  if (!s) {
    g_ctx.running = false;
    return 1;
  }
  // Peers are closed without a disconnect callback; their records are freed with the server.
  for (auto& [id, peer] : s->peers) ClosePeerRecord(*peer);
  CloseSocket(s->listenSocket);
  g_deferred.clear();
  delete s;
  g_ctx.server = nullptr;
  // The polled pointer refers into a peer record that has just been freed, so it must not outlive
  // the server.
  g_ctx.polled = nullptr;
  g_ctx.running = false;
  return 1;
}

int Net_PollServer(ReceiveCallback callback) {
  CnapiServer* s = g_ctx.server;
  if (!s) return 1;
  const int32_t now = Net_NowSeconds();
  RetryDeferredCloses();

  pollfd pfd{};
  pfd.fd = s->listenSocket;
  pfd.events = POLLIN;
  const int ready = ::poll(&pfd, 1, 0);
  if (ready < 0 && errno != EINTR) return 0;
  if (ready > 0 && (pfd.revents & POLLIN)) {
    // Every waiting peer is taken (or refused) in this poll.
    for (int i = 0; i < 256 && AcceptPeer(*s, callback); ++i) {
    }
  }

  // The callback may close peers or stop the server, so the loop walks a copy of the ids and looks
  // each one up again instead of holding a map iterator across calls.
  std::vector<int32_t> ids;
  ids.reserve(s->peers.size());
  for (const auto& [id, peer] : s->peers) ids.push_back(id);
  std::vector<int32_t> closed;
  int32_t phase = g_ctx.phase;
  for (int32_t id : ids) {
    auto it = s->peers.find(id);
    if (it == s->peers.end()) continue;
    PeerRecord& p = *it->second;
    if (p.state == 0) {
      closed.push_back(id);
      continue;
    }
    if (g_ctx.alternatePolling) {
      // Every second live peer is skipped, and flipping the stored phase after the loop makes the
      // next poll take the others. With peers 1 to 4 and phase 0, this poll serves 2 and 4 and the
      // next one 1 and 3.
      phase ^= 1;
      if (phase) continue;
    }
    Net_TakeCloseReason();
    g_ctx.polled = &p.connection;
    // A requested close counts as a disconnect, without reading further input.
    int r = (p.closeRequest & 1) ? 0 : Net_PollClient(id, &p.connection, callback, now);
    g_ctx.polled = nullptr;
    if (g_ctx.server != s) return 1;  // the callback stopped the server
    it = s->peers.find(id);
    if (it == s->peers.end()) continue;
    if (r == 1) continue;
    // An answer of 0 is reported before the record is closed, so the callback can still look the
    // peer up. Answers other than 0 and 1 close it without a report.
    if (r == 0 && callback) callback(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(kNetDisconnectText)), 0, id);
    if (g_ctx.server != s) return 1;
    it = s->peers.find(id);
    if (it != s->peers.end()) {
      ClosePeerRecord(*it->second);
      closed.push_back(id);
    }
  }
  if (g_ctx.alternatePolling) g_ctx.phase ^= 1;
  for (int32_t id : closed) {
    // The count drops only when a record was really erased, which keeps it equal to the size of
    // the map.
    if (s->peers.erase(id)) --s->peerCount;
  }
  return 1;
}

int Net_SendToPeer(int id, const void* block, int length, int sendNow) {
  PeerRecord* p = Find(id);
  if (!p || !block || length <= 0) return 0;
  Connection& c = p->connection;
  if (c.options & kConnPendingLimit) {
    // Reaching the limit is already too much: with 900 bytes pending and a limit of 1000, 99 more
    // pass and 100 are refused. A refusal marks the peer, and a later poll closes it.
    if (c.pendingBytes + length >= Net_GetPendingLimit()) {
      p->closeRequest |= 1;
      g_ctx.closeReason = kClosePendingLimit;
      return 0;
    }
    c.pendingBytes += length;
  }
  return Net_QueueSendOn(&c, block, length, sendNow) ? 1 : 0;
}

int Net_SendToAllPeers(const void* block, int length, int sendNow) {
  if (!g_ctx.server) return 0;
  int failed = 0;
  // Answers how many sends failed. Only peers in state 2 are tried, so closed records awaiting
  // removal do not count as failures.
  std::vector<int32_t> ids;
  for (const auto& [id, peer] : g_ctx.server->peers) {
    if (peer->state == 2) ids.push_back(id);
  }
  for (int32_t id : ids) failed += Net_SendToPeer(id, block, length, sendNow) ? 0 : 1;
  return failed;
}

int Net_BroadcastMessage(int code, const void* payload, int length, int flags) {
  static uint8_t block[kNetBufferSize];
  // Flag bit 1 keeps the payload unpacked; the message builder packs on its flag 4.
  const int buildFlags = (flags & 2) ? 0 : 4;
  const int n = Net_BuildMessage(code, 0, payload, length, buildFlags, block, sizeof block);
  if (n <= 0) return 0;
  return Net_SendToAllPeers(block, n, flags & 1);
}

int Net_SendNapiSignal(int id, uint32_t serial) {
  return Net_SendMessage(id, serial, 1, nullptr, 0, 1);
}

int Net_SendNapiText(int id, uint32_t serial, uint8_t flagByte, const char* text) {
  // All 128 bytes travel whatever the text length: the flag byte, then a text field of 127.
  // Clearing them first keeps stray stack bytes out of the message.
  uint8_t payload[128] = {};
  payload[0] = flagByte;
  Net_CopyTextField(reinterpret_cast<char*>(payload + 1), text ? text : "", 127);
  return Net_SendMessage(id, serial, 2, payload, sizeof payload, 1);
}

void Net_SetAlternatePeerPolling(int on) { g_ctx.alternatePolling = on ? 1 : 0; }
void Net_SetServerSpareWord(int32_t value) { g_ctx.spareWord = value; }

const char* Net_GetPeerAddressText(int id) {
  PeerRecord* p = Find(id);
  return p ? p->addressText : "000.000.000.000";
}
uint32_t Net_GetPeerAddress(int id) {
  PeerRecord* p = Find(id);
  return p ? p->address : 0;
}
int Net_GetPeerSocket(int id) {
  PeerRecord* p = Find(id);
  return p ? p->connection.socket : 0;
}
int Net_SetPeerOptions(int id, uint16_t bits) {
  PeerRecord* p = Find(id);
  if (!p) return 0;
  Net_SetConnectionOptions(&p->connection, bits);
  return 1;
}
int Net_SetPeerSequences(int id, uint16_t value) {
  PeerRecord* p = Find(id);
  if (!p) return 0;
  Net_SetFrameSequences(&p->connection, value);
  return 1;
}
int Net_SetPeerRawMode(int id) {
  PeerRecord* p = Find(id);
  if (!p) return 0;
  Net_SetRawMode(&p->connection);
  return 1;
}
int Net_ClosePeer(int id) {
  PeerRecord* p = Find(id);
  if (!p) return 0;
  // Only a mark: the connection is closed by a later poll, so a callback may ask this for the very
  // peer being polled without losing the record beneath it.
  p->closeRequest |= 1;
  return 1;
}
int Net_ClosePeerDispatch(int id) { return Net_ClosePeer(id); }

int Net_PeekPeerMessage(int id, void* out, int outSize, int* outLength) {
  PeerRecord* p = Find(id);
  if (!p || !out) return 0;
  const NetChunk* newest = p->connection.receiveTail;
  // The buffer needs room for two zero bytes after the chunk. The sum is 64-bit so that a large
  // length cannot overflow. The chunk stays queued.
  if (!newest || static_cast<int64_t>(newest->length) + 2 > outSize) return 0;
  std::memcpy(out, newest->bytes(), newest->length);
  static_cast<uint8_t*>(out)[newest->length] = 0;
  static_cast<uint8_t*>(out)[newest->length + 1] = 0;
  if (outLength) *outLength = static_cast<int>(newest->length);
  return 1;
}

int32_t Net_GetPeerCount() { return g_ctx.server ? g_ctx.server->peerCount : 0; }

// --- file slots --------------------------------------------------------------------------

namespace {

// A reading slot either holds the whole file in its cache with the handle closed, or keeps the
// handle and caches a tail of the file starting at base. A writing slot has no cache.
struct FileSlot {
  uint32_t flags = 0;  // bit 0 in use, bit 1 reading through an open handle, bit 2 writing
  int32_t size = 0;
  PlatHandle handle = kPlatInvalidHandle;
  std::vector<uint8_t> cache;
  int32_t base = 0;  // cache base offset, or the write position
};

struct FileSlots {
  std::vector<FileSlot> slots = std::vector<FileSlot>(1);
  int32_t cacheLimit = 0;
  int64_t budget = 102400000;
  int32_t handleLimit = 10;
  int64_t cached = 0;
  int32_t handles = 0;
};
FileSlots g_files;

FileSlot* Slot(int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(g_files.slots.size())) return nullptr;
  return &g_files.slots[static_cast<std::size_t>(slot)];
}

// Caches `count` bytes from `offset` when the limits allow it.
bool CacheFrom(FileSlot& f, int32_t offset) {
  // What is cached runs from the offset to the end of the file, never a middle piece. With a size
  // of 1000 and a cache limit of 300, offset 600 is refused and offset 700 caches the last 300
  // bytes. A refusal or failed read leaves the old cache in place.
  const int32_t count = f.size - offset;
  if (count < 0 || count > g_files.cacheLimit || g_files.cached + count > g_files.budget) return false;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(count));
  if (count && Plat_ReadFileAt(f.handle, static_cast<uint64_t>(offset), bytes.data(),
                               static_cast<uint32_t>(count)) != count)
    return false;
  g_files.cached -= static_cast<int64_t>(f.cache.size());
  f.cache.swap(bytes);
  f.base = offset;
  g_files.cached += count;
  return true;
}

}  // namespace

void Net_FileSlotsInit(int32_t count, int32_t cacheLimit, int32_t budget, int32_t handleLimit) {
  // The old slots are closed before the table is replaced, as assigning over them would lose their
  // open handles.
  Net_FileSlotsFree();
  if (count <= 0) count = 1;
  if (count > 65536) count = 65536;
  g_files.slots.assign(static_cast<std::size_t>(count), FileSlot{});
  g_files.cacheLimit = cacheLimit < 0 ? 0 : cacheLimit;
  g_files.budget = budget > 0 ? budget : 102400000;
  g_files.handleLimit = handleLimit > 0 ? handleLimit : 10;
}

void Net_FileSlotsFree() {
  for (int32_t i = 0; i < static_cast<int32_t>(g_files.slots.size()); ++i) Net_FileSlotClose(i);
  g_files = FileSlots{};
}

void Net_FileSlotClose(int32_t slot) {
  FileSlot* f = Slot(slot);
  if (!f || !(f->flags & 1)) return;
  // Only slots that kept their handle were counted; a fully cached file gave its handle back on
  // opening.
  if (f->handle != kPlatInvalidHandle) {
    Plat_CloseFile(f->handle);
    --g_files.handles;
  }
  g_files.cached -= static_cast<int64_t>(f->cache.size());
  *f = FileSlot{};
}

int Net_FileSlotOpenRead(int32_t slot, const char* path) {
  FileSlot* f = Slot(slot);
  if (!f || !path) return 0;
  Net_FileSlotClose(slot);
  PlatHandle h = Plat_CreateFile(path, 0);
  if (h == kPlatInvalidHandle) return 0;
  const uint32_t size = Plat_GetFileSize(h);
  if (size > 0x7FFFFFFFu) {
    Plat_CloseFile(h);
    return 0;
  }
  f->size = static_cast<int32_t>(size);
  f->handle = h;
  f->flags = 1;
  // A file that fits the cache entirely needs no handle afterwards and takes nothing from the
  // handle limit. Otherwise the slot keeps the handle if one is left, or the open fails.
  if (CacheFrom(*f, 0)) {
    Plat_CloseFile(h);
    f->handle = kPlatInvalidHandle;
    return 1;
  }
  if (g_files.handles < g_files.handleLimit) {
    ++g_files.handles;
    f->flags |= 2;
    return 1;
  }
  Plat_CloseFile(h);
  *f = FileSlot{};
  return 0;
}

int Net_FileSlotCreate(int32_t slot, const char* path, int32_t size) {
  FileSlot* f = Slot(slot);
  if (!f || !path || size < 0 || g_files.handles >= g_files.handleLimit) return 0;
  Net_FileSlotClose(slot);
  PlatHandle h = Plat_CreateFileAlways(path, 0);
  if (h == kPlatInvalidHandle) return 0;
  // The file gets its final size at once, and the writes then fill it from the start.
  if (Plat_TruncateFile(h, static_cast<uint32_t>(size)) != 0) {
    Plat_CloseFile(h);
    return 0;
  }
  ++g_files.handles;
  f->flags = 1 | 4;
  f->size = size;
  f->handle = h;
  f->base = 0;
  return 1;
}

int32_t Net_FileSlotRead(int32_t slot, void* out, int32_t offset, int32_t count) {
  FileSlot* f = Slot(slot);
  if (!f || !(f->flags & 1) || (f->flags & 4) || !out || offset < 0 || count <= 0) return 0;
  // A read is all or nothing: a range reaching past the end answers 0. The offset is tested first
  // so that the subtraction cannot go negative.
  if (offset > f->size || count > f->size - offset) return 0;
  // Reading past the cached part tries to move the cache there. With a size of 1000 and a limit of
  // 300, a read at 750 caches the last 250 bytes, and later reads from 750 on come from memory;
  // earlier offsets go through the handle.
  if ((f->flags & 2) && offset >= f->base + static_cast<int32_t>(f->cache.size())) CacheFrom(*f, offset);
  if (offset >= f->base && offset - f->base + count <= static_cast<int32_t>(f->cache.size())) {
    std::memcpy(out, f->cache.data() + (offset - f->base), static_cast<std::size_t>(count));
    return count;
  }
  if (f->handle == kPlatInvalidHandle) return 0;
  return Plat_ReadFileAt(f->handle, static_cast<uint64_t>(offset), out,
                         static_cast<uint32_t>(count)) == count ? count : 0;
}

int32_t Net_FileSlotWrite(int32_t slot, const void* data, int32_t offset, int32_t count) {
  FileSlot* f = Slot(slot);
  // Writes must follow one another without gaps. For a size of 100, 60 bytes at offset 0 answer 40
  // still to come, and 40 bytes at offset 60 answer 0, which means complete; -1 is a refusal or
  // failure.
  if (!f || !(f->flags & 4) || !data || count < 0 || offset != f->base) return -1;
  if (count > f->size - f->base) return -1;
  // The position moves only after a full write, so seeking to it first lets a failed write be
  // repeated over the same bytes.
  Plat_SeekFile(f->handle, f->base, 0);
  if (count && Plat_WriteFile(f->handle, data, static_cast<uint32_t>(count)) != count) return -1;
  f->base += count;
  return f->size - f->base;
}

int32_t Net_FileSlotSize(int32_t slot) {
  FileSlot* f = Slot(slot);
  return f && (f->flags & 1) ? f->size : 0;
}

// For a writing slot this is the next offset to write, for a reading slot the start of its cache.
int32_t Net_FileSlotPosition(int32_t slot) {
  FileSlot* f = Slot(slot);
  return f && (f->flags & 1) ? f->base : 0;
}

// --- pacer -------------------------------------------------------------------------------

void Net_PacerInitAt(NetPacer* pacer, uint32_t now) {
  if (!pacer) return;
  *pacer = NetPacer{};
  pacer->lastTick = now;
}

void Net_PacerInit(NetPacer* pacer) { Net_PacerInitAt(pacer, Plat_GetTicks()); }

int32_t Net_PacerStepAt(NetPacer* p, int32_t limit, uint32_t now) {
  if (!p) return 1;
  const uint32_t diff = now >= p->lastTick ? now - p->lastTick : p->lastTick - now;
  int64_t elapsed = static_cast<int64_t>(diff) + p->carry;
  // Too early: lastTick and carry stay as they are, so the time goes on adding up. After 10 ms
  // with no carry the answer is 6.
  if (elapsed < 16) {
    p->lag = 0;
    const int64_t wait = 16 - elapsed;
    return static_cast<int32_t>(wait > 1 ? wait : 1);
  }
  p->lastTick = now;
  elapsed -= 16;
  if (elapsed >= 16) {
    ++p->lag;
    // While behind, the answer is 0 and the surplus is carried. With limit 2 and 50 ms gone, calls
    // at the same tick answer 0 (carry 34), 0 (carry 18), then 1 (carry 2).
    if (p->lag <= limit) {
      p->carry = static_cast<int32_t>(elapsed);
      return 0;
    }
    // Over the limit the whole steps still owed are dropped and only the part below 16 ms is kept.
    // With limit 1 the second call of that example has 18 left, carries 2 and answers 1.
    p->carry = static_cast<int32_t>(elapsed % 16);
    p->lag = 0;
    return 1;
  }
  p->carry = static_cast<int32_t>(elapsed);
  p->lag = 0;
  return 1;
}

int32_t Net_PacerStep(NetPacer* pacer, int32_t limit) {
  return Net_PacerStepAt(pacer, limit, Plat_GetTicks());
}
