// The panel and the factory: CreateChild's plane, order and ownership, the draw-list sort, the
// background, each creation operation, the class check, and the factory's type ids.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/pregame/components/kmwnd_param.h"
#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_keyboard.h"
#include "client/pregame/components/ui_listbox.h"
#include "client/pregame/components/ui_model.h"
#include "client/pregame/components/wnd_char_create.h"
#include "client/pregame/components/wnd_char_select.h"
#include "client/pregame/components/wnd_law.h"
#include "client/pregame/components/wnd_login.h"
#include "client/pregame/components/wnd_message_box.h"
#include "client/tables/record_accessors.h"
#include "tests/client/pregame/components/widget_fixture.h"
#include "tests/support/test_env.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;
using KmwndWidgetsPanel = WidgetTest;

// CreateChild uses the parameter list both ways: it writes the parent's plane over the 12 in p
// before the component reads it, so p itself holds kPlane afterwards. A caller that reuses one
// list for several parents finds the last parent's plane in it.
TEST_F(KmwndWidgetsPanel, CreateChildGivesTheParentsPlaneAndOrder) {
  UIParams p = Box(5, 6, 30, 40, 2);
  p.SetLong(param_key::kPlane, 12);  // replaced by the parent's
  CUIObject* first = root->CreateChild(ui_type::kShape, p, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(p.GetLong(param_key::kPlane, 0), kPlane);
  EXPECT_EQ(first->GetPlane(), kPlane);
  EXPECT_EQ(first->GetParent(), root.get());
  EXPECT_EQ(first->GetX(), 5);
  UIParams q;
  CUIObject* second = root->CreateChild(ui_type::kText, q, true);
  ASSERT_NE(second, nullptr);
  // The child created with true as the last argument comes ahead of the earlier one in both lists.
  // The child list holds pointers and the draw order holds ids, so the two have to be kept in
  // step.
  EXPECT_THAT(root->Children(), ElementsAre(second, first));
  EXPECT_THAT(root->DrawOrder(), ElementsAre(second->GetId(), first->GetId()));
  UIParams r;
  // A type id the factory does not know gives null, and the child list still holds just the two
  // components made above.
  EXPECT_EQ(root->CreateChild(9103, r, false), nullptr);
  EXPECT_EQ(root->Children().size(), 2u);
}

// Components of equal depth are drawn in the order they were added, so the sort has to be stable.
// Changing a depth through SetPosition does not move the component in the draw list; ResortChild
// with its id does that.
TEST_F(KmwndWidgetsPanel, SortKeepsEqualDepthsInOrderAndResortFollowsALoweredDepth) {
  CUIShape* a = root->AddShape(nullptr);
  CUIShape* b = root->AddShape(nullptr);
  CUIShape* c = root->AddShape(nullptr);
  a->SetPosition(0, 0, 5);
  b->SetPosition(0, 0, 5);
  c->SetPosition(0, 0, 5);
  root->SortDrawList(true);
  EXPECT_THAT(root->DrawOrder(), ElementsAre(a->GetId(), b->GetId(), c->GetId()));
  c->SetPosition(0, 0, 1);
  // c already has depth 1 here. The unchanged order shows that neither SetPosition nor a resort
  // for an unknown id sorts the list as a side effect.
  root->ResortChild(999);  // unknown id: nothing
  EXPECT_THAT(root->DrawOrder(), ElementsAre(a->GetId(), b->GetId(), c->GetId()));
  // Depth 1 is below the 5 of the other two, so c moves to the front while a and b keep their
  // order.
  root->ResortChild(c->GetId());
  EXPECT_THAT(root->DrawOrder(), ElementsAre(c->GetId(), a->GetId(), b->GetId()));
}

TEST_F(KmwndWidgetsPanel, BackgroundIsAnOrdinaryChild) {
  // This picture is added before the background exists, so that the last check can tell whether
  // the background gets a special place in the draw order.
  CUIShape* over = root->AddShape(MenuName("PicHot.SHP").c_str());
  auto* panel = dynamic_cast<CUIPanel*>(root.get());
  // The first call already creates the background child, but leaves it invisible and does not
  // touch the panel's width of 1024.
  root->SetBackground("", 0, 0, 0, 0, 0);
  CUIShape* bg = root->GetBackground();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->IsVisible(), 0);
  EXPECT_EQ(panel->GetWidth(), 1024) << "no name keeps the size";
  // A later call reuses the same component, so pointers to it stay valid. Naming a picture also
  // resizes the panel, here from 1024 wide to the 40 by 30 of Big.SHP.
  root->SetBackground(MenuName("Big.SHP").c_str(), 1, 2, 2, 2, 2);
  EXPECT_EQ(root->GetBackground(), bg) << "made once";
  EXPECT_EQ(bg->GetShape(), Id("Big.SHP"));
  EXPECT_EQ(root->GetWidth(), 40);
  EXPECT_EQ(root->GetHeight(), 30);
  EXPECT_EQ(bg->IsVisible(), 0) << "only SetVisible shows it again";
  // The background is not forced to the back. One that is set after other children comes later in
  // the draw order and can cover them.
  bg->SetVisible(1);
  EXPECT_THAT(root->DrawOrder(), ElementsAre(over->GetId(), bg->GetId())) << "added last, drawn last";
}

