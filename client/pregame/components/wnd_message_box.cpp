/*
 * Drives the one message box that component windows share. OnCreate builds the controls once and
 * hides them; every Setup then lays out the ones its kind needs, stores the callers' windows and
 * callbacks, shows the box and returns a new serial. A button click comes back through OnNotify,
 * which calls the stored callback before closing, while CloseBySerial closes the box from outside
 * without calling either one. The stored owners are raw pointers, so a window that goes away first
 * has to be taken out with ForgetOwner.
 */
#include "client/pregame/components/wnd_message_box.h"

#include <string>

#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_factory.h"
#include "client/tables/text_tables.h"
#include "engine/display/display.h"

namespace {

constexpr const char* kFramePicture = "Shape\\Menu\\Msg_Frm.SHP";
constexpr std::int32_t kWndMessageBoxButtonStyle = 5;
constexpr std::int32_t kNumberLabelText = 20035;

// An id without a text gives an empty string, since building a std::string from a null pointer is
// undefined.
std::string WndMessageBoxTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? std::string(t) : std::string();
}

}  // namespace

namespace {
// The one box there is (the manager makes at most one), for ForgetOwner.
CWndMenuMessageBox* g_liveBox = nullptr;
}  // namespace

CWndMenuMessageBox::CWndMenuMessageBox(KMWnd::CUIObject* parent, const KMWnd::UIParams& params)
    : CWndMenuBase(parent, params) {
  g_liveBox = this;
}

CWndMenuMessageBox::~CWndMenuMessageBox() {
  // The comparison keeps the pointer intact if a newer box has registered itself before this one
  // is destroyed.
  if (g_liveBox == this) g_liveBox = nullptr;
}

// Each button is checked separately, so another window's callback on the other button survives.
// The box itself stays up: OnNotify still closes it on a click, just without a call.
void CWndMenuMessageBox::ForgetOwner(const KMWnd::CWndMenuBase* owner) {
  CWndMenuMessageBox* box = g_liveBox;
  if (box == nullptr || owner == nullptr) return;
  if (box->okOwner_ == owner) {
    box->okOwner_ = nullptr;
    box->okCallback_ = nullptr;
  }
  if (box->cancelOwner_ == owner) {
    box->cancelOwner_ = nullptr;
    box->cancelCallback_ = nullptr;
  }
}

void CWndMenuMessageBox::OnCreate(const KMWnd::UIParams&) {
  using namespace KMWnd;
  backing_ = AddChildOf<CUIShape>(ui_type::kShape);
  if (backing_ != nullptr) {
    backing_->SetAutoSize(0);
    backing_->SetSolidColour(0, 16);
    backing_->SetBrightness(10);
  }
  frame_ = AddShape(kFramePicture);
  if (frame_ != nullptr) SetSize(frame_->GetWidth(), frame_->GetHeight());
  const std::int32_t w = GetWidth(), h = GetHeight();
  // The backing takes its measure from the frame, so it can be sized only after the frame has set
  // the window's size. The margins come out even: 7 left and right, 9 above and below.
  if (backing_ != nullptr) {
    backing_->SetSize(w - 14, h - 18);
    backing_->SetXY(7, 9);
  }
  okButton_ = AddButton(kWndMessageBoxButtonStyle, "", 0);
  // The buttons are created without callbacks of their own; the click notification is what brings
  // them to OnNotify.
  if (okButton_ != nullptr) okButton_->AddNotifyMask(1u << ui_event::kClick);
  cancelButton_ = AddButton(kWndMessageBoxButtonStyle, "", 0);
  if (cancelButton_ != nullptr) cancelButton_->AddNotifyMask(1u << ui_event::kClick);
  text_ = AddText("", 0, 1, 4);
  if (text_ != nullptr) {
    text_->SetSize(300, 85);
    // Centred, then raised by 20 to leave room for the button row. With h = 200 the top is 100 -
    // 42 - 20 = 38.
    text_->SetXY((w - 300) / 2, h / 2 - 85 / 2 - 20);
  }
  numberLabel_ = AddText(WndMessageBoxTextOf(kNumberLabelText), 1, 1, 3);
  numberEdit_ = AddEditBox(0, 0, 0, edit_filter::kDigits);
  if (numberEdit_ != nullptr) numberEdit_->SetSize(40, 17);

  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  SetXY((sw - w) / 2, (sh - h) / 2);
  HideControls();
  SetModal(1);
}

void CWndMenuMessageBox::HideControls() {
  // The casts give the list a single element type, as the controls are of different classes.
  // Backing and frame are left out because every kind uses them.
  for (KMWnd::CUIObject* c : {static_cast<KMWnd::CUIObject*>(okButton_), static_cast<KMWnd::CUIObject*>(cancelButton_),
                              static_cast<KMWnd::CUIObject*>(text_), static_cast<KMWnd::CUIObject*>(numberLabel_),
                              static_cast<KMWnd::CUIObject*>(numberEdit_)})
    if (c != nullptr) c->SetVisible(0);
}

