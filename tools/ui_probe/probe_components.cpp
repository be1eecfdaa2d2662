/*
 * Puts logging components, a gallery of widgets and an entry panel into the client's login window,
 * drives them by scenario verbs and prints window and component trees as text. The Add functions
 * go through ProbeStage, which makes one screen-sized panel in that window and reuses it while
 * both live. Handlers, delegates and notifications report through LogEvent, while the Dump
 * functions return their text. The window owns what is added; the name map, the stage record and
 * g_entry hold plain pointers that must be checked or cleared when objects go.
 */
#include "tools/ui_probe/probe_components.h"

#include <cctype>
#include <map>
#include <memory>

#include "client/pregame/components/ui_component.h"
#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/ui_keyboard.h"
#include "client/pregame/components/ui_listbox.h"
#include "client/pregame/components/ui_model.h"
#include "client/pregame/components/ui_panel.h"
#include "client/pregame/components/wnd_message_box.h"
#include "client/pregame/components/window_manager.h"
#include "engine/display/display.h"
#include "engine/resource/shape_names.h"
#include "tools/ui_probe/probe_objects.h"

namespace uiprobe {

namespace {

using namespace KMWnd;

// Hosts whatever the probe adds and owns the boxes of `window msg`. The number is also written out
// in the error texts and as DumpTree's default rootId, and DumpWindowComponents searches for its
// printed form, so these must change together.
constexpr std::int32_t kLoginWindow = 10004;

class ProbeComponent;
// Finds live components by scenario name without owning them. An entry is added once a parent has
// accepted the component and removed by the component's destructor, so a name found here can be
// used as a pointer.
std::map<std::string, ProbeComponent*>& Named() {
  static std::map<std::string, ProbeComponent*> named;
  return named;
}

std::string Xy(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

// The probe's own components stand on a screen-sized stage inside window 10004, placed so that
// their positions are screen positions; the login window's own controls are hidden meanwhile,
// so that they neither take the probe's clicks and keys nor fill its dumps.
struct Stage {
  // Neither pointer owns anything: the panel belongs to the window and goes with it. ProbeStage
  // and DumpComponents compare the window with the current one before they touch the panel.
  CUIObject* window = nullptr;
  CUIPanel* panel = nullptr;
};
Stage& TheStage() {
  static Stage stage;
  return stage;
}

// Returns the stage, making it on first use and again when the login window is another one or the
// panel was destroyed. On failure it returns null with *error filled, so callers can pass the
// failure straight on.
CUIPanel* ProbeStage(std::string* error) {
  CUIObject* window = WndMgr_GetWindow(kLoginWindow);
  if (window == nullptr) {
    *error = "window 10004 is not shown (the scenario needs the kmwnd word first)";
    return nullptr;
  }
  Stage& st = TheStage();
  if (st.window == window && st.panel != nullptr && !st.panel->IsDestroyed()) return st.panel;
  // Must come before the stage is adopted: the stage becomes a child of the same window, and this
  // loop would hide it as well.
  for (CUIObject* child : window->Children()) child->SetVisible(0);
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  UIParams p;
  // The negated window position cancels the window's own offset. With the window at 100,80 the
  // stage stands at -100,-80 inside it, which is 0,0 on the screen, so a component added at 20,16
  // appears at 20,16.
  p.SetLong(param_key::kX, -window->GetX());
  p.SetLong(param_key::kY, -window->GetY());
  p.SetLong(param_key::kWidth, sw);
  p.SetLong(param_key::kHeight, sh);
  p.SetLong(param_key::kPlane, window->GetPlane());
  auto made = std::make_unique<CUIPanel>(window, p);
  made->Create(p);
  st.panel = static_cast<CUIPanel*>(window->AdoptChild(std::move(made), false));
  // After a refusal the window is recorded as null too, so the next call tries again instead of
  // reusing a half-filled record.
  st.window = st.panel != nullptr ? window : nullptr;
  if (st.panel == nullptr) *error = "the probe's stage was refused by window 10004";
  return st.panel;
}

// Writes one event log line for each handler call, in the order the framework makes them, so a
// golden transcript pins down that order. The wording of the lines is therefore part of the
// expected output.
class ProbeComponent : public CUIComponentBase {
 public:
  ProbeComponent(CUIObject* parent, const UIParams& p, std::string name)
      : CUIComponentBase(parent, p), name_(std::move(name)) {}
  // Frees the name for reuse. Erasing by name is correct only because AddProbeComponent refuses a
  // name already in the map; otherwise a second component would remove the first one's entry.
  ~ProbeComponent() override {
    Named().erase(name_);
    LogEvent("comp " + name_ + " freed");
  }
  const std::string& name() const { return name_; }
  // What OnNotify returns. The `handle` verb sets it, and no verb clears it again.
  bool handles = false;

  void OnPressedMove(std::int32_t b, std::uint8_t in, std::int32_t x, std::int32_t y) override {
    Say("OnPressedMove " + std::to_string(b) + " inside " + std::to_string(in) + " at " + Xy(x, y));
    // The one override that also calls the base class, so what the base does on a pressed move
    // still takes place. The others here replace the base handling with the log line.
    CUIComponentBase::OnPressedMove(b, in, x, y);
  }
  void OnPressedEnter(std::int32_t b, std::int32_t x, std::int32_t y) override {
    Say("OnPressedEnter " + std::to_string(b) + " at " + Xy(x, y));
  }
  void OnPressedLeave(std::int32_t b, std::int32_t x, std::int32_t y) override {
    Say("OnPressedLeave " + std::to_string(b) + " at " + Xy(x, y));
  }
  void OnMouseEnter() override { Say("OnMouseEnter"); }
  void OnMouseMove(std::int32_t x, std::int32_t y) override { Say("OnMouseMove " + Xy(x, y)); }
  void OnMouseLeave() override { Say("OnMouseLeave"); }
  void OnPress(std::int32_t b, std::int32_t x, std::int32_t y) override {
    Say("OnPress " + std::to_string(b) + " at " + Xy(x, y));
  }
  void OnReleaseOutside(std::int32_t b, std::int32_t x, std::int32_t y) override {
    Say("OnReleaseOutside " + std::to_string(b) + " at " + Xy(x, y));
  }
  void OnClick(std::int32_t b, std::int32_t x, std::int32_t y) override {
    Say("OnClick " + std::to_string(b) + " at " + Xy(x, y));
  }
  void OnDoubleClick(std::int32_t b, std::int32_t x, std::int32_t y) override {
    Say("OnDoubleClick " + std::to_string(b) + " at " + Xy(x, y));
  }
  void OnRepeat(std::int32_t b, std::int32_t, std::int32_t) override { Say("OnRepeat " + std::to_string(b)); }
  void OnFocus(std::uint8_t f) override { Say("OnFocus " + std::to_string(f)); }
  void OnShow(std::uint8_t v) override { Say("OnShow " + std::to_string(v)); }
  void OnActivate(std::uint8_t v) override { Say("OnActivate " + std::to_string(v)); }
  void OnResize(std::int32_t w, std::int32_t h) override { Say("OnResize " + Xy(w, h)); }
  void OnMove(std::int32_t x, std::int32_t y, std::int32_t d) override {
    Say("OnMove " + Xy(x, y) + " depth " + std::to_string(d));
  }
  void OnInputEnable(std::uint8_t e) override { Say("OnInputEnable " + std::to_string(e)); }
  // Splits the packed key: the character is in the low byte, the key code in the next. 0x4161 logs
  // as "OnKey 97 code 65", the same packing EntryCommand builds for typed text. Every key is
  // answered with true.
  bool OnKey(std::int32_t, std::int32_t key) override {
    Say("OnKey " + std::to_string(key & 0xFF) + " code " + std::to_string((key >> 8) & 0xFF));
    return true;
  }
  bool OnNotify(const UIEvent& e, CUIObject* source) override {
    // A source that is null or no probe component gives a null cast and is logged as "?".
    const auto* s = dynamic_cast<const ProbeComponent*>(source);
    std::string line = "notify " + std::to_string(e.code) + " from " + (s ? s->name() : std::string("?"));
    // The payload is read only for codes whose layout is known here: 6 to 16 carry a button, a
    // flag and two coordinate pairs, 1 and 2 a single pair. Other codes are logged by number
    // alone.
    if (e.code >= 6 && e.code <= 16)
      line += " button " + std::to_string(e.Button()) + " flag " + std::to_string(e.MouseFlag()) + " " +
              Xy(e.Value(0), e.Value(1)) + " " + Xy(e.Value(2), e.Value(3));
    else if (e.code == 1 || e.code == 2)
      line += " " + Xy(e.Int(0), e.Int(4));
    Say(line + (handles ? " (handled)" : ""));
    return handles;
  }

  // Delegates.
  void Clicked(CUIComponentBase*, std::int32_t b, std::int32_t, std::int32_t) {
    Say("delegate click " + std::to_string(b));
  }
  void DoubleClicked(CUIComponentBase*, std::int32_t b, std::int32_t, std::int32_t) {
    Say("delegate double-click " + std::to_string(b));
  }
  void Pressed(CUIComponentBase*, std::int32_t b, std::int32_t, std::int32_t) {
    Say("delegate press " + std::to_string(b));
  }

 private:
  void Say(const std::string& what) { LogEvent("comp " + name_ + " " + what); }
  std::string name_;
};

// The gallery of drawing widgets: it logs the scroll positions and toggle clicks its children
// report and the button's command.
class WidgetGallery : public CUIPanel {
 public:
  using CUIPanel::CUIPanel;
  bool OnNotify(const UIEvent& e, CUIObject* source) override {
    if (e.code == ui_event::kScrolled) {
      LogEvent("widgets scrolled to " + std::to_string(e.Int(0)));
      return true;
    }
    // A click from another kind of source is also answered with true but leaves no line. The OK
    // button reports through its bound command Ok instead.
    if (e.code == ui_event::kClick) {
      if (const auto* t = dynamic_cast<const CUIToggleButton*>(source))
        LogEvent("widgets toggle checked " + std::to_string(t->IsChecked()));
      return true;
    }
    return CUIPanel::OnNotify(e, source);
  }
  void Ok(CUIComponentBase*) { LogEvent("widgets button OK clicked"); }
};

class EntryPanel;
// The one entry panel that EntryCommand works on. AddEntryPanel sets it after the window has
// accepted the panel, and it is cleared when the panel is freed or the login window is found gone.
EntryPanel* g_entry = nullptr;

// The entry widgets: what the edit boxes hand up and the keys typed on the mini keyboard.
class EntryPanel : public CUIPanel {
 public:
  using CUIPanel::CUIPanel;
  ~EntryPanel() override {
    // Compares first, so freeing a panel that never became the current one leaves the pointer
    // alone.
    if (g_entry == this) g_entry = nullptr;
  }
  bool OnNotify(const UIEvent& e, CUIObject* source) override {
    const auto* box = dynamic_cast<const CUIEditBox*>(source);
    const std::string who = box == account ? "account" : box == password ? "password" : "?";
    switch (e.code) {
      case ui_event::kEditEnter:
        LogEvent("entry " + who + " enter \"" + (box ? box->GetText() : std::string()) + "\"");
        return true;
      case ui_event::kEditEsc:
        LogEvent("entry " + who + " esc");
        return true;
      case ui_event::kEditTab:
        LogEvent("entry " + who + " tab");
        // Tab moves the focus one way, from account to password. In the password box it is only
        // logged, and the focus stays.
        if (box == account && password != nullptr) password->SetFocus(1, 0);
        return true;
      case ui_event::kKeyTyped:
        LogEvent(std::string("entry keyboard typed ") + static_cast<char>(e.Byte(0)));
        // Characters from the mini keyboard go to the password box whichever box holds the focus.
        if (password != nullptr) password->InsertChar(static_cast<char>(e.Byte(0)));
        return true;
      default:
        return CUIPanel::OnNotify(e, source);
    }
  }
  CUIEditBox* account = nullptr;
  CUIEditBox* password = nullptr;
  CUIListBox* list = nullptr;
  CUIMiniKeyboard* keyboard = nullptr;
  // The character shown by both the model and the head, which are given its address. It is a
  // member so that it lasts as long as the panel that owns those widgets.
  WorldCharacter figure{};
};

// The two negative ids are handled before the lookup because they stand for plain colours, not for
// named shapes. An id without a name prints "none".
std::string ShapeName(std::int32_t id) {
  if (id == -1) return "black";
  if (id == -2) return "white";
  const char* name = Shape_GetName(id);
  return name != nullptr ? name : "none";
}

// What a framework widget is and shows, for the tree dump.
std::string Describe(const CUIObject* o) {
  // The order of the casts matters, since a cast to a base class also succeeds for its derived
  // classes. The gallery and the entry panel derive from CUIPanel, so they are tested first and
  // CUIPanel last; moved up, it would report both as "panel". A new widget type belongs above its
  // base.
  if (dynamic_cast<const WidgetGallery*>(o)) return "gallery";
  if (dynamic_cast<const EntryPanel*>(o)) return "entry";
  // Prints the text the box holds and the text its display shows separately, so a difference
  // between them is visible in the dump. Without a display the second is empty.
  if (const auto* e = dynamic_cast<const CUIEditBox*>(o))
    return "edit \"" + e->GetText() + "\" shows \"" + (e->GetDisplay() ? e->GetDisplay()->GetText() : std::string()) +
           "\" caret " + std::to_string(e->GetCaret()) + " filter " + std::to_string(e->GetFilter());
  if (const auto* l = dynamic_cast<const CUIListBox*>(o))
    return "list " + std::to_string(l->GetRows()) + "x" + std::to_string(l->GetColumns()) + " items " +
           std::to_string(l->ItemCount()) + " first " + std::to_string(l->GetFirstVisible()) + " selected " +
           std::to_string(l->GetSelectedSlot());
  if (const auto* k = dynamic_cast<const CUIMiniKeyboard*>(o)) {
    std::string keys;
    for (int i = 0; i < CUIMiniKeyboard::kKeys; ++i) keys.push_back(k->GetKeyChar(i));
    return "keyboard " + keys;
  }
  if (dynamic_cast<const CUIModel*>(o)) return "model";
  if (dynamic_cast<const CUIHead*>(o)) return "head";
  if (const auto* i = dynamic_cast<const CUIListBoxItemBase*>(o)) {
    std::string d = "item selected " + std::to_string(i->IsSelected());
    if (const auto* t = dynamic_cast<const CUIListBoxItem_Text*>(o))
      d += " \"" + (t->GetText() ? t->GetText()->GetText() : std::string()) + "\"";
    return d;
  }
  if (const auto* b = dynamic_cast<const CUIButton*>(o))
    return "button \"" + (b->GetCaption() ? b->GetCaption()->GetText() : std::string()) + "\"";
  if (const auto* t = dynamic_cast<const CUIToggleButton*>(o)) return "toggle checked " + std::to_string(t->IsChecked());
  if (const auto* s = dynamic_cast<const CUIScrollBar*>(o))
    return "scrollbar " + std::to_string(s->GetScrollPos()) + "/" + std::to_string(s->GetScrollRange());
  if (const auto* a = dynamic_cast<const CUIAnimSprite*>(o))
    return std::string("anim ") + (a->IsPlaying() ? "playing" : "stopped");
  if (const auto* s = dynamic_cast<const CUIShape*>(o)) {
    std::string d = "shape " + ShapeName(s->GetShape());
    if (s->GetFillMode() != 0) d += " fill " + std::to_string(s->GetFillMode()) + " " + std::to_string(s->GetFillPercent());
    return d;
  }
  if (const auto* n = dynamic_cast<const CUIShapeNumber*>(o)) return "number " + n->GetText();
  if (const auto* t = dynamic_cast<const CUIText*>(o)) {
    std::string d = "text \"" + t->GetText() + "\" colour " + std::to_string(t->GetColour());
    if (t->IsCaretShown()) d += " caret " + std::to_string(t->GetCaret());
    return d;
  }
  if (dynamic_cast<const CUIPanel*>(o)) return "panel";
  return "?";
}

// Appends one line for the object and then its children, two spaces deeper per level. Only the
// line at depth 0 uses rootId, whatever the object there is, so the stage panel dumped as root
// also prints as "window 10004". Probe components print their scenario name and never reach
// Describe.
void DumpTree(const CUIObject* o, int depth, std::string* out, std::int32_t rootId = 10004) {
  const auto* p = dynamic_cast<const ProbeComponent*>(o);
  const auto* c = dynamic_cast<const CUIComponentBase*>(o);
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += (p ? p->name() : std::string(depth == 0 ? "window " + std::to_string(rootId) : Describe(o))) + " id " + std::to_string(o->GetId()) +
          " at " + Xy(o->GetScreenX(), o->GetScreenY()) + " size " + Xy(o->GetWidth(), o->GetHeight()) + " depth " +
          std::to_string(o->GetDepth()) + " plane " + std::to_string(o->GetPlane()) + " visible " +
          std::to_string(o->IsVisible()) + " active " + std::to_string(o->IsActive());
  if (c != nullptr) {
    line += " input " + std::to_string(c->IsInputEnabled()) + " state " + std::to_string(c->GetState()) +
            " mouse " + (c->GetHitElement() != nullptr ? "yes" : "no");
  }
  if (o->HasFocus()) line += " focused";
  // The children follow in the order Children() gives them, so the drawing order is printed on its
  // own as a list of ids.
  const auto order = o->DrawOrder();
  if (!order.empty()) {
    line += " draws";
    for (std::uint32_t id : order) line += " " + std::to_string(id);
  }
  *out += line + "\n";
  for (const CUIObject* child : o->Children()) DumpTree(child, depth + 1, out, rootId);
}

}  // namespace

bool AddProbeComponent(const std::string& name, const std::string& parent, std::int32_t x, std::int32_t y,
                       std::int32_t w, std::int32_t h, std::uint32_t mask, std::string* error) {
  // Checked before anything is built, because the new component's destructor would erase the map
  // entry of the existing one with this name.
  if (Named().count(name) != 0) {
    *error = "component " + name + " exists";
    return false;
  }
  CUIObject* owner = nullptr;
  if (parent == "window") {
    owner = ProbeStage(error);
    if (owner == nullptr) return false;
  } else {
    const auto it = Named().find(parent);
    if (it == Named().end()) {
      *error = "no component " + parent;
      return false;
    }
    owner = it->second;
  }
  UIParams p;
  p.SetLong(param_key::kX, x);
  p.SetLong(param_key::kY, y);
  p.SetLong(param_key::kWidth, w);
  p.SetLong(param_key::kHeight, h);
  p.SetLong(param_key::kPlane, owner->GetPlane());
  auto made = std::make_unique<ProbeComponent>(owner, p, name);
  made->Create(p);
  // Taken before the move, since `made` no longer owns the component afterwards. If the parent
  // refuses it, the component may already be freed, so the failure path must not use this pointer.
  ProbeComponent* c = made.get();
  c->SetNotifyMask(mask);
  c->onClick_.Bind(c, &ProbeComponent::Clicked);
  c->onDoubleClick_.Bind(c, &ProbeComponent::DoubleClicked);
  c->onPress_.Bind(c, &ProbeComponent::Pressed);
  if (owner->AdoptChild(std::move(made), false) == nullptr) {
    *error = "component " + name + " was refused by its parent";
    return false;
  }
  // Registered only after adoption, so a refused component is never found by name.
  Named()[name] = c;
  LogEvent("comp " + name + " made id " + std::to_string(c->GetId()));
  return true;
}

// Builds a fixed set of widgets for drawing tests. A widget that cannot be made is left out and
// the rest still appear, so true means that the gallery itself was adopted, not that every widget
// is there.
bool AddWidgetGallery(std::int32_t x, std::int32_t y, std::string* error) {
  CUIObject* window = ProbeStage(error);
  if (window == nullptr) return false;
  UIParams p;
  p.SetLong(param_key::kX, x);
  p.SetLong(param_key::kY, y);
  p.SetLong(param_key::kPlane, window->GetPlane());
  auto made = std::make_unique<WidgetGallery>(window, p);
  made->Create(p);
  auto* g = static_cast<WidgetGallery*>(window->AdoptChild(std::move(made), false));
  if (g == nullptr) {
    *error = "the gallery was refused by window 10004";
    return false;
  }
  g->SetBackground("Shape\\Menu\\LoginSvrBG2.SHP", 1, 4, 4, 4, 4);
  g->GetBackground()->SetVisible(1);
  if (CUIText* title = g->AddText("Component widgets", 0, 9, 0)) {
    title->SetXY(20, 16);
    title->SetSize(300, 20);
  }
  if (CUIShape* bar = g->AddShape("Shape\\Menu\\HP_Bar.SHP")) {
    bar->SetXY(20, 50);
    bar->SetFillRatio(2, 3, 4);
  }
  if (CUIShapeNumber* n = g->AddShapeNumber(2, 1234.5f, 1, 0)) {
    n->SetXY(20, 70);
    n->SetSize(80, 12);
  }
  if (CUIButton* ok = g->AddButton(1, "OK", g, &WidgetGallery::Ok, 0)) ok->SetXY(20, 100);
  if (CUIToggleButton* t = g->AddToggleButton(1)) {
    t->SetBoxAutoSize(0);
    t->SetSize(16, 16);
    t->SetXY(20, 150);
    // Asks for the click notification that WidgetGallery::OnNotify turns into the "toggle checked"
    // line.
    t->AddNotifyMask(1u << ui_event::kClick);
  }
  if (CUIText* label = g->AddText("Remember me", 1, 9, 3)) {
    label->SetXY(44, 148);
    label->SetSize(120, 20);
  }
  if (CUIAnimSprite* spin = g->AddAnimSprite(0, 0)) {
    spin->SetXY(200, 100);
    spin->SetFrameRate(10.0f);
    spin->SetAnimation("Shape\\Menu\\Spin01_*.SHP", 1, -1);
  }
  if (CUIText* notes = g->AddText("Wrapped lines of a text box#with a break", 1, 5, 0)) {
    notes->SetXY(200, 150);
    notes->SetSize(192, 80);
    notes->SetLayoutMode(kTextWrapped);
  }
  if (CUIText* name = g->AddText("Name: Kestrel", 1, 9, 3)) {
    name->SetXY(20, 190);
    name->SetSize(160, 20);
    name->SetCaretMode(1, 0);
    name->SetCaret(6);
  }
  if (CUIScrollBar* s = g->AddScrollBar(1)) {
    s->SetXY(480, 20);
    s->SetSize(16, 200);
    s->SetScrollRange(20);
    s->SetPageStep(5);
  }
  LogEvent("widgets gallery made at " + Xy(x, y));
  return true;
}

// Applies one verb to a named component. Only `repeat` reads a, and only `size` reads both a and
// b; the other verbs ignore them.
bool ComponentCommand(const std::string& name, const std::string& verb, std::int32_t a, std::int32_t b,
                      std::string* error) {
  const auto it = Named().find(name);
  if (it == Named().end()) {
    *error = "no component " + name;
    return false;
  }
  ProbeComponent* c = it->second;
  if (verb == "focus") c->SetFocus(1, 0);
  else if (verb == "blur") c->SetFocus(0, 0);
  else if (verb == "hide") c->SetVisible(0);
  else if (verb == "show") c->SetVisible(1);
  else if (verb == "disable") c->SetInputEnabled(0);
  else if (verb == "enable") c->SetInputEnabled(1);
  else if (verb == "drag") c->SetDraggable(1);
  else if (verb == "handle") c->handles = true;
  else if (verb == "repeat") c->SetRepeatInterval(a);
  else if (verb == "size") c->SetSize(a, b);
  else if (verb == "destroy") {
    // Destruction goes through the parent because the parent owns the component. The name is not
    // erased here: the destructor does that, so the name stays taken until the component is really
    // freed.
    if (CUIObject* parent = c->GetParent()) parent->DestroyChild(c);
  } else {
    *error = "comp knows focus, blur, hide, show, disable, enable, drag, handle, repeat MS, size W H and destroy";
    return false;
  }
  return true;
}

bool AddEntryPanel(std::int32_t x, std::int32_t y, std::string* error) {
  CUIObject* window = ProbeStage(error);
  if (window == nullptr) return false;
  // Checked after ProbeStage, so a missing login window is reported first. A second panel is
  // refused because g_entry can follow only one.
  if (g_entry != nullptr) {
    *error = "the entry panel exists";
    return false;
  }
  UIParams p;
  p.SetLong(param_key::kX, x);
  p.SetLong(param_key::kY, y);
  p.SetLong(param_key::kWidth, 640);
  p.SetLong(param_key::kHeight, 400);
  p.SetLong(param_key::kPlane, window->GetPlane());
  auto made = std::make_unique<EntryPanel>(window, p);
  made->Create(p);
  auto* e = static_cast<EntryPanel*>(window->AdoptChild(std::move(made), false));
  if (e == nullptr) {
    *error = "the entry panel was refused by window 10004";
    return false;
  }
  // Set before the child widgets are made. Those that cannot be made stay null in the panel, which
  // is why its users test account, password, list and keyboard before use.
  g_entry = e;
  e->SetBackground("Shape\\Menu\\LoginSvrBG2.SHP", 1, 4, 4, 4, 4);
  e->GetBackground()->SetVisible(1);
  if (CUIText* label = e->AddText("Account", 1, 9, 3)) {
    label->SetXY(20, 20);
    label->SetSize(80, 20);
  }
  if ((e->account = e->AddEditBox(0, 0, 0, edit_filter::kAny)) != nullptr) {
    e->account->SetStyleById(1);
    e->account->SetMaxLength(12);
    e->account->SetXY(100, 20);
    e->account->SetSize(140, 20);
  }
  if (CUIText* label = e->AddText("Password", 1, 9, 3)) {
    label->SetXY(20, 50);
    label->SetSize(80, 20);
  }
  if ((e->password = e->AddEditBox(0, 0, 1, edit_filter::kAlphaNumeric)) != nullptr) {
    e->password->SetStyleById(1);
    e->password->SetMaxLength(12);
    e->password->SetXY(100, 50);
    e->password->SetSize(140, 20);
  }
  if ((e->list = e->AddListBox(5, 1, 0, 200, 24)) != nullptr) {
    e->list->SetXY(20, 90);
    for (int i = 1; i <= 8; ++i) {
      // A fresh parameter set for each row, because AddItem takes over ownership of the one it is
      // given.
      auto row = std::make_unique<UIParams>();
      row->SetText(list_key::kItemText, ("Line " + std::to_string(i)).c_str(), true);
      e->list->AddItem(std::move(row));
    }
  }
  if (CUIScrollBar* bar = e->list != nullptr ? e->list->GetScrollBar() : nullptr) {
    bar->SetStyleById(1);
    bar->SetVisible(1);
  }
  {
    UIParams none;
    // CreateChild is asked by type number, so the cast confirms that the result is a mini
    // keyboard. A null or another type leaves the pointer null and the panel goes on without one.
    e->keyboard = dynamic_cast<CUIMiniKeyboard*>(e->CreateChild(ui_type::kMiniKeyboard, none, false));
    if (e->keyboard != nullptr) e->keyboard->SetXY(20, 260);
  }
  if (CUIModel* m = e->AddModel()) {
    m->SetXY(300, 60);
    m->SetSize(80, 120);
    m->SetCharacter(&e->figure, 1);
  }
  if (CUIHead* h = e->AddHead()) {
    h->SetXY(420, 100);
    h->SetPortrait(0, &e->figure);
  }
  LogEvent("entry panel made at " + Xy(x, y));
  return true;
}

// Drives the entry panel: `select` and `scroll` work on its list and need no focus, `type` sends
// text to the focused edit box, and any other verb sends value there as one packed key.
bool EntryCommand(const std::string& verb, const std::string& text, std::int32_t value, std::string* error) {
  if (g_entry == nullptr || WndMgr_GetWindow(kLoginWindow) == nullptr) {
    // With the login window gone the panel is gone too, so the pointer is dropped before anything
    // can follow it.
    g_entry = nullptr;
    *error = "no entry panel (entry X Y first)";
    return false;
  }
  if (verb == "select" || verb == "scroll") {
    if (g_entry->list == nullptr) return true;
    if (verb == "select") g_entry->list->SelectSlot(value);
    else if (CUIScrollBar* bar = g_entry->list->GetScrollBar()) bar->SetScrollPos(value);
    return true;
  }
  // Takes whichever edit box holds the focus, so a scenario must focus a box first, by a click or
  // by Tab in the account box.
  auto* box = dynamic_cast<CUIEditBox*>(CUIObject::Focused());
  if (box == nullptr) {
    *error = "no edit box holds the focus";
    return false;
  }
  if (verb == "type") {
    // Packs each byte as OnKey expects, upper-case form as key code above the character: 'a'
    // (0x61) becomes 0x4161, '1' becomes 0x3131. The unsigned cast is needed because toupper is
    // undefined for negative values other than EOF. The masks stop a byte such as 0xA4, negative
    // where char is signed, from spreading ones over the key code.
    for (const char c : text) box->OnKey(0, ((std::toupper(static_cast<unsigned char>(c)) & 0xFF) << 8) | (c & 0xFF));
    return true;
  }
  // Here value must already hold the key code in its second byte, as nothing is added to it.
  box->OnKey(0, value);
  return true;
}

// The meaning of id depends on the verb: a window id for show, open, hide and close, the box kind
// for `msg`, and for `unmsg` the serial that `msg` logged. Results are logged except for hide and
// close, which leave no line of their own.
bool WindowCommand(const std::string& verb, std::int32_t id, std::int32_t flag, const std::string& text,
                   std::string* error) {
  if (verb == "show") {
    LogEvent("window show " + std::to_string(id) + " -> " + std::to_string(WndMgr_Show(id, flag)));
  } else if (verb == "open") {
    LogEvent("window open " + std::to_string(id) + " -> " + std::to_string(WndMgr_Open(id, flag)));
  } else if (verb == "hide") {
    WndMgr_Hide(id, flag);
  } else if (verb == "close") {
    WndMgr_Close(id);
  } else if (verb == "msg") {
    // Both buttons of the box name this window as owner, so no box is opened without it.
    CWndMenuBase* owner = WndMgr_GetWindow(kLoginWindow);
    if (owner == nullptr) {
      *error = "window 10004 is not shown";
      return false;
    }
    LogEvent("window msg kind " + std::to_string(id) + " -> serial " +
             std::to_string(WndMgr_MessageBox(id, text.c_str(), "OK", owner, nullptr, "Cancel", owner, nullptr)));
  } else if (verb == "unmsg") {
    LogEvent("window unmsg " + std::to_string(id) + " -> " + std::to_string(WndMgr_CloseMessageBox(id)));
  } else {
    *error = "window knows show, open, hide, close, msg and unmsg";
    return false;
  }
  return true;
}

// Lists the windows of layers 0 to 2 in the manager's order, one line each, after a line telling
// whether a host runs. An id whose window cannot be fetched is skipped.
std::string DumpWindows() {
  static const char* const kStates[] = {"opening", "show", "active", "closing", "closed"};
  KMWnd::CWndMenuManager* m = WndMgr_GetManager();
  std::string out = "host " + std::string(m->GetHost() != nullptr ? "running" : "none") + "\n";
  for (std::uint8_t layer = 0; layer < 3; ++layer) {
    for (const std::int32_t id : m->LayerIds(layer)) {
      const CWndMenuBase* w = m->Get(id);
      if (w == nullptr) continue;
      // Used as an index into kStates, hence the range test below: 2 prints "active", and a value
      // outside 0 to 4 prints "?" instead of reading past the table.
      const std::int32_t s = w->GetLifeState();
      out += "window " + std::to_string(id) + " layer " + std::to_string(layer) + " " +
             (s >= 0 && s <= 4 ? kStates[s] : "?") + " visible " + std::to_string(w->IsVisible()) + " active " +
             std::to_string(w->IsActive()) + " step " + std::to_string(w->GetStep()) + " result " +
             std::to_string(w->GetResultCode()) + " modal " + std::to_string(w->IsModal());
      // Only message boxes get these two fields; the serial is the number `window unmsg` takes.
      if (const auto* box = dynamic_cast<const CWndMenuMessageBox*>(w))
        out += " kind " + std::to_string(box->GetKind()) + " serial " + std::to_string(box->GetSerial());
      out += "\n";
    }
  }
  return out;
}

// The stage is used only when it belongs to the window now shown. That comparison comes first
// because a panel recorded for an earlier window must not be followed.
std::string DumpComponents() {
  const CUIObject* w = WndMgr_GetWindow(kLoginWindow);
  if (w == nullptr) return "no window 10004\n";
  // With the probe's stage up, its components; else the window's own tree.
  if (TheStage().window == w && TheStage().panel != nullptr && !TheStage().panel->IsDestroyed())
    w = TheStage().panel;
  std::string out;
  DumpTree(w, 0, &out);
  return out;
}

std::string DumpWindowComponents(std::int32_t id) {
  const CUIObject* w = WndMgr_GetWindow(id);
  if (w == nullptr) return "no window " + std::to_string(id) + "\n";
  std::string out;
  DumpTree(w, 0, &out);
  // The tree's first line names the login window; here it is window `id`.
  const std::string login = "window " + std::to_string(kLoginWindow);
  // DumpTree ran with its default rootId, so the text starts with "window 10004" for any id. The
  // match is tied to position 0 and only that prefix is replaced: for id 10003 the line then
  // starts with "window 10003", and the rest of the tree stays untouched.
  if (out.rfind(login, 0) == 0) out.replace(0, login.size(), "window " + std::to_string(id));
  return out;
}

// A missing window gives -1, so a wait for step -1 is a wait for the window to go.
std::int32_t WindowStep(std::int32_t id) {
  const CWndMenuBase* w = WndMgr_GetWindow(id);
  return w != nullptr ? w->GetStep() : -1;
}

}  // namespace uiprobe
