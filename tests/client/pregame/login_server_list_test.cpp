// The login window's server list: reading server.ini, probing once, storing status replies,
// and the tips, grades and lights shown for an entry.

#include "client/pregame/login_server_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/hud_pool.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

class LoginServerList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server list outlives a test because it is not held by the fixture, so it is freed on
    // both sides; otherwise entries from one test would be counted in the next.
    Login_FreeServerList();
    ASSERT_TRUE(qvtest::StartHudPool());
  }
  void TearDown() override {
    Login_FreeServerList();
    qvtest::StopHudPool();
  }
  // Writes `text` scrambled as server.ini and answers its path.
  std::string Write(const std::string& text, const char* name = "server.ini") {
    // Scrambling works in place, so it runs on a copy and the caller's text stays plain. The
    // loader expects the scrambled form.
    std::string bytes = text;
    World_ScrambleServerList(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return dir_.Write(name, bytes).string();
  }
  qvtest::TempDir dir_;
};

// The second block leaves out ServerID, the ps_ keys and Tip on purpose, so one load covers both a
// full entry and one that relies on defaults.
const char kTwoServers[] =
    "[SERVER]\nName=First\nIp=10.0.0.1\nPort=7000\nID=3\nServerID=70000\nps_Ip=127.0.0.1\nps_Port=7001\nTip=2\n"
    "[SERVER]\nName=Second\nIp=10.0.0.2\nPort=7100\nID=4\n";

// Builds a status payload: bytes 0 and 1 stay zero, then index at 2, tick at 4 and count at 8, all
// little-endian, with the status bytes from 10. The count n is independent of bytes.size(), so a
// case can announce more than it sends. Index 1 with n 3 and three bytes makes 13 bytes.
std::vector<std::uint8_t> Status(std::uint16_t index, std::uint32_t tick, std::uint16_t n,
                                 std::vector<std::uint8_t> bytes) {
  std::vector<std::uint8_t> p(10 + bytes.size(), 0);
  p[2] = static_cast<std::uint8_t>(index);
  p[3] = static_cast<std::uint8_t>(index >> 8);
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<std::uint8_t>(tick >> (8 * i));
  p[8] = static_cast<std::uint8_t>(n);
  p[9] = static_cast<std::uint8_t>(n >> 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) p[10 + i] = bytes[i];
  return p;
}

TEST_F(LoginServerList, ReadsBlocksInOrder) {
  ASSERT_EQ(Login_LoadServerIni(Write(kTwoServers).c_str()), 2);
  const ServerEntry* e = Login_GetServerEntries();
  EXPECT_STREQ(e[0].Name, "First");
  // 70000 does not fit in 16 bits, so this also proves the field is wider. The unary plus passes a
  // temporary, so EXPECT_EQ does not bind a reference to the field itself.
  EXPECT_EQ(+e[0].ServerID, 70000);
  EXPECT_EQ(+e[0].Tip, 2);
  EXPECT_STREQ(e[1].Ip, "10.0.0.2");
  EXPECT_EQ(+e[1].ps_Port, 0);
  // Entry 0 has a ps_ address and port, entry 1 has neither, and index 2 is past the end of the
  // list.
  EXPECT_EQ(Login_CanProbeServer(0), 1);
  EXPECT_EQ(Login_CanProbeServer(1), 0);
  EXPECT_EQ(Login_CanProbeServer(2), 0);
  // Entry 1 has no ServerID, so the answer falls back to its ID, 4.
  Login_SetSelectedServer(1);
  EXPECT_EQ(Login_GetServerId(), 4);
}

TEST_F(LoginServerList, FailuresKeepThePreviousList) {
  ASSERT_EQ(Login_LoadServerIni(Write(kTwoServers).c_str()), 2);
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no SERVER block", "[OTHER]\nName=a\n[OTHER]\nName=b\n[OTHER]\nName=c\n"},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    // A failed load answers 0 and must leave the two entries loaded above in place.
    EXPECT_EQ(Login_LoadServerIni(Write(c.text, "other.ini").c_str()), 0) << c.name;
    EXPECT_EQ(Login_GetServerCount(), 2) << c.name;
  }
  EXPECT_EQ(Login_LoadServerIni((dir_.str() + "/missing.ini").c_str()), 0);
  EXPECT_EQ(Login_LoadServerIni(""), 0);
  EXPECT_EQ(Login_LoadServerIni(nullptr), 0);
  EXPECT_EQ(Login_GetServerCount(), 2);
}

TEST_F(LoginServerList, LongTextsAreCutToTheirFields) {
  const std::string text = "[SERVER]\nName=" + std::string(40, 'n') + "\nIp=" + std::string(30, '1') +
                           "\nps_Ip=" + std::string(30, '2') + "\n";
  ASSERT_EQ(Login_LoadServerIni(Write(text).c_str()), 1);
  // One place in each field is kept for the terminator: 40 letters are cut to 31, and 30 digits to
  // 19.
  EXPECT_EQ(std::string(Login_GetServerEntries()[0].Name), std::string(31, 'n'));
  EXPECT_EQ(std::string(Login_GetServerEntries()[0].Ip), std::string(19, '1'));
  EXPECT_EQ(std::string(Login_GetServerEntries()[0].ps_Ip), std::string(19, '2'));
}

