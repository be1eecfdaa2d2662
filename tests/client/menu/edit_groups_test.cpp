// Edit groups: Tab and Shift+Tab move the focus along the group with wrapping; Enter reaches
// the window's key callback; the group is freed through the clean-up registry.

#include "client/menu/kit/edit_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/control_frames.h"

namespace {

using qvtest::ControlFrames;

// Tests the edit groups on a small object pool with a pointer, one window and three edit boxes in
// a group. Typed keys travel through frames to the focused box, whose group asks the key callback;
// the callback logs the key here and answers whether it may pass. The tests then compare this log,
// the text buffers and the focus. SetUp empties the log after building the window, so that it
// holds a test's own keys.
std::vector<std::int32_t> g_keys;
// Digits only: letters are refused, everything else passes.
std::int32_t Keys(SceneObject*, std::int32_t id, std::int32_t key) {
  // Box id and key share one number: 'a' (97) in box 1 is logged as 1097.
  g_keys.push_back(id * 1000 + key);
  return key >= 'a' && key <= 'z' ? 0 : 1;
}

// These values index the process table in SetUp, so they must match its order: 1 is the pointer's
// procedure and 2 the edit box's.
enum : std::int32_t { kGroupsCodePointer = 1, kCodeEdit = 2 };
enum : std::int32_t { kGroupsDefWindow = 1, kDefEditGroupsPointer, kDefEdit };

class EditGroups : public ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    // The pool is replaced by one with this test's own process table. Definitions must be
    // committed before the objects that use them are created.
    Obj_FreePool();
    static const ObjectProcessFn table[3] = {nullptr, World_PointerProc, Menu_EditBoxProc};
    ASSERT_EQ(Obj_InitPool(256, table, 3), 1);
    Define(kGroupsDefWindow, 396, 0);
    Define(kDefEditGroupsPointer, 4000, kGroupsCodePointer);
    Define(kDefEdit, 396, kCodeEdit);
    Obj_CommitBaseDefinitions();
    pointer_ = Obj_Create(0, 0, kDefEditGroupsPointer, 0);
    window_ = Obj_Create(0, 0, kGroupsDefWindow, 0);
    window_->stateFlags |= kObjChainStart;
    window_->collideX2 = 400;
    window_->collideY2 = 300;
    Obj_SetActive(window_, 1);
    Menu_SetPos(window_, 100, 100);
    Menu_UpdatePosition(window_, 1);
    g_keys.clear();
    group_ = Menu_CreateEditGroup(1, &Keys);
    for (int i = 0; i < 3; ++i) {
      boxes_[i] = Menu_AddEditBox(group_, window_, kDefEdit, 20, 20 + 30 * i, 120, 20, buffers_[i], i + 1);
      ASSERT_NE(boxes_[i], nullptr);
    }
    Menu_SetActiveEditGroup(group_);
  }
  void TearDown() override {
    Menu_FreeAllUiRecords();
    ControlFrames::TearDown();
  }
  // Gives the focused box's id, 1 to 3, or 0 when none has the focus.
  std::int32_t Focused() {
    for (int i = 0; i < 3; ++i)
      if (Obj_EditHasFocus(boxes_[i])) return i + 1;
    return 0;
  }
  // Shift stays down until the frames have handled the Tab; releasing it earlier could turn the
  // step back into a step forward.
  void Tab(bool shift) {
    if (shift) Plat_OnKeyDown(0, 16);
    Type("\t");
    Frames(2);
    if (shift) Plat_OnKeyUp(0, 16);
    Frames(1);
  }
  SceneObject* window_ = nullptr;
  EditGroup* group_ = nullptr;
  SceneObject* boxes_[3] = {};
  // The boxes write straight into these buffers, so they must live as long as the group does.
  char buffers_[3][21] = {};
};

TEST_F(EditGroups, TabWalksForwardAndWrapsShiftTabWalksBack) {
  Frames(1);
  ASSERT_EQ(Focused(), 1);
  Tab(false);
  EXPECT_EQ(Focused(), 2);
  Tab(false);
  EXPECT_EQ(Focused(), 3);
  Tab(false);
  EXPECT_EQ(Focused(), 1);  // from the last to the first
  Tab(true);
  EXPECT_EQ(Focused(), 3);  // Shift+Tab from the first to the last
  Tab(true);
  EXPECT_EQ(Focused(), 2);
}

TEST_F(EditGroups, KeyCallbackFiltersTypedCharacters) {
  Frames(1);
  Type("1a2");
  Frames(6);
  EXPECT_STREQ(buffers_[0], "12");
  // The letter must be in the log although it is missing from the buffer, which shows that the
  // callback refused it rather than never seeing it.
  EXPECT_NE(std::find(g_keys.begin(), g_keys.end(), 1000 + 'a'), g_keys.end());
  EXPECT_STREQ(buffers_[1], "");
}

TEST_F(EditGroups, OneEnterOrBackspacePressIsOneCallback) {
  Frames(1);
  Type("12");
  Frames(4);
  const struct {
    const char* name;
    std::uint32_t vk;
    char ch;
  } cases[] = {{"backspace", 8, '\b'}, {"enter", 13, '\r'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_keys.clear();
    // As the window delivers a press: key down, then its character.
    Plat_OnKeyDown(0, c.vk);
    Type(std::string(1, c.ch).c_str());
    Plat_OnKeyUp(0, c.vk);
    Frames(3);
    // A press arrives twice, as a key and as a character with the same number, 8 or 13, yet must
    // be logged once. The buffer agrees: one Backspace turns "12" into "1".
    EXPECT_EQ(std::count(g_keys.begin(), g_keys.end(), 1000 + static_cast<std::int32_t>(c.vk)), 1);
  }
  EXPECT_STREQ(buffers_[0], "1");
}

TEST_F(EditGroups, FocusHideAndFind) {
  Menu_FocusGroupEdit(group_, 3);
  EXPECT_EQ(Focused(), 3);
  EXPECT_EQ(Menu_FindGroupEdit(group_, 2), boxes_[1]);
  EXPECT_EQ(Menu_FindGroupEdit(group_, 9), nullptr);
  EXPECT_EQ(Menu_HideGroupEdits(group_), 3);
  EXPECT_EQ(Obj_IsActive(boxes_[0]), 0);
  // Hiding made the boxes inactive, so -1 has to bring back box 3 from the group's stored focus.
  Menu_FocusGroupEdit(group_, -1);  // keeps the stored focus
  EXPECT_EQ(Focused(), 3);
  EXPECT_EQ(Menu_GetEditGroupOf(boxes_[2]), group_);
}

TEST_F(EditGroups, FreedGroupLeavesTheRegistry) {
  const std::int32_t before = Menu_UiRecordCount();
  Menu_FreeEditGroup(group_);
  // Freeing must also drop the active-group pointer and the link from box to group, or later
  // lookups would reach freed memory.
  EXPECT_EQ(Menu_UiRecordCount(), before - 1);
  EXPECT_EQ(Menu_GetActiveEditGroup(), nullptr);
  EXPECT_EQ(Menu_GetEditGroupOf(boxes_[0]), nullptr);
}

}  // namespace
