/*
 * Builds the agreement window once in OnCreate, where the measured height of the text sets how far
 * the scroll bar can travel. After that, control runs through two paths: OnNotify turns bar
 * positions into a pixel offset of the text, and the two button callbacks write the shared answer
 * word. OnClosed hands the window to the manager to be destroyed, so the next showing has to build
 * it and load the text again.
 */
#include "client/pregame/components/wnd_law.h"

#include <string>

#include "client/pregame/components/window_manager.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/start_screen.h"
#include "engine/display/display.h"

namespace {

constexpr std::int32_t kVisibleLines = 13;
// The 13 visible lines take 13 * 18 = 234 pixels, which fits the text box height of 239.
constexpr std::int32_t kLinePitch = 18;
constexpr std::int32_t kButtonStyle = 9;
constexpr std::int32_t kClickSound = 4;

std::string WndLawTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? std::string(t) : std::string();
}

}  // namespace

void CWndMenuLaw::OnCreate(const KMWnd::UIParams&) {
  background_ = AddShape("Shape\\Menu\\userLawBG.SHP");
  // The window takes its size from the background, so this must come before the centring below,
  // which reads GetWidth and GetHeight.
  if (background_ != nullptr) SetSize(background_->GetWidth(), background_->GetHeight());
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  SetXY((sw - GetWidth()) / 2, (sh - GetHeight()) / 2);

  caption_ = AddText(WndLawTextOf(20715), 0, 9, 4);
  if (caption_ != nullptr) {
    caption_->SetSize(412, 46);
    caption_->SetXY(26, 23);
  }
  text_ = AddText("", 1, 9, 0);
  if (text_ != nullptr) {
    text_->SetSize(389, 239);
    text_->SetXY(36, 72);
    text_->SetLineGap(2);
    const char* law = Text_LoadUserLaw();
    text_->SetText(law != nullptr ? law : "");
    std::int32_t lines = 0;
    Text_MeasureLines(text_->GetText().c_str(), 1, 0, &lines);
    // The range counts hidden lines: a text of 40 lines gives 27 positions past the top. A missing
    // text box leaves the range at 0.
    scrollRange_ = lines - kVisibleLines;
  }
  agree_ = AddButton(kButtonStyle, WndLawTextOf(20713), this, &CWndMenuLaw::OnAgree, kClickSound);
  if (agree_ != nullptr) agree_->SetXY(140, 315);
  disagree_ = AddButton(kButtonStyle, WndLawTextOf(20714), this, &CWndMenuLaw::OnDisagree, kClickSound);
  if (disagree_ != nullptr) disagree_->SetXY(250, 315);
  scrollBar_ = AddScrollBar(1);
  if (scrollBar_ != nullptr) {
    scrollBar_->SetXY(425, 72);
    scrollBar_->SetSize(16, 239);
    scrollBar_->SetScrollRange(scrollRange_);
  }
}

void CWndMenuLaw::OnFirstOpen() {
  if (agree_ != nullptr) agree_->AddStep(1);
  if (disagree_ != nullptr) disagree_->AddStep(1);
  if (scrollBar_ != nullptr) scrollBar_->AddStep(1);
}

bool CWndMenuLaw::OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) {
  if (event.code != KMWnd::ui_event::kScrolled) return false;
  // The text moves up as the bar moves down: position 3 gives an offset of -54 pixels. A scroll
  // event from another source is still taken, but moves nothing.
  if (source != nullptr && source == scrollBar_ && text_ != nullptr)
    text_->SetContentOffsetY(-kLinePitch * event.Int(0));
  return true;
}

void CWndMenuLaw::OnClosed() { WndMgr_GetManager()->Destroy(KMWnd::window_id::kLaw); }

void CWndMenuLaw::OnAgree(KMWnd::CUIComponentBase*) { World_AgreementAnswer() = 1; }

void CWndMenuLaw::OnDisagree(KMWnd::CUIComponentBase*) { World_AgreementAnswer() = 0; }
