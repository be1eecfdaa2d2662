// The component character select, second-password windows and character creation against the
// scenario server over loopback, from the state the login leaves (a live login session, the
// records in the slots). The enter-the-world chain is run twice, once through the C-style
// character select and once through window 10005, and both transcripts must be the same: on
// this road the two families differ in nothing the server sees (the component window asks for
// the second password in its own child window, and keeps the 30-second time-out of its step
// table for every login-server reply). Creation through window 10006 sends what the C-style
// creation sends.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/components/wnd_char_create.h"
#include "client/pregame/components/wnd_char_select.h"
#include "client/pregame/components/wnd_secpass.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/secpass_boxes.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/hud_objects.h"
#include "client/world/scene_runner.h"
#include "client/world/world.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "tests/client/pregame/pregame_loopback_fixture.h"
#include "tests/support/hud_pool.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_helpers.h"

namespace {

using qvtest::PollUntil;
using pregametest::ServerThread;
using namespace KMWnd;

const char kCharacters[] =
    "account player s3cret\n"
    "second-password 1\n"
    "character 1001 Alpha 12 640 480\n"
    "character 1002 Beta 13\n"
    "character 1003 Gamma 14\n"
    "record 1001 hp 80\nrecord 1001 hpmax 100\nrecord 1001 level 12\n"
    "check-uid 1 777\n";

class KmwndCharacterLoopback : public pregametest::CharacterLoopback<KmwndCharacterLoopback> {
 protected:
  // Everything back to the start, the component windows too.
  void Reset() override {
    WndMgr_ResetForTests();
    CharacterLoopback::Reset();
  }

  static CWndMenuCharSelect* Select() { return dynamic_cast<CWndMenuCharSelect*>(WndMgr_GetWindow(10005)); }
  static CWndMenuCharCreate* Create() { return dynamic_cast<CWndMenuCharCreate*>(WndMgr_GetWindow(10006)); }
  static bool Idle(CWndMenuBase* w) { return w != nullptr && w->GetLifeState() == life_state::kActive && w->GetStep() == 1; }
  // A click on a button as the pointer gives it: acted on only while the window's step allows.
  static void Click(CUIButton* b) {
    ASSERT_NE(b, nullptr);
    b->FireClick(1, 0, 0);
  }

  CWndMenuCharSelect* OpenSelect() {
    EXPECT_EQ(WndMgr_Show(10005, 1), 1);
    EXPECT_TRUE(RunUntil([] { return Idle(Select()); }));
    return Select();
  }

