/*
 * Turns received bytes into calls of handlers registered by message code, and keeps replies for
 * requesters that poll for them. Net_Init makes the handler table and must come before
 * registration and before Net_AllocReplySlots, which sizes the reply table from its counts. The
 * poll functions pass received data through Net_OnReceive to Net_DispatchMessage, which
 * unscrambles, checks, unpacks and filters it before the handler runs. A requester arms a slot
 * with Net_ExpectReply, Net_StoreReply fills it, and Net_PollReply hands the reply out or reports
 * a time-out. One state object is shared without locks, so calls must not overlap across threads.
 */
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "client/net/server.h"
#include "engine/platform/platform.h"

namespace {

struct ReplySlot {
  uint32_t flags = 0;           // bit 0 armed, bit 1 a reply is stored
  uint32_t waitStart = 0;       // tick when the current wait began; 0 = not started
  uint32_t expectedSerial = 0;  // serial the reply must carry on connection 0; 0 = any
  uint8_t* replyData = nullptr; // owned
  uint32_t replyLength = 0;
  uint32_t userWord1 = 0;
  uint32_t userWord2 = 0;
};

constexpr uint32_t kArmed = 1;
constexpr uint32_t kStored = 2;
constexpr int kMaxCodes = 65536;  // codes travel as 16-bit words

// handlers and flagBytes lie in one block, so only handlers is freed. slotCodes and
// slotConnections keep the size the reply table was made with, as Net_Init can change the counts
// while older slots still exist.
struct DispatchState {
  int codeCount = 0;
  int connectionCount = 0;
  MessageHandler* handlers = nullptr;  // codeCount words, then codeCount flag bytes
  uint8_t* flagBytes = nullptr;
  ReplySlot* slots = nullptr;
  int slotCodes = 0;
  int slotConnections = 0;
  uint32_t serial = 0;
  NetMonitorHook receiveMonitor = nullptr;
  NetMonitorHook sendMonitor = nullptr;
  NetFilterHook preFilter = nullptr;
  NetFilterHook fallback = nullptr;
  NetInvalidHook invalid = nullptr;
  std::map<int, uint32_t> monitorValues;
  std::map<std::string, NetRouteFunction> routes;
  StatusCallback status = nullptr;
};

DispatchState d;

// Slots lie code by code within each connection: with 100 codes, connection 2 and code 5 give
// index 205.
ReplySlot* SlotOf(int connection, int code) {
  if (!d.slots || connection < 0 || connection >= d.slotConnections) return nullptr;
  if (code < 0 || code >= d.slotCodes) return nullptr;
  return &d.slots[static_cast<size_t>(code) + static_cast<size_t>(connection) * static_cast<size_t>(d.slotCodes)];
}

void FreeSlotBuffers() {
  if (!d.slots) return;
  const size_t n = static_cast<size_t>(d.slotCodes) * static_cast<size_t>(d.slotConnections);
  for (size_t i = 0; i < n; ++i) {
    std::free(d.slots[i].replyData);
    d.slots[i].replyData = nullptr;
  }
}

bool MonitorValueOf(int id, uint32_t* value) {
  auto it = d.monitorValues.find(id);
  if (it == d.monitorValues.end()) return false;
  *value = it->second;
  return true;
}

// A loss seen by the receive monitor ends the id's monitoring.
void MonitorLoss(const uint8_t* data, int id) {
  uint32_t value;
  if (d.receiveMonitor && data && MonitorValueOf(id, &value)) {
    d.receiveMonitor(value, nullptr, 0, id);
    d.monitorValues.erase(id);
  }
}

// Without a hook the caller's own default is returned: -1 for a code outside the table, 0 for a
// message that failed its check.
int Invalid(uint8_t* message, int bodyLength, int id, bool rescramble, int withoutHook) {
  if (!d.invalid) return withoutHook;
  if (rescramble) Net_Scramble(message, kNetMessageHeader);
  return d.invalid(message, bodyLength, id);
}

}  // namespace

