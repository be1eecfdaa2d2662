/*
 * Owns the component windows by id and runs them all from one engine object, whose process calls
 * HostProc for either a draw or an update pass. Each window is held by windows_ and listed by
 * plain pointer in updateList_ and in one layer list. Windows must not vanish under a running
 * pass, so destruction is queued until its end, and windows created during an update join the
 * lists later. A window that throws a dictionary or parameter exception is logged and dropped, and
 * the pass goes on. The plain functions at the end wrap the single process-wide manager with its
 * start and shut-down flags.
 */
#include "client/pregame/components/window_manager.h"

#include <algorithm>
#include <exception>

#include "client/pregame/components/kmwnd_param.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/wnd_message_box.h"
#include "client/shell/problem_reports.h"
#include "client/world/hud_objects.h"
#include "engine/objects/character_sprites.h"
#include "engine/platform/platform.h"

namespace KMWnd {

namespace {

// DrawPass visits layers 0, 1 and 2; a window put on layer 3 would be updated but not drawn.
constexpr std::uint8_t kLayerCount = 3;

// A window made outside the factory's own tree is handed back whole: children first.
void DisposeWindow(std::unique_ptr<CUIObject> window) {
  if (!window) return;
  UIPassScope scope;
  window->DestroyChildren();
  DisposeObject(std::move(window));
}

// The engine object's process: the process-wide manager's passes.
void HostTrampoline(SceneObject* object, std::int32_t flags) { WndMgr_GetManager()->HostProc(object, flags); }

}  // namespace

// Ids missing from this map get layer 0, so the message box is drawn after them and its hit
// rectangles are registered later.
CWndMenuManager::CWndMenuManager() { layerOf_[window_id::kMessageBox] = 1; }

CWndMenuManager::~CWndMenuManager() {
  // At the process end the windows still registered go with the manager (nothing runs them).
  inUpdate_ = 0;
  // With a pass flag still set, DestroyAll would only queue the windows, and no later pass would
  // come to free them.
  inDraw_ = 0;
  DestroyAll();
}

std::unique_ptr<CUIObject> CWndMenuManager::MakeWindowObject(std::int32_t id, UIParams& params) {
  return UI_CreateComponent(id, nullptr, params);
}

// Compares addresses without reading the window, so it can be asked about a pointer that is no
// longer registered. 0 means not found but could also be a real id, which is why UpdatePass checks
// Get(0) as well.
std::int32_t CWndMenuManager::IdOf(const CWndMenuBase* window) const {
  for (const auto& [id, w] : windows_)
    if (w.get() == window) return id;
  return 0;
}

CWndMenuBase* CWndMenuManager::Create(std::int32_t id, UIParams& params, std::uint8_t show) {
  if (inDraw_) return nullptr;
  // An existing window is reused, and `params` is then ignored.
  CWndMenuBase* window = Get(id);
  if (window == nullptr) {
    params.SetLong(param_key::kPlane, kWindowPlane);
    std::unique_ptr<CUIObject> made = MakeWindowObject(id, params);
    if (!made) return nullptr;
    auto* typed = dynamic_cast<CWndMenuBase*>(made.get());
    if (typed == nullptr) {
      DisposeWindow(std::move(made));
      return nullptr;
    }
    // Ownership leaves `made` here; windows_ takes it over below.
    made.release();
    window = typed;
    const auto layerIt = layerOf_.find(id);
    const std::uint8_t layer = layerIt == layerOf_.end() ? 0 : layerIt->second;
    // UpdatePass merges the first queue at its end and DrawPass the second at its own end. A
    // window made during an update is therefore first updated in the next update pass, and the
    // first draw pass after its creation only lists it; the one after that draws it.
    if (inUpdate_) {
      pendingUpdateAdds_.push_back(id);
      pendingLayerAdds_.push_back(id);
    } else {
      layers_[layer].push_back(window);
      updateList_.push_back(window);
    }
    window->SetLayer(layer);
    windows_[id].reset(window);
  }
  if (show) window->Show();
  return window;
}

void CWndMenuManager::Unregister(std::int32_t id) {
  const auto it = windows_.find(id);
  if (it == windows_.end()) return;
  std::unique_ptr<CWndMenuBase> window = std::move(it->second);
  // The entry goes before the window is disposed of, so a lookup of this id from a destructor
  // finds nothing and cannot dispose of it twice.
  windows_.erase(it);
  CWndMenuBase* w = window.get();
  updateList_.remove(w);
  for (auto& [layer, list] : layers_) list.remove(w);
  // messageBox_ does not own the box; clearing it makes the next MessageBox call open a new one.
  if (messageBox_ == w) messageBox_ = nullptr;
  DisposeWindow(std::unique_ptr<CUIObject>(window.release()));
}

void CWndMenuManager::Destroy(std::int32_t id) {
  // A request made while drawing is dropped. Forget and DestroyAll therefore put their ids in
  // failedInDraw_, which HostProc works through after the pass.
  if (inDraw_) return;
  const auto it = windows_.find(id);
  if (it == windows_.end() || !it->second) return;
  if (inUpdate_) {
    // The window stays registered until the update pass ends. Until then IsPendingDestroy answers
    // 1, and Open, CloseWindow and SetWindowVisible refuse the id.
    it->second->SetActive(0);
    if (std::find(pendingDestroys_.begin(), pendingDestroys_.end(), id) == pendingDestroys_.end())
      pendingDestroys_.push_back(id);
    return;
  }
  Unregister(id);
}

void CWndMenuManager::DestroyAll() {
  // The ids are collected first because Destroy can erase from windows_, which would break a loop
  // over the map itself.
  std::vector<std::int32_t> ids;
  for (const auto& [id, w] : windows_) ids.push_back(id);
  if (inDraw_) {
    failedInDraw_.insert(failedInDraw_.end(), ids.begin(), ids.end());
    return;
  }
  for (std::int32_t id : ids) Destroy(id);
}

CWndMenuBase* CWndMenuManager::Open(std::int32_t id, std::uint8_t create) {
  // A window about to go is not revived: the caller gets null until the pass has ended, and after
  // that `create` can make a fresh one.
  if (IsPendingDestroy(id)) return nullptr;
  if (CWndMenuBase* window = Get(id)) {
    window->Show();
    return window;
  }
  if (!create) return nullptr;
  UIParams params;
  return Create(id, params, 1);
}

CWndMenuBase* CWndMenuManager::Get(std::int32_t id) const {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::int32_t CWndMenuManager::Exists(std::int32_t id) const { return Get(id) != nullptr ? 1 : 0; }

std::int32_t CWndMenuManager::IsPendingDestroy(std::int32_t id) const {
  return std::find(pendingDestroys_.begin(), pendingDestroys_.end(), id) != pendingDestroys_.end() ? 1 : 0;
}

void CWndMenuManager::CloseWindow(std::int32_t id) {
  CWndMenuBase* window = Get(id);
  if (window == nullptr || IsPendingDestroy(id)) return;
  // Also wipes any result the window had stored, since Close writes kResultNone over it.
  window->Close(kResultNone, nullptr, 0);
}

void CWndMenuManager::SetWindowVisible(std::int32_t id, std::uint8_t visible) {
  CWndMenuBase* window = Get(id);
  if (window == nullptr || IsPendingDestroy(id)) return;
  window->SetVisible(visible);
}

void CWndMenuManager::HideAll() {
  // With the engine object gone no pass runs until CreateHost makes another; the windows stay
  // registered and keep their life states.
  DestroyHost();
  std::vector<CWndMenuBase*> order;
  for (const auto& [id, w] : windows_) order.push_back(w.get());
  UIPassScope scope;
  for (CWndMenuBase* w : order) {
    w->CallHideAll();
    w->SetVisible(0);
  }
}

std::int32_t CWndMenuManager::MessageBox(std::int32_t kind, const char* text, const char* okCaption,
                                         CWndMenuBase* okOwner, WndCallback okCallback, const char* cancelCaption,
                                         CWndMenuBase* cancelOwner, WndCallback cancelCallback) {
  if (messageBox_ == nullptr) messageBox_ = Open(window_id::kMessageBox, 1);
  auto* box = dynamic_cast<CWndMenuMessageBox*>(messageBox_);
  // Also reached when Open answered null, for example because the box did not exist and was asked
  // for during a draw pass.
  if (box == nullptr) return -1;
  // Setup takes both captions before the owners, unlike this method's own parameter order.
  return box->Setup(kind, text, okCaption, cancelCaption, okOwner, okCallback, cancelOwner, cancelCallback);
}

std::int32_t CWndMenuManager::CloseMessageBox(std::int32_t serial) {
  auto* box = dynamic_cast<CWndMenuMessageBox*>(messageBox_);
  // No box, or a hidden one, counts as closed whatever the serial.
  if (box == nullptr || !box->IsVisible()) return 1;
  return box->CloseBySerial(serial);
}

// ---- the passes ----

void CWndMenuManager::Forget(std::int32_t id, const char* why) {
  Dbg_Log("component window %d dropped: %s\n", static_cast<int>(id), why);
  // Destroy ignores calls made while drawing, so the id is queued here; during an update Destroy
  // does its own queueing.
  if (inDraw_) failedInDraw_.push_back(id);
  else Destroy(id);
}

void CWndMenuManager::UpdatePass() {
  const std::uint32_t now = Plat_GetTicks();
  // Subtracting as unsigned keeps the difference right when the tick counter wraps: from
  // 0xFFFFFFF0 to 0x10 gives 32.
  const auto elapsed = static_cast<std::int32_t>(now - lastUpdateTick_);
  lastUpdateTick_ = now;
  UIPassScope scope;
  // Layer by layer, as they are drawn: the hit rectangles registered last are found first, so a
  // window of a higher layer (the message box with its blocker) takes the clicks over every
  // window below it, however late that one was made.
  std::vector<CWndMenuBase*> order(updateList_.begin(), updateList_.end());
  // The sort is stable, so windows of one layer keep their order in updateList_.
  std::stable_sort(order.begin(), order.end(),
                   [](const CWndMenuBase* a, const CWndMenuBase* b) { return a->GetLayer() < b->GetLayer(); });
  for (CWndMenuBase* w : order) {
    const std::int32_t id = IdOf(w);
    // Skips a pointer that is no longer registered, while still letting a window whose id really
    // is 0 through.
    if (id == 0 && Get(0) != w) continue;
    try {
      w->Update(1, 0, 0, elapsed);
    } catch (const CDictionaryException_InvalidType& e) {
      Forget(id, e.what());
    } catch (const CDictionaryException_NotExist& e) {
      Forget(id, e.what());
    } catch (const CParamException_IndexOutOfRange& e) {
      Forget(id, e.what());
    } catch (const CParamException_ParamSizeReachLimit& e) {
      Forget(id, e.what());
    }
  }
  for (std::int32_t id : pendingUpdateAdds_) {
    CWndMenuBase* w = Get(id);
    if (w != nullptr && std::find(updateList_.begin(), updateList_.end(), w) == updateList_.end())
      updateList_.push_back(w);
  }
  pendingUpdateAdds_.clear();
  // Taken out of the member first: Unregister runs destructors, and a Destroy called from one
  // still sees inUpdate_ set and adds to pendingDestroys_. Such an id waits for the end of the
  // next update.
  const std::vector<std::int32_t> destroys = std::move(pendingDestroys_);
  pendingDestroys_.clear();
  for (std::int32_t id : destroys) Unregister(id);
}

void CWndMenuManager::DrawPass() {
  lastDrawTick_ = Plat_GetTicks();
  UIPassScope scope;
  for (std::uint8_t layer = 0; layer < kLayerCount; ++layer) {
    const auto it = layers_.find(layer);
    if (it == layers_.end()) continue;
    // A copy, so a change to the layer list during a draw cannot upset the loop.
    const std::vector<CWndMenuBase*> order(it->second.begin(), it->second.end());
    for (CWndMenuBase* w : order) {
      try {
        w->Draw(kWindowPlane, 0, 0);
      } catch (const CDictionaryException_InvalidType& e) {
        Forget(IdOf(w), e.what());
      } catch (const CDictionaryException_NotExist& e) {
        Forget(IdOf(w), e.what());
      } catch (const CParamException_IndexOutOfRange& e) {
        Forget(IdOf(w), e.what());
      } catch (const CParamException_ParamSizeReachLimit& e) {
        Forget(IdOf(w), e.what());
      }
    }
  }
  for (std::int32_t id : pendingLayerAdds_) {
    CWndMenuBase* w = Get(id);
    // The window may have been unregistered since the update that queued it; the queue holds ids,
    // so that shows up as null here.
    if (w == nullptr) continue;
    auto& list = layers_[w->GetLayer()];
    if (std::find(list.begin(), list.end(), w) == list.end()) list.push_back(w);
  }
  pendingLayerAdds_.clear();
}

void CWndMenuManager::HostProc(SceneObject* object, std::int32_t flags) {
  // Only the object whose handle is the current host_ may run passes, so a call from an earlier
  // host, or after DestroyHost, does nothing.
  if (object == nullptr || host_ == 0 || Hud_GetHandle(object) != host_) return;
  // Tested before the flag bits, because -1 has every bit set and would pass the kObjFirstFrame
  // test too.
  if (flags == -1) {
    inDraw_ = 1;
    DrawPass();
    inDraw_ = 0;
    // Windows whose draw failed, or that were to go while it ran, go now.
    const std::vector<std::int32_t> failed = std::move(failedInDraw_);
    // inDraw_ is already 0 here, so the Destroy calls below take effect instead of being ignored.
    failedInDraw_.clear();
    for (std::int32_t id : failed) Destroy(id);
    return;
  }
  if (flags & static_cast<std::int32_t>(kObjFirstFrame)) {
    object->stateFlags &= ~kObjFirstFrame;
    object->stateFlags |= kObjDrawCall;
  }
  // Stays set through the end of UpdatePass, covering the queued destroys as well as the windows'
  // own updates.
  inUpdate_ = 1;
  UpdatePass();
  inUpdate_ = 0;
}

SceneObject* CWndMenuManager::CreateHost() {
  if (SceneObject* live = GetHost()) return live;
  SceneObject* o = Hud_CreateObject(0, 0, nullptr, kWindowPlane, &HostTrampoline);
  host_ = o != nullptr ? Hud_GetHandle(o) : 0;
  // Restarts the clock, so the first update does not count the time without a host as elapsed.
  lastUpdateTick_ = Plat_GetTicks();
  return o;
}

void CWndMenuManager::DestroyHost() {
  if (SceneObject* o = GetHost()) Hud_DestroyObject(o);
  // Cleared even when the handle no longer leads to an object, as after a reset of the object
  // pool.
  host_ = 0;
}

SceneObject* CWndMenuManager::GetHost() const { return host_ != 0 ? Hud_FromHandle(host_) : nullptr; }

std::vector<std::int32_t> CWndMenuManager::LayerIds(std::uint8_t layer) const {
  std::vector<std::int32_t> ids;
  const auto it = layers_.find(layer);
  if (it != layers_.end())
    for (const CWndMenuBase* w : it->second) ids.push_back(IdOf(w));
  return ids;
}

std::vector<std::int32_t> CWndMenuManager::UpdateIds() const {
  std::vector<std::int32_t> ids;
  for (const CWndMenuBase* w : updateList_) ids.push_back(IdOf(w));
  return ids;
}

}  // namespace KMWnd

// ---- the plain functions ----

namespace {

// Set by WndMgr_Init, cleared by WndMgr_HideAll; WndMgr_Shutdown's flag is never cleared.
std::uint8_t g_initialised = 0;
std::uint8_t g_shutDown = 0;

// Starts the manager when it is not running, or when a reset of the object pool took its
// engine object away.
void EnsureRunning() {
  if (!g_initialised || WndMgr_GetManager()->GetHost() == nullptr) WndMgr_Init();
}

}  // namespace

KMWnd::CWndMenuManager* WndMgr_GetManager() {
  // What the windows' destructors reach at the process end (the character sprites' table) is
  // made first, so that it goes after the manager.
  static const bool spritesFirst = (Shape_GetCharacterAccess(), true);
  static KMWnd::CWndMenuManager manager;
  (void)spritesFirst;
  return &manager;
}

SceneObject* WndMgr_Init() {
  SceneObject* host = WndMgr_GetManager()->CreateHost();
  g_initialised = 1;
  return host;
}

// The windows stay registered. Clearing the flag makes the next WndMgr_Open, WndMgr_Show,
// WndMgr_Hide or WndMgr_Close bring up a new host through EnsureRunning, unless the manager was
// shut down.
void WndMgr_HideAll() {
  WndMgr_GetManager()->HideAll();
  g_initialised = 0;
}

void WndMgr_Shutdown() {
  KMWnd::CWndMenuManager* m = WndMgr_GetManager();
  // Inside a pass this does not cut it short: HostProc compares host_ only on entry, so it still
  // reaches the queued destroys at the end.
  m->DestroyHost();
  g_shutDown = 1;
  // Nothing runs the windows any more: they go now (at the end of the pass when inside it).
  m->DestroyAll();
}

void WndMgr_Close(std::int32_t id) {
  if (g_shutDown) return;
  EnsureRunning();
  KMWnd::CWndMenuManager* m = WndMgr_GetManager();
  if (m->Exists(id)) m->Destroy(id);
}

void WndMgr_Hide(std::int32_t id, std::int32_t destroy) {
  if (g_shutDown) return;
  EnsureRunning();
  KMWnd::CWndMenuManager* m = WndMgr_GetManager();
  if (!m->Exists(id)) return;
  m->CloseWindow(id);
  // Outside a pass the window is freed right here, before the update that would have taken an
  // active one through OnClosed.
  if (destroy) m->Destroy(id);
}

std::int32_t WndMgr_Open(std::int32_t id, std::int32_t show) {
  if (g_shutDown) return 0;
  EnsureRunning();
  KMWnd::CWndMenuManager* m = WndMgr_GetManager();
  // `show` matters only for a new window: an existing one is always shown, because Open calls
  // Show. The answer is 0 while the window waits to be destroyed.
  if (m->Exists(id)) return m->Open(id, 0) != nullptr ? 1 : 0;
  KMWnd::UIParams params;
  return m->Create(id, params, show ? 1 : 0) != nullptr ? 1 : 0;
}

std::int32_t WndMgr_Show(std::int32_t id, std::int32_t create) {
  if (g_shutDown) return 0;
  EnsureRunning();
  KMWnd::CWndMenuManager* m = WndMgr_GetManager();
  if (m->Exists(id)) return m->Open(id, 0) != nullptr ? 1 : 0;
  // Unlike WndMgr_Open, a missing window is made only on request, and is then always shown.
  if (!create) return 0;
  KMWnd::UIParams params;
  return m->Create(id, params, 1) != nullptr ? 1 : 0;
}

std::int32_t WndMgr_MessageBox(std::int32_t kind, const char* text, const char* okCaption,
                               KMWnd::CWndMenuBase* okOwner, KMWnd::WndCallback okCallback, const char* cancelCaption,
                               KMWnd::CWndMenuBase* cancelOwner, KMWnd::WndCallback cancelCallback) {
  return WndMgr_GetManager()->MessageBox(kind, text, okCaption, okOwner, okCallback, cancelCaption, cancelOwner,
                                         cancelCallback);
}

std::int32_t WndMgr_CloseMessageBox(std::int32_t serial) { return WndMgr_GetManager()->CloseMessageBox(serial); }

KMWnd::CWndMenuBase* WndMgr_GetWindow(std::int32_t id) { return WndMgr_GetManager()->Get(id); }

void WndMgr_ResetForTests() {
  KMWnd::CWndMenuManager* m = WndMgr_GetManager();
  m->DestroyHost();
  m->DestroyAll();
  g_initialised = 0;
  // The one place that clears this flag; without it the plain open and close functions would stay
  // inert after a WndMgr_Shutdown.
  g_shutDown = 0;
}
