#pragma once
// The assistant window's controls and what they write: the settings record's fields behind the
// check boxes, value selectors and number edits, the name lists, the buy and sell lists, the
// layout controls of the five pages and the save button. Every edit changes the one settings
// record (settings.h) or the trade lists (trade_lists.h) at once; only the save writes the disk.
//
// The functions below are what the window's controls call, so a test drives a control by calling
// them with the same arguments the control would. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

struct SceneObject;
struct LayoutControl;

inline constexpr std::int32_t MenuId_Assistant = 55;
inline constexpr std::int32_t kMsgAskFriendList = 3069;
// Ids the window's buttons write into the pressed word.
enum : std::int32_t {
  kAssistCloseId = 4,
  kAssistHuntPointId = 1001,
  kAssistAddBossId = 1011,
  kAssistRemoveBossId = 1012,
  kAssistAddNearbyId = 1013,
  kAssistRefreshNearbyId = 1014,
  kAssistSearchId = 3011,
  kAssistSellMode0Id = 3020,  // 3020..3022: the sell entry's mode 0, 1, 2
  kAssistAddInviteId = 5001,
  kAssistRemoveInviteId = 5002,
  kAssistAddFriendId = 5003,
  kAssistAskFriendsId = 5004,
  kAssistSaveId = 6005,
  kAssistSoldierFilterId = 6006,
};
// Edit ids.
enum : std::int32_t {
  kAssistNameEdit = 1,
  kAssistBagReserveEdit = 2,
  kAssistKeepCountEdit = 3,
  kAssistSearchEdit = 4,
  kAssistValue67Edit = 5,
  kAssistFirstThresholdEdit = 6,  // 6..13
  kAssistInviteNameEdit = 14,
  kAssistValue1258Edit = 15,
  kAssistWantedLineEdit = 16,
};

// ---- value selectors ----
// The field "offset" of page 3's sell-filter selector: the page's filter, not a settings field.
inline constexpr std::size_t kAssistSellFilterField = static_cast<std::size_t>(-1);
// Choices of a kind (0 for an unknown kind).
std::int32_t Win_Assistant_SelectorChoices(std::int32_t kind);
// Stores choice `row` of `kind` into the field at `offset` of the settings record (kind 11 also
// refills the sell list with that filter). Rows outside the kind's choices change nothing.
void Win_Assistant_SelectorStore(std::int32_t kind, std::size_t offset, std::int32_t row);
// What the selector shows for the field at `offset` now (Big5).
std::string Win_Assistant_SelectorText(std::int32_t kind, std::size_t offset);
// The text a row shows: the value that row would store, shown as the kind shows it.
std::string Win_Assistant_SelectorRowText(std::int32_t kind, std::size_t offset, std::int32_t row);

// ---- check boxes ----
void Win_Assistant_ToggleBit(std::size_t offset, std::uint32_t bit);
bool Win_Assistant_BitSet(std::size_t offset, std::uint32_t bit);

// ---- name lists ----
// 1 when the name took the first empty place; 0 for an empty text, a full list, or a name
// already listed (the last shows text 20957).
std::int32_t Win_Assistant_AddNameToList(const char* text);
std::int32_t Win_Assistant_AddInviteName(const char* text);
// Removes place n (later places move up; the last place's first byte becomes 0). Nothing for
// a place outside the list.
void Win_Assistant_RemoveBossName(std::int32_t n);
void Win_Assistant_RemoveInviteName(std::int32_t n);

// ---- number edits ----
// The write-back of a number edit (its id, its text): the field takes the typed number bounded
// to the field's maximum, and the text is rewritten to the stored number when it showed more.
// The keep count goes to the selected buy entry (`buyPlace`, 0 none: the text is emptied).
// Answers whether a field changed.
bool Win_Assistant_WriteBackEdit(std::int32_t page, std::int32_t editId, char* text, std::size_t size,
                                 std::int32_t buyPlace);

// ---- trade lists (page 3) ----
// The places of the buy list shown (valid entries, in order), and of the sell list under a
// filter (0 all, 1..3 mode 0..2, 4 in the bag, 5 name contains `search`).
std::int32_t Win_Assistant_BuyRows(std::int32_t* places, std::int32_t capacity);
std::int32_t Win_Assistant_SellRows(std::int32_t filter, const char* search, std::int32_t* places,
                                    std::int32_t capacity);
// A click on a sell row with `search` in the search box: a number (not 0 in its low 16 bits)
// becomes the entry's value2, exactly "0" clears it, anything else leaves it.
void Win_Assistant_SellRowClicked(std::int32_t place, const char* search);
// A mode button: the sell entry at `place` takes mode 0, 1 or 2.
void Win_Assistant_SetSellMode(std::int32_t place, std::int32_t mode);

// ---- the window ----
// Sends MsgAskFriendList (the player's own id).
void Win_Assistant_AskFriendList();
// The save button: writes the own profile and shows the result as a system line (success or a
// failure); answers whether the profile was written.
bool Win_Assistant_Save();
// The page number shown (0 while menu 55 is closed), and a page switch as a tab click does it.
std::int32_t Win_Assistant_PageNumber();
void Win_Assistant_ShowPage(std::int32_t page);
// Builds one page on the main window (the tabs call them); null when it could not be made.
SceneObject* Win_Assistant_BuildPage1(SceneObject* main);
SceneObject* Win_Assistant_BuildPage2(SceneObject* main);
SceneObject* Win_Assistant_BuildPage3(SceneObject* main);
SceneObject* Win_Assistant_BuildPage4(SceneObject* main);
SceneObject* Win_Assistant_BuildPage5(SceneObject* main);

// ---- layout controls ----
// Shows the settings field of a layout control of `page` (1..5), as its create callback does,
// and stores the control's state into it, as its click callback does. Ids the page does not
// know are ignored (false).
bool Win_Assistant_ShowLayoutControl(std::int32_t page, LayoutControl* control);
bool Win_Assistant_StoreLayoutControl(std::int32_t page, LayoutControl* control);
