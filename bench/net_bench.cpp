// Throughput of the client's wire: frame cutting and packing, message encode/decode in both
// forms, dispatch by code, and a flood through a real loopback socket.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "client/net/dispatch.h"
#include "client/net/frame.h"
#include "client/net/message.h"
#include "client/net/socket.h"
#include "tools/testpeer/peer_codec.h"

namespace {

using testpeer::Bytes;

// Byte i is i * 31 + 7 cut to eight bits: 7, 38, 69 and so on, with i = 9 giving 286 - 256 = 30.
// Since 31 is odd, the values repeat after 256 bytes and not sooner, so a 4096-byte payload is
// sixteen copies of one block and packs well, while a 64-byte one holds no repeated byte for
// deflate to match.
Bytes Payload(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + 7);
  return b;
}

// A scrambled 64-byte message as it travels inside a frame.
Bytes WireMessage(uint16_t code, size_t size) {
  testpeer::Message m;
  m.code = code;
  m.serial = 1;
  m.payload = Payload(size);
  return testpeer::EncodeMessage(m);
}

void BM_FrameCutAndCheck(benchmark::State& state) {
  auto c = std::make_unique<Connection>();
  Net_InitConnection(c.get());
  Bytes stream;
  int frames = 0;
  const Bytes message = WireMessage(700, 64);
  // Stops before the stream outgrows the receive buffer, because every pass copies all of it in at
  // once. The 6 is what a frame adds to its message.
  while (stream.size() + 6 + message.size() <= static_cast<size_t>(kNetBufferSize)) {
    Bytes f = testpeer::EncodeFrame(message, static_cast<uint16_t>(frames + 1));
    stream.insert(stream.end(), f.begin(), f.end());
    ++frames;
  }
  for (auto _ : state) {
    // Cutting consumes the buffered bytes, so each pass restores bytes, fill level and sequence
    // together. The sequence goes back to 1 because the frames were numbered from 1 when the
    // stream was built.
    std::memcpy(c->receiveBuffer, stream.data(), stream.size());
    c->receiveFill = static_cast<int32_t>(stream.size());
    c->receiveSequence = 1;
    int cut = Net_CutFrames(c.get());
    benchmark::DoNotOptimize(cut);
    // Releases the messages this pass cut, so the lists do not grow with the iteration count. The
    // call is handed the two ends of the list but not the counter, which is therefore cleared
    // separately.
    Net_FreeChunkList(c->receiveHead, c->receiveTail);
    c->receivedCount = 0;
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_FrameCutAndCheck);

void BM_FramePack(benchmark::State& state) {
  auto c = std::make_unique<Connection>();
  Net_InitConnection(c.get());
  c->socket = INT_MAX;  // queued blocks are kept; nothing is written here
  const Bytes message = WireMessage(700, 64);
  // As many messages as fit in one buffer of kNetBufferSize once the 6 bytes of framing are added
  // to each, so a single pack call has room for everything queued in the pass.
  const int perPass = kNetBufferSize / (6 + static_cast<int>(message.size()));
  for (auto _ : state) {
    for (int i = 0; i < perPass; ++i) Net_QueueSend(c.get(), message.data(), static_cast<int>(message.size()));
    benchmark::DoNotOptimize(Net_PackSendQueue(c.get()));
    // Drops the packed bytes as if they had been sent. Without this the next pass would start with
    // a full buffer and have nowhere to pack.
    c->sendFill = 0;
  }
  // Takes the made-up descriptor out again before the connection goes away, then frees whatever is
  // still queued.
  c->socket = -1;
  Net_FreeChunkList(c->sendHead, c->sendTail);
  state.SetItemsProcessed(state.iterations() * perPass);
}
BENCHMARK(BM_FramePack);

// One round trip per iteration: build into `wire`, pass the header through Net_Scramble, then
// check and unpack into `out`. With flags 0 the message stays unpacked; PackedMessages passes
// kSendMayPack. The buffers are allocated before the loop, so the timing covers the message work
// and not vector growth.
void EncodeDecode(benchmark::State& state, size_t size, int flags) {
  Net_Init(5000, 2);
  Net_SetCompressionMode(1);
  const Bytes payload = Payload(size);
  std::vector<uint8_t> wire(kNetMaxPayload + 2);
  std::vector<uint8_t> out(kNetMaxPayload + 2);
  for (auto _ : state) {
    int n = Net_BuildMessage(700, 5, payload.data(), static_cast<int>(size), flags, wire.data(),
                             static_cast<int>(wire.size()));
    Net_Scramble(wire.data(), kNetMessageHeader);
    // The header lies at the start of `wire` and the body follows at byte 12. n counts both, so
    // the body length is n - 12.
    const uint8_t* p = Net_CheckAndUnpack(reinterpret_cast<MessageHeader*>(wire.data()), wire.data() + 12, n - 12,
                                          out.data(), 1);
    if (!p) state.SkipWithError("refused");
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
  // Pairs with the Net_Init at the top. The harness may run a benchmark several times while it
  // settles on an iteration count, so each run has to release its own tables.
  Net_FreeTables();
}

void BM_MessageScrambled64(benchmark::State& state) { EncodeDecode(state, 64, 0); }
BENCHMARK(BM_MessageScrambled64);
void BM_MessageScrambled1K(benchmark::State& state) { EncodeDecode(state, 1024, 0); }
BENCHMARK(BM_MessageScrambled1K);
// zlib's own work on the same payload, reusing its streams as well as it can: deflate plus
// inflate of the bytes, nothing else. Answers seconds per block over `blocks` blocks.
double ZlibSecondsPerBlock(const Bytes& payload, int64_t blocks) {
  // Zeroed streams have null zalloc, zfree and opaque, which makes zlib use its default
  // allocators; inflateInit also reads next_in and avail_in.
  z_stream d{}, i{};
  deflateInit2(&d, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  inflateInit(&i);
  // compressBound gives the worst-case packed size for these default settings, so a single deflate
  // call with Z_FINISH can complete the block.
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(payload.size())));
  std::vector<uint8_t> back(payload.size());
  const auto start = std::chrono::steady_clock::now();
  for (int64_t n = 0; n < blocks; ++n) {
    // Resetting keeps the memory the stream already owns and sets total_out back to zero, which is
    // why total_out below is the length of this block alone.
    deflateReset(&d);
    d.next_in = const_cast<Bytef*>(payload.data());
    d.avail_in = static_cast<uInt>(payload.size());
    d.next_out = packed.data();
    d.avail_out = static_cast<uInt>(packed.size());
    deflate(&d, Z_FINISH);
    inflateReset(&i);
    i.next_in = packed.data();
    i.avail_in = static_cast<uInt>(d.total_out);
    i.next_out = back.data();
    i.avail_out = static_cast<uInt>(back.size());
    inflate(&i, Z_FINISH);
    benchmark::DoNotOptimize(back.data());
  }
  // Read before the streams are ended, so neither their set-up nor their release counts towards
  // the result.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  deflateEnd(&d);
  inflateEnd(&i);
  return seconds / static_cast<double>(blocks);
}

// Packed messages, built and checked as the managed connections do, beside zlib's own deflate
// plus inflate of the same payload in the same run: `vs_zlib` is zlib's time over ours (1.0 =
// a packed message costs what zlib's work on its payload costs).
void PackedMessages(benchmark::State& state, size_t size) {
  // The clock spans the whole EncodeDecode call, so table set-up and release are spread over the
  // iterations along with the messages.
  const auto start = std::chrono::steady_clock::now();
  EncodeDecode(state, size, kSendMayPack);
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations());
  // Runs after the benchmark loop has ended, so it does not add to the time reported for the
  // benchmark itself. It uses the same iteration count. If zlib needs 30 microseconds a block and
  // a message takes 40, `vs_zlib` is 30 / 40 = 0.75.
  const double zlib = ZlibSecondsPerBlock(Payload(size), state.iterations());
  state.counters["vs_zlib"] = benchmark::Counter(zlib / ours);
}

