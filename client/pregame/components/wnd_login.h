#pragma once
// Window 10004: the component login window, which the client opens with WndMgr_Show(10004, 1)
// when it is started with the "kmwnd" word.

#include "client/pregame/components/window_base.h"

class CWndMenuLogin : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void OnCreate(const KMWnd::UIParams& params) override;
};
