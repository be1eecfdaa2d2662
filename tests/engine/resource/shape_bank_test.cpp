/*
 * Checks the shape bank and its file decoder against files encoded on the spot by shapewriter, so
 * every expected pixel comes from a known Picture. The bank tests share a fixture: they add files
 * to a temporary directory, start the bank over a name table built from them, look ids up by name
 * and inspect the images the bank returns. The decoder tests skip the bank and hand damaged bytes
 * straight to Shape_DecodeImage. Error codes and resolver calls land in two globals, which the
 * fixture empties before each bank test.
 */
#include "engine/resource/shape_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/platform/errors.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

using shapewriter::Layout;
using shapewriter::Options;
using shapewriter::Picture;

// Codes in the order they were reported. Tests read back() right after a failing call, so a new
// check placed between the two could change what they see.
std::vector<int32_t> g_errors;
int32_t RecordError(int32_t code, const char*, const char*) {
  g_errors.push_back(code);
  return 1;
}
// Names passed to the resolver, copied into strings so they can be compared after the call has
// returned.
std::vector<std::string> g_told;
void Resolver(const char* name) { g_told.push_back(name); }

// Runs body with a recovery point; true when a fatal error came back.
bool Fatal(const std::function<void()>& body) { return Plat_SetRecoveryPoint(body) == -1; }

// One way of encoding a picture. The name serves as the file name under SHAPE and as the label in
// failure messages.
struct Kind {
  const char* name;
  Options options;
  bool levels;  // the picture carries level bytes
};

// The order matters: StartingAgainGivesAnEmptyBankThatLoadsTheSame takes the first three entries
// to get a plain, a level-plane and a packed file. Insert new kinds after those.
std::vector<Kind> AllKinds() {
  std::vector<Kind> k;
  k.push_back({"ROWS.SHP", Options{}, false});
  Options lv;
  lv.levelPlane = true;
  k.push_back({"LEVELS.SHP", lv, true});
  Options packed;
  packed.compress = true;
  k.push_back({"PACKED.SHP", packed, false});
  Options packedLv = lv;
  packedLv.compress = true;
  k.push_back({"PACKEDLV.SHP", packedLv, true});
  Options display;
  display.displayFormat = true;
  k.push_back({"DISPLAY.SHP", display, false});
  Options items;
  items.layout = Layout::kItems512;
  k.push_back({"ITEMS.SHP", items, false});
  // Kind 4 carries levels without levelPlane being set, which is why ExpectImage tests for either
  // of the two.
  Options wide = items;
  wide.kind = 4;
  k.push_back({"WIDE.SHP", wide, true});
  return k;
}

// The decoded form a picture must have: records row by row, hot-relative, pixels converted.
void ExpectImage(const ShapeImage* img, const Picture& p, const Kind& k, bool is555) {
  ASSERT_NE(img, nullptr);
  // The unary plus turns each field into a temporary value, so the gtest macros bind their
  // reference to that copy and not to the field inside the image.
  EXPECT_EQ(+img->width, p.width);
  EXPECT_EQ(+img->height, p.height);
  EXPECT_EQ(+img->hotX, p.hotX);
  EXPECT_EQ(+img->hotY, p.hotY);
  // Taken from the options and not from k.levels, because it describes the decoded record: 2 bytes
  // a pixel without levels, 3 with them.
  const bool levels = k.options.levelPlane || k.options.kind == 4;
  const ShapeRun* r = ShapeImage_FirstRun(img);
  int32_t records = 0;
  size_t bytes = kShapeHeaderBytes;
  // Rebuilds the expected runs from the picture's opacity and steps through the image's records in
  // parallel. A row without opaque pixels must give no record, and a gap within a row must start a
  // new one.
  for (int32_t y = 0; y < p.height; ++y) {
    int32_t x = 0;
    while (x < p.width) {
      while (x < p.width && !p.IsOpaque(x, y)) ++x;
      if (x >= p.width) break;
      int32_t start = x;
      while (x < p.width && p.IsOpaque(x, y)) ++x;
      // Stops before r is read beyond the last record when the image holds fewer runs than the
      // picture needs.
      ASSERT_LT(records, +img->runCount);
      EXPECT_EQ(+r->x, start - p.hotX);
      EXPECT_EQ(+r->y, y - p.hotY);
      // The pixels follow their own record directly, and the level bytes come after them. Canvases
      // and images over a caller's pixels are laid out differently.
      EXPECT_EQ(+r->pixelOffset, kShapeRunBytes);
      ASSERT_EQ(+r->count, x - start);
      const uint8_t* px = reinterpret_cast<const uint8_t*>(ShapeRun_Pixels(r));
      for (int32_t i = 0; i < r->count; ++i) {
        uint16_t got;
        std::memcpy(&got, px + 2 * i, 2);
        uint16_t v = p.pixels[size_t(y) * p.width + start + i];
        // Display-format files hold pixels that are already final, so they are expected unchanged
        // even when the bank runs in 555.
        uint16_t want = (is555 && !k.options.displayFormat) ? Gfx_Rgb565To555(v) : v;
        // Replaces the value from above. For v = 0xFFFF the channels are 248, 252 and 248; each
        // loses its low 3 bits to give 31, 31, 31, packed as 0x7FFF.
        if (k.options.kind == 4 && is555) {
          // 32-bit pixels are narrowed straight to 555 from their 8-bit channels.
          uint16_t r8 = (v >> 11) << 3, g8 = ((v >> 5) & 63) << 2, b8 = (v & 31) << 3;
          want = static_cast<uint16_t>(((r8 >> 3) << 10) | ((g8 >> 3) << 5) | (b8 >> 3));
        }
        ASSERT_EQ(got, want) << k.name << " row " << y << " x " << start + i;
        if (levels) {
          ASSERT_EQ(ShapeRun_Levels(r)[i],
                    shapewriter::LevelOfStored(p.levels[size_t(y) * p.width + start + i]))
              << k.name;
        }
      }
      // A run of 10 pixels takes 24 + 20 = 44 bytes, or 54 with its level bytes. nextOffset must
      // equal this exactly, so no padding is allowed between records.
      size_t recBytes = kShapeRunBytes + size_t(r->count) * (levels ? 3 : 2);
      bytes += recBytes;
      ++records;
      if (records < img->runCount) {
        EXPECT_EQ(+r->nextOffset, static_cast<int32_t>(recBytes));
        r = ShapeRun_Next(r);
      } else {
        // Zero marks the last record of a decoded image, so r must not be advanced here.
        EXPECT_EQ(+r->nextOffset, 0);
      }
    }
  }
  EXPECT_EQ(records, +img->runCount);
  EXPECT_EQ(static_cast<size_t>(+img->byteSize), bytes);
  // An image without runs reports no levels, even if its file format has them.
  EXPECT_EQ(ShapeImage_HasLevels(img), levels && +img->runCount > 0) << k.name;
}

