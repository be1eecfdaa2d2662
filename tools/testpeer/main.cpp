// testpeer: a scripted server for loopback tests of the client's network code.
//   testpeer --script FILE         run the commands of FILE
//   testpeer WORD WORD ; WORD ...  run the commands given on the command line
// Prints the listening port on the first line of stdout; exits 0 when the script ran to its
// end, 1 (with the reason on stderr) when a step failed.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/testpeer/peer.h"

int main(int argc, char** argv) {
  std::string text;
  char separator = ';';
  if (argc >= 3 && std::string(argv[1]) == "--script") {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "testpeer: cannot read %s\n", argv[2]);
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    separator = '\n';
  } else {
    for (int i = 1; i < argc; ++i) {
      text += argv[i];
      text += ' ';
    }
  }
  std::vector<testpeer::Command> script;
  std::string error;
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
  std::fflush(stdout);
  if (!peer.Run(script, &error)) {
    std::fprintf(stderr, "testpeer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
