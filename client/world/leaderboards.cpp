// The war leaderboards and the magic cut-in (see leaderboards.h).

#include "client/world/leaderboards.h"

#include <cstdio>
#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "client/script/script_host.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_objects.h"
#include "client/world/scene_runner.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_names.h"

namespace {

// Draws two ranking panels and a sliding cut-in picture, each as the process of one HUD object. A
// process call with flags -1 draws; other calls step, and the first step trades the first-frame
// flag for the draw-call flag. While a panel's condition holds, its step runs down a shared
// countdown and sends a request when it expires. The reply is copied over the ranking block of the
// game state, which the panels read anew at each draw. The cut-in, in contrast, advances in its
// draw calls.
constexpr std::int32_t kLeaderboardsCreatePlane = 397, kDrawPlane = 392;
constexpr std::int32_t kRefreshCode = 4205;
// Game-state offsets of the ranking.
constexpr std::size_t kRowsAt = 122622, kRowBytes = 21, kLeaderboardsNameBytes = 19;
// The ten rows of 21 bytes end at 122622 + 210 = 122832, where the own score starts, so one copy
// can fill all three.
constexpr std::size_t kOwnScoreAt = 122832, kOwnRankAt = 122836;
constexpr std::size_t kWarCountersAt = 124951;
constexpr std::size_t kSecondWarWordAt = 115663;
constexpr std::uint32_t kBandFlags = 0x41000000u;

// A zero countdown means a request is due, so the first step of a shown panel sends one.
struct Leaderboards {
  std::int32_t countdown = 0;  // ms; shared by both panels
  std::int32_t cutinPicture = 0;
  std::int32_t cutinCountdown = 0;
};
Leaderboards g_boards;

const std::uint8_t* StateBytes() { return reinterpret_cast<const std::uint8_t*>(State_GetGameState()); }

// Answers 0 without a game state. The bytes are copied because an offset such as 115663 is not
// aligned for a 32-bit read.
std::int32_t LeaderboardsRead32(std::size_t at) {
  const std::uint8_t* s = StateBytes();
  std::int32_t v = 0;
  if (s != nullptr) std::memcpy(&v, s + at, sizeof v);
  return v;
}

// Row `i`'s name (bounded: the server's field may fill all 19 bytes) and score.
void Row(std::int32_t i, char name[kLeaderboardsNameBytes + 1], std::uint16_t* score) {
  std::memset(name, 0, kLeaderboardsNameBytes + 1);
  *score = 0;
  const std::uint8_t* s = StateBytes();
  if (s == nullptr) return;
  const std::uint8_t* row = s + kRowsAt + kRowBytes * static_cast<std::size_t>(i);
  std::memcpy(name, row, kLeaderboardsNameBytes);
  std::memcpy(score, row + kLeaderboardsNameBytes, sizeof *score);
}

// One line of three columns, centred: rank, name, score.
void DrawLine(SceneObject* o, std::int32_t y, const char* rank, const char* name, const char* score,
              std::uint32_t colour) {
  static constexpr std::int32_t kX[3] = {3, 73, 241}, kW[3] = {70, 168, 70};
  const char* cells[3] = {rank, name, score};
  for (int c = 0; c < 3; ++c)
    Menu_DrawText(o, cells[c], kX[c], y - o->y, kW[c], 20, 1, 0, colour, 0, 1, 3, 16);
}

void DrawOwnLine(SceneObject* o, std::int32_t y) {
  char rank[16], score[16];
  std::snprintf(rank, sizeof rank, "%d", LeaderboardsRead32(kOwnRankAt));
  std::snprintf(score, sizeof score, "%d", LeaderboardsRead32(kOwnScoreAt));
  // Its own blue band sets the line apart; dark letters read on it where yellow fades.
  DrawLine(o, y, rank, World_GetPlayerName(), score, 9);
}

void DrawPanel(SceneObject* o, bool war) {
  const std::int32_t x = o->x, y = o->y;
  const std::int32_t plane = o->plane;
  // Bands: the body, the war counters' strip, the own line.
  const std::int32_t body = war ? 245 : 225;
  Menu_FillBox(x, y, x + 313, y + body - 1, plane, 0xC638, kBandFlags);
  if (war) Menu_FillBox(x, y + 245, x + 313, y + 264, plane, 0xFFC0, kBandFlags);
  const std::int32_t last = war ? 265 : 225;
  Menu_FillBox(x, y + last, x + 313, y + last + 24, plane, 0x659F, kBandFlags);
  Menu_DrawShapeFile(o, "Shape\\Menu\\Leaderboard.SHP", 0, 0, 0);
  // The headings stand on the picture's dark header strip: light letters.
  DrawLine(o, y + 7, Text_GetName(5000457), Text_GetName(5000458), Text_GetName(5000459), 1);
  const char* own = World_GetPlayerName();
  // Each row keeps its own slot of the ten the body band holds, so the lines after the rows
  // always fall in their bands however few rows have a score.
  for (std::int32_t i = 0; i < kLeaderboardRows; ++i) {
    char name[kLeaderboardsNameBytes + 1];
    std::uint16_t score = 0;
    Row(i, name, &score);
    // A row without a score is skipped and does not end the list; a scored row after it still
    // shows rank i + 1.
    if (score == 0) continue;
    char rank[8], points[8];
    std::snprintf(rank, sizeof rank, "%d", i + 1);
    std::snprintf(points, sizeof points, "%u", score);
    // The test for an empty own name keeps a player without a name from matching a blank row.
    const bool mine = own != nullptr && own[0] != 0 && std::strcmp(name, own) == 0;
    DrawLine(o, y + 27 + 20 * i, rank, name, points, mine ? 5u : 9u);
  }
  // With ten rows this is y + 227. The temporary stage's own line falls in its band at 225..249;
  // in the war panel the headings stay in the body, the counters at 247 fall in the strip 245..264
  // and the own line at 267 in the band 265..289.
  std::int32_t line = y + 27 + 20 * kLeaderboardRows;
  if (!war) {
    DrawOwnLine(o, line);
    return;
  }
  DrawLine(o, line, Text_GetName(20074), Text_GetName(20075), Text_GetName(20076), 9);
  line += 20;
  const std::uint8_t* s = StateBytes();
  char counters[3][8] = {};
  for (int c = 0; c < 3 && s != nullptr; ++c) std::snprintf(counters[c], sizeof counters[c], "%u", s[kWarCountersAt + c]);
  DrawLine(o, line, counters[0], counters[1], counters[2], 9);
  DrawOwnLine(o, line + 20);
}

void PanelProc(SceneObject* o, std::int32_t flags, bool war) {
  if (o == nullptr) return;
  // One condition requires a temporary stage and the other forbids it, so at most one panel runs
  // down the shared countdown.
  const bool shown = war ? Hud_WarLeaderboardShown() : Hud_TempWarLeaderboardShown();
  if (flags == -1) {
    if (shown) DrawPanel(o, war);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
  // A hidden panel leaves the countdown where it stands, so the wait resumes from there when a
  // panel shows again.
  if (shown) Hud_StepLeaderboardRefresh(World_GetFrameDelta());
}

}  // namespace

bool Hud_TempWarLeaderboardShown() { return State_InTempStage() != 0 && Tbl_IsWarStage(State_GetOwnMap()) != 0; }

bool Hud_WarLeaderboardShown() {
  if (State_InTempStage() != 0 || State_GetGameState() == nullptr) return false;
  return State_IsWarStageActive(State_GetOwnMap()) != 0 && LeaderboardsRead32(kSecondWarWordAt) == 1;
}

void Hud_StepLeaderboardRefresh(std::int32_t deltaMs) {
  g_boards.countdown -= deltaMs;
  if (g_boards.countdown >= 1) return;
  Net_SendMessage(0, Net_NextSerial(), kRefreshCode, nullptr, 0, 0);
  // The overshoot is not carried over: 10 left and a delta of 16 give -6, one request and a full
  // 30000. The wait restarts without regard to an answer, so a lost one is asked for again.
  g_boards.countdown = kLeaderboardRefreshMs;
}

std::int32_t Hud_GetLeaderboardCountdown() { return g_boards.countdown; }

int Hud_OnLeaderboard(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::uint8_t* s = reinterpret_cast<std::uint8_t*>(State_GetGameState());
  if (!Net_LengthFits(payload, length, kLeaderboardReplyBytes, true) || s == nullptr) return 0;
  static_assert(kRowsAt + kLeaderboardReplyBytes == kOwnRankAt + 4, "rows, own score and own rank are one block");
  std::memcpy(s + kRowsAt, payload, kLeaderboardReplyBytes);
  return 1;
}

void Hud_TempWarLeaderboardProc(SceneObject* panel, std::int32_t flags) { PanelProc(panel, flags, false); }
void Hud_WarLeaderboardProc(SceneObject* panel, std::int32_t flags) { PanelProc(panel, flags, true); }

void Hud_StartMagicCutin(std::int32_t magic) {
  // A cast during a running cut-in is dropped, not queued.
  if (g_boards.cutinPicture != 0) return;
  const MagicRecord* r = Tbl_GetMagicRecord(magic);
  if (r == nullptr || r->magCutin == 0) return;
  g_boards.cutinPicture = r->magCutin;
  g_boards.cutinCountdown = kCutinFrames;
}

std::int32_t Hud_GetCutinPicture() { return g_boards.cutinPicture; }
std::int32_t Hud_GetCutinCountdown() { return g_boards.cutinCountdown; }
std::int32_t Hud_GetCutinProgress() { return g_boards.cutinPicture != 0 ? kCutinFrames - g_boards.cutinCountdown : 0; }

std::int32_t Hud_StepMagicCutin() {
  if (g_boards.cutinPicture == 0) return -1;
  // Taken before the decrement, so the first draw has progress 0 and offset 0, the tenth 9 and
  // 576; from progress 20 the offset holds at 1280. Progress 99 is the last one drawn, and the
  // call after it clears the picture and answers -1.
  const std::int32_t progress = kCutinFrames - g_boards.cutinCountdown;
  --g_boards.cutinCountdown;
  if (progress > 99) {
    g_boards.cutinPicture = 0;
    g_boards.cutinCountdown = 0;
    return -1;
  }
  return progress <= 20 ? progress * 64 : 1280;
}

void Hud_MagicCutinProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags != -1) {
    if (o->stateFlags & kObjFirstFrame) {
      o->stateFlags &= ~kObjFirstFrame;
      o->stateFlags |= kObjDrawCall;
    }
    return;
  }
  const std::int32_t picture = g_boards.cutinPicture;
  // Stepping comes before the shape lookup, so a cut-in whose shape is not found still runs out
  // and frees the way for the next.
  const std::int32_t offset = Hud_StepMagicCutin();
  if (offset < 0) return;
  char name[40];
  std::snprintf(name, sizeof name, "Shape\\MagCutin\\%03d.SHP", picture);
  const std::int32_t shape = Shape_LookupName(name);
  if (shape < 0) return;
  // A 16.16 scale against a height of 768: a reading of 767 gives 65536, one of 1079 gives 92160,
  // about 1.41 times.
  const std::int32_t zoom = static_cast<std::int32_t>((std::int64_t{Gfx_GetScreenHeight()} + 1) * 65536 / 768);
  Native_DrawSprite(0x28000000u, o->x - 1280 + offset, o->y, shape, o->plane, 12, zoom, zoom, 0, 0, 0, 0);
}

void Hud_CreateLeaderboards() {
  struct Made {
    std::int32_t x, y;
    HudProcessFn proc;
  };
  for (const Made m : {Made{0, 71, &Hud_TempWarLeaderboardProc}, Made{0, 71, &Hud_WarLeaderboardProc},
                       Made{0, 0, &Hud_MagicCutinProc}})
    if (SceneObject* o = Hud_CreateObject(m.x, m.y, nullptr, kLeaderboardsCreatePlane, m.proc)) o->plane = kDrawPlane;
}

void Hud_ResetLeaderboards() { g_boards = Leaderboards{}; }
