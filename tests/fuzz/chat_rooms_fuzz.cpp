// Arbitrary bytes through the chat rooms' messages (4045 a room line, 4052 the room list, 4053
// the room's state, 4054 its members, 4055 a result, 4056 an invitation, 4057 and 4058 a member
// joining and leaving) and the skill window's tables (4025, 4026). The first byte selects the
// message, the rest is its payload; the state is kept across inputs so lines pile up and drop.
// Requests go to a sink.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/tables/game_state.h"
#include "client/windows/character/chat_rooms.h"
#include "client/windows/character/portraits.h"
#include "client/windows/character/skill_window.h"
#include "client/windows/character/status_messages.h"

namespace {
void RoomFuzzSink(std::uint16_t, std::uint32_t, const void*, int) {}
using RoomFuzzHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
constexpr RoomFuzzHandler kRoomFuzzHandlers[] = {
    &Win_ChatRoom_OnLine,         &Win_ChatRoom_OnList,       &Win_ChatRoom_OnState,   &Win_ChatRoom_OnMembers,
    &Win_ChatRoom_OnResult,       &Win_ChatRoom_OnInvited,    &Win_ChatRoom_OnMemberJoined,
    &Win_ChatRoom_OnMemberLeft,   &Win_Skill_OnSkillLearned,  &Win_Skill_OnSkillTables,
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    Win_Face_InitPortraitSlots();
    Win_Base_SetSendHook(&RoomFuzzSink);
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  std::vector<std::uint8_t> rest(data + 1, data + size);
  const int length = static_cast<int>(rest.size());
  rest.resize(rest.size() + 2);  // the dispatcher's two zero bytes
  constexpr std::size_t kCount = sizeof kRoomFuzzHandlers / sizeof kRoomFuzzHandlers[0];
  kRoomFuzzHandlers[data[0] % kCount](rest.data(), length, 0, nullptr);
  return 0;
}
