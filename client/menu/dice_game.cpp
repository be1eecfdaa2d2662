// The dice table (menu 15): two dice thrown each round, 16 outcomes to bet on, the server
// running the rounds (see gamble_windows.h).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/dispatch.h"
#include "client/script/script_host.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs the dice table window, whose rounds are driven by the server. OnFrame polls the phase and
// bet messages, and the registered handlers pass in round results and winner lists. A phase
// message opens betting, closes it or throws the dice. A bet is taken from the player's money at
// once and sent in batches. A round result waits in the window until both dice have come to rest,
// and only then does EndRound show the faces and report the money. The free functions at the end
// reach the window through g_dice, which is null while no window exists.
constexpr std::int32_t kLeaveCode = 3059, kJoinCode = 3039, kBetCode = 3040;
constexpr std::int32_t kPhaseCode = 4042, kBetsCode = 4041, kRoundCode = 4043, kWinnersCode = 4064;
constexpr std::uint32_t kLeftClick = 0x40000u;
constexpr double kPi = 3.1415926535;
// The table the dice roll over, relative to the window.
constexpr float kDiceLeft = 587, kDiceRight = 933, kDiceTop = 97, kDiceBottom = 395;

// Set by the constructor and cleared by the destructor. It doesn't own the window, so test it for
// null before each use.
V38::GM_GambleDie* g_dice = nullptr;

std::int32_t Shape(const char* name) { return Shape_LookupName(name); }

// Despite its name this is sent at both ends of the window's life: OnCreate passes joined 1,
// OnClose passes 0.
void SendLeave(std::uint32_t serial, std::int32_t joined) {
  const std::int32_t payload[2] = {1, joined};
  V38::Gamble_Send(serial, kLeaveCode, payload, sizeof payload);
}

using V38::Gamble_DrawShape;
using V38::Gamble_FillBox;
using V38::Gamble_DrawShadowedChain;

// The mask clears the top bit, so the cast result is not negative and a remainder such as Random()
// % 20 stays within 0 to 19.
std::int32_t Random() { return static_cast<std::int32_t>(Plat_Random() & 0x7FFFFFFF); }

}  // namespace

