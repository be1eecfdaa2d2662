#pragma once
// The V38 window family: a window is an object of a class derived from V38::MenuMsgMapping that
// owns one C-style window object and drives it through one process, the bridge. The bridge runs
// the same life states as the C-style windows (slide in, active, slide out, destroy); a window
// has child windows, controls built with the widget kit, and a message map that routes a
// control's click and draw to member functions of the window.
//
// How a new window is written:
//
//   class NoticeMenu : public V38::SmallBaseMenu {     // framed: frame sprite, title, close
//    public:
//     std::int32_t OnCreate() override {
//       title.textId = 20400;
//       BuildFrame();                                  // close button closes through the registry
//       SceneObject* ok = AddButton({.x = 120, .y = 180, .id = 1, .shape = Shape_LookupName(kBtn),
//                                    .frames = 2, .soundId = 4});
//       RegisterChild(ok, Click(&NoticeMenu::OnOk), Paint(&V38::MenuMsgMapping::DrawButtonCaption));
//       return 1;
//     }
//     std::int32_t OnOk(std::uint32_t) { Net_SendMessage(...); CloseHandler(); return 1; }
//   };
//   void* OpenNotice(void*) { return V38::Open<NoticeMenu>(300, 200); }
//   ... Menu_SetWindowFunctions(MenuId_Notice, &OpenNotice, &Menu_CloseV38Window);
//
// Windows live in one arena: V38::Open (or V38::Make for children) puts them there, the bridge
// deletes a window in life state 4 (its destructor runs, its object forgets it), and the scene
// reset deletes every window still there (Menu_FreeAllTracked) before the object pool goes, so
// no object points at a freed window and every destructor runs. The window object keeps the
// arena handle of its window in its pressed word; nothing keeps a pointer in a data word.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "client/menu/kit/control_desc.h"
#include "engine/objects/scene_object.h"

// Kind tags of the objects the framework makes (window data word).
inline constexpr std::int32_t kV38WindowTag = 98;
inline constexpr std::int32_t kV38ButtonTag = 99;
inline constexpr std::int32_t kV38CellTag = 100;
inline constexpr std::int32_t kV38PictureTag = 101;
// Frame state flag of the window under the mouse in the frame of a left click.
inline constexpr std::uint32_t kV38LeftClick = 0x40000;

namespace V38 {

class MenuWindow;
void DeleteWindow(MenuWindow* window);
std::int32_t AdoptWindow(std::unique_ptr<MenuWindow> window);

// Text label record (chained): a caption drawn in a box relative to an element.
struct MenuLabel {
  std::int32_t textId = 20077;
  std::int32_t width = 100, height = 40;
  std::int32_t font = 0;
  std::uint32_t flags = 0;
  std::uint32_t colour = 2;
  std::int32_t brightness = 16;
  std::int32_t lineGap = 2;
  std::int32_t horizontal = 1;  // centred
  std::int32_t vertical = 4;    // centred
  MenuLabel* next = nullptr;
  std::int32_t spare = 0;
  std::int32_t x = 0, y = 0, homeX = 0, homeY = 0;

  void Init() { *this = MenuLabel{}; }
  // Width and height from the shape's size (unchanged when it has none).
  void FitToShape(std::int32_t shape);
  // Every label of the chain with a text id, over the element.
  static void DrawChain(const MenuLabel* labels, SceneObject* element);
  // This label with the given text, 1 pixel lower.
  void DrawText(SceneObject* element, const char* text) const;
};

// Sprite record (chained).
struct MenuPicture {
  std::int32_t shape = -1;
  std::int32_t x = 0, y = 0;
  std::uint32_t flags = 0;
  std::uint32_t colour = 0;
  std::int32_t zoomX = 0, zoomY = 0;
  std::int32_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
  std::int32_t drawWithoutShape = 0;
  MenuPicture* next = nullptr;

  void Init() { *this = MenuPicture{}; }
  static void DrawChain(const MenuPicture* pictures, SceneObject* element);
};

// What a control carries beside its object: its captions and pictures (declarative decor drawn
// by DrawButtonCaption / DrawControlDecor), and a picture button's on-flag.
struct ControlDecor {
  MenuLabel* labels = nullptr;
  MenuPicture* pictures = nullptr;
  std::int32_t on = 1;
  std::int32_t kind = 0;
  bool item = false;  // clicks of either mouse button
  std::vector<std::unique_ptr<MenuLabel>> ownLabels;
  std::vector<std::unique_ptr<MenuPicture>> ownPictures;
};

struct EventRecord {
  SceneObject* element = nullptr;
  std::int32_t event = 0;
  std::int32_t value = 0;
  MenuWindow* sender = nullptr;
};

class MenuWindow {
 public:
  MenuWindow();
  virtual ~MenuWindow();
  MenuWindow(const MenuWindow&) = delete;
  MenuWindow& operator=(const MenuWindow&) = delete;

