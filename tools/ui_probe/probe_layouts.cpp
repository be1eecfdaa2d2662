// The probe's view of the layout windows (see probe_layouts.h).

#include "tools/ui_probe/probe_layouts.h"

#include <cstdio>

#include "client/forms/layout_windows.h"
#include "client/menu/kit/window_elements.h"

namespace uiprobe {

namespace {

// The fields after the place depend on the kind, because value and selected change meaning with
// it: value is the tick of a check, the content kind of a slot and the open flag of a combo, while
// selected is a slot's source or a combo's choice.
std::string LayoutLine(const LayoutControl& c, const char* indent) {
  char line[400];
  // A control without an element is still listed, at -1,-1.
  const SceneObject* e = c.element;
  // Indexed by record.custom, so the order has to agree with the numbers tested below: 2 check, 3
  // slot, 5 combo. Values above 6 print "?".
  const char* kinds[] = {"-", "button", "check", "slot", "static", "combo", "item"};
  const char* kind = c.record.custom <= 6 ? kinds[c.record.custom] : "?";
  std::snprintf(line, sizeof line, "%s%u %s at %d,%d", indent, ResEdit_RecordId(c.record), kind, e ? e->x : -1,
                e ? e->y : -1);
  std::string s = line;
  if (c.record.custom == 2) s += " checked=" + std::to_string(c.value);
  if (c.record.custom == 3) {
    std::snprintf(line, sizeof line, " kind=%d source=%d slot=%d id=%d extra=%d", c.value, c.selected, c.slot.slot,
                  c.slot.id, c.slot.extra);
    s += line;
  }
  if (c.record.custom == 5) s += " open=" + std::to_string(c.value) + " chosen=" + std::to_string(c.selected) + " text=\"" + c.text + "\"";
  return s + "\n";
}

}  // namespace

std::string DescribeLayouts() {
  std::string out;
  std::int32_t windows = 0, controls = 0, all = 0;
  ResEdit_GetCounts(&windows, &controls, &all);
  out += "counts " + std::to_string(windows) + " " + std::to_string(controls) + " " + std::to_string(all) + "\n";
  for (LayoutControl* w : Layout_BuiltWindows()) {
    out += std::string("window ") + w->record.id + " at " + std::to_string(w->element->x) + "," +
           std::to_string(w->element->y) + " state " + std::to_string(ElementView(w->element).lifeState()) + "\n";
    // The window heads its own chain of controls, so the walk starts at its next; items hang on
    // their control's separate chain and are indented deeper.
    for (LayoutControl* c = w->next; c != nullptr; c = c->next) {
      out += LayoutLine(*c, "  ");
      for (LayoutControl* item = c->firstItem; item != nullptr; item = item->next) out += LayoutLine(*item, "    ");
    }
  }
  const LayoutRecord* selection = Layout_GetSelection();
  out += selection ? "selection\n" : "no selection\n";
  for (const std::string& line : ResEdit_RecordInfoLines(selection)) out += "  " + line + "\n";
  return out;
}

}  // namespace uiprobe
