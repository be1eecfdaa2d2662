#pragma once
// The form toolkit: a small tree of widgets with virtual operations on engine scene objects, the
// client's second window family beside the C-style window driver. A form owns one engine window
// (made by `Menu_CreateWindow` with `Form_WindowProc` as its process) and its child widgets; the
// engine knows only the window, and `Form_WindowProc` finds the form through the form registry
// and drives it through the window's life: first frame, slide-in (`OnOpened`), active
// (`OnShown`), running (`Paint` in the draw pass, `OnCloseKey` on Esc or a right click),
// slide-out (`OnClosed`) and release. Forms open and close by menu id like every window.
//
// How a form is written (a whole form; see tools/ui_probe/probe_form.cpp for one that runs):
//
//   class hForm_Note : public hForm {
//    public:
//     hForm_Note() { movable = 1; }                         // the player may drag it
//     void OnShown() override {                             // widgets once the form is active
//       Form_BuildButtons(this, kNoteButtons);              // {x, y, shape, caption text, id, style}
//       text_->Create(20, 60, 200, 20, 30, &kNoteText);    // four Big5 lines of 30 bytes
//       rows_->SetBackground(20, 150, nullptr, 0, 0);
//       rows_->CreateScroll(210, 0, 100, 1, 50, 5);
//       rows_->CreateCells(0, 0, 200, 20);
//     }
//     void OnMessage(hObject*, std::uint32_t m, std::intptr_t w, std::intptr_t) override {
//       if (m == kFormButton && w == kSend) Form_AskConfirm(this, 3, "Send?");
//       if (m == kFormQuestionAnswer && w == kFormAccepted) Send();
//       if (m == kFormPacket) OnReply(*FormPacketOf(w));    // payload and its length
//     }
//     void Paint() override { DrawTextCentred(0, 8, 240, 20, title_, 9, 1); hForm::Paint(); }
//    private:
//     FormListenerScope listen_{this, {kListenSendMail, kListenEditFocus}};  // undone with the form
//     hEdit* text_ = new hEdit(this);                       // children die with the form
//     hListOf<NoteRow>* rows_ = new hListOf<NoteRow>(this); // rows of a class of its own
//   };
//   constexpr EditStyle kNoteText{.lines = 4};
//   constexpr FormButtonRow kNoteButtons[] = {{20, 200, "Shape\\Menu\\Btn05_1.SHP", 16, kSend, 0}};
//   void* OpenNote(void*) { return Form_Open<hForm_Note>({.x = 300, .y = 200, .background = "..."}); }
//   ... Menu_SetWindowFunctions(MenuId_Note, &OpenNote, nullptr);
//
// Ownership: a widget constructed with a parent joins its children and is released with it
// (children first, in construction order). Every registration a widget makes (registry entries,
// packet listeners, a pending question, edit lines) is undone by its destructor, so a form
// released by its window's life, by `Form_DestroyAll` or by a scene reset leaves nothing behind.
// A form made without `CreateWindow` is a windowless sub-form: it is not in the form registry and
// is painted and messaged by its owner, whose window it draws on (`SetHostWindow`).
//
// Messages are direct calls (never queued); their codes are in form_messages.h. wparam and lparam
// are pointer-wide: a packet's wparam points to a FormPacket. Main thread only.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "client/forms/element_registry.h"
#include "client/forms/form_messages.h"
#include "engine/objects/scene_object.h"

class hForm;

// Root of every form widget.
class hObject {
 public:
  explicit hObject(hObject* parent = nullptr);
  hObject(const hObject&) = delete;
  hObject& operator=(const hObject&) = delete;
  // Releases the children still held, and undoes the widget's listener and question entries.
  virtual ~hObject();
  // Frees the widget and its children (children first).
  virtual void Release();
  virtual void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam);

  // The engine object while it is still live (null once it was freed or never made).
  SceneObject* object() const;
  void SetObject(SceneObject* object);
  hObject* parent() const { return parent_; }
  const std::vector<hObject*>& children() const { return children_; }
  std::int32_t kind = kFormKindPlain;
  // The window this widget's elements live on: its own when it is a form with a window, else its
  // nearest ancestor's (a windowless sub-form's host).
  virtual SceneObject* HostWindow() const;

 protected:
  // Takes a child out of the list without freeing it (a child released on its own).
  void ForgetChild(hObject* child);
  // Releases the children in construction order.
  void ReleaseChildren();

 private:
  hObject* parent_ = nullptr;
  std::vector<hObject*> children_;
  ObjectHandle handle_ = 0;
  std::uint32_t generation_ = 0;
};

