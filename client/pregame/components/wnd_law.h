#pragma once
// Window 10003: the component user agreement. The agreement text of DATA\user_law.txt scrolls
// in a text box (13 lines show, 18 pixels a line) beside a scroll bar; the agree and disagree
// buttons only write the answer into the agreement answer word (World_AgreementAnswer: 1
// agreed, 0 disagreed, the last press counts). The window never closes itself: whoever showed
// it watches the word and hides it, and the window is then destroyed. Main thread only.

#include <cstdint>

#include "client/pregame/components/window_base.h"

class CWndMenuLaw : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void OnCreate(const KMWnd::UIParams& params) override;
  void OnFirstOpen() override;
  // Scroll-bar moves (event 23) are taken; one from the window's own bar moves the text.
  bool OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) override;
  void OnClosed() override;

  void OnAgree(KMWnd::CUIComponentBase* sender);
  void OnDisagree(KMWnd::CUIComponentBase* sender);

  // The scroll range: the agreement's line count less the 13 lines that fit (may be 0 or less).
  std::int32_t GetScrollRange() const { return scrollRange_; }
  KMWnd::CUIText* GetLawText() const { return text_; }
  KMWnd::CUIButton* GetAgreeButton() const { return agree_; }
  KMWnd::CUIButton* GetDisagreeButton() const { return disagree_; }
  KMWnd::CUIScrollBar* GetScrollBar() const { return scrollBar_; }

 private:
  KMWnd::CUIShape* background_ = nullptr;
  KMWnd::CUIText* caption_ = nullptr;
  KMWnd::CUIText* text_ = nullptr;
  KMWnd::CUIButton* agree_ = nullptr;
  KMWnd::CUIButton* disagree_ = nullptr;
  KMWnd::CUIScrollBar* scrollBar_ = nullptr;
  std::int32_t scrollRange_ = 0;
};