// A new table starts empty, so handlers must be registered again. If the allocation fails, the old
// table and its code count stay. The reply slots are not resized here.
void Net_Init(int codes, int connections) {
  if (codes < 1) codes = 1;
  if (codes > kMaxCodes) codes = kMaxCodes;
  const size_t n = static_cast<size_t>(codes);
  void* block = std::calloc(1, n * sizeof(MessageHandler) + n);
  if (block) {
    std::free(d.handlers);
    d.handlers = static_cast<MessageHandler*>(block);
    d.flagBytes = reinterpret_cast<uint8_t*>(d.handlers + n);
    d.codeCount = codes;
  }
  d.connectionCount = connections < 0 ? 0 : connections;
  d.monitorValues.clear();
  Net_ResetLastMessage();
}

int Net_CodeCount() { return d.codeCount; }

// Without a table, because a count is 0 or the allocation failed, SlotOf gives null and the reply
// functions do nothing or report failure.
void Net_AllocReplySlots() {
  // Replies stored in an earlier table go with it.
  FreeSlotBuffers();
  delete[] d.slots;
  d.slots = nullptr;
  d.slotCodes = 0;
  d.slotConnections = 0;
  if (d.codeCount == 0 || d.connectionCount == 0) return;
  const size_t n = static_cast<size_t>(d.codeCount) * static_cast<size_t>(d.connectionCount);
  d.slots = new (std::nothrow) ReplySlot[n];
  if (!d.slots) return;
  d.slotCodes = d.codeCount;
  d.slotConnections = d.connectionCount;
}

void Net_FreeReplySlots() {
  FreeSlotBuffers();
  delete[] d.slots;
  d.slots = nullptr;
  d.slotCodes = 0;
  d.slotConnections = 0;
}

void Net_FreeTables() {
  Net_FreeReplySlots();
  std::free(d.handlers);
  d.handlers = nullptr;
  d.flagBytes = nullptr;
  d.codeCount = 0;
  Net_FreeLastMessage();
}

// A null handler is accepted: it sets the flag byte, leaves the code open for a later
// registration, and its messages go to the fallback hook.
int Net_RegisterHandler(int code, MessageHandler handler, int flagByte) {
  if (!d.handlers || code < 0 || code >= d.codeCount) return 0;
  if (d.handlers[code]) return 0;  // the first registration stays
  d.handlers[code] = handler;
  d.flagBytes[code] = static_cast<uint8_t>(flagByte);
  return 1;
}

MessageHandler Net_HandlerOf(int code) {
  if (!d.handlers || code < 0 || code >= d.codeCount) return nullptr;
  return d.handlers[code];
}

// -1 means a code outside the table; a code in range without a registration gives 0. The
// dispatcher needs this to tell an unknown code from one without a handler.
int Net_FlagByteOf(int code) {
  if (!d.handlers || code < 0 || code >= d.codeCount) return -1;
  return d.flagBytes[code];
}

void Net_SetMonitorHook(NetMonitorHook hook) { d.receiveMonitor = hook; }
void Net_SetSendMonitorHook(NetMonitorHook hook) { d.sendMonitor = hook; }
void Net_SetPreFilterHook(NetFilterHook hook) { d.preFilter = hook; }
void Net_SetFallbackHook(NetFilterHook hook) { d.fallback = hook; }
void Net_SetInvalidHook(NetInvalidHook hook) { d.invalid = hook; }
void Net_SetMonitorValue(int id, uint32_t value) { d.monitorValues[id] = value; }
void Net_ForgetMonitorValue(int id) { d.monitorValues.erase(id); }
void Net_SetRoute(const std::string& name, NetRouteFunction route) {
  if (route) {
    d.routes[name] = route;
  } else {
    d.routes.erase(name);
  }
}
void Net_ClearRoutes() { d.routes.clear(); }

void Net_CallSendMonitor(const uint8_t* message, int length, int id) {
  uint32_t value;
  if (d.sendMonitor && MonitorValueOf(id, &value)) d.sendMonitor(value, message, length, id);
}

