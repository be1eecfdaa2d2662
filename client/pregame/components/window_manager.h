#pragma once
// The owner of the component windows. One process-wide CWndMenuManager creates windows by id
// through the component factory, keeps the open ones by id, destroys them on request, and runs
// them from one engine object on plane 396: every frame an update pass over the windows in the
// order they were registered, and a draw pass over three layers (0 the screens, 1 the message
// box above them, 2 on top). Creation and destruction that a window asks for while the update
// pass runs wait until the end of that pass; both are refused during the draw pass.
//
// Windows reach the manager through the plain functions, and open one another with them:
//
//   WndMgr_Show(10004, 1);         // the login window, made when missing
//   WndMgr_Hide(10004, 1);         // closed and destroyed (at the end of the pass when inside it)
//   WndMgr_MessageBox(2, text, ok, this, &CWndMenuBase::..., nullptr, nullptr, nullptr);
//
// The client opens the component login window with WndMgr_Show(10004, 1) when it is started
// with the command-line word "kmwnd" (instead of the C-style agreement and login of scene 0;
// the two families never run together). A dictionary or argument-list exception that leaves a
// window's update or draw ends at the manager: that window is destroyed and the client runs on.
// After WndMgr_Shutdown the window functions do nothing and answer 0. Main thread only.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "client/pregame/components/window_base.h"
#include "engine/objects/scene_object.h"

namespace KMWnd {

// Window ids the manager knows.
namespace window_id {
inline constexpr std::int32_t kMessageBox = 10002;
inline constexpr std::int32_t kLaw = 10003;
inline constexpr std::int32_t kLogin = 10004;
inline constexpr std::int32_t kCharSelect = 10005;
inline constexpr std::int32_t kCharCreate = 10006;
}  // namespace window_id

inline constexpr std::int32_t kWindowPlane = 396;

class CWndMenuManager {
 public:
  CWndMenuManager();
  virtual ~CWndMenuManager();
  CWndMenuManager(const CWndMenuManager&) = delete;
  CWndMenuManager& operator=(const CWndMenuManager&) = delete;

  // The window under `id` (an existing one, else a new one made from `params`), shown when
  // `show` is set; null for an id that names no window class or during the draw pass.
  CWndMenuBase* Create(std::int32_t id, UIParams& params, std::uint8_t show);
  void Destroy(std::int32_t id);
  CWndMenuBase* Open(std::int32_t id, std::uint8_t create);
  CWndMenuBase* Get(std::int32_t id) const;
  std::int32_t Exists(std::int32_t id) const;
  void CloseWindow(std::int32_t id);
  void SetWindowVisible(std::int32_t id, std::uint8_t visible);
  std::int32_t IsPendingDestroy(std::int32_t id) const;
  void HideAll();
  std::int32_t MessageBox(std::int32_t kind, const char* text, const char* okCaption, CWndMenuBase* okOwner,
                          WndCallback okCallback, const char* cancelCaption, CWndMenuBase* cancelOwner,
                          WndCallback cancelCallback);
  std::int32_t CloseMessageBox(std::int32_t serial);
  void UpdatePass();
  void DrawPass();
  void HostProc(SceneObject* object, std::int32_t flags);
  SceneObject* CreateHost();
  void DestroyHost();

  // Destroys every registered window (at the end of the pass when one runs).
  void DestroyAll();
  SceneObject* GetHost() const;
  std::uint8_t IsInUpdate() const { return inUpdate_; }
  std::uint8_t IsInDraw() const { return inDraw_; }
  // The windows of a layer in drawing order, and of the update pass in its order (tests).
  std::vector<std::int32_t> LayerIds(std::uint8_t layer) const;
  std::vector<std::int32_t> UpdateIds() const;

 protected:
  // Makes the object of a window id (the component factory; tests make windows of their own).
  virtual std::unique_ptr<CUIObject> MakeWindowObject(std::int32_t id, UIParams& params);

 private:
  std::int32_t IdOf(const CWndMenuBase* window) const;
  void Unregister(std::int32_t id);
  void Forget(std::int32_t id, const char* why);

  std::uint32_t lastUpdateTick_ = 0;
  std::uint32_t lastDrawTick_ = 0;
  ObjectHandle host_ = 0;
  std::map<std::int32_t, std::unique_ptr<CWndMenuBase>> windows_;
  std::map<std::int32_t, std::uint8_t> layerOf_;
  std::uint8_t inUpdate_ = 0;
  std::uint8_t inDraw_ = 0;
  std::map<std::uint8_t, std::list<CWndMenuBase*>> layers_;
  std::list<CWndMenuBase*> updateList_;
  std::vector<std::int32_t> pendingUpdateAdds_;
  std::vector<std::int32_t> pendingLayerAdds_;
  std::vector<std::int32_t> pendingDestroys_;
  std::vector<std::int32_t> failedInDraw_;
  CWndMenuBase* messageBox_ = nullptr;
};

}  // namespace KMWnd

// ---- the plain functions (the process-wide manager) ----
// After WndMgr_Shutdown, Show, Open, Close and Hide do nothing and answer 0; otherwise they
// first start the manager (WndMgr_Init) when it is not running.
SceneObject* WndMgr_Init();
void WndMgr_HideAll();
void WndMgr_Shutdown();
void WndMgr_Close(std::int32_t id);
void WndMgr_Hide(std::int32_t id, std::int32_t destroy);
std::int32_t WndMgr_Open(std::int32_t id, std::int32_t show);
std::int32_t WndMgr_Show(std::int32_t id, std::int32_t create);
std::int32_t WndMgr_MessageBox(std::int32_t kind, const char* text, const char* okCaption,
                               KMWnd::CWndMenuBase* okOwner, KMWnd::WndCallback okCallback, const char* cancelCaption,
                               KMWnd::CWndMenuBase* cancelOwner, KMWnd::WndCallback cancelCallback);
std::int32_t WndMgr_CloseMessageBox(std::int32_t serial);
// The registered window under `id`, or null (the UI probe puts components into it).
KMWnd::CWndMenuBase* WndMgr_GetWindow(std::int32_t id);
// The process-wide manager.
KMWnd::CWndMenuManager* WndMgr_GetManager();
// Test support: every window and the engine object gone, both flags clear (as at start-up).
void WndMgr_ResetForTests();
