// table_dump: prints record tables from definition-text files with the problems raised.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/table_dump/table_dump_lib.h"

int main(int argc, char** argv) {
  // Skips argv[0], so ParseArgs sees just the options and files.
  const std::vector<std::string> args(argv + 1, argv + argc);
  tabledump::Options options;
  std::string error;
  if (!tabledump::ParseArgs(args, options, error)) {
    std::fprintf(stderr, "table_dump: %s\n%s", error.c_str(), tabledump::Usage());
    return 2;
  }
  if (options.mode == tabledump::Options::Mode::kHelp) {
    std::fputs(tabledump::Usage(), stdout);
    return 0;
  }
  std::string out, err;
  // Run only fills the two strings and picks the exit code. Writing by size afterwards keeps the
  // listing whole and apart from the errors on stderr.
  const int rc = tabledump::Run(options, out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return rc;
}