int Net_DispatchMessage(uint8_t* message, int length, int id) {
  // A lost connection goes to the handler of code 0, which must therefore accept a null header and
  // length 0.
  if (length == 0) {
    MonitorLoss(message, id);
    MessageHandler h = Net_HandlerOf(0);
    if (!h) return 0;
    return h(message, 0, id, nullptr);
  }
  if (!message || length < 0) return 0;
  uint32_t monitorValue;
  if (d.receiveMonitor && MonitorValueOf(id, &monitorValue)) d.receiveMonitor(monitorValue, message, length, id);
  // Too short to hold a header: nothing in it can be read.
  if (length < kNetMessageHeader) return 0;

  Net_Scramble(message, kNetMessageHeader);
  auto* header = reinterpret_cast<MessageHeader*>(message);
  const int bodyLength = length - kNetMessageHeader;
  const int code = header->code;
  const int flagByte = Net_FlagByteOf(code);
  if (flagByte < 0) return Invalid(message, bodyLength, id, true, -1);

  // The payload may lie in this stack buffer, so a handler must copy what it wants to keep. The 2
  // extra bytes hold the zeros written after an unpacked payload.
  alignas(8) uint8_t unpacked[kNetMaxPayload + 2];
  const uint8_t* payload =
      Net_CheckAndUnpack(header, message + kNetMessageHeader, bodyLength, unpacked, flagByte);
  if (!payload) return Invalid(message, bodyLength, id, true, 0);

  if (id == 0) {
    const ReplySlot* slot = SlotOf(0, code);
    // Drops a late answer to an earlier request, so it cannot pass for the reply now awaited on
    // connection 0.
    if (slot && slot->expectedSerial != 0 && header->serial != slot->expectedSerial) return 0;
  }
  const int payloadLength = header->length;
  if (header->packedLength != 0) {
    unpacked[payloadLength] = 0;
    unpacked[payloadLength + 1] = 0;
  }
  if (d.preFilter && flagByte == 1 && d.preFilter(payload, payloadLength, id, header) == 0) return 0;

  MessageHandler handler = d.handlers[code];
  // A decoder that drops this message for its length says so in the log under this code.
  const NetHandlingScope handling(code);
  if (!handler) return d.fallback ? d.fallback(payload, payloadLength, id, header) : 0;
  if (!d.routes.empty()) {
    // The route gets the handler as an argument and decides whether to call it.
    auto it = d.routes.find("on_message");
    if (it != d.routes.end()) return it->second(handler, payload, payloadLength, id, header);
  }
  return handler(payload, payloadLength, id, header);
}

// With a status callback set, a loss goes there instead of to the handler of code 0.
// Net_DispatchMessage is then skipped, so the monitor has to be told here.
void Net_OnReceive(uint8_t* data, int length, int id) {
  if (length > 0) {
    Net_DispatchMessage(data, length, id);
    return;
  }
  if (d.status) {
    MonitorLoss(data, id);
    d.status(data == nullptr ? 1 : 0, id);
    return;
  }
  Net_DispatchMessage(data, 0, id);
}

// Net_OnReceive has no parameter for the callback, so it is set just for the length of the poll.
// Polls must not be nested: the inner one would clear the outer one's callback.
int Net_PollDefaultDispatch(StatusCallback status) {
  d.status = status;
  int r = Net_PollDefaultConnection(Net_OnReceive);
  d.status = nullptr;
  return r;
}

int Net_PollConnectionDispatch(Connection* connection, int id, StatusCallback status) {
  d.status = status;
  int r = Net_PollConnection(connection, id, Net_OnReceive);
  d.status = nullptr;
  return r;
}

int Net_PollServerDispatch(StatusCallback status) {
  d.status = status;
  int r = Net_PollServer(Net_OnReceive);
  d.status = nullptr;
  return r;
}

uint32_t Net_NextSerial() {
  ++d.serial;
  // After 0xFFFFFFFF the counter wraps to 0, which would mean any serial, so 1 is used.
  if (d.serial == 0) d.serial = 1;
  return d.serial;
}

void Net_SetSerialCounter(uint32_t value) { d.serial = value; }

// Arm before the reply can arrive, as Net_StoreReply ignores unarmed slots. Arming again discards
// an unread reply and restarts the wait; the buffer is kept for reuse.
void Net_ExpectReply(int connection, int code, uint32_t serial, int arm) {
  ReplySlot* s = SlotOf(connection, code);
  if (!s) return;
  if (arm) {
    s->flags = kArmed;
    s->waitStart = 0;
    s->expectedSerial = serial;
  } else {
    s->flags = 0;
    s->expectedSerial = 0;
  }
}

