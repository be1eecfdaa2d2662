// The slot portraits (the frame's upload over loopback, the 2037 and 2039 notices with their
// length rules and for two slots holding one character), the agreement window's answers and
// scroll range, and the ten picture surfaces.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/pregame/law_window.h"
#include "client/pregame/portrait_frame.h"
#include "client/pregame/pregame_session.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/scene_runner.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "tests/support/hud_pool.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

using qvtest::PollUntil;

// The stamp is the four bytes at offset 110 of the slot's record, directly behind the 110 bytes
// the upload test compares as the world part. It is copied out with memcpy, so the read does not
// depend on how the record is aligned.
std::uint32_t Stamp(int slot) {
  std::uint32_t v;
  std::memcpy(&v, CharSel_GetSlot(slot)->record + 110, 4);
  return v;
}

// Lays out the 2037 notice: id at 0, stamp at 4, a 16-bit last field at 8. A field is written only
// when it fits whole, so a length of 9 leaves the last field out and a length of 11 adds one zero
// byte behind a complete notice.
std::vector<std::uint8_t> FaceChangedPacket(std::uint32_t id, std::uint32_t stamp, std::uint16_t last, int length = 10) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(length), 0);
  if (length >= 4) std::memcpy(p.data(), &id, 4);
  if (length >= 8) std::memcpy(p.data() + 4, &stamp, 4);
  if (length >= 10) std::memcpy(p.data() + 8, &last, 2);
  return p;
}

// Runs the portrait code with the real network layer and hud pool. Tests either hand a notice
// straight to its handler or let it arrive from a server thread through Frame.
class Portraits : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(qvtest::StartHudPool());
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    // The upload test never calls the 2037 handler itself; the notice reaches it only because the
    // handlers are registered here.
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Menu_Init();
    CharSel_ResetForTest();
    CharSel_ResetPortraitRecords();
    // Tests count on stamps starting at 0, so no slot may keep a record from an earlier test.
    for (int i = 0; i < kCharSelectSlots; ++i) CharSel_ClearSlot(i);
  }
  void TearDown() override {
    // A test that fails half-way can leave its frame open. It is destroyed while the menu and the
    // hud pool still exist, and the pool is stopped last.
    if (SceneObject* f = CharSel_GetPortraitFrame()) Menu_DestroyWindow(f);
    CharSel_ResetForTest();
    Menu_CloseAll();
    Menu_Init();
    Net_Disconnect();
    Net_GetConnectManager().CloseAll();
    Net_FreeTables();
    State_FreeAllForTest();
    qvtest::StopHudPool();
  }
  // The id lives in two places, the slot's own field and offset 8 of its record. Both are set so
  // that code reading either one finds the same character.
  static void SetId(int slot, std::uint32_t id) {
    CharSel_GetSlot(slot)->characterId = id;
    std::memcpy(CharSel_GetSlot(slot)->record + 8, &id, 4);
  }
  // The network is polled before the objects run, so a notice that has arrived is already applied
  // when the windows take their step.
  static void Frame() {
    Net_PollGameServer();
    qvtest::HudFrame();
  }
  static bool RunUntil(const std::function<bool()>& done) { return PollUntil(&Frame, done, 20000); }
};

// Slots 0 and 2 hold id 1001, so a search that stopped at the first match would leave slot 2 at 0.
// Slot 1, with id 1002, shows that only matching slots are written.
TEST_F(Portraits, TwoSlotsWithTheSameIdBothTakeTheNotice) {
  SetId(0, 1001);
  SetId(1, 1002);
  SetId(2, 1001);
  const auto p = FaceChangedPacket(1001, 99, 1);
  CharSel_OnFaceChanged(p.data(), 10, 0, nullptr);
  EXPECT_EQ(Stamp(0), 99u);
  EXPECT_EQ(Stamp(1), 0u);
  EXPECT_EQ(Stamp(2), 99u);
}

