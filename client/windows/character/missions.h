#pragma once
// The missions window, menu 9: the active missions (the quest slots the player holds) and the
// known missions (every quest in state 1 or 2) in two panes switched by two tabs, each pane a
// window of its own that follows the main window (the hidden one 2000 pixels to the right); a
// chosen mission shows its steps with the MISSION table's texts, and the active pane's button
// sends the chosen slot (3119) after a yes in the question box. Each pane's row is remembered
// while the window is closed (Menu_GetMissionSelection). Message 4100 refreshes an open window
// through `Win_Mission_Refresh`. Main thread only.

#include <cstdint>

struct SceneObject;

inline constexpr std::uint16_t kMsgMissionSelect = 3119;
inline constexpr std::int32_t kMissionActivePane = 0, kMissionKnownPane = 1;
inline constexpr std::int32_t kMissionTabActive = 11, kMissionTabKnown = 12, kMissionSelectButton = 13;

void* Win_Mission_Open(void* argument);
void Win_Mission_Refresh();
std::int32_t Win_Mission_StubTrue();
void Win_Mission_RegisterWindows();

// What an open pane shows (tests and tools): its pane window, its rows (quest ids), its selected
// row and quest, its scroll positions and its step rows; -1 / 0 / empty without the window.
SceneObject* Win_Mission_Pane(std::int32_t pane);
std::int32_t Win_Mission_PaneRows(std::int32_t pane);
std::int32_t Win_Mission_PaneQuest(std::int32_t pane, std::int32_t row);
std::int32_t Win_Mission_PaneSelectedRow(std::int32_t pane);
std::int32_t Win_Mission_PaneScroll(std::int32_t pane);
std::int32_t Win_Mission_PaneStepRows(std::int32_t pane);
// Selects a row of a pane as a click on its cell does.
void Win_Mission_SelectRow(std::int32_t pane, std::int32_t row);
