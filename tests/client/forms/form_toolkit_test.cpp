// The form toolkit on the client's object pool: a form's life through its window's states, the
// ways a form can end (its own close, Form_DestroyAll, a scene reset) leaving no registry,
// listener, question or edit-line entry, the packet listeners with the payload's length, form
// questions one at a time, buttons, lists, scroll bars, tab strips and the multi-line edit box.

#include <gtest/gtest.h>
#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_questions.h"
#include "client/forms/form_widgets.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/number_entry.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/shell/input_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/input.h"
#include "tests/support/hud_pool.h"
#include "tests/support/pattern_shapes.h"

namespace {

// One message as LogForm received it. The packet bytes are filled in for kFormPacket and stay
// empty for other messages, so a test can compare the payload after the handler has returned.
struct Seen {
  std::uint32_t message;
  std::intptr_t wparam;
  std::intptr_t lparam;
  std::vector<std::uint8_t> packet;
};

// Shared by the LogForms of a test and kept outside the form, because "closed" and "destroy" are
// read back after the form itself has been released. SetUp empties it before each test.
std::vector<std::string> g_calls;

// Records the life calls by name and the messages by value. OnFirstFrame and Paint still run
// hForm's own step after logging; the other overrides replace the base method, so a message ends
// here and goes no further.
class LogForm : public hForm {
 public:
  void OnFirstFrame() override {
    g_calls.push_back("first");
    hForm::OnFirstFrame();
  }
  void OnOpened() override { g_calls.push_back("opened"); }
  void OnShown() override { g_calls.push_back("shown"); }
  void OnClosed() override { g_calls.push_back("closed"); }
  void OnDestroy() override { g_calls.push_back("destroy"); }
  void Paint() override {
    g_calls.push_back("paint");
    hForm::Paint();
  }
  void OnMessage(hObject* sender, std::uint32_t m, std::intptr_t w, std::intptr_t l) override {
    Seen s{m, w, l, {}};
    if (m == kFormPacket) {
      // For kFormPacket the wparam stands for a FormPacket, which carries the length beside the
      // data pointer. The bytes are copied out here because the record outlives the call.
      const FormPacket* p = FormPacketOf(w);
      s.packet.assign(p->data, p->data + p->length);
    }
    seen.push_back(s);
    lastSender = sender;
  }
  std::vector<Seen> seen;
  hObject* lastSender = nullptr;
};

class FormToolkit : public ::testing::Test {
 protected:
  // The old pool goes first, so each test starts from an empty one of its own. The input state is
  // wiped as well: keys, mouse position and wheel are globals that a former test may have left
  // set.
  void SetUp() override {
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    g_calls.clear();
    g_InputState = InputState{};
  }
  // Forms go before the pool that holds their windows. In the FormEndings cases the form has
  // already ended by now, so these calls must also cope with nothing being left.
  void TearDown() override {
    Form_DestroyAll();
    Form_ClearQuestion();
    qvtest::StopHudPool();
  }
  // Opens a 200 by 150 window at x, y in screen pixels. The form is not deleted by the caller: the
  // toolkit releases it, at the latest in TearDown. EXPECT stands here because ASSERT needs a
  // function that returns void.
  LogForm* Open(std::int32_t x = 100, std::int32_t y = 100) {
    auto* f = new LogForm;
    SceneObject* w = Form_OpenPlaced(f, {.x = x, .y = y, .designScreen = false, .width = 200, .height = 150});
    EXPECT_NE(w, nullptr);
    return f;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  // One frame with Esc held: the key code sits in the upper half of the keys word. The word is
  // zeroed afterwards so that the frames that follow don't see the key again.
  static void EscFrame() {
    g_InputState.keys = input_keys::kEsc << 16;
    qvtest::HudFrame();
    g_InputState.keys = 0;
  }
};

TEST_F(FormToolkit, LifeRunsFirstFrameThenShowsPaintsAndClosesOnEscOnlyWhenRunning) {
  LogForm* f = Open();
  SceneObject* w = f->window();
  // Esc in the first frame and while showing does nothing for the form.
  EscFrame();
  // One frame gives exactly one call. Opening and showing take a frame each after it, and the Esc
  // held through these three frames has left the form on its normal way to the running state.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first"}));
  EscFrame();  // opening -> show (no slide: it has arrived)
  EscFrame();  // show -> running
  EXPECT_EQ(ElementView(w).lifeState(), MenuWindow_Active);
  Frames(1);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "paint"), g_calls.end());
  // Emptied so that the last comparison covers the ending alone, from the Esc frame onwards.
  g_calls.clear();
  EscFrame();
  EXPECT_EQ(ElementView(w).lifeState(), MenuWindow_Closing);
  Frames(3);
  EXPECT_EQ(Form_Count(), 0u);
  // The test passes when either half fails: the handle no longer leads back to this window, or no
  // form is registered for it.
  EXPECT_EQ(Obj_FromHandle(Obj_GetHandle(w)) == w && Form_Find(w) != nullptr, false);
  // The exact list also shows that neither the Esc frame nor the closing frames painted, and that
  // OnClosed comes before OnDestroy.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"closed", "destroy"}));
}

