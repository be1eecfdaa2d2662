// The mini keyboard (a shuffle that places every character once, clicks that type what the key
// shows, the case following Caps Lock and Shift) and the character model's figure placement.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "client/pregame/components/ui_keyboard.h"
#include "client/pregame/components/ui_model.h"
#include "client/shell/main_window.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"
#include "tests/client/pregame/components/widget_fixture.h"

namespace kmwndtest {
namespace {

// Exercises the on-screen keyboard and the character model as children of a root widget. The
// keyboard's letter case depends on input state kept outside the widget, Caps Lock and Shift, so
// the fixture clears both around each test. A test sets that state, has the client read it, then
// builds a keyboard or runs a frame and compares key characters with captions. The model test
// follows one sprite from its first binding through a second one to its release.
class KmwndEntryKeyboard : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    Plat_ResetInputForTests();
    // The lock is set before App_ReadCapsLock, which would otherwise read the state left by
    // earlier code.
    os::headless::SetCapsLock(false);
    App_ReadCapsLock();
  }
  // Runs even when an ASSERT ended the test early, so a lock left on or a Shift left down does not
  // reach the next test.
  void TearDown() override {
    os::headless::SetCapsLock(false);
    App_ReadCapsLock();
    Plat_ResetInputForTests();
    WidgetTest::TearDown();
  }
  static std::string Keys(const CUIMiniKeyboard* k) {
    std::string s;
    for (int i = 0; i < CUIMiniKeyboard::kKeys; ++i) s.push_back(k->GetKeyChar(i));
    return s;
  }
  static std::string Sorted(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
  }
};

TEST_F(KmwndEntryKeyboard, EveryBuildPlacesEachCharacterOnceAndShowsIt) {
  const std::string all = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::set<std::string> orders;
  for (int build = 0; build < 30; ++build) {
    UIParams p;
    auto* k = dynamic_cast<CUIMiniKeyboard*>(root->CreateChild(ui_type::kMiniKeyboard, p, false));
    ASSERT_NE(k, nullptr);
    const std::string keys = Keys(k);
    // Sorting removes the shuffle: a missing, doubled or foreign character makes the sorted string
    // differ from the full set.
    EXPECT_EQ(Sorted(keys), all) << keys;
    orders.insert(keys);
    for (int i = 0; i < CUIMiniKeyboard::kKeys; ++i) {
      CUIButton* key = k->GetKey(i);
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->GetCaption()->GetText(), std::string(1, keys[static_cast<std::size_t>(i)]));
      // Keys fill columns of three from top to bottom, 29 pixels apart with a margin of 10. Key 17
      // is in column 5, row 2, so it stands at x 155, y 68.
      EXPECT_EQ(key->GetX(), (i / 3) * 29 + 10);
      EXPECT_EQ(key->GetY(), (i % 3) * 29 + 10);
    }
    EXPECT_EQ(k->GetWidth(), 360) << "the keyboard takes its picture's size";
    root->DestroyChild(k);
  }
  // The set keeps distinct orders only: a fixed layout would leave one entry, while a few chance
  // repeats among the 30 builds are tolerated.
  EXPECT_GT(orders.size(), 20u) << "each keyboard draws an order of its own";
}

TEST_F(KmwndEntryKeyboard, AClickedKeyTypesWhatItShows) {
  auto parent = MakeRoot("parent");
  UIParams p;
  auto* k = dynamic_cast<CUIMiniKeyboard*>(parent->CreateChild(ui_type::kMiniKeyboard, p, false));
  ASSERT_NE(k, nullptr);
  for (int i : {0, 17, 35}) {
    // Empties the log first, so the comparison below sees this click's notification alone.
    TakeLog();
    CUIButton* key = k->GetKey(i);
    ClickOn(*parent, key, key->GetX() + 3, key->GetY() + 3);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"parent.notify 22 from ?"});
    EXPECT_EQ(static_cast<char>(parent->last.Byte(0)), k->GetKeyChar(i)) << i;
  }
  DestroyRoot(parent);
}

