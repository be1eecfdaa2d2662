#pragma once
// The sample game's world figures: generated frames for player characters (a male and a female
// set) and for the passer-by's body code, the shape-table scripts that animate them
// (DATA\SHAPETABLE.TXT) and the shape definitions that find them (DATA\ShapeAutoSet.txt).
// Each action set holds a few frames facing right; the character draw mirrors them for the
// left-facing directions.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"
#include "tools/shapewriter/shape_writer.h"

namespace samplegame {

// The body code of the figure drawn for characters that carry one (testpeer's passer-by).
inline constexpr int kFigureBodyCode = 12;

// Adds the figure shapes to `entries` and their names to `names` (the shape-name table is
// written from `names` afterwards), and the two definition texts to `entries`. Empty on
// success, else the reason.
// `p` with every transparent pixel that touches a drawn one painted `outline`, so small
// pictures read on any ground.
shapewriter::Picture OutlinePicture(const shapewriter::Picture& p, std::uint16_t outline);

std::string SampleFigures(std::vector<paktool::Entry>* entries, std::vector<std::string>* names);

}  // namespace samplegame
