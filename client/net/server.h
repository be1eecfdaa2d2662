#pragma once
// The server half of the network library: CnapiServer listens on a port, accepts peers and
// polls each peer's Connection with the same framing and message layer as the client side,
// and sends to one peer or to all. The client itself never starts one; the library keeps it
// whole (a test peer or a tool may). Also two small utilities of the library: a table of file
// slots and a 16-ms step pacer. Main thread only.
//
// Peers are admitted up to the peer limit and refused past it, whatever their address: who
// a peer is decides nothing here.

#include <cstdint>
#include <map>
#include <memory>

#include "client/net/socket.h"

// One accepted peer.
struct PeerRecord {
  int32_t state = 0;          // 2 active, 0 closed
  uint32_t closeRequest = 0;  // bit 0: close at the next poll
  uint32_t address = 0;       // IPv4, network byte order
  char addressText[20] = {};
  uint8_t flags = 0;
  Connection connection;
};

class CnapiServer {
 public:
  static constexpr int32_t kMaxPeers = 5000;
  virtual ~CnapiServer() = default;

  // The active record of an id, or null for an id <= 0, an unknown id or a closed peer.
  PeerRecord* FindPeer(int32_t id);
  // Hands out the next peer id: 1, 2, ... and 1 again instead of a negative number.
  int32_t NextPeerId();

  int32_t acceptLimit = 0;  // peer count at which every further peer is refused
  int32_t peerLimit = 0;    // the requested number of peers
  int listenSocket = -1;
  std::map<int32_t, std::unique_ptr<PeerRecord>> peers;
  int32_t nextPeerId = 1;
  int32_t peerCount = 0;
};

// The seven server state words, saved and restored by Net_SwapServerContext so that several
// servers can be kept, one at a time.
struct ServerContext {
  bool running = false;
  CnapiServer* server = nullptr;
  Connection* polled = nullptr;
  int32_t closeReason = 0;
  int32_t alternatePolling = 0;
  int32_t phase = 0;
  int32_t spareWord = 0;
};
void Net_SwapServerContext(ServerContext* context, int restore);

// Clears the listening-server flag (no server runs).
void Net_ClearServerFlag();
bool Net_IsServerRunning();
CnapiServer* Net_GetServer();

// Listens on the port (address text: a dotted address, or null/empty for any) for at most
// `peerLimit` peers (capped at 5000). Null while a server runs, for a limit <= 0, or when the
// socket cannot be made.
CnapiServer* Net_StartServer(int32_t peerLimit, int port, const char* address);
// As Net_StartServer inside a fresh context, which it answers (null on failure); the
// previous context is back in place when it returns.
std::unique_ptr<ServerContext> Net_StartServerIn(int32_t peerLimit, int port, const char* address);
// Closes every peer and the listening socket and deletes the server; with none running it
// touches nothing. Answers 1.
int Net_StopServer();
// Accepts waiting peers (announced as (null, 0, id)) and polls each active peer; a peer whose
// connection fails or that is flagged for closing is reported ("Disconnect !", 0, id) and
// closed, and only it. 1, or 0 when the listening socket cannot be polled.
int Net_PollServer(ReceiveCallback callback);

// Queues a finished message block for a peer: 1, or 0 for no such peer or when the peer's
// pending bytes would reach the pending limit (option 8; the peer is then flagged for closing).
int Net_SendToPeer(int id, const void* block, int length, int sendNow);
// Queues the block for every active peer; answers the number of peers that failed.
int Net_SendToAllPeers(const void* block, int length, int sendNow);
// Builds one message (serial 0; packed when flag bit 1 is clear, the payload is over 20 bytes
// and packing shrinks it) and sends it to every peer, at once with flag bit 0.
int Net_BroadcastMessage(int code, const void* payload, int length, int flags);
int Net_SendNapiSignal(int id, uint32_t serial);
// Code 2, 128 bytes: the flag byte and the text in 127 bytes (cut on a character boundary).
int Net_SendNapiText(int id, uint32_t serial, uint8_t flagByte, const char* text);
void Net_SetAlternatePeerPolling(int on);
void Net_SetServerSpareWord(int32_t value);

const char* Net_GetPeerAddressText(int id);  // "000.000.000.000" when not found
uint32_t Net_GetPeerAddress(int id);
int Net_GetPeerSocket(int id);  // 0 when not found
int Net_SetPeerOptions(int id, uint16_t bits);
int Net_SetPeerSequences(int id, uint16_t value);
int Net_SetPeerRawMode(int id);
// Flags the peer for closing at the next poll: 1, or 0 when there is no such peer.
int Net_ClosePeer(int id);
int Net_ClosePeerDispatch(int id);
// Copies the peer's newest received chunk and two zero bytes into `out` (capacity `outSize`):
// 1, or 0 when there is none or it does not fit.
int Net_PeekPeerMessage(int id, void* out, int outSize, int* outLength);
int32_t Net_GetPeerCount();

// --- file slots --------------------------------------------------------------------------
void Net_FileSlotsInit(int32_t count, int32_t cacheLimit, int32_t budget, int32_t handleLimit);
void Net_FileSlotsFree();
void Net_FileSlotClose(int32_t slot);
int Net_FileSlotOpenRead(int32_t slot, const char* path);
int Net_FileSlotCreate(int32_t slot, const char* path, int32_t size);
int32_t Net_FileSlotRead(int32_t slot, void* out, int32_t offset, int32_t count);
// Writes at the slot's current position (writes come in order): the bytes still to write, or
// -1 when the offset is not the position or the write fails.
int32_t Net_FileSlotWrite(int32_t slot, const void* data, int32_t offset, int32_t count);
int32_t Net_FileSlotSize(int32_t slot);
int32_t Net_FileSlotPosition(int32_t slot);

// --- pacer -------------------------------------------------------------------------------
struct NetPacer {
  int32_t carry = 0;
  uint32_t lastTick = 0;
  int32_t lag = 0;
};
void Net_PacerInit(NetPacer* pacer);
// 0 (another step is due at once), 1 (a step is due) or the milliseconds still to wait.
int32_t Net_PacerStep(NetPacer* pacer, int32_t limit);
// The same at a given tick (tests).
void Net_PacerInitAt(NetPacer* pacer, uint32_t now);
int32_t Net_PacerStepAt(NetPacer* pacer, int32_t limit, uint32_t now);
