// The route search: a breadth-first flood over a 61 x 61 cell window around the walker, then a
// walk back along the falling distance, recording corners (or every step) as route points.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "client/world/walk_grid.h"
#include "client/world/walk_grid_state.h"

using path_detail::g_search;

namespace {

// Finds a walkable route between two grid cells and leaves its points in one shared buffer.
// Path_FindRoute first stores the start in the search state, since window cells are turned into
// grid cells relative to it, then floods outwards until the target is marked and traces the marks
// back. The points therefore run from the target towards the walker, without the start cell, and
// Path_TrimRoute drops blocked points from the target's end. Callers read them through
// Path_GetRoute and may use just as many as the returned count; 0 means no route, and the next
// search overwrites the buffer.
constexpr std::int32_t kHalf = path::kWindow / 2;                       // 30
constexpr std::int32_t kWindowCells = path::kWindow * path::kWindow;    // 3721
// Distances start at 1 and grow by one a step over at most 3721 cells, so no real distance reaches
// this mark. In the walk back it also compares as farther than any visited cell.
constexpr std::uint16_t kUnvisited = 0xFFFF;

struct QueueEntry {
  std::int32_t i;
  std::int32_t j;
};

// The buffers every search shares: made once, reused, never allocated during a search.
PathRoute g_route{};
std::uint16_t g_distance[kWindowCells];
QueueEntry g_queue[kWindowCells];

// North, east, south, west, then the diagonals; each with the direction of the step into it.
struct Neighbour {
  std::int32_t di, dj, direction;
};
// The four straight steps must stay first, because a search without diagonals uses just those. The
// order also settles ties in the walk back, where the first neighbour with the lowest distance is
// kept.
constexpr Neighbour kNeighbours[8] = {
    {0, -1, kDirNorth},     {1, 0, kDirEast},       {0, 1, kDirSouth},      {-1, 0, kDirWest},
    {-1, -1, kDirNorthWest}, {1, -1, kDirNorthEast}, {1, 1, kDirSouthEast}, {-1, 1, kDirSouthWest},
};

bool InWindow(std::int32_t i, std::int32_t j) {
  return i >= 0 && j >= 0 && i < path::kWindow && j < path::kWindow;
}

std::uint16_t& PathSearchDistance(std::int32_t i, std::int32_t j) { return g_distance[j * path::kWindow + i]; }

// Window cell to grid cell (64-bit: a start near the i32 limits must not wrap).
bool CanEnterWindow(std::int32_t i, std::int32_t j, std::int32_t direction) {
  // With the start at column 100, window column 0 is grid column 70, column 30 the start itself
  // and column 60 grid column 130.
  const std::int64_t col = std::int64_t(g_search.startCol) + i - kHalf;
  const std::int64_t row = std::int64_t(g_search.startRow) + j - kHalf;
  if (col < INT32_MIN || col > INT32_MAX || row < INT32_MIN || row > INT32_MAX) return false;
  return Path_CanEnter(std::int32_t(col), std::int32_t(row), direction);
}

bool LineClearWindow(std::int32_t ai, std::int32_t aj, std::int32_t bi, std::int32_t bj) {
  const std::int32_t d = Path_DirectionBetween(ai, aj, bi, bj);
  const std::int32_t di = bi - ai, dj = bj - aj;
  const std::int32_t adi = di < 0 ? -di : di, adj = dj < 0 ? -dj : dj;
  const std::int32_t n = adi > adj ? adi : adj;
  if (n == 0) return CanEnterWindow(ai, aj, kDirNone);
  const bool alongI = adi >= adj;
  const std::int32_t step = alongI ? (di < 0 ? -1 : 1) : (dj < 0 ? -1 : 1);
  // The longer axis moves one whole cell a step and the other by this fraction. From (0,0) to
  // (4,2) the slope is 0.5, and the cells tested are (0,0), (1,1), (2,1), (3,2) and (4,2).
  const float slope = alongI ? float(dj) / float(n) : float(di) / float(n);
  float other = alongI ? float(aj) : float(ai);
  for (std::int32_t k = 0; k <= n; ++k) {
    // Path_LineClear can pass negative window cells, so this floors; a plain cast would round
    // those towards zero.
    const std::int32_t rounded = static_cast<std::int32_t>(std::floor(other + 0.5f));
    const std::int32_t i = alongI ? ai + k * step : rounded;
    const std::int32_t j = alongI ? rounded : aj + k * step;
    if (!CanEnterWindow(i, j, k == 0 ? kDirNone : d)) return false;
    other += slope;
  }
  return true;
}

}  // namespace

const PathRoute& Path_GetRoute() { return g_route; }

bool Path_LineClear(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  const std::int64_t ai = std::int64_t(ax) - g_search.startCol + kHalf;
  const std::int64_t aj = std::int64_t(ay) - g_search.startRow + kHalf;
  const std::int64_t bi = std::int64_t(bx) - g_search.startCol + kHalf;
  const std::int64_t bj = std::int64_t(by) - g_search.startRow + kHalf;
  // The line test works on window cells; farther cells are outside any search.
  constexpr std::int64_t kFar = 1 << 20;
  if (ai < -kFar || ai > kFar || aj < -kFar || aj > kFar || bi < -kFar || bi > kFar || bj < -kFar ||
      bj > kFar)
    return false;
  return LineClearWindow(std::int32_t(ai), std::int32_t(aj), std::int32_t(bi), std::int32_t(bj));
}

