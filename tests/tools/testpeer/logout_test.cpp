// testpeer's answer to the player's logout: the directive's forms, the 4003 reply with the
// request's serial and result, its transcript fields, and the sample road answering it over
// loopback.

#include "tools/testpeer/logout.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "tools/testpeer/sample_road.h"

namespace {

using testpeer::Bytes;

Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

TEST(TestpeerLogout, TheDirectiveSetsTheAnswer) {
  const struct {
    const char* text;
    bool ok, answer;
    std::uint32_t result;
  } cases[] = {
      {"", true, true, 0},
      {"logout-result 0\n", true, true, 0},
      {"logout-result 7\n", true, true, 7},
      {"logout-result -1\n", true, true, 0xFFFFFFFFu},
      {"logout-result none\n", true, false, 0},
      {"logout-result\n", false, true, 0},
      {"logout-result x7\n", false, true, 0},
      {"logout-result 1 2\n", false, true, 0},
  };
  for (const auto& c : cases) {
    testpeer::Scenario s;
    std::string error;
    EXPECT_EQ(testpeer::ParseScenario(c.text, &s, &error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_NE(error.find("logout-result"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(s.logout.answer, c.answer) << c.text;
    EXPECT_EQ(s.logout.result, c.result) << c.text;
  }
}

TEST(TestpeerLogout, AnswersWithTheResultAndNamesTheId) {
  std::uint16_t code = 0;
  Bytes reply;
  std::string fields;
  testpeer::AnswerLogout({true, 5}, Le32(1001), &code, &reply, &fields);
  EXPECT_EQ(code, testpeer::kLogoutResult);
  EXPECT_EQ(reply, Le32(5));
  EXPECT_EQ(fields, " id=1001");

  code = 0;
  reply.clear();
  testpeer::AnswerLogout({false, 0}, Le32(1001), &code, &reply, &fields);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(reply.empty());

  testpeer::AnswerLogout({true, 0}, Bytes{1, 2}, &code, &reply, &fields);
  EXPECT_EQ(fields, " id=513 malformed");
  EXPECT_EQ(reply, Le32(0));
}

// A client of the server made with the peer's own codec.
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
  bool Send(std::uint16_t code, std::uint32_t serial, const Bytes& payload) {
    testpeer::Message m;
    m.code = code;
    m.serial = serial;
    m.payload = payload;
    const Bytes frame = testpeer::EncodeFrame(testpeer::EncodeMessage(m), sequence_++);
    return ::send(socket_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
  }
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

TEST(TestpeerLogout, TheSampleRoadAnswersTheLogoutOverLoopback) {
  testpeer::LoginServer server(testpeer::SampleRoadScenario("player1", "sample"));
  const int port = server.Listen();
  ASSERT_NE(port, 0);
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.Serve(stop, 5); });
  {
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.Send(testpeer::kLogoutRequest, 77, Le32(testpeer::kRoadCharacterIds[0])));
    const auto answer = client.Next();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->code, testpeer::kLogoutResult);
    EXPECT_EQ(answer->serial, 77u);
    EXPECT_EQ(answer->payload, Le32(0));
  }
  stop = true;
  serving.join();
  bool received = false, sent = false;
  for (const std::string& l : server.Transcript()) {
    received = received || l == "recv 1 3004 serial=77 len=4 id=1001";
    sent = sent || l == "send 1 4003 serial=77 len=4";
  }
  EXPECT_TRUE(received);
  EXPECT_TRUE(sent);
}

}  // namespace
