#pragma once
// Synthesis at a crafting NPC: the synthesis window (menu 44), where a learned recipe of the
// synthesis table (codes 1..640) is applied, and the synthesis picker beside it (menus 45 and
// 46, the same window under two ids), which lists the learned recipes by tab and category.
//
// A make recipe (type bit 0x20) makes its result from the ingredients; an item recipe works on
// one chosen item of the bag (the candidate list). The picker's second tab shows the window's
// option panel: two charms that raise the rate, and an automatic repeat that keeps synthesising
// until the chosen item reaches a target enhancement level. The request is 3142; the outcome
// arrives as a property update of the own character, which calls `Win_Synthesis_Refresh`.
//
// The learned recipes are the 80-byte bit set of the own character (4123 brings it whole, 4124
// one newly learned recipe). Main thread only.

#include <cstdint>

#include "client/windows/trade/trade_kit.h"

struct CarriedItem;
struct CompositeRecord;
struct MessageHeader;
struct SceneObject;

inline constexpr std::int32_t MenuId_Synthesis = 44, MenuId_SynthesisPickerA = 45, MenuId_SynthesisPickerB = 46;
inline constexpr std::int32_t kMsgSynthesis = 3142, kMsgLearnedRecipes = 4123, kMsgCraftNotice = 4124;
inline constexpr std::int32_t kSynthesisRecipes = 640;

#pragma pack(push, 1)
struct MsgSynthesisRecord {  // 3142
  std::uint32_t talkObject;
  std::uint32_t recipe;
  std::int32_t amount;
  std::uint8_t itemUid[8];
  std::uint16_t charmASlot;  // bag slot + 1; 0 none
  std::uint16_t zeroA;
  std::uint16_t charmBSlot;
  std::uint16_t zeroB;
};
#pragma pack(pop)
static_assert(sizeof(MsgSynthesisRecord) == 28);

// The close callback a picker's opener gives it: called with its argument when the picker's
// close button is pressed.
using SynthesisPickerClose = TradeSideRequest;

// ---- the window ----
// The talk object becomes `npc`, the picker (menu 45) opens with `Win_Synthesis_Close` as its
// close callback, then the window (menu 44).
void Win_Synthesis_OpenFor(std::int32_t npc);
void* Win_Synthesis_Open(void* argument);
// Back to the shop entrance; the window closes.
void Win_Synthesis_Close(std::int32_t argument);
// Shows recipe `code` in the open window; nothing when it is not open or the code is outside
// 1..640 or has no record.
void Win_Synthesis_ApplyRecipe(std::int32_t code);
void Win_Synthesis_ClearSelection();
// After a synthesis outcome: the pending recipe is shown again (and the automatic repeat goes on
// or off).
void Win_Synthesis_Refresh();
// How many times the bag makes recipe `code`; -1 without its record.
std::int32_t Win_Synthesis_MaxTimes(std::int32_t code);
// Whether bag item `item` is a candidate of item recipe `recipe`.
bool Win_Synthesis_IsCandidate(const CompositeRecord& recipe, std::int32_t code, const CarriedItem& item);
// The text that shows an option value (a charm's name text, 21483 for none).
std::int32_t Win_Synthesis_CharmNameId(std::int32_t value);
// The OK press (also the automatic press): checks, sends 3142 and empties the window; true when
// sent.
bool Win_Synthesis_Confirm();

// The option words (kept while the window is closed, see the window's file).
struct SynthesisOptions {
  std::int32_t value[5] = {};  // lists A..E: charm A, charm B, repeat mode, item level, target level
  std::int32_t index[5] = {};
  std::uint32_t panelFlags = 0;  // bit 0: the picker's second tab is shown
  bool autoRepeat = false;
  std::int32_t pendingRecipe = 0;
  std::int32_t pendingScroll = 0;
  std::int32_t lastRow = -1;
  std::int32_t chosenSlot = -1;  // bag slot of the chosen item, -1 none
};
SynthesisOptions& Win_Synthesis_Options();
// Test views of the open window: recipe, amount text, maximum, candidate rows, selected bag slot.
std::int32_t Win_Synthesis_ShownRecipe();
const char* Win_Synthesis_AmountText();
std::int32_t Win_Synthesis_Maximum();
std::int32_t Win_Synthesis_CandidateCount();
std::int32_t Win_Synthesis_SelectedSlot();
// Chooses option `entry` of list 0..4 (A..E) as a press on the entry does.
void Win_Synthesis_ChooseOption(std::int32_t list, std::int32_t entry);
// Chooses candidate row `row` as a click does.
void Win_Synthesis_ChooseRow(std::int32_t row);

// ---- the picker ----
void* Win_SynthesisPicker_Open(void* argument);
void Win_SynthesisPicker_Close(void* picker);
void Win_SynthesisPicker_SwitchTab(std::int32_t tab);
// The learned recipes of `filter` 0..6 in increasing code (at most 640); the count.
std::int32_t Win_SynthesisPicker_FillList(std::int32_t filter, std::int32_t* codes, std::int32_t capacity);
// The open picker's shown recipe codes (tests); the count.
std::int32_t Win_SynthesisPicker_ShownRecipes(std::int32_t* codes, std::int32_t capacity);

// ---- handlers ----
int Msg_OnCraftSlots(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnCraftNotice(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

void Win_Synthesis_RegisterWindows();
// A fresh run's options.
void Win_Synthesis_ResetState();
