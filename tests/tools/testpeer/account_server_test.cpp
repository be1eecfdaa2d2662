// testpeer's account server over loopback: requests enciphered as the launcher sends them get
// the scenario's answers (the sample account exists, a wrong old password is refused, the rest
// succeed), and its transcript names each request and account but never a password.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_env.h"
#include "tools/testpeer/account_server.h"

namespace {

// One request over a fresh connection: the server's answer (empty when none comes in time).
std::string AskAccountServer(int port, const std::string& sealed) {
  // Each call opens its own socket and closes it on every path. A failed connect, a short send, a
  // timeout or a closed peer all leave the answer empty, so the caller sees a mismatch.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  std::string answer;
  // MSG_NOSIGNAL turns a write to a closed peer into an error return; SIGPIPE would otherwise end
  // the whole test process.
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::send(s, sealed.data(), sealed.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(sealed.size())) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 10000) > 0) {
      char buf[256];
      const ssize_t n = ::recv(s, buf, sizeof buf, 0);
      if (n > 0) answer.assign(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(s);
  return answer;
}

TEST(AccountServer, AnswersFromItsAccountsAndKeepsPasswordsOutOfItsTranscript) {
  qvtest::TempDir dir;
  const std::string transcript = (dir.path() / "accounts.transcript").string();
  testpeer::AccountServer server;
  server.SetTranscriptFile(transcript);
  // The port is asserted before the thread starts: a failed ASSERT returns from the test, and
  // destroying a thread that is still joinable would terminate the program.
  const int port = server.Listen();
  ASSERT_NE(port, 0);
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.Serve(stop); });
  const std::string up = "\x28\xD7\xA2\xB2\xE1\x29", change = "\x28\xB8\xC4\xC3\xDC\x29";
  struct Case {
    const char* name;
    std::string request, answer;
  };
  // The cases run in order against one server. The fourth changes player1's password from "sample"
  // to "fresh77", which is why the same old password is refused in the fifth.
  const Case cases[] = {
      {"the sample account exists", "player1" + up + "secret77", "\xD5\xCA\xBA\xC5\xD2\xD1\xB4\xE6\xD4\xDA"},
      {"a new account", "player02" + up + "secret77", "\xD7\xA2\xB2\xE1\xB3\xC9\xB9\xA6"},
      {"a wrong old password", "player1" + change + "wrong77" + change + "fresh77",
       "\xBE\xC9\xC3\xDC\xC2\xEB\xB2\xBB\xD5\xFD\xC8\xB7"},
      {"the right old password", "player1" + change + "sample" + change + "fresh77", "\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6"},
      {"the changed one counts next", "player1" + change + "sample" + change + "other77",
       "\xBE\xC9\xC3\xDC\xC2\xEB\xB2\xBB\xD5\xFD\xC8\xB7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AskAccountServer(port, testpeer::Rc4(c.request, "57wuzelori57")), c.answer);
  }
  // Serve must have returned before the transcript is read, so join comes first and no line can
  // still be on its way.
  stop = true;
  serving.join();
  std::ifstream in(transcript);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "sign-up account=player1 answer=exists\n"
            "sign-up account=player02 answer=signed-up\n"
            "change account=player1 answer=wrong-old-password\n"
            "change account=player1 answer=changed\n"
            "change account=player1 answer=wrong-old-password\n");
  // This runs even when the comparison above fails, and then names the password that leaked.
  for (const char* secret : {"secret77", "wrong77", "fresh77", "sample", "other77"})
    EXPECT_EQ(text.str().find(secret), std::string::npos) << secret;
}

}  // namespace