  // The second password typed into the input window and confirmed.
  static void AnswerSecPass(const char* digits) {
    ASSERT_TRUE(RunUntil([] {
      CWndSubInputSecPass* in = Select() != nullptr ? Select()->GetInputWindow() : nullptr;
      return in != nullptr && Idle(in);
    }));
    CWndSubInputSecPass* in = Select()->GetInputWindow();
    in->GetEntry()->SetText(digits);
    Click(in->GetOk());
  }
};

TEST_F(KmwndCharacterLoopback, EnterTheWorldSendsWhatTheCStyleRoadSends) {
  const std::string scenario = std::string(kCharacters) + "game-port separate\nrecord 1002 army 5\n";

  // The C-style road: its input box starts with the preset and is confirmed.
  std::vector<std::string> cstyle;
  {
    ServerThread server(scenario);
    LogIn(server, 1);
    std::strcpy(CharSel_GetSecPassPreset(), "4321");
    ASSERT_NE(CharSel_ShowSelectWindow(), nullptr);
    ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_Input; }));
    CharSel_Press(CharSelButton_Enter);
    ASSERT_TRUE(RunUntil([] {
      ConfirmSecPassInputBox();
      return CharSel_GetStep() == CharSel_InWorld;
    })) << CharSel_GetStep();
    cstyle = After(server);
  }
  Reset();

  // The component road.
  ServerThread server(scenario);
  LogIn(server, 1);
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetButton(CWndMenuCharSelect::kEnter)->IsInputEnabled(), 1);
  EXPECT_EQ(w->GetButton(CWndMenuCharSelect::kCreate)->IsInputEnabled(), 0);
  EXPECT_EQ(w->GetPanel(1)->IsSelected(), 1);
  EXPECT_EQ(w->GetPanel(0)->IsSelected(), 0);
  Click(w->GetButton(CWndMenuCharSelect::kEnter));
  AnswerSecPass("4321");
  ASSERT_TRUE(RunUntil([] { return World_GetSceneState().requestedScene == 13; })) << static_cast<int>(Select()->GetStep());

  const std::vector<std::string> expected = {
      "recv 1 2028 len=4 id=1002", "recv 1 2241 len=4 id=1002", "recv 1 2022 len=4 id=1002",
      "recv 1 2023 len=4 id=1002", "recv 1 2024 len=4 id=1002", "recv 1 2026 len=4 id=1002",
      "recv 1 2117 len=4 id=1002", "recv 1 2042 len=25 id=1002", "recv 2 3001 len=4 constant=ok",
      "recv 2 3002 len=8 id=1002 value=7",
  };
  EXPECT_EQ(After(server), expected);
  EXPECT_EQ(After(server), cstyle);
  const auto* state = reinterpret_cast<const std::uint8_t*>(State_GetGameState());
  std::uint32_t own = 0;
  std::memcpy(&own, state + 812 + 8, 4);
  EXPECT_EQ(own, 1002u);
  EXPECT_EQ(World_GetSceneState().requestedLevel, 13);
  EXPECT_EQ(Net_IsConnected(), 1);
  for (const std::string& l : server.Transcript()) {
    EXPECT_EQ(l.rfind("error", 0), std::string::npos) << l;
    EXPECT_EQ(l.find("4321"), std::string::npos) << l;
  }
  // The second password rode in 2042 and was wiped after; the window closes itself.
  EXPECT_EQ(CharSel_GetSecPassBuffer()[0], 0);
  ASSERT_TRUE(RunUntil([] { return Select() == nullptr; }));
}

TEST_F(KmwndCharacterLoopback, WithoutASecondPasswordEnterGoesStraightTo2028AndSkips2117) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  CharSel_SetSecPassState(0);
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  Click(w->GetButton(CWndMenuCharSelect::kEnter));
  EXPECT_EQ(w->GetStep(), 15);
  ASSERT_TRUE(RunUntil([] { return World_GetSceneState().requestedScene == 12; }));
  const std::vector<std::string> got = After(server);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[6], "recv 1 2042 len=25 id=1001");
}

TEST_F(KmwndCharacterLoopback, CancelInTheInputWindowEmptiesTheTextAndSendsNothing) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  std::strcpy(CharSel_GetSecPassBuffer(), "999");
  Click(w->GetButton(CWndMenuCharSelect::kEnter));
  EXPECT_EQ(w->GetStep(), 12);
  ASSERT_TRUE(RunUntil([w] { return Idle(w->GetInputWindow()); }));
  // Only digits go in, shown masked.
  CUIEditBox* entry = w->GetInputWindow()->GetEntry();
  // A letter and a double-byte character are refused.
  for (const char* typed : {"1", "a", "2", "\xA4\xA4", "3"}) entry->InsertText(typed);
  EXPECT_EQ(entry->GetText(), "123");
  EXPECT_EQ(entry->GetDisplay()->GetText().substr(0, 3), "***");
  Click(w->GetInputWindow()->GetCancel());
  EXPECT_EQ(CharSel_GetSecPassBuffer()[0], 0);
  ASSERT_TRUE(RunUntil([w] { return w->GetStep() == 1; }));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(After(server).empty());
}

