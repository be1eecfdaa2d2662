#pragma once
// The incarnation cards: the player's card collection (one byte per card in the own character
// record), the current incarnation, the window state the four pages of menu 109 share, the
// bonus lines of cards and groups, and the card messages with their handlers:
//   - 3314 `MsgIncarnationRequest` (22 bytes): the option form (check box 12) or the transform
//     form (a jade turns the player into the selected card);
//   - 3317 `MsgCardRefine` (22 bytes) -> 3318 `MsgCardRefined` (u32 npc id of the refined card);
//   - 3319 `MsgCardSwap` (20 bytes) -> 3322 `MsgCardSwapResult` (npc id at 0, result form at 8);
//   - 3321 `MsgCardApply` (8 bytes) -> 3320 `MsgCardApplyResult` (npc id of the card applied).
// The handlers only change `IncarnationState` (they run whether or not the window is open);
// messages shorter than what they read are dropped with a line. The refine and swap logs are
// "#"-separated texts of at most kIncarnationLogBytes - 1 bytes: appending past that drops the
// oldest lines first. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/net/message.h"

struct CardCollectionRecord;
struct SceneObject;

inline constexpr std::int32_t MenuId_IncarnationCards = 109;
inline constexpr std::int32_t kMsgIncarnationRequest = 3314, kMsgCardRefine = 3317, kMsgCardRefined = 3318,
                              kMsgCardSwap = 3319, kMsgCardApplyResult = 3320, kMsgCardApply = 3321,
                              kMsgCardSwapResult = 3322;
inline constexpr std::int32_t kIncarnationJade = 15492, kCardMaterialFirst = 15600, kCardSwapItem = 15606;
inline constexpr std::int32_t kCardSwapNeed = 10, kCardRefineNeed = 10;
inline constexpr std::int32_t kCardRefineResults = 200;
inline constexpr std::size_t kIncarnationLogBytes = 12048;
inline constexpr std::int32_t kCardCodes = 1500;

struct IncarnationState {
  std::int32_t page = 0;          // 0 collection, 1 groups, 2 refine, 3 soul swap
  std::int32_t rankFilter = 1;    // 1 all, 2..6 rank 0..4
  std::int32_t selected = -1;     // card index (code - 1), -1 none; also a group or result slot
  std::int32_t groupFilter = 1;   // 1 all, 2 complete, 3 not complete
  std::int32_t materialKind = 1;  // 1..5
  std::int32_t rulesOpen = -1;    // -1 closed, 1 open
  std::int32_t listed = 0, owned = 0;                  // collection page
  std::int32_t groupsListed = 0, groupsComplete = 0;   // group page
  std::array<std::uint32_t, kCardRefineResults> results{};  // npc ids, 0 = empty
  std::int32_t resultCount = 0;
  std::string refineLog, swapLog;
  bool logChanged = false;
  std::uint32_t lastDrawn = 0;    // npc id of the last soul-swap result
  bool autoRefine = false;
  std::uint32_t nextAutoRefine = 0, refineSwitchThrottle = 0, swapThrottle = 0;
  bool rankFilterChanged = false, groupFilterChanged = false;
};
// The one state of the run (kept while the window is closed).
IncarnationState& Win_Incarnation_State();
// Back to the values of a fresh run.
void Win_Incarnation_ResetState();

// ---- the own character's cards ----
// The 1500 collection bytes of the own character (null without a game state).
const std::uint8_t* Win_Incarnation_OwnedBytes();
// The collection byte of card code 1..1500 (0 outside or without a record).
std::int32_t Win_Incarnation_OwnedFlag(std::int32_t code);
// The card record of the current incarnation (null without a card table).
const CardCollectionRecord* Win_Incarnation_CurrentCard();
// Whether the player has a current incarnation, and of quality 3 (purple) or better.
bool Win_Incarnation_HasIncarnation();
bool Win_Incarnation_PurpleOrBetter();
// The card that shows npc id `npcId` (null when no card has it).
const CardCollectionRecord* Win_Incarnation_CardOfNpc(std::uint32_t npcId);
// The card's name ("" without a record or text).
const char* Win_Incarnation_CardName(const CardCollectionRecord* card);

// ---- bonus lines ----
// Appends one labelled value (flag bit 0 line break, bit 1 no sign, bit 31 percent; see
// bonus_lines.h): a negative value shows as "@2(" + text 5005299 + its absolute value + ")" or
// "%)".
void Win_Incarnation_AppendValue(std::int32_t value, std::int32_t label1, std::int32_t label2, std::int32_t label3,
                                 std::string& text, std::uint32_t flags);
// Appends the line of one bonus pair (kind taken modulo 256); compare 1 adds the comparison
// with the current incarnation for the selected card (`Win_Incarnation_State().selected`).
void Win_Incarnation_AppendBonusLine(std::string& text, std::int32_t kind, std::int32_t value, std::int32_t compare);
// The material item of a card rank in the swap result text: rank 0..6 -> 15600..15606, else 0.
std::int32_t Win_Incarnation_MaterialOfRank(std::int32_t rank);