void BM_MessagePacked4K(benchmark::State& state) {
  // A compressible payload, as most packed server replies are.
  PackedMessages(state, 4096);
}
BENCHMARK(BM_MessagePacked4K);
void BM_MessagePacked64(benchmark::State& state) { PackedMessages(state, 64); }
BENCHMARK(BM_MessagePacked64);

// Reset by BM_LoopbackFlood before each burst and compared with the expected total to see when the
// burst has been handled. The writer thread does not touch it, so a plain int is enough.
int g_handled = 0;
int CountHandler(const uint8_t*, int, int, const MessageHeader*) {
  ++g_handled;
  return 0;
}

void BM_Dispatch(benchmark::State& state) {
  Net_Init(5000, 2);
  Net_RegisterHandler(700, CountHandler, 1);
  const Bytes message = WireMessage(700, 64);
  std::vector<uint8_t> buffer(message.size() + 2, 0);
  for (auto _ : state) {
    // Dispatch gets a writable buffer, so the scrambled original is copied in afresh each time and
    // every pass starts from the same bytes.
    std::memcpy(buffer.data(), message.data(), message.size());
    benchmark::DoNotOptimize(Net_DispatchMessage(buffer.data(), static_cast<int>(message.size()), 0));
  }
  state.SetItemsProcessed(state.iterations());
  Net_FreeTables();
}
BENCHMARK(BM_Dispatch);

