#include "tools/ui_probe/test_window.h"

#include <cstring>
#include <string>

#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "engine/objects/edit_boxes.h"
#include "engine/platform/os/text.h"
#include "tools/ui_probe/probe_objects.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kWidth = 360, kHeight = 220;
constexpr std::int32_t kLeft = 332, kTop = 274;  // centred on 1024 x 768
constexpr std::int32_t kBoxes = 3, kBoxChars = 20, kFirstBox = 11;
constexpr std::int32_t kOk = 1, kCancel = 2;
constexpr std::uint32_t kTitleBar = 0x2A7F, kBoxFrame = 0x7BEF, kBoxFocus = 0xFFE0;
// Solid pale faces: the kit captions the buttons in black, in its hot red under the pointer and in
// grey while the window takes no input, and each of them reads on them (a face blended half with
// the black window would be as dark as the grey and the red).
constexpr std::uint32_t kButtonFace = 0xF7BE, kButtonDown = 0xDEDB;
constexpr std::uint32_t kWhiteText = 1;  // the text layer's colour 1

const char* EventName(std::int32_t e) {
  switch (e) {
    case ElementEvent_Enter: return "Enter";
    case ElementEvent_Enter2: return "Enter2";
    case ElementEvent_Leave: return "Leave";
    case ElementEvent_Press: return "Press";
    case ElementEvent_Click: return "Click";
    case ElementEvent_BackInside: return "BackInside";
    case ElementEvent_OutsidePressed: return "OutsidePressed";
    case ElementEvent_ReleasedOutside: return "ReleasedOutside";
    case ElementEvent_Over: return "Over";
    case ElementEvent_RightClick: return "RightClick";
    default: return "?";
  }
}

// The buttons report here first, then to the kit's standard callback.
void ButtonEvent(SceneObject* b, std::int32_t event, std::int32_t id) {
  if (event != ElementEvent_Draw) LogEvent("button " + std::to_string(id) + " " + EventName(event));
  Menu_StorePressedId(b, event, id);
}

constexpr ControlDesc kControls[] = {
    {.x = 80, .y = 176, .width = 80, .height = 24, .id = kOk, .callback = &ButtonEvent, .text = "OK"},
    {.x = 200, .y = 176, .width = 80, .height = 24, .id = kCancel, .callback = &ButtonEvent, .text = "Cancel"},
};

const WindowLayout kLayout{.x = kLeft,
                       .y = kTop,
                       .width = kWidth,
                       .height = kHeight,
                       .slide = true,
                       .slideFromX = kLeft,
                       .slideFromY = -kHeight,
                       .focusedEdit = kFirstBox,
                       .controls = kControls};

struct TestWindow : MenuWindowBody {
  char text[kBoxes][kBoxChars + 1] = {};
  std::string title = os::Big5("ui_probe 測試");

  void Build(WindowRef& w) override {
    for (std::int32_t i = 0; i < kBoxes; ++i)
      w.Add({.x = 100, .y = 48 + 36 * i, .width = 200, .height = 16, .id = kFirstBox + i,
             .kind = ControlKind::EditBox, .colour = kWhiteText, .buffer = text[i], .maxChars = kBoxChars});
  }

  void Draw(WindowRef& w) override {
    const std::int32_t plane = w.object()->plane;
    Menu_FillBox(w.x(), w.y(), w.x() + kWidth, w.y() + 24, plane, kTitleBar);
    w.Text(title.c_str(), 8, 2, 240, 20, 1, kWhiteText, kAlignLeft);
    for (std::int32_t id : {kOk, kCancel}) {
      SceneObject* b = w.Find(id);
      if (b == nullptr) continue;
      std::int32_t x, y, bw, bh;
      Menu_GetRect(b, &x, &y, &bw, &bh);
      Menu_FillBox(x, y, x + bw, y + bh, plane, Menu_IsPressed(b) ? kButtonDown : kButtonFace, kFillSolid);
    }
    for (std::int32_t i = 0; i < kBoxes; ++i) {
      SceneObject* box = w.Find(kFirstBox + i);
      if (box == nullptr) continue;
      std::int32_t x, y, bw, bh;
      Menu_GetRect(box, &x, &y, &bw, &bh);
      const bool focus = Obj_EditHasFocus(box) != 0;
      // The box's edges only: this pass comes after the typed text, and a blended face over it
      // would dim the white text to grey.
      const std::uint32_t edge = focus ? kBoxFocus : kBoxFrame;
      Menu_FillBox(x - 2, y - 2, x + bw + 2, y, plane, edge, kFillSolid);
      Menu_FillBox(x - 2, y + bh, x + bw + 2, y + bh + 2, plane, edge, kFillSolid);
      Menu_FillBox(x - 2, y, x, y + bh, plane, edge, kFillSolid);
      Menu_FillBox(x + bw, y, x + bw + 2, y + bh, plane, edge, kFillSolid);
    }
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    LogEvent("window pressed " + std::to_string(id));
    if (id == kOk) {
      // The first box's text as it stands (no terminator), to whatever game server is connected.
      Net_SendMessage(0, Net_NextSerial(), kTestWindowMessage, text[0], static_cast<int>(std::strlen(text[0])), 0);
    } else if (id == kCancel) {
      w.Close();
    }
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t id, std::int32_t key) override {
    if (key == 13 || key == 27) LogEvent("edit " + std::to_string(id) + " key " + std::to_string(key));
    return 1;
  }
};

}  // namespace

void* OpenTestWindow(void*) { return Menu_OpenWindow<TestWindow>(kLayout); }

}  // namespace uiprobe