// Returns 1 with a reply, 0 while waiting, -1 when unarmed or timed out. The first call without a
// reply starts the clock. The data stays owned by the slot and may change with the next reply, but
// the slot remains armed.
int Net_PollReply(int connection, int code, const uint8_t** outData, int* outLength, int timeoutSeconds) {
  ReplySlot* s = SlotOf(connection, code);
  if (!s || !(s->flags & kArmed)) return -1;
  if (s->flags & kStored) {
    if (outData) *outData = s->replyData;
    if (outLength) *outLength = static_cast<int>(s->replyLength);
    s->flags &= ~kStored;
    s->waitStart = 0;
    return 1;
  }
  uint32_t now = Plat_GetTicks();
  if (now == 0) now = 1;  // 0 marks a wait that has not started
  if (s->waitStart == 0) {
    s->waitStart = now;
    return 0;
  }
  // The signed difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32.
  // Whole seconds are compared, so a time-out of 5 ends at 5000 ticks, not at 4999.
  int32_t diff = static_cast<int32_t>(now - s->waitStart);
  int64_t elapsed = diff < 0 ? -static_cast<int64_t>(diff) : diff;
  if (elapsed / 1000 < timeoutSeconds) return 0;
  // The slot stays armed, so a late reply can still be stored and further polling starts a full
  // new wait.
  s->waitStart = now;
  return -1;
}

void Net_DisarmAllReplies(int connection) {
  if (!d.slots || connection < 0 || connection >= d.slotConnections) return;
  const size_t n = static_cast<size_t>(d.slotCodes) * static_cast<size_t>(d.slotConnections);
  for (size_t i = 0; i < n; ++i) d.slots[i].flags = 0;
}

void Net_ClearAllReplies() {
  for (int c = 0; c < d.slotConnections; ++c)
    for (int code = 0; code < d.slotCodes; ++code) Net_ExpectReply(c, code, 0, 0);
}

int Net_DefaultReplyHandler(const uint8_t* payload, int length, int id, const MessageHeader* header) {
  if (!header) return 0;
  Net_StoreReply(id, header->code, payload, length);
  return 0;
}

void Net_StoreReply(int connection, int code, const uint8_t* data, int length) {
  ReplySlot* s = SlotOf(connection, code);
  if (!s || !(s->flags & kArmed) || length < 0) return;
  // A reply of the same length reuses the buffer. Otherwise the new one is allocated before the
  // old is freed, so a failure leaves data and length matching.
  if (!s->replyData || s->replyLength != static_cast<uint32_t>(length)) {
    if (length > 0) {
      auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
      if (!buffer) return;  // the requester's time-out ends the wait
      std::free(s->replyData);
      s->replyData = buffer;
    } else {
      std::free(s->replyData);
      s->replyData = nullptr;
    }
    s->replyLength = static_cast<uint32_t>(length);
  }
  if (length > 0 && data) std::memcpy(s->replyData, data, static_cast<size_t>(length));
  s->flags |= kStored;
}

uint32_t Net_ReplySerialOf(int connection, int code) {
  const ReplySlot* s = SlotOf(connection, code);
  return s ? s->expectedSerial : 0;
}

uint32_t Net_GetReplyWord(int connection, int code, int which) {
  const ReplySlot* s = SlotOf(connection, code);
  if (!s || !(s->flags & kArmed)) return 0;
  return which == 1 ? s->userWord1 : which == 2 ? s->userWord2 : 0;
}

void Net_SetReplyWord(int connection, int code, int which, uint32_t value) {
  ReplySlot* s = SlotOf(connection, code);
  if (!s || !(s->flags & kArmed)) return;
  if (which == 1) s->userWord1 = value;
  if (which == 2) s->userWord2 = value;
}

// Only the mark is cleared: the slot stays armed and goes on waiting for the next reply.
void Net_DropStoredReply(int connection, int code) {
  ReplySlot* s = SlotOf(connection, code);
  if (s && (s->flags & kArmed)) s->flags &= ~kStored;
}
