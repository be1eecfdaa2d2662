// The scaled copy's block forms against a pixel-by-pixel walk of the positions: random spans of
// every length up to past a screen row, at random start fractions and steps of every block size
// (forwards and backwards), with the output and the source each pressed against an inaccessible
// page, so a store or a load of a single pixel beyond either end of the span faults.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/pixel_kernels.h"

namespace {

// A readable, writable run of pages with an inaccessible page on each side.
class Fenced {
 public:
  explicit Fenced(size_t bytes) : page_(size_t(sysconf(_SC_PAGESIZE))) {
    inner_ = (bytes + page_ - 1) / page_ * page_;
    void* p = mmap(nullptr, inner_ + 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(p);
    if (mprotect(base_, page_, PROT_NONE) != 0 || mprotect(base_ + page_ + inner_, page_, PROT_NONE) != 0) {
      munmap(base_, inner_ + 2 * page_);
      base_ = nullptr;
    }
  }
  ~Fenced() {
    if (base_) munmap(base_, inner_ + 2 * page_);
  }
  Fenced(const Fenced&) = delete;
  Fenced& operator=(const Fenced&) = delete;
  bool ok() const { return base_ != nullptr; }
  uint8_t* begin() const { return base_ + page_; }
  uint8_t* end() const { return base_ + page_ + inner_; }

 private:
  size_t page_, inner_ = 0;
  uint8_t* base_ = nullptr;
};

uint16_t PixelAt(const uint8_t* src, int64_t index) {
  uint16_t v;
  std::memcpy(&v, src + 2 * index, 2);
  return v;
}

// Steps by the block size they fall in: up to a pixel, up to two, four and eight, then the far
// ground's gathers, and a mirrored sprite's backward steps.
int32_t RandomStep(std::mt19937& rng) {
  static const int32_t kLimits[] = {0x10000, 0x20000, 0x40000, 0x80000, 0x200000};
  const uint32_t pick = rng() % 12;
  if (pick == 11) return -int32_t(1 + rng() % 0x9FFFF);
  if (pick == 10) return int32_t(0x10000 * (1 + rng() % 8));  // whole pixels: the block edges
  const int32_t top = kLimits[pick % 5];
  const int32_t bottom = pick % 5 == 0 ? 1 : kLimits[pick % 5 - 1] + 1;
  return bottom + int32_t(rng() % uint32_t(top - bottom + 1));
}

TEST(ScaledCopy, RandomSpansOfEveryLengthMatchThePixelWalkAndStayInside) {
  constexpr int kMaxN = 1100;
  // Room for the longest span at the widest step the test draws (32 pixels).
  Fenced srcPages(size_t(kMaxN) * 2 * 33 + 64), dstPages(size_t(kMaxN) * 2 + 64);
  ASSERT_TRUE(srcPages.ok() && dstPages.ok());
  std::mt19937 rng(41);
  for (int n = 1; n <= kMaxN; ++n) {
    for (int trial = 0; trial < 3; ++trial) {
      const int32_t step = RandomStep(rng);
      // A mirrored run starts at its last pixel.
      const int64_t start = int64_t(rng() % 0x50000) + (step < 0 ? int64_t(n - 1) * -int64_t(step) : 0);
      const int64_t lastPos = start + int64_t(n - 1) * step;
      const int64_t low = (step > 0 ? start : lastPos) >> 16, high = (step > 0 ? lastPos : start) >> 16;
      const size_t srcBytes = size_t(high - low + 1) * 2;
      ASSERT_LE(srcBytes + 1, size_t(srcPages.end() - srcPages.begin()));
      // Output and source at either end of their pages, the source at either byte parity.
      const bool dstAtEnd = rng() & 1, srcAtEnd = rng() & 1, odd = rng() & 1;
      uint8_t* src = srcAtEnd ? srcPages.end() - srcBytes - (odd ? 1 : 0) : srcPages.begin() + (odd ? 1 : 0);
      for (size_t b = 0; b < srcBytes; ++b) src[b] = uint8_t(rng());
      uint16_t* dst = reinterpret_cast<uint16_t*>(dstAtEnd ? dstPages.end() - 2 * size_t(n) : dstPages.begin());
      // Handed the source's first pixel as position 0, or (a mirrored run) with a source pointer
      // inside it and positions below it negative.
      const int64_t shift = step < 0 ? (high - low) / 2 : 0;
      const uint8_t* given = src + 2 * shift;
      const int64_t pos = start - (low << 16) - (shift << 16);
      gfx::KernCopyScaled(dst, given, pos, step, n);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(dst[i], PixelAt(given, (pos + int64_t(i) * step) >> 16))
            << "n=" << n << " step=" << step << " start=" << start << " i=" << i;
    }
  }
}

// A row of pieces side by side at one step (a ground row's) against the pixel walk of each piece:
// rows of many short pieces and of few long ones, at steps up to two pixels, exactly one, up to
// eight and past, in both the vector and the plain forms. One piece's source ends at an inaccessible page and
// the row itself ends at one now and then, so no piece reads past its last source pixel and
// nothing is written past the row's end; pixels after a row that ends inside its page keep
// their values.
TEST(ScaledCopy, RowsOfPiecesSideBySideMatchThePixelWalkAndStayInside) {
  constexpr int kMaxPieces = 24, kMaxLen = 120;
  // Room for every piece's source at the widest step drawn (24 pixels).
  Fenced srcPages(size_t(kMaxPieces) * (size_t(kMaxLen) * 2 * 25 + 16)), dstPages(size_t(kMaxPieces) * kMaxLen * 2 + 128);
  ASSERT_TRUE(srcPages.ok() && dstPages.ok());
  std::mt19937 rng(4242);
  for (int form = 0; form < 2; ++form) {
    gfx::KernForceBaseline(form == 1);
    for (int trial = 0; trial < 3000; ++trial) {
      const int count = 1 + int(rng() % kMaxPieces);
      const int maxLen = rng() % 3 == 0 ? 4 : kMaxLen;
      const uint32_t pick = rng() % 8;
      const int32_t step = pick == 0   ? 0x10000
                           : pick == 1 ? 0x20000 + int32_t(rng() % 0x60001)   // two to eight pixels
                           : pick == 2 ? 0x80001 + int32_t(rng() % 0x100000)  // the far ground's
                                       : 1 + int32_t(rng() % 0x20000);
      const size_t pieceCount = static_cast<size_t>(count);
      std::vector<int> len(pieceCount);
      std::vector<int64_t> pos(pieceCount), reads(pieceCount);
      int total = 0;
      for (int k = 0; k < count; ++k) {
        len[size_t(k)] = 1 + int(rng() % uint32_t(maxLen));
        pos[size_t(k)] = int64_t(rng() % 0x30000);
        reads[size_t(k)] = ((pos[size_t(k)] + int64_t(len[size_t(k)] - 1) * step) >> 16) + 1;  // source pixels
        total += len[size_t(k)];
      }
      // The sources one after another, the fenced piece's last, ending at the page's end.
      const int fenced = int(rng() % uint32_t(count));
      std::vector<uint8_t*> src(pieceCount);
      uint8_t* at = srcPages.end() - 2 * reads[size_t(fenced)];
      src[size_t(fenced)] = at;
      for (int k = 0; k < count; ++k) {
        if (k == fenced) continue;
        at -= 2 * reads[size_t(k)] + 2 * (rng() % 3);
        src[size_t(k)] = at;
      }
      ASSERT_GE(at, srcPages.begin());
      for (uint8_t* b = at; b < srcPages.end(); ++b) *b = uint8_t(rng());
      const bool dstAtEnd = rng() & 1;
      uint16_t* row = reinterpret_cast<uint16_t*>(dstAtEnd ? dstPages.end() - 2 * size_t(total) : dstPages.begin());
      const int guard = dstAtEnd ? 0 : 40;
      for (int i = 0; i < total + guard; ++i) row[i] = uint16_t(rng());
      const std::vector<uint16_t> before(row, row + total + guard);
      std::vector<gfx::ScaledPiece> pieces;
      int x = 0;
      for (int k = 0; k < count; ++k) {
        pieces.push_back(gfx::ScaledPiece{row + x, src[size_t(k)], pos[size_t(k)], len[size_t(k)]});
        x += len[size_t(k)];
      }
      gfx::KernCopyScaledRow(pieces.data(), count, step);
      x = 0;
      for (int k = 0; k < count; ++k) {
        for (int i = 0; i < len[size_t(k)]; ++i)
          ASSERT_EQ(row[x + i], PixelAt(src[size_t(k)], (pos[size_t(k)] + int64_t(i) * step) >> 16))
              << "form " << form << " trial " << trial << " piece " << k << " of " << count << " step " << step << " i " << i;
        x += len[size_t(k)];
      }
      for (int i = total; i < total + guard; ++i) ASSERT_EQ(row[i], before[size_t(i)]) << "trial " << trial;
    }
  }
  gfx::KernForceBaseline(false);
}

// Spans of one step on rows of their own (a zoomed sprite's) against the pixel walk of each span:
// batches of short and long spans at steps of every range, forwards and backwards, in both the
// vector and the plain forms. One span's source ends at an inaccessible page and one span's
// output does too; every pixel between the spans keeps its value.
// The spans of a batch go in as pieces, or as a zoomed sprite's kept spans: rows and columns
// from a hot spot of a target kKeptPitch pixels wide, the source at the start's whole pixel.
enum class SpanForm { kPieces, kKept };
constexpr int kKeptPitch = 16, kKeptHotX = 5, kKeptHotY = 2;

TEST(ScaledCopy, BatchesOfSpansOnRowsOfTheirOwnMatchThePixelWalkAndStayInside) {
  constexpr int kMaxSpans = 40, kMaxLen = 200, kGap = 40;
  // Room for every span's source at the widest step drawn (32 pixels), and its output and gap.
  Fenced srcPages(size_t(kMaxSpans) * (size_t(kMaxLen) * 2 * 33 + 16));
  Fenced dstPages(size_t(kMaxSpans) * (kMaxLen + kGap) * 2 + 64);
  ASSERT_TRUE(srcPages.ok() && dstPages.ok());
  std::mt19937 rng(4141);
  for (int form = 0; form < 4; ++form) {
    gfx::KernForceBaseline(form % 2 == 1);
    const SpanForm spanForm = form < 2 ? SpanForm::kPieces : SpanForm::kKept;
    for (int trial = 0; trial < 3000; ++trial) {
      const int count = 1 + int(rng() % kMaxSpans);
      const int maxLen = rng() % 2 ? 32 : kMaxLen;  // sprites' rows are mostly one block
      const int32_t step = RandomStep(rng);
      const size_t spanCount = static_cast<size_t>(count);
      std::vector<int> len(spanCount);
      std::vector<int64_t> pos(spanCount), reads(spanCount);
      for (size_t k = 0; k < spanCount; ++k) {
        len[k] = 1 + int(rng() % uint32_t(maxLen));
        // A mirrored span starts at its last pixel; positions count from its source's first.
        const int64_t span = int64_t(len[k] - 1) * (step < 0 ? -int64_t(step) : step);
        pos[k] = int64_t(rng() % 0x30000) + (step < 0 ? span : 0);
        reads[k] = ((pos[k] + (step < 0 ? 0 : span)) >> 16) + 1;
      }
      // Sources one after another below the fenced span's, which ends at the page's end.
      const size_t fenced = rng() % spanCount;
      std::vector<const uint8_t*> src(spanCount);
      uint8_t* at = srcPages.end() - 2 * reads[fenced] - (rng() & 1);
      src[fenced] = at;
      for (size_t k = 0; k < spanCount; ++k) {
        if (k == fenced) continue;
        at -= 2 * reads[k] + (rng() % 5);
        src[k] = at;
      }
      ASSERT_GE(at, srcPages.begin());
      for (uint8_t* b = at; b < srcPages.end(); ++b) *b = uint8_t(rng());
      // Outputs in a random order of places with gaps between them, the last place ending at the
      // page's end.
      std::vector<size_t> order(spanCount);
      for (size_t k = 0; k < spanCount; ++k) order[k] = k;
      std::shuffle(order.begin(), order.end(), rng);
      std::vector<int> place(spanCount);
      int total = 0;
      for (size_t k : order) {
        total += int(rng() % kGap);
        place[k] = total;
        total += len[k];
      }
      uint16_t* const area = reinterpret_cast<uint16_t*>(dstPages.end()) - total;
      ASSERT_GE(reinterpret_cast<uint8_t*>(area), dstPages.begin());
      for (int x = 0; x < total; ++x) area[x] = uint16_t(rng());
      std::vector<uint16_t> want(area, area + total);
      std::vector<gfx::ScaledPiece> spans;
      for (size_t k = 0; k < spanCount; ++k) {
        spans.push_back(gfx::ScaledPiece{area + place[k], src[k], pos[k], len[k]});
        for (int i = 0; i < len[k]; ++i)
          want[size_t(place[k] + i)] = PixelAt(src[k], (pos[k] + int64_t(i) * step) >> 16);
      }
      if (spanForm == SpanForm::kPieces) {
        gfx::KernCopyScaledSpans(spans.data(), count, step);
      } else {
        std::vector<gfx::KeptSpan> kept;
        for (size_t k = 0; k < spanCount; ++k)
          kept.push_back(gfx::KeptSpan{place[k] / kKeptPitch - kKeptHotY, place[k] % kKeptPitch - kKeptHotX, len[k],
                                       uint32_t(pos[k] & 0xFFFF) << 16, src[k] + 2 * (pos[k] >> 16)});
        gfx::KernCopyScaledKept(reinterpret_cast<uint8_t*>(area), 2 * kKeptPitch, kKeptHotX, kKeptHotY, kept.data(),
                                count, step);
      }
      for (int x = 0; x < total; ++x)
        ASSERT_EQ(area[x], want[size_t(x)]) << "form " << form << " trial " << trial << " step " << step << " x " << x;
    }
  }
  gfx::KernForceBaseline(false);
}

// A span written over a row already painted changes only its own pixels, for every length a
// block's end can fall at.
TEST(ScaledCopy, PixelsAroundTheSpanKeepTheirValues) {
  std::mt19937 rng(7);
  std::vector<uint8_t> src(4096);
  for (auto& b : src) b = uint8_t(rng());
  const int32_t steps[] = {0x8000, 0x10000, 0x18000, 0x30000, 0x60000, 0xA0000};
  for (int32_t step : steps) {
    for (int n = 1; n <= 80; ++n) {
      std::vector<uint16_t> row(size_t(n) + 80);
      for (auto& p : row) p = uint16_t(rng());
      const std::vector<uint16_t> before = row;
      const int at = int(rng() % 40);
      gfx::KernCopyScaled(row.data() + at, src.data(), 0x3000, step, n);
      for (int i = 0; i < int(row.size()); ++i) {
        if (i >= at && i < at + n)
          ASSERT_EQ(row[size_t(i)], PixelAt(src.data(), (0x3000 + int64_t(i - at) * step) >> 16));
        else
          ASSERT_EQ(row[size_t(i)], before[size_t(i)]) << "step=" << step << " n=" << n << " i=" << i;
      }
    }
  }
}

}  // namespace