  // Builds the window object at the relative position on the window's plane, no sprite.
  virtual std::int32_t Create(std::int32_t x, std::int32_t y);
  virtual std::int32_t OnCreate() { return 1; }
  virtual std::int32_t Draw(std::uint32_t) { return 1; }
  virtual std::int32_t OnChildNotify(SceneObject*, std::int32_t, std::int32_t) { return 1; }
  virtual std::int32_t Update(std::uint32_t) { return 1; }
  virtual std::int32_t OnClose() { return 1; }
  virtual std::int32_t OnEvent() { return 1; }

  std::int32_t CreateObject(std::int32_t x, std::int32_t y, std::int32_t plane, std::int32_t shape,
                            std::int32_t width, std::int32_t height);
  void PostEvent(SceneObject* element, std::int32_t event, std::int32_t value, MenuWindow* sender);
  // Life state 4 for this window and, recursively, its children: each goes on its next bridge
  // call, without slide-out.
  void Close();
  bool IsActive() const;
  void SetActive(bool on);
  void SetPos(std::int32_t x, std::int32_t y);
  void SetX(std::int32_t x);
  void SetY(std::int32_t y);
  std::int32_t GetX() const;
  std::int32_t GetY() const;

  SceneObject* object() const { return object_; }
  MenuWindow* parent() const { return parent_; }
  const std::vector<MenuWindow*>& children() const { return children_; }
  const std::vector<SceneObject*>& controls() const { return controls_; }
  std::uint32_t frameFlags() const { return frameFlags_; }
  const EventRecord& event() const { return event_; }
  std::int32_t plane = 396;
  std::int32_t draggable = 0;

  // The process of every V38 window object.
  static void BridgeProc(SceneObject* object, std::int32_t flags);
  // The window whose object this is (null for other objects and for a window already deleted).
  static MenuWindow* FromObject(const SceneObject* object);

 protected:
  friend class MenuMsgMapping;
  friend void DeleteWindow(MenuWindow* window);
  friend std::int32_t AdoptWindow(std::unique_ptr<MenuWindow> window);
  EventRecord event_;
  std::uint32_t frameFlags_ = 0;
  MenuWindow* parent_ = nullptr;
  std::vector<MenuWindow*> children_;
  std::vector<SceneObject*> controls_;
  SceneObject* object_ = nullptr;
  ObjectHandle objectHandle_ = 0;
  std::int32_t arenaHandle_ = 0;
};

// Click handler: the frame state flags; draw handler: (element, event, value).
using ClickHandler = std::function<std::int32_t(std::uint32_t flags)>;
using DrawHandler = std::function<std::int32_t(SceneObject* element, std::int32_t event, std::int32_t value)>;

struct MapEntry {
  SceneObject* element = nullptr;
  ClickHandler click;
  DrawHandler draw;
};

class MenuMsgMapping : public MenuWindow {
 public:
  MenuMsgMapping();
  ~MenuMsgMapping() override;

  std::int32_t OnChildNotify(SceneObject* element, std::int32_t event, std::int32_t value) override;
  std::int32_t Update(std::uint32_t flags) override;
  virtual std::int32_t OnFrame(std::uint32_t) { return 1; }

  // New request serial, Create, parent link, OnCreate; 0 when the engine has no free object.
  std::int32_t Show(std::int32_t x, std::int32_t y);
  void SetBackground(const char* shapeFile, bool fit);
  void SetShape(std::int32_t shape, bool fit);
  void SetSize(std::int32_t width, std::int32_t height);
  // Plane of the parent, parent link, appended to the parent's children. Before Show.
  void Attach(MenuMsgMapping* parent);
  // OnClose, then Menu_Close of the root window's menu id (Close of the root when it has none).
  std::int32_t CloseHandler();
  std::uint32_t GetRequestSerial() const;
  std::uint32_t GetSerial() const { return serial_; }
  SceneObject* GetObject() const { return object_; }
  MenuWindow* GetChildWindow(std::int32_t i) const;
  bool IsMouseOverFlag() const { return (frameFlags_ & 0x2000000u) != 0; }
  void SetEnabled(bool on);
  bool IsMouseOverTree() const;

  // Message map: the entry index of the element (handed out from 1).
  std::int32_t RegisterChild(SceneObject* element, ClickHandler click, DrawHandler draw = nullptr);
  std::int32_t RegisterChildWindow(MenuWindow* child, ClickHandler click, DrawHandler draw = nullptr);
  std::int32_t MapCount() const { return static_cast<std::int32_t>(map_.size()); }
  std::int32_t MapCapacity() const { return mapCapacity_; }
  // The entry index of an element (0 none).
  static std::int32_t MapIndexOf(const SceneObject* element);

