#pragma once
// Writes the four files of one map level from a small text description: object templates
// (.obs), tile set (.ico), world cells (.wrd) and events (.bin). Tests, benchmarks and the
// sample game directory make their levels with it.
//
// The description is one directive per line ("#" starts a comment):
//   template CODE NAME [obj_Key=VALUE ...]   an object block of the .obs file
//   tilesize S                               tiles are S x S pixels (default 32)
//   tile N solid C                           tile N in one RGB565 colour (0 is transparent)
//   tile N checker A B SQUARE                two colours in squares of SQUARE pixels
//   tile N stripes A B WIDTH                 vertical stripes
//   tile N frame A B                         colour B with a one-pixel border of A
//   tile N hole C SIDE                       colour C with a transparent square in the middle
//   tile N blank                             all transparent
//   world W H [CELLBYTES]                    W x H cells (default 4 bytes each), all 0
//   fill VALUE                               every cell
//   cells ROW V0 V1 ...                      cells of one row from column 0
//   cell X Y VALUE                           one cell
//   group G                                  starts group G; its members follow
//   member CODE X Y [flag]                   a member of the current group (flag: bit 31)
//   event LEVEL CODE X Y [DATA]              an object event (DATA: text put in the data bytes)
//   groupevent LEVEL G X Y [DATA]            a group event
// Numbers may be decimal or 0x hexadecimal. Tiles not described are blank up to the highest
// tile number; groups are numbered 0.. in any order, missing ones are empty.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/write_file.h"

namespace levelwriter {

struct Template {
  int32_t code = 0;
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

struct Member {
  int32_t code = 0, x = 0, y = 0;
  bool flagged = false;
};

struct Event {
  int32_t level = 0;
  int32_t code = 0;        // object code, or the group number of a group event
  bool group = false;
  int32_t x = 0, y = 0;
  std::vector<uint8_t> data;  // at most 192 bytes
};

struct Level {
  std::vector<Template> templates;
  int32_t tileSize = 32;
  std::vector<std::vector<uint16_t>> tiles;  // tileSize x tileSize pixels each
  int32_t width = 0, height = 0, cellBytes = 4;
  std::vector<uint32_t> cells;               // width x height
  std::vector<std::vector<Member>> groups;
  std::vector<Event> events;
};

// False with a line-numbered reason for a description it cannot read.
bool ParseDescription(const std::string& text, Level* out, std::string* error);

std::string EncodeObjects(const Level& level);
std::vector<uint8_t> EncodeTileSet(const Level& level);
std::vector<uint8_t> EncodeWorldMap(const Level& level);
std::vector<uint8_t> EncodeEvents(const Level& level);

// Writes stem + ".obs", ".ico", ".wrd" and ".bin". False with a reason.
bool WriteLevel(const Level& level, const std::string& stem, std::string* error);

// The level number's file stem inside a game directory: dir/DATA/LEVEL001, dir/DATA/LEVEL_1000.
std::string LevelStem(const std::string& gameDir, int32_t levelNumber);

// A small sample level: 8 tiles of 32 pixels, a 40 x 30 world (1280 x 960 pixels) with a
// visible pattern, three templates, object events and a group event.
std::string SampleDescription();

using toolfiles::WriteFile;

}  // namespace levelwriter
