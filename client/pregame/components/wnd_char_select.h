#pragma once
// Window 10005: the component character select.

#include "client/pregame/components/window_base.h"

class CWndMenuCharSelect : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void OnCreate(const KMWnd::UIParams& params) override;
};