TEST_F(KmwndWidgetsPanel, CreationOperationsSetWhatTheyName) {
  // The arguments after the text are font class, colour and alignment. A font class out of range
  // is dropped without failing the call, so the text keeps class 0 while colour 4 and alignment 5
  // still apply.
  CUIText* t = root->AddText("Name", 7, 4, 5);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetText(), "Name");
  EXPECT_EQ(t->GetFontSize(), 0) << "class 7 is ignored";
  EXPECT_EQ(t->GetColour(), 4);
  EXPECT_EQ(t->GetAlignment(), 5);
  // The value 2.5 with one decimal becomes the text "2.5"; the first argument picks the digit set.
  CUIShapeNumber* n = root->AddShapeNumber(2, 2.5f, 1, 3);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetDigitSet(), 2);
  EXPECT_EQ(n->GetText(), "2.5");
  CUIToggleButton* tb = root->AddToggleButton(1);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(tb->GetStyle(), UI_GetStyles()->GetToggleStyle(1));
  // An unknown style id does not stop the scroll bar from being made. Code that reads GetStyle
  // must therefore expect null on a live component.
  CUIScrollBar* sb = root->AddScrollBar(7);
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sb->GetStyle(), nullptr) << "an unknown style id sets no style";
  EXPECT_NE(root->AddAnimSprite(0, 0), nullptr);
  CUIButton* b = root->AddButton(1, "OK", 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetStyle(), UI_GetStyles()->GetButtonStyle(1));
  EXPECT_EQ(b->GetCaption()->GetText(), "OK");
  EXPECT_EQ(b->GetClickSound(), 0);
}

// A panel whose factory answers with another class gets null and keeps nothing.
class WrongKindPanel : public CUIPanel {
 public:
  using CUIPanel::CUIPanel;
  // The factory makes a CUIText for this type id, which is not a CUIButton, so the class check
  // inside AddChildOf has to fail.
  CUIButton* AddButtonFromTextType() { return AddChildOf<CUIButton>(ui_type::kText); }
};

TEST_F(KmwndWidgetsPanel, ComponentOfTheWrongClassIsDestroyedAgain) {
  UIParams p = Box(0, 0, 100, 100);
  // AdoptChild takes ownership through the unique_ptr and returns a plain pointer to the same
  // object. The static_cast is valid because the object was made as a WrongKindPanel on this very
  // line.
  auto* panel = static_cast<WrongKindPanel*>(root->AdoptChild(std::make_unique<WrongKindPanel>(root.get(), p), false));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->AddButtonFromTextType(), nullptr);
  // The rejected component must leave both the child list and the draw list. An id left in the
  // draw list would refer to a component that is gone.
  EXPECT_TRUE(panel->Children().empty());
  EXPECT_TRUE(panel->DrawOrder().empty());
}

