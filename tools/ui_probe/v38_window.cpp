/*
 * Builds a tabbed window with a scrolling list of numbered cells, and lets the probe refill it,
 * describe it and find points on its scroll bar. ListWindow owns the numbers and hands the list a
 * pointer to them; each EntryRow copies out the one number it shows. The outside functions keep no
 * window pointer: every call looks the window up again through Open, so they report failure or
 * "not open" once it is gone.
 */
#include "tools/ui_probe/v38_window.h"

#include <cstdio>
#include <vector>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/v38_list.h"
#include "client/menu/kit/window_elements.h"
#include "tools/ui_probe/probe_objects.h"

namespace uiprobe {

namespace {

// The title is the framed windows' own default caption (選項): the game's ids near it belong to
// other windows (20078 is the game server's refusal).
constexpr std::int32_t kTitle = 20077, kLeftTab = 20079, kRightTab = 20080;

// One cell: the entry's number in a framed box; a filler cell stays empty.
struct EntryRow : V38::MenuListItem {
  std::int32_t shown = -1;
  std::int32_t OnCreate() override {
    // In the 60 x 40 pitch this leaves a gap of 4 pixels between neighbouring cells.
    SetSize(56, 36);
    return 1;
  }
  void SetEntry(const void* const* data, std::int32_t index) override {
    // `data` points to the pointer that SetRows was given, so one dereference yields the start of
    // the entries array.
    shown = static_cast<const std::int32_t*>(*data)[index];
  }
  void ClearEntry() override { shown = -1; }
  std::int32_t Draw(std::uint32_t) override {
    SceneObject* o = object();
    // A negative rowIndex marks a cell without an entry; it draws neither frame nor number.
    if (o == nullptr || rowIndex < 0) return 1;
    Menu_DrawFramedBox(o->x, o->y, o->x + 56, o->y + 36, o->plane);
    char text[16];
    std::snprintf(text, sizeof text, "%d", shown);
    Menu_DrawText(o, text, 0, 0, 56, 36, 1, 0, 1, 2, 1, 0, 16);
    return 1;
  }
};

class ListWindow : public V38::SmallBaseMenuTab {
 public:
  V38::MenuList* list = V38::Make<V38::MenuList>();
  // Must outlive SetEntries, since the list receives a bare pointer into it.
  std::vector<std::int32_t> entries;

  std::int32_t OnCreate() override {
    title.textId = kTitle;
    leftCaption.textId = kLeftTab;
    rightCaption.textId = kRightTab;
    const std::int32_t built = SmallBaseMenuTab::OnCreate();
    list->SetLayout(&V38::MakeRow<EntryRow>, nullptr, nullptr, nullptr, 30, 90, 60, 40, 3, 4);
    list->Attach(this);
    list->Show(0, 0);
    RegisterChildWindow(list, Click(&ListWindow::OnRow));
    // Ten entries in 3 x 4 cells leave two cells as filler.
    SetEntries(10, 0);
    return built;
  }

  // Entry i holds 100 + i, so a count of 10 gives 100 to 109 and a shown number tells its index.
  // Resizing may move the array, so SetRows has to follow every change. The count must not be
  // negative, as the cast would make it huge; SetV38ListRows checks that first.
  void SetEntries(std::int32_t count, std::int32_t extent) {
    entries.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) entries[static_cast<std::size_t>(i)] = 100 + i;
    list->SetRows(entries.data(), count, extent);
  }

  std::int32_t OnRow(std::uint32_t) {
    LogEvent("v38 list row " + std::to_string(event().value));
    return 1;
  }
};

// Tries every menu id and returns the first instance that is a ListWindow; the dynamic_cast turns
// down other windows and null alike.
ListWindow* Open() {
  for (std::int32_t id = 0; id < kMenuIdCount; ++id)
    if (auto* w = dynamic_cast<ListWindow*>(V38::FindWindow(Menu_GetInstance(id)))) return w;
  return nullptr;
}

}  // namespace

void* OpenV38ListWindow(void*) { return V38::Open<ListWindow>(300, 150); }

bool SetV38ListRows(std::int32_t count, std::int32_t extent) {
  ListWindow* w = Open();
  if (w == nullptr || count < 0 || count > 10000) return false;
  w->SetEntries(count, extent);
  return true;
}

std::string DescribeV38ListWindow() {
  ListWindow* w = Open();
  if (w == nullptr || w->object() == nullptr)
    return "not open, V38 windows left " + std::to_string(V38::CountWindows()) + "\n";
  const SceneObject* o = w->object();
  std::string out = "window at " + std::to_string(o->x) + "," + std::to_string(o->y) + " size " +
                    std::to_string(o->collideX2 - o->collideX1) + "x" + std::to_string(o->collideY2 - o->collideY1) +
                    " right tab " + std::to_string(w->IsRightTab()) + " children " +
                    std::to_string(w->children().size()) + " V38 windows " + std::to_string(V38::CountWindows()) + "\n";
  const V38::MenuList* l = w->list;
  if (const V38::MenuVScrlBar* b = l->bar()) {
    out += "bar track " + std::to_string(b->track) + " content " + std::to_string(b->content) + " position " +
           std::to_string(b->position) + " step " + std::to_string(b->step) + " thumb y " +
           std::to_string(b->thumbButton != nullptr ? b->thumbButton->y : 0) + "\n";
  }
  out += "cells";
  // The cast to EntryRow holds because SetLayout was given MakeRow<EntryRow> as the list's row
  // maker.
  for (const V38::MenuListItem* r : l->rows())
    out += " " + std::to_string(r->rowIndex == -2 ? -2 : static_cast<const EntryRow*>(r)->shown);
  out += "\n";
  return out;
}

// Any control other than 0 or 1 means the down arrow. The point is the middle of the control's
// collide box: x 100 with a width of 16 gives 108. On false, x and y are left untouched.
bool V38BarPoint(std::int32_t control, std::int32_t* x, std::int32_t* y) {
  ListWindow* w = Open();
  const V38::MenuVScrlBar* b = w != nullptr ? w->list->bar() : nullptr;
  if (b == nullptr) return false;
  const SceneObject* c = control == 0 ? b->upButton : control == 1 ? b->thumbButton : b->downButton;
  if (c == nullptr) return false;
  *x = c->x + (c->collideX2 - c->collideX1) / 2;
  *y = c->y + (c->collideY2 - c->collideY1) / 2;
  return true;
}

}  // namespace uiprobe
