#pragma once
// The item mall's card draw (its tab 0): two draw pools, each showing three featured cards, from
// which the player draws one or ten cards by spending ticket items (15607 for pool 1, 15608 for
// pool 2) after a yes/no confirmation (3315), and the result panel that reveals the cards the
// server drew (3316) with an animation and can send the same request again. Requests are at
// least two seconds apart (text 5005354 otherwise). The kept request, the next allowed request
// time and the last result outlive the mall window.
//
// The mall window (mall_window.cpp) owns the panels' buttons and calls the drawing and the
// presses below while its tab 0 is shown; which panel shows is the draw state's view.
// Main thread only.

#include <cstddef>
#include <cstdint>

struct MessageHeader;
struct SceneObject;

inline constexpr std::int32_t kMsgMallDraw = 3315, kMsgMallDrawResult = 3316;
inline constexpr std::int32_t kMallDrawTicket1 = 15607, kMallDrawTicket2 = 15608;
inline constexpr std::int32_t kMallDrawGapMs = 2000, kMallDrawMaxCards = 10, kMallDrawProgressFull = 1250;
// The panels' buttons: the rules of pool 1 and 2, draw one / ten of pool 1, of pool 2, the
// result panel's repeat and back.
enum : std::int32_t {
  kMallDrawRules1 = 51, kMallDrawRules2 = 52, kMallDrawOne1 = 53, kMallDrawTen1 = 54, kMallDrawOne2 = 55,
  kMallDrawTen2 = 56, kMallDrawRepeat = 57, kMallDrawBack = 2,
};

#pragma pack(push, 1)
struct MsgMallDrawRequest {
  std::uint16_t pool;      // 1 or 2
  std::uint32_t charId;
  std::uint16_t reserved;  // 0
  std::uint16_t tickets;
  std::uint16_t ticketItem;
  std::uint32_t itemIdLow, itemIdHigh;
  std::uint32_t bagSlot;
};
#pragma pack(pop)
static_assert(sizeof(MsgMallDrawRequest) == 24 && offsetof(MsgMallDrawRequest, tickets) == 8 &&
              offsetof(MsgMallDrawRequest, itemIdLow) == 12 && offsetof(MsgMallDrawRequest, bagSlot) == 20);

// The decoded 3316: the card ids up to the first 0 (at most 10) and every card's result value
// (0 drawn dark, 1 normal, other values without a face in the several-card reveal).
struct MallDrawResult {
  std::uint32_t cards[kMallDrawMaxCards] = {};
  std::uint32_t values[kMallDrawMaxCards] = {};
  std::int32_t count = 0;
};
// False (nothing written) for a payload shorter than 80 bytes.
bool Win_MallDraw_DecodeResult(const std::uint8_t* payload, std::int32_t length, MallDrawResult* out);
// "你抽中:" then "<name>*1," for each card id until the first 0 (the name of the card whose
// npc id is the id); answers the number of names. Always terminated, cut on a character boundary.
std::int32_t Win_MallDraw_ResultLine(const MallDrawResult& result, char* out, std::size_t size);

// A draw button (53..56): 0 when the confirmation opened, else the refusal text shown
// (5005354 too early, 24484 pool 1 without enough tickets, 5005363 pool 2).
std::int32_t Win_MallDraw_Prepare(std::int32_t button);
// The confirmation's answer: yes sends the kept request.
void Win_MallDraw_OnConfirm(void* context, std::int32_t button);
// The repeat button: sends the kept request again (0), or 5005354 when too early.
std::int32_t Win_MallDraw_Repeat();
// The rules buttons (51, 52): the rules popup with the pool's title and text, unless it is open.
void Win_MallDraw_ShowRules(std::int32_t button);
const MsgMallDrawRequest& Win_MallDraw_Request();
const MallDrawResult& Win_MallDraw_Result();
// The text id of the repeat button's label (5005359 one draw, 5005361 ten).
std::int32_t Win_MallDraw_RepeatLabel();

// Which panel tab 0 shows: 0 the pools, 1 the result.
std::int32_t Win_MallDraw_View();
void Win_MallDraw_SetView(std::int32_t view);
// Animation phase (0 none, 1 flash, 2 card backs, 3 reveal) and frame counter.
std::int32_t Win_MallDraw_Phase();
std::int32_t Win_MallDraw_Frame();

// The panels' drawing on the mall window (positions relative to it).
void Win_MallDraw_DrawPools(SceneObject* mall);
void Win_MallDraw_DrawResult(SceneObject* mall);

// 3316's handler (registered at boot): keeps the result, shows the line, turns the mall to the
// result panel and starts the animation; a short payload is dropped with a log line.
int MsgMallDrawResult(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// Back to the start of a run (tests).
void Win_MallDraw_ResetState();
