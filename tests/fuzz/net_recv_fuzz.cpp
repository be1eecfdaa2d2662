// Arbitrary bytes from the peer through the receive path: frame cutting, message checks,
// unpacking and dispatch (with a reply slot and a plain handler registered). The first byte
// chooses how the rest is cut into reads; frames are rebuilt around part of the input so
// that the message layer is reached too.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "client/net/dispatch.h"
#include "client/net/frame.h"
#include "client/net/message.h"
#include "client/net/socket.h"
#include "client/pregame/pregame_messages.h"
#include "client/script/script_vm.h"
#include "client/world/session_messages.h"

namespace {

int Sink(const uint8_t* payload, int length, int, const MessageHeader*) {
  // Touch the promised two zero bytes after the payload.
  volatile uint8_t x = 0;
  if (payload) x = static_cast<uint8_t>(payload[length] | payload[length + 1]);
  (void)x;
  return 0;
}

void Deliver(uint8_t* data, int length, int id) { Net_OnReceive(data, length, id); }

bool Setup() {
  Net_Init(5000, 2);
  Net_AllocReplySlots();
  Net_SetCompressionMode(1);
  Net_RegisterHandler(0, Sink, 1);
  Net_RegisterHandler(700, Sink, 1);
  Net_RegisterHandler(2003, kNetReplySlot, 1);
  Net_ExpectReply(0, 2003, 0, 1);
  Script_InitVM();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;

  // 1. Raw bytes through a socket into the frame layer, in reads of a chosen size.
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) return 0;
  auto c = std::make_unique<Connection>();
  Net_InitConnection(c.get());
  c->socket = sv[0];
  const size_t step = 1 + (mode & 0x3F) * 97;
  uint16_t sequence = 1;
  size_t at = 0;
  while (at < size) {
    const size_t n = size - at < step ? size - at : step;
    if (mode & 0x80) {
      // Wrapped in good frames, so that every read reaches the message layer.
      uint8_t framed[kNetFrameHeader + 64 * 97 + 1];
      const uint16_t sum = static_cast<uint16_t>(Net_Checksum16(0, data + at, static_cast<int>(n)));
      const FrameHeader h = Net_MaskFrameHeader(static_cast<uint16_t>(n), sequence++, sum);
      std::memcpy(framed, &h, sizeof h);
      std::memcpy(framed + kNetFrameHeader, data + at, n);
      if (write(sv[1], framed, n + kNetFrameHeader) != static_cast<ssize_t>(n + kNetFrameHeader)) break;
    } else if (write(sv[1], data + at, n) != static_cast<ssize_t>(n)) {
      break;
    }
    at += n;
    const int frames = Net_ReceiveFrames(c.get());
    if (frames < 0) break;
    static uint8_t out[kNetMaxPayload + 2];
    int length = 0;
    while (Net_PopReceived(c.get(), out, &length)) {
      out[length] = out[length + 1] = 0;
      Deliver(out, length, mode & 1);
    }
  }
  Net_FreeChunkList(c->receiveHead, c->receiveTail);
  close(sv[0]);
  close(sv[1]);

  // 2. The same bytes as one message straight into dispatch (reaches the message checks
  // without needing a valid frame around it).
  if (size <= static_cast<size_t>(kNetMaxPayload)) {
    std::unique_ptr<uint8_t[]> message(new uint8_t[size + 2]);
    if (size) std::memcpy(message.get(), data, size);
    message[size] = message[size + 1] = 0;
    if (size) Net_DispatchMessage(message.get(), static_cast<int>(size), 0);
    // And with a header made valid, so the body checks and unpacking are reached.
    if (size >= 12) {
      std::memcpy(message.get(), data, size);
      auto* h = reinterpret_cast<MessageHeader*>(message.get());
      h->code = (mode & 2) ? 2003 : 700;
      h->checksum = 0;
      h->checksum = static_cast<uint16_t>(Net_Checksum16(0, h, 12));
      Net_Scramble(message.get(), 12);
      Net_DispatchMessage(message.get(), static_cast<int>(size), 0);
      // Replay with a capacity that is exactly the message.
      std::memcpy(message.get(), data, size);
      Net_UnpackMessage(mode >> 5, message.get(), static_cast<int>(size), static_cast<int>(size), 0);
    }
  }

  // 3. The same bytes as the payload of every pre-game reply and session message, in a buffer
  // of exactly their size so that any read past the end is caught.
  if (size <= static_cast<size_t>(kNetMaxPayload)) {
    std::unique_ptr<uint8_t[]> payload(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(payload.get(), data, size);
    const int n = static_cast<int>(size);
    using namespace pregame;
    LoginResult login;
    DecodeLoginResult(payload.get(), n, &login);
    std::uint32_t word;
    DecodeServerGroupResult(payload.get(), n, &word);
    DecodeGameLoginResult(payload.get(), n, &word);
    DecodeFaceCleared(payload.get(), n, &word);
    CharacterList list;
    DecodeCharacterList(payload.get(), n, &list);
    CreateResult create;
    DecodeCreateResult(payload.get(), n, &create);
    CreateChoiceResult choice;
    DecodeCreateChoiceResult(payload.get(), n, &choice);
    CreateAttributesResult attributes;
    DecodeCreateAttributesResult(payload.get(), n, &attributes);
    CreateFlagResult flag;
    DecodeCreateFlagResult(payload.get(), n, &flag);
    SlotCommandResult slot;
    DecodeSlotCommandResult(payload.get(), n, &slot);
    SecPassResult secPass;
    DecodeSecPassResult(payload.get(), n, &secPass);
    FaceChanged face;
    DecodeFaceChanged(payload.get(), n, &face);
    GameServerAddress address;
    DecodeGameServerAddress(payload.get(), n, &address);
    CheckUidResult uid;
    DecodeCheckUidResult(payload.get(), n, &uid);
    const MessageHandler handlers[] = {&Msg_OnDisconnectReason, &Msg_OnCaptionNotice, &Msg_OnSessionEnd,
                                       &Msg_OnSequenceReset,    &Msg_OnServerStatus,  &Msg_OnFaceChange,
                                       &Msg_OnServerScript,     &Msg_OnServerScriptOff};
    handlers[mode % 8](payload.get(), n, 0, nullptr);
    Msg_UnloadServerScript();
  }
  return 0;
}
