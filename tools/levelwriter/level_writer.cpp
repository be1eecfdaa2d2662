// Level files from a text description.

#include "tools/levelwriter/level_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace levelwriter {
namespace {

// The whole word must be a number, so "12px" is refused, and out is written only on success. Base
// 0 accepts 0x, but also reads a leading zero as octal: 010 is 8.
bool Num(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (*end) return false;
  *out = v;
  return true;
}

// Appends the value low byte first whatever the host order. Widening to 64 bits keeps the sign, so
// an int32_t of -1 becomes four FF bytes.
template <typename T>
void Put(std::vector<uint8_t>& b, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) b.push_back(static_cast<uint8_t>(uint64_t(v) >> (8 * i)));
}

// A new file image that begins with its 4-byte magic.
std::vector<uint8_t> Begin(const char* magic) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), magic, 4);
  return b;
}

// Takes the whole directive split into words: w[2] is the pattern and its parameters start at
// w[3]. An empty result means failure, with the reason in error, which must not be null; a blank
// tile is instead full of zero pixels.
std::vector<uint16_t> MakeTile(int32_t s, const std::vector<std::string>& w, std::string* error) {
  std::vector<uint16_t> px(size_t(s) * size_t(s), 0);
  // False for a missing word as well as a bad number, so an incomplete pattern falls through to
  // the error branch.
  auto arg = [&](size_t i, int64_t* v) { return i < w.size() && Num(w[i], v); };
  const std::string& kind = w.size() > 2 ? w[2] : std::string();
  int64_t a = 0, b = 0, c = 0;
  auto at = [&](int32_t x, int32_t y) -> uint16_t& { return px[size_t(y) * size_t(s) + size_t(x)]; };
  if (kind == "solid" && arg(3, &a)) {
    for (auto& p : px) p = uint16_t(a);
  } else if (kind == "checker" && arg(3, &a) && arg(4, &b) && arg(5, &c) && c > 0) {
    // The squares passed across and down are added, and an odd sum takes the second colour. With c
    // = 8, pixel (9, 0) gives 1 + 0 and is b, while (9, 9) gives 1 + 1 and is a. The c > 0 test
    // above prevents a division by zero.
    for (int32_t y = 0; y < s; ++y)
      for (int32_t x = 0; x < s; ++x) at(x, y) = uint16_t(((x / c + y / c) & 1) ? b : a);
  } else if (kind == "stripes" && arg(3, &a) && arg(4, &b) && arg(5, &c) && c > 0) {
    for (int32_t y = 0; y < s; ++y)
      for (int32_t x = 0; x < s; ++x) at(x, y) = uint16_t(((x / c) & 1) ? b : a);
  } else if (kind == "frame" && arg(3, &a) && arg(4, &b)) {
    for (int32_t y = 0; y < s; ++y)
      for (int32_t x = 0; x < s; ++x) at(x, y) = uint16_t((x == 0 || y == 0 || x == s - 1 || y == s - 1) ? a : b);
  } else if (kind == "hole" && arg(3, &a) && arg(4, &c) && c >= 0 && c <= s) {
    // Centres the hole: s = 32 and c = 12 give columns and rows 10 to 21. When s - c is odd, the
    // extra pixel goes to the right and bottom edges.
    const int32_t lo = int32_t((s - c) / 2), hi = lo + int32_t(c);
    for (int32_t y = 0; y < s; ++y)
      for (int32_t x = 0; x < s; ++x) at(x, y) = (x >= lo && x < hi && y >= lo && y < hi) ? 0 : uint16_t(a);
  } else if (kind == "blank") {
  } else {
    *error = "unknown or incomplete tile pattern";
    px.clear();
  }
  return px;
}

}  // namespace