TEST_F(FormToolkit, PaintsOnlyInTheRunningState) {
  LogForm* f = Open();
  Frames(2);  // first frame, opening
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "paint"), 0);
  // The third frame takes the form from showing to running and the fourth paints it, hence two
  // frames before the count may rise.
  Frames(2);
  EXPECT_GT(std::count(g_calls.begin(), g_calls.end(), "paint"), 0);
  // The state is set by hand, without Esc, so the missing paint can be put down to the state alone
  // and not to the close key's path.
  ElementView(f->window()).lifeState() = MenuWindow_Closing;
  g_calls.clear();
  Frames(1);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "paint"), 0);
}

// However a form ends, nothing it registered stays behind.
struct Ending {
  const char* name;
  // May release the form it is given, so the pointer must not be used after the call. A plain
  // function pointer is enough because the lambdas below capture nothing.
  void (*end)(LogForm*);
};
// WithParamInterface is used since FormToolkit already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class FormEndings : public FormToolkit, public ::testing::WithParamInterface<Ending> {};

TEST_P(FormEndings, LeaveNoRegistryListenerQuestionOrEditLine) {
  LogForm* f = Open();
  Frames(3);
  // A child object of the form that holds a listener scope as a member. The scope ends when the
  // child is released, which ties both registrations to the form's own life.
  struct Parts : hObject {
    explicit Parts(hForm* form) : hObject(form), scope(form, {kListenAuction10, kListenEditFocus}) {}
    FormListenerScope scope;
  };
  // The pointer is dropped on purpose of ownership: the form passed to the constructor releases
  // its children.
  new Parts(f);
  auto* edit = new hEdit(f);
  const EditStyle three{.lines = 3};
  edit->Create(10, 10, 100, 16, 10, &three);
  auto* b = new hButton(f);
  b->Create(10, 100, 40, 20, -1, 0);
  auto* list = new hList(f);
  list->CreateScroll(150, 0, 100, 1, 20, 5);
  list->CreateCells(0, 0, 100, 20);
  ASSERT_TRUE(Form_AskConfirm(f, 3, "sure?"));
  Form_SetListener(kListenHermetic, f);  // a registration made by hand goes too
  // Two ids come from the scope in Parts and one from the call by hand. The three edit-line
  // entries below match the three lines of the edit style, and the one scroll entry belongs to the
  // list.
  EXPECT_EQ(Form_ListenerCount(), 3);
  EXPECT_EQ(Form_EditLineEntries(), 3u);
  EXPECT_GT(Form_TextEntries(), 0u);
  EXPECT_EQ(Form_ScrollEntries(), 1u);

  // From here on f may point to released memory, so the checks below ask the registries and
  // counters and leave the form alone.
  GetParam().end(f);

  EXPECT_EQ(Form_Count(), 0u);
  EXPECT_EQ(Form_ListenerCount(), 0);
  EXPECT_EQ(Form_PendingQuestion(), nullptr);
  EXPECT_EQ(Form_EditLineEntries(), 0u);
  EXPECT_EQ(Form_ButtonEntries(), 0u);
  EXPECT_EQ(Form_TextEntries(), 0u);
  EXPECT_EQ(Form_ScrollEntries(), 0u);
  EXPECT_EQ(Menu_GetActiveEditGroup(), nullptr);
  // A late packet finds no form.
  const MessageHeader h{4187, 4, 0, 0, 0};
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  // 4187 is the code that reaches kListenAuction10, which Parts had registered. With the
  // registration gone the handler returns 0 and must not touch the old form.
  EXPECT_EQ(Form_ListenerHandler(bytes, 4, 0, &h), 0);
}