namespace V38 {

// ---- a die ----

bool GambleDie::Move(bool draw) {
  // Advances the die by one frame and returns true only when a rolling die has slowed to 0.5 or
  // less. A die that isn't rolling returns false, so it never counts as having just stopped. With
  // draw false the path is the same but the picture frame stays, which lets SettleDice run a throw
  // ahead of time.
  if (rolling == 0) return false;
  if (speed <= 0.5f) return true;
  // Friction is a fixed loss of speed per frame, held at zero from below. A die at speed 21 with
  // friction 0.1 needs about 205 frames to reach 0.5; with friction 0 it never slows.
  speed = friction > speed ? 0.0f : speed - friction;
  const double radians = direction * kPi / 180.0;
  x += static_cast<float>(std::cos(radians) * speed);
  // Screen y grows downward, so the sine is negated: directions between 180 and 360 move down. The
  // 0.5 adds half a pixel of downward drift per step.
  y += static_cast<float>(-std::sin(radians) * speed + 0.5);
  // A bounce needs the die to be past the edge and still heading outward. Without the heading
  // test, a die still outside after the turn would flip back every frame, and a throw, which
  // starts above the table's top edge, would bounce before entering. Example: 220 at the bottom
  // edge becomes 140.
  if ((y > kDiceBottom && direction > 180) || (y < kDiceTop && direction < 180)) direction = 360 - direction;
  // The side edges mirror the heading left to right: 140 becomes 40 and 220 becomes 320. This sees
  // the heading already turned by the line above, so in the lower left corner 220 goes to 140 and
  // then 40, straight back.
  if ((x < kDiceLeft && direction > 90 && direction < 270) || (x > kDiceRight && (direction < 90 || direction > 270)))
    direction = direction < 180 ? 180 - direction : 540 - direction;
  if (draw && animate != 0) {
    // The picture changes once every animPeriod + 1 calls and cycles through six frames.
    if (++animStep > animPeriod) {
      animStep = 0;
      frame = (frame + 1) % 6;
    }
  }
  return false;
}

// ---- the window ----

GM_GambleDie::GM_GambleDie() { g_dice = this; }
// The pointer is cleared only if it still names this window, so destroying an old window after a
// new one was made leaves the new one reachable.
GM_GambleDie::~GM_GambleDie() {
  if (g_dice == this) g_dice = nullptr;
}

// Window-relative rectangle of a bet position. Positions 0, 1, 14 and 15 are the large areas; 2 to
// 13 fill a grid of six columns and two rows. Position 9 gives k = 7, so column 1, row 1: x = 111,
// y = 268. There is no range check, so pass 0 to 15.
GM_GambleDie::Area GM_GambleDie::AreaOf(std::int32_t p) {
  switch (p) {
    case 0: return {33, 26, 223, 107};
    case 1: return {260, 26, 223, 107};
    case 14: return {33, 394, 223, 107};
    case 15: return {260, 394, 223, 107};
    default: break;
  }
  const std::int32_t k = p - 2;
  return {36 + 75 * (k % 6), 136 + 132 * (k / 6), 68, 122};
}

// Where the first chip column of a position stands. DrawChips builds upward from here and puts
// further columns to the left, so the large areas have their anchor near the right side.
void GM_GambleDie::AnchorOf(std::int32_t p, std::int32_t* x, std::int32_t* y) {
  switch (p) {
    case 0: *x = 216, *y = 97; return;
    case 1: *x = 449, *y = 97; return;
    case 14: *x = 216, *y = 467; return;
    case 15: *x = 449, *y = 467; return;
    default: break;
  }
  const std::int32_t k = p - 2;
  *x = 83 + 74 * (k % 6);
  *y = 234 + 130 * (k / 6);
}

// Used for the hover tag's text only. The amount won comes from the server's round result and is
// not worked out from these figures.
float GM_GambleDie::Odds(std::int32_t p) {
  if (p <= 1) return 1.5f;
  if (p <= 7) return 3.0f;
  if (p <= 13) return 36.0f;
  return 2.0f;
}

std::int32_t GM_GambleDie::OnCreate() {
  SetSize(1024, 573);
  SetBackground("Shape\\Menu\\V38\\Die\\DieBG.SHP", false);
  SetSize(1024, 573);
  // The stake cells: 100 starts chosen.
  const std::int32_t stakeShape = Shape("Shape\\Menu\\V38\\Die\\DieBGBtnBet1.SHP");
  // Keep this table the same as the one in Stake(): this one is drawn on the cells, that one
  // decides what is bet.
  static constexpr std::int32_t kStakes[3] = {100, 500, 1000};
  for (std::int32_t i = 0; i < 3; ++i) {
    SceneObject* c = AddPictureButton({.x = 230 + 85 * i, .y = 510, .shape = stakeShape, .frames = 2, .soundId = 4});
    stakeCells[i] = c;
    SetOn(c, i == 0);
    // The callbacks outlive this loop, so the index is captured by value. kStakes is static and
    // needs no capture.
    RegisterChild(c, [this, i](std::uint32_t) { return OnStakeClick(i); },
                  [i](SceneObject* e, std::int32_t ev, std::int32_t v) {
                    Gamble_DrawOnOffCell(e, ev, v);
                    char text[16];
                    std::snprintf(text, sizeof text, "%d", kStakes[i]);
                    Menu_DrawText(e, text, 12, 6, 60, 24, 1, 0, 9, 2, 1, 4, 16);
                    return 1;
                  });
  }
  // The dice.
  const char* const kRolling[2] = {"Shape\\Menu\\V38\\Die\\Rolling01\\Rolling10001.SHP",
                                   "Shape\\Menu\\V38\\Die\\Rolling02\\Rolling20001.SHP"};
  const char* const kRollShadow[2] = {"Shape\\Menu\\V38\\Die\\Rolling01\\RollingS10001.SHP",
                                      "Shape\\Menu\\V38\\Die\\Rolling02\\RollingS20001.SHP"};
  const char* const kFaces[2] = {"Shape\\Menu\\V38\\Die\\Stop01\\01.SHP", "Shape\\Menu\\V38\\Die\\Stop02\\01.SHP"};
  const char* const kStopShadow[2] = {"Shape\\Menu\\V38\\Die\\Stop01\\S.SHP", "Shape\\Menu\\V38\\Die\\Stop02\\S.SHP"};
  const float kAt[2][2] = {{703, 303}, {830, 361}};
  // Each throw starts 100 right of and 300 above the die's place in kAt, which puts it above the
  // table's top edge so that it rolls in from outside. The kAt places hold only until the first
  // throw.
  const float kStart[2][2] = {{803, 3}, {930, 61}};
  for (int d = 0; d < 2; ++d) {
    GambleDie& die = dice[d];
    die.x = kAt[d][0];
    die.y = kAt[d][1];
    die.startX = kStart[d][0];
    die.startY = kStart[d][1];
    die.rollShape = Shape(kRolling[d]);
    die.rollShadow = Shape(kRollShadow[d]);
    die.stopFaces = Shape(kFaces[d]);
    die.stopShadow = Shape(kStopShadow[d]);
  }
  // Money panel, exit.
  moneyLabel_ = MenuLabel{};
  moneyLabel_.x = 87, moneyLabel_.y = 515, moneyLabel_.width = 100, moneyLabel_.height = 17;
  moneyLabel_.colour = 9, moneyLabel_.horizontal = 2, moneyLabel_.font = 1;
  exitButton = AddButton({.x = 870, .y = 505, .shape = Shape("Shape\\Menu\\V38\\046_GamebleFruit_Exit.SHP"),
                          .frames = 1, .soundId = 4});
  if (exitButton != nullptr) {
    MenuLabel* caption = AddLabel(exitButton, 20392, 0, 0, 0, 0, 0, 9);
    if (caption != nullptr) caption->FitToShape(exitButton->firstShapeId);
    RegisterChild(exitButton, [this](std::uint32_t) { return CloseHandler(); },
                  DrawHandler(&V38::Gamble_DrawButtonCaption));
  }
  // Hover tag labels.
  for (MenuLabel* l : {&tagHeader_, &tagOdds_, &tagBets_}) {
    *l = MenuLabel{};
    l->width = 400, l->height = 30, l->font = 1, l->horizontal = 0, l->colour = 9;
  }
  tagHeader_.textId = 20135, tagHeader_.colour = 2;
  tagOdds_.textId = 20104;
  tagBets_.textId = 20105;
  // The overlay the hover tag is drawn on, one plane above.
  overlay = Make<GM_Button>();
  overlay->normalSprite = -1;
  overlay->pressedSprite = -1;
  overlay->firstDelay = 30;
  overlay->interval = 3;
  overlay->Attach(this);
  overlay->plane = plane + 1;
  overlay->Show(0, 0);
  // The plus buttons, each over its area.
  for (std::int32_t p = 0; p < kPositions; ++p) {
    const Area a = AreaOf(p);
    std::int32_t bx = a.x + 2, by = a.y + 2;
    // The large areas get a deeper inset for their plus button than the small grid cells.
    if (p == 0 || p == 1 || p == 14 || p == 15) bx = a.x + 5, by = a.y + 15;
    plus[p] = MakeGMButton(this, "Shape\\Menu\\V38\\Die\\Plus.SHP", "Shape\\Menu\\V38\\Die\\Plus1.SHP", 30, 3, bx, by);
    plus[p]->value = p;
    RegisterChildWindow(plus[p], [this, p](std::uint32_t) { return OnPlusButton(p); });
  }
  // List labels.
  listKind_ = MenuLabel{};
  listKind_.font = 1, listKind_.width = 15, listKind_.height = 15, listKind_.colour = 1, listKind_.horizontal = 0;
  listAmount_ = MenuLabel{};
  listAmount_.font = 1, listAmount_.width = 81, listAmount_.height = 15, listAmount_.colour = 65509;
  listAmount_.horizontal = 2;
  // Countdown bar, title, news line.
  countdown.Init("Shape\\Menu\\V38\\Die\\ProgressBG.SHP", 501, 441, "Shape\\Menu\\V38\\Die\\Progress.SHP", 24, 24, 24,
                 24, 457, 20);
  countdown.fromRight = 1;
  countdown.label.colour = 9;
  titleLabel_ = MenuLabel{};
  titleLabel_.textId = 20096, titleLabel_.x = 36, titleLabel_.y = -32, titleLabel_.width = 119;
  titleLabel_.height = 26, titleLabel_.colour = 6;
  news.label = MenuLabel{};
  news.label.textId = 20111, news.label.width = 716, news.label.height = 26, news.label.colour = 65088;
  news.label.font = 1;
  news.SetBox(159, -29, 844, 24);
  news.SetPath(1003, 159, -29, -29, 2.0f);
  news.AddLine(Text_GetName(20111));
  notice.Show(Text_GetName(20133), 600, true);
  // Reports the window as opened. The join message is separate and goes out from the first
  // OnFrame.
  SendLeave(GetRequestSerial(), 1);
  return 1;
}

// Reads the stake from the cell that is switched on, and falls back to 100 when none is.
std::int32_t GM_GambleDie::Stake() const {
  static constexpr std::int32_t kStakes[3] = {100, 500, 1000};
  for (std::int32_t i = 0; i < 3; ++i)
    if (stakeCells[i] != nullptr && IsOn(stakeCells[i])) return kStakes[i];
  return 100;
}

// Switching the chosen cell on and the others off in one pass keeps a single stake chosen. An
// index out of range leaves the choice as it was.
std::int32_t GM_GambleDie::OnStakeClick(std::int32_t cell) {
  if (cell < 0 || cell > 2) return 1;
  for (std::int32_t i = 0; i < 3; ++i)
    if (stakeCells[i] != nullptr) SetOn(stakeCells[i], i == cell);
  return 1;
}

std::int32_t GM_GambleDie::OnPlusButton(std::int32_t position) {
  if (roundState == 2) PlaceBet(position);
  return 1;
}

// Books a bet locally before the server has answered: money, own bet and table total change here,
// and the amount joins the pending batch. Outside the betting phase, at the limit or without
// enough money, nothing changes.
void GM_GambleDie::PlaceBet(std::int32_t position) {
  if (roundState != 2 || position < 0 || position >= kPositions) return;
  if (own[position] >= kMaxBet) return;
  // The stake is cut to the room left under the limit: with 300 left, a stake of 500 bets 300. The
  // test above keeps this unsigned subtraction from wrapping, and the money test below uses the
  // reduced stake.
  const std::uint32_t stake = std::min<std::uint32_t>(static_cast<std::uint32_t>(Stake()), kMaxBet - own[position]);
  const std::uint32_t money = World_GetPlayerMoney();
  if (money < stake) return;
  World_SetPlayerMoney(money - stake);
  // A bet message carries one position, so the batch for the old position must go out before
  // pendingPosition changes. Three bets of 100 on position 4 followed by one on 5, all within one
  // batch interval, send 300 for position 4 here and leave 100 pending for 5.
  if (position != pendingPosition) FlushBet();
  pendingAmount += stake;
  pendingPosition = position;
  own[position] += stake;
  table[position] += stake;
}

// Sends the collected amount as one message and empties the batch. An empty batch sends nothing,
// so this can be called at any time.
void GM_GambleDie::FlushBet() {
  if (pendingAmount == 0) return;
  const std::int32_t payload[3] = {houseId, pendingPosition, static_cast<std::int32_t>(pendingAmount)};
  Gamble_Send(GetRequestSerial(), kBetCode, payload, sizeof payload);
  pendingAmount = 0;
}

// Throws both dice from their start places, down and to the left at 210 to 229 degrees, with a
// speed of 21 to 30.
void GM_GambleDie::StartRoll() {
  for (GambleDie& d : dice) {
    d.direction = static_cast<float>(210 + Random() % 20);
    d.speed = static_cast<float>(21 + Random() % 10);
    d.x = d.startX;
    d.y = d.startY;
    d.rolling = 1;
    d.face = 0;
    // Without friction the dice keep rolling for as long as the server's result takes to arrive.
    // SettleDice sets the friction that ends the roll.
    d.friction = 0;
  }
  stopped[0] = stopped[1] = 0;
}

// Picks the friction for each die so that they come to rest without overlapping. It runs the rest
// of the roll ahead on copies, using the same Move steps the screen will use, so the predicted
// resting places are the ones reached.
void GM_GambleDie::SettleDice() {
  stopped[0] = stopped[1] = 0;
  auto restPoint = [](GambleDie d) {
    // The step limit ends the loop even if a die never slows down. A die that isn't rolling must
    // leave at once, because Move would keep returning false for it.
    for (std::int32_t guard = 0; guard < 100000; ++guard)
      if (d.rolling == 0 || d.Move(false)) break;
    return d;
  };
  const GambleDie saved1 = dice[0], saved2 = dice[1];
  GambleDie one = saved1;
  one.friction = 0.1f;
  const GambleDie rest1 = restPoint(one);
  float friction2 = 0.1f;
  // The second die is tried with friction 0.10, 0.11 and so on up to 0.15 until the resting places
  // are more than 120 pixels apart. If none of the six tries manages that, 0.15 stays.
  for (std::int32_t attempt = 0; attempt < 6; ++attempt) {
    GambleDie two = saved2;
    two.friction = friction2;
    const GambleDie rest2 = restPoint(two);
    const float dx = rest1.x - rest2.x, dy = rest1.y - rest2.y;
    if (std::sqrt(dx * dx + dy * dy) > 120.0f) break;
    if (attempt < 5) friction2 += 0.01f;
  }
  // Only the friction differs from the state before the trial runs, so the dice roll on from where
  // they are on screen without a jump.
  dice[0] = saved1;
  dice[0].friction = 0.1f;
  dice[1] = saved2;
  dice[1].friction = friction2;
}

// Closes a round once its result may be seen: fixes the faces, writes the news lines and hands the
// money and win on to DiceGame_ReportResult.
void GM_GambleDie::EndRound() {
  resultReady = 0;
  // The server counts faces from 1, the shapes from 0, so a 3 becomes face 2. The clamp keeps an
  // unexpected value within the six face shapes.
  dice[0].face = std::clamp(result.die1 - 1, 0, 5);
  dice[1].face = std::clamp(result.die2 - 1, 0, 5);
  dice[0].rolling = dice[1].rolling = 0;
  char faces[256];
  std::snprintf(faces, sizeof faces, "%s:%d,%s:%d", Text_GetName(20116), result.die1, Text_GetName(20117),
                result.die2);
  // Example: 3 and 5 make 8, which adds text 20109 for even and 20106 for over 7. A sum of exactly
  // 7 adds only the odd text, 20108.
  const std::int32_t sum = result.die1 + result.die2;
  std::string line = faces;
  line += ",";
  line += Text_GetName(sum % 2 != 0 ? 20108 : 20109);
  if (sum > 7) line += std::string(",") + Text_GetName(20106);
  if (sum < 7) line += std::string(",") + Text_GetName(20107);
  char text[512];
  Text_FormatSafe(text, sizeof text, Text_GetName(20118), {line.c_str()});
  news.AddLine(text);
  if (result.win > 0) news.AddLine(Gamble_FormatNameAmount(20115, World_GetPlayerName(), result.win).c_str());
  DiceGame_ReportResult(result);
  // Emptied so that OnClose, which reports whatever is held here, doesn't report this round a
  // second time.
  result = DiceRound{};
  news.AddLine(Text_GetName(20112));
}

void GM_GambleDie::OnPhase(std::int32_t kind, std::int32_t total, std::int32_t elapsed) {
  // A new round's bets open while the last throw is still rolling (a slow machine): that round ends
  // now, so its faces, its win and the money are shown before the next throw, not lost to it.
  if (kind != 3 && resultReady != 0) EndRound();
  // Kind 1 opens betting, kind 2 closes it and shows a new countdown, and any other kind throws
  // the dice. PlaceBet accepts bets only in state 2.
  if (kind == 1) {
    roundState = 2;
    countdown.total = total;
    countdown.elapsed = elapsed;
    // Zero elapsed time marks the start of a new round. The bets must be cleared here because
    // OnBets only raises them, so the last round's amounts would otherwise remain. A message from
    // the middle of the betting time keeps them.
    if (elapsed == 0) {
      std::fill(std::begin(own), std::end(own), 0u);
      std::fill(std::begin(table), std::end(table), 0u);
    }
    news.AddLine(Text_GetName(20113));
  } else if (kind == 2) {
    roundState = 3;
    countdown.total = total;
    countdown.elapsed = elapsed;
    news.AddLine(Text_GetName(20125));
  } else {
    roundState = 3;
    StartRoll();
    // The round's result can come in the same frame as the throw, before it: the dice then brake
    // toward it at once, or they would roll on with no friction and the round never end.
    if (resultReady != 0) SettleDice();
    news.AddLine(Text_GetName(20114));
  }
}

void GM_GambleDie::OnBets(const std::uint32_t serverOwn[kPositions], const std::uint32_t serverTable[kPositions]) {
  // Bets the server has not counted yet stay visible: each value only rises.
  for (std::int32_t p = 0; p < kPositions; ++p) {
    // Example: the player has bet 300 here and the server reports 200 so far; 300 stays until the
    // server's figure passes it.
    own[p] = std::max(own[p], serverOwn[p]);
    table[p] = std::max(table[p], serverTable[p]);
  }
}

// Keeps the result and starts the braking. Nothing is shown or paid yet, so the outcome isn't
// given away while the dice roll.
void GM_GambleDie::OnRound(const DiceRound& round) {
  result = round;
  resultReady = 1;
  SettleDice();
}

std::int32_t GM_GambleDie::OnFrame(std::uint32_t flags) {
  // State 0 lasts until the first frame, so the join message is sent once per window.
  if (roundState == 0) {
    roundState = 1;
    Gamble_Send(GetRequestSerial(), kJoinCode, &houseId, sizeof houseId);
  }
  const std::uint8_t* data = nullptr;
  int length = 0;
  // The phase is handled before the bets. If both arrive in one frame at the start of a round, the
  // old amounts are cleared first and the new ones then merged; the other way round, the new ones
  // would be wiped.
  if (Net_PollReply(0, kPhaseCode, &data, &length, 20) == 1 && length == 12 && data != nullptr) {
    std::int32_t v[3];
    std::memcpy(v, data, sizeof v);
    DiceGame_OnPhase(v[0], v[1], v[2]);
  }
  // 128 bytes are two blocks of 16 four-byte amounts, the size DiceGame_OnBets reads without
  // checking.
  if (Net_PollReply(0, kBetsCode, &data, &length, 20) == 1 && length == 128 && data != nullptr) {
    DiceGame_OnBets(data);
  }
  Net_ExpectReply(0, kBetsCode, GetRequestSerial(), 1);
  Net_ExpectReply(0, kPhaseCode, GetRequestSerial(), 1);
  for (std::int32_t d = 0; d < 2; ++d) {
    // The flag stays set once a die has stopped, so the two dice may come to rest in different
    // frames.
    if (dice[d].Move()) stopped[d] = 1;
  }
  if (stopped[0] != 0 && stopped[1] != 0 && resultReady != 0) EndRound();
  countdown.Step();
  news.Update();
  // The hovered bet area, and a click on it.
  hovered = -1;
  if (object() != nullptr) {
    const std::int32_t mx = g_InputState.mouseX - object()->x, my = g_InputState.mouseY - object()->y;
    for (std::int32_t p = 0; p < kPositions; ++p) {
      const Area a = AreaOf(p);
      // The right and lower edges are exclusive. The areas don't overlap, so the first hit is the
      // only one.
      if (mx >= a.x && mx < a.x + a.w && my >= a.y && my < a.y + a.h) {
        hovered = p;
        break;
      }
    }
  }
  if (hovered >= 0 && (flags & kLeftClick) != 0) PlaceBet(hovered);
  // Sends the pending bets every 61st frame, so quick clicks on one position become a single
  // message.
  if (flushCounter < 60) {
    ++flushCounter;
  } else {
    flushCounter = 0;
    FlushBet();
  }
  SetEnabled(true);
  notice.Step((g_InputState.mouse & 3u) != 0);
  return 1;
}

void GM_GambleDie::DrawChips(std::int32_t p) const {
  SceneObject* w = object();
  if (table[p] == 0 || w == nullptr) return;
  const std::int32_t chip = Shape("Shape\\Menu\\V38\\Die\\Money.SHP");
  const std::int32_t bigChip = Shape("Shape\\Menu\\V38\\Die\\Money1.SHP");
  // One chip stands for 1000, rounded up, so a bet of 100 still shows a chip and 1500 shows two.
  std::int32_t count = static_cast<std::int32_t>((table[p] + 999) / 1000);
  const std::int32_t per = (p == 0 || p == 1 || p == 14 || p == 15) ? 80 : 20;
  std::int32_t big = 0;
  // Above the full stack, one big chip replaces a stack's worth of small ones. On a small area
  // 45000 gives 45 chips, drawn as 2 big and 5 small; exactly 20 stay small.
  if (count > per) {
    big = count / per;
    count -= per * big;
  }
  std::int32_t ax = 0, ay = 0;
  AnchorOf(p, &ax, &ay);
  const std::uint32_t flags = p == hovered ? 0x20000000u : 0u;
  const std::uint32_t value = p == hovered ? 6u : 0u;
  // Both loops share j, so the small chips continue the stack on top of the big ones. Slot 23 is
  // in the second column, 45 pixels left and 12 up. Chips beyond the area's full stack are not
  // drawn.
  std::int32_t j = 0;
  // A column holds 20 chips; the four large areas stack up to four columns.
  for (std::int32_t i = 0; i < big && j < per; ++i, ++j)
    Gamble_DrawShape(w, bigChip, ax - 45 * (j / 20), ay + 10 - 4 * (j % 20), flags, value);
  for (std::int32_t i = 0; i < count && j < per; ++i, ++j)
    Gamble_DrawShape(w, chip, ax - 45 * (j / 20), ay + 10 - 4 * (j % 20), flags, value);
}

void GM_GambleDie::DrawTag() const {
  if (hovered < 0 || overlay == nullptr || overlay->object() == nullptr || object() == nullptr) return;
  SceneObject* w = object();
  SceneObject* o = overlay->object();
  const Area a = AreaOf(hovered);
  const std::int32_t tx = a.x + a.w - 10, ty = a.y;
  // Drawn through the window but on the overlay's plane, so that the tag lies above the chips and
  // buttons.
  Gamble_DrawShape(w, Shape("Shape\\Menu\\V38\\Die\\Tag.SHP"), tx, ty, 0x20000000u, 14, o->plane);
  const float odds = Odds(hovered);
  char oddsText[128], betsText[128];
  // Odds with a fraction keep one decimal, as in 1:1.5; whole ones print without it, as in 1:3.
  if (odds != std::floor(odds)) {
    std::snprintf(oddsText, sizeof oddsText, "%s: 1:%.1f", Text_GetName(20104), odds);
  } else {
    std::snprintf(oddsText, sizeof oddsText, "%s: 1:%d", Text_GetName(20104), static_cast<int>(odds));
  }
  std::snprintf(betsText, sizeof betsText, "%s: %u/%u", Text_GetName(20105), own[hovered], table[hovered]);
  // The overlay sits at the window's place, one plane up.
  const bool wide = hovered == 0 || hovered == 1;
  MenuLabel l = tagOdds_;
  if (wide) {
    // The labels are copied because this method is const and the position changes with the hovered
    // area. The header line appears for positions 0 and 1 only and pushes the two lines below it
    // down by 12.
    MenuLabel h = tagHeader_;
    h.x = tx + 10, h.y = ty + 10;
    Gamble_DrawShadowedChain(&h, o);
  }
  l.x = tx + 10, l.y = ty + (wide ? 32 : 20);
  l.DrawText(o, oddsText);
  MenuLabel b = tagBets_;
  b.x = tx + 10, b.y = ty + (wide ? 54 : 42);
  b.DrawText(o, betsText);
}

void GM_GambleDie::DrawBetList() const {
  SceneObject* w = object();
  if (w == nullptr) return;
  const std::int32_t markerBg = Shape("Shape\\Menu\\V38\\Die\\DiceBG.SHP");
  const std::int32_t markers = Shape("Shape\\Menu\\V38\\Die\\Dice01.SHP");
  static constexpr std::int32_t kOrder[kPositions] = {0, 1, 14, 15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  // Zero means the position has no text and is shown by dice markers instead.
  static constexpr std::int32_t kKindText[16] = {20106, 20107, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20108, 20109};
  std::int32_t line = 0;
  for (const std::int32_t p : kOrder) {
    if (own[p] == 0) continue;
    // The line number rises only for positions with a bet, so the list has no gaps.
    const std::int32_t x = 866, y = 30 + 20 * line++;
    Gamble_DrawShape(w, markerBg, x, y);
    if (kKindText[p] != 0) {
      MenuLabel k = listKind_;
      k.x = x, k.y = y;
      k.DrawText(w, Text_GetName(kKindText[p]));
    } else if (p <= 7) {
      if (markers >= 0) Gamble_DrawShape(w, markers + (p - 2), x, y);
    } else if (markers >= 0) {
      // Positions 8 to 13 show the same marker twice, 18 pixels apart: position 10 draws markers +
      // 2 as a pair, where position 4 draws it once.
      Gamble_DrawShape(w, markers + (p - 8), x, y);
      Gamble_DrawShape(w, markers + (p - 8), x + 18, y);
    }
    char amount[16];
    std::snprintf(amount, sizeof amount, "%u", own[p]);
    MenuLabel a = listAmount_;
    a.x = x + 30, a.y = y;
    a.DrawText(w, amount);
  }
}

std::int32_t GM_GambleDie::Draw(std::uint32_t) {
  SceneObject* w = object();
  if (w == nullptr) return 1;
  Gamble_FillBox(w, 498, 7, 509, 560, 0x6339);
  Gamble_FillBox(w, 154, -33, 851, 28, 0x632c);
  Gamble_DrawShape(w, w->firstShapeId, 0, 0);
  Gamble_DrawShape(w, Shape("Shape\\Menu\\V38\\GambleTitle_BG.SHP"), 0, -40);
  MenuLabel::DrawChain(&titleLabel_, w);
  news.Draw(w);
  countdown.Draw(w);
  for (std::int32_t p = 0; p < kPositions; ++p) DrawChips(p);
  Gamble_DrawShape(w, Shape("Shape\\Menu\\V38\\046_GambleFruit.SHP"), 54, 503);
  char money[16];
  std::snprintf(money, sizeof money, "%u", World_GetPlayerMoney());
  moneyLabel_.DrawText(w, money);
  // Shadows first, then the die nearer the top, then the other.
  for (const GambleDie& d : dice) {
    // The frame is added only to a shape that was found. Adding it to a failed lookup of -1 would
    // give the number of some unrelated shape.
    const std::int32_t shadow = d.rolling != 0 ? (d.rollShadow >= 0 ? d.rollShadow + d.frame : -1) : d.stopShadow;
    Gamble_DrawShape(w, shadow, static_cast<std::int32_t>(d.x), static_cast<std::int32_t>(d.y));
  }
  const std::int32_t first = dice[0].y <= dice[1].y ? 0 : 1;
  for (const std::int32_t i : {first, 1 - first}) {
    const GambleDie& d = dice[i];
    const std::int32_t shape = d.rolling != 0 ? (d.rollShape >= 0 ? d.rollShape + d.frame : -1)
                                              : (d.stopFaces >= 0 ? d.stopFaces + d.face : -1);
    Gamble_DrawShape(w, shape, static_cast<std::int32_t>(d.x), static_cast<std::int32_t>(d.y));
  }
  const std::int32_t plusBg = Shape("Shape\\Menu\\V38\\Die\\PlusBG.SHP");
  for (const GM_Button* b : plus)
    if (b != nullptr && b->object() != nullptr)
      Gamble_DrawShape(w, plusBg, b->object()->x - w->x, b->object()->y - w->y, 0x20000000u, 4);
  DrawTag();
  DrawBetList();
  return 1;
}

// If the window closes while the dice still roll, the waiting result is reported here, so its
// money and win still reach the player. The shop entrance is then opened again.
std::int32_t GM_GambleDie::OnClose() {
  DiceGame_ReportResult(result);
  result = DiceRound{};
  SendLeave(GetRequestSerial(), 0);
  Menu_Open(MenuId_ShopEntrance, nullptr);
  return 1;
}

}  // namespace V38

// ---- registry and messages ----

void* Menu_OpenGambleDie(void* servicePair) { return V38::Gamble_OpenWindow<V38::GM_GambleDie>(servicePair); }

void Menu_CloseGambleDie(void* window) { Menu_CloseV38Window(window); }

V38::GM_GambleDie* DiceGame_Window() { return g_dice; }

// Applies a round's outcome outside the window. The money is a new balance that replaces the old
// one, not an amount to add, and moneyFlag tells whether it is present, since 0 can be a real
// balance.
void DiceGame_ReportResult(const DiceRound& round) {
  if (round.moneyFlag != 0) World_SetPlayerMoney(static_cast<std::uint32_t>(round.money));
  char text[512];
  if (round.second != 0) {
    Text_FormatSafe(text, sizeof text, Text_GetName(20136), {round.second});
    Win_Chat_ShowSystemMessage(text);
  }
  if (round.win != 0)
    Win_Chat_ShowSystemMessage(V38::Gamble_FormatNameAmount(20115, World_GetPlayerName(), round.win).c_str());
}

// Accepts only a payload of the exact record size. With no window open there is no roll to wait
// for, so the result is reported at once.
int DiceGame_OnResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (length != static_cast<int>(sizeof(DiceRound)) || payload == nullptr) return 0;
  DiceRound round;
  std::memcpy(&round, payload, sizeof round);
  if (g_dice != nullptr) {
    g_dice->OnRound(round);
  } else {
    DiceGame_ReportResult(round);
  }
  return 1;
}

