// deftext: prints the blocks, keys and values of definition texts as the game parses them.
//   deftext FILE...
#include <cstdio>
#include <cstring>

#include "engine/resource/deftext.h"
#include "tools/deftext/deftext_dump.h"

namespace {

int Usage(std::FILE* to, int status) {
  std::fprintf(to, "usage: deftext FILE...\n"
                   "Prints the blocks, keys and values of definition texts as the game reads them.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr, 2);
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return Usage(stdout, 0);
  for (int i = 1; i < argc; ++i) {
    if (Res_LoadText(argv[i]) != 1) {
      std::fprintf(stderr, "deftext: cannot read %s\n", argv[i]);
      return 1;
    }
  }
  const std::string dump = deftext::DumpDatabase();
  std::fwrite(dump.data(), 1, dump.size(), stdout);
  Res_FreeTexts();
  return 0;
}