std::int32_t CWndMenuMessageBox::Setup(std::int32_t kind, const char* text, const char* okCaption,
                                       const char* cancelCaption, KMWnd::CWndMenuBase* okOwner,
                                       KMWnd::WndCallback okCallback, KMWnd::CWndMenuBase* cancelOwner,
                                       KMWnd::WndCallback cancelCallback) {
  // Tested before anything is touched, so a refused kind leaves a box that is already up, its
  // callbacks and its serial as they were.
  if (kind < 1 || kind > 6) return -1;
  HideControls();
  const std::int32_t w = GetWidth(), h = GetHeight();
  const std::int32_t row = h - 50;
  const auto placeOk = [&](std::int32_t x) {
    if (okButton_ == nullptr) return;
    okButton_->SetXY(x, row);
    okButton_->SetCaption(okCaption != nullptr ? okCaption : "");
    okButton_->SetVisible(1);
  };
  const auto placeCancel = [&](std::int32_t x) {
    if (cancelButton_ == nullptr) return;
    cancelButton_->SetXY(x, row);
    cancelButton_->SetCaption(cancelCaption != nullptr ? cancelCaption : "");
    cancelButton_->SetVisible(1);
  };
  // Cleared for every kind, so that a box with one button or none keeps nothing of the previous
  // caller; callbacks passed for a button the kind doesn't show are ignored.
  okOwner_ = nullptr;
  okCallback_ = nullptr;
  cancelOwner_ = nullptr;
  cancelCallback_ = nullptr;
  switch (kind) {
    case 1:
      break;
    case 2:
      placeOk(okButton_ != nullptr ? (w - okButton_->GetWidth()) / 2 : 0);
      okOwner_ = okOwner;
      okCallback_ = okCallback;
      break;
    case 3:
      placeCancel(cancelButton_ != nullptr ? (w - cancelButton_->GetWidth()) / 2 : 0);
      cancelOwner_ = cancelOwner;
      cancelCallback_ = cancelCallback;
      break;
    default:
      // The two buttons stand 10 to each side of the middle. With w = 320 and a button 60 wide, OK
      // covers 90 to 150 and Cancel starts at 170.
      placeOk(okButton_ != nullptr ? w / 2 - okButton_->GetWidth() - 10 : 0);
      placeCancel(w / 2 + 10);
      okOwner_ = okOwner;
      okCallback_ = okCallback;
      cancelOwner_ = cancelOwner;
      cancelCallback_ = cancelCallback;
      // Only kind 6 asks for a number, which starts at 1. The label is placed from the width of
      // its text so that it ends 6 before the entry: with w = 320 and a text 50 wide, the entry is
      // at 150 and the label at 94.
      if (kind == 6 && numberEdit_ != nullptr) {
        numberEdit_->SetXY(w / 2 - 10, h - 74);
        numberEdit_->SetText("1");
        numberEdit_->SetVisible(1);
        if (numberLabel_ != nullptr) {
          numberLabel_->SetXY(w / 2 - 10 - numberLabel_->GetTextWidth() - 6, h - 74);
          numberLabel_->SetVisible(1);
        }
      }
      break;
  }
  if (text_ != nullptr) {
    text_->SetText(text != nullptr ? text : "");
    text_->UpdateLayout();
    text_->SetVisible(1);
  }
  kind_ = kind;
  Show();
  return ++serial_;
}

bool CWndMenuMessageBox::OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) {
  if (event.code != KMWnd::ui_event::kClick) return false;
  // The null test matters because a button that couldn't be created is null too and would
  // otherwise match a missing source.
  if (source != nullptr && source == okButton_) {
    // The callback may put up another message: it is closed together with this one.
    if (okOwner_ != nullptr && okCallback_ != nullptr) (okOwner_->*okCallback_)();
    Close(KMWnd::kResultOk, nullptr, 0);
    return true;
  }
  if (source != nullptr && source == cancelButton_) {
    if (cancelOwner_ != nullptr && cancelCallback_ != nullptr) (cancelOwner_->*cancelCallback_)();
    Close(KMWnd::kResultCancel, nullptr, 0);
    return true;
  }
  return false;
}

std::int32_t CWndMenuMessageBox::CloseBySerial(std::int32_t serial) {
  if (!IsVisible()) return 1;
  // A serial of -1 on either side matches any box. Otherwise a caller holding 4 can't close box 5:
  // it gets 0 and the box stays up.
  if (serial_ != -1 && serial != -1 && serial_ != serial) return 0;
  Close(KMWnd::kResultNone, nullptr, 0);
  serial_ = -1;
  return 1;
}
