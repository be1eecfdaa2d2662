// The push button's looks over the mouse's life, its command and the window step that gates it,
// its sizing by the picture; the animated sprite's passes and frame rate.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/pregame/components/widget_fixture.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;

// A panel that is also a window's step controller.
class ButtonStepPanel : public CUIPanel, public CController {
 public:
  using CUIPanel::CUIPanel;
};

// Keeps a list of the handlers that ran, in order, so a test can check how often and with what
// arguments a command fired. An empty list proves that nothing ran.
struct Commands {
  std::vector<std::string> runs;
  void Plain(CUIComponentBase*) { runs.push_back("plain"); }
  void WithArgs(CUIComponentBase*, CParam* args) { runs.push_back("args " + std::to_string(args->GetInt32(0))); }
  void End(CUIComponentBase*) { runs.push_back("end"); }
};

// The button stands at 100,100 under the root and takes the picture's 100 by 30 size, so the point
// 110,110 used by the tests lies inside it.
class KmwndWidgetsButton : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    button = root->AddButton(1, "Go", &commands, &Commands::Plain, 0);
    ASSERT_NE(button, nullptr);
    button->SetXY(100, 100);
  }
  CUIButton* button = nullptr;
  Commands commands;
};

TEST_F(KmwndWidgetsButton, TakesThePicturesSizeAndFollowsItsStateWithBothChildren) {
  EXPECT_EQ(button->GetWidth(), 100);
  EXPECT_EQ(button->GetHeight(), 30);
  button->SetSize(10, 10);
  EXPECT_EQ(button->GetWidth(), 100) << "an auto-sized picture decides the size";
  EXPECT_EQ(button->GetCaption()->GetWidth(), 100);
  // Setting the state on the button passes it on to both children: the picture switches to the
  // shape for state 2 and the caption takes the same state.
  button->SetState(ui_state::kPressed, 0);
  EXPECT_EQ(button->GetImage()->GetShape(), Id("Btn01_2.SHP"));
  EXPECT_EQ(button->GetImage()->GetState(), 2);
  EXPECT_EQ(button->GetCaption()->GetState(), 2);
  // With auto-size off the button's own size counts again and is handed down to the picture and
  // the caption.
  button->GetImage()->SetAutoSize(0);
  button->SetSize(60, 20);
  EXPECT_EQ(button->GetImage()->GetWidth(), 60);
  EXPECT_EQ(button->GetCaption()->GetHeight(), 20);
  button->SetStyleById(77);  // unknown: the built-in look
  EXPECT_EQ(button->GetStyle(), nullptr);
  EXPECT_EQ(button->GetImage()->GetStateTable(), nullptr);
}

TEST_F(KmwndWidgetsButton, ClickRunsTheCommandOnceAndTheLooksFollowTheMouse) {
  std::vector<int> states;
  // Runs one frame and notes the button's state after it, so the list shows the look frame by
  // frame.
  const auto frame = [&](CUIComponentBase* under, bool held, bool down = false) {
    Frame(*root, under, 110, 110, held, down);
    states.push_back(button->GetState());
  };
  frame(button, false);       // enter
  frame(button, true, true);  // press
  EXPECT_EQ(button->GetCaption()->GetContentOffsetY(), 2);
  frame(button, true);
  frame(button, false);
  // The release frame still shows 2. The click is handled one frame later, where the state drops
  // to 0, and the frame after that brings the hover look 1 back.
  frame(button, false);  // the click, then the cancel after it
  EXPECT_EQ(button->GetCaption()->GetContentOffsetY(), 0);
  frame(button, false);  // hover again
  EXPECT_THAT(states, ElementsAre(1, 2, 2, 2, 0, 1));
  EXPECT_THAT(commands.runs, ElementsAre("plain"));
}

TEST_F(KmwndWidgetsButton, PressMoveOutAndReleaseRunsNothing) {
  Frame(*root, button, 110, 110, true, true);
  EXPECT_EQ(button->GetState(), 2);
  Frame(*root, nullptr, 400, 400, true);
  EXPECT_EQ(button->GetState(), 2) << "pressed until the release";
  Frame(*root, nullptr, 400, 400, false);
  // As with a click, the release takes a second frame to settle, so the state is only checked
  // after it.
  Frame(*root, nullptr, 400, 400, false);
  EXPECT_EQ(button->GetState(), 0);
  EXPECT_TRUE(commands.runs.empty());
}

TEST_F(KmwndWidgetsButton, CommandWithArgumentsWinsAndInputEnableSetsTheLook) {
  auto command = std::make_unique<UICommand>();
  command->Bind(&commands, &Commands::WithArgs);
  // The argument is added before the move, since the button owns the command afterwards and the
  // local pointer is empty.
  command->params.AppendInt32(42);
  button->SetCommand(std::move(command));
  ClickOn(*root, button, 110, 110);
  // Only the new command ran; the plain handler given when the button was made did not run beside
  // it.
  EXPECT_THAT(commands.runs, ElementsAre("args 42"));
  button->SetInputEnabled(0);
  EXPECT_EQ(button->GetState(), 3);
  // A button without input shows its caption shifted down by 2, as a pressed one does, and
  // enabling it again restores both state and offset.
  EXPECT_EQ(button->GetCaption()->GetContentOffsetY(), 2);
  button->SetInputEnabled(1);
  EXPECT_EQ(button->GetState(), 0);
  EXPECT_EQ(button->GetCaption()->GetContentOffsetY(), 0);
}