// Builds a local Level and moves it to out only at the end, so a failed parse leaves out
// untouched. Other than tile patterns, directives take effect as they are read: world must come
// before cells and cell, and group before member.
bool ParseDescription(const std::string& text, Level* out, std::string* error) {
  Level L;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  int32_t group = -1;
  // Tile patterns wait here until all lines are read, because a tilesize may follow the tiles it
  // applies to.
  std::vector<std::pair<int64_t, std::vector<std::string>>> tileLines;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // The cut is made at the first '#' anywhere in the line, so event text and names cannot
    // contain one.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty()) continue;
    const std::string& d = w[0];
    std::vector<int64_t> n;
    // Replaces n with count numbers starting at word from, and ignores words beyond them. Values
    // still needed must be copied out before the next call.
    auto nums = [&](size_t from, size_t count) {
      n.clear();
      for (size_t i = from; i < from + count; ++i) {
        int64_t v;
        if (i >= w.size() || !Num(w[i], &v)) return false;
        n.push_back(v);
      }
      return true;
    };
    // Words are joined by single spaces, so longer runs of blanks in event text shrink to one.
    auto rest = [&](size_t from) {
      std::string s;
      for (size_t i = from; i < w.size(); ++i) s += (i > from ? " " : "") + w[i];
      return std::vector<uint8_t>(s.begin(), s.end());
    };
    if (d == "template") {
      if (!nums(1, 1) || w.size() < 3) return fail("template CODE NAME [key=value ...]");
      Template t;
      t.code = int32_t(n[0]);
      t.name = w[2];
      for (size_t i = 3; i < w.size(); ++i) {
        // Only the first '=' splits, so a=b=c gives key a and value b=c; an empty value is
        // allowed.
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) return fail("template key without '='");
        t.keys.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
      }
      L.templates.push_back(std::move(t));
    } else if (d == "tilesize") {
      if (!nums(1, 1) || n[0] <= 0 || n[0] > 1024) return fail("tilesize 1..1024");
      L.tileSize = int32_t(n[0]);
    } else if (d == "tile") {
      if (!nums(1, 1) || n[0] < 0 || n[0] > 4095) return fail("tile number 0..4095");
      tileLines.emplace_back(n[0], w);
    } else if (d == "world") {
      if (!nums(1, 2) || n[0] < 0 || n[1] < 0 || n[0] * n[1] > (1 << 24)) return fail("world W H [CELLBYTES]");
      L.width = int32_t(n[0]);
      L.height = int32_t(n[1]);
      if (w.size() > 3) {
        if (!nums(3, 1) || n[0] < 1 || n[0] > 16) return fail("cell bytes 1..16");
        L.cellBytes = int32_t(n[0]);
      }
      // A second world directive starts again with all cells 0.
      L.cells.assign(size_t(L.width) * size_t(L.height), 0);
    } else if (d == "fill") {
      if (!nums(1, 1)) return fail("fill VALUE");
      // Changes only cells that exist, so a fill before the world directive has no effect, and one
      // after cells or cell overwrites them.
      for (auto& c : L.cells) c = uint32_t(n[0]);
    } else if (d == "cells") {
      if (!nums(1, 1) || n[0] < 0 || n[0] >= L.height) return fail("cells ROW inside the world");
      // The row is saved because the nums call for the cell values replaces n.
      const int64_t row = n[0];
      // The check above guarantees two words, so the subtraction cannot wrap. A shorter list
      // leaves the rest of the row as it was.
      if (w.size() - 2 > size_t(L.width)) return fail("more cells than the world is wide");
      if (!nums(2, w.size() - 2)) return fail("cell values must be numbers");
      for (size_t i = 0; i < n.size(); ++i) L.cells[size_t(row) * size_t(L.width) + i] = uint32_t(n[i]);
    } else if (d == "cell") {
      if (!nums(1, 3) || n[0] < 0 || n[0] >= L.width || n[1] < 0 || n[1] >= L.height)
        return fail("cell X Y VALUE inside the world");
      L.cells[size_t(n[1]) * size_t(L.width) + size_t(n[0])] = uint32_t(n[2]);
    } else if (d == "group") {
      if (!nums(1, 1) || n[0] < 0 || n[0] > 65535) return fail("group 0..65535");
      group = int32_t(n[0]);
      // Skipped group numbers become empty groups. Naming a group again continues it, as its
      // members are kept.
      if (L.groups.size() <= size_t(group)) L.groups.resize(size_t(group) + 1);
    } else if (d == "member") {
      if (group < 0) return fail("member before any group");
      if (!nums(1, 3)) return fail("member CODE X Y [flag]");
      Member m{int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), w.size() > 4 && w[4] == "flag"};
      L.groups[size_t(group)].push_back(m);
    } else if (d == "event" || d == "groupevent") {
      if (!nums(1, 4)) return fail(d + " LEVEL CODE X Y [DATA]");
      Event e{int32_t(n[0]), int32_t(n[1]), d == "groupevent", int32_t(n[2]), int32_t(n[3]), rest(5)};
      // 192 bytes is the fixed data space of an event record in EncodeEvents.
      if (e.data.size() > 192) return fail("event data longer than 192 bytes");
      L.events.push_back(std::move(e));
    } else {
      return fail("unknown directive '" + d + "'");
    }
  }
  for (auto& [number, words] : tileLines) {
    std::string why;
    auto px = MakeTile(L.tileSize, words, &why);
    if (px.empty()) {
      lineNo = 0;
      return fail("tile " + std::to_string(number) + ": " + why);
    }
    // The highest number sets the tile count, and a later description of the same tile replaces
    // the earlier one.
    if (L.tiles.size() <= size_t(number)) L.tiles.resize(size_t(number) + 1);
    L.tiles[size_t(number)] = std::move(px);
  }
  // EncodeTileSet writes tiles back to back without an index, so a gap left empty would shift
  // every tile after it.
  for (auto& t : L.tiles)
    if (t.empty()) t.assign(size_t(L.tileSize) * size_t(L.tileSize), 0);
  *out = std::move(L);
  return true;
}