TEST_F(Portraits, NoticesOfAnotherLengthAZeroLastFieldOrAnUnknownIdChangeNothing) {
  SetId(0, 1001);
  // One rule is broken at a time: 9 bytes, 11 bytes, a last field of 0, and id 2002, which no slot
  // holds. Otherwise each notice would stamp 5, so a stamp still at 0 proves all four were
  // dropped.
  const std::vector<std::vector<std::uint8_t>> ignored = {
      FaceChangedPacket(1001, 5, 1, 9), FaceChangedPacket(1001, 5, 1, 11), FaceChangedPacket(1001, 5, 0), FaceChangedPacket(2002, 5, 1)};
  for (const auto& p : ignored) CharSel_OnFaceChanged(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(Stamp(0), 0u);
  // 2039: exactly 6 bytes with a non-zero last field.
  std::memset(CharSel_GetSlot(0)->record + 110, 0x11, 4);
  // The id takes bytes 0 to 3 and the last field bytes 4 and 5, here still 0. The stamp was filled
  // with 0x11 bytes beforehand, because clearing a stamp that is already 0 would show nothing.
  std::vector<std::uint8_t> cleared(6, 0);
  const std::uint32_t id = 1001;
  std::memcpy(cleared.data(), &id, 4);
  CharSel_OnFaceCleared(cleared.data(), 6, 0, nullptr);
  EXPECT_EQ(Stamp(0), 0x11111111u) << "zero last field";
  // From here the content is valid and only the stated length differs: 5 is ignored, 6 clears the
  // stamp.
  cleared[4] = 1;
  CharSel_OnFaceCleared(cleared.data(), 5, 0, nullptr);
  EXPECT_EQ(Stamp(0), 0x11111111u) << "short";
  CharSel_OnFaceCleared(cleared.data(), 6, 0, nullptr);
  EXPECT_EQ(Stamp(0), 0u);
}

// The scenario's face-stamp of 31 is the value the slot must end up with, which ties the stamp to
// the server's answer and not to anything the client made up.
TEST_F(Portraits, TheFrameUploadsAPickedPictureAndTheServersNoticeStampsTheSlot) {
  qvtest::LoginServerThread server("account player s3cret\ncharacter 1001 Alpha 12\nface-stamp 31\n");
  ASSERT_NE(Net_Connect("127.0.0.1", server.port()), 0);
  // A non-zero result from Net_Connect is not yet a live connection; polling has to complete it
  // before anything can be sent.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 1; }));
  SetId(0, 1001);
  // The slot is selected before the frame opens, since the upload is expected to carry the id of
  // slot 0.
  CharSel_SetSelectedSlot(0);
  ASSERT_NE(CharSel_ShowPortraitFrame(nullptr), nullptr);
  // The frame pointer becomes null once the window closes, so it is tested before the life state
  // is read. Both the life state and the object's active flag must agree before a button is
  // pressed.
  auto active = [] {
    SceneObject* f = CharSel_GetPortraitFrame();
    return f != nullptr && ElementView(f).lifeState() == MenuWindow_Active && Obj_IsActive(f);
  };
  ASSERT_TRUE(RunUntil(active));
  // Nothing picked: 12 does nothing, the frame stays.
  CharSel_PressPortraitButton(12);
  ASSERT_TRUE(RunUntil(active));
  EXPECT_TRUE(server.Received().empty());
  // A picked picture is sent whole; the server's 2037 stamps the slot.
  SlotPortraitRecord* record = CharSel_GetPortraitRecord(0);
  record->hasPicture = true;
  // A rising ramp stands in for the picked picture.
  for (int i = 0; i < kPortraitPixels; ++i) record->picture[i] = static_cast<std::uint16_t>(i);
  CharSel_PressPortraitButton(12);
  // The frame's closing and the stamp's arrival are awaited together, so the test does not depend
  // on which comes first.
  ASSERT_TRUE(RunUntil([] { return CharSel_GetPortraitFrame() == nullptr && Stamp(0) == 31u; }));
  // The length is the four-byte id plus 6000 bytes of picture, 6004 in all.
  const std::vector<std::string> expected = {"recv 1 2036 len=6004 id=1001 picture=6000"};
  EXPECT_EQ(server.ReceivedWithoutSerials(), expected);
  // The comparison covers bytes 0 to 109 and so ends just before the stamp, which the notice has
  // changed.
  EXPECT_EQ(std::memcmp(CharSel_GetPortraitRecord(0)->worldPart, CharSel_GetSlot(0)->record, 110), 0)
      << "the frame keeps the slot's world part for the cache";
}

TEST_F(Portraits, ClosingWithoutUploadSendsNothingAndKeepsThePicture) {
  qvtest::LoginServerThread server("account player s3cret\ncharacter 1001 Alpha 12\n");
  ASSERT_NE(Net_Connect("127.0.0.1", server.port()), 0);
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 1; }));
  SetId(0, 1001);
  CharSel_SetSelectedSlot(0);
  ASSERT_NE(CharSel_ShowPortraitFrame(nullptr), nullptr);
  // Only the flag is set; the pixels do not matter because nothing may be sent.
  CharSel_GetPortraitRecord(0)->hasPicture = true;
  ASSERT_TRUE(RunUntil([] {
    SceneObject* f = CharSel_GetPortraitFrame();
    return f != nullptr && ElementView(f).lifeState() == MenuWindow_Active;
  }));
  CharSel_PressPortraitButton(3);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetPortraitFrame() == nullptr; }));
  // Twenty more frames give a wrongly sent upload time to go out; without them the empty check
  // could pass too early.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(server.Received().empty());
  EXPECT_TRUE(CharSel_GetPortraitRecord(0)->hasPicture) << "a later 2037 still uses it";
}

// ---- the agreement window ----

