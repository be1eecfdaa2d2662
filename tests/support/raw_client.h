#pragma once
// A bare loopback client of the test server speaking the wire format: sends framed messages
// and reads the next message back, for tests of testpeer's own answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tools/testpeer/peer_codec.h"

namespace qvtest {

class RawClient {
 public:
  explicit RawClient(int port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
      ::close(socket_);
      socket_ = -1;
    }
  }
  ~RawClient() {
    if (socket_ >= 0) ::close(socket_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  bool connected() const { return socket_ >= 0; }
  bool Send(std::uint16_t code, const testpeer::Bytes& payload, std::uint32_t serial = 0) {
    testpeer::Message m;
    m.code = code;
    m.serial = serial;
    m.payload = payload;
    const testpeer::Bytes frame = testpeer::EncodeFrame(testpeer::EncodeMessage(m), sequence_++);
    return ::send(socket_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
  }
  // The next message, nullopt when none came within the wait or the stream broke.
  std::optional<testpeer::Message> Next(int waitMs = 10000) {
    for (;;) {
      std::string error;
      if (auto frame = reader_.Next(&error)) return testpeer::DecodeMessage(*frame, &error);
      if (!error.empty()) return std::nullopt;
      pollfd p{socket_, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) return std::nullopt;
      std::uint8_t buf[8192];
      const ssize_t n = ::recv(socket_, buf, sizeof buf, 0);
      if (n <= 0) return std::nullopt;
      reader_.Append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int socket_ = -1;
  std::uint16_t sequence_ = 1;
  testpeer::FrameReader reader_;
};

}  // namespace qvtest
