// The shade pass lays again only the rows that its last pass's spans lit; these cases check that
// the map it leaves is byte for byte the one a plain refill of the region and a replay of the
// shade spans makes, whatever happened to the map, its region or its base level in between
// (an owner that writes the map says so).

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

constexpr int kW = 64, kH = 8;

// One thing that happens to the shade map between or at passes.
struct Step {
  enum Kind { kRegion, kBase, kSpan, kOwnerWrite, kPass, kCountdownPass, kOtherMap } kind;
  int a = 0, b = 0, c = 0, d = 0;  // region x1 y1 x2 y2 / base level / span row x length step
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Step Region(int x1, int y1, int x2, int y2) { return {Step::kRegion, x1, y1, x2, y2}; }
Step Base(int level) { return {Step::kBase, level}; }
Step Span(int row, int x, int length, int step = 0x10000) { return {Step::kSpan, row, x, length, step}; }
Step OwnerWrite(int at, int value) { return {Step::kOwnerWrite, at, value}; }
Step Pass() { return {Step::kPass}; }
Step CountdownPass() { return {Step::kCountdownPass}; }
Step OtherMap() { return {Step::kOtherMap}; }

// Light values whose low bytes add to the base level below, in, and past the clamp's range.
const uint16_t kLight[8] = {3, 20, 12, 0x0105, 250, 0, 16, 7};

// The pass as a plain refill: every row of the region laid to the base level, then the spans
// of list B added with the clamp, newest first.
void ReferencePass(std::vector<uint8_t>& map) {
  const DrawState& d = g_draw;
  const int y1 = d.shadeY1 < 0 ? 0 : d.shadeY1;
  const int y2 = d.shadeY2 > d.screenH ? d.screenH : d.shadeY2;
  int fillW = d.shadeX2 - d.shadeX1;
  if (fillW > kW) fillW = kW;
  for (int y = y1; y < y2; ++y) {
    uint8_t* row = map.data() + y * kW;
    for (int x = 0; x < fillW; ++x) row[x] = static_cast<uint8_t>(d.shadeBase);
    for (RowSpan* s = d.rowHeadB[y]; s && s->next; s = s->next) {
      for (int i = 0; i < s->length; ++i) {
        const int x = s->x + i;
        if (x < 0 || x >= kW || row[x] == 16) continue;
        const int sum = (row[x] + s->src[2 * ((int64_t(i) * s->step) >> 16)]) & 0xFF;
        row[x] = static_cast<uint8_t>(sum <= 16 ? sum : (sum <= 33 ? 16 : 0));
      }
    }
  }
}

class ShadeMap : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { StartDrawList(0, kW, kH); }
  void TearDown() override { StopDrawList(); }
};

TEST_P(ShadeMap, MatchesAPlainRefill) {
  std::vector<uint8_t> maps[2] = {std::vector<uint8_t>(kW * kH, 0), std::vector<uint8_t>(kW * kH, 0)};
  int current = 0;
  std::vector<uint8_t> want(kW * kH, 0);
  Gfx_SetShadeMap(maps[current].data());
  Gfx_SetShadeMapSpan(0, 0, kW, kH);
  Gfx_FillShadeMap(4);
  int passes = 0;
  for (const Step& s : GetParam().steps) {
    switch (s.kind) {
      case Step::kRegion: Gfx_SetShadeMapSpan(s.a, s.b, s.c, s.d); break;
      case Step::kBase: Gfx_FillShadeMap(s.a); break;
      case Step::kSpan: {
        RowSpan* r = Gfx_NewSpan();
        *r = RowSpan{};
        r->x = s.b;
        r->length = s.c;
        r->step = s.d;
        r->src = reinterpret_cast<const uint8_t*>(kLight);
        Gfx_PushSpanB(r, s.a);
        break;
      }
      case Step::kOwnerWrite:
        maps[current][size_t(s.a)] = static_cast<uint8_t>(s.b);
        want[size_t(s.a)] = static_cast<uint8_t>(s.b);
        Gfx_NoteShadeMapWritten();
        break;
      case Step::kOtherMap:
        // A second map with other contents takes the first one's place.
        current ^= 1;
        for (size_t i = 0; i < maps[current].size(); ++i) maps[current][i] = static_cast<uint8_t>(i % 5);
        want = maps[current];
        Gfx_SetShadeMap(maps[current].data());
        break;
      case Step::kPass:
      case Step::kCountdownPass: {
        const bool runs = s.kind == Step::kPass || g_draw.shadeSkip == 0;
        if (runs) ReferencePass(want);
        Gfx_UpdateShadeMap(s.kind == Step::kPass ? -1 : 2);
        ++passes;
        ASSERT_EQ(std::memcmp(maps[current].data(), want.data(), want.size()), 0) << "after pass " << passes;
        break;
      }
    }
  }
  EXPECT_GT(passes, 0);
}

const Case kCases[] = {
    {"BaseOnlyPassesAgain", {Pass(), Pass(), Pass()}},
    {"SpansMoveToOtherRows",
     {Span(2, 10, 5), Span(2, 30, 4, 0x8000), Pass(), Span(5, 0, 8), Pass(), Pass(), Span(2, 60, 8), Pass()}},
    {"SpanRowsStayLit", {Span(3, 4, 6), Pass(), Span(3, 4, 6), Pass(), Span(3, 5, 6), Pass()}},
    {"BaseLevelChanges", {Span(1, 0, 8), Pass(), Base(9), Pass(), Base(9), Pass(), Base(16), Span(1, 0, 8), Pass(), Base(0), Pass()}},
    {"RegionGrowsAndShrinks",
     {Region(0, 2, 32, 5), Pass(), Region(0, 0, 64, 8), Pass(), Region(8, 1, 20, 3), Span(4, 0, 8), Pass(),
      Region(0, 0, 64, 8), Pass()}},
    {"RegionPastTheScreen", {Region(-4, -3, 200, 50), Span(7, 56, 8), Pass(), Pass()}},
    {"RegionOneColumnWide", {Region(0, 0, 1, 8), Pass(), OwnerWrite(3 * kW, 13), Pass(), Base(2), Pass()}},
    {"RegionEmpty", {Region(10, 0, 10, 8), OwnerWrite(5, 13), Pass(), Region(0, 0, 64, 8), Pass()}},
    {"SpansPastTheFillWidthStay", {Region(0, 0, 16, 8), Span(2, 12, 8), Pass(), Span(2, 12, 8), Pass(), Pass()}},
    {"OwnerWritesBetweenPasses",
     {Pass(), OwnerWrite(0, 99), Pass(), OwnerWrite(2 * kW + 63, 1), OwnerWrite(6 * kW + 31, 4), Pass(),
      OwnerWrite(kW + 1, 4), Pass()}},
    {"OwnerWritesTheLastByteOfARow", {Region(0, 0, 40, 8), Pass(), OwnerWrite(4 * kW + 39, 7), Pass()}},
    {"AnotherMapHandedOver", {Span(1, 0, 4), Pass(), OtherMap(), Pass(), OtherMap(), Span(6, 3, 3), Pass(), Pass()}},
    {"CountdownSkipsPasses",
     {CountdownPass(), Span(2, 0, 8), CountdownPass(), OwnerWrite(kW * 5, 3), CountdownPass(), CountdownPass(),
      Span(3, 0, 8), CountdownPass(), CountdownPass(), CountdownPass(), CountdownPass()}},
    {"ForcedPassAmidCountdown", {CountdownPass(), Span(4, 2, 6), Pass(), CountdownPass(), Pass(), CountdownPass()}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShadeMap, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
