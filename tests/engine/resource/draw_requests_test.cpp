/*
 * Checks the calls that turn shapes and scene objects into entries of the draw list. The calls
 * fill one shared request and queue an entry from it, so fields that a call does not set keep the
 * value of an earlier call. The tests look at both sides: the shared request for what was asked,
 * and the returned entry for what was queued. They rely on a shape bank and a draw list that the
 * fixture builds from files written for each test.
 */
#include "engine/resource/draw_requests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// Writes two small shapes and a name table, then starts the bank and the list. The files must
// exist before the bank starts, and the ids can be looked up only after it.
class DrawRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> names;
    std::filesystem::create_directories(dir_.path() / "SHAPE");
    std::filesystem::create_directories(dir_.path() / "DATA");
    for (const char* n : {"A.SHP", "B.SHP"}) {
      ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "SHAPE" / n).string(),
                                         shapewriter::EncodeShape(shapewriter::PatternPicture(8, 6, 3, false), {})));
      // The table holds "Shape\" while the lookups below use "SHAPE\", so finding the ids depends
      // on names ignoring case.
      names.push_back(std::string("Shape\\") + n);
    }
    ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "DATA" / "SHAPENAME.TBL").string(),
                                       shapewriter::EncodeNameTable(names)));
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0), 1);
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    Gfx_SetDrawListScreenSize(640, 480);
    a_ = Shape_LookupName("SHAPE\\A.SHP");
    b_ = Shape_LookupName("SHAPE\\B.SHP");
    ASSERT_GE(a_, 0);
    ASSERT_GE(b_, 0);
  }
  void TearDown() override {
    // Entries point at shapes of the bank, so the list goes first.
    Gfx_FreeDrawList();
    Shape_FreeBank();
  }
  // The draw calls answer an entry's address as an integer, or 0 or -1 when nothing was queued.
  // Only positive results are turned back into pointers.
  static const DrawListEntry* Entry(intptr_t r) { return r > 0 ? reinterpret_cast<const DrawListEntry*>(r) : nullptr; }

  qvtest::TempDir dir_;
  ShapeId a_ = -1, b_ = -1;
};

TEST_F(DrawRequestTest, IdMinusOneLeavesTheSharedRequestAlone) {
  ASSERT_GT(Gfx_DrawShapeTinted(0, 10, 20, a_, 3, 0, 77), 0);
  // This must be a copy: the getter points at the one shared request, and comparing that with
  // itself would prove nothing.
  DrawCommand before = *Gfx_GetSharedRequest();
  // Id -1 has to be turned away before any field is written. The arguments differ from those of
  // the tinted call, so a stray write to x, plane or the zoom would show.
  EXPECT_EQ(Gfx_DrawShape(0, 99, 99, -1, 4, 5), -1);
  EXPECT_EQ(Gfx_DrawShapeZoomed(0, 99, 99, -1, 4, 5, 6, 7, 8), -1);
  EXPECT_EQ(Gfx_DrawShapeClipped(0, 99, 99, -1, 4, 5, 6, 7, 8, 9, 10, 11), -1);
  const DrawCommand& after = *Gfx_GetSharedRequest();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.plane, before.plane);
  EXPECT_EQ(after.aux, before.aux);
  EXPECT_EQ(after.zoomX, before.zoomX);
  // An id past the table gives 0 and queues nothing.
  EXPECT_EQ(Gfx_DrawShape(0, 1, 1, 100000, 1, 0), 0);
}

TEST_F(DrawRequestTest, PlainDrawReusesTheTintedCallsAuxiliaryWordAndZoomAddsTheFlag) {
  ASSERT_GT(Gfx_DrawShapeTinted(0, 10, 20, a_, 3, 0, 0x1234), 0);
  const DrawListEntry* e = Entry(Gfx_DrawShape(0, 30, 40, b_, 3, 0));
  ASSERT_NE(e, nullptr);
  // The plain call takes no auxiliary word. The value is left over from the tinted call, so the
  // order of these two calls matters.
  EXPECT_EQ(e->aux, 0x1234u);
  EXPECT_EQ(Gfx_GetSharedRequest()->shape, Shape_Get(b_));
  e = Entry(Gfx_DrawShapeZoomed(0, 30, 40, b_, 3, 0, 9, 0x8000, 0x20000));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flags & kDrawZoom);
  EXPECT_EQ(e->zoomX, 0x8000);
  EXPECT_EQ(e->zoomY, 0x20000);
}

