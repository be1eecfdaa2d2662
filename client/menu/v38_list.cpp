// The V38 list and its vertical scroll bar (see v38_list.h).

#include "client/menu/v38_list.h"

#include <algorithm>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/window_elements.h"
#include "client/shell/input_state.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "engine/draw/draw.h"

namespace V38 {
namespace {
// Shows a scrolling grid of reusable row windows next to a scroll bar. The bar keeps a pixel
// position between 0 and content minus track, changed by its arrows, track and thumb or by the
// list's wheel handling. On its own frame the list compares that position with the one it last
// showed and, when they differ, turns it into a first line and fills or clears its rows.
// MenuList::OnCreate builds the rows and the bar, so SetLayout must come before it; SetRows may be
// called again whenever the data changes.
constexpr std::uint32_t kV38ListOwnClip = 0x1000000u;
constexpr std::int32_t kHoldFrames = 30;
// Arrow size when the game data lacks the arrow sprite.
constexpr std::int32_t kFallbackArrow = 16;

std::int32_t ShapeOf(const char* file) { return file != nullptr ? Shape_LookupName(file) : -1; }

// Draws at (x, y) and cuts the sprite off at (cx2, cy2), so one long sprite serves any length. A
// negative shape, meaning a missing file, draws nothing.
void QueueClipped(std::int32_t shape, std::int32_t x, std::int32_t y, std::int32_t plane, std::int32_t cx2,
                  std::int32_t cy2) {
  if (shape < 0) return;
  Menu_QueueShape(Shape_GetData(shape), kV38ListOwnClip, x, y, plane, x, y, cx2, cy2);
}
}  // namespace

// ---- MenuVScrlBar ----

MenuVScrlBar::MenuVScrlBar() { backgroundShape = Shape_LookupName("Shape\\Menu\\V38\\ScrollBG.SHP"); }

// Has to run before OnCreate, which sizes the buttons from the arrow measured here, and before the
// two length setters, which subtract its height. When the up sprite cannot be measured, a size
// from an earlier Init is kept and the fallback is used only if there is none.
void MenuVScrlBar::Init(const char* up, const char* body, const char* cap, const char* down, std::int32_t trackLength,
                        std::int32_t contentLength, std::int32_t pos, std::int32_t stepLength) {
  upShape = ShapeOf(up);
  bodyShape = ShapeOf(body);
  capShape = ShapeOf(cap);
  downShape = ShapeOf(down);
  track = trackLength;
  content = contentLength;
  position = pos;
  step = stepLength;
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  if (upShape >= 0 && Shape_GetInfo(upShape, &hx, &hy, &w, &h) != 0) {
    arrowWidth = w;
    arrowHeight = h;
  } else if (arrowWidth == 0) {
    arrowWidth = arrowHeight = kFallbackArrow;
  }
}

std::int32_t MenuVScrlBar::OnCreate() {
  ButtonDesc d;
  d.soundId = 4;
  d.frames = 1;
  d.width = arrowWidth;
  d.height = arrowHeight;
  d.shape = upShape;
  upButton = AddButton(d);
  d.shape = -1;  // the thumb draws its two sprites itself
  d.frames = 0;
  thumbButton = AddButton(d);
  d.shape = downShape;
  d.frames = 1;
  downButton = AddButton(d);
  // The thumb has no sprite of its own, so DrawThumb is hooked in as its paint handler.
  RegisterChild(thumbButton, nullptr, Paint(&MenuVScrlBar::DrawThumb));
  Layout();
  return 1;
}

// Lengths are raised to at least 1 because ThumbLength, Layout and OnFrame divide by content or by
// a ratio built on track. Content shorter than the track leaves 0 as the one possible position.
std::int32_t MenuVScrlBar::Normalise() {
  if (content <= 0) content = 1;
  if (track <= 0) track = 1;
  if (step <= 0) step = 1;
  const std::int32_t largest = std::max(0, content - track);
  position = std::clamp(position, 0, largest);
  return largest;
}

void MenuVScrlBar::SetTrackLength(std::int32_t length) {
  // Both setters take off the same two arrows, so the scroll range stays exact. With 16-pixel
  // arrows, 150 pixels shown of 360 give track 118 and content 328, and the largest position is
  // 210, the same as 360 - 150.
  track = length - 2 * arrowHeight;
  Normalise();
}
void MenuVScrlBar::SetContentLength(std::int32_t length) {
  content = length - 2 * arrowHeight;
  Normalise();
}
void MenuVScrlBar::SetPosition(std::int32_t p) {
  position = p;
  Normalise();
}
void MenuVScrlBar::SetStep(std::int32_t s) {
  step = s;
  Normalise();
}
void MenuVScrlBar::ScrollDown() {
  position += step;
  Normalise();
}
void MenuVScrlBar::ScrollUp() {
  position -= step;
  Normalise();
}

float MenuVScrlBar::ThumbLength() const {
  // The thumb covers the share of the track that the track is of the content: 118 of 328 gives 118
  // * 118 / 328, about 42 pixels. Short content is capped at the full track.
  return static_cast<float>(track) * std::min(1.0f, static_cast<float>(track) / static_cast<float>(content));
}

void MenuVScrlBar::Layout() {
  Normalise();
  if (upButton != nullptr) Menu_SetPos(upButton, 0, 0);
  const std::int32_t upY = upButton != nullptr ? Menu_GetY(upButton) : 0;
  // Position scaled from content to track. At the largest position in the case above, 210 / 328 *
  // 118 gives 75, and 75 plus the 42-pixel thumb stays inside the track of 118.
  const auto offset = static_cast<std::int32_t>(static_cast<float>(position) / static_cast<float>(content) *
                                                static_cast<float>(track));
  if (thumbButton != nullptr) {
    Menu_SetPos(thumbButton, 0, upY + arrowHeight + offset);
    thumbButton->collideX1 = thumbButton->collideY1 = 0;
    thumbButton->collideX2 = arrowWidth;
    thumbButton->collideY2 = static_cast<std::int32_t>(ThumbLength());
  }
  if (downButton != nullptr) Menu_SetPos(downButton, 0, upY + arrowHeight + track);
  if (object() != nullptr) {
    // The bar's own hit area spans both arrows and the track, so a press beside the thumb still
    // counts as over the bar.
    object()->collideX1 = object()->collideY1 = 0;
    object()->collideX2 = arrowWidth;
    object()->collideY2 = track + 2 * arrowHeight;
  }
}

std::int32_t MenuVScrlBar::Draw(std::uint32_t) {
  if (backgroundShape == -1 || object() == nullptr) return 1;
  const SceneObject* o = object();
  QueueClipped(backgroundShape, o->x, o->y, o->plane, o->x + arrowWidth, o->y + track + 2 * arrowHeight);
  return 1;
}

std::int32_t MenuVScrlBar::DrawThumb(SceneObject* thumb, std::int32_t, std::int32_t) {
  if (thumb == nullptr) return 0;
  const auto length = static_cast<std::int32_t>(ThumbLength());
  QueueClipped(bodyShape, thumb->x, thumb->y, thumb->plane, thumb->x + arrowWidth, thumb->y + length);
  // The cap ends where the track ends: a cap sprite longer than the room left below the thumb
  // must not run out of the bar over what lies beneath it.
  const SceneObject* bar = object();
  // Without a window object the end falls on the thumb's own end, and the test below then skips
  // the cap.
  const std::int32_t trackEnd = bar != nullptr ? bar->y + arrowHeight + track : thumb->y + length;
  if (capShape >= 0 && thumb->y + length < trackEnd)
    QueueClipped(capShape, thumb->x, thumb->y + length, thumb->plane, thumb->x + arrowWidth, trackEnd);
  return 1;
}

SceneObject* MenuVScrlBar::BusyControl() const {
  for (SceneObject* c : {upButton, thumbButton, downButton})
    if (c != nullptr && Menu_IsPressed(c)) return c;
  return nullptr;
}

std::int32_t MenuVScrlBar::OnFrame(std::uint32_t) {
  SetEnabled(true);
  const std::int32_t mx = g_InputState.mouseX, my = g_InputState.mouseY;
  if ((g_InputState.mouse & 1u) != 0) {
    SceneObject* busy = BusyControl();
    const float perPixel = static_cast<float>(track) / static_cast<float>(content);
    // A pressed button keeps the bar in control even when the pointer has slid off it.
    if (IsMouseOverFlag() || busy != nullptr) {
      dragging = 1;
      // Brings the thumb's coordinates up to date before the pointer is compared with them below.
      if (thumbButton != nullptr) Menu_UpdatePosition(thumbButton, 0);
      if (busy != thumbButton) {
        // An arrow held, or the track pressed: one step toward the mouse at once, then after a
        // wait one step every frame.
        dragX = dragY = -1;
        // The first press frame steps at once and makes stepCount 1. The next 30 frames return
        // here, the 31st steps again and makes it 2, and from then on this test fails and each
        // frame steps.
        if (stepCount == 1 && ++holdFrames <= kHoldFrames) {
          Layout();
          return 1;
        }
        const std::int32_t thumbY = thumbButton != nullptr ? thumbButton->y : 0;
        // Direction comes from the pointer's side of the thumb's top edge, not from which arrow is
        // held.
        position += my < thumbY ? -step : step;
        ++stepCount;
        Layout();
        return 1;
      }
      // Pointer pixels become content pixels: with track 118 and content 328, moving 10 pixels
      // gives 10 / 0.36, cut to 27. A dragY of -1 means there is no earlier point yet, so the
      // first frame of a drag only records one.
      if (dragY != -1 && my != dragY) position += static_cast<std::int32_t>(static_cast<float>(my - dragY) / perPixel);
    } else {
      // The button went down away from the bar, so this press must not move it.
      if (dragging == 0) {
        dragX = dragY = -1;
        stepCount = holdFrames = 0;
        Layout();
        return 1;
      }
      const std::int32_t top = object() != nullptr ? object()->y + arrowHeight : 0;
      // Off the bar, a drag already begun goes on as long as the pointer's height is within the
      // track.
      if (dragY != -1 && my >= top && my <= top + track && my != dragY)
        position += static_cast<std::int32_t>(static_cast<float>(my - dragY) / perPixel);
    }
    dragX = mx;
    dragY = my;
  } else {
    dragging = 0;
    stepCount = holdFrames = 0;
    dragX = dragY = -1;
  }
  Layout();
  return 1;
}

// ---- MenuList ----

void MenuList::SetLayout(RowFactory rowFactory, void* context, FillFn fillFn, ClearFn clearFn, std::int32_t ox,
                         std::int32_t oy, std::int32_t px, std::int32_t py, std::int32_t cols, std::int32_t rowCount) {
  factory = rowFactory;
  factoryContext = context;
  fill = fillFn != nullptr ? fillFn : &DefaultFill;
  clear = clearFn != nullptr ? clearFn : &DefaultClear;
  originX = ox;
  originY = oy;
  pitchX = px;
  pitchY = py;
  columns = cols;
  rowsShown = rowCount;
}

std::int32_t MenuList::OnCreate() {
  if (factory != nullptr) {
    for (std::int32_t i = 0; i < rowsShown; ++i)
      for (std::int32_t j = 0; j < columns; ++j) {
        MenuListItem* item = factory(factoryContext);
        if (item == nullptr) continue;
        // Attached before Show; a row that fails to show is deleted and never enters rows_, so
        // later rows move up one place in the index that OnFrame maps to entries.
        item->Attach(this);
        if (item->Show(0, 0) == 0) {
          DeleteWindow(item);
          continue;
        }
        item->SetPos(j * pitchX + originX, i * pitchY + originY);
        RegisterChildWindow(item, Click(&MenuList::ForwardItemEvent));
        rows_.push_back(item);
      }
  }
  bar_ = Make<MenuVScrlBar>();
  bar_->Init("Shape\\Menu\\ScrollUp01.SHP", "Shape\\Menu\\ScrollBlk01_1.SHP", "Shape\\Menu\\ScrollBlk01_2.SHP",
             "Shape\\Menu\\ScrollDn01.SHP", 200, 0, 0, 30);
  bar_->Attach(this);
  if (bar_->Show(0, 0) == 0) {
    DeleteWindow(bar_);
    bar_ = nullptr;
    return 1;
  }
  bar_->SetPos(pitchX * columns + originX, originY);
  // Sets the real track in place of the 200 given to Init, and needs the arrow height Init found.
  bar_->SetTrackLength(rowsShown * pitchY);
  bar_->SetContentLength(0);
  bar_->SetStep(pitchY);
  bar_->Layout();
  return 1;
}

void MenuList::SetRows(const void* rowsData, std::int32_t entryCount, std::int32_t rowsExtent) {
  data = rowsData;
  count = std::max(0, entryCount);
  extent = std::max(rowsExtent, count);
  if (bar_ != nullptr && columns > 0) {
    // In 64 bits and capped: the extent comes from the caller's data.
    const std::int64_t rowsCovered = (static_cast<std::int64_t>(extent) + columns - 1) / columns;
    bar_->SetContentLength(static_cast<std::int32_t>(std::min<std::int64_t>(rowsCovered * pitchY, 0x3FFFFFFF)));
    bar_->Layout();
  }
  order.resize(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  // Normalise never leaves a negative position, so -1 cannot match and the next OnFrame rebinds
  // the rows even if the list did not move.
  lastShown = -1;
}

void MenuList::ScrollDown() {
  if (bar_ != nullptr) bar_->ScrollDown();
}
void MenuList::ScrollUp() {
  if (bar_ != nullptr) bar_->ScrollUp();
}

std::int32_t MenuList::ForwardItemEvent(std::uint32_t) {
  // The list passes itself on as the source, so the parent deals with the list and not with a
  // single row.
  if (parent() != nullptr) parent()->PostEvent(nullptr, event().event, event().value, this);
  return 1;
}

void MenuList::DefaultFill(MenuListItem* row, const void* const* rowsData, std::int32_t index) {
  row->rowIndex = index;
  // The row receives the address of the list's data pointer, not the pointer itself, so it must
  // not outlive the list.
  row->dataRef = rowsData;
  row->SetEntry(rowsData, index);
}

void MenuList::DefaultClear(MenuListItem* row) {
  // A negative index marks a row without an entry, since entry indices start at 0.
  row->rowIndex = -2;
  row->ClearEntry();
}

std::int32_t MenuList::OnFrame(std::uint32_t) {
  if (bar_ == nullptr) return 1;
  const std::int32_t wheel = g_InputState.wheel;
  if (wheel != 0 && IsMouseOverTree()) {
    // A wheel value of 120 gives -1 and so moves three steps up; a value smaller than 120 either
    // way divides to 0 and does nothing.
    bar_->position += (wheel / -120) * bar_->step * 3;
    bar_->Normalise();
  }
  SetEnabled(true);
  if (bar_->position == lastShown) return 1;
  lastShown = bar_->position;
  const std::int32_t top = pitchY > 0 ? bar_->position / pitchY : 0;
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    const auto j = static_cast<std::int32_t>(n) / std::max(1, columns);
    const auto k = static_cast<std::int32_t>(n) % std::max(1, columns);
    const std::int32_t r = (top + j) * columns + k;
    if (r < 0 || r >= count)
      clear(rows_[n]);
    else
      fill(rows_[n], &data, order[static_cast<std::size_t>(r)]);
  }
  return 1;
}

}  // namespace V38
