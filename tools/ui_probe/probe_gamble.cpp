/*
 * Turns the state of the two gambling windows into text lines for a scenario.
 * DescribeGambleWindows asks for the dice window, then the fruit machine, and appends a block for
 * each that is open; both blocks end with the lines News writes. It reads through const pointers
 * and keeps nothing between calls.
 */
#include "tools/ui_probe/probe_gamble.h"

#include <cstdio>

#include "client/menu/gamble_windows.h"
#include "engine/platform/os/text.h"

namespace uiprobe {
namespace {

// Active items come before waiting ones, under different words, so a scenario can tell a line
// already taken up from one still queued.
std::string News(const V38::GambleNewsLine& news) {
  std::string out;
  for (const V38::NewsItem& item : news.active()) out += "news \"" + os::Big5ToUtf8(item.text.c_str()) + "\"\n";
  for (const std::string& text : news.waiting()) out += "news waiting \"" + os::Big5ToUtf8(text.c_str()) + "\"\n";
  return out;
}

}  // namespace

std::string DescribeGambleWindows() {
  std::string out;
  char line[256];
  if (const V38::GM_GambleDie* d = DiceGame_Window()) {
    std::snprintf(line, sizeof line, "dice house %d round %d stake %d hovered %d countdown %d/%d\n", d->houseId,
                  d->roundState, d->Stake(), d->hovered, d->countdown.elapsed, d->countdown.total);
    out += line;
    // Positions with neither an own nor a table stake are left out, so a table without bets prints
    // none of these lines.
    for (int p = 0; p < V38::GM_GambleDie::kPositions; ++p)
      if (d->own[p] != 0 || d->table[p] != 0) {
        std::snprintf(line, sizeof line, "position %d own %u table %u\n", p, d->own[p], d->table[p]);
        out += line;
      }
    // Dice and faces are stored from 0 and printed from 1: dice[0] with face 5 reads "die 1" and
    // "face 6".
    for (int i = 0; i < 2; ++i) {
      std::snprintf(line, sizeof line, "die %d %s face %d\n", i + 1, d->dice[i].rolling != 0 ? "rolling" : "resting",
                    d->dice[i].face + 1);
      out += line;
    }
    out += News(d->news);
  }
  if (const V38::GambleFruit* f = FruitGame_Window()) {
    // A double-up of -1 means there is none, and the light line below is missing too.
    std::snprintf(line, sizeof line, "fruit house %d state %d lamp %d win %u double-up %d\n", f->houseId, f->state,
                  f->ring.position, f->shownWin, f->doubleUp != nullptr ? f->doubleUp->state : -1);
    out += line;
    if (f->doubleUp != nullptr) {
      std::snprintf(line, sizeof line, "double-up light %d target %d %s\n", f->doubleUp->timer.position,
                    f->doubleUp->timer.target, f->doubleUp->timer.running != 0 ? "running" : "stopped");
      out += line;
    }
    out += "bets";
    for (const std::int32_t b : f->bets) out += " " + std::to_string(b);
    out += "\n";
    out += News(f->news);
  }
  return out.empty() ? "no gambling window\n" : out;
}

}  // namespace uiprobe