// Reads three entries of 23 bytes, 69 in all, the length DiceGame_OnWinners checks. The name takes
// the first 15 bytes and the amount the next 4; the rest isn't read here.
void GambleNews_AddWinners(V38::GambleNewsLine& news, const std::uint8_t* entries) {
  const char* own = World_GetPlayerName();
  for (int e = 0; e < 3; ++e) {
    const std::uint8_t* entry = entries + 23 * e;
    // The name field may fill all 15 bytes without a terminator.
    char name[16] = {};
    std::size_t n = 0;
    while (n < 15 && entry[n] != 0) ++n;
    n = Text_Big5Prefix(reinterpret_cast<const char*>(entry), n);
    std::memcpy(name, entry, n);
    // Empty entries are skipped, and so is the player's own name, because EndRound adds the
    // player's own dice win to the news itself.
    if (name[0] == 0 || (own != nullptr && std::strcmp(name, own) == 0)) continue;
    std::int32_t amount = 0;
    // Copied byte by byte because offset 15 is not aligned for a four-byte integer.
    std::memcpy(&amount, entry + 15, sizeof amount);
    news.QueueLine(V38::Gamble_FormatNameAmount(20115, name, static_cast<std::uint32_t>(amount)).c_str());
  }
}

// The same winners message serves both gambling windows. The dice window has precedence, then the
// fruit window; with neither open the list is dropped but still counts as handled.
int DiceGame_OnWinners(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (length != 69 || payload == nullptr) return 0;
  if (g_dice != nullptr) {
    GambleNews_AddWinners(g_dice->news, payload);
  } else if (V38::GambleFruit* fruit = FruitGame_Window()) {
    GambleNews_AddWinners(fruit->news, payload);
  }
  return 1;
}

