// The launcher's settings file: defaults, overrides, and lines that keep the default.

#include <gtest/gtest.h>

#include "launcher/launcher.h"
#include "tests/support/test_env.h"

namespace {

// The tests read settings from text and from launcher.ini in a directory, and compare them with
// the defaults. A missing file or empty text gives the defaults, and a value that cannot be used
// leaves its own setting as it was without disturbing the others.
TEST(LauncherSettings, DefaultsWhenMissingOrEmpty) {
  qvtest::TempDir dir;
  const LauncherSettings s = Lnc_LoadSettings(dir.str());
  EXPECT_EQ(s.serverPort, 8686);
  EXPECT_EQ(s.requestKey, "57wuzelori57");
  EXPECT_EQ(s.serverAddress, "127.0.0.1");
  EXPECT_EQ(Lnc_ParseSettings("").webPage, s.webPage);
}

TEST(LauncherSettings, ReadsEachKeyAndKeepsDefaultsForUnusableValues) {
  struct Case {
    const char* name;
    const char* text;
    std::string address;
    int port;
    std::string page;
    std::string key;
  };
  // Expected values come from a default object, so the rows follow a changed default; the test
  // above pins the literal ones.
  const LauncherSettings d;
  // A port must be a whole number in range: 1 is taken, while 65536, -1 and 80x leave 8686. The
  // literal with the control byte is split because \x01b would be read as one escape.
  const Case cases[] = {
      {"all keys, CR LF, blanks", "server_address = 10.0.0.5\r\nserver_port=9000\r\nweb_page=http://a.example/\r\n"
                                  "request_key=abc\r\n",
       "10.0.0.5", 9000, "http://a.example/", "abc"},
      {"comments and unknown keys", "# note\n;x=1\nother=2\nserver_port=1\n", d.serverAddress, 1, d.webPage, d.requestKey},
      {"port out of range", "server_port=65536\n", d.serverAddress, d.serverPort, d.webPage, d.requestKey},
      {"port not a number", "server_port=80x\nserver_port=-1\n", d.serverAddress, d.serverPort, d.webPage, d.requestKey},
      {"page not a web address", "web_page=file:///etc/passwd\nweb_page=javascript:x\n", d.serverAddress, d.serverPort,
       d.webPage, d.requestKey},
      {"empty values", "server_address=\nrequest_key=\n", d.serverAddress, d.serverPort, d.webPage, d.requestKey},
      {"control bytes", "request_key=a\x01" "b\n", d.serverAddress, d.serverPort, d.webPage, d.requestKey},
      {"last line without end", "server_port=7000", d.serverAddress, 7000, d.webPage, d.requestKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherSettings s = Lnc_ParseSettings(c.text);
    EXPECT_EQ(s.serverAddress, c.address);
    EXPECT_EQ(s.serverPort, c.port);
    EXPECT_EQ(s.webPage, c.page);
    EXPECT_EQ(s.requestKey, c.key);
  }
}

TEST(LauncherSettings, TheFileInTheGameDirectoryIsRead) {
  qvtest::TempDir dir;
  // A port other than the default, so the result can only come from the file.
  dir.Write("launcher.ini", "server_port=12345\n");
  EXPECT_EQ(Lnc_LoadSettings(dir.str()).serverPort, 12345);
}

}  // namespace
