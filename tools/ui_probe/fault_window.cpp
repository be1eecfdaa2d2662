#include "tools/ui_probe/fault_window.h"

#include <cstdint>
#include <string>

#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_names.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kWidth = 300, kHeight = 200;
constexpr std::uint32_t kFace = 0x2104, kBlackBox = 0x0000, kLid = 0xBDF7;
constexpr std::uint32_t kWhite = 1, kBlack = 9;  // the text layer's colours
constexpr std::int32_t kFirst = 1, kSecond = 2, kClose = 3;
constexpr std::int32_t kFaultX = 800;  // the title bar reaches 76 pixels past the right edge
// Texts of the text table, drawn black on black: one as the table holds it (its words, 技能, are
// those of another id too), one copied first (所需功勳, the words of no other id). A finding names
// each by its id.
constexpr std::int32_t kTableText = 20025, kCopiedText = 20032;

void Press(SceneObject* b, std::int32_t event, std::int32_t id) { Menu_StorePressedId(b, event, id); }

struct ProbeDrawnWindow : MenuWindowBody {
  explicit ProbeDrawnWindow(bool faulty) : faulty(faulty) {}
  bool faulty;
  std::string dark = os::Big5("黑字黑底"), under = os::Big5("蓋住的字"), plain = os::Big5("白字");
  std::string copied;

  void Build(WindowRef& w) override {
    // Side by side in the clean window; the second one 40 pixels into the first in the faulty one.
    w.Add({.x = 20, .y = 160, .width = 80, .height = 24, .id = kFirst, .callback = &Press});
    w.Add({.x = faulty ? 60 : 120, .y = 160, .width = 80, .height = 24, .id = kSecond, .callback = &Press});
    w.Add({.x = 270, .y = 4, .id = kClose, .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1,
           .callback = &Press});
  }

  void Draw(WindowRef& w) override {
    const std::int32_t plane = w.object()->plane, x = w.x(), y = w.y();
    Menu_FillBox(x, y, x + kWidth, y + kHeight, plane, kFace, kFillSolid);
    w.Text(plain.c_str(), 10, 4, 200, 20, 1, kWhite);
    if (!faulty) return;
    Menu_FillBox(x + 10, y + 40, x + 210, y + 64, plane, kBlackBox, kFillSolid);
    w.Text(dark.c_str(), 10, 42, 200, 20, 1, kBlack);
    w.Text(under.c_str(), 10, 80, 200, 20, 1, kWhite);
    Menu_FillBox(x + 10, y + 78, x + 210, y + 102, plane, kLid, kFillSolid);
    Menu_FillBox(x - 40, y + 120, x - 10, y + 140, plane, kLid, kFillSolid);
    Menu_FillBox(x + 10, y + 104, x + 150, y + 128, plane, kBlackBox, kFillSolid);
    w.Text(Text_GetName(kTableText), 12, 106, 40, 20, 1, kBlack);
    copied = Text_GetName(kCopiedText);
    w.Text(copied.c_str(), 60, 106, 80, 20, 1, kBlack);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kClose) w.Close();
  }

  // The faulty window is then put part way off the screen, as a player may drag one: the driver
  // brings a window inside the screen only where it opens.
  void OnFrame(WindowRef& w) override {
    if (!faulty || dragged) return;
    ElementView(w.object()).setPos(kFaultX, 200);
    dragged = true;
  }
  bool dragged = false;
};

WindowLayout Layout(std::int32_t x) {
  return WindowLayout{.x = x, .y = 200, .width = kWidth, .height = kHeight, .framed = false};
}

}  // namespace

void* OpenFaultWindow(void*) { return Menu_OpenWindow<ProbeDrawnWindow>(Layout(kFaultX), true); }
void* OpenCleanWindow(void*) { return Menu_OpenWindow<ProbeDrawnWindow>(Layout(300), false); }

}  // namespace uiprobe
