#pragma once
// The army window, menu 7: the player's army on five tabs, each a child page window laid over the
// main window (the page moves with it): 11 the army with its privileges and the army commands
// (3128-3130, leaving with 3186), 12 the members with the leader's and vice leader's member
// commands (3131, 3132, 3255, 3276) and the sort headers, 13 the paged list of all armies (3126,
// answered by 4109), 14 the board with posting (3127), 15 the channel list (3217, 3218). A player
// without an army sees only the list; the other tabs print 20363. Alt+W and the status bar's
// army button open and close it.
//
// The window draws from the army in the game state and from the window data of army_data.h,
// which outlive it; the army messages (army_messages.h) call its refresh operations. A trade-kit
// window on the window driver: dragged with the press, deaf while the game server is down.
// Main thread only.

#include <cstdint>

struct SceneObject;

// Tab and control ids.
enum : std::int32_t {
  kArmyClose = 4,
  kArmyTabInfo = 11, kArmyTabMembers = 12, kArmyTabList = 13, kArmyTabBoard = 14, kArmyTabChannels = 15,
  kArmyCommandA = 21, kArmyCommandB = 22, kArmyCommandC = 23, kArmyLeave = 24,
  kArmySortName = 31, kArmySortJob = 32, kArmySortLevel = 33, kArmySortContribution = 34,
  kArmyRank = 35, kArmyMemberC = 36, kArmyRaise = 37, kArmyLower = 38, kArmyMemberB = 39,
  kArmyPost = 41, kArmyChannelCommand = 51, kArmyPostArea = 99,
};

// The open function of menu 7 (its argument is ignored); the window or null.
void* Win_Army_Open(void* argument);
// The close function of menu 7: the window and its page slide out together; null does nothing.
void Win_Army_Close(void* window);
// Registers menu 7's functions (done once at program start).
void Win_Army_RegisterWindows();
// Switches the open window to a tab (11..15), closing the page shown.
void Win_Army_SwitchPage(std::int32_t tab);
// The tab whose page the open window shows (0 when closed) and that page's window.
std::int32_t Win_Army_OpenTab();
SceneObject* Win_Army_Page();
// The member page's selected member index (-1 none, also while closed) and its selection.
std::int32_t Win_Army_SelectedMember();
void Win_Army_SelectMember(std::int32_t index);
// The list page's first visible row (-1 while it is not shown) and a new scroll position for it.
std::int32_t Win_Army_ListPosition();
void Win_Army_SetListPosition(std::int32_t position);
// The list page's paging step, as each update pass runs it (tests).
void Win_Army_PageList();
// The answers of the army page's questions (button 1 yes): leaving (3186, then the window
// closes), commands A (3128), B with its amount (3129, 0 < amount <= money) and C (3130); leaving
// and C refuse while the player leads without a vice leader. Each turns the window's and the
// page's input back on and acts only while the player is still in an army.
void Win_Army_OnLeaveAnswer(void* context, std::int32_t button);
void Win_Army_OnCommandAAnswer(void* context, std::int32_t button);
void Win_Army_OnCommandBAnswer(void* context, std::int32_t button, std::int32_t amount);
void Win_Army_OnCommandCAnswer(void* context, std::int32_t button);
// The answers of the member page's questions, on the member still selected: raising to vice
// leader (3131, not the leader or vice leader, level 30 or more), the third officer (3276, not
// the leader or the third officer) and sending away (3132, not the leader).
void Win_Army_OnRankAnswer(void* context, std::int32_t button);
void Win_Army_OnCommandMemberBAnswer(void* context, std::int32_t button);
void Win_Army_OnCommandMemberCAnswer(void* context, std::int32_t button);
