// The chat-room window's create page as the player types into it: Enter in the room name goes on
// to the capacity box instead of ending the input, so the digits typed next land in the capacity.

#include "client/windows/character/chat_rooms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/shell/input_state.h"
#include "client/windows/character/portraits.h"
#include "client/windows/character/status_messages.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"
#include "tests/client/windows/character/window_steps.h"
#include "tests/support/hud_pool.h"

namespace {

// Plays key presses into the create page and checks which edit box receives them. Key and
// character events enter at the platform layer, and Frame carries them through the input state
// into one HUD frame, so each typed character gets a frame of its own. The fixture needs a
// connection that is up, and replaces the send hook with this empty one so that nothing sent
// through it goes out.
void NoRoomSend(std::uint16_t, std::uint32_t, const void*, int) {}

class ChatRoomWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windowsteps::StartWindowWorld());
    Win_Face_InitPortraitSlots();
    Win_ChatRoom_Reset();
    Win_Base_SetSendHook(&NoRoomSend);
    // The windows take input only while the game server's connection is up.
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    // The window is closed and given frames to go while the pool, the state and the connection
    // still exist.
    Menu_Close(kMenuChatRooms);
    qvtest::HudFrames(4);
    Net_Disconnect();
    Win_ChatRoom_Reset();
    Win_Base_SetSendHook(nullptr);
    Win_Face_InitPortraitSlots();
    Obj_FreePool();
    State_FreeAllForTest();
  }
  static void Frame() {
    // The order matters: key states are updated first, then the input state, and the HUD frame
    // comes last so that the windows see this frame's keys.
    Plat_UpdateKeyStates();
    App_UpdateInput();
    qvtest::HudFrame();
  }
  static void Type(const char* bytes) {
    for (const char* p = bytes; *p; ++p) {
      Plat_OnKeyChar(0, static_cast<std::uint8_t>(*p));
      Frame();
    }
  }
  static void Key(std::uint32_t vk, std::uint8_t ch = 0) {
    // Enter is both a key and character 13, so both are queued before the same frame. The release
    // gets a frame of its own, so that a later press is seen as new.
    Plat_OnKeyDown(0, vk);
    if (ch != 0) Plat_OnKeyChar(0, ch);
    Frame();
    Plat_OnKeyUp(0, vk);
    Frame();
  }
};

constexpr std::int32_t kNameBox = 31, kCapacityBox = 32;

TEST_F(ChatRoomWindowTest, EnterInTheRoomNameMovesToTheCapacity) {
  ASSERT_NE(windowsteps::Open(kMenuChatRooms), nullptr);
  Win_ChatRoom_ShowPage(1);
  qvtest::HudFrames(3);
  EditGroup* group = Menu_GetActiveEditGroup();
  ASSERT_NE(group, nullptr) << "the create page's boxes take the keyboard";
  Menu_FocusGroupEdit(group, kNameBox);
  Type("tea");
  ChatRoomState& s = Win_ChatRoom_State();
  ASSERT_STREQ(s.nameEdit, "tea");
  EXPECT_STREQ(s.capacityEdit, "50");
  Key(os::VK_RETURN, 13);
  EXPECT_EQ(Menu_GetActiveEditGroup(), group) << "the page keeps the keyboard";
  EXPECT_EQ(group->focusedId, kCapacityBox);
  Type("7");
  EXPECT_STREQ(s.nameEdit, "tea") << "the digit went into the name";
  // The box already holds "50", so the check asks only that the 7 arrived, not where it stands or
  // what the limit makes of it.
  EXPECT_NE(std::strchr(s.capacityEdit, '7'), nullptr) << "the digit goes into the capacity: " << s.capacityEdit;
}

}  // namespace