// 10,000 scrambled 64-byte messages per iteration from a writer thread through a TCP
// loopback socket into the client's poll and dispatch.
void BM_LoopbackFlood(benchmark::State& state) {
  constexpr int kMessages = 10000;
  Net_Startup();
  Net_Init(5000, 2);
  Net_RegisterHandler(700, CountHandler, 1);
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at zero, so the system picks a free one at bind; getsockname then reads it
  // back for the client to connect to.
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  ::listen(listener, 1);
  socklen_t len = sizeof sa;
  getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  // Connecting before accepting works on one thread because the listening socket's backlog
  // completes the TCP handshake by itself.
  if (!Net_OpenDefaultConnection("127.0.0.1", ntohs(sa.sin_port))) {
    state.SkipWithError("cannot connect");
    return;
  }
  int peer = ::accept(listener, nullptr, nullptr);
  Bytes stream;
  const Bytes message = WireMessage(700, 64);
  for (int i = 0; i < kMessages; ++i) {
    Bytes f = testpeer::EncodeFrame(message, static_cast<uint16_t>(i + 1));
    stream.insert(stream.end(), f.begin(), f.end());
  }
  // One release lets the writer send the whole stream once. The semaphore also orders access to
  // `stop`: it is written before a release and read after the matching acquire, so it need not be
  // atomic.
  std::counting_semaphore<1024> go(0);
  bool stop = false;
  std::thread writer([&] {
    for (;;) {
      go.acquire();
      if (stop) return;
      size_t done = 0;
      while (done < stream.size()) {
        // send may take fewer bytes than offered, so the loop goes on from `done`. MSG_NOSIGNAL
        // turns a closed connection into an error return instead of a SIGPIPE that would end the
        // process.
        ssize_t n = ::send(peer, stream.data() + done, stream.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
      }
    }
  });
  int64_t polls = 0;
  for (auto _ : state) {
    // The same stream, with frames numbered 1 to 10,000, is replayed in each iteration, so the
    // sequence must return to 1. Both this and the counter are reset before the writer is
    // released, while no new data is under way.
    Net_SetFrameSequences(nullptr, 1);
    g_handled = 0;
    go.release();
    while (g_handled < kMessages) {
      if (Net_PollDefaultDispatch(nullptr) != 1) {
        state.SkipWithError("connection lost");
        break;
      }
      ++polls;
    }
  }
  // The order matters: set the flag, wake the writer so that it sees it, and join before the
  // socket and the stream it uses go away.
  stop = true;
  go.release();
  writer.join();
  Net_CloseDefaultConnection();
  ::close(peer);
  ::close(listener);
  Net_FreeTables();
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.counters["polls_per_10k"] = benchmark::Counter(static_cast<double>(polls) / static_cast<double>(state.iterations()));
}
// Wall time is used because part of the work happens in the writer thread and the kernel, which
// the main thread's CPU time would not show.
BENCHMARK(BM_LoopbackFlood)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
