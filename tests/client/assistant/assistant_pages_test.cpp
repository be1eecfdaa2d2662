// The assistant window's pages built on the client's object pool: every check box the page code
// places flips exactly its own bit of the settings record (and a second click flips it back),
// each page holds exactly the check boxes its settings need, and a page whose layout class the
// layout file lacks keeps its own controls, runs on its own step and says so in the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/assistant/assistant_pages.h"
#include "client/assistant/assistant_window.h"
#include "client/assistant/settings.h"
#include "client/forms/layout_file.h"
#include "client/forms/layout_windows.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "tests/support/hud_pool.h"

namespace {

#define AP_AT(field) offsetof(AssistSettings, field)

using ApBit = std::pair<std::size_t, std::uint32_t>;  // settings word offset, bit

// The check boxes of each page, by the word and bit they edit.
const std::vector<ApBit>& ApPageChecks(std::int32_t page) {
  static const std::vector<ApBit> kPages[5] = {
      {{AP_AT(optionWord2), 0x1000}, {AP_AT(optionWord3), 0x1000000}, {AP_AT(optionWord3), 0x1},
       {AP_AT(runFlags), 0x40}, {AP_AT(runFlags), 0x80}, {AP_AT(runFlags), 0x8}, {AP_AT(optionWord3), 0x80},
       {AP_AT(optionWord3), 0x40000}, {AP_AT(optionWord3), 0x80000}, {AP_AT(optionWord2), 0x2000},
       {AP_AT(optionWord), 0x8}, {AP_AT(optionWord), 0x80}, {AP_AT(optionWord), 0x10}, {AP_AT(optionWord), 0x800000},
       {AP_AT(optionWord), 0x400000}, {AP_AT(optionWord), 0x40}, {AP_AT(optionWord), 0x800},
       {AP_AT(optionWord), 0x20}, {AP_AT(optionWord), 0x1000000}, {AP_AT(optionWord), 0x20000}},
      {{AP_AT(runFlags), 0x10}, {AP_AT(runFlags), 0x20}, {AP_AT(optionWord), 0x200}, {AP_AT(optionWord), 0x2000},
       {AP_AT(optionWord), 0x200000}, {AP_AT(optionWord), 0x1000}, {AP_AT(optionWord), 0x4000}},
      {{AP_AT(optionWord3), 0x2000}, {AP_AT(optionWord3), 0x4000}, {AP_AT(optionWord3), 0x10000},
       {AP_AT(optionWord3), 0x8000}, {AP_AT(optionWord), 0x4}},
      {{AP_AT(runFlags), 0x200000}, {AP_AT(optionWord2), 0x80}, {AP_AT(optionWord), 0x2}, {AP_AT(optionWord), 0x80000},
       {AP_AT(optionWord), 0x100000}, {AP_AT(optionWord2), 0x200}},
      {{AP_AT(runFlags), 0x800000}, {AP_AT(runFlags), 0x80000000u}, {AP_AT(optionWord3), 0x800000},
       {AP_AT(optionWord2), 0x2}, {AP_AT(optionWord2), 0x4}, {AP_AT(optionWord2), 0x8}, {AP_AT(optionWord2), 0x10},
       {AP_AT(optionWord2), 0x20}, {AP_AT(optionWord2), 0x40}, {AP_AT(optionWord), 0x1}, {AP_AT(optionWord), 0x400},
       {AP_AT(optionWord2), 0x4000}, {AP_AT(optionWord), 0x10000}, {AP_AT(optionWord2), 0x100}},
  };
  return kPages[page - 1];
}

std::vector<std::uint8_t> ApRecord() {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&Assist_Settings());
  return std::vector<std::uint8_t>(p, p + sizeof(AssistSettings));
}

// The (word, bit) a click changed: the one bit that differs, or {0, 0} when not exactly one did.
ApBit ApFlipped(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
  std::vector<std::size_t> bytes;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) bytes.push_back(i);
  if (bytes.size() != 1) return {0, 0};
  const std::uint8_t diff = before[bytes[0]] ^ after[bytes[0]];
  if ((diff & (diff - 1)) != 0) return {0, 0};
  // Every bound word starts at one of these offsets; the bit is placed within it.
  for (std::size_t word : {AP_AT(runFlags), AP_AT(optionWord), AP_AT(optionWord2), AP_AT(optionWord3)})
    if (bytes[0] >= word && bytes[0] < word + 4) return {word, static_cast<std::uint32_t>(diff) << (8 * (bytes[0] - word))};
  return {0, 0};
}

