/*
 * Plays the server end of one loopback TCP connection. Listen opens the socket, Poll moves
 * incoming bytes through the frame reader and the decoder into a queue that TakeReceived empties,
 * and Send encodes a message for SendRaw to write. The reader and the send sequence belong to the
 * current connection and start afresh with each one, while messages already queued outlive it.
 */
#include "tools/ui_probe/fake_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace uiprobe {

FakeServer::~FakeServer() {
  CloseClient();
  if (listen_ >= 0) close(listen_);
}

int FakeServer::Listen() {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_ < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below reads the choice back.
  a.sin_port = 0;
  socklen_t n = sizeof a;
  if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 4) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
    return 0;
  port_ = ntohs(a.sin_port);
  return port_;
}

void FakeServer::CloseClient() {
  if (client_ >= 0) close(client_);
  client_ = -1;
  reader_ = testpeer::FrameReader{};
  sendSequence_ = 1;
}

bool FakeServer::Poll(std::string* error) {
  if (listen_ < 0) return true;
  // A new connection replaces the old one, as a reconnecting client's would.
  const int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) {
    // Must come before the assignment, because it resets client_ to -1.
    CloseClient();
    client_ = fd;
  }
  if (client_ < 0) return true;
  std::uint8_t buffer[8192];
  for (;;) {
    const ssize_t got = recv(client_, buffer, sizeof buffer, 0);
    if (got > 0) {
      reader_.Append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    // EAGAIN only means that everything waiting has been read, and after EINTR the rest is left
    // for the next Poll. A result of 0 is the client's own close.
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) CloseClient();
    break;
  }
  for (;;) {
    std::string why;
    std::optional<testpeer::Bytes> frame = reader_.Next(&why);
    // Tested before the frame itself, since an empty result without a reason only means that the
    // next frame is not complete yet.
    if (!why.empty()) {
      *error = "the client sent a bad frame: " + why;
      return false;
    }
    if (!frame) break;
    std::optional<testpeer::Message> m = testpeer::DecodeMessage(*frame, &why);
    if (!m) {
      *error = "the client sent a bad message: " + why;
      return false;
    }
    received_.push_back(std::move(*m));
  }
  return true;
}

bool FakeServer::SendRaw(const testpeer::Bytes& bytes, std::string* error) {
  if (client_ < 0) {
    *error = "no client is connected to the fake server";
    return false;
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "the fake server could not write to the client";
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool FakeServer::Send(std::uint16_t code, std::uint32_t serial, const testpeer::Bytes& payload, bool packed,
                      std::string* error) {
  testpeer::Message m;
  m.code = code;
  m.serial = serial;
  m.payload = payload;
  testpeer::EncodeOptions o;
  o.pack = packed;
  // The sequence number is used up even if the write fails; bytes sent directly through SendRaw do
  // not advance it.
  return SendRaw(testpeer::EncodeFrame(testpeer::EncodeMessage(m, o), sendSequence_++), error);
}

std::vector<testpeer::Message> FakeServer::TakeReceived() {
  std::vector<testpeer::Message> out;
  out.swap(received_);
  return out;
}

}  // namespace uiprobe