std::string EncodeObjects(const Level& level) {
  std::string s;
  for (const Template& t : level.templates) {
    s += "[object]\nobj_Code = " + std::to_string(t.code) + "\nobj_Name = " + t.name + "\n";
    for (const auto& [k, v] : t.keys) s += k + " = " + v + "\n";
    s += "\n";
  }
  return s;
}

// Pixels start at byte 20, after the magic, 8 zero bytes, the size and the count. A 32-pixel tile
// takes 2048 bytes, so tile n begins at 20 + n * 2048.
std::vector<uint8_t> EncodeTileSet(const Level& level) {
  std::vector<uint8_t> b = Begin("ICON");
  b.resize(12, 0);
  Put<int32_t>(b, level.tileSize);
  Put<int32_t>(b, static_cast<int32_t>(level.tiles.size()));
  for (const auto& t : level.tiles)
    for (uint16_t p : t) Put<uint16_t>(b, p);
  return b;
}

// A 24-byte header, then the cells row by row. Cell bytes below 4 drop the high part of a value:
// 0x10007 in 2 bytes is stored as 07 00. Bytes past the fourth are 0, which also keeps the shift
// below 32.
std::vector<uint8_t> EncodeWorldMap(const Level& level) {
  std::vector<uint8_t> b = Begin("WORL");
  b.resize(12, 0);
  Put<int32_t>(b, level.width);
  Put<int32_t>(b, level.height);
  Put<int32_t>(b, level.cellBytes);
  for (uint32_t c : level.cells)
    for (int32_t i = 0; i < level.cellBytes; ++i) b.push_back(i < 4 ? static_cast<uint8_t>(c >> (8 * i)) : 0);
  return b;
}