TEST_F(KmwndWidgetsButton, WindowStepGatesTheCommandButNotTheLooks) {
  UIParams p = Box(0, 0, 400, 400);
  // The cast is valid because the adopted child is the very panel created in this call.
  auto* window = static_cast<ButtonStepPanel*>(root->AdoptChild(std::make_unique<ButtonStepPanel>(root.get(), p), false));
  CUIButton* b = window->AddButton(1, "Step", &commands, &Commands::Plain, 0);
  ASSERT_NE(b, nullptr);
  // The command runs only while the window is enabled and its step is among the button's steps,
  // here just 3.
  b->AddStep(3);
  window->SetEnabled(1);
  window->SetStep(2);
  Frame(*root, b, 10, 10, true, true);
  // The pressed look appears although step 2 blocks the command.
  EXPECT_EQ(b->GetState(), 2);
  Frame(*root, b, 10, 10, false);
  Frame(*root, b, 10, 10, false);
  EXPECT_TRUE(commands.runs.empty()) << "step 2 is not in the button's steps";
  window->SetStep(3);
  ClickOn(*root, b, 10, 10);
  EXPECT_THAT(commands.runs, ElementsAre("plain"));
  window->SetEnabled(0);
  ClickOn(*root, b, 10, 10);
  EXPECT_THAT(commands.runs, ElementsAre("plain")) << "a disabled controller runs nothing";
}

using KmwndWidgetsAnim = WidgetTest;

TEST_F(KmwndWidgetsAnim, ThreePassesOfThreeFramesEndOnTheLastFrame) {
  CUIAnimSprite* a = root->AddAnimSprite(0, 0);
  Commands commands;
  a->SetEndHandler(&commands, &Commands::End);
  // The pattern matches no shape, so despite the request for three loops the sprite keeps its
  // first frame at 0.
  a->SetAnimation("Shape\\Menu\\NoSuch*", 1, 3);
  EXPECT_EQ(a->GetFirstFrame(), 0) << "no match changes nothing";
  a->SetAnimation("Shape\\Menu\\Spin01_*.SHP", 0, 0);
  const std::int32_t first = Id("Spin01_01.SHP");
  EXPECT_EQ(a->GetFirstFrame(), first);
  EXPECT_EQ(a->GetLastFrame(), first + 2);
  EXPECT_EQ(a->IsPlaying(), 0);
  a->Play(3);
  // Frames are stored relative to the first shape. The starting frame and eight updates make up
  // three passes of three; the ninth update ends the last pass, and the sprite then rests on frame
  // 2.
  std::vector<std::int32_t> frames = {a->GetShape() - first};
  for (int i = 0; i < 12; ++i) {
    root->Update(1, 0, 0, 9);  // one frame time (8 ms) and a bit: the next frame each update
    frames.push_back(a->GetShape() - first);
  }
  EXPECT_THAT(frames, ElementsAre(0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 2, 2, 2));
  EXPECT_EQ(a->IsPlaying(), 0);
  // The end handler runs at the end of every pass, so three passes give three entries, and the
  // idle updates add none.
  EXPECT_THAT(commands.runs, ElementsAre("end", "end", "end"));
}

TEST_F(KmwndWidgetsAnim, FrameRateAndEndlessLoopsAndStop) {
  CUIAnimSprite* a = root->AddAnimSprite(0, 0);
  // A zero or negative rate has no usable frame time, so the time stays at 8 ms.
  for (const float bad : {0.0f, -5.0f}) {
    a->SetFrameRate(bad);
    EXPECT_EQ(a->GetFrameTime(), 8);
  }
  // 1000 / 2000 is half a millisecond, which is raised to the minimum of 1. A rate of 3 gives 333,
  // with the fraction dropped.
  a->SetFrameRate(2000.0f);
  EXPECT_EQ(a->GetFrameTime(), 1);
  a->SetFrameRate(3.0f);
  EXPECT_EQ(a->GetFrameTime(), 333);
  a->Play(2);
  EXPECT_EQ(a->IsPlaying(), 0) << "no animation set";
  // 100 frames a second make 10 ms each, so every update of 11 ms below is long enough for a step.
  a->SetFrameRate(100.0f);
  a->SetAnimation("Shape\\Menu\\Spin01_*.SHP", 1, -1);
  EXPECT_EQ(a->IsPlaying(), 1);
  // Thirty steps over three frames are about ten passes, far beyond any single run.
  for (int i = 0; i < 30; ++i) root->Update(1, 0, 0, 11);
  EXPECT_EQ(a->IsPlaying(), 1) << "negative loops play for ever";
  a->Pause();
  const std::int32_t held = a->GetShape();
  // 50 ms would be several frames at this rate, so an unchanged shape shows that the pause holds.
  root->Update(1, 0, 0, 50);
  EXPECT_EQ(a->GetShape(), held);
  a->Resume();
  a->Stop();
  // Stopping rewinds to the first frame, unlike a run that ends by itself and stays on its last.
  EXPECT_EQ(a->GetShape(), Id("Spin01_01.SHP"));
  EXPECT_EQ(a->IsPlaying(), 0);
}

}  // namespace
}  // namespace kmwndtest
