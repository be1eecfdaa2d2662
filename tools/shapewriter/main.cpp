// shapewriter: makes shape files and shape-name tables.
//
//   shapewriter shape <in.png> <out.shp> [options]
//   shapewriter pattern <width> <height> <seed> <out.shp> [options]
//   shapewriter names <out.tbl> <name>... | --list <file with one name per line>
//   shapewriter shapetable <out.txt> <index:items>...   (DATA\SHAPETABLE.TXT)
//   shapewriter shapedefs <out.txt> <index:items>...    (DATA\ShapeAutoSet.txt)
//   shapewriter dump-table <SHAPETABLE.TXT> [<names.tbl>]
//
// Options: --hot X Y, --fill RGB565, --levels (level plane from the alpha), --packed,
// --display (pixels stored in the display format), --512 (item layout), --kind4 (item layout
// with 32-bit pixels and levels).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objects/shape_scripts.h"
#include "engine/resource/shape_names.h"
#include "tools/shapewriter/shape_tables.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

const char kUsage[] =
    "usage: shapewriter shape <in.png> <out.shp> [options]\n"
    "       shapewriter pattern <width> <height> <seed> <out.shp> [options]\n"
    "       shapewriter names <out.tbl> <name>... | --list <file>\n"
    "       shapewriter shapetable <out.txt> <index:items>...   shape-table scripts\n"
    "       shapewriter shapedefs <out.txt> <index:items>...    shape-definition patterns\n"
    "       shapewriter dump-table <SHAPETABLE.TXT> [<names.tbl>]  compiled rows as text\n"
    "options: --hot X Y --fill N --levels --packed --display --512 --kind4\n"
    "items are the row's comma-separated items, e.g. 12:\\Shape\\Fx\\a*.shp 8,#2,{0xFFF4,3\n";

