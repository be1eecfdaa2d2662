#pragma once
// The gambling house's two games, both played against the game server: the dice table (menu 15)
// and the fruit slot machine (menu 14) with its double-up. The shop entrance opens them with a
// pointer to its service pair {service type, shop code}; the shop code is the house id every
// request carries. The server decides every outcome; the windows show it and keep the player's
// purse in step. Main thread only.

#include <cstdint>

#include "client/menu/gamble_parts.h"
#include "client/net/message.h"

inline constexpr std::int32_t MenuId_FruitGame = 14;
inline constexpr std::int32_t MenuId_DiceGame = 15;
inline constexpr std::int32_t MenuId_ShopEntrance = 16;

// ---- dice game ----

#pragma pack(push, 1)
struct DiceRound {  // message 4043
  std::int32_t die1, die2;
  std::uint32_t win;
  std::int32_t second, moneyFlag, money;
};
#pragma pack(pop)
static_assert(sizeof(DiceRound) == 24);

namespace V38 {

// One die rolling over the table (positions relative to the window).
struct GambleDie {
  float startX = 0, startY = 0;
  float x = 0, y = 0;
  float direction = 0, speed = 0, friction = 0;
  std::int32_t rolling = 0, face = 0, animStep = 0, animPeriod = 2, animate = 1;
  std::int32_t rollShape = -1, rollShadow = -1, stopFaces = -1, stopShadow = -1;
  std::int32_t frame = 0;  // 0..5 of the rolling sequence

  // One frame of motion; true when the die has come to rest (speed 0.5 or less).
  bool Move(bool draw = true);
};

class GM_GambleDie : public MenuMsgMapping {
 public:
  static constexpr std::int32_t kPositions = 16;
  static constexpr std::uint32_t kMaxBet = 20000;

  GM_GambleDie();
  ~GM_GambleDie() override;
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnClose() override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  std::int32_t OnStakeClick(std::int32_t cell);
  std::int32_t OnPlusButton(std::int32_t position);
  void PlaceBet(std::int32_t position);
  void FlushBet();
  void StartRoll();
  void SettleDice();
  void EndRound();
  void OnPhase(std::int32_t kind, std::int32_t total, std::int32_t elapsed);
  void OnBets(const std::uint32_t own[kPositions], const std::uint32_t table[kPositions]);
  void OnRound(const DiceRound& round);
  std::int32_t Stake() const;

  std::int32_t houseId = 0;
  std::int32_t roundState = 0;  // 0 not joined, 1 joined, 2 betting open, 3 closed or thrown
  std::int32_t pendingPosition = 0;
  std::uint32_t pendingAmount = 0;
  std::int32_t flushCounter = 0;
  std::int32_t hovered = -1;
  std::uint32_t own[kPositions] = {};
  std::uint32_t table[kPositions] = {};
  DiceRound result{};
  std::int32_t resultReady = 0;
  GambleDie dice[2];
  std::int32_t stopped[2] = {};
  GambleNewsLine news;
  GambleCountdownBar countdown;
  GambleNotice notice;
  SceneObject* stakeCells[3] = {};
  GM_Button* plus[kPositions] = {};
  GM_Button* overlay = nullptr;
  SceneObject* exitButton = nullptr;

  struct Area {
    std::int32_t x, y, w, h;
  };
  static Area AreaOf(std::int32_t position);
  static void AnchorOf(std::int32_t position, std::int32_t* x, std::int32_t* y);
  static float Odds(std::int32_t position);

 private:
  void DrawChips(std::int32_t position) const;
  void DrawTag() const;
  void DrawBetList() const;
  MenuLabel moneyLabel_, titleLabel_, tagHeader_, tagOdds_, tagBets_, listKind_, listAmount_;
};

}  // namespace V38

