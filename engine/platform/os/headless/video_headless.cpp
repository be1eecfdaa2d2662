// Headless display: an in-memory back surface; presenting copies it into the last frame.
#include <algorithm>
#include <cstring>

#include "engine/platform/os/video.h"
#include "engine/platform/zeroed_pages.h"

namespace os {
namespace {

// Each size is offered at 16 bits per pixel in table order. The table is not sorted: 1920x1080
// comes before 1600x1200, so a caller that needs an order must sort.
std::vector<Mode> DefaultModes() {
  static const int kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 768},  {1280, 800},
                                  {1366, 768},  {1360, 768},  {1680, 1050}, {1280, 1024}, {1400, 1050},
                                  {1440, 900},  {1600, 900},  {1920, 1080}, {1600, 1200}, {1920, 1200}};
  std::vector<Mode> v;
  for (const auto& s : kSizes) v.push_back(Mode{s[0], s[1], 16});
  return v;
}

// One instance serves both the backend and the test hooks. Close resets only open, locked and the
// back surface, so modes, format and the kept frame last from one Open to the next until
// ResetVideo.
struct HeadlessVideoState {
  std::vector<Mode> modes = DefaultModes();
  PixelFormat format = PixelFormat::Rgb565;
  int desktop_depth = 32;
  bool open = false;
  bool full_screen = false;
  bool locked = false;
  bool lost = false;
  // Works once: the next Open clears it and fails, having already closed the display that was
  // open.
  bool fail_next_open = false;
  // The pitch is counted in pixels here; Lock doubles it to give bytes.
  int w = 0, h = 0, pitch_px = 0;
  // The back surface: zero pages (on huge pages where offered), so opening a display costs
  // what is drawn into it, not a clearing pass over it.
  plat::ZeroedPages back;
  bool keep_frames = false;
  headless::FrameView last;
  int presents = 0;
};

HeadlessVideoState& St() {
  static HeadlessVideoState s;
  return s;
}

uint16_t* Back(HeadlessVideoState& s) { return static_cast<uint16_t*>(s.back.data()); }

class HeadlessVideo final : public detail::VideoBackend {
 public:
  std::vector<Mode> ListModes() override { return St().modes; }
  int DesktopDepth() override { return St().desktop_depth; }
  // Closes the old display first, so a failed open leaves none open. `actual` is written only on
  // success and must not be null.
  bool Open(int w, int h, bool full_screen, PixelFormat* actual) override {
    HeadlessVideoState& s = St();
    Close();
    if (s.fail_next_open) {
      s.fail_next_open = false;
      return false;
    }
    s.w = w;
    s.h = h;
    // Rows padded to 4 bytes, like the real surfaces, so callers must honour the pitch.
    s.pitch_px = (w + 1) & ~1;
    // An 801x600 display gets a pitch of 802 pixels, so 802 * 600 * 2 = 962400 bytes. A negative
    // height counts as 0.
    const size_t backBytes = static_cast<size_t>(s.pitch_px) * static_cast<size_t>(std::max(h, 0)) * sizeof(uint16_t);
    // An empty display opens without any back memory; only a size that cannot be allocated makes
    // the open fail.
    if (backBytes == 0) {
      s.back.Free();
    } else if (!s.back.Allocate(backBytes)) {
      return false;
    }
    s.full_screen = full_screen;
    s.open = true;
    *actual = s.format;
    return true;
  }
  void Close() override {
    HeadlessVideoState& s = St();
    s.open = false;
    s.locked = false;
    s.back.Free();
  }
  bool IsOpen() override { return St().open; }
  PixelFormat Format() override { return St().format; }
  // Hands out the back surface itself, so the pointer is good only until the next Close or Open.
  // Locks do not nest: one Unlock ends any number of them.
  bool Lock(Surface& out) override {
    HeadlessVideoState& s = St();
    if (!s.open) return false;
    s.locked = true;
    out = Surface{Back(s), s.pitch_px * 2, s.w, s.h};
    return true;
  }
  void Unlock() override { St().locked = false; }
  bool Locked() override { return St().locked; }
  void Present(const Rect* part) override {
    HeadlessVideoState& s = St();
    if (!s.open) return;
    // Presents on an open display are counted even when frames are not kept.
    ++s.presents;
    if (!s.keep_frames) return;
    headless::FrameView& f = s.last;
    // A change of size restarts the frame at zero pixels. At an unchanged size, a partial present
    // leaves the pixels outside its rectangle as earlier presents made them.
    if (f.w != s.w || f.h != s.h) {
      f.w = s.w;
      f.h = s.h;
      f.pixels.assign(static_cast<size_t>(s.w) * s.h, 0);
    }
    f.format = s.format;
    f.full_screen = s.full_screen;
    // The part is clipped to the display: x = -10 with width 50 gives x0 = 0 and x1 = 40.
    int x0 = 0, y0 = 0, x1 = s.w, y1 = s.h;
    if (part) {
      x0 = std::max(0, part->x);
      y0 = std::max(0, part->y);
      x1 = std::min(s.w, part->x + std::max(0, part->w));
      y1 = std::min(s.h, part->y + std::max(0, part->h));
    }
    // The tests for x1 > x0 and y1 > y0 keep an empty part from indexing an empty frame, or from
    // turning a negative row count into a huge copy size.
    if (x0 == 0 && x1 == s.w && s.pitch_px == s.w && x1 > x0 && y1 > y0) {
      // Whole rows without padding lie end to end on both sides: one copy.
      std::memcpy(&f.pixels[static_cast<size_t>(y0) * s.w], Back(s) + static_cast<size_t>(y0) * s.pitch_px,
                  static_cast<size_t>(y1 - y0) * static_cast<size_t>(s.w) * 2);
    } else {
      for (int y = y0; y < y1; ++y) {
        // A part clipped to no width has nothing to copy, and its negative width would become a
        // huge size_t.
        if (x1 <= x0) break;
        std::memcpy(&f.pixels[static_cast<size_t>(y) * s.w + x0],
                    Back(s) + static_cast<size_t>(y) * s.pitch_px + x0, static_cast<size_t>(x1 - x0) * 2);
      }
    }
  }
  // Reports a loss once: reading it clears it.
  bool TakeLost() override {
    bool l = St().lost;
    St().lost = false;
    return l;
  }
};

}  // namespace

namespace detail {
VideoBackend& HeadlessVideo() {
  static os::HeadlessVideo v;
  return v;
}
}  // namespace detail

namespace headless {
void SetModes(std::vector<Mode> modes) { St().modes = std::move(modes); }
void ForceFormat(PixelFormat f) { St().format = f; }
void SetDesktopDepth(int bpp) { St().desktop_depth = bpp; }
void SetLost() { St().lost = true; }
void FailNextOpen() { St().fail_next_open = true; }
void KeepFrames(bool keep) { St().keep_frames = keep; }
const FrameView& LastFrame() { return St().last; }
int PresentCount() { return St().presents; }
void ResetVideo() { St() = HeadlessVideoState{}; }
}  // namespace headless

}  // namespace os
