#pragma once
// The probe's fake game server: a listening socket on 127.0.0.1 inside the probe's own
// process that the client's default connection reaches through its real network code. It
// never blocks: each Poll accepts the client, reads what the client wrote and cuts it into
// messages (recorded in order); Send writes a message the client's next poll dispatches. It
// speaks the wire format through the test peer's codec, not the client's.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace uiprobe {

class FakeServer {
 public:
  FakeServer() = default;
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // Listens on 127.0.0.1 with a port of the system's choosing; answers the port, 0 on failure.
  int Listen();
  int port() const { return port_; }
  // Accepts a waiting client and reads whatever it wrote. False (with `error`) on a bad frame
  // or message; a closed client is forgotten.
  bool Poll(std::string* error);
  bool HasClient() const { return client_ >= 0; }
  // Sends one message (scrambled, or packed when `packed`); false without a client.
  bool Send(std::uint16_t code, std::uint32_t serial, const testpeer::Bytes& payload, bool packed, std::string* error);
  // Writes bytes as they are (a whole forged message with its frame, for malformed-input cases).
  bool SendRaw(const testpeer::Bytes& bytes, std::string* error);
  // Every message read since the last TakeReceived.
  std::vector<testpeer::Message> TakeReceived();

 private:
  void CloseClient();

  int listen_ = -1;
  int client_ = -1;
  int port_ = 0;
  std::uint16_t sendSequence_ = 1;
  testpeer::FrameReader reader_;
  std::vector<testpeer::Message> received_;
};

}  // namespace uiprobe