// Placement and look of a form's window, as `Form_Open` takes it.
struct FormPlacement {
  std::int32_t x = 0, y = 0;
  // true: (x, y) on the 1024 x 768 design screen, moved into the middle of a larger screen.
  bool designScreen = true;
  const char* background = nullptr;  // shape file of the window's picture
  std::int32_t width = 0, height = 0;  // hit size when not that of the picture
  bool slide = false;                  // slides in from (slideFromX, slideFromY), out back there
  std::int32_t slideFromX = 0, slideFromY = 0;
};

class hForm : public hObject {
 public:
  explicit hForm(hObject* parent = nullptr);
  // Takes the form out of the registry, releases the children (their edit groups and records go
  // before the window that holds them) and destroys its window.
  ~hForm() override;
  // OnDestroy, then frees the form, its window and its children.
  void Release() override;
  virtual void OnFirstFrame();
  virtual void OnOpened() {}
  virtual void OnShown() {}
  virtual void OnInactive();
  // Children of kinds edit, list and tab strip get a paint request.
  virtual void Paint();
  // Starts the slide-out (the running state goes to closing).
  virtual void OnCloseKey();
  virtual void OnClosed() {}
  virtual void OnDestroy() {}
  // Lists and scroll bars get kFormMouseOver.
  virtual void OnMouseOver();

  // Makes the window at (x, y) on plane 396 and enters it in the form registry; null when the
  // pool is full.
  SceneObject* CreateWindow(std::int32_t x, std::int32_t y);
  // A windowless sub-form draws and builds on its owner's window.
  void SetHostWindow(SceneObject* window);
  SceneObject* window() const { return object(); }
  SceneObject* HostWindow() const override;
  void SetPos(std::int32_t x, std::int32_t y);
  void SetHitSize(std::int32_t width, std::int32_t height);
  void SetBackground(const char* shapeFile);
  // Closes through the menu registry when the window is a registered menu, else slides out.
  void Close();

  // Drawing relative to the window, on its plane. Zoom values are 16.16 (0x10000 full size; 0
  // draws unzoomed).
  void DrawShape(std::int32_t x, std::int32_t y, std::int32_t shapeId, std::int32_t zoomX = 0, std::int32_t zoomY = 0);
  void DrawShapeByName(std::int32_t x, std::int32_t y, const char* file, std::int32_t zoomX = 0, std::int32_t zoomY = 0);
  void DrawText(std::int32_t x, std::int32_t y, const char* text, std::uint32_t colour, std::int32_t font);
  // Lines separated by '#', each centred in the box when they fit; the text is left unchanged.
  void DrawTextCentred(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const char* text,
                       std::uint32_t colour, std::int32_t font);
  void GetRect(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height);
  bool IsMouseInside();
  std::int32_t GetPlane();
  void DrawFrame(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

  std::uint8_t movable = 0;

 private:
  SceneObject* host_ = nullptr;   // a windowless sub-form's owner window
  ObjectHandle hostHandle_ = 0;
};

// The process of every form window.
void Form_WindowProc(SceneObject* window, std::int32_t flags);
// Releases every registered form (OnDestroy, window, children, the form); leaves the registry
// empty. The menu registry's shutdown calls it.
void Form_DestroyAll();
// The form of a window (null when none).
hForm* Form_Find(const SceneObject* window);
// How many forms are registered (tests and the probe).
std::size_t Form_Count();

// (x, y) of the 1024 x 768 design screen on the real screen: each half of the extra size added,
// 0 when the screen is smaller.
std::int32_t Form_DesignX(std::int32_t x);
std::int32_t Form_DesignY(std::int32_t y);

// Opens a form of class F: constructs it, makes its window at its placement with its background
// and hit size; the window for the menu registry, or null (the form is freed) when none was made.
SceneObject* Form_OpenPlaced(hForm* form, const FormPlacement& placement);
template <class F, class... Args>
SceneObject* Form_Open(const FormPlacement& placement, Args&&... args) {
  return Form_OpenPlaced(new F(std::forward<Args>(args)...), placement);
}

// The packet a kFormPacket message carries.
inline const FormPacket* FormPacketOf(std::intptr_t wparam) { return reinterpret_cast<const FormPacket*>(wparam); }

// A frame `width` pixels thick inside the rectangle (x, y, w, h) of the screen on `plane`, in a
// colour (solid fills).
void Form_DrawBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t plane,
                     std::uint32_t colour, std::int32_t width);
