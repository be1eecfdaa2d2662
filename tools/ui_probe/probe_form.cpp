/*
 * Opens two test windows on the client's own toolkit and records what reaches them: a form with
 * two question buttons and an edit box, and the registry's amount box with a callback from here.
 * What they receive goes to LogEvent, while the Describe functions read the live state back as
 * text. g_form ties the free functions to the open form: the constructor sets it and the
 * destructor clears it, so asking and describing test it for null first.
 */
#include "tools/ui_probe/probe_form.h"

#include <cstdio>

#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_questions.h"
#include "client/forms/form_widgets.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/windows/trade/name_box.h"
#include "engine/objects/edit_boxes.h"
#include "engine/platform/os/text.h"
#include "tools/ui_probe/probe_objects.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kAskNumber = 1, kAskConfirm = 2;
// The message box's frame (320 x 180), centred on 1024 x 768.
constexpr const char* kFormPicture = "Shape\\Menu\\Msg_Frm.SHP";
// Half of what the screen leaves over: (1024 - 320) / 2 = 352 and (768 - 180) / 2 = 294. A picture
// of another size needs all four numbers changed together.
constexpr std::int32_t kFormLeft = 352, kFormTop = 294, kFormWidth = 320, kFormHeight = 180;

constexpr FormButtonRow kProbeButtons[] = {
    {.x = 40, .y = 140, .shape = "Shape\\Menu\\Btn05_1.SHP", .captionText = 16, .id = kAskNumber},
    {.x = 200, .y = 140, .shape = "Shape\\Menu\\Btn05_1.SHP", .captionText = 17, .id = kAskConfirm},
};

// Two lowercase digits a byte without separators, so the bytes 10 and 255 give "0aff"; a count of
// zero gives an empty string.
std::string FormBytesHex(const std::uint8_t* p, std::int32_t n) {
  std::string out;
  char b[3];
  for (std::int32_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    out += b;
  }
  return out;
}

class ProbeForm;
ProbeForm* g_form = nullptr;

class ProbeForm : public hForm {
 public:
  ProbeForm() {
    movable = 1;
    g_form = this;
  }
  ~ProbeForm() override {
    // A newer form may have taken the pointer over by now; clearing it regardless would hide that
    // form from the functions below.
    if (g_form == this) g_form = nullptr;
  }

  void OnOpened() override { LogEvent("form opened"); }
  void OnShown() override {
    LogEvent("form shown");
    Form_BuildButtons(this, kProbeButtons);
    // The form draws the box's frame itself (frameWidth x frameHeight below), so the kit's
    // whole-box text, a second click target under the three lines, is left out.
    const ::EditStyle style{.lines = 3, .colour = 1, .frameBox = false};
    edit_->Create(20, 50, 160, 20, 10, &style);
    edit_->frameWidth = 164;
    edit_->frameHeight = 62;
    edit_->Activate();
  }
  void OnClosed() override { LogEvent("form closed"); }
  void OnDestroy() override { LogEvent("form released"); }

  // The buttons and AskFromProbeForm both come through here, so a scenario's question takes the
  // same path as a click. The result tells just whether the question was accepted; the answer
  // itself comes in through OnMessage.
  void Ask(bool number) {
    const bool asked = number ? Form_AskNumber(this, 99, 0) : Form_AskConfirm(this, 3, question_.c_str());
    LogEvent(std::string("form ") + (number ? "number" : "yes/no") + " question " + (asked ? "asked" : "refused"));
  }

  void OnMessage(hObject*, std::uint32_t m, std::intptr_t w, std::intptr_t l) override {
    // Button messages with another lparam than 1 are ignored. w is the id from kProbeButtons, and
    // an id other than kAskNumber asks the yes/no question.
    if (m == kFormButton && l == 1) {
      Ask(w == kAskNumber);
    } else if (m == kFormQuestionAnswer) {
      LogEvent("form answer 655500 " + std::to_string(w) + " " + std::to_string(l));
    } else if (m == kFormPacket) {
      // w leads to the packet and l names the listener. The bytes are turned into text during this
      // call, so no pointer to the packet is kept.
      const FormPacket* p = FormPacketOf(w);
      LogEvent("form packet listener " + std::to_string(l) + " length " + std::to_string(p->length) + " " +
               FormBytesHex(p->data, p->length));
    }
  }

