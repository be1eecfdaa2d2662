// launcherart: writes the launcher's own pictures (PNG) into a folder, made when missing. The
// launcher reads them from the "launcher_skin" folder of the game directory.

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "launcher/launcher.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "usage: launcherart FOLDER\n"
                 "Writes the launcher's pictures (window, agreement windows, picture buttons) as PNG files\n"
                 "into FOLDER (the game directory's \"launcher\" folder).\n");
    return argc == 2 ? 0 : 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  if (!Lnc_WriteSkinPictures(argv[1])) {
    std::fprintf(stderr, "launcherart: cannot write the pictures into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
