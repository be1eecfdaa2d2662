#pragma once
// The party as the server tells it: formed (4059), the invitation and its answer (4060 -> 3055),
// members added (4061) and leaving (4062), member vitals (4086), positions (4121) and states
// (4129), the whole list (4138) and the designated member (4179). The copy lives in the game
// state's party block (member entries, positions, maps, handles and state bytes in one slot
// order, the used slots first; the leader's id, name and the designee); the party frames, the
// minimap and the assistant read it there.
//
// Every payload is length-checked before it is read; member counts are bounded by the payload
// and by the ten slots, names by their field. Main thread only; the pending inviter and the
// marker word are module state, reset by Msg_ResetPartyMessages.

#include <cstdint>

#include "client/net/message.h"

namespace partywire {
inline constexpr int kInviteAnswer = 3055;
inline constexpr std::size_t kInviteAnswerBytes = 9;
inline constexpr std::size_t kMemberBytes = 28;
inline constexpr std::int32_t kSlots = 10;
inline constexpr std::int32_t kUnknownPosition = 600000;
inline constexpr std::uint8_t kKeepState = 255;
}  // namespace partywire

int Msg_OnPartyJoin(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyInvite(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyMemberAdd(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyMemberLeave(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyMemberInfo(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyMemberPos(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyMemberState(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyList(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnPartyOption(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The invitation's query-bar answer: 1 (yes) sends 3055 for the pending inviter.
void Msg_AnswerPartyInvite(void* context, std::int32_t answer);

// The used slots (members before the first empty slot).
std::int32_t Party_UsedSlots();
// The 0-based slot of a member id among the used slots, or -1.
std::int32_t Party_FindSlot(std::uint32_t memberId);
// The server line the member of a slot (0 = the leader's) plays on, as its state reports last
// gave it: the state byte that 4129 and 4138 carry beside the member's map is the member's line
// (1 to 10; 0 when not reported, and whatever else was sent, which readers check). 0 for a slot
// outside the used ones.
std::int32_t World_GetPartyMemberLine(std::int32_t slot);
std::uint16_t Party_GetMarkerWord();
std::uint32_t Party_GetPendingInviter();

void Msg_ResetPartyMessages();
