// The drop-down picker of the trade-window kit (see trade_dropdown.h).

#include "client/windows/trade/trade_dropdown.h"

#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "engine/resource/shape_names.h"

#include <algorithm>

namespace {
constexpr std::int32_t kDropParkedX = 3000, kDropHeadParkedX = 30000;
constexpr std::int32_t kDropFirstGap = 20, kDropStep = 20;
constexpr std::int32_t kDropFallbackWidth = 130, kDropFallbackHeight = 18;
// An option row of Edit3.shp is 112 pixels wide; columns keep two pixels between them.
constexpr std::int32_t kDropColumnWidth = 114;
}  // namespace

void TradeDropDown::Build(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t count,
                          const char* shapeFile, void (*callback)(SceneObject*, std::int32_t, std::int32_t)) {
  headId = id;
  headX = x;
  headY = y;
  const ShapeId shape = Shape_LookupName(shapeFile);
  const ControlDesc base{.width = shape >= 0 ? 0 : kDropFallbackWidth, .height = shape >= 0 ? 0 : kDropFallbackHeight,
                         .shape = shape, .frames = shape >= 0 ? 1 : 0, .callback = callback, .soundId = 4};
  ControlDesc d = base;
  d.x = x;
  d.y = y;
  d.id = id;
  head = w.Add(d);
  entries.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    d = base;
    d.x = kDropParkedX;
    d.y = 0;
    d.id = id + 1 + i;
    entries.push_back(w.Add(d));
  }
}

bool TradeDropDown::IsOpen() const {
  return !entries.empty() && entries.front() != nullptr && ElementView(entries.front()).x() != kDropParkedX;
}

void TradeDropDown::Open() {
  if (columnRows > 0) {
    // A long list in rows a full row apart, column by column upward from the head, the block
    // moved left as far as it must to stay inside the window.
    const std::int32_t n = static_cast<std::int32_t>(entries.size());
    const std::int32_t columns = (n + columnRows - 1) / columnRows;
    const std::int32_t width = kDropColumnWidth;
    const std::int32_t left = std::max(leftLimit, std::min(headX, rightLimit - columns * width));
    for (std::int32_t i = 0; i < n; ++i)
      Menu_SetElementPos(entries[static_cast<std::size_t>(i)], left + (i / columnRows) * width,
                         headY - kDropStep * (i % columnRows + 1));
    return;
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    Menu_SetElementPos(entries[i], headX, headY + kDropFirstGap + kDropStep * static_cast<std::int32_t>(i));
}

void TradeDropDown::Close() {
  for (SceneObject* e : entries) Menu_SetElementPos(e, kDropParkedX, 0);
}

void TradeDropDown::Toggle() {
  if (IsOpen())
    Close();
  else
    Open();
}

void TradeDropDown::Show(std::int32_t x, std::int32_t y) {
  headX = x;
  headY = y;
  Menu_SetElementPos(head, x, y);
}

void TradeDropDown::Park() {
  Close();
  Menu_SetElementPos(head, kDropHeadParkedX, headY);
}

std::int32_t TradeDropDown::EntryOf(std::int32_t id) const {
  const std::int32_t i = id - headId - 1;
  return i >= 0 && i < static_cast<std::int32_t>(entries.size()) ? i : -1;
}
