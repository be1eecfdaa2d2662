/*
 * Inverts each loaded font's code-to-glyph table, then walks the draw list plane by plane and
 * rebuilds text from the entries whose shape is one of those fonts' blocks. Shadow glyphs are set
 * aside on the way and joined to their text by position in a second pass. The runs returned point
 * into the draw list, so they must be used before the next frame rebuilds it.
 */
#include "tools/ui_probe/probe_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "client/tables/text_layout.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/platform/os/text.h"
#include "engine/resource/bitmap_font.h"
#include "tools/ui_probe/probe_visible.h"

namespace uiprobe {
namespace {

// A font block's glyph numbers back to the character codes that draw them (0: none).
struct GlyphCodes {
  const FontGlyphBlock* block = nullptr;
  bool doubleByte = false;
  std::vector<std::uint32_t> codes;
};

GlyphCodes MakeGlyphCodes(const FontGlyphBlock* block, bool doubleByte) {
  GlyphCodes g;
  g.block = block;
  g.doubleByte = doubleByte;
  g.codes.assign(block->glyphCount, 0);
  // Several codes may draw one glyph: the walk goes upwards and keeps the first code found, so the
  // lowest one stands for it.
  for (std::uint32_t i = 0; i < block->glyphTableEntries; ++i) {
    std::uint16_t glyph = 0;
    std::memcpy(&glyph, block->glyphTable + i, 2);
    // Glyph 0 is what every number the data lacks draws: it stays "none".
    if (glyph == 0 || glyph >= g.codes.size() || g.codes[glyph] != 0) continue;
    // A double-byte table starts at code 0x8000: entry 0x2440 becomes 0xA440, written out later as
    // the bytes A4 40.
    g.codes[glyph] = doubleByte ? i + 0x8000u : i;
  }
  return g;
}

}  // namespace

std::vector<DrawnText> CollectDrawnTexts(std::int32_t first, std::int32_t last) {
  std::vector<GlyphCodes> fonts;
  for (std::int32_t cls = 0; cls < kTextClasses; ++cls) {
    const BitmapFont* f = Text_GetFont(cls);
    if (f == nullptr || f == reinterpret_cast<const BitmapFont*>(std::intptr_t(-1))) continue;
    for (const auto& entry : {std::pair{f->doubleBlock, true}, std::pair{f->singleBlock, false}}) {
      // A lambda cannot capture a structured binding under clang 14: plain names.
      const auto block = entry.first;
      const bool wide = entry.second;
      if (block == nullptr) continue;
      // Text classes may share a block; listing it once means an entry's shape matches at most one
      // font.
      const bool known = std::any_of(fonts.begin(), fonts.end(), [&](const GlyphCodes& g) { return g.block == block; });
      if (!known) fonts.push_back(MakeGlyphCodes(block, wide));
    }
  }
  std::vector<DrawnText> runs;
  std::vector<std::pair<std::int32_t, const DrawListEntry*>> shadows;
  const std::int32_t highest = static_cast<std::int32_t>(Gfx_GetHighestPlane());
  for (std::int32_t p = std::max(first, 0); p <= last && p <= highest; ++p) {
    // Runs join only within their own plane, so a narrower plane range gives the same runs, with
    // the same first glyphs by which HiddenTextReasons finds them.
    const std::size_t planeStart = runs.size();
    for (const DrawListEntry* e = Gfx_GetPlaneHead(p); e != nullptr; e = e->next) {
      const GlyphCodes* font = nullptr;
      for (const GlyphCodes& g : fonts)
        if (e->shape == reinterpret_cast<const ShapeImage*>(&g.block->head)) font = &g;
      if (font == nullptr) continue;
      const bool shadow = (e->flags & kDrawFlag80000) != 0;
      const std::int32_t x = shadow ? e->x - 1 : e->x, y = shadow ? e->y - 1 : e->y;
      // A glyph number beyond the table counts as having no code and reads as "?".
      const std::uint32_t code = e->aux < font->codes.size() ? font->codes[e->aux] : 0;
      if (shadow) {
        // The shadow goes first, one pixel down and right; its text comes with the glyph.
        for (std::size_t i = planeStart; i < runs.size(); ++i)
          if (runs[i].y == y && runs[i].lastX == x) runs[i].shadowed = true;
        shadows.push_back({p, e});
        continue;
      }
      // The latest run that fits wins. Spaces queue no glyph, so gaps up to 48 pixels are bridged:
      // after a glyph at x 100, one at 148 joins, while one at 149, or at 100 or less, does not.
      DrawnText* run = nullptr;
      for (std::size_t i = planeStart; i < runs.size(); ++i) {
        DrawnText& r = runs[i];
        if (r.y == y && r.colour == e->colour && r.clip[0] == e->clipX1 && r.clip[1] == e->clipY1 &&
            r.clip[2] == e->clipX2 && r.clip[3] == e->clipY2 && x > r.lastX && x - r.lastX <= 48)
          run = &r;
      }
      if (run == nullptr) {
        runs.push_back(DrawnText{p, x, y, x, e->colour, {e->clipX1, e->clipY1, e->clipX2, e->clipY2}, false, {}, {}, {}});
        run = &runs.back();
      }
      run->lastX = x;
      run->glyphs.push_back(e);
      if (code == 0) {
        run->big5 += "?";
      } else if (font->doubleByte) {
        run->big5 += static_cast<char>(code >> 8);
        run->big5 += static_cast<char>(code & 0xFF);
      } else {
        run->big5 += static_cast<char>(code);
      }
    }
  }
  // Each shadow to the text whose glyph it copies, one pixel up and left of it.
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::size_t> glyphAt;
  // Built once all planes are read, so a shadow queued before its glyph still finds it: one at
  // 101,51 goes to the glyph at 100,50. Where two glyphs share a place the earlier run keeps it.
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (const DrawListEntry* g : runs[i].glyphs) glyphAt.emplace(std::tuple{runs[i].plane, g->x, g->y}, i);
  for (const auto& [plane, e] : shadows)
    if (const auto it = glyphAt.find(std::tuple{plane, e->x - 1, e->y - 1}); it != glyphAt.end())
      runs[it->second].shadows.push_back(e);
  return runs;
}

std::string DescribeDrawnTexts(std::int32_t first, std::int32_t last, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                               std::int32_t y2, bool markHidden) {
  const std::vector<DrawnText> runs = CollectDrawnTexts(first, last);
  // The reasons are matched to the runs by index, so the area filter below must skip runs, not
  // remove them beforehand.
  const std::vector<std::string> hidden = markHidden ? HiddenTextReasons(runs) : std::vector<std::string>{};
  std::string out;
  // Long enough for the widest values: three numbers of 11 characters, 8 hex digits and the fixed
  // words make 70. The text itself is appended apart, as its length has no limit.
  char head[96];
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const DrawnText& r = runs[i];
    if (r.x < x1 || r.y < y1 || r.x > x2 || r.y > y2) continue;
    std::snprintf(head, sizeof head, "plane %d at %d,%d colour=%08x%s ", r.plane, r.x, r.y, r.colour,
                  r.shadowed ? " shadowed" : "");
    out += head;
    out += "\"" + os::Big5ToUtf8(r.big5.c_str()) + "\"";
    if (i < hidden.size() && !hidden[i].empty()) out += " HIDDEN (" + hidden[i] + ")";
    out += "\n";
  }
  return out;
}

}  // namespace uiprobe
