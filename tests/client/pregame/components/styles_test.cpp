// The style registry: the fixed styles, the entries each display state uses, and the sharing
// of identical looks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/pregame/components/ui_styles.h"
#include "engine/resource/shape_names.h"

namespace {

using namespace KMWnd;

// The resolver is a plain function without a context argument, so it cannot reach the fixture. The
// names go into a static set instead, which outlives each test and has to be cleared in SetUp.
std::set<std::string>& Asked() {
  static std::set<std::string> names;
  return names;
}
// A set keeps one copy of each name, so later counts are 0 or 1 however often a picture is asked
// for.
void Record(const char* name) { Asked().insert(name); }

// The registry built on a shape bank that knows no names: every picture name resolves to the
// fallback id 77 and is recorded.
class KmwndCoreStyles : public ::testing::Test {
 protected:
  // The name settings must be in place before BuildStyles, which resolves the picture names while
  // it runs. The resolver only records the name and returns nothing; the id 77 comes from the
  // setting for unknown names.
  void SetUp() override {
    Asked().clear();
    Shape_SetUnknownNameId(77);
    Shape_SetResolver(&Record);
    registry.BuildStyles();
  }
  // The name settings are global, so they are reset here to keep them out of other tests.
  void TearDown() override { Shape_ResetNameSettings(); }
  UIStyleRegistry registry;
};

TEST_F(KmwndCoreStyles, EntryOfEachDisplayState) {
  const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {4, 0},  {10, 8}, {11, 9},
                                       {12, 10}, {13, 11}, {20, 4}, {21, 5}, {23, 7}, {24, 0}, {-1, 0}};
  // States 0 to 3 map to themselves, 10 to 13 map to entries 8 to 11, and 20 to 23 to entries 4 to
  // 7. State 12 gives 12 - 10 + 8 = 10, and state 21 gives 21 - 20 + 4 = 5. States outside these
  // groups, such as 4, 24 and -1, use entry 0, so the result can index a 12-entry table.
  for (const auto& [state, entry] : cases) EXPECT_EQ(StyleEntry(state), entry) << "state " << state;
}

TEST_F(KmwndCoreStyles, UnknownIdsAndKindsYieldNull) {
  // Style ids have gaps, so a caller must be ready for null. Button id 14 lies between the valid
  // 13 and 20, and no shape style exists under id 1.
  EXPECT_EQ(registry.GetShapeStyle(1), nullptr);
  EXPECT_EQ(registry.GetButtonStyle(14), nullptr);
  EXPECT_EQ(registry.GetTextStyle(3), nullptr);
  EXPECT_EQ(registry.GetEditStyle(13), nullptr);
  for (int id : {1, 51, 2, 3, 4, 8, 9, 13, 20, 101, 102, 103, 201, 202, 203, 301, 401})
    EXPECT_NE(registry.GetButtonStyle(id), nullptr) << id;
  for (int id = 1; id <= 12; ++id) EXPECT_NE(registry.GetEditStyle(id), nullptr) << id;
}

TEST_F(KmwndCoreStyles, ButtonStyle51DiffersFromStyle1OnlyInTheCaptionFontClass) {
  const ButtonStyle* one = registry.GetButtonStyle(1);
  const ButtonStyle* fiftyOne = registry.GetButtonStyle(51);
  for (int e = 0; e < 12; ++e) {
    // The pictures are compared by address, which works because equal looks share one record. The
    // casts turn the small fields into plain numbers for comparing and printing.
    EXPECT_EQ(one->shape[e], fiftyOne->shape[e]);
    EXPECT_EQ(static_cast<int>(one->text[e]->fontSizeClass), 1);
    EXPECT_EQ(static_cast<int>(fiftyOne->text[e]->fontSizeClass), 0);
    EXPECT_EQ(static_cast<int>(one->text[e]->colour), static_cast<int>(fiftyOne->text[e]->colour));
    EXPECT_EQ(static_cast<int>(one->text[e]->brightness), static_cast<int>(fiftyOne->text[e]->brightness));
  }
  EXPECT_EQ(static_cast<int>(one->text[0]->colour), 9);
  EXPECT_EQ(static_cast<int>(one->text[1]->colour), 2);
  EXPECT_EQ(static_cast<int>(one->text[2]->brightness), 8);
  EXPECT_EQ(static_cast<int>(one->text[3]->colour), 9);
}

// A button in state 12 (pressed, checked) looks as in state 2.
TEST_F(KmwndCoreStyles, CheckedStatesRepeatTheFourBaseStates) {
  for (int id : {1, 20, 101, 401}) {
    const ButtonStyle* s = registry.GetButtonStyle(id);
    // State 12 reads entry 10 and state 2 reads entry 2; both must point to the same record, not
    // merely to equal ones.
    EXPECT_EQ(s->shape[StyleEntry(12)], s->shape[StyleEntry(2)]) << id;
    EXPECT_EQ(s->text[StyleEntry(12)], s->text[StyleEntry(2)]) << id;
  }
}