void* Menu_OpenGambleDie(void* servicePair);
void Menu_CloseGambleDie(void* window);
// The open dice window, null when closed.
V38::GM_GambleDie* DiceGame_Window();
void DiceGame_RegisterHandlers();
int DiceGame_OnResult(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
int DiceGame_OnWinners(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
// The open table's phase (4042: kind, total and elapsed frames) and bet totals (4041: 128 bytes,
// own then table bets); nothing while it is closed.
void DiceGame_OnPhase(std::int32_t kind, std::int32_t total, std::int32_t elapsed);
void DiceGame_OnBets(const std::uint8_t* block);
// Money and chat lines of a round's result (also when the window is closed).
void DiceGame_ReportResult(const DiceRound& round);
// Other players' wins (three 23-byte entries) queued into a news line; the player's own name
// and empty names are skipped.
void GambleNews_AddWinners(V38::GambleNewsLine& news, const std::uint8_t* entries);

// ---- fruit machine ----

namespace V38 {

class GambleFruit;

class GambleFruitBigSmall : public MenuMsgMapping {
 public:
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;
  std::int32_t OnLeft(std::uint32_t flags);
  std::int32_t OnRight(std::uint32_t flags);
  std::int32_t OnTake(std::uint32_t flags);
  std::int32_t DrawBlink(SceneObject* element, std::int32_t event, std::int32_t value);

  std::int32_t state = 0;  // 0 choosing, 1 light running, 2 won, 5 lost or paid out
  std::int32_t flash = 0;
  std::int32_t houseId = 0;
  PulseCounter blink;
  LoopGambleFruitBigSmall timer;
  SceneObject* left = nullptr;
  SceneObject* right = nullptr;
  SceneObject* take = nullptr;
  SceneObject* blinkHolder = nullptr;
  MenuLabel* leftCaption = nullptr;
  MenuLabel* rightCaption = nullptr;

 private:
  void Choose(std::int32_t choice, SceneObject* cell);
};

class GambleFruit : public MenuMsgMapping {
 public:
  static constexpr std::int32_t kSymbols = 8;
  static constexpr std::int32_t kLamps = 24;
  static constexpr std::int32_t kMaxBet = 1000;

  GambleFruit();
  ~GambleFruit() override;
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnClose() override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  // Adds `step` to the bet on `symbol` when the money covers it (cut back to 1000); a negative
  // step takes off and gives back.
  void ChangeBet(std::int32_t symbol, std::int32_t step);
  std::int32_t ClearBets(std::uint32_t flags = 0);
  std::int32_t OnStart(std::uint32_t flags = 0);
  std::int32_t OnTake(std::uint32_t flags = 0);
  void OnSpinResult(std::int32_t targetLamp, std::int32_t doubleUp, std::int32_t win, std::int32_t bonus);
  void OnRingStopped();
  void AfterSpin();
  void OnDoubleUpResult(std::int32_t side, std::int32_t win);
  void OnDoubleUpStopped();
  void OnPayout(std::uint32_t amount);
  static std::int32_t SymbolOfLamp(std::int32_t lamp);
  static void LampAt(std::int32_t lamp, std::int32_t* x, std::int32_t* y);

  std::int32_t state = 0;  // 0 betting, 1 light running, 2 settled, 3 double-up offered, 4 double-up lost
  std::int32_t houseId = 0;
  std::int32_t bets[kSymbols] = {};
  std::uint32_t shownWin = 0;
  std::int32_t flashAll = 0, flashBet = 0;
  std::uint32_t flashAllColour = 0, flashBetColour = 0;
  std::int32_t target = 0, doubleUpAllowed = 0, win = 0, bonus = 0;
  std::int32_t doubleSide = 0, doubleWin = 0;
  LoopGambleFruit ring;
  TimerQueue timers;
  GambleNewsLine news;
  GambleNotice notice;
  GambleFruitBigSmall* doubleUp = nullptr;
  SceneObject* startCell = nullptr;
  GM_Button* exitButton = nullptr;
  GM_Button* addTen[kSymbols] = {};
  GM_Button* addHundred[kSymbols] = {};
  GM_Button* plusButton[kSymbols] = {};
  GM_Button* minusButton[kSymbols] = {};

 private:
  std::int32_t OnBetButton(std::uint32_t flags);
  MenuLabel moneyLabel_, winLabel_, titleLabel_, betLabel_;
};

}  // namespace V38

void* Menu_OpenGambleFruit(void* servicePair);
void Menu_CloseGambleFruit(void* window);
V38::GambleFruit* FruitGame_Window();
void FruitGame_RegisterHandlers();
int FruitGame_OnPayout(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
// The open machine's steps (nothing while it is closed): the spin's answer (4038), the double-up's
// answer (4039), taking the win (the double-up's take button and the closing), the main ring's and
// the double-up's finish callbacks (user value: the machine) and the end of a spin's flashing.
void FruitGame_OnSpinResult(std::int32_t lamp, std::int32_t doubleUp, std::int32_t win, std::int32_t bonus);
void FruitGame_OnDoubleUpResult(std::int32_t side, std::int32_t win);
std::int32_t FruitGame_OnTake();
void FruitGame_OnRingStopped(std::intptr_t window);
void FruitGame_AfterSpin();
void FruitGame_OnDoubleUpStopped(std::intptr_t window);
