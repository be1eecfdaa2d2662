// The client's pre-game requests against the scripted login server over loopback: the login
// road with serials echoed, a refused login with its text, the sequence reset pushed by the
// server mid-road, and the server-list probe with its status reply.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_messages.h"
#include "client/tables/client_flags.h"
#include "tests/client/pregame/pregame_loopback_fixture.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_helpers.h"
#include "tools/testpeer/login_server.h"

namespace {

using qvtest::PollUntil;

using pregametest::ServerThread;

// The 64-byte login request as the login script builds it.
std::vector<std::uint8_t> LoginPayload(const char* account, const char* password) {
  // The account starts at 0, the password at 24 and the version at 48. The copy limits of 23, 23
  // and 11 leave a zero byte behind each text, so a 30-letter account is cut to 23 and still ends
  // properly.
  std::vector<std::uint8_t> p(64, 0);
  std::strncpy(reinterpret_cast<char*>(&p[0]), account, 23);
  std::strncpy(reinterpret_cast<char*>(&p[24]), password, 23);
  std::strncpy(reinterpret_cast<char*>(&p[48]), "1.0.12.7", 11);
  return p;
}

// Adds only the server list to the shared fixture's clean-up, because the probe test loads one.
class PregameLoopback : public pregametest::ClientLoopback {
 protected:
  void TearDown() override {
    Login_FreeServerList();
    ClientLoopback::TearDown();
  }
};

// The checks below take their numbers from here: two lines with loads 40 and 99, three characters,
// three status values, and a sequence reset to 500 once request 2008 has been answered.
const char kScenario[] =
    "account player s3cret\n"
    "lines 2 40,99\n"
    "second-password 1\n"
    "character 1001 Alpha 12 640 480\n"
    "character 1002 Beta 13\n"
    "character 1003 Gamma 14\n"
    "status 10,80,99\n"
    "after 2008 reset 500\n";

// Walks the whole road on one connection: login, line choice, character list, then one record for
// each character. The server's transcript is compared at the end, so an extra, missing or
// reordered message fails the test even if every reply decoded well.
TEST_F(PregameLoopback, LoginRoadWithSerialsEchoedAndSequenceResets) {
  ServerThread server(kScenario);
  ASSERT_NE(server.port(), 0);
  Connect(server.port());

  // Kept in a variable because three requests share it and the expected transcript lines are built
  // from it.
  const std::uint32_t loginSerial = Net_NextSerial();
  auto login = LoginPayload("player", "s3cret");
  // Request arms the reply slot before it sends, and returns an empty payload if no 2003 with this
  // serial comes in time.
  auto reply = Request(2001, loginSerial, login.data(), 64, 2003);
  pregame::LoginResult result;
  ASSERT_TRUE(pregame::DecodeLoginResult(reply.data(), static_cast<int>(reply.size()), &result));
  EXPECT_EQ(result.result, pregame::kLoginAccepted);
  EXPECT_EQ(result.lineCount, 2);
  // Index 1 is the second load of "40,99".
  EXPECT_EQ(result.loads[1], 99);
  EXPECT_EQ(result.secondPasswordState, 1);

  // The line choice and the character list reuse the login's serial.
  const auto line = pregame::EncodeServerGroupSelect(2);
  reply = Request(2141, loginSerial, &line, sizeof line, 2142);
  std::uint32_t group = 0;
  ASSERT_TRUE(pregame::DecodeServerGroupResult(reply.data(), static_cast<int>(reply.size()), &group));
  EXPECT_EQ(pregame::ServerGroupRefusalText(group), 0);

  const auto listRequest = pregame::EncodeCharacterListRequest("player");
  reply = Request(2008, loginSerial, &listRequest, sizeof listRequest, 2009);
  pregame::CharacterList list;
  ASSERT_TRUE(pregame::DecodeCharacterList(reply.data(), static_cast<int>(reply.size()), &list));
  ASSERT_TRUE(list.hasSlotInfo);
  EXPECT_EQ(list.usableSlots, 3);

  // The server reset the frame sequences after the list; once the client has read the reset
  // both directions count from 500 and the connection carries on.
  Connection* c = Net_GetDefaultConnection();
  ASSERT_NE(c, nullptr);
  // The reset is a message of its own behind the list reply, so having the list does not mean it
  // has been read. Sending before both counters stand at 500 would make the later check for 503
  // meaningless.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [c] { return c->sendSequence == 500 && c->receiveSequence == 500; }));

  // Each record request draws a new serial.
  std::vector<std::uint32_t> serials;
  for (std::uint32_t id : list.ids) {
    // The serial is stored before the request goes out, since the transcript check needs all three
    // in order.
    serials.push_back(Net_NextSerial());
    const auto req = pregame::EncodeCharacterIdRequest(id);
    reply = Request(2028, serials.back(), &req, sizeof req, 2033);
    const std::uint8_t* record =
        pregame::DecodeExactRecord(reply.data(), static_cast<int>(reply.size()), pregame::kCharacterRecordBytes);
    ASSERT_NE(record, nullptr) << id;
    std::uint32_t got = 0;
    // The character's id sits at offset 8 of the record; comparing it shows that each reply
    // belongs to its own request.
    std::memcpy(&got, record + 8, 4);
    EXPECT_EQ(got, id);
  }
  EXPECT_EQ(Net_IsConnected(), 1);
  // Three requests out and three replies in since the reset: 500 + 3 in each direction.
  EXPECT_EQ(c->sendSequence, 503);
  EXPECT_EQ(c->receiveSequence, 503);

  // One copy of the transcript serves all the checks below, so they judge the same state.
  const std::vector<std::string> t = server.Transcript();
  std::vector<std::string> received;
  for (const std::string& l : t) {
    // The server logs only its verdict, password=ok, so the password itself must not appear in any
    // line, sent or received.
    EXPECT_EQ(l.find("s3cret"), std::string::npos) << "the password reached the transcript: " << l;
    if (l.rfind("recv", 0) == 0) received.push_back(l);
  }
  const std::string s = std::to_string(loginSerial);
  const std::vector<std::string> expected = {
      "recv 1 2001 serial=" + s + " len=64 account=player password=ok version=1.0.12.7",
      "recv 1 2141 serial=" + s + " len=4 line=2",
      "recv 1 2008 serial=" + s + " len=21 account=player",
      "recv 1 2028 serial=" + std::to_string(serials[0]) + " len=4 id=1001",
      "recv 1 2028 serial=" + std::to_string(serials[1]) + " len=4 id=1002",
      "recv 1 2028 serial=" + std::to_string(serials[2]) + " len=4 id=1003",
  };
  EXPECT_EQ(received, expected);
  for (const std::string& l : t) EXPECT_EQ(l.rfind("error", 0), std::string::npos) << l;
  // Every reply went back with the request's serial.
  std::vector<std::string> sent;
  // Each line is cut before " len=", which leaves the connection, code and serial; payload sizes
  // play no part in this check.
  for (const std::string& l : t)
    if (l.rfind("send", 0) == 0) sent.push_back(l.substr(0, l.find(" len=")));
  // Message 167 is the sequence reset. The server pushes it without a request, hence serial 0, and
  // its place directly after 2009 shows that it followed the list.
  const std::vector<std::string> expectedSent = {
      "send 1 2003 serial=" + s, "send 1 2142 serial=" + s, "send 1 2009 serial=" + s, "send 1 167 serial=0",
      "send 1 2033 serial=" + std::to_string(serials[0]), "send 1 2033 serial=" + std::to_string(serials[1]),
      "send 1 2033 serial=" + std::to_string(serials[2]),
  };
  EXPECT_EQ(sent, expectedSent);
}

TEST_F(PregameLoopback, RefusedLoginCarriesTheServersText) {
  // The refusal is added to the common scenario; the words after its number are the text the
  // client must receive unchanged.
  ServerThread server(std::string(kScenario) + "refuse 8 wrong password\n");
  Connect(server.port());
  auto login = LoginPayload("player", "guess");
  auto reply = Request(2001, Net_NextSerial(), login.data(), 64, 2003);
  pregame::LoginResult result;
  ASSERT_TRUE(pregame::DecodeLoginResult(reply.data(), static_cast<int>(reply.size()), &result));
  EXPECT_EQ(result.result, pregame::kLoginRefusedWithText);
  EXPECT_STREQ(result.text, "wrong password");
}

TEST_F(PregameLoopback, ProbeStoresAPackedStatusAndEnds) {
  ServerThread server(std::string(kScenario) + "packed\n");
  qvtest::TempDir dir;
  // The server id 70005 is too large for 16 bits on purpose: the probe sends the low half, 70005 -
  // 65536 = 4469, which the transcript check looks for. Both ports lead to the test server.
  std::string text = "[SERVER]\nName=Local\nIp=127.0.0.1\nPort=" + std::to_string(server.port()) +
                     "\nID=1\nServerID=70005\nps_Ip=127.0.0.1\nps_Port=" + std::to_string(server.port()) + "\n";
  // The text is scrambled in place and keeps its size, because the loader expects the file in that
  // form. This has to happen before the file is written.
  World_ScrambleServerList(text.data(), static_cast<std::uint32_t>(text.size()));
  ASSERT_EQ(Login_LoadServerIni(dir.Write("server.ini", text).string().c_str()), 1);
  // The probe runs as an object in the hud pool. Its end is recognised by the live count returning
  // to this value, so the count is taken before the probe starts.
  const int before = qvtest::HudLiveCount();
  Login_ProbeServer(0);
  ASSERT_TRUE(PollUntil(qvtest::HudFrame, [&] { return qvtest::HudLiveCount() == before; }));
  // The scenario's "10,80,99" gives three status values, the third of them 99.
  EXPECT_EQ(Login_ServerStatusCount(0), 3);
  EXPECT_EQ(Login_ServerStatusBytes(0)[2], 99);
  // A finished probe must also have closed its connection, not just removed its object.
  EXPECT_EQ(Net_GetConnectManager().Count(), 0u);
  bool probed = false;
  for (const std::string& l : server.Transcript())
    probed = probed || l.find(" 7 serial=0 len=8 server=4469 index=0") != std::string::npos;  // 70005 & 0xFFFF
  EXPECT_TRUE(probed);
  bool packedReply = false;
  // The word "packed" in the sent line proves that the status went out in packed form, so the
  // three values checked above were unpacked by the client.
  for (const std::string& l : server.Transcript()) packedReply = packedReply || l.find(" 8 serial=0 len=13 packed") != std::string::npos;
  EXPECT_TRUE(packedReply);
}

}  // namespace
