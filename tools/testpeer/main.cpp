// testpeer: a loopback server for the client's network code.
//   testpeer --script FILE          run the commands of FILE against one client
//   testpeer WORD WORD ; WORD ...   run the commands given on the command line
//   testpeer --scenario FILE [--transcript FILE]   serve logins and the world entry until killed
//   testpeer --account-server [--transcript FILE]   answer the launcher as the account server
//   testpeer                        serve the sample account on the sample game's port
// Prints the listening port on the first line of stdout. A script exits 0 when it ran to its
// end, 1 (with the reason on stderr) when a step failed.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/common/sample_account.h"
#include "tools/testpeer/account_server.h"
#include "tools/testpeer/login_server.h"
#include "tools/testpeer/peer.h"
#include "tools/testpeer/assist_house.h"
#include "tools/testpeer/sample_road.h"

namespace {

const char kUsage[] =
    "usage: testpeer --script FILE\n"
    "       testpeer COMMAND [ARGS] ; COMMAND [ARGS] ...\n"
    "       testpeer --scenario FILE [--transcript FILE]\n"
    "       testpeer --account-server [--transcript FILE]\n"
    "       testpeer            (the sample game's server: account player1 / sample on port 8001)\n"
    "Listens on 127.0.0.1 on a port of the system's choosing and prints it on the first line.\n"
    "A script plays commands against one client (see tools/testpeer/peer.h); a scenario serves\n"
    "the login road and the world entry to any number of clients until the process is ended\n"
    "(see tools/testpeer/login_server.h). '--scenario -' serves the sample road (the sample\n"
    "account's login, two characters and an empty slot, a second password, the world entry, a passer-by, walks; sample_road.h).\n"
    "'--account-server' answers the launcher as its account server (RC4 requests under the\n"
    "default key; a sign-up of player1 finds the account there, a change with a wrong old password\n"
    "is refused, the rest succeed; the transcript names each request and account; account_server.h).\n"
    "Without arguments it serves the sample road on the port of the sample game's server.ini.\n";

// Set by the signal handler and handed to the blocking Serve calls, so that SIGINT or SIGTERM can
// end them and let main return 0.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

bool ReadFile(const char* path, std::string* text) {
  // Binary mode keeps the bytes as they are; a CR before the line end does no harm in a script, as
  // ParseScript splits words at whitespace.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  // An empty file inserts nothing and sets the fail bit of ss, yet str() still gives an empty
  // text, so only a failed open counts as an error.
  ss << in.rdbuf();
  *text = ss.str();
  return true;
}

// The sample game's road for the sample account.
testpeer::Scenario SampleRoad() {
  testpeer::Scenario s;
  std::string error;
  testpeer::ParseScenario(testpeer::SamplePlayerRoadText(sampleaccount::kAccount, sampleaccount::kPassword), &s, &error);
  return s;
}

// Runs a login server until a signal arrives. The transcript is set before listening, so it is in
// place before a client can connect. Returns 2 when no port could be opened.
int Serve(testpeer::Scenario scenario, const char* transcript, int wantedPort) {
  testpeer::LoginServer server(std::move(scenario));
  if (transcript) server.SetTranscriptFile(transcript);
  const int port = server.Listen(wantedPort);
  if (port == 0) {
    std::fprintf(stderr, "testpeer: cannot listen\n");
    return 2;
  }
  std::printf("%d\n", port);
  // Stdout is fully buffered when it goes to a pipe; without the flush a parent process waiting
  // for the port would not see it while Serve blocks.
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  server.Serve(g_stop);
  return 0;
}

// Same order of steps as Serve, for the account server, with port 0 passed to Listen rather than a
// fixed one.
int ServeAccounts(const char* transcript) {
  testpeer::AccountServer server;
  if (transcript) server.SetTranscriptFile(transcript);
  const int port = server.Listen(0);
  if (port == 0) {
    std::fprintf(stderr, "testpeer: cannot listen\n");
    return 2;
  }
  std::printf("%d\n", port);
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  server.Serve(g_stop);
  return 0;
}

int ServeScenario(const char* path, const char* transcript) {
  // A lone dash means the built-in road, so a file of that name has to be given as ./-.
  if (std::strcmp(path, "-") == 0) return Serve(SampleRoad(), transcript, 0);
  std::string text;
  if (!ReadFile(path, &text)) {
    std::fprintf(stderr, "testpeer: cannot read %s\n", path);
    return 2;
  }
  testpeer::Scenario scenario;
  std::string error;
  // Parsing comes before listening: a bad scenario ends with 2 and the reason on stderr, and no
  // port is printed.
  if (!testpeer::ParseScenario(text, &scenario, &error)) {
    std::fprintf(stderr, "testpeer: %s: %s\n", path, error.c_str());
    return 2;
  }
  return Serve(std::move(scenario), transcript, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // The bare call is the one mode with a fixed port, because the sample game's client expects its
  // server there.
  if (argc < 2) return Serve(SampleRoad(), nullptr, sampleaccount::kServerPort);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--account-server") == 0) {
    // Accepts exactly two shapes: the option alone (argc 2) or followed by --transcript FILE (argc
    // 4, the file in argv[3]). A --transcript without its file gives argc 3 and the usage text.
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--transcript") == 0)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return ServeAccounts(argc == 4 ? argv[3] : nullptr);
  }
  if (std::strcmp(argv[1], "--scenario") == 0) {
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--transcript") == 0)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return ServeScenario(argv[2], argc == 5 ? argv[4] : nullptr);
  }
  std::string text;
  char separator = ';';
  // A --script without a file falls through to the command-line branch, where ParseScript rejects
  // it as an unknown command.
  if (argc >= 3 && std::string(argv[1]) == "--script") {
    if (!ReadFile(argv[2], &text)) {
      std::fprintf(stderr, "testpeer: cannot read %s\n", argv[2]);
      return 2;
    }
    separator = '\n';
  } else {
    // The words are joined with spaces and split again at the semicolons, so recv ';' close
    // becomes "recv ; close " and yields two commands. The shell needs the semicolon quoted.
    for (int i = 1; i < argc; ++i) {
      text += argv[i];
      text += ' ';
    }
  }
  std::vector<testpeer::Command> script;
  std::string error;
  // The script is parsed before the socket opens; an unknown command ends with 2, whereas a step
  // that fails while running ends with 1.
  if (!testpeer::ParseScript(text, separator, &script, &error)) {
    std::fprintf(stderr, "testpeer: %s\n", error.c_str());
    return 2;
  }
  testpeer::Peer peer;
  const int port = peer.Listen();
  if (port == 0) {
    std::fprintf(stderr, "testpeer: cannot listen\n");
    return 2;
  }
  std::printf("%d\n", port);
  // Run waits for a client that may first need this port, so the line must leave the buffer now.
  std::fflush(stdout);
  if (!peer.Run(script, &error)) {
    std::fprintf(stderr, "testpeer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
