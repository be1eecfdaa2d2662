#pragma once
// Window 10006: the component character creation.

#include "client/pregame/components/window_base.h"

class CWndMenuCharCreate : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void OnCreate(const KMWnd::UIParams& params) override;
};