TEST_F(KmwndCharacterLoopback, SlotsButtonsAndPanelsFollowTheRecords) {
  ServerThread server(kCharacters);
  // Slot 2 empty and chosen: enter takes no input, create does.
  LogIn(server, 2, {1001, 1002, 0});
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetButton(CWndMenuCharSelect::kEnter)->IsInputEnabled(), 0);
  EXPECT_EQ(w->GetButton(CWndMenuCharSelect::kCreate)->IsInputEnabled(), 1);
  EXPECT_EQ(w->GetModel(0)->IsVisible(), 1);
  EXPECT_EQ(w->GetModel(2)->IsVisible(), 0);
  EXPECT_EQ(w->GetPanel(2)->IsVisible(), 0) << "an empty slot other than the first has no panel";
  EXPECT_EQ(w->GetPanel(0)->GetName()->GetText(), "Alpha");
  EXPECT_EQ(w->GetPanel(0)->GetHpText()->GetText(), "80/100");
  EXPECT_EQ(w->GetPanel(0)->GetHpBar()->GetFillPercent(), 80);
  EXPECT_EQ(w->GetPanel(0)->GetLevel()->GetText(), "12");
  // Dimmed to three quarters, so the thin strokes of the white texts still read on the frame.
  EXPECT_EQ(w->GetPanel(0)->GetName()->GetBrightness(), 12) << "not selected: dimmed";
  // A click on a panel selects its slot, and the buttons follow: the character can enter, and
  // create no longer takes input (it would replace the character).
  w->GetPanel(0)->FireClick(1, 10, 10);
  EXPECT_EQ(CharSel_GetSelectedSlot(), 0);
  EXPECT_EQ(w->GetPanel(0)->IsSelected(), 1);
  EXPECT_EQ(w->GetPanel(0)->GetName()->GetBrightness(), 16);
  EXPECT_EQ(w->GetButton(CWndMenuCharSelect::kEnter)->IsInputEnabled(), 1);
  EXPECT_EQ(w->GetButton(CWndMenuCharSelect::kCreate)->IsInputEnabled(), 0);
  // Outside the idle step a click selects nothing.
  w->SetStep(15);
  w->GetPanel(1)->FireClick(1, 10, 10);
  EXPECT_EQ(CharSel_GetSelectedSlot(), 0);
  w->SetStep(1);
}

TEST_F(KmwndCharacterLoopback, RefusedGameLoginFadesBackToTheLoginWindow) {
  ServerThread server(std::string(kCharacters) + "game-port separate\ngame-login 5\n");
  LogIn(server, 0);
  CharSel_SetSecPassState(0);
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  Click(w->GetButton(CWndMenuCharSelect::kEnter));
  ASSERT_TRUE(RunUntil([w] { return w->GetStep() == 28; }));
  w->QuitOnOk();  // the box's OK
  ASSERT_TRUE(RunUntil([] { return Select() == nullptr && WndMgr_GetWindow(10004) != nullptr; }));
  EXPECT_EQ(Net_IsConnected(), 0);
  EXPECT_EQ(World_GetSceneState().requestedScene, 0);
}

TEST_F(KmwndCharacterLoopback, BackSendsTheLeaveAndOpensTheLoginWindow) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  Click(w->GetButton(CWndMenuCharSelect::kBack));
  ASSERT_TRUE(RunUntil([] { return Select() == nullptr && WndMgr_GetWindow(10004) != nullptr; }));
  // 2006 has no answer: the server's thread may record it after the window has gone.
  ASSERT_TRUE(RunUntil([&] { return !After(server).empty(); }));
  const std::vector<std::string> got = After(server);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("recv 1 2006 len=4", 0), 0u) << got[0];
}

// ---- creation ----

