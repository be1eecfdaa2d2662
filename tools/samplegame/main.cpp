// samplegame: writes the sample game directory that `online` boots.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/samplegame/sample_game.h"

namespace {

// The arguments after the text fill its placeholders in order. The port comes from a default-built
// Options, so the help follows the real default.
void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: samplegame [--font FILE] [--port N] [--omit NAME]... DIRECTORY\n"
               "Writes a small sample game directory for online: the five required pack archives\n"
               "and the optional %s, error catalogue, boot list, text tables, data version,\n"
               "splash picture, shapes, boot scripts, bitmap fonts, SET.INI and a server.ini that\n"
               "points at 127.0.0.1.\n"
               "  --font FILE   TrueType face for the fonts (default %s)\n"
               "  --port N      the port server.ini names (default %d; a running testpeer's port)\n"
               "  --omit NAME   leave out an archive (QVNData.pak), a loose file (DATA/FONT12.FNT)\n"
               "                or an archive entry (DATA\\BOOTUP.TXT)\n",
               samplegame::kUpdateArchive, samplegame::kDefaultFont,
               static_cast<int>(samplegame::Options{}.serverPort));
}

}  // namespace

// Options and the directory may come in any order.
int main(int argc, char** argv) {
  samplegame::Options options;
  std::string directory;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    // A repeated --font replaces the earlier value, while --omit adds to a list. Without a
    // following value, either one falls through to the dash check and prints the usage.
    if ((a == "--font" || a == "--omit") && i + 1 < argc) {
      (a == "--font" ? options.fontPath = argv[++i] : options.omit.emplace_back(argv[++i]));
      continue;
    }
    if (a == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      // "80x" fails because parsing stops at the x; an empty value parses as 0 and fails the range
      // test. The range also makes the cast to 16 bits lossless.
      if (*end != 0 || port < 1 || port > 65535) {
        std::fprintf(stderr, "samplegame: bad port %s\n", argv[i]);
        return 2;
      }
      options.serverPort = static_cast<std::uint16_t>(port);
      continue;
    }
    if (!a.empty() && a[0] == '-') {
      Usage(stderr);
      return 2;
    }
    // With several directories given, the last one wins.
    directory = a;
  }
  if (directory.empty()) {
    Usage(stderr);
    return 2;
  }
  // An empty string means success; failure here exits with 1, bad arguments with 2.
  const std::string error = samplegame::WriteSampleGame(directory, options);
  if (!error.empty()) {
    std::fprintf(stderr, "samplegame: %s\n", error.c_str());
    return 1;
  }
  std::printf("samplegame: wrote %s\n", directory.c_str());
  return 0;
}