struct Command {
  int runs = 0;
  // The signature matches the member pointer that AddButton takes. The counter lets the test tell
  // one call from none or several.
  void Run(CUIComponentBase*) { ++runs; }
};

TEST_F(KmwndWidgetsPanel, AddButtonBindsTheCommandOnlyWithObjectAndMethod) {
  Command command;
  CUIButton* bound = root->AddButton(1, "A", &command, &Command::Run, 0);
  // The cast gives the null the same member pointer type as &Command::Run, so this call goes
  // through the same AddButton form as the one above.
  CUIButton* noMethod = root->AddButton(1, "B", &command, static_cast<void (Command::*)(CUIComponentBase*)>(nullptr), 0);
  // The buttons are placed 100 apart, so that the click at (10, 10) meets the first and the click
  // at (10, 110) meets the second.
  bound->SetXY(0, 0);
  noMethod->SetXY(0, 100);
  ClickOn(*root, bound, 10, 10);
  ClickOn(*root, noMethod, 10, 110);
  // One run comes from the bound button. The click on the other one must pass without calling
  // through the null method pointer.
  EXPECT_EQ(command.runs, 1);
}

using KmwndWidgetsFactory = WidgetTest;

TEST(KmwndCharCreate, JobCountIsTheJobTypeCountOfSetValueRecordFour) {
  qvtest::TempDir dir;
  struct Case {
    const char* text;
    std::int32_t jobs;
  } cases[] = {{"", 6},
               {"[set_val]\ncode=4\nsetgameMAX_JOB_TYPE=4\nsetSUPER_RES_WEAKEN=5\n", 4},
               {"[set_val]\ncode=4\nsetgameMAX_JOB_TYPE=0\nsetSUPER_RES_WEAKEN=5\n", 6},
               {"[set_val]\ncode=4\nsetgameMAX_JOB_TYPE=5\n", 5}};
  // The job count is taken from the table when it is positive, so 4 and 5 come back as they are. A
  // stored 0 counts as not set and gives the default of 6, the same as a table without the record.
  for (const Case& c : cases) {
    // The set-value table is shared by the whole program, so the record of the previous case must
    // go before the next one is tried. A case without text loads nothing and asks the cleared
    // table.
    Tbl_ClearSetValueTable();
    if (c.text[0] != '\0') Tbl_LoadSetValueTable(dir.Write("Modify_data.txt", c.text).string().c_str());
    EXPECT_EQ(CWndMenuCharCreate::JobCount(), c.jobs) << c.text;
  }
  // Later tests must not see the job count of the last case.
  Tbl_ClearSetValueTable();
}