TEST_F(KmwndEntryKeyboard, LettersFollowCapsLockAndShift) {
  UIParams p;
  auto* k = dynamic_cast<CUIMiniKeyboard*>(root->CreateChild(ui_type::kMiniKeyboard, p, false));
  ASSERT_NE(k, nullptr);
  // Finds the first key holding a letter, since its place changes with the shuffle and a digit
  // could not show a change of case.
  const auto letter = [k]() -> int {
    for (int i = 0; i < CUIMiniKeyboard::kKeys; ++i)
      if (std::isalpha(static_cast<unsigned char>(k->GetKeyChar(i)))) return i;
    return -1;
  };
  const int at = letter();
  ASSERT_GE(at, 0);
  struct Case {
    bool caps, shift, upper;
  };
  // Capitals appear when exactly one of Caps Lock and Shift is on. The cases run in turn on one
  // keyboard, so each also tests the change from the case before.
  for (const Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, false, true},
                       Case{true, true, false}, Case{false, false, false}}) {
    os::headless::SetCapsLock(c.caps);
    App_ReadCapsLock();
    if (c.shift) Plat_OnKeyDown(0, 16);
    else Plat_OnKeyUp(0, 16);
    // The new input state is checked after a frame has run, on the same key index, so a change of
    // case must not reshuffle the keys.
    Frame(*root, nullptr, 0, 0, false);
    EXPECT_EQ(k->IsUpperCase(), c.upper ? 1 : 0) << c.caps << c.shift;
    const char shown = k->GetKeyChar(at);
    EXPECT_EQ(std::isupper(static_cast<unsigned char>(shown)) != 0, c.upper);
    EXPECT_EQ(k->GetKey(at)->GetCaption()->GetText(), std::string(1, shown));
  }
}

// No frame runs here, so the capitals must come from the build itself. Digits sort before capitals
// in ASCII, which gives the expected order.
TEST_F(KmwndEntryKeyboard, CapsLockAtBuildGivesCapitals) {
  os::headless::SetCapsLock(true);
  App_ReadCapsLock();
  UIParams p;
  auto* k = dynamic_cast<CUIMiniKeyboard*>(root->CreateChild(ui_type::kMiniKeyboard, p, false));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(Sorted(Keys(k)), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

using KmwndEntryModel = WidgetTest;

TEST_F(KmwndEntryModel, FigureStandsBelowTheMiddleAndStaysOutOfThePool) {
  CUIModel* m = root->AddModel();
  ASSERT_NE(m, nullptr);
  m->SetPosition(100, 100, 0);
  m->SetSize(80, 120);
  EXPECT_EQ(m->GetSprite(), nullptr);
  m->SetCharacter(nullptr, 1);
  EXPECT_EQ(m->GetSprite(), nullptr) << "no record, no figure";
  WorldCharacter character{};
  m->SetCharacter(&character, 1);
  SceneObject* sprite = m->GetSprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(Shape_GetSpriteOwner(sprite), &character);
  EXPECT_EQ(Obj_GetHandle(sprite), 0u);
  Drawn();
  // The figure is centred across the box, 100 + 80 / 2 = 140. Its y of 256 is 96 below the box's
  // middle, 100 + 120 / 2 = 160.
  EXPECT_EQ(sprite->x, 140);
  EXPECT_EQ(sprite->y, 256);
  // A second character re-binds the same sprite.
  WorldCharacter other{};
  m->SetCharacter(&other, 0);
  EXPECT_EQ(m->GetSprite(), sprite);
  EXPECT_EQ(Shape_GetSpriteOwner(sprite), &other);
  // The sprite pointer is read again after its model is destroyed, so the sprite's storage has to
  // outlive the model.
  root->DestroyChild(m);
  EXPECT_EQ(Shape_GetSpriteOwner(sprite), nullptr) << "the released sprite keeps no record";
}

}  // namespace
}  // namespace kmwndtest