// Exit code 2 marks a command line that cannot be used, as does a bad row in WriteTable; file and
// encoding failures return 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// shapetable / shapedefs: the rows from the arguments into a definition text.
int WriteTable(bool scripts, int argc, char** argv) {
  // All rows are parsed before the output is opened, so a bad argument leaves an existing file as
  // it was. With no rows at all, a table with count 0 is written.
  std::vector<shapewriter::TableRow> rows;
  for (int i = 3; i < argc; ++i) {
    shapewriter::TableRow row;
    if (!shapewriter::ParseTableRow(argv[i], &row)) {
      std::fprintf(stderr, "shapewriter: bad row %s (want index:items)\n", argv[i]);
      return 2;
    }
    rows.push_back(row);
  }
  const std::string text = scripts ? shapewriter::ShapeTableText(rows) : shapewriter::ShapeDefsText(rows);
  if (!shapewriter::WriteFile(argv[2], std::vector<uint8_t>(text.begin(), text.end()))) {
    std::fprintf(stderr, "shapewriter: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int DumpTable(int argc, char** argv) {
  // The name table is optional. Any result but 1 from either loader ends the command before a row
  // is printed.
  if (argc >= 4 && Shape_LoadNameTable(argv[3]) != 1) {
    std::fprintf(stderr, "shapewriter: cannot read the name table %s\n", argv[3]);
    return 1;
  }
  if (Shape_LoadShapeTable(argv[2]) != 1) {
    std::fprintf(stderr, "shapewriter: no shape table in %s\n", argv[2]);
    return 1;
  }
  std::fputs(shapewriter::DumpLoadedShapeTable().c_str(), stdout);
  return 0;
}

// Sets the outputs only for options that occur, so the caller must fill in the defaults first.
bool ParseOptions(int argc, char** argv, int from, shapewriter::Options* o, bool* levels,
                  bool* hotSet, int* hotX, int* hotY, bool* fillSet, int* fill) {
  for (int i = from; i < argc; ++i) {
    std::string a = argv[i];
    // An option that lacks its values fails this test and ends in the unknown-option branch:
    // `--hot 3` at the end of the line is rejected.
    if (a == "--hot" && i + 2 < argc) {
      *hotSet = true;
      *hotX = std::atoi(argv[++i]);
      *hotY = std::atoi(argv[++i]);
    } else if (a == "--fill" && i + 1 < argc) {
      *fillSet = true;
      *fill = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    } else if (a == "--levels") {
      *levels = true;
      // Two separate effects: `levels` makes the picture carry level bytes, `levelPlane` makes the
      // encoder store them behind the rows.
      o->levelPlane = true;
    } else if (a == "--packed") {
      o->compress = true;
    } else if (a == "--display") {
      o->displayFormat = true;
    } else if (a == "--512") {
      o->layout = shapewriter::Layout::kItems512;
    } else if (a == "--kind4") {
      o->layout = shapewriter::Layout::kItems512;
      // EncodeShape accepts kind 4 only with the 512 layout, so this option has to set both.
      o->kind = 4;
      *levels = true;
    } else {
      std::fprintf(stderr, "shapewriter: unknown option %s\n", a.c_str());
      return false;
    }
  }
  // Done after the loop so that the order of `--levels` and `--512` does not matter. EncodeShape
  // refuses a level plane in this layout; with kind 4 the levels go into the fourth byte of each
  // pixel instead.
  if (o->layout == shapewriter::Layout::kItems512) o->levelPlane = false;
  return true;
}

// Common end of `shape` and `pattern`. A pattern arrives ready in p, while a PNG is loaded here,
// because the options must first tell whether its alpha is wanted as levels.
int WriteShape(shapewriter::Picture& p, const std::string& out, int argc, char** argv, int from,
               bool fromPng, const std::string& png) {
  shapewriter::Options o;
  bool levels = false, hotSet = false, fillSet = false;
  int hotX = 0, hotY = 0, fill = 0;
  if (!ParseOptions(argc, argv, from, &o, &levels, &hotSet, &hotX, &hotY, &fillSet, &fill))
    return Usage();
  if (fromPng) {
    std::string error;
    if (!shapewriter::LoadPng(png, levels, &p, &error)) {
      std::fprintf(stderr, "shapewriter: %s: %s\n", png.c_str(), error.c_str());
      return 1;
    }
  }
  // Must follow the loading: LoadPng replaces the whole picture, hot spot and fill included.
  if (hotSet) {
    p.hotX = hotX;
    p.hotY = hotY;
  }
  // Keeps the low 16 bits, so 0x1F800 becomes 0xF800.
  if (fillSet) p.fill = static_cast<uint16_t>(fill);
  std::vector<uint8_t> bytes = shapewriter::EncodeShape(p, o);
  // Even a picture of 0 x 0 has a header, so no bytes means a refused combination, such as
  // `--packed` with `--512`, or a failed packing.
  if (bytes.empty()) {
    std::fprintf(stderr, "shapewriter: this picture cannot be stored with these options\n");
    return 1;
  }
  if (!shapewriter::WriteFile(out, bytes)) {
    std::fprintf(stderr, "shapewriter: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if ((cmd == "shapetable" || cmd == "shapedefs") && argc >= 3) return WriteTable(cmd == "shapetable", argc, argv);
  if (cmd == "dump-table" && argc >= 3) return DumpTable(argc, argv);
  if (cmd == "shape" && argc >= 4) {
    shapewriter::Picture p;
    return WriteShape(p, argv[3], argc, argv, 4, true, argv[2]);
  }
  if (cmd == "pattern" && argc >= 6) {
    int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    // Zero is allowed and gives a shape without pixels. The upper bound lies well below the 0x7FFF
    // the encoder accepts.
    if (w < 0 || h < 0 || w > 4096 || h > 4096) return Usage();
    bool levels = false;
    // The pattern is made before WriteShape parses the options, so the two options that ask for
    // levels are looked up ahead. A new option that sets levels in ParseOptions must be added here
    // too.
    for (int i = 6; i < argc; ++i)
      if (!std::strcmp(argv[i], "--levels") || !std::strcmp(argv[i], "--kind4")) levels = true;
    shapewriter::Picture p = shapewriter::PatternPicture(
        w, h, static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 0)), levels);
    return WriteShape(p, argv[5], argc, argv, 6, false, "");
  }
  if (cmd == "names" && argc >= 3) {
    std::vector<std::string> names;
    if (argc >= 5 && !std::strcmp(argv[3], "--list")) {
      std::ifstream in(argv[4]);
      if (!in) {
        std::fprintf(stderr, "shapewriter: cannot read %s\n", argv[4]);
        return 1;
      }
      // Trailing carriage returns and spaces are cut so that lists with CRLF line ends give the
      // same names; lines left empty are skipped, leading spaces stay.
      for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) names.push_back(line);
      }
    } else {
      for (int i = 3; i < argc; ++i) names.push_back(argv[i]);
    }
    std::vector<uint8_t> bytes = shapewriter::EncodeNameTable(names);
    // An empty name list still encodes to a header, so no bytes here means that packing failed.
    if (bytes.empty() || !shapewriter::WriteFile(argv[2], bytes)) {
      std::fprintf(stderr, "shapewriter: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  // Reached by unknown commands and by known ones with too few arguments.
  return Usage();
}