TEST_F(DrawRequestTest, EffectDrawCarriesTheEffectWordsAndTheSecondShape) {
  // Five effect words come first and the id of the second shape last. The draw call turns that id
  // into the shape2 pointer, using the shape's data, while the main shape is stored as the bank's
  // own record.
  const DrawEffectBlock effect{{7, 11, 12, 0x8000, 0x20000}, 0, b_};
  const DrawListEntry* e = Entry(Gfx_DrawShapeWithEffect(kDrawStencil | kDrawOwnClip, 30, 40, a_, 2, 0, 0x10000,
                                                         0x10000, 0, 0, 320, 240, &effect));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->shape, Shape_Get(a_));
  EXPECT_EQ(e->shape2, Shape_GetData(b_));
  EXPECT_EQ(std::vector<int32_t>(e->effect, e->effect + 5), (std::vector<int32_t>{7, 11, 12, 0x8000, 0x20000}));
  EXPECT_EQ(e->clipX2, 320);
  // A second shape that cannot be had draws nothing; so does a missing block.
  const DrawEffectBlock missing{{1, 2, 3, 4, 5}, 0, 100000};
  EXPECT_EQ(Gfx_DrawShapeWithEffect(kDrawStencil, 30, 40, a_, 2, 0, 0x10000, 0x10000, 0, 0, 640, 480, &missing), 0);
  EXPECT_EQ(Gfx_DrawShapeWithEffect(kDrawStencil, 30, 40, a_, 2, 0, 0x10000, 0x10000, 0, 0, 640, 480, nullptr), 0);
}

TEST_F(DrawRequestTest, BlendedScalesAreClampedAndTheObjectHiddenOnce) {
  SceneObject o;
  o.shapeId = a_;
  o.x = 50;
  o.y = 60;
  o.colour = 7;
  struct Case {
    int32_t scale, expected;
  } cases[] = {{0, 0x10000}, {100, 512}, {0x9000000, 0x8000000}, {0x30000, 0x30000}};
  for (const Case& c : cases) {
    // Cleared on each round, so the flag found afterwards was set by this call and not by the one
    // before.
    o.stateFlags = 0;
    const DrawListEntry* e = Entry(Gfx_DrawObjectBlended(&o, 1, 2, c.scale, c.scale, b_, 4));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(o.stateFlags & kObjSkipDrawOnce);
    EXPECT_EQ(Gfx_GetSharedRequest()->effect[3], c.expected) << c.scale;
    EXPECT_EQ(Gfx_GetSharedRequest()->effect[0], 7);
    EXPECT_TRUE(Gfx_GetSharedRequest()->flags & kDrawStencil);
    EXPECT_TRUE(Gfx_GetSharedRequest()->flags & kDrawFirstInPlane);
  }
  // Without the second shape or the object's own shape nothing is queued.
  EXPECT_EQ(Gfx_DrawObjectBlended(&o, 1, 2, 0, 0, 100000, 4), 0);
  o.shapeId = -1;
  EXPECT_EQ(Gfx_DrawObjectBlended(&o, 1, 2, 0, 0, b_, 4), 0);
}

TEST_F(DrawRequestTest, NegativePlaneWordQueuesAtTheEndOfItsLowPlane) {
  SceneObject o, second;
  o.shapeId = a_;
  second.shapeId = b_;
  second.plane = 5;
  ASSERT_GT(Gfx_DrawShape(0, 0, 0, a_, 5, 0), 0);
  // The set top bit asks for the end of the plane's list, and the low part, 5, is the plane. The
  // shape queued above stays at the head and the new entry follows it.
  const DrawListEntry* e = Entry(Gfx_DrawObjectBlended(&o, 0, 0, 0, 0, b_, static_cast<int32_t>(0x80000005u)));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Gfx_GetSharedRequest()->plane, 5);
  EXPECT_FALSE(Gfx_GetSharedRequest()->flags & kDrawFirstInPlane);
  const DrawListEntry* head = Gfx_GetPlaneHead(5);
  ASSERT_NE(head, nullptr);
  EXPECT_NE(head, e);
  EXPECT_EQ(head->next, e);
  // "Above": one plane higher, at the end of its list.
  ASSERT_GT(Gfx_DrawObjectBlendedAs(&o, &second, 1), 0);
  EXPECT_EQ(Gfx_GetSharedRequest()->plane, 6);
  EXPECT_FALSE(Gfx_GetSharedRequest()->flags & kDrawFirstInPlane);
}

TEST_F(DrawRequestTest, SilhouetteTakesTheMaskObjectsPlaceAndLevel) {
  SceneObject o, mask;
  o.shapeId = a_;
  o.plane = 2;
  o.flags = kDrawZoom;
  o.zoomX = 10;  // clamped up to 512
  mask.shapeId = b_;
  mask.x = 11;
  mask.y = 12;
  mask.colour = 9;
  // The mask object supplies the first three effect words, in the order colour, x and y, while
  // flags and zoom come from the object being drawn.
  ASSERT_GT(Gfx_DrawObjectSilhouetteAs(&o, &mask), 0);
  const DrawCommand& rq = *Gfx_GetSharedRequest();
  EXPECT_TRUE(rq.flags & kDrawSilhouette);
  EXPECT_EQ(rq.zoomX, 512);
  EXPECT_EQ(rq.effect[0], 9);
  EXPECT_EQ(rq.effect[1], 11);
  EXPECT_EQ(rq.effect[2], 12);
  ASSERT_GT(Gfx_DrawObjectSilhouette(&o, 0, 0, -1, b_), 0);
  // A level of -1 passed to the plain call is replaced by 5.
  EXPECT_EQ(Gfx_GetSharedRequest()->effect[0], 5);
  o.shapeId = -1;
  EXPECT_EQ(Gfx_DrawObjectSilhouette(&o, 0, 0, -1, b_), 0);
}

}  // namespace