TEST_F(LoginServerList, ProbesEachEntryOnce) {
  ASSERT_EQ(Login_LoadServerIni(Write(kTwoServers).c_str()), 2);
  // A running probe is one pooled object, so the live count shows whether a call started one.
  const int before = qvtest::HudLiveCount();
  Login_ProbeServer(0);
  EXPECT_TRUE(Login_ServerProbed(0));
  EXPECT_EQ(qvtest::HudLiveCount(), before + 1);
  Login_ProbeServer(0);
  Login_ProbeServer(1);  // cannot be probed: never retried, never marked
  EXPECT_EQ(qvtest::HudLiveCount(), before + 1);
  EXPECT_FALSE(Login_ServerProbed(1));
  // The probe gives up when its host never answers; here it cannot even open (port 7001 on
  // 127.0.0.1 refuses or stays silent), and either way it ends without leaving an object.
  for (int i = 0; i < 700 && qvtest::HudLiveCount() > before; ++i) qvtest::HudFrame();
  // The loop above gives up after 700 frames, so a probe that never ends fails here instead of
  // hanging the test.
  EXPECT_EQ(qvtest::HudLiveCount(), before);
}

TEST_F(LoginServerList, StatusRepliesAreStoredWithinTheirEntryAndPayload) {
  ASSERT_EQ(Login_LoadServerIni(Write(kTwoServers).c_str()), 2);
  const std::uint32_t now = Plat_GetTicks();
  auto s = Status(1, now - 250, 3, {10, 80, 99});
  EXPECT_EQ(Login_OnServerStatus(s.data(), static_cast<int>(s.size())), 3);
  EXPECT_EQ(Login_ServerStatusCount(1), 3);
  EXPECT_EQ(Login_ServerStatusBytes(1)[1], 80);
  // The round trip is measured from the echoed tick, set 250 ms back; more time may pass before
  // the reply is handled, hence at least and not equal.
  EXPECT_GE(Login_ServerRoundTrip(1), 250u);

  // The bytes kept are the smallest of the announced count, the bytes sent and 10: 12 and 12 keep
  // 10, 5 and 2 keep 2. A payload shorter than the 10-byte header, or an index past the list,
  // keeps nothing.
  struct {
    const char* name;
    std::vector<std::uint8_t> payload;
    std::int32_t kept;
  } cases[] = {
      {"index past the list", Status(2, now, 1, {5}), 0},
      {"twelve announced, twelve sent", Status(0, now, 12, std::vector<std::uint8_t>(12, 7)), 10},
      {"five announced, two sent", Status(0, now, 5, {1, 2}), 2},
      {"header only", Status(0, now, 0, {}), 0},
      {"short header", std::vector<std::uint8_t>(9, 0), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Login_OnServerStatus(c.payload.data(), static_cast<int>(c.payload.size())), c.kept) << c.name;
  }
  EXPECT_EQ(Login_ServerStatusCount(0), 0);  // the last reply for entry 0 kept nothing
  EXPECT_EQ(Login_ServerStatusCount(1), 3);  // entry 1 untouched by the others
  // The length of 20 would pass the header check, so the null pointer itself must be refused.
  EXPECT_EQ(Login_OnServerStatus(nullptr, 20), 0);
}

TEST(LoginServerGrades, PingGradesLightsAndTips) {
  struct {
    std::uint32_t ms;
    std::int32_t text;
  } pings[] = {{0, 20744}, {299, 20744}, {300, 20745}, {799, 20745}, {800, 20746}, {1999, 20746}, {2000, 20747}};
  // Values on both sides of each limit pin the grades: 299 still gives 20744 and 300 gives 20745,
  // with further steps at 800 and 2000.
  for (auto p : pings) EXPECT_EQ(Login_PingGradeTextId(p.ms), p.text) << p.ms;
  struct {
    std::int32_t value;
    const char* shape;
  } lights[] = {{0, "light03"}, {24, "light03"}, {25, "light04"}, {74, "light04"},
                {75, "light02"}, {98, "light02"}, {99, "light06"}, {255, "light06"}};
  // The name is matched as a substring, so any path or extension around it does not matter. The
  // steps are at 25, 75 and 99.
  for (auto l : lights) EXPECT_NE(std::string(Login_LoadLightShape(l.value)).find(l.shape), std::string::npos) << l.value;
  // Indexed by tip number; 0 means no text, which holds for tip 0 and for values outside 1 to 5.
  const std::int32_t tips[] = {0, 20834, 20835, 20836, 20963, 21032, 0};
  for (int tip = 0; tip <= 6; ++tip) EXPECT_EQ(Login_ServerTipTextId(tip), tips[tip]) << tip;
  EXPECT_EQ(Login_ServerTipTextId(-1), 0);
}

}  // namespace