TEST_F(KmwndCharacterLoopback, CreationSendsWhatTheCStyleCreationSendsAndShowsTheNewCharacter) {
  ServerThread server(std::string(kCharacters) + "create-start 6,4,5,5,3,7 1\ncreate-flag 1 3\n");
  LogIn(server, 1, {1001, 0, 0});
  CharSel_SetSecPassState(0);
  std::strcpy(CharSel_GetSecPassBuffer(), "9876");
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  Click(w->GetButton(CWndMenuCharSelect::kCreate));
  ASSERT_TRUE(RunUntil([] { return Select() == nullptr && Idle(Create()); }));
  CWndMenuCharCreate* c = Create();
  CUIPanelCreateCharAttribute* a = c->GetAttributePanel();
  // One point free: create takes no input; minus at the minimum changes nothing.
  EXPECT_EQ(c->GetCreateButton()->IsInputEnabled(), 0);
  EXPECT_EQ(a->GetFreePoints()->GetText(), "1");
  EXPECT_EQ(a->GetValue(0)->GetText(), "6");
  EXPECT_EQ(a->GetHpText()->GetText(), "300/300");
  Click(a->GetMinus(0));
  EXPECT_EQ(c->GetStep(), 1);
  EXPECT_EQ(a->GetValue(0)->GetText(), "6");
  // The last point spent enables create; plus without points changes nothing.
  Click(a->GetPlus(0));
  ASSERT_TRUE(RunUntil([c] { return Idle(c); }));
  EXPECT_EQ(c->GetCreateButton()->IsInputEnabled(), 1);
  EXPECT_EQ(a->GetValue(0)->GetText(), "7");
  EXPECT_EQ(a->GetValue(0)->GetColour(), 2);
  Click(a->GetPlus(1));
  EXPECT_EQ(c->GetStep(), 1);
  EXPECT_EQ(a->GetValue(1)->GetText(), "4");
  a->GetNameEntry()->SetText("Hero");
  Click(c->GetCreateButton());
  ASSERT_TRUE(RunUntil([] { return Create() != nullptr && Create()->GetStep() == 13 && Idle(Select()); }));
  const std::vector<std::string> expected = {
      "recv 1 2018 len=2 job=1 body=1",
      "recv 1 2020 len=16 id=0 attrs=6,4,5,5,3,7",
      "recv 1 2044 len=1 value=1",
      "recv 1 2020 len=16 id=0 attrs=7,4,5,5,3,7",
      "recv 1 2010 len=61 slot=1 attrs=7,4,5,5,3,7 name=Hero secpass=set",
      "recv 1 2028 len=4 id=5001",
  };
  EXPECT_EQ(After(server), expected);
  EXPECT_EQ(static_cast<std::uint32_t>(CharSel_GetSlot(1)->characterId), 5001u);
  EXPECT_EQ(CharSel_GetSecPassBuffer()[0], 0) << "wiped once sent";
  // Character select shows the new character in the chosen slot.
  w = Select();
  EXPECT_EQ(w->GetPanel(1)->GetName()->GetText(), "Hero");
  EXPECT_EQ(w->GetButton(CWndMenuCharSelect::kEnter)->IsInputEnabled(), 1);
}

TEST_F(KmwndCharacterLoopback, CreationRefusalsKeepThePlayerInTheWindow) {
  ServerThread server(std::string(kCharacters) + "create-start 5,5,5,5,5,5 0\ncreate-flag 1 3\ncreate-result 2\n");
  LogIn(server, 1, {1001, 0, 0});
  CharSel_SetSecPassState(0);
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  Click(w->GetButton(CWndMenuCharSelect::kCreate));
  ASSERT_TRUE(RunUntil([] { return Idle(Create()); }));
  CWndMenuCharCreate* c = Create();
  const std::size_t settled = After(server).size();
  // With no points to spend, create takes input once a minus (or plus) button has been used.
  EXPECT_EQ(c->GetCreateButton()->IsInputEnabled(), 0);
  Click(c->GetAttributePanel()->GetMinus(0));
  EXPECT_EQ(c->GetCreateButton()->IsInputEnabled(), 1);
  EXPECT_EQ(c->GetStep(), 1) << "nothing below the minimum: no preview asked for";
  // A one-byte name is refused on the client: nothing sent, the OK returns to idle.
  c->GetAttributePanel()->GetNameEntry()->SetText("a");
  Click(c->GetCreateButton());
  EXPECT_EQ(c->GetStep(), 10);
  c->BackToIdleOnOk();
  EXPECT_EQ(c->GetStep(), 1);
  EXPECT_EQ(After(server).size(), settled);
  // The server's refusal 2: the window waits for the OK and is usable after it.
  c->GetAttributePanel()->GetNameEntry()->SetText("Hero");
  Click(c->GetCreateButton());
  ASSERT_TRUE(RunUntil([c] { return c->GetStep() == 10; }));
  c->BackToIdleOnOk();
  EXPECT_TRUE(Idle(c));
  // Choosing a job again asks for its attributes again.
  Click(c->GetJobButton(2));
  ASSERT_TRUE(RunUntil([c] { return Idle(c); }));
  EXPECT_EQ(After(server).back(), "recv 1 2020 len=16 id=0 attrs=5,5,5,5,5,5");
  EXPECT_EQ(c->GetJobButton(2)->IsInputEnabled(), 0);
  EXPECT_EQ(c->GetJobButton(1)->IsInputEnabled(), 1);
}