TEST_F(KmwndWidgetsFactory, TypeIdsMakeTheirClasses) {
  struct Case {
    std::int32_t type;
    // Lambdas without captures convert to plain function pointers, which lets each type id sit
    // beside its class check. Those using typeid accept only the exact class, while those using
    // dynamic_cast would also accept a derived one.
    bool (*is)(const CUIObject*);
  };
  const Case cases[] = {
      {11, [](const CUIObject* c) { return dynamic_cast<const CUIText*>(c) != nullptr; }},
      {21, [](const CUIObject* c) { return typeid(*c) == typeid(CUIShape); }},
      {31, [](const CUIObject* c) { return dynamic_cast<const CUIButton*>(c) != nullptr; }},
      {32, [](const CUIObject* c) { return dynamic_cast<const CUIToggleButton*>(c) != nullptr; }},
      {81, [](const CUIObject* c) { return dynamic_cast<const CUIScrollBar*>(c) != nullptr; }},
      {111, [](const CUIObject* c) { return dynamic_cast<const CUIShapeNumber*>(c) != nullptr; }},
      {141, [](const CUIObject* c) { return dynamic_cast<const CUIAnimSprite*>(c) != nullptr; }},
      {61, [](const CUIObject* c) { return dynamic_cast<const CUIEditBox*>(c) != nullptr; }},
      {91, [](const CUIObject* c) { return dynamic_cast<const CUIListBox*>(c) != nullptr; }},
      {101, [](const CUIObject* c) { return dynamic_cast<const CUIMiniKeyboard*>(c) != nullptr; }},
      {121, [](const CUIObject* c) { return dynamic_cast<const CUIModel*>(c) != nullptr; }},
      {131, [](const CUIObject* c) { return dynamic_cast<const CUIHead*>(c) != nullptr; }},
      {9101, [](const CUIObject* c) { return typeid(*c) == typeid(CUIListBoxItemBase); }},
      {9102, [](const CUIObject* c) { return dynamic_cast<const CUIListBoxItem_Text*>(c) != nullptr; }},
      {9104, [](const CUIObject* c) { return dynamic_cast<const CUIListBoxItem_Panel*>(c) != nullptr; }},
      {10002, [](const CUIObject* c) { return dynamic_cast<const CWndMenuMessageBox*>(c) != nullptr; }},
      {10003, [](const CUIObject* c) { return dynamic_cast<const CWndMenuLaw*>(c) != nullptr; }},
      {10004, [](const CUIObject* c) { return dynamic_cast<const CWndMenuLogin*>(c) != nullptr; }},
      {10005, [](const CUIObject* c) { return dynamic_cast<const CWndMenuCharSelect*>(c) != nullptr; }},
      {10006, [](const CUIObject* c) { return dynamic_cast<const CWndMenuCharCreate*>(c) != nullptr; }},
  };
  for (const Case& c : cases) {
    UIParams p;
    auto made = UI_CreateComponent(c.type, nullptr, p);
    ASSERT_NE(made, nullptr) << c.type;
    EXPECT_TRUE(c.is(made.get())) << c.type;
    EXPECT_EQ(made->GetParent(), nullptr);
    EXPECT_EQ(made->GetId(), 0u) << "a parentless component takes id 0";
    // With no parent to own it, the component is torn down by hand: its children first, then the
    // object itself, whose ownership moves into DisposeObject.
    made->DestroyChildren();
    DisposeObject(std::move(made));
  }
  // Ids next to valid ones, such as 12 beside 11 and 9103 between 9102 and 9104, must not fall
  // into a neighbour's class. Unknown ids answer with null, not an exception.
  for (const std::int32_t unknown : {0, 9103, 12, -1}) {
    UIParams p;
    EXPECT_EQ(UI_CreateComponent(unknown, nullptr, p), nullptr) << unknown;
  }
}

// The four parts are made together with the bar, even from a parameter list with nothing set. The
// child count of four shows that they are held as ordinary children and that no further child is
// created.
TEST_F(KmwndWidgetsPanel, ScrollBarFromTheFactoryHasItsParts) {
  UIParams p;
  CUIObject* made = root->CreateChild(ui_type::kScrollBar, p, false);
  auto* bar = dynamic_cast<CUIScrollBar*>(made);
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->GetUpButton(), nullptr);
  EXPECT_NE(bar->GetTrack(), nullptr);
  EXPECT_NE(bar->GetThumb(), nullptr);
  EXPECT_NE(bar->GetDownButton(), nullptr);
  EXPECT_EQ(bar->Children().size(), 4u);
}

// A bad parameter (a size that is not a 4-byte integer) ends the component, not the program.
TEST_F(KmwndWidgetsPanel, BadParameterGivesNullInsteadOfAnException) {
  UIParams p;
  const std::uint16_t narrow = 5;
  // The value is stored with its real size of two bytes, so the entry exists but is too short for
  // the integer the width calls for.
  p.Set(param_key::kWidth, &narrow, sizeof narrow, false);
  CUIObject* made = nullptr;
  // The pointer starts as null, so the null check below would pass even if the call threw.
  // EXPECT_NO_THROW is what shows that the failure is handled inside CreateChild.
  EXPECT_NO_THROW(made = root->CreateChild(ui_type::kButton, p, false));
  EXPECT_EQ(made, nullptr);
  // The half-built button must not stay behind in the parent's child list.
  EXPECT_TRUE(root->Children().empty());
}

}  // namespace
}  // namespace kmwndtest