// Call Add for every file first, then Start, then Id: Start builds the table from the names
// gathered so far, and a lookup needs that table. An ASSERT that fails inside a helper leaves only
// the helper, so the test body carries on after it.
class BankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_errors.clear();
    g_told.clear();
    Plat_SetErrorCallback(RecordError);
  }
  void TearDown() override {
    // Some tests have already freed the bank themselves, so freeing it a second time has to be
    // harmless.
    Shape_FreeBank();
    Plat_SetErrorCallback(nullptr);
  }

  // Writes a shape under SHAPE\ and remembers its name for the table.
  void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(dir_.path() / "SHAPE");
    ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "SHAPE" / name).string(), bytes));
    names_.push_back("Shape\\" + name);
  }
  // Writes the table and starts the bank over the directory.
  void Start(int arenaBytes = 4 << 20, int is555 = 0) {
    // names_ is kept for the whole test, so a second Start writes the same table and the same
    // files are found again.
    std::vector<uint8_t> table = shapewriter::EncodeNameTable(names_);
    std::filesystem::create_directories(dir_.path() / "DATA");
    ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "DATA" / "SHAPENAME.TBL").string(), table));
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\DATA\\SHAPENAME.TBL").c_str(),
                             arenaBytes, is555),
              1);
    ASSERT_EQ(Shape_GetNameCount(), static_cast<int32_t>(names_.size()));
  }
  // The table holds the prefix as "Shape\" while this asks for "SHAPE\", so each lookup also
  // relies on case being ignored.
  ShapeId Id(const std::string& name) { return Shape_LookupName(("SHAPE\\" + name).c_str()); }

  qvtest::TempDir dir_;
  std::vector<std::string> names_;
};

