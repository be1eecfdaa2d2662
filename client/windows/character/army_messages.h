#pragma once
// The server's army messages: they fill and change the army in the game state (army_data.h),
// print their notices in the chat, raise the two army questions (an invitation, answered with
// 3135; a question with two names, answered with 3216), refresh the army name cache from the
// army list (4141) and toggle the faith window (4212). They run whether or not the army window
// is open and refresh it where it shows what changed.
//
// Each handler checks the payload's length first: a message of another length is dropped with
// a line in the log and changes nothing. Names are read as 15-byte fields, cut on a character
// boundary. 4108 with a member count outside 1..50, unknown member ids in 4113-4117, a member
// added beyond 50 or twice are ignored; 4141 reads at most 250 entries and never past its
// payload (a count larger than the payload holds is cut to the entries present). Main thread
// only.

#include <cstdint>

#include "client/net/message.h"

inline constexpr std::int32_t kMenuArmy = 7, kMenuFaith = 111;

// Payload lengths of the handlers that name one.
inline constexpr int kArmyInfoBytes = 1558, kArmyPostUpdateBytes = 118, kArmyMemberJoinedBytes = 35,
                     kArmyContributionBytes = 27, kArmyMemberGoneBytes = 23, kArmyOfficerBytes = 27,
                     kArmyMemberStatusBytes = 35, kArmyRecordBytes = 1662, kArmyPostListBytes = 460,
                     kArmyInviteBytes = 42, kArmyQuestionBytes = 30, kArmyStatBytes = 13, kArmyListPageBytes = 5316;
inline constexpr int kArmyCacheListMax = 250, kArmyCacheEntryBytes = 34;

int Msg_OnArmyMembers(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyListPage(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyBoardPost(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyDisbanded(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyMemberJoined(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyContribution(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyMemberLeft(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyMemberExpelled(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyOfficerSet(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyMemberStatus(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyRecord(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyBoardPosts(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyInvite(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyList(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyQuestion(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnArmyStatB(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnFaithWindowToggle(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The answers of the two questions: 3135 (36 bytes) for button 1 of the invitation, whose value
// is the context; 3216 with 1 for button 1 of the question, else 0.
void Win_Army_OnInviteAnswer(void* context, std::int32_t button);
void Win_Army_OnQuestionAnswer(void* context, std::int32_t button);

// The refresh operations of the army window (army_window.cpp); nothing while it is closed.
void Win_Army_RefreshMemberList();
void Win_Army_RefreshPrivileges();
// The army window's list page takes a new total (4109 arrived).
void Win_Army_RefreshListPage();