void DiceGame_RegisterHandlers() {
  Menu_SetWindowFunctions(MenuId_DiceGame, &Menu_OpenGambleDie, &Menu_CloseGambleDie);
  // Phase and bet messages go to the reply slot that OnFrame polls, while results and winners call
  // their handlers directly, so those two are also dealt with when no dice window is open.
  Net_RegisterHandler(kPhaseCode, kNetReplySlot, 1);
  Net_RegisterHandler(kRoundCode, &DiceGame_OnResult, 1);
  Net_RegisterHandler(kBetsCode, kNetReplySlot, 1);
  Net_RegisterHandler(kWinnersCode, &DiceGame_OnWinners, 1);
}

void DiceGame_OnPhase(std::int32_t kind, std::int32_t total, std::int32_t elapsed) {
  if (g_dice != nullptr) g_dice->OnPhase(kind, total, elapsed);
}

// The block holds the player's 16 amounts followed by the table's 16. Its length must be checked
// by the caller, as OnFrame does.
void DiceGame_OnBets(const std::uint8_t* block) {
  if (g_dice == nullptr || block == nullptr) return;
  std::uint32_t own[V38::GM_GambleDie::kPositions], table[V38::GM_GambleDie::kPositions];
  std::memcpy(own, block, sizeof own);
  std::memcpy(table, block + sizeof own, sizeof table);
  g_dice->OnBets(own, table);
}