std::int32_t Path_TrimRoute(std::int32_t count, PathPoint* route, std::int32_t widthMode) {
  if (route == nullptr || count <= 0) return 0;
  if (count > path::kMaxRoutePoints) count = path::kMaxRoutePoints;
  // Blocked points are dropped just up to the first free one: blocked, blocked, free, blocked
  // becomes free, blocked, with 2 returned.
  for (std::int32_t k = 0; k < count; ++k) {
    if (Path_IsCellFree(route[k].col, route[k].row, widthMode)) {
      if (k > 0) std::memmove(route, route + k, sizeof(PathPoint) * std::size_t(count - k));
      return count - k;
    }
  }
  return 0;
}

std::int32_t Path_FindRoute(std::int32_t startCol, std::int32_t startRow, std::int32_t targetCol,
                            std::int32_t targetRow, std::int32_t mode, std::uint32_t extraMask,
                            std::int32_t widthMode) {
  g_search.widthMode = widthMode;
  g_search.walkMask = extraMask | path::kWalkMask;
  g_search.startCol = startCol;
  g_search.startRow = startRow;
  if (!Path_CanEnter(targetCol, targetRow, kDirNone)) return 0;
  if (targetCol == startCol && targetRow == startRow) return 0;

  const std::int64_t ti64 = std::int64_t(targetCol) - startCol + kHalf;
  const std::int64_t tj64 = std::int64_t(targetRow) - startRow + kHalf;
  // A target outside the window is never reached: the flood would empty the window first.
  if (ti64 < 0 || tj64 < 0 || ti64 >= path::kWindow || tj64 >= path::kWindow) return 0;
  const std::int32_t ti = std::int32_t(ti64), tj = std::int32_t(tj64);

  // The sign of the mode picks the directions and its other bits the recording: 0 gives eight
  // directions and corners, 1 eight and every step, -1 four and every step.
  const int directions = mode < 0 ? 4 : 8;
  std::memset(g_distance, 0xFF, sizeof g_distance);
  std::int32_t head = 0, tail = 0;
  auto push = [&](std::int32_t i, std::int32_t j) {
    g_queue[tail] = QueueEntry{i, j};
    tail = tail + 1 == kWindowCells ? 0 : tail + 1;
    // Tail meeting head would mean a full ring, which could not be told from an empty one. A cell
    // is marked before it is pushed, so it enters the queue at most once.
    return tail != head;
  };
  PathSearchDistance(kHalf, kHalf) = 1;
  if (!push(kHalf, kHalf)) return 0;

  bool reached = false;
  while (head != tail && !reached) {
    const QueueEntry cur = g_queue[head];
    head = head + 1 == kWindowCells ? 0 : head + 1;
    const std::uint16_t next = static_cast<std::uint16_t>(PathSearchDistance(cur.i, cur.j) + 1);
    for (int k = 0; k < directions; ++k) {
      const std::int32_t i = cur.i + kNeighbours[k].di, j = cur.j + kNeighbours[k].dj;
      // The window test must come first, as it guards the index into the distance buffer.
      if (!InWindow(i, j) || PathSearchDistance(i, j) != kUnvisited) continue;
      if (!CanEnterWindow(i, j, kNeighbours[k].direction)) continue;
      PathSearchDistance(i, j) = next;
      if (!push(i, j)) return 0;
      if (i == ti && j == tj) {
        reached = true;
        break;
      }
    }
  }
  if (!reached) return 0;

  // Walk back from the target along the falling distance.
  const bool stepMode = (std::uint32_t(mode) & 0x7FFFFFFFu) != 0;
  std::int32_t count = 0;
  QueueEntry anchor{ti, tj}, cur{ti, tj}, farthest{ti, tj};
  auto record = [&](const QueueEntry& p) {
    if (count == path::kMaxRoutePoints) return false;
    g_route.points[count++] =
        PathPoint{startCol + (p.i - kHalf), startRow + (p.j - kHalf)};
    return true;
  };
  while (!(cur.i == kHalf && cur.j == kHalf)) {
    std::uint16_t best = PathSearchDistance(cur.i, cur.j);
    int chosen = -1;
    for (int k = 0; k < directions; ++k) {
      const std::int32_t i = cur.i + kNeighbours[k].di, j = cur.j + kNeighbours[k].dj;
      if (!InWindow(i, j) || PathSearchDistance(i, j) >= best) continue;
      if (!CanEnterWindow(i, j, kNeighbours[k].direction)) continue;
      // Taking the lowest distance, and not just a lower one, makes each step of the walk back the
      // steepest available.
      best = PathSearchDistance(i, j);
      chosen = k;
    }
    if (chosen < 0) return 0;
    const QueueEntry next{cur.i + kNeighbours[chosen].di, cur.j + kNeighbours[chosen].dj};
    if (stepMode) {
      // The cell being left is recorded, so the target comes first and the start, where the loop
      // ends, is not recorded.
      if (!record(anchor)) return 0;
      anchor = cur = next;
      continue;
    }
    // The trail is followed to the start even past cells out of sight, so this keeps the last
    // visible cell, not the one before the first obstacle. The next leg then resumes from it.
    if (LineClearWindow(anchor.i, anchor.j, next.i, next.j)) farthest = next;
    cur = next;
    if (cur.i == kHalf && cur.j == kHalf) {
      if (!record(anchor)) return 0;
      // The farthest visible cell lies strictly nearer the start, so this always ends.
      if (farthest.i == anchor.i && farthest.j == anchor.j) return 0;
      anchor = cur = farthest;
    }
  }
  // A route whose points are all blocked is trimmed to 0, the same answer as no route.
  return Path_TrimRoute(count, g_route.points, widthMode);
}