// Each ending becomes a test of its own, named by the function at the end of the list; gtest needs
// those names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormEndings,
    ::testing::Values(Ending{"DestroyAll", [](LogForm*) { Form_DestroyAll(); }},
                      Ending{"SceneReset", [](LogForm*) { Menu_DestroyAllWindows(); }},
                      // The window goes with the pool, no scene reset before it.
                      Ending{"PoolReset", [](LogForm*) { Obj_ResetPool(); }},
                      Ending{"PoolFree", [](LogForm*) { Obj_FreePool(); }},
                      Ending{"CloseKey",
                             [](LogForm* f) {
                               // The close key starts the closing and the window then needs frames
                               // to finish it, so they are run here, before the checks. The loop
                               // is written out because FormToolkit::Frames is protected and can't
                               // be reached from this lambda.
                               f->OnCloseKey();
                               for (int i = 0; i < 4; ++i) qvtest::HudFrame();
                             }}),
    [](const ::testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

TEST_F(FormToolkit, ListenerHandsPayloadAndLengthToTheLatestFormOnly) {
  LogForm* first = Open();
  LogForm* second = Open(300, 100);
  // The scopes are made with new so that the test can end them in an order of its choice. Both
  // take the same id; the second registration replaces the first.
  auto* a = new FormListenerScope(first, {kListenAuction10});
  auto* b = new FormListenerScope(second, {kListenAuction10});
  const std::uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const MessageHeader h{4187, 16, 0, 0, 0};
  Form_ListenerHandler(bytes, 16, 0, &h);
  EXPECT_TRUE(first->seen.empty());
  ASSERT_EQ(second->seen.size(), 1u);
  EXPECT_EQ(second->seen[0].message, kFormPacket);
  EXPECT_EQ(second->seen[0].lparam, kListenAuction10);
  EXPECT_EQ(second->seen[0].packet, std::vector<std::uint8_t>(bytes, bytes + 16));
  // A packet has no sending control, so the receiving form is given as its own sender.
  EXPECT_EQ(second->lastSender, second);
  // The later form leaves: the id has no receiver although the first is still open.
  delete b;
  // The id holds one receiver and no list of earlier ones: ending the later scope does not hand
  // the packet back to the first form.
  Form_ListenerHandler(bytes, 16, 0, &h);
  EXPECT_TRUE(first->seen.empty());
  delete a;
  // Removing an id never registered changes nothing.
  Form_SetListener(kListenItemKey, nullptr);
  // Zero and not minus one: clearing an empty id must not count down.
  EXPECT_EQ(Form_ListenerCount(), 0);
  // Codes that are not routed have no listener id.
  EXPECT_EQ(Form_ListenerIdOfCode(4186), 0);
  EXPECT_EQ(Form_ListenerIdOfCode(4173), kListenItemKey);
  EXPECT_EQ(Form_ListenerIdOfCode(4189), kListenAuctionSell);
}

TEST_F(FormToolkit, EditFocusReachesListener13) {
  LogForm* f = Open();
  FormListenerScope scope(f, {kListenEditFocus});
  int group = 0;
  // The address of a local int serves as the group, since the test only follows the pointer
  // through. It has to arrive unchanged in wparam, with the key, 7, in lparam.
  Form_PostEditKey(&group, 7);
  ASSERT_EQ(f->seen.size(), 1u);
  EXPECT_EQ(f->seen[0].message, kFormEditFocus);
  EXPECT_EQ(f->seen[0].wparam, reinterpret_cast<std::intptr_t>(&group));
  EXPECT_EQ(f->seen[0].lparam, 7);
}

TEST_F(FormToolkit, OneQuestionAtATimeAndTheAnswerGoesToTheAsker) {
  // The entry needs the game server: the status handler records a connection.
  GameSocketId = Net_GetPolledSocket();
  Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  // Disconnects when the test body ends, also when a failed ASSERT returns early, so the recorded
  // connection does not leak into the next test.
  struct Disconnect {
    ~Disconnect() { Net_Disconnect(); }
  } disconnect;
  LogForm* first = Open();
  LogForm* second = Open(300, 100);
  // While this question is open, both kinds of question are refused to the second form: the limit
  // is one for the toolkit, not one for each form or kind.
  ASSERT_TRUE(Form_AskNumber(first, 50, 0));
  EXPECT_FALSE(Form_AskNumber(second, 50, 0));
  EXPECT_FALSE(Form_AskConfirm(second, 3, "no"));
  ASSERT_NE(Menu_Get(MenuId_NumberEntry), nullptr);
  // OK on the entry with 1 in its field.
  SceneObject* entry = Menu_Get(MenuId_NumberEntry);
  Frames(3);
  Obj_SetActive(entry, 0);
  ElementView(entry).pressed() = 1;
  Frames(2);
  ASSERT_EQ(first->seen.size(), 1u);
  EXPECT_EQ(first->seen[0].message, kFormQuestionAnswer);
  EXPECT_EQ(first->seen[0].wparam, kFormAccepted);
  EXPECT_EQ(first->seen[0].lparam, 1);
  EXPECT_TRUE(second->seen.empty());
  // Answering has used up the question, which is why the second form can ask straight afterwards.
  EXPECT_EQ(Form_PendingQuestion(), nullptr);
  // A cleared question's answer goes nowhere.
  ASSERT_TRUE(Form_AskNumber(second, 5, 0));
  // Clearing forgets who asked but leaves the entry window up: it is looked up and pressed below,
  // and its answer finds no receiver.
  Form_ClearQuestion();
  entry = Menu_Get(MenuId_NumberEntry);
  Frames(3);
  Obj_SetActive(entry, 0);
  ElementView(entry).pressed() = 2;
  Frames(2);
  EXPECT_TRUE(second->seen.empty());
}

TEST_F(FormToolkit, ButtonsReportBothClicksAndCheckBoxesFlipOnTheFirstOnly) {
  LogForm* f = Open();
  auto* check = new hButton(f);
  check->Create(10, 10, 20, 20, -1, 0);
  check->style = hButton::kCheckBox;
  check->id = 7;
  // The element procedure is called directly, so neither the mouse nor the hit test has a part in
  // the result.
  Button_ElementProc(check->object(), ElementEvent_Click, 0);
  EXPECT_EQ(check->state, 1);
  Button_ElementProc(check->object(), ElementEvent_RightClick, 0);
  EXPECT_EQ(check->state, 1);
  ASSERT_EQ(f->seen.size(), 2u);
  EXPECT_EQ(f->seen[0].message, kFormButton);
  EXPECT_EQ(f->seen[0].wparam, 7);
  // lparam tells the clicks apart: 1 for the first button and 0 for the second, while wparam
  // carries the button's id. The second click is reported too but leaves the check state at 1.
  EXPECT_EQ(f->seen[0].lparam, 1);
  EXPECT_EQ(f->seen[1].lparam, 0);
  // Hidden: no report, no shape change.
  check->Show(false);
  check->SetShape(5);
  Button_ElementProc(check->object(), ElementEvent_Click, 0);
  EXPECT_EQ(f->seen.size(), 2u);
  // SetShape(5) was ignored while the button was hidden, so the shape still reads -1.
  EXPECT_EQ(check->shape, -1);
}

// The owners of the hit boxes under a screen point this frame.
std::vector<SceneObject*> HitOwnersAt(std::int32_t x, std::int32_t y) {
  std::vector<SceneObject*> owners;
  // Walks through the overlapping boxes one after the other, not just the first found. The next
  // call continues the search begun by the first, so both must be given the same arguments.
  for (HitRect* h = Obj_FindHitRectAt(x, y, 0, 0, 0, 0); h != nullptr; h = Obj_FindNextHitRectAt(x, y, 0, 0, 0, 0))
    owners.push_back(Obj_HitRectOwner(h));
  return owners;
}

TEST_F(FormToolkit, AHiddenButtonHoldsNoHitBoxOverTheControlsBeneathIt) {
  LogForm* f = Open(100, 100);
  auto* field = new hButton(f);
  // With the window at 100, 100 this field covers 110 to 230 across and 140 to 170 down. The label
  // below covers 105 to 125 and 135 to 155, so the two overlap around 120, 145.
  field->Create(10, 40, 120, 30, -1, 0);
  auto* label = new hButton(f);
  label->Create(5, 35, 20, 20, -1, 0);
  label->Show(false);
  Frames(2);
  // The point (120, 145) lies in both: only the shown field may take it.
  std::vector<SceneObject*> owners = HitOwnersAt(120, 145);
  EXPECT_NE(std::find(owners.begin(), owners.end(), field->object()), owners.end());
  EXPECT_EQ(std::find(owners.begin(), owners.end(), label->object()), owners.end());
  // Hidden twice and shown again, it has its whole box back.
  label->Show(false);
  // Hiding twice must not lose the size to restore: if the second call saved the already emptied
  // box, showing would bring back nothing. The point 124, 154 is the last pixel inside the 20 by
  // 20 label, so it proves the whole box.
  label->Show(true);
  Frames(1);
  owners = HitOwnersAt(124, 154);
  EXPECT_NE(std::find(owners.begin(), owners.end(), label->object()), owners.end());
  EXPECT_EQ(label->object()->collideX2 - label->object()->collideX1, 20);
}

// A hidden button draws no picture at all, not the bank's first shape in its place (the item key
// form's hidden row buttons each left a dot on its key-entry page).
TEST_F(FormToolkit, AHiddenButtonDrawsNothingAndShownAgainDrawsItsFace) {
  qvtest::TempDir dir;
  ASSERT_TRUE(qvtest::OpenPatternShapeBank(dir, {"Shape\\Menu\\First.shp", "Shape\\Menu\\Face.shp"}));
  ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
  LogForm* f = Open(100, 100);
  auto* button = new hButton(f);
  button->Create(20, 30, "Shape\\Menu\\Face.shp", 1);
  Frames(2);
  // Counts the pictures that one fresh frame draws within four pixels of the button's corner, on
  // the button's plane. The draw list is reset first, or entries of earlier frames would be
  // counted again.
  const auto picturesOnTheButton = [&] {
    Gfx_ResetDrawList();
    Frames(1);
    const SceneObject* e = button->object();
    int n = 0;
    for (const DrawListEntry* d : qvtest::PlaneEntries(e->plane))
      n += d->shape != nullptr && d->x >= e->x - 4 && d->x <= e->x + 4 && d->y >= e->y - 4 && d->y <= e->y + 4;
    return n;
  };
  EXPECT_GT(picturesOnTheButton(), 0) << "shown, it draws its face";
  button->Show(false);
  EXPECT_EQ(picturesOnTheButton(), 0) << "hidden";
  button->Show(true);
  EXPECT_GT(picturesOnTheButton(), 0) << "shown again";
  // The form has to go before the draw list and the shape bank it draws from; TearDown would end
  // it too late. Its own Form_DestroyAll then finds nothing.
  Form_DestroyAll();
  Gfx_FreeDrawList();
  Shape_FreeBank();
}

TEST_F(FormToolkit, AnEditBoxTurnedOffHoldsNoHitBoxOverTheControlsBeneathIt) {
  LogForm* f = Open(100, 100);
  auto* row = new hButton(f);
  row->Create(0, 0, 200, 50, -1, 0);
  auto* edit = new hEdit(f);
  // On the screen the box covers 120 to 250 across and 110 to 129 down, inside the row button's
  // area. The point 150, 115 therefore lies in both.
  edit->Create(20, 10, 130, 19, 14);
  edit->SetActive(false);
  Frames(2);
  std::vector<SceneObject*> owners = HitOwnersAt(150, 115);
  EXPECT_NE(std::find(owners.begin(), owners.end(), row->object()), owners.end());
  EXPECT_EQ(std::find(owners.begin(), owners.end(), edit->firstLine()->object()), owners.end());
  // Turned off a second time before it is turned on, for the same reason as the hidden button: the
  // box to restore must survive a repeated call.
  edit->SetActive(false);
  edit->SetActive(true);
  Frames(1);
  owners = HitOwnersAt(150, 115);
  EXPECT_NE(std::find(owners.begin(), owners.end(), edit->firstLine()->object()), owners.end());
}

// Keeps the clicked indices and does not call the base method, so a click the list accepts ends
// here and the form hears nothing of it.
class CountingList : public hList {
 public:
  using hList::hList;
  void OnItemClick(std::int32_t row) override { clicks.push_back(row); }
  std::vector<std::int32_t> clicks;
};

TEST_F(FormToolkit, ListGridPlacesCellsRowsAndClicks) {
  LogForm* f = Open();
  auto* list = new CountingList(f);
  list->SetBackground(20, 30, nullptr, 0, 0);
  list->CreateScroll(200, 0, 120, 3, 30, 9);
  list->CreateCells(0, 0, 50, 20);
  std::vector<hListItem*> cells;
  // The form's children hold more than cells, the scroll bar among them, so the cast picks the
  // cells out. They come in creation order, which makes cells[4] the middle of the three by three
  // grid.
  for (hObject* c : f->children())
    if (auto* r = dynamic_cast<hListItem*>(c)) cells.push_back(r);
  ASSERT_EQ(cells.size(), 9u);
  // Cell 4 lies in column 1 of row 1. One cell's width, 50, and one height, 20, are added to the
  // background's position of 20, 30, giving 70, 50.
  EXPECT_EQ(cells[4]->x, 20 + 50);
  EXPECT_EQ(cells[4]->y, 30 + 20);
  EXPECT_EQ(list->SetRowData(0, 5), 0);
  EXPECT_EQ(list->SetRowData(1, 6), 1);
  // The call returns the row it wrote. Writing row 0 again replaces its 5 with 9 and does not
  // insert, so the rows go from 5 to 5, 6 and end as 9, 6.
  EXPECT_EQ(list->SetRowData(0, 9), 0);
  EXPECT_EQ(list->rows, (std::vector<std::int32_t>{9, 6}));
  cells[4]->OnClick();
  EXPECT_EQ(list->clicks, (std::vector<std::int32_t>{4}));
  list->clickable = 0;
  // With the form as its owner, a report that slipped past the list's clickable flag would show up
  // in f->seen, which is checked below.
  cells[4]->owner = f;
  cells[4]->OnClick();
  EXPECT_EQ(list->clicks.size(), 1u);
  EXPECT_TRUE(f->seen.empty());
}

TEST_F(FormToolkit, WheelStepsThreeTimesOnALongPageAndStopsAtZero) {
  LogForm* f = Open();
  // The window is brought to its running state before the bar exists, so these frames don't use up
  // the bar's paint delay, which is checked at the end.
  Frames(3);
  auto* bar = new hScroll(f);
  ASSERT_NE(bar->Create(150, 0, 100, 100, false, 10), nullptr);
  bar->SetWheelArea(0, 0, 100, 100);
  bar->SetPosition(20);
  EXPECT_EQ(bar->position, 20);
  g_InputState.mouseX = f->window()->x + 10;
  g_InputState.mouseY = f->window()->y + 10;
  g_InputState.wheel = -1;  // towards the user
  bar->OnMessage(f, kFormMouseOver, 0, 0);
  EXPECT_EQ(bar->position, 23);
  g_InputState.wheel = 1;
  // Each notch takes off three. From 23, seven notches lead to 2 and the eighth would go below
  // zero, so it and the two after it leave the position at 0.
  for (int i = 0; i < 10; ++i) bar->OnMessage(f, kFormMouseOver, 0, 0);
  EXPECT_EQ(bar->position, 0);
  // Outside the area nothing moves.
  g_InputState.mouseX = f->window()->x + 500;
  // This direction would raise the position to 3 if the area were ignored, so the 0 below proves
  // that the mouse position was tested.
  g_InputState.wheel = -1;
  bar->OnMessage(f, kFormMouseOver, 0, 0);
  EXPECT_EQ(bar->position, 0);
  // The first three paints only count down.
  EXPECT_EQ(bar->paintDelay, 3);
  for (int i = 0; i < 3; ++i) bar->Paint();
  EXPECT_EQ(bar->paintDelay, 0);
}

TEST_F(FormToolkit, SecondButtonOnATabSelectsItAndTellsTheForm) {
  LogForm* f = Open();
  auto* tabs = new hTag(f);
  tabs->SetPos(10, 10);
  for (int i = 0; i < 3; ++i) tabs->AddTab(60 * i, 0, 60, 20, "tab", nullptr);
  Button_ElementProc(tabs->tabs[2].button->object(), ElementEvent_RightClick, 0);
  EXPECT_EQ(tabs->selected, 2);
  // One message in all: the strip takes the tab button's own report and sends the form the tab's
  // index instead of a kFormButton.
  ASSERT_EQ(f->seen.size(), 1u);
  EXPECT_EQ(f->seen[0].message, kFormTabChosen);
  EXPECT_EQ(f->seen[0].wparam, 2);
  tabs->SetTabCaption(9, "none");  // past the end: nothing
  EXPECT_EQ(tabs->tabs.size(), 3u);
}

// A sub-form without a window of its own builds on its owner's window, is not in the registry,
// and is released with its owner (a child of it).
class SubForm : public hForm {
 public:
  using hForm::hForm;
  void OnMessage(hObject*, std::uint32_t m, std::intptr_t w, std::intptr_t) override {
    if (m == kFormButton) pressed.push_back(static_cast<std::int32_t>(w));
  }
  std::vector<std::int32_t> pressed;
};

TEST_F(FormToolkit, WindowlessSubFormLivesOnItsOwnersWindow) {
  LogForm* owner = Open();
  auto* sub = new SubForm(owner);
  // The host window must be set before a control is created, as the sub-form has no window for the
  // button to be placed on.
  sub->SetHostWindow(owner->window());
  FormListenerScope* listen = new FormListenerScope(sub, {kListenAuctionView});
  auto* b = new hButton(sub);
  ASSERT_NE(b->Create(5, 5, 20, 20, -1, 0), nullptr);
  b->id = 3;
  EXPECT_EQ(Obj_GetParent(b->object()), owner->window());
  EXPECT_EQ(Form_Count(), 1u);
  Button_ElementProc(b->object(), ElementEvent_Click, 0);
  EXPECT_EQ(sub->pressed, (std::vector<std::int32_t>{3}));
  // The report stops at the form that owns the button and does not climb to the owner, although
  // the button sits on the owner's window.
  EXPECT_TRUE(owner->seen.empty());
  // Ended before the owner is destroyed, since the scope refers to the sub-form, which is released
  // along with the owner.
  delete listen;
  Form_DestroyAll();
  EXPECT_EQ(Form_ButtonEntries(), 0u);
  EXPECT_EQ(Form_ListenerCount(), 0);
}

// ---- the edit box ----

class FormEdit : public FormToolkit {
 protected:
  // Each call opens a new form with one edit box; capacity is the number of bytes a line holds.
  // Callers may make several in one test, as TearDown ends the forms together.
  hEdit* Make(std::int32_t lines, std::int32_t capacity) {
    LogForm* f = Open();
    auto* e = new hEdit(f);
    const EditStyle style{.lines = lines};
    e->Create(10, 10, 120, 16, capacity, &style);
    return e;
  }
  static std::vector<std::string> Lines(hEdit* e) {
    std::vector<std::string> out;
    // Follows the line chain and keeps empty lines, so the result's size is also the number of
    // lines in the box.
    for (EditLine* l = e->firstLine(); l != nullptr; l = l->next) out.push_back(l->text());
    return out;
  }
};

const std::string kBig5A = "\xA4\xA4";  // two Big5 characters
const std::string kBig5B = "\xA4\xE5";

TEST_F(FormEdit, SetTextBreaksAtNewlinesAndGetTextJoinsThem) {
  hEdit* e = Make(3, 10);
  e->SetText("ab\ncd");
  EXPECT_EQ(Lines(e), (std::vector<std::string>{"ab", "cd", ""}));
  char buffer[32];
  // Three lines give two joints: "ab", newline, "cd", newline and an empty third line make six
  // bytes, not counting the NUL.
  EXPECT_EQ(e->GetText(buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "ab\ncd\n");
  char small[6] = "xxxxx";
  // The text needs seven bytes with its NUL. One byte short gives 0 and an untouched buffer, not a
  // cut text.
  EXPECT_EQ(e->GetText(small, sizeof small), 0);
  EXPECT_STREQ(small, "xxxxx");
}

TEST_F(FormEdit, InsertingIntoAFullLinePushesWholeCharactersOn) {
  struct Case {
    const char* name;
    std::string line1, line2;
    std::uint16_t character;
    std::int32_t position;
    std::string want1, want2;
  };
  // The first byte of the character sits in the low half of the value and the second in the high
  // half, giving 0xE5A4 for A4 E5.
  const std::uint16_t big5 = static_cast<std::uint16_t>(0xA4 | (0xE5 << 8));
  // A line holds ten bytes. In the second case X makes eleven, and cutting at ten would halve the
  // Big5 character, so both its bytes move in front of "z" and nine stay. In the third, nine plus
  // two don't fit, so the new character itself goes to the next line.
  const Case cases[] = {
      {"letter pushes a letter", "abcdefghij", "", 'X', 2, "abXcdefghi", "j"},
      {"letter pushes a Big5 character whole", "abcdefgh" + kBig5A, "z", 'X', 0, "Xabcdefgh", kBig5A + "z"},
      {"Big5 into nine bytes goes on", "abcdefghi", "", big5, 9, "abcdefghi", kBig5B},
      {"fits", "abc", "", big5, 3, "abc" + kBig5B, ""},
  };
  for (const Case& c : cases) {
    hEdit* e = Make(2, 10);
    // Written straight into the line to keep SetText out of the case. No NUL is copied, so this
    // relies on the lines of a new box being zeroed.
    std::memcpy(e->firstLine()->text(), c.line1.data(), c.line1.size());
    std::memcpy(e->firstLine()->next->text(), c.line2.data(), c.line2.size());
    Edit_InsertChar(e->firstLine(), c.character, c.position);
    EXPECT_EQ(Lines(e), (std::vector<std::string>{c.want1, c.want2})) << c.name;
  }
}

TEST_F(FormEdit, EnterOnTheLastLineDropsTheRestAndElsewhereCarriesItDown) {
  hEdit* e = Make(2, 10);
  e->SetText("abcd\nef");
  // Splitting "abcd" at 2 puts "cd" in front of the next line's "ef". The split of "cdef" at 1 has
  // no line below to go to, so "def" is lost.
  Edit_SplitLine(e->firstLine(), 2);
  EXPECT_EQ(Lines(e), (std::vector<std::string>{"ab", "cdef"}));
  Edit_SplitLine(e->firstLine()->next, 1);
  EXPECT_EQ(Lines(e), (std::vector<std::string>{"ab", "c"}));
}

TEST_F(FormEdit, TypedBig5OverflowsIntoTheNextLineAndASingleLineBoxKeepsItsKeys) {
  hEdit* e = Make(2, 10);
  std::memcpy(e->firstLine()->text(), "abcdefghi", 9);
  Obj_SetEditCaret(e->firstLine()->object(), 9);
  Plat_ResetInputForTests();
  // The second byte waits in the character queue while the first arrives as the frame's key; OnKey
  // has to fetch the other half itself. The queue is reset before this so that no older character
  // is taken for it.
  Plat_OnKeyChar(0, 0xE5);
  g_InputState.frameKey = 0xA4;
  EXPECT_EQ(e->OnKey(0xA4, e->firstLine()), 254);
  // Nine bytes and a two-byte character exceed the ten of the line, so the pair lands whole on the
  // second line.
  EXPECT_EQ(Lines(e), (std::vector<std::string>{"abcdefghi", kBig5B}));
  hEdit* one = Make(1, 10);
  EXPECT_EQ(one->OnKey('a', one->firstLine()), 1);
}

}  // namespace
