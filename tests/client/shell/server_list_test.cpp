/*
 * Checks the client's server list loader against files built by the serverlist tool. A test
 * describes entries, the tool turns them into file bytes, the fixture writes those to a temporary
 * directory, and the loaded result is read back through Cfg_GetServerCount and
 * Cfg_GetServerEntries. The loaded list lives outside the fixture and outlasts the load call,
 * which the failure test relies on.
 */
#include "client/shell/server_list.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/platform.h"
#include "tests/support/test_env.h"
#include "tools/serverlist/serverlist_tool.h"

namespace {

class ServerList : public ::testing::Test {
 protected:
  // Uses one fixed file name, so a test that needs several files side by side writes the others
  // through dir_ under their own names.
  std::string Write(const std::vector<serverlist::Entry>& entries) {
    return dir_.Write("server.ini", serverlist::FileBytes(entries)).string();
  }
  qvtest::TempDir dir_;
};

// The id, port and tip numbers and the two addresses differ from one another, so a value that
// lands in the wrong field fails the comparison.
serverlist::Entry Full(const std::string& name, int port) {
  serverlist::Entry e;
  e.name = name;
  e.ip = "10.0.0.1";
  e.port = port;
  e.id = 7;
  e.serverId = 8;
  e.psIp = "10.0.0.2";
  e.psPort = 9000;
  e.tip = 3;
  return e;
}

TEST_F(ServerList, TwoBlocksInFileOrderWithEveryField) {
  const std::string path = Write({Full("First", 6001), Full("Second", 6002)});
  ASSERT_EQ(Cfg_LoadServerList(path.c_str()), 2);
  ASSERT_EQ(Cfg_GetServerCount(), 2);
  const ServerEntry* e = Cfg_GetServerEntries();
  EXPECT_STREQ(e[0].Name, "First");
  EXPECT_STREQ(e[1].Name, "Second");
  EXPECT_STREQ(e[0].Ip, "10.0.0.1");
  EXPECT_EQ(static_cast<int>(e[0].Port), 6001);
  EXPECT_EQ(static_cast<int>(e[1].Port), 6002);
  EXPECT_EQ(static_cast<int>(e[0].ID), 7);
  EXPECT_EQ(static_cast<int>(e[0].ServerID), 8);
  EXPECT_STREQ(e[0].ps_Ip, "10.0.0.2");
  EXPECT_EQ(static_cast<int>(e[0].ps_Port), 9000);
  EXPECT_EQ(static_cast<int>(e[0].Tip), 3);
  for (std::size_t i = 0; i < sizeof e[1].runtime; ++i) EXPECT_EQ(static_cast<int>(e[1].runtime[i]), 0);
  EXPECT_EQ(Cfg_LoadServerListFixed(path.c_str()), 2);
}

TEST_F(ServerList, MissingKeysLeaveZeroOrEmpty) {
  serverlist::Entry e;
  e.withIp = false;
  e.withPsIp = false;
  e.name = "OnlyName";
  const std::string path = Write({e});
  ASSERT_EQ(Cfg_LoadServerList(path.c_str()), 1);
  const ServerEntry& s = Cfg_GetServerEntries()[0];
  EXPECT_STREQ(s.Name, "OnlyName");
  EXPECT_STREQ(s.Ip, "");
  EXPECT_EQ(static_cast<int>(s.Port), 0);
  EXPECT_EQ(static_cast<int>(s.ID), 0);
  EXPECT_EQ(static_cast<int>(s.Tip), 0);
  EXPECT_EQ(static_cast<int>(s.ps_Port), 0);
}

// The 80 letters keep 31 and the 50 digits keep 19, which leaves room for the terminating zero
// that the string comparisons below depend on.
TEST_F(ServerList, LongTextsAreCutToTheirFields) {
  serverlist::Entry e = Full(std::string(80, 'N'), 1);
  e.ip = std::string(50, '1');
  e.psIp = std::string(50, '2');
  ASSERT_EQ(Cfg_LoadServerList(Write({e}).c_str()), 1);
  const ServerEntry& s = Cfg_GetServerEntries()[0];
  EXPECT_EQ(std::string(s.Name), std::string(31, 'N'));
  EXPECT_EQ(std::string(s.Ip), std::string(19, '1'));
  EXPECT_EQ(std::string(s.ps_Ip), std::string(19, '2'));
  EXPECT_EQ(static_cast<int>(s.Port), 1);  // the field after the cut name is intact
}

TEST_F(ServerList, ScramblingTwiceIsTheIdentity) {
  std::string bytes;
  // Counting to 300 covers all 256 byte values and then wraps, so zero bytes are in the input and
  // the length must come from size(), not from a terminator.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i);
  std::string copy = bytes;
  World_ScrambleServerList(copy.data(), static_cast<std::uint32_t>(copy.size()));
  EXPECT_NE(copy, bytes);
  // The tool and the client must scramble alike, or files made by the tool could not stand for
  // real ones here.
  EXPECT_EQ(copy, serverlist::Scramble(bytes));
  World_ScrambleServerList(copy.data(), static_cast<std::uint32_t>(copy.size()));
  EXPECT_EQ(copy, bytes);
}

TEST_F(ServerList, FailuresReadNothing) {
  // Leaves one entry behind, so the count of 0 at the end shows that the old list does not survive
  // the failures.
  ASSERT_EQ(Cfg_LoadServerList(Write({Full("A", 1)}).c_str()), 1);
  EXPECT_EQ(Cfg_LoadServerList(nullptr), 0);
  EXPECT_EQ(Cfg_LoadServerList(""), 0);
  EXPECT_EQ(Cfg_LoadServerList((dir_.path() / "none.ini").string().c_str()), 0);
  // An unscrambled file holds no readable "SERVER" block.
  const std::string plain = dir_.Write("plain.ini", serverlist::PlainText({Full("A", 1)})).string();
  EXPECT_EQ(Cfg_LoadServerList(plain.c_str()), 0);
  EXPECT_EQ(Cfg_LoadServerList(dir_.Write("empty.ini", "").string().c_str()), 0);
  EXPECT_EQ(Cfg_GetServerCount(), 0);
}

TEST_F(ServerList, EveryLoadLeavesTheOpenFileCountAsItWas) {
  const std::string good = Write({Full("A", 1), Full("B", 2)});
  const std::string plain = dir_.Write("plain.ini", serverlist::PlainText({Full("A", 1)})).string();
  const std::string empty = dir_.Write("empty.ini", "").string();
  const std::string none = (dir_.path() / "none.ini").string();
  const std::int32_t before = Plat_GetOpenFileCount();
  // Both loaders are held to the count taken before the loop, so a file left open on a good or a
  // failing path shows up with that path's name.
  for (const std::string& path : {good, plain, empty, none}) {
    Cfg_LoadServerList(path.c_str());
    EXPECT_EQ(Plat_GetOpenFileCount(), before) << path;
    Cfg_LoadServerListFixed(path.c_str());
    EXPECT_EQ(Plat_GetOpenFileCount(), before) << path;
  }
}

}  // namespace