TEST_F(KmwndCharacterLoopback, CancelledCreationEmptiesTheSlotAndReturnsToCharacterSelect) {
  ServerThread server(std::string(kCharacters) + "create-start 5,5,5,5,5,5 0\ncreate-flag 1 3\n");
  LogIn(server, 1, {1001, 0, 0});
  CharSel_SetSecPassState(0);
  OpenSelect();
  Click(Select()->GetButton(CWndMenuCharSelect::kCreate));
  ASSERT_TRUE(RunUntil([] { return Idle(Create()); }));
  Click(Create()->GetCancelButton());
  ASSERT_TRUE(RunUntil([] { return Create() == nullptr && Idle(Select()); }));
  // The preview is gone from the slot (character select marks every record shown, byte 60).
  const CharSelectSlot* slot = CharSel_GetSlot(1);
  for (int i = 0; i < kCharRecordBytes; ++i) {
    if (i != 60) {
      ASSERT_EQ(slot->record[i], 0) << i;
    }
  }
  EXPECT_EQ(static_cast<std::uint32_t>(slot->occupied), 0u);
  EXPECT_EQ(Select()->GetModel(1)->IsVisible(), 0);
  EXPECT_EQ(Select()->GetButton(CWndMenuCharSelect::kCreate)->IsInputEnabled(), 1);
}

// A lost reply or session: text 23 and the OK makes the window usable again (the same answer
// the sibling windows give).
TEST_F(KmwndCharacterLoopback, CreationAfterALostSessionWaitsForTheOk) {
  ServerThread server(std::string(kCharacters) + "create-start 5,5,5,5,5,5 1\ncreate-flag 1 3\n");
  LogIn(server, 1, {1001, 0, 0});
  CharSel_SetSecPassState(0);
  OpenSelect();
  Click(Select()->GetButton(CWndMenuCharSelect::kCreate));
  ASSERT_TRUE(RunUntil([] { return Idle(Create()); }));
  CWndMenuCharCreate* c = Create();
  Net_Disconnect();
  Click(c->GetAttributePanel()->GetPlus(0));
  ASSERT_TRUE(RunUntil([c] { return c->GetStep() == 10; }));
  c->BackToIdleOnOk();
  EXPECT_EQ(c->GetStep(), 1);
}

// ---- the change window ----

TEST_F(KmwndCharacterLoopback, ChangeWindowChecksThenSendsAndTakesTheNewState) {
  ServerThread server(std::string(kCharacters) + "secpass-result 1 0\n");
  LogIn(server, 0);
  CWndMenuCharSelect* w = OpenSelect();
  ASSERT_NE(w, nullptr);
  Click(w->GetButton(CWndMenuCharSelect::kFifth));
  CWndSubChangeSecPass* ch = w->GetChangeWindow();
  ASSERT_TRUE(RunUntil([ch] { return Idle(ch); }));
  struct Case {
    const char *old, *fresh, *confirm;
  };
  for (const Case& k : {Case{"1111", "2222", "2223"}, Case{"1111", "12", "12"}, Case{"1111", "1111", "1111"},
                        Case{"", "2222", "2222"}}) {
    ch->GetEntry(0)->SetText(k.old);
    ch->GetEntry(1)->SetText(k.fresh);
    ch->GetEntry(2)->SetText(k.confirm);
    Click(ch->GetOk());
    EXPECT_EQ(ch->GetStep(), 10) << k.old << "/" << k.fresh << "/" << k.confirm;
    ch->BackToIdleOnOk();
  }
  EXPECT_TRUE(After(server).empty());
  // An empty new password with the old one given removes the second password.
  ch->GetEntry(0)->SetText("1111");
  ch->GetEntry(1)->SetText("");
  ch->GetEntry(2)->SetText("");
  Click(ch->GetOk());
  ASSERT_TRUE(RunUntil([ch] { return ch->GetStep() == 12; }));
  const std::vector<std::string> expected = {"recv 1 2150 len=42 current=set new=empty"};
  EXPECT_EQ(After(server), expected);
  EXPECT_EQ(CharSel_GetSecPassState(), 0);
  EXPECT_EQ(CharSel_GetSecPassChangeBuffer(0)[0], 0) << "emptied after a successful change";
  ch->CloseOnOk();
  ASSERT_TRUE(RunUntil([ch] { return ch->GetLifeState() == life_state::kClosed; }));
  EXPECT_EQ(ch->GetEntry(0)->GetText(), "");
}

}  // namespace
