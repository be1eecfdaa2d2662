#pragma once
// The core fonts of a window test's private X server, chosen by the test rather than taken from
// whatever the machine has installed: the X server's built-in "fixed" alone, or also a scalable
// Latin face. The latter is the CJK face registered for ISO 8859-1 only: core fonts without
// Chinese, as the usual desktop's are, on which SDL's own box opens and draws Chinese as Latin
// garbage.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

namespace qvtest {

enum class CoreFonts { BuiltInOnly, LatinFace };

// The X server's arguments for `fonts`; the Latin face's folder is made in `tmp`.
inline std::vector<std::string> CoreFontArgs(CoreFonts fonts, const TempDir& tmp) {
  if (fonts == CoreFonts::BuiltInOnly) return {"-fp", "built-ins"};
  const std::filesystem::path dir = tmp.path() / "core-fonts";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir / "face.ttc");
  std::filesystem::create_symlink(samplegame::kDefaultFont, dir / "face.ttc");
  std::ofstream(dir / "fonts.dir") << "1\nface.ttc -qvtest-latin-medium-r-normal--0-0-0-0-p-0-iso8859-1\n";
  return {"-fp", dir.string() + ",built-ins"};
}

}  // namespace qvtest