  void Paint() override {
    DrawTextCentred(0, 12, kFormWidth, 30, title_.c_str(), 1, 0);
    hForm::Paint();
  }

  std::string Lines() const {
    std::string out;
    std::int32_t i = 1;
    for (EditLine* l = edit_->firstLine(); l != nullptr; l = l->next, ++i)
      out += "line " + std::to_string(i) + " \"" + os::Big5ToUtf8(l->text()) + "\"\n";
    return out;
  }

 private:
  FormListenerScope listen_{this, {kListenAuction10}};
  hEdit* edit_ = new hEdit(this);
  // Held in Big5, as the drawing and question calls are given it, and as a member so that c_str()
  // stays valid while the form lives.
  std::string title_ = os::Big5("表單測試");
  std::string question_ = os::Big5("確定嗎？");
};

// A global because the menu's open argument is already taken up by the function pointer, which
// leaves no place to pass the answer along.
std::int32_t g_nameAnswer = 1;

std::int32_t NameBoxAnswered(char* text, std::int32_t result) {
  LogEvent("name box answered (\"" + os::Big5ToUtf8(text) + "\", " + std::to_string(result) + ") -> " +
           std::to_string(g_nameAnswer));
  return g_nameAnswer;
}

}  // namespace

void* OpenProbeForm(void*) {
  // The slide starts at y -180, the form's full height above the screen's top edge, and keeps the
  // column, so the movement is straight down to y 294.
  return Form_Open<ProbeForm>({.x = kFormLeft, .y = kFormTop, .background = kFormPicture, .slide = true,
                               .slideFromX = kFormLeft, .slideFromY = -kFormHeight});
}

std::string DescribeForms() {
  std::string out = "forms " + std::to_string(Form_Count()) + " listeners " + std::to_string(Form_ListenerCount()) +
                    " question " + (Form_PendingQuestion() != nullptr ? "pending" : "none") + " edit lines " +
                    std::to_string(Form_EditLineEntries()) + "\n";
  if (g_form != nullptr) {
    // The form can exist without a window object; its place and state are left out then, but its
    // edit lines still print.
    if (SceneObject* w = g_form->window())
      out += "probe form at " + std::to_string(ElementView(w).x()) + "," + std::to_string(ElementView(w).y()) +
             " state " + LifeStateName(ElementView(w).lifeState()) + "\n";
    out += g_form->Lines();
  }
  return out;
}

bool AskFromProbeForm(bool number) {
  if (g_form == nullptr) return false;
  g_form->Ask(number);
  return true;
}

void DestroyAllForms() {
  // Logged before the call, so lines the forms write while being destroyed come after this one.
  LogEvent("Form_DestroyAll");
  Form_DestroyAll();
}

bool OpenNameBox(std::int32_t answer) {
  // Set before the box opens, so the callback cannot return the answer of an earlier call.
  g_nameAnswer = answer;
  if (Menu_Get(MenuId_NpcServiceAmount) != nullptr) Menu_Close(MenuId_NpcServiceAmount);
  // The cast hides the callback's type from the compiler: NameBoxAnswered must keep the exact
  // signature the window calls, or the mismatch shows up at run time.
  const bool ok = Menu_Open(MenuId_NpcServiceAmount, reinterpret_cast<void*>(&NameBoxAnswered)) != nullptr;
  if (ok) Win_NpcSvc_SetAmountText(20260);
  return ok;
}

std::string DescribeNameBox() {
  if (Menu_Get(MenuId_NpcServiceAmount) == nullptr) return "not open\n";
  return "field \"" + os::Big5ToUtf8(Win_NpcAmount_Text()) + "\"\n";
}

}  // namespace uiprobe
