#pragma once
// The lowest layer of the network library: the Connection record, non-blocking TCP
// connections, the send and receive lists, writing the send buffer and the once-per-frame
// poll that turns socket events into ReceiveCallback calls. There is no network thread:
// every connection is polled from the main thread with zero-timeout waits.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kNetMaxPayload = 30000;     // largest frame payload
inline constexpr int kNetFrameHeader = 6;        // masked frame header in front of it
inline constexpr int kNetBufferSize = kNetMaxPayload + kNetFrameHeader;  // 30006

// Error numbers the library reports, with the values WinSock gives them.
namespace wsa {
inline constexpr int kWouldBlock = 10035;
inline constexpr int kAddressFamily = 10047;
inline constexpr int kNetDown = 10050;
inline constexpr int kNetUnreachable = 10051;
inline constexpr int kConnectionAborted = 10053;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kNoBuffers = 10055;
inline constexpr int kNotConnected = 10057;
inline constexpr int kTimedOut = 10060;
inline constexpr int kConnectionRefused = 10061;
inline constexpr int kHostUnreachable = 10065;
// The WinSock number for an errno value.
int FromErrno(int err);
}  // namespace wsa

// The library's own last-error codes.
inline constexpr int32_t kNetErrNoRecord = static_cast<int32_t>(0xFF100001u);
inline constexpr int32_t kNetErrHasSocket = static_cast<int32_t>(0xFF100002u);
inline constexpr int32_t kNetErrResolve = static_cast<int32_t>(0xFF100003u);
inline constexpr int32_t kNetErrSocket = static_cast<int32_t>(0xFF100004u);
inline constexpr int32_t kNetErrEvent = static_cast<int32_t>(0xFF100005u);
inline constexpr int32_t kNetErrEventSelect = static_cast<int32_t>(0xFF100006u);
inline constexpr int32_t kNetErrConnect = static_cast<int32_t>(0xFF100007u);
inline constexpr int32_t kNetErrPeerClosed = static_cast<int32_t>(0xFF100008u);
inline constexpr int32_t kNetErrBadFrame = static_cast<int32_t>(0xFF100009u);
inline constexpr int32_t kNetErrFlush = static_cast<int32_t>(0xFF10000Au);
inline constexpr int32_t kNetErrSendDeadline = static_cast<int32_t>(0xFF10000Bu);

// ConnectionOptions bits. The client opens every connection with options 0; the bits belong
// to the library's server side.
enum ConnectionOptions : uint16_t {
  kConnCloseOnOverload = 0x0001,
  kConnDeferredDelivery = 0x0002,
  kConnSendDeadline = 0x0004,
  kConnPendingLimit = 0x0008,
  kConnReadAgain = 0x1000,
  kConnWriteAgain = 0x2000,
  kConnRaw = 0x8000,
};

// Why the last poll closed a connection.
enum CloseReason : int {
  kCloseNone = 0,
  kCloseReceiveError = 1,
  kCloseFlood = 2,
  kCloseStopRequested = 3,
  kCloseTooManyQueued = 4,
  kCloseSendDeadline = 5,
  kClosePendingLimit = 6,
};

// One element of a send or receive list: `length` bytes (1..30000) followed by room for two
// zero bytes, in one allocation sized to the block.
struct NetChunk {
  uint32_t length;
  NetChunk* next;
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// What stands for the WinSock event object of a socket: which completions the poll still
// waits for.
struct NetEvent {
  bool connectPending = false;  // connect under way; the poll reports its completion
  bool writeBlocked = false;    // a send would have blocked; report writability once
};

struct Connection {
  int socket = -1;
  NetEvent* networkEvent = nullptr;
  uint16_t sendSequence = 1;
  uint16_t receiveSequence = 1;
  uint16_t options = 0;
  NetChunk* receiveHead = nullptr;
  NetChunk* receiveTail = nullptr;
  NetChunk* sendHead = nullptr;
  NetChunk* sendTail = nullptr;
  int32_t receivedCount = 0;
  uint8_t receiveBuffer[kNetBufferSize + 1] = {};
  uint8_t sendBuffer[kNetBufferSize + 1] = {};
  int32_t receiveFill = 0;
  int32_t sendFill = 0;
  int32_t sendDeadline = 0;
  int32_t pendingBytes = 0;
};

// (data, length, connection id). length > 0: one received message followed by two zero
// bytes. length 0, data null: connected. length 0, data "Disconnect !": lost.
// The message bytes are the poll's own and may be changed in place by the callback.
using ReceiveCallback = void (*)(uint8_t* data, int length, int connectionId);

inline constexpr char kNetDisconnectText[] = "Disconnect !";
// True for the data of a lost-connection report.
bool Net_IsDisconnectText(const void* data);

int Net_Startup();
int Net_WinsockStartup();
Connection* Net_OpenDefaultConnection(const char* host, int port);
Connection* Net_OpenExtraConnection(const char* host, int port);
int Net_OpenSocket(Connection* connection, const char* host, int port);
void Net_InitConnection(Connection* record);
int Net_CloseConnection(Connection* connection);
int Net_CloseDefaultConnection();
int Net_CloseExtraConnection(Connection* connection);
Connection* Net_GetDefaultConnection();
int Net_GetSocket(const Connection* connection);
int Net_GetPolledSocket();
void Net_SetConnectionOptions(Connection* connection, uint16_t bits);
void Net_SetRawMode(Connection* connection);
void Net_SetFrameSequences(Connection* connection, uint16_t value);
int Net_QueueSend(Connection* connection, const void* block, int length);
int Net_QueueSendDefault(const void* block, int length, int sendNow);
int Net_QueueSendOn(Connection* connection, const void* block, int length, int sendNow);
int Net_PopReceived(Connection* connection, void* out, int* outLength);
int Net_SendBuffered(Connection* connection, int32_t now);
int Net_PollConnection(Connection* connection, int connectionId, ReceiveCallback callback);
int Net_PollClient(int connectionId, Connection* connection, ReceiveCallback callback, int32_t now);
int Net_PollDefaultConnection(ReceiveCallback callback);
void Net_SetLastError(int32_t code);
int32_t Net_TakeLastError();
int Net_TakeCloseReason();
void Net_SetDeliveryLimits(int perPoll, int queuedLimit);
void Net_SetPendingLimit(int32_t bytes);
int32_t Net_GetPendingLimit();
int Net_OpenListenSocket(int port, const char* address);

// A resolved host: its name and IPv4 addresses (network byte order, four bytes each).
struct NetHostEntry {
  std::string name;
  std::vector<uint32_t> addresses;
};
const NetHostEntry* Net_LookupHost(const char* text);
int Net_IsPrivateAddress(int firstOctet, int secondOctet);
int Net_GetLocalAddress(int mode, char* out);
int Net_Shutdown();

// Seconds of the tick clock, the unit of the send deadline.
int32_t Net_NowSeconds();

// Used inside the library: the stop flag raised by the dispatcher, and freeing a list.
void Net_RequestStop();
void Net_FreeChunkList(NetChunk*& head, NetChunk*& tail);
NetChunk* Net_NewChunk(const void* bytes, int length);
// Appends a chunk to the receive list; false when it cannot be stored.
bool Net_PushReceived(Connection* connection, const void* bytes, int length);