TEST_F(KmwndCoreStyles, IdenticalLooksAreShared) {
  // Styles 1 and 51 use the same pictures: one record per picture and value.
  EXPECT_EQ(registry.GetButtonStyle(1)->shape[0], registry.GetButtonStyle(51)->shape[0]);
  // The first request creates the record and the second returns the same address. A difference in
  // the value alone, 7 for 6, is enough for a new one.
  const ShapeState* a = registry.InternShapeState(5, 6, 0);
  EXPECT_EQ(registry.InternShapeState(5, 6, 0), a);
  EXPECT_NE(registry.InternShapeState(5, 7, 0), a);
  // These arguments describe the normal caption of button style 1, with font class 1 and colour 9,
  // so the registry hands back the record it already has.
  const TextState* t = registry.InternTextState(1, 0, 9, 16, 0, 0, 0, 0, 0);
  EXPECT_EQ(registry.GetButtonStyle(1)->text[0], t);
  // Every picture resolved to id 77 here, so the distinct shape looks are few.
  EXPECT_LT(registry.ShapeStateCount(), 10u);
}

TEST_F(KmwndCoreStyles, ToggleListAndScrollBarLayouts) {
  const ToggleStyle* toggle = registry.GetToggleStyle(1);
  ASSERT_NE(toggle, nullptr);
  // Entries 4 to 7 belong to states 20 to 23. A toggle has no look for them, so code that reads
  // this table must allow for null there.
  for (int e = 4; e < 8; ++e) {
    EXPECT_EQ(toggle->tick[e], nullptr);
    EXPECT_EQ(toggle->box[e], nullptr);
  }
  // The box uses the built-in shape -1, while the checked tick has a real picture name, which
  // resolves to 77 here.
  EXPECT_EQ(static_cast<int>(toggle->box[0]->shapeId), -1);
  EXPECT_EQ(static_cast<int>(toggle->tick[StyleEntry(12)]->shapeId), 77);

  const ListItemStyle* item = registry.GetListItemStyle(1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<int>(item->shape[StyleEntry(0)]->shapeId), -1);
  // State 21 reads entry 5: the built-in shape -2 filled with the value 15.
  EXPECT_EQ(static_cast<int>(item->shape[StyleEntry(21)]->shapeId), -2);
  EXPECT_EQ(static_cast<int>(item->shape[StyleEntry(21)]->value), 15);
  EXPECT_EQ(static_cast<int>(item->text[StyleEntry(1)]->colour), 5);
  // For list items entry 8 repeats entry 4, whereas the checked entries of a button repeat its
  // base entries.
  EXPECT_EQ(item->shape[8], item->shape[4]);

  const ScrollBarStyle* bar = registry.GetScrollBarStyle(1);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(static_cast<int>(bar->up.text[0]->brightness), 16);
  // The track has the same look in its last entry as in its first.
  EXPECT_EQ(bar->track[11], bar->track[0]);

  const TextStyle* text2 = registry.GetTextStyle(2);
  EXPECT_EQ(static_cast<int>(text2->text[0]->lineGap), 2);
  EXPECT_EQ(static_cast<int>(text2->text[3]->colour), 0);
}

TEST_F(KmwndCoreStyles, PictureNamesFollowTheNumberedPatterns) {
  // The names are compared exactly, including upper and lower case, so ".SHP" and ".shp" are
  // different entries. Button numbers are padded to two digits, but Edit2 is not.
  for (const char* name :
       {"Shape\\Menu\\Btn01_1.SHP", "Shape\\Menu\\Btn01_2.SHP", "Shape\\Menu\\Btn08_2.SHP", "Shape\\Menu\\Btn11_1.SHP",
        "Shape\\Menu\\Btn15_2.SHP", "Shape\\Menu\\Btn20_0.SHP", "Shape\\Menu\\Btn20_1.SHP",
        "Shape\\Menu\\004plus.SHP", "Shape\\Menu\\NumMinus.SHP", "Shape\\Menu\\check.SHP",
        "Shape\\Menu\\ScrollBlk01_2.SHP", "Shape\\Menu\\Edit12.shp", "Shape\\Menu\\Edit2.shp",
        "Shape\\Menu\\Edit11.shp", "Shape\\Menu\\Edit.shp"})
    EXPECT_EQ(Asked().count(name), 1u) << name;
  EXPECT_EQ(Asked().count("Shape\\Menu\\Btn09_1.SHP"), 1u);  // style 301
  // Count 0 shows that no style asks for this name, so the list above does not pass merely because
  // every number is tried.
  EXPECT_EQ(Asked().count("Shape\\Menu\\Btn16_1.SHP"), 0u);
}

TEST_F(KmwndCoreStyles, TheSharedRegistryIsBuiltOnce) {
  // This registry is separate from the fixture's own. If this is the first call in the process, it
  // is built with the fixture's name settings, so only its identity and the presence of a style
  // are checked.
  UIStyleRegistry* first = UI_GetStyles();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(UI_GetStyles(), first);
  EXPECT_NE(first->GetButtonStyle(1), nullptr);
}

}  // namespace
