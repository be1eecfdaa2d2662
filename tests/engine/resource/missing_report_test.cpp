// The missing-resource report: one entry per kind and name for the whole run, in the order
// first noted, handed once to the sink; and the engine's own lookups (shape names, name
// patterns, sound files) noting what they could not find.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/errors.h"
#include "engine/platform/platform.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

std::vector<std::string> g_sunk;
void Sink(const char* entry) { g_sunk.push_back(entry); }
int32_t QuietErrors(int32_t, const char*, const char*) { return 1; }

class MissingReport : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sunk.clear();
    Res_ClearMissing();
    Res_SetMissingSink(Sink);
    Plat_SetErrorCallback(QuietErrors);
  }
  void TearDown() override {
    Res_SetMissingSink(nullptr);
    Res_ClearMissing();
    Shape_FreeNameTable();
    Shape_ResetNameSettings();
    Plat_SetErrorCallback(nullptr);
  }
  void LoadNames(const std::vector<std::string>& names) {
    table_ = shapewriter::EncodeNameTable(names);
    ASSERT_EQ(Shape_LoadNameTableImage(table_.data(), uint32_t(table_.size())), 1);
  }
  std::vector<uint8_t> table_;
};

TEST_F(MissingReport, KeepsEachKindAndNameOnceInTheOrderFirstNoted) {
  Res_NoteMissingId(MissingKind::kText, 20648);
  Res_NoteMissing(MissingKind::kShape, "SHAPE\\MENU\\X.SHP");
  Res_NoteMissingId(MissingKind::kText, 20648);
  Res_NoteMissingId(MissingKind::kMessage, 20648);  // another kind, another entry
  Res_NoteMissing(MissingKind::kSound, nullptr);
  Res_NoteMissing(MissingKind::kPicture, "");
  Res_NoteMissing(MissingKind::kShape, "SHAPE\\MENU\\X.SHP");
  const std::vector<std::string> want = {"text 20648", "shape SHAPE\\MENU\\X.SHP", "message 20648", "sound ?",
                                         "picture ?"};
  EXPECT_EQ(Res_GetMissing(), want);
  EXPECT_EQ(g_sunk, want);
  Res_ClearMissing();
  EXPECT_TRUE(Res_GetMissing().empty());
  Res_NoteMissingId(MissingKind::kText, 20648);  // a new run of the report tells the sink again
  EXPECT_EQ(g_sunk.size(), want.size() + 1);
}

TEST_F(MissingReport, ShapeLookupsNoteNamesAndPatternsTheTableLacks) {
  LoadNames({"SHAPE\\MENU\\BTN01_1.SHP", "SHAPE\\CURSOR01_01.SHP"});
  EXPECT_GE(Shape_LookupName("Shape\\Menu\\Btn01_1.SHP"), 0);
  int32_t first = 0, count = 0;
  EXPECT_EQ(Shape_FindByPrefix("SHAPE\\CURSOR01_*.SHP", &first, &count), 1);
  EXPECT_TRUE(Res_GetMissing().empty()) << "found names are not missing";

  EXPECT_EQ(Shape_LookupName("Shape\\Menu\\statusFrm.SHP"), kShapeNone);
  EXPECT_EQ(Shape_FindByPrefix("Shape\\WLight\\L001\\W01\\l*.shp", &first, &count), 0);
  Shape_FindByName("Shape\\Menu\\statusFrm.SHP");  // the same name again: no second entry
  const std::vector<std::string> want = {"shape SHAPE\\MENU\\STATUSFRM.SHP", "shape SHAPE\\WLIGHT\\L001\\W01\\L*.SHP"};
  EXPECT_EQ(Res_GetMissing(), want);
}

TEST_F(MissingReport, ASoundFileNoWhereNotesItsName) {
  EXPECT_EQ(Snd_OpenSoundFile("MUSIC\\NOWHERE.OGG"), kPlatInvalidHandle);
  const std::vector<std::string> want = {"sound MUSIC\\NOWHERE.OGG"};
  EXPECT_EQ(Res_GetMissing(), want);
}

}  // namespace