class Agreement : public ::testing::Test {
 protected:
  // These tests need no connection, so only the pool and the menu are started.
  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool());
    Menu_Init();
  }
  void TearDown() override {
    Menu_CloseAll();
    Menu_Init();
    qvtest::StopHudPool();
  }
  static bool RunUntil(const std::function<bool()>& done) { return PollUntil(&qvtest::HudFrame, done, 20000); }
};

TEST_F(Agreement, NullArgumentsOpenNothing) {
  std::int32_t result = -1;
  EXPECT_EQ(Login_ShowLawWindow(nullptr, "text"), nullptr);
  EXPECT_EQ(Login_ShowLawWindow(&result, nullptr), nullptr);
}

// The result starts at -1, which neither button gives, so it marks an unanswered window. Button 1
// must answer 1 and button 2 must answer 0.
TEST_F(Agreement, ThePlayerAnswersAndTheWindowNeverAnswersByItself) {
  struct Case {
    std::int32_t button, answer;
  };
  for (const Case c : {Case{1, 1}, Case{2, 0}}) {
    std::int32_t result = -1;
    // The window keeps the address of result and writes the answer there in a later frame, so the
    // variable has to outlive the window; each round destroys the window before result goes out of
    // scope.
    SceneObject* w = Login_ShowLawWindow(&result, "first#second");
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 30; ++i) qvtest::HudFrame();
    EXPECT_EQ(result, -1) << "no answer without the player";
    Login_PressLawButton(c.button);
    ASSERT_TRUE(RunUntil([&] { return result != -1; }));
    EXPECT_EQ(result, c.answer);
    Login_DestroyLawWindow(w);
  }
}

TEST_F(Agreement, ThirtyLinesScrollWithThirteenShown) {
  std::string text;
  // The separator goes before every line but the first: 29 marks for 30 lines.
  for (int i = 0; i < 30; ++i) text += (i ? "#" : "") + std::string("line");
  std::int32_t result = -1;
  SceneObject* w = Login_ShowLawWindow(&result, text.c_str());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Login_GetLawLineCount(), 30);
  EXPECT_NE(Login_GetLawScrollBar(), nullptr);
  Login_DestroyLawWindow(w);
}

// ---- the picture surfaces ----

TEST(PictureSurfaces, TenSurfacesOfTheFirstSizeCopiedUnchangedAtNormalBrightness) {
  qvtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "SHAPE");
  shapewriter::WriteFile((dir.path() / "SHAPE" / "A.SHP").string(),
                         shapewriter::EncodeShape(shapewriter::PatternPicture(4, 4, 0, false), {}));
  shapewriter::WriteFile((dir.path() / "NAMES.TBL").string(), shapewriter::EncodeNameTable({"SHAPE\\A.SHP"}));
  ASSERT_EQ(Shape_InitBank(dir.str().c_str(), (dir.str() + "\\NAMES.TBL").c_str(), 4 << 20, 0), 1);
  // Surface ids remembered from an earlier bank would be stale in this one. Forgetting them makes
  // the 40 by 40 request below the first call.
  Login_ForgetPictureSurfaces();
  // Valid surface numbers run from 1 to 10; the numbers just outside, 0 and 11, give 0.
  EXPECT_EQ(Login_GetPictureSurface(0, 40, 40), 0);
  EXPECT_EQ(Login_GetPictureSurface(11, 40, 40), 0);
  const std::int32_t first = Login_GetPictureSurface(1, 40, 40);
  ASSERT_GT(first, 0);
  // The ids are consecutive, so the tenth is first + 9. The 8 by 8 asked for here has no effect.
  const std::int32_t tenth = Login_GetPictureSurface(10, 8, 8);
  EXPECT_EQ(tenth, first + 9);
  ShapeImage* image = Shape_Get(tenth);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 40) << "the first call decides the size";
  std::vector<std::uint16_t> pixels(40 * 40);
  // The largest value is 1599 * 37 = 59163, which fits 16 bits, so all pixels differ and a shifted
  // row would be noticed.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint16_t>(i * 37);
  Login_SetPictureSurface(first, pixels.data(), 40, 40);
  EXPECT_EQ(std::memcmp(Shape_GetPixelsById(first), pixels.data(), pixels.size() * 2), 0);
  // More than the canvas holds is cut to it; shape 0 is ignored.
  std::vector<std::uint16_t> big(64 * 64, 0xFFFF);
  Login_SetPictureSurface(first, big.data(), 64, 64);
  // Index 1599 is the canvas's last pixel. It held 59163 before, so 0xFFFF shows that the larger
  // picture was copied right to the corner.
  EXPECT_EQ(Shape_GetPixelsById(first)[40 * 40 - 1], 0xFFFF);
  Login_SetPictureSurface(0, big.data(), 64, 64);
  // The ten surfaces are freed while the bank still exists, then their ids are forgotten so that
  // no later test is handed them.
  Shape_FreeSlots(first, 10);
  Login_ForgetPictureSurfaces();
  Shape_FreeBank();
}

}  // namespace