// ---- the preview figure ----
// The shape files of a card's standing figure, in drawing order, from the character record of
// its npc id: the body number B is the record's `wid` (the npc id when that is 0); the body's
// extra layers w001, w010001 and w0010001 that exist; nothing more when "w01\w0001" of the body
// is missing; a card that shows the horse (and whose character has one) draws the shield (when
// shown and held), the horse and the body in the pose of the weapon's `wait_type` (0 -> 2,
// 1 -> 1, 2 -> 3, 3 -> 4, other kinds 1) with the weapon when shown and held; a rider without a
// shown weapon stands in pose 1 without one; otherwise the body alone. An item's shape number
// is its `wid`, or its code when that is 0. `exists` says whether a shape file is known (null:
// the shape table). Empty for a null card.
std::vector<std::string> Win_Incarnation_PreviewParts(const CardCollectionRecord* card,
                                                      bool (*exists)(const char* name) = nullptr);

// ---- logs ----
// Appends to a log, dropping its oldest "#"-separated lines while the result would not fit in
// kIncarnationLogBytes - 1 bytes (a single line longer than that is cut on a Big5 boundary).
void Win_Incarnation_AppendLog(std::string& log, const std::string& text);
// The number of lines of a "#"-separated log (0 for an empty one).
std::int32_t Win_Incarnation_LogLines(const std::string& log);
// The refine log rebuilt from the result list.
void Win_Incarnation_RebuildRefineLog();
// A swap-page line: to the chat as a system message and appended to the swap log after a "#".
void Win_Incarnation_SwapLine(const char* line);
// Empties the refine results, both logs and (when `drawnToo`) the last drawn card.
void Win_Incarnation_ClearResults(bool drawnToo);

// ---- requests ----
std::array<std::uint8_t, 22> Win_Incarnation_EncodeOption(std::uint32_t charId, bool on);
std::array<std::uint8_t, 22> Win_Incarnation_EncodeTransform(std::int32_t cardIndex, std::uint32_t charId,
                                                             const std::uint8_t* itemUid, std::uint32_t bagSlot);
std::array<std::uint8_t, 22> Win_Incarnation_EncodeRefine(std::uint32_t charId, std::int32_t count,
                                                          std::int32_t kind, const std::uint8_t* itemUid,
                                                          std::uint32_t bagSlot);
std::array<std::uint8_t, 20> Win_Incarnation_EncodeSwap(std::uint32_t charId, std::int32_t count,
                                                        const std::uint8_t* itemUid, std::uint32_t bagSlot);
std::array<std::uint8_t, 8> Win_Incarnation_EncodeApply(std::uint32_t charId, std::uint32_t npcId);
// Senders on the own character and bag (nothing without a player).
void Win_Incarnation_SendOption(bool on);
// The transform of the selected card with the bag's jade; false (nothing sent) without one.
bool Win_Incarnation_SendTransform();
// The refine of the material kind's bag slot with the count held.
void Win_Incarnation_SendRefine(std::int32_t kind);
// The soul swap, only while the bag holds at least 10 of item 15606; false when not sent.
bool Win_Incarnation_SendSwap();
void Win_Incarnation_SendApply();

// ---- handlers (registered at boot) ----
int Win_Incarnation_OnRefineResult(const std::uint8_t* payload, int length, int connection, const MessageHeader* h);
int Win_Incarnation_OnApplyResult(const std::uint8_t* payload, int length, int connection, const MessageHeader* h);
int Win_Incarnation_OnSwapResult(const std::uint8_t* payload, int length, int connection, const MessageHeader* h);

// ---- the window (incarnation_window.cpp) ----
// Open function of menu 109: the current page at (45, 45), or at the place a page switch
// passed; null for a page outside 0..3.
void* Win_Incarnation_Open(void* point);
// The button callbacks of the four pages (the close button and the tabs of every page use the
// collection page's): a click stores the id as the window's pressed word, except on the picker
// buttons (15 on the collection page, 16 on the group and refine pages), which open their choice
// list at once; a second-button click stores the id and sets the page's right-click flag; the
// draw pass draws the caption. The page is found from the button's parent window.
void Win_Incarnation_CollectionButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id);
void Win_Incarnation_GroupButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id);
void Win_Incarnation_RefineButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id);
void Win_Incarnation_SwapButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id);
// The right-click flag of the open page (set by a second-button click on one of its buttons,
// cleared by its pressed words 15, 16 and 21); -1 without an open page.
std::int32_t Win_Incarnation_RightClickFlag();
// Registers menu 109 (client start-up).
void Win_Incarnation_RegisterWindows();
// One auto-refine step of the refine page (the draw pass of its buttons 19 and 20 calls it):
// once per second while the switch is on, a refine of the material kind, or the switch off with
// text 5005433 in the log when fewer than 10 are held.
void Win_Incarnation_AutoRefineTick();
// The rules popup: opened with a body text (null owner or text: null); title by text id; the
// open-state word (-1 closed, 1 open; set != 0 stores value).
void* Win_RulesPopup_Open(void* owner, const char* text);
void Win_RulesPopup_SetTitle(std::int32_t textId);
std::int32_t Win_RulesPopup_OpenState(std::int32_t value, std::int32_t set);