TEST_F(BankTest, EveryFileKindLoadsBackPixelForPixel) {
  std::vector<Kind> kinds = AllKinds();
  std::vector<Picture> pictures;
  for (size_t i = 0; i < kinds.size(); ++i) {
    // Widths run from 37 to 43 and the seeds differ too, so an image returned under the wrong id
    // fails the comparison.
    pictures.push_back(shapewriter::PatternPicture(37 + int32_t(i), 9, uint32_t(i + 1), kinds[i].levels));
    std::vector<uint8_t> bytes = shapewriter::EncodeShape(pictures.back(), kinds[i].options);
    ASSERT_FALSE(bytes.empty()) << kinds[i].name;
    Add(kinds[i].name, bytes);
  }
  // The same files are loaded under both pixel formats; only the conversion done while decoding
  // may differ.
  for (int is555 : {0, 1}) {
    SCOPED_TRACE(is555 ? "555" : "565");
    Start(4 << 20, is555);
    for (size_t i = 0; i < kinds.size(); ++i) {
      SCOPED_TRACE(kinds[i].name);
      ShapeId id = Id(kinds[i].name);
      ASSERT_GE(id, 0);
      ExpectImage(Shape_Get(id), pictures[i], kinds[i], is555 != 0);
    }
    Shape_FreeBank();
  }
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(BankTest, PackedFileDecodesLikeItsPlainForm) {
  Picture p = shapewriter::PatternPicture(64, 20, 7, true);
  Options plain;
  plain.levelPlane = true;
  Options packed = plain;
  packed.compress = true;
  Add("A.SHP", shapewriter::EncodeShape(p, plain));
  Add("B.SHP", shapewriter::EncodeShape(p, packed));
  Start();
  const ShapeImage* a = Shape_Get(Id("A.SHP"));
  const ShapeImage* b = Shape_Get(Id("B.SHP"));
  ASSERT_TRUE(a && b);
  ASSERT_EQ(+a->byteSize, +b->byteSize);
  // Comparing the raw bytes works because records link by offsets and not by addresses, so two
  // images at different places in the arena can be identical.
  EXPECT_EQ(std::memcmp(a, b, size_t(+a->byteSize)), 0);
}

TEST_F(BankTest, LevelBytesTurnIntoLevels) {
  Picture p;
  p.width = 6;
  p.height = 1;
  p.pixels.assign(6, 0x1234);
  // The expected mapping is not an even halving: 3 gives 1, yet 10 gives 5 and 11 gives 6. The
  // large value 200 ends at 16.
  p.levels = {0, 2, 3, 10, 11, 200};
  Options o;
  o.levelPlane = true;
  Add("L.SHP", shapewriter::EncodeShape(p, o));
  Start();
  const ShapeImage* img = Shape_Get(Id("L.SHP"));
  ASSERT_NE(img, nullptr);
  const uint8_t* lv = ShapeRun_Levels(ShapeImage_FirstRun(img));
  EXPECT_EQ(std::vector<int>(lv, lv + 6), (std::vector<int>{0, 1, 1, 5, 6, 16}));
}

TEST_F(BankTest, MissingFileShowsTheFallbackUnderItsOwnId) {
  Add("0000NULL.SHP", shapewriter::EncodeShape(shapewriter::PatternPicture(3, 2, 1, false), {}));
  names_.push_back("Shape\\GONE.SHP");  // listed but not on disk
  Add("BAD.SHP", {'N', 'O', 'P', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Start();
  // The fallback is set by id, so this has to wait until Start has loaded the table.
  ShapeId null = Id("0000NULL.SHP");
  Shape_SetUnknownNameId(null);
  Shape_SetResolver(Resolver);
  for (const char* name : {"GONE.SHP", "BAD.SHP"}) {
    const ShapeImage* img = Shape_Get(Id(name));
    ASSERT_NE(img, nullptr) << name;
    EXPECT_EQ(+img->width, 3);
    // Fetching the fallback itself must not call the resolver, or the count of two below would be
    // wrong.
    EXPECT_NE(img, Shape_Get(null));  // its own copy in its own slot
  }
  // One call for the absent file and one for the file that cannot be decoded; both are handled the
  // same way.
  ASSERT_EQ(g_told.size(), 2u);
  EXPECT_NE(g_told[0].find("GONE.SHP"), std::string::npos);
  // An unknown name resolves to the fallback id and reports nothing.
  EXPECT_EQ(Shape_FindByName("shape\\nothing.shp"), null);
  EXPECT_EQ(g_told.back(), "shape\\nothing.shp");
  // Ids beyond the table: the fallback's picture, the resolver hears "!!!".
  EXPECT_NE(Shape_Get(Shape_GetNameCount() + 5), nullptr);
  EXPECT_EQ(g_told.back(), "!!!");
  // The slot count is the first id outside the id range altogether. It gives null without an
  // error, unlike ids that are merely past the name table.
  EXPECT_EQ(Shape_Get(kShapeSlotCount), nullptr);
  EXPECT_TRUE(g_errors.empty());
}

// No unknown-name id is set here, so nothing can stand in. A listed file that is absent and a name
// that is not in the table both report 11, while an id just past the table reports 15.
TEST_F(BankTest, MissingFileWithoutFallbackIsAFatalError) {
  names_.push_back("Shape\\GONE.SHP");
  Add("A.SHP", shapewriter::EncodeShape(shapewriter::PatternPicture(3, 2, 1, false), {}));
  Start();
  ShapeId gone = Id("GONE.SHP");
  EXPECT_TRUE(Fatal([&] { Shape_Get(gone); }));
  EXPECT_EQ(g_errors, std::vector<int32_t>{11});
  EXPECT_TRUE(Fatal([&] { Shape_Get(Shape_GetNameCount()); }));
  EXPECT_EQ(g_errors.back(), 15);
  EXPECT_TRUE(Fatal([&] { Shape_LoadByName("SHAPE\\NOPE.SHP"); }));
  EXPECT_EQ(g_errors.back(), 11);
  // A fatal error that was recovered from must leave the bank usable.
  EXPECT_FALSE(Fatal([&] { EXPECT_NE(Shape_Get(Id("A.SHP")), nullptr); }));
}

// Each picture decodes to 24 + 24 + 2 * 400 = 848 bytes (one run of 400 pixels).
std::vector<uint8_t> Bar(uint32_t seed) {
  Picture p;
  p.width = 400;
  p.height = 1;
  // The first pixel identifies the picture: seed 9 starts at 9000. Seeds above 65 would wrap in 16
  // bits. No opacity is given, so the row is one run and pixel value 0 counts as opaque.
  for (int i = 0; i < 400; ++i) p.pixels.push_back(static_cast<uint16_t>(seed * 1000 + i));
  return shapewriter::EncodeShape(p, {});
}

TEST_F(BankTest, FullArenaCompactsAndKeepsTheMostRecentlyUsed) {
  for (int i = 0; i < 12; ++i) Add("S" + std::to_string(10 + i) + ".SHP", Bar(uint32_t(i)));
  // Room for the prefix and about 8 images; the reserve keeps 2/7 free after a compaction.
  constexpr int kPrefix = 2 * 1920 * 2 + 2 * (24 + 1200 * kShapeRunBytes);
  // With 24-byte records the prefix is 7680 + 2 * 28824 = 65328 bytes. Eight images add 6784, and
  // the 100 spare bytes cannot hold a ninth of 848, so the next new load has to compact. A change
  // to the prefix layout needs the same change here and in MoreShapesThanListNodesStayConsistent.
  Start(kPrefix + 8 * 848 + 100);
  std::vector<ShapeId> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(Id("S" + std::to_string(10 + i) + ".SHP"));
  for (int i = 0; i < 8; ++i) ASSERT_NE(Shape_Get(ids[i]), nullptr) << i;
  // Read before the ninth image is requested, so the later comparison shows that this very load
  // caused a compaction.
  uint32_t resets = Shape_GetBankStats().arenaResets;
  // Without this touch, shape 1 would be among the least recently used and could be dropped by the
  // compaction.
  Shape_Get(ids[1]);  // most recent now
  const ShapeImage* img = Shape_Get(ids[9]);  // no room: compaction
  ASSERT_NE(img, nullptr);
  EXPECT_GT(Shape_GetBankStats().arenaResets, resets);
  uint16_t first;
  std::memcpy(&first, ShapeRun_Pixels(ShapeImage_FirstRun(img)), 2);
  EXPECT_EQ(first, 9000);
  // The most recently used survived the move with its pixels intact.
  const ShapeImage* kept = Shape_Get(ids[1]);
  ASSERT_NE(kept, nullptr);
  std::memcpy(&first, ShapeRun_Pixels(ShapeImage_FirstRun(kept)), 2);
  EXPECT_EQ(first, 1000);
  ShapeBankStats s = Shape_GetBankStats();
  EXPECT_LE(s.currentOffset, s.arenaBytes);
  // Everything can still be had, one after another.
  for (int round = 0; round < 3; ++round)
    for (ShapeId id : ids) ASSERT_NE(Shape_Get(id), nullptr);
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(BankTest, PushedStateKeepsItsShapesThroughReset) {
  for (int i = 0; i < 4; ++i) Add("P" + std::to_string(i) + ".SHP", Bar(uint32_t(i)));
  Start();
  ShapeImage* pinned = Shape_Get(Id("P0.SHP"));
  // Pushing pins what is loaded so far. P0 is now below the pinned end, while P1, loaded
  // afterwards, is merely cached and goes with the next reset.
  EXPECT_EQ(Shape_PushBankState(), 1);
  ShapeImage* cached = Shape_Get(Id("P1.SHP"));
  ASSERT_TRUE(pinned && cached);
  Shape_ResetBank();
  EXPECT_EQ(Shape_Get(Id("P0.SHP")), pinned);  // same place: never moved
  // Equal offsets mean that nothing cached is left above the pinned part, and that fetching P0
  // again did not load a second copy.
  EXPECT_EQ(Shape_GetBankStats().currentOffset, Shape_GetBankStats().pinnedOffset);
  // A pinned load while cached shapes lie above the pinned end drops them first.
  Shape_Get(Id("P1.SHP"));
  // Pinned shapes must form one unbroken block. P1 lies directly above that block, so it has to go
  // before P2 can be added to it.
  ASSERT_EQ(Shape_LoadIntoBank(Id("P2.SHP"), 0, nullptr, 0), 1);
  EXPECT_EQ(Shape_GetBankStats().pinnedOffset, Shape_GetBankStats().currentOffset);
  Shape_ResetBank();
  uint16_t v;
  std::memcpy(&v, ShapeRun_Pixels(ShapeImage_FirstRun(Shape_Get(Id("P2.SHP")))), 2);
  EXPECT_EQ(v, 2000);
  // Popping the only state returns to the empty start.
  EXPECT_EQ(Shape_PopBankState(2), 0);
  EXPECT_EQ(Shape_PopBankState(0), 1);
  EXPECT_EQ(Shape_GetBankStats().currentOffset, Shape_GetBankStats().startOffset);
  EXPECT_NE(Shape_Get(Id("P0.SHP")), nullptr);
  // Each push returns the new number of states. Three is the limit, and a fourth push returns 0.
  EXPECT_EQ(Shape_PushBankState(), 1);
  EXPECT_EQ(Shape_PushBankState(), 2);
  EXPECT_EQ(Shape_PushBankState(), 3);
  EXPECT_EQ(Shape_PushBankState(), 0);
}

TEST_F(BankTest, DynamicSlots) {
  Start();
  EXPECT_EQ(Shape_FindFreeSlots(3), kShapeDynamicFirst);
  ShapeImage* c = Shape_CreateCanvas(nullptr, 4, 3, 0, kShapeDynamicFirst);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Shape_FindFreeSlots(3), kShapeDynamicFirst + 1);
  // Zero means that no free stretch is long enough. Slot numbers from the dynamic range start at
  // kShapeDynamicFirst, so it cannot be mistaken for a result.
  EXPECT_EQ(Shape_FindFreeSlots(96), 0);
  EXPECT_EQ(Shape_Get(kShapeDynamicFirst), c);
  EXPECT_EQ(Shape_Get(kShapeDynamicFirst + 1), nullptr);  // empty dynamic slots give null
  // Freeing a run with an empty slot in the middle frees the ones after it too.
  Shape_CreateCanvas(nullptr, 2, 2, 0, kShapeDynamicFirst + 2);
  Shape_FreeSlots(kShapeDynamicFirst, 3);
  EXPECT_EQ(Shape_Get(kShapeDynamicFirst), nullptr);
  EXPECT_EQ(Shape_Get(kShapeDynamicFirst + 2), nullptr);
  // Starting from 9 shows that a refused call writes zeros and does not just leave the outputs
  // alone. The OR is zero only if all four are.
  int32_t hx = 9, hy = 9, w = 9, h = 9;
  EXPECT_EQ(Shape_GetInfo(-1, &hx, &hy, &w, &h), 0);
  EXPECT_EQ(hx | hy | w | h, 0);
  EXPECT_EQ(Shape_GetInfo(kShapeSlotCount, &hx, &hy, &w, &h), 0);
}

TEST_F(BankTest, CanvasesAndImagesOverPixels) {
  Start();
  int32_t header = 0;
  int32_t total = Shape_CalcCanvasSize(5, 3, 2, &header);
  // Three rows plus two spare records make 5 * 24 + 24 = 144 header bytes. The 30 pixel bytes
  // follow, for a total of 174.
  EXPECT_EQ(header, 5 * kShapeRunBytes + 24);
  EXPECT_EQ(total, header + 5 * 3 * 2);
  std::vector<uint8_t> block(size_t(total), 0xEE);
  ShapeImage* c = Shape_CreateCanvas(block.data(), 5, 3, 2, -1);
  ASSERT_EQ(static_cast<void*>(c), block.data());
  EXPECT_EQ(+c->runCount, 3);
  const ShapeRun* r = ShapeImage_FirstRun(c);
  for (int i = 0; i < 3; ++i) {
    // In a canvas all records come first and the pixels form one block behind them. A row is 5 * 2
    // = 10 bytes, so row 2 starts at 144 + 20 = 164.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(ShapeRun_Pixels(r)), block.data() + header + i * 10);
    EXPECT_EQ(+r->y, i);
    EXPECT_EQ(+r->nextOffset, i < 2 ? kShapeRunBytes : 0);
    r = ShapeRun_Next(r);
  }
  EXPECT_EQ(Shape_ImageBytes(c, header), total);

  // Runs over a caller's pixels, key colour 0 transparent.
  std::vector<uint16_t> px = {0, 5, 6, 0, 7,  //
                              0, 0, 0, 0, 0,  //
                              8, 0, 0, 0, 9};
  // Row 0 holds two runs, {5, 6} and {7}, row 1 holds none, and row 2 holds {8} and {9}.
  EXPECT_EQ(Shape_CountRuns(px.data(), 5, 3, 5, 0), 4);
  std::vector<uint8_t> hdr(24 + 4 * kShapeRunBytes);
  void* end = Shape_BuildFromPixels(px.data(), 5, 3, 5, hdr.data(), 1, 1, 0, hdr.size());
  EXPECT_EQ(end, hdr.data() + hdr.size());
  auto* img = reinterpret_cast<ShapeImage*>(hdr.data());
  EXPECT_EQ(+img->runCount, 4);
  struct Want {
    int x, y, count;
    uint16_t first;
  } want[] = {{0, -1, 2, 5}, {3, -1, 1, 7}, {-1, 1, 1, 8}, {3, 1, 1, 9}};
  r = ShapeImage_FirstRun(img);
  for (const Want& wnt : want) {
    EXPECT_EQ(+r->x, wnt.x);
    EXPECT_EQ(+r->y, wnt.y);
    EXPECT_EQ(+r->count, wnt.count);
    EXPECT_EQ(*ShapeRun_Pixels(r), wnt.first);
    // Here even the last record holds the full step, unlike the zero that ends a decoded image.
    // Walk such an image by runCount and not by looking for zero.
    EXPECT_EQ(+r->nextOffset, kShapeRunBytes);
    r = ShapeRun_Next(r);
  }
  // Too small a header buffer is refused instead of overrun.
  EXPECT_EQ(Shape_BuildFromPixels(px.data(), 5, 3, 5, hdr.data(), 0, 0, 0, 24 + 3 * kShapeRunBytes), nullptr);

  std::vector<uint8_t> rows(24 + 3 * kShapeRunBytes);
  // Takes 4 pixels of each 5-pixel row, one record per row and no key colour. The third row
  // therefore starts at pixel 2 * 5 = 10.
  void* behind = Shape_CreateFromPixels(px.data(), 4, 3, 5, rows.data(), kShapeDynamicFirst + 5);
  EXPECT_EQ(behind, rows.data() + rows.size());
  const ShapeImage* fp = Shape_Get(kShapeDynamicFirst + 5);
  ASSERT_EQ(static_cast<const void*>(fp), rows.data());
  const ShapeRun* third = ShapeRun_Next(ShapeRun_Next(ShapeImage_FirstRun(fp)));
  EXPECT_EQ(ShapeRun_Pixels(third), px.data() + 10);
  // Cleared and not freed, because the vector owns the memory. The slot must be empty before rows
  // goes out of scope.
  Shape_ClearSlots(kShapeDynamicFirst + 5, 1);
  EXPECT_EQ(Shape_Get(kShapeDynamicFirst + 5), nullptr);

  // A prepared image whose offsets count from its pixel area.
  std::vector<uint8_t> prep(size_t(Shape_CalcCanvasSize(2, 2, 0, &header)));
  auto* pi = reinterpret_cast<ShapeImage*>(prep.data());
  *pi = ShapeImage{2, 2, 2, 0, 0, 0};
  for (int i = 0; i < 2; ++i) {
    // Offsets 0 and 4 count from the pixel area at byte 72. Run 1 itself sits at byte 48, and
    // after registering its pixels must be found at byte 72 + 4 = 76.
    ShapeRun rr{0, i, 4 * i, 2, i ? 0 : kShapeRunBytes};
    std::memcpy(prep.data() + 24 + kShapeRunBytes * i, &rr, sizeof rr);
  }
  ASSERT_EQ(Shape_RegisterImage(kShapeDynamicFirst + 7, pi, header), 1);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(Shape_GetPixelsById(kShapeDynamicFirst + 7)), prep.data() + header);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(ShapeRun_Pixels(ShapeRun_Next(ShapeImage_FirstRun(pi)))),
            prep.data() + header + 4);
  Shape_ClearDynamic(0);
  EXPECT_EQ(Shape_Get(kShapeDynamicFirst + 7), nullptr);
}

TEST_F(BankTest, ExpandedPictureFillsGapsWithTheFillColour) {
  Picture p = shapewriter::PatternPicture(13, 7, 3, false);
  p.fill = 0x0F0F;
  Options packed;
  packed.compress = true;
  Add("E.SHP", shapewriter::EncodeShape(p, packed));
  Start();
  int32_t w = 0, h = 0, hx = 0, hy = 0;
  uint16_t fill = 0;
  // The caller owns the returned block and releases it with Plat_Free; the raw file below works
  // the same way.
  uint16_t* px = Shape_LoadExpanded(0, Id("E.SHP"), &w, &h, &hx, &hy, &fill);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 13);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(hx, p.hotX);
  EXPECT_EQ(fill, 0x0F0F);
  for (int i = 0; i < w * h; ++i)
    ASSERT_EQ(px[i], p.opaque[size_t(i)] ? p.pixels[size_t(i)] : 0x0F0F) << i;
  Plat_Free(px);
  uint32_t size = 0;
  uint8_t* raw = Shape_LoadRawFile(Id("E.SHP"), &w, &h, &hx, &hy, &fill, &size);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(std::memcmp(raw, "TLHS", 4), 0);
  // Clipped copy: the picture's hot spot is added to the position.
  std::vector<uint16_t> small(size_t(5) * 4, 0xAAAA);
  // Passing the negated hot spot cancels the one that is added, so the picture's top left corner
  // lands at (0, 0). Only 5 x 4 of the 13 x 7 pixels fit, and transparent ones leave 0xAAAA in
  // place where the expanded picture would show the fill colour.
  EXPECT_EQ(Shape_CopyRunsToBufferClipped(raw, size, small.data(), -hx, -hy, 5, 4, 0), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      ASSERT_EQ(small[size_t(y) * 5 + x], p.opaque[size_t(y) * 13 + x] ? p.pixels[size_t(y) * 13 + x] : 0xAAAA);
  Plat_Free(raw);
  EXPECT_EQ(Shape_LoadExpanded(0, -1, &w, &h, &hx, &hy, &fill), nullptr);
  EXPECT_EQ(w, 0);
}

TEST_F(BankTest, PreloadQueueLoadsAFewIdsPerFrame) {
  for (int i = 0; i < 5; ++i) Add("Q" + std::to_string(i) + ".SHP", Bar(uint32_t(i)));
  Start();
  ShapeId first = Id("Q0.SHP");
  EXPECT_EQ(Shape_QueuePreload(first, 5, 2), 1);
  EXPECT_EQ(Shape_QueuePreload(first, 0, 2), 0);
  EXPECT_EQ(Shape_IsPreloadDone(first), 0);
  // Five ids at two per call need three calls: 2 + 2 + 1. The entry must not be reported as done
  // before the third.
  Shape_PreloadQueued();
  Shape_PreloadQueued();
  EXPECT_EQ(Shape_IsPreloadDone(-1), 0);
  Shape_PreloadQueued();
  EXPECT_EQ(Shape_IsPreloadDone(first), 1);
  // The finished entry still takes up its place, so 1 + 9 = 10 are accepted. The refused request
  // for zero shapes does not count.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Shape_QueuePreload(first, 1, 1), 1);
  EXPECT_EQ(Shape_QueuePreload(first, 1, 1), 0);  // the 11th since the last clear
  Shape_ClearPreloadQueue();
  EXPECT_EQ(Shape_QueuePreload(first, 1, 1), 1);
}

TEST_F(BankTest, ScreenShapesCoverTheScreen) {
  Start();
  const ShapeImage* b = Shape_GetScreenBlack();
  const ShapeImage* w = Shape_GetScreenWhite();
  ASSERT_TRUE(b && w);
  // One run per row, each as wide as the screen.
  EXPECT_EQ(+b->runCount, +b->height);
  const ShapeRun* r = ShapeImage_FirstRun(w);
  EXPECT_EQ(+r->count, +w->width);
  EXPECT_EQ(*ShapeRun_Pixels(r), 0xFFFF);
  EXPECT_EQ(*ShapeRun_Pixels(ShapeImage_FirstRun(b)), 0);
}

TEST_F(BankTest, PoppingALaterStateKeepsTheEarlierPins) {
  for (int i = 0; i < 3; ++i) Add("T" + std::to_string(i) + ".SHP", Bar(uint32_t(i)));
  Start();
  ShapeImage* first = Shape_Get(Id("T0.SHP"));
  ASSERT_EQ(Shape_PushBankState(), 1);
  // The pinned end with only T0 below it. Popping state 2 has to come back to exactly this offset,
  // giving up T1 and T2.
  size_t afterFirst = Shape_GetBankStats().pinnedOffset;
  Shape_Get(Id("T1.SHP"));
  ASSERT_EQ(Shape_PushBankState(), 2);
  Shape_Get(Id("T2.SHP"));
  ASSERT_EQ(Shape_PopBankState(2), 1);
  EXPECT_EQ(Shape_GetBankStats().states, 1);
  EXPECT_EQ(Shape_GetBankStats().currentOffset, afterFirst);
  EXPECT_EQ(Shape_Get(Id("T0.SHP")), first);  // still pinned in place
  Shape_ResetBank();
  EXPECT_EQ(Shape_Get(Id("T0.SHP")), first);
}

TEST_F(BankTest, PixelFormatSwitchRefillsTheWhiteRowAndDropsCachedShapes) {
  Add("A.SHP", Bar(1));
  Start();
  ASSERT_NE(Shape_Get(Id("A.SHP")), nullptr);
  uint32_t resets = Shape_GetBankStats().arenaResets;
  // Start already chose format 0. A needless reset here would throw away every cached shape.
  Shape_SetPixelFormat(0);  // unchanged: nothing happens
  EXPECT_EQ(Shape_GetBankStats().arenaResets, resets);
  Shape_SetPixelFormat(1);
  EXPECT_GT(Shape_GetBankStats().arenaResets, resets);
  EXPECT_EQ(Shape_GetBankStats().currentOffset, Shape_GetBankStats().startOffset);
  EXPECT_EQ(*ShapeRun_Pixels(ShapeImage_FirstRun(Shape_GetScreenWhite())), 0x7FFF);
  // 1000 is the first pixel of Bar(1). The cached image held it in the old format, so the file has
  // to be read again and converted.
  uint16_t v = ShapePixel_Load(ShapeRun_Pixels(ShapeImage_FirstRun(Shape_Get(Id("A.SHP")))));
  EXPECT_EQ(v, Gfx_Rgb565To555(1000));
  // Goes back to format 0, which Start uses by default, before another test runs.
  Gfx_SetPixelFormatTables(0);
}

TEST_F(BankTest, ActiveColourTableMapsDecodedPixels) {
  Picture p = shapewriter::PatternPicture(16, 4, 11, false);
  Add("C.SHP", shapewriter::EncodeShape(p, {}));
  Options keep;
  keep.displayFormat = true;
  Add("K.SHP", shapewriter::EncodeShape(p, keep));
  Start();
  // Has to come before the first Shape_Get, because the table is applied while decoding and the
  // cached image keeps the mapped pixels.
  Gfx_SetBrightness(300);
  const uint16_t* table = Gfx_GetColorTable();
  const ShapeImage* img = Shape_Get(Id("C.SHP"));
  const ShapeImage* kept = Shape_Get(Id("K.SHP"));
  ASSERT_TRUE(img && kept && table);
  const ShapeRun* r = ShapeImage_FirstRun(img);
  const ShapeRun* k = ShapeImage_FirstRun(kept);
  // Adding the hot spot turns the run's position back into picture coordinates; 16 is the
  // picture's width.
  size_t at = size_t(r->x + p.hotX) + size_t(r->y + p.hotY) * 16;
  uint16_t v = p.pixels[at];
  EXPECT_EQ(ShapePixel_Load(ShapeRun_Pixels(r)), table[v]);
  EXPECT_EQ(ShapePixel_Load(ShapeRun_Pixels(k)), v);  // stored in the display format: unchanged
  // If the table left this pixel unchanged, the two checks above could not tell a mapped picture
  // from an unmapped one.
  EXPECT_NE(table[v], v);
  // Brightness is shared drawing state. Left at 300, it would map the pixels that later tests in
  // the same process compare.
  Gfx_SetBrightness(180);
}

// More cached shapes than recently-used nodes: nodes are taken from the tail, and the shapes
// that lost theirs are dropped by the next compaction without harm.
TEST_F(BankTest, MoreShapesThanListNodesStayConsistent) {
  constexpr int kShapes = 1100;
  // i % 60 keeps the largest pixel at 59 * 1000 + 399 = 59399, which fits in 16 bits.
  for (int i = 0; i < kShapes; ++i) Add("M" + std::to_string(10000 + i) + ".SHP", Bar(uint32_t(i % 60)));
  constexpr int kPrefix = 2 * 1920 * 2 + 2 * (24 + 1200 * kShapeRunBytes);
  // Room for 1050 of the 1100 images, so one full pass cannot keep them all and has to compact.
  Start(kPrefix + 1050 * 848);
  std::vector<ShapeId> ids;
  for (int i = 0; i < kShapes; ++i) ids.push_back(Id("M" + std::to_string(10000 + i) + ".SHP"));
  for (int round = 0; round < 4; ++round) {
    // Rounds 0 and 2 visit every shape, rounds 1 and 3 every other one. This changes the order of
    // use between compactions.
    for (int i = 0; i < kShapes; i += 1 + round % 2) {
      const ShapeImage* img = Shape_Get(ids[size_t(i)]);
      ASSERT_NE(img, nullptr) << i;
      ASSERT_EQ(ShapePixel_Load(ShapeRun_Pixels(ShapeImage_FirstRun(img))), uint16_t((i % 60) * 1000));
    }
  }
  EXPECT_GT(Shape_GetBankStats().arenaResets, 0u);
}

// ---- bad files ----

std::vector<uint8_t> ValidFile(const Options& o, bool levels) {
  return shapewriter::EncodeShape(shapewriter::PatternPicture(21, 6, 5, levels), o);
}

// Passes on the decoder's result: 1 for a good file, 0 for too little room and -1 for a bad file.
int Decode(const std::vector<uint8_t>& f, std::vector<uint8_t>& out) {
  uint32_t used = 0;
  return Shape_DecodeImage(f.data(), uint32_t(f.size()), out.data(), uint32_t(out.size()), &used);
}

TEST(ShapeDecode, EveryTruncationOfEveryKindFailsCleanly) {
  std::vector<uint8_t> out(1 << 16);
  for (const Kind& k : AllKinds()) {
    if (k.options.compress) continue;  // packed bodies are checked through the bank
    std::vector<uint8_t> f = ValidFile(k.options, k.levels);
    ASSERT_EQ(Decode(f, out), 1) << k.name;
    // Starts with an empty file, whose data() may be null, and ends one byte short of the whole.
    // Even the last byte must be missed.
    for (size_t n = 0; n < f.size(); ++n) {
      std::vector<uint8_t> cut(f.begin(), f.begin() + long(n));
      ASSERT_EQ(Decode(cut, out), -1) << k.name << " cut at " << n;
    }
  }
}

// Writes in the host's byte order without requiring at to be aligned. The caller makes sure that
// four bytes exist there.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }

TEST(ShapeDecode, LyingHeadersAndOffsetsFailCleanly) {
  std::vector<uint8_t> out(1 << 16);
  Options items;
  items.layout = Layout::kItems512;
  items.kind = 4;
  Options lv;
  lv.levelPlane = true;
  // Each case overwrites one 32-bit value at byte offset at in a file that is otherwise valid, so
  // the named field alone must cause the refusal. The offsets depend on the six rows that
  // ValidFile gives: the level plane entries start behind six 4-byte row offsets, at 60.
  struct Case {
    const char* what;
    Options o;
    bool levels;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"magic", {}, false, 0, 0x12345678},
      {"kind 3 rows", {}, false, 8, 3},
      {"size field 7", {}, false, 12, 7},
      {"row count huge", {}, false, 24, 0x7FFFFFFF},
      {"row count negative", {}, false, 24, 0xFFFFFFFF},
      {"row offset past end", {}, false, 36, 0xFFFFFF00},
      {"level plane past end", lv, true, 36 + 6 * 4, 0xFFFFFFF0},
      {"item data past end", items, true, 80 + 0, 0x7FFFFFF0},
      {"hot spot x far left", {}, false, 28, 0x80000000},
      {"hot spot x far right", {}, false, 28, 0x7FFFFFFF},
      {"hot spot y far up", {}, false, 32, 0x80000001},
      {"hot spot y far down", items, true, 32, uint32_t(kShapeMaxExtent + 1)},
      {"width negative", {}, false, 20, 0xFFFFFFFF},
      {"width huge", {}, false, 20, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = ValidFile(c.o, c.levels);
    // The value at byte 80 is itself an offset to the item list, so the target has to be read from
    // the file first. In this case c.at is not used for the write.
    if (std::string(c.what) == "item data past end") {
      uint32_t list;
      std::memcpy(&list, f.data() + 80, 4);
      Put32(f, list + 4, c.value);
    } else {
      Put32(f, c.at, c.value);
    }
    EXPECT_EQ(Decode(f, out), -1) << c.what;
  }
  // A run whose count passes the end of the file.
  std::vector<uint8_t> f = ValidFile({}, false);
  uint32_t row0;
  std::memcpy(&row0, f.data() + 36, 4);
  // The two bytes at offset 2 of a run hold its count, which becomes 65535 in a picture 21 pixels
  // wide.
  f[row0 + 2] = 0xFF;
  f[row0 + 3] = 0xFF;
  EXPECT_EQ(Decode(f, out), -1);
  // Too little room is "no room", not a bad file, and nothing is written past it.
  std::vector<uint8_t> good = ValidFile({}, false);
  // The decoder is told of 64 bytes only. The other 16 keep the value 0xCD unless it writes too
  // far.
  std::vector<uint8_t> tiny(64 + 16, 0xCD);
  uint32_t used = 0;
  EXPECT_EQ(Shape_DecodeImage(good.data(), uint32_t(good.size()), tiny.data(), 64, &used), 0);
  for (size_t i = 64; i < tiny.size(); ++i) ASSERT_EQ(tiny[i], 0xCD);
}

TEST_F(BankTest, LyingPackedFilesFailCleanly) {
  Options packed;
  packed.compress = true;
  std::vector<uint8_t> f = ValidFile(packed, false);
  std::vector<uint8_t> bigger = f;
  Put32(bigger, 12, 0x7FFFFFFF);  // stated unpacked size far beyond the data
  std::vector<uint8_t> smaller = f;
  // Ten bytes are far less than the unpacked picture takes, so the data would overrun the stated
  // size.
  Put32(smaller, 12, 10);
  std::vector<uint8_t> cut(f.begin(), f.end() - 5);
  Add("ZERO.SHP", ValidFile({}, false));
  Add("BIG.SHP", bigger);
  Add("SMALL.SHP", smaller);
  Add("CUT.SHP", cut);
  Start();
  Shape_SetUnknownNameId(Id("ZERO.SHP"));
  for (const char* n : {"BIG.SHP", "SMALL.SHP", "CUT.SHP"}) {
    const ShapeImage* img = Shape_Get(Id(n));
    ASSERT_NE(img, nullptr) << n;  // the fallback stands in
    EXPECT_EQ(+img->width, 21) << n;
  }
}

// The id tables and the arena are handed back and taken anew on every start: a bank started
// over a used one has no dynamic shapes, and loads the same pictures again.
TEST_F(BankTest, StartingAgainGivesAnEmptyBankThatLoadsTheSame) {
  const std::vector<Kind> kinds = AllKinds();
  std::vector<Picture> pictures;
  for (size_t i = 0; i < 3; ++i) {
    pictures.push_back(shapewriter::PatternPicture(30 + int32_t(i), 7, uint32_t(i + 3), kinds[i].levels));
    Add(kinds[i].name, shapewriter::EncodeShape(pictures.back(), kinds[i].options));
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Start();
    for (size_t i = 0; i < 3; ++i) {
      const ShapeId id = Id(kinds[i].name);
      ASSERT_GE(id, 0);
      ExpectImage(Shape_Get(id), pictures[i], kinds[i], false);
    }
    // Leaves a pinned state behind for the next Start. Getting 1 again in each round shows that
    // the count of states was reset.
    EXPECT_EQ(Shape_PushBankState(), 1);
    for (ShapeId d = kShapeDynamicFirst; d < kShapeDynamicFirst + 3; ++d) EXPECT_EQ(Shape_Get(d), nullptr);
    EXPECT_EQ(Shape_FindFreeSlots(3), kShapeDynamicFirst);
    // Placed in the middle of the three slots checked above, so the next round notices if the slot
    // is remembered. After the last round TearDown runs with this slot still set, so freeing the
    // bank must not touch the block it names.
    ShapeImage* c = Shape_CreateCanvas(nullptr, 5, 4, 0, kShapeDynamicFirst + 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Shape_Get(kShapeDynamicFirst + 1), c);
    // Freed behind the bank's back: the next start must not remember the slot.
    Plat_Free(c);
  }
  EXPECT_TRUE(g_errors.empty());
}

}  // namespace