  // Control builders (ButtonDesc: x, y, id, width, height, sound, sprite, frames, index).
  SceneObject* AddButton(const ButtonDesc& desc);
  SceneObject* AddItemButton(const ButtonDesc& desc);
  SceneObject* AddPictureButton(const ButtonDesc& desc);
  SceneObject* AddCell(const ButtonDesc& desc);
  // The decor of a control made here (null for other objects).
  static ControlDecor* DecorOf(const SceneObject* control);
  // A cell's or picture button's on-flag.
  static void SetOn(SceneObject* control, bool on);
  static bool IsOn(const SceneObject* control);
  // A label / picture on a control, owned by it.
  MenuLabel* AddLabel(SceneObject* control, std::int32_t textId, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, std::int32_t font = 1, std::uint32_t colour = 9);
  MenuPicture* AddPicture(SceneObject* control, std::int32_t shape, std::int32_t x, std::int32_t y);

  // Draw handlers windows bind to their controls.
  std::int32_t DrawButtonCaption(SceneObject* control, std::int32_t event, std::int32_t value);
  // A caption's look in the control's state (red under the pointer, dimmed and a pixel lower while
  // pressed or off), for windows that draw the caption chain their own way.
  static void SetCaptionLook(SceneObject* control, ControlDecor* decor);
  std::int32_t DrawControlDecor(SceneObject* control, std::int32_t event, std::int32_t value);

  // Binds a member function of a derived window as a click (Click) or draw (Paint) handler.
  template <class W>
  ClickHandler Click(std::int32_t (W::*fn)(std::uint32_t)) {
    W* self = static_cast<W*>(this);
    return [self, fn](std::uint32_t flags) { return (self->*fn)(flags); };
  }
  template <class W>
  DrawHandler Paint(std::int32_t (W::*fn)(SceneObject*, std::int32_t, std::int32_t)) {
    W* self = static_cast<W*>(this);
    return [self, fn](SceneObject* e, std::int32_t ev, std::int32_t v) { return (self->*fn)(e, ev, v); };
  }

 protected:
  SceneObject* AddControl(const ButtonDesc& desc, std::int32_t tag, std::int32_t pressMode);
  std::uint32_t serial_ = 0;
  std::vector<MapEntry> map_;
  std::int32_t mapCapacity_ = 10;
};

// Deletes a window now (its destructor runs); the arena forgets it.
void DeleteWindow(MenuWindow* window);

// A new window in the arena (not shown). Children are made this way, attached, then shown.
template <class W, class... Args>
W* Make(Args&&... args);
std::int32_t AdoptWindow(std::unique_ptr<MenuWindow> window);
template <class W, class... Args>
W* Make(Args&&... args) {
  auto owned = std::make_unique<W>(std::forward<Args>(args)...);
  W* w = owned.get();
  AdoptWindow(std::move(owned));
  return w;
}
// A new top window shown at (x, y); null (and deleted) when Show failed. Registry open
// functions return it.
template <class W, class... Args>
W* Open(std::int32_t x, std::int32_t y, Args&&... args) {
  W* w = Make<W>(std::forward<Args>(args)...);
  if (w->Show(x, y) == 0) {
    DeleteWindow(w);
    return nullptr;
  }
  return w;
}
// Windows in the arena (tests).
std::int32_t CountWindows();
// The window a registry instance is, when it is a V38 window of the arena; else null.
MenuWindow* FindWindow(const void* instance);

// Frame-counted callbacks of a window.
class TimerQueue {
 public:
  using Function = void (*)(std::intptr_t first, std::intptr_t second);
  void Init(std::int32_t capacity);
  // A handle (entry index low 16 bits, serial high 16 bits) of a call due `delay` ticks from now.
  std::uint32_t Add(std::int32_t delay, Function function, std::intptr_t first, std::intptr_t second);
  void Tick() { ++tick_; }
  // Calls every entry whose tick has come; the number still waiting.
  std::int32_t Run();
  std::int32_t tick() const { return tick_; }

 private:
  struct Entry {
    std::int32_t due = 0;
    Function function = nullptr;
    std::intptr_t first = 0, second = 0;
    std::uint32_t handle = 0;
  };
  std::vector<Entry> entries_;
  std::int32_t tick_ = 0;
};

}  // namespace V38

// Closes a V38 window (life state 4 for it and its children); null ignored. The close function
// every V38 registry id uses.
void Menu_CloseV38Window(void* window);
// Tracked blocks: freed at the next scene start when nothing freed them before.
void* Menu_AllocTracked(std::size_t size);
void Menu_FreeTracked(void* block);
// Scene start: deletes every V38 window left (destructors run, objects forget them), then frees
// every tracked block.
void Menu_FreeAllTracked();
std::int32_t Menu_CountTracked();
// Click handler of the bank store's ping control: message 3285 with one byte 0.
std::int32_t Menu_SendMenuPing();
void Menu_PlaySoundByName(const char* file, std::int32_t channel);
// Registers the server-message handlers of the V38 windows (at boot, from the handler table).
void Menu_RegisterV38Handlers();
