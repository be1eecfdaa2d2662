/*
 * Runs a small TCP server on the loopback address that plays the account service for tests. Listen
 * opens the socket and must succeed before Serve, which polls the listener and all clients on the
 * calling thread and hands each read to Answer. Answer deciphers the bytes, updates the account
 * map, adds to the transcript and sends back a plain, unciphered phrase. One read is taken as one
 * whole request; nothing is joined across reads. The connection count is atomic and can be watched
 * from another thread, while the request list is a plain vector to be read once Serve has
 * returned.
 */
#include "tools/testpeer/account_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace testpeer {

namespace {

constexpr std::string_view kSignUpTag = "\x28\xD7\xA2\xB2\xE1\x29";    // "(注册)"
constexpr std::string_view kChangeTag = "\x28\xB8\xC4\xC3\xDC\x29";    // "(改密)"
constexpr std::string_view kSignedUp = "\xD7\xA2\xB2\xE1\xB3\xC9\xB9\xA6";  // "注册成功"
constexpr std::string_view kChanged = "\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6";   // "修改成功"
constexpr std::string_view kExists = "\xD5\xCA\xBA\xC5\xD2\xD1\xB4\xE6\xD4\xDA";  // "帐号已存在"
constexpr std::string_view kWrongOld = "\xBE\xC9\xC3\xDC\xC2\xEB\xB2\xBB\xD5\xFD\xC8\xB7";  // "旧密码不正确"

}  // namespace

// Ciphering and deciphering are the same operation, an XOR with the key stream. The state is
// rebuilt on every call, so each message has to be ciphered from the start of the stream.
std::string Rc4(std::string_view bytes, std::string_view key) {
  std::string out(bytes);
  // An empty key passes the bytes through, and also keeps the modulo by key.size() below from
  // dividing by zero.
  if (key.empty()) return out;
  std::array<unsigned char, 256> s{};
  for (unsigned i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (unsigned i = 0, j = 0; i < 256; ++i) {
    // The cast keeps key bytes above 0x7F from being added as negative numbers where char is
    // signed.
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) % 256;
    std::swap(s[i], s[j]);
  }
  unsigned i = 0, j = 0;
  for (char& c : out) {
    i = (i + 1) % 256;
    j = (j + s[i]) % 256;
    std::swap(s[i], s[j]);
    c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) % 256]);
  }
  return out;
}

AccountServer::~AccountServer() {
  for (int c : clients_) ::close(c);
  // Also closes a socket that Listen opened but could not bind, since listen_ keeps it.
  if (listen_ >= 0) ::close(listen_);
}

int AccountServer::Listen(int port) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) return 0;
  const int on = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t len = sizeof a;
  // getsockname reads back the real port, which the caller needs when it asked for port 0.
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return 0;
  return ntohs(a.sin_port);
}

void AccountServer::Serve(const std::atomic<bool>& stop) {
  while (!stop) {
    // Rebuilt each round because clients come and go. Entry 0 is the listener, and a client
    // accepted in this round is first polled in the next.
    std::vector<pollfd> fds{{listen_, POLLIN, 0}};
    for (int c : clients_) fds.push_back({c, POLLIN, 0});
    // A timeout and an error both return to the loop test, so `stop` is seen within about 100 ms
    // when nothing arrives.
    if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        clients_.push_back(c);
        ++connections_;
      }
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      // Hang-ups and errors go to recv too, whose result of 0 or less is what closes the client.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
      if (n <= 0) {
        ::close(fds[i].fd);
        clients_.erase(std::remove(clients_.begin(), clients_.end(), fds[i].fd), clients_.end());
        continue;
      }
      Answer(fds[i].fd, std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }
}

void AccountServer::Answer(int socket, std::string_view sealed) {
  const std::string request = Rc4(sealed, key_);
  requests_.push_back(request);
  std::string kind, account;
  std::string_view reply;
  if (const std::size_t tag = request.find(kSignUpTag); tag != std::string::npos) {
    kind = "sign-up";
    // The account is whatever precedes the tag and the password whatever follows: "ann(注册)pw1"
    // signs up ann with pw1.
    account = request.substr(0, tag);
    if (accounts_.count(account) != 0) {
      reply = kExists;
    } else {
      accounts_[account] = request.substr(tag + kSignUpTag.size());
      reply = kSignedUp;
    }
  } else if (const std::size_t first = request.find(kChangeTag); first != std::string::npos) {
    kind = "change";
    account = request.substr(0, first);
    const std::size_t second = request.find(kChangeTag, first + kChangeTag.size());
    // A change reads account, tag, old password, tag, new password. With no second tag the rest
    // counts as the old password and the request is refused below.
    const std::string old = request.substr(first + kChangeTag.size(),
                                           second == std::string::npos ? std::string::npos
                                                                       : second - first - kChangeTag.size());
    auto known = accounts_.find(account);
    // An account that is not in the map passes this test, so a change for it creates it with the
    // new password.
    if (second == std::string::npos || (known != accounts_.end() && known->second != old)) {
      reply = kWrongOld;
    } else {
      accounts_[account] = request.substr(second + kChangeTag.size());
      reply = kChanged;
    }
  } else {
    kind = "unknown";
  }
  // The transcript names the request and its account: never a password, never the bytes.
  if (!transcript_.empty()) {
    std::ofstream out(transcript_, std::ios::app);
    out << kind;
    if (!account.empty()) out << " account=" << account;
    out << " answer=" << (reply == kExists ? "exists" : reply == kSignedUp ? "signed-up" : reply == kChanged ? "changed"
                          : reply == kWrongOld ? "wrong-old-password" : "none") << '\n';
  }
  // MSG_NOSIGNAL keeps a client that has already hung up from ending the process with SIGPIPE. An
  // unknown request gets no reply and its connection stays open.
  if (!reply.empty()) ::send(socket, reply.data(), reply.size(), MSG_NOSIGNAL);
}

}  // namespace testpeer