// Layouts for pages 1 to 4 only: page 5's class is missing.
const char kApLayouts[] =
    "[CLASS]\r\nID=CLASSID_GAMEASSISTANTPAGE1\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=480\r\nHeight=520\r\nOnMain=CB_GA_Menu\r\n"
    "[CLASS]\r\nID=CLASSID_GAMEASSISTANTPAGE2\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=480\r\nHeight=520\r\nOnMain=CB_GA_Menu\r\n"
    "[CLASS]\r\nID=CLASSID_GAMEASSISTANTPAGE3\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=480\r\nHeight=520\r\nOnMain=CB_GA_Menu\r\n"
    "[CLASS]\r\nID=CLASSID_GAMEASSISTANTPAGE4\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=480\r\nHeight=520\r\nOnMain=CB_GA_Menu\r\n";

class AssistantPages : public ::testing::Test {
 protected:
  void SetUp() override {
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(2048));
    ResEdit_ParseLayouts(kApLayouts);
    Assist_Settings() = AssistSettings{};
    main_ = static_cast<SceneObject*>(Win_Assistant_Open(nullptr));
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    qvtest::StopHudPool();
    ResEdit_FreeLayouts();
    ResEdit_ParseLayouts("");
    Assist_Settings() = AssistSettings{};
  }
  // The check boxes built behind the page.
  static std::vector<SceneObject*> ChecksOf(SceneObject* page) {
    std::vector<SceneObject*> out;
    for (std::int32_t i = 0; i < 2048; ++i) {
      SceneObject* o = Obj_GetSlot(i);
      if (o != nullptr && (o->stateFlags & kObjLive) && Obj_GetParent(o) == page &&
          o->callback == &Menu_ButtonProc && Menu_GetElementCallback(o) == &Menu_CheckBoxHandler)
        out.push_back(o);
    }
    return out;
  }
  SceneObject* main_ = nullptr;
};

TEST_F(AssistantPages, EveryCheckBoxFlipsItsOwnBitAndNothingElse) {
  for (std::int32_t page = 1; page <= 5; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Win_Assistant_ShowPage(page);
    SceneObject* p = Win_Assistant_CurrentPage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Win_Assistant_PageNumber(), page);
    std::set<ApBit> flipped;
    for (SceneObject* box : ChecksOf(p)) {
      const std::vector<std::uint8_t> before = ApRecord();
      Menu_CheckBoxHandler(box, ElementEvent_Click, 0);
      const ApBit bit = ApFlipped(before, ApRecord());
      EXPECT_NE(bit.second, 0u) << "a check box changed no single bit";
      EXPECT_TRUE(flipped.insert(bit).second) << "two check boxes edit word " << bit.first << " bit " << bit.second;
      Menu_CheckBoxHandler(box, ElementEvent_Click, 0);
      EXPECT_EQ(ApRecord(), before) << "a second click did not undo word " << bit.first << " bit " << bit.second;
    }
    const std::vector<ApBit>& wanted = ApPageChecks(page);
    EXPECT_EQ(flipped, std::set<ApBit>(wanted.begin(), wanted.end()));
  }
}

TEST_F(AssistantPages, APageWithoutItsLayoutClassKeepsItsOwnControls) {
  Win_Assistant_ShowPage(5);
  SceneObject* page = Win_Assistant_CurrentPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Layout_FindWindow(page), nullptr);
  // Its own step runs it, as the layout's would have.
  EXPECT_EQ(page->callback, &CB_GA_Menu);
  EXPECT_EQ(ChecksOf(page).size(), ApPageChecks(5).size());
  // The pages with a class are layout windows.
  Win_Assistant_ShowPage(4);
  EXPECT_NE(Layout_FindWindow(Win_Assistant_CurrentPage()), nullptr);
}

}  // namespace
