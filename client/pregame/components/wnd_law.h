#pragma once
// Window 10003: the component user-agreement window.

#include "client/pregame/components/window_base.h"

class CWndMenuLaw : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void OnCreate(const KMWnd::UIParams& params) override;
};