std::vector<uint8_t> EncodeEvents(const Level& level) {
  std::vector<uint8_t> b = Begin("EVEF");
  Put<int32_t>(b, static_cast<int32_t>(level.events.size()));
  Put<int32_t>(b, static_cast<int32_t>(level.groups.size()));
  // The header is 16 bytes and each event 208: four 4-byte fields and 192 data bytes. The sample's
  // 4 events put the table at 16 + 832 = 848.
  const size_t tableAt = 16 + level.events.size() * 208;
  Put<int32_t>(b, static_cast<int32_t>(tableAt));
  for (const Event& e : level.events) {
    Put<int32_t>(b, e.level);
    // Bit 31 tells a group event from an object event: group 5 is stored as 0x80000005.
    Put<uint32_t>(b, e.group ? (uint32_t(e.code) | 0x80000000u) : uint32_t(e.code));
    Put<int32_t>(b, e.x);
    Put<int32_t>(b, e.y);
    std::vector<uint8_t> data(192, 0);
    if (!e.data.empty()) std::memcpy(data.data(), e.data.data(), e.data.size() < 192 ? e.data.size() : 192);
    b.insert(b.end(), data.begin(), data.end());
  }
  // The offsets count from the table's start; the groups follow the table.
  size_t at = level.groups.size() * 4;
  // A group takes 4 bytes for its count and 12 for each member. With two groups, the first holding
  // 4 members, the offsets are 8 and 60. The loop below must write the same sizes in the same
  // order.
  for (const auto& g : level.groups) {
    Put<uint32_t>(b, static_cast<uint32_t>(at));
    at += 4 + g.size() * 12;
  }
  for (const auto& g : level.groups) {
    Put<uint32_t>(b, static_cast<uint32_t>(g.size()));
    for (const Member& m : g) {
      Put<uint32_t>(b, m.flagged ? (uint32_t(m.code) | 0x80000000u) : uint32_t(m.code));
      Put<int32_t>(b, m.x);
      Put<int32_t>(b, m.y);
    }
  }
  return b;
}

// All four images are encoded before the first write. Writing stops at the first failure, and
// files already written remain.
bool WriteLevel(const Level& level, const std::string& stem, std::string* error) {
  const std::string obs = EncodeObjects(level);
  const struct {
    const char* ext;
    std::vector<uint8_t> bytes;
  } files[] = {{".obs", std::vector<uint8_t>(obs.begin(), obs.end())},
               {".ico", EncodeTileSet(level)},
               {".wrd", EncodeWorldMap(level)},
               {".bin", EncodeEvents(level)}};
  for (const auto& f : files)
    if (!WriteFile(stem + f.ext, f.bytes)) {
      if (error) *error = "cannot write " + stem + f.ext;
      return false;
    }
  return true;
}

// Numbers up to 999 are padded to three digits, so 7 gives LEVEL007; from 1000 an underscore comes
// before the four digits.
std::string LevelStem(const std::string& gameDir, int32_t levelNumber) {
  char name[32];
  if (levelNumber < 1000) std::snprintf(name, sizeof name, "LEVEL%03d", levelNumber);
  else std::snprintf(name, sizeof name, "LEVEL_%04d", levelNumber);
  return gameDir + "/DATA/" + name;
}

// The tool both prints this text and parses it, so it must stay a valid description: the world
// comes before its cells, and each cells row fits the width of 40.
std::string SampleDescription() {
  return R"(# sample level: a meadow with paths, walls and a pond
template 100 tree obj_Plane=10
template 101 rock obj_Plane=10
template 102 lamp obj_Plane=11 obj_Data1=7
tilesize 32
tile 0 solid 0x2C45
tile 1 checker 0x2C45 0x3CA6 8
tile 2 stripes 0x8B46 0x9BA8 4
tile 3 frame 0x4208 0x8410
tile 4 solid 0x1A7F
tile 5 hole 0xC618 12
tile 6 checker 0xFFE0 0xF800 16
tile 7 blank
world 40 30
fill 1
cells 0 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3
cells 29 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3
cells 10 3 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 3
cell 20 5 4
cell 21 5 4
cell 20 6 4
cell 21 6 4
cell 5 20 5
cell 6 20 6
cell 7 20 0x10007
group 0
member 101 0 0
member 102 32 0 flag
member 101 64 0
member 101 96 0
event 0 100 200 150 first tree
event 1 100 400 300
event 2 101 600 500
groupevent 0 0 320 640 rock row
)";
}

}  // namespace levelwriter
