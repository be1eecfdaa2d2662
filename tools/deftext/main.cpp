// deftext: prints the blocks, keys and values of definition texts as the game parses them.
//   deftext FILE...
#include <cstdio>

#include "engine/resource/deftext.h"
#include "tools/deftext/deftext_dump.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: deftext FILE...\n");
    return 2;
  }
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
