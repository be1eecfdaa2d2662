// The input sweep (see input_sweep.h).

#include "tools/ui_probe/input_sweep.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/v38_window.h"
#include "client/menu/kit/window_elements.h"
#include "client/world/chat_frame.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/level_files.h"

namespace sweep {
namespace {

// What a window's second button and Esc do. Rows of the lists named in `keepRows` take the
// second button (the window stays open); `allRowsKeep` gives it to every row; `frameKeeps` for a
// window whose second button does nothing anywhere (a right click on its middle must leave it
// open). `esc` is what one Esc does to the window as the scenarios leave it: close it, leave it
// open (a window with no close key, or one whose input is off until it closes), or not judged.
enum class EscRule { kCloses, kStays, kAny };
struct InputRule {
  std::int32_t menu;
  const char* name;
  std::vector<std::int32_t> keepRows = {};
  bool allRowsKeep = false;
  EscRule esc = EscRule::kCloses;
  bool frameKeeps = false;
  // The window the close key goes back to (the NPC services go back to the shop entrance, 16, or
  // the service hub, 32): Esc and a closing second button must open it; -1 for none.
  std::int32_t backTo = -1;
};

// Every window the scenarios sweep. Without a rule of its own a window keeps the kit's default:
// Esc and the second button close it (the character status window, menu 2, which the probe's
// test window also stands in for, and the others whose Parts give them no rule).
const std::vector<InputRule>& Rules() {
  using enum EscRule;
  static const std::vector<InputRule> rules = {
      {3, "bag", {}, true, kCloses},                // use and equip
      {4, "skills", {1, 5}, false, kCloses},        // frame and icon: choose the skill for use
      {5, "soldiers", {}, true, kCloses},           // the formation page's own rule
      {6, "soldier picker", {}, false, kCloses},
      // The V38 windows of the NPCs (the gambling machines, the shop entrance, the bank store)
      // have no close key of their own: Esc leaves them to the world's order (a shop visit ends
      // on it, elsewhere nothing closes) and the second button does nothing.
      {14, "fruit machine", {}, false, kAny, true},
      {15, "dice game", {}, false, kAny, true},
      {16, "shop entrance", {}, false, kAny, true},
      {17, "bank store", {}, false, kAny, true},
      {7, "army", {2}, false, kCloses},             // member row: whisper
      {10, "system menu", {}, false, kCloses},      // Esc toggles it
      {13, "chat rooms", {}, true, kCloses},        // message line: whisper
      {18, "npc shop", {}, false, kCloses},         // Esc leaves to the shop's entrance
      {20, "item panel", {}, false, kCloses},
      // The NPC services leave as their close button does: back to the shop entrance (16), the
      // hub's (33, 34, 37) back to the hub (32).
      {25, "npc service 25", {}, false, kCloses, false, 16},
      {26, "npc service 26", {}, false, kCloses, false, 16},
      {27, "npc service 27", {}, false, kCloses, false, 16},
      {28, "npc service 28", {}, false, kCloses, false, 16},
      {29, "npc service 29", {}, false, kCloses, false, 16},
      {30, "npc service 30", {}, false, kAny, false, -1},  // its close leaves 29 and opens 16
      {33, "conversion list", {}, false, kCloses, false, 32},
      {34, "conversion targets", {}, false, kCloses, false, 32},
      {35, "paid item service", {}, false, kCloses, false, 32},
      {37, "exchange targets", {}, false, kCloses, false, 32},
      // Esc closes it while it takes input; after a refused exchange its input stays off until
      // its buttons close it, and Esc with it.
      {36, "exchange materials", {}, false, kAny, false, 32},
      {41, "stall set-up", {}, false, kCloses},     // Esc closes the own stall
      {43, "stall visit", {}, false, kCloses},      // Esc leaves the stall
      // No close key of its own or of its picker's: Esc leaves the visit, both windows at once;
      // the second button belongs to its slots and rows.
      {44, "synthesis", {}, false, kCloses, true},
      {51, "territory flag", {}, false, kCloses},
      {53, "npc bar", {}, false, kCloses},
      // Esc closes it while it takes input; after a choice is sent it takes none until closed.
      {63, "organisation bar", {}, false, kAny},
      // The message boxes and the soft keyboard have no close key: only their buttons close them.
      // (A game's notice shown in the box closes on any held button, so the second button is not
      // judged on the boxes.)
      {75, "message box", {}, false, kStays},
      {76, "message box B", {}, false, kStays},
      {81, "soft keyboard", {}, false, kStays, true},
      {78, "resurrection", {}, false, kStays, true},  // only its choices close it
      // The text prompt's Esc is its field's cancel, which the caller's answer decides.
      {82, "text prompt", {}, false, kAny},
      // The help browser, the quiz and the change-response form have an empty close key: Esc
      // and the second button leave them open (the help browser stays in the world's Esc order).
      {85, "help browser", {}, false, kAny, true},
      {87, "quiz", {}, false, kStays, true},
      {88, "change response", {}, false, kStays, true},
      {92, "wide subtitle", {}, false, kStays, true},
      // The chat filter's tabs: an empty close key; its tab buttons take either button.
      {89, "chat filter", {}, false, kStays, true},
      {90, "prize wheel", {}, false, kStays, true},  // its close key does nothing
      // Its own close key is empty (the second button does nothing); the world's Esc order
      // closes it as the current window of its group, but the bag open beside it takes the Esc
      // first (the bag closes on its own).
      {93, "alchemy", {}, false, kAny, true},
      {96, "eight gates", {}, false, kCloses},
      {101, "eight gates set", {}, false, kCloses},
      // No close key of its own and no button that takes the second button: it does nothing
      // there. Esc closes it (the rules popup over it takes the first Esc).
      {109, "incarnation cards", {}, false, kCloses, true},
      {111, "faith", {}, false, kCloses},
      {114, "boss book", {}, false, kCloses},
      // The windows below keep the kit's rule, as their Parts give them no other: Esc closes
      // them (the forms by the form's close key, the others by their own or the world's order as
      // the current window of their group) and the second button closes them too, on their rows
      // as elsewhere (no row of theirs gives it a meaning).
      {1, "item mall"}, {9, "missions"}, {11, "trade, own side"},
      {12, "trade, partner's side"}, {19, "key grid"}, {21, "item key"}, {22, "auction"},
      {23, "shortcut window"}, {24, "name box"}, {31, "hermetic soldiers"}, {32, "service hub"},
      {38, "army founding"}, {39, "pick list"}, {42, "running stall"}, {45, "recipe picker"},
      {46, "recipe picker B"}, {47, "city purchase"}, {48, "city information"}, {49, "city gate"},
      {50, "city guards"}, {52, "territory song"}, {54, "announcement"}, {55, "assistant"},
      {56, "npc option board"}, {57, "board 57"}, {58, "board 58"}, {59, "board 59"}, {60, "board 60"},
      {61, "board 61"}, {62, "board 62"}, {64, "organisation choice"}, {65, "organisation war 65"},
      {66, "organisation war 66"}, {67, "organisation war 67"}, {68, "organisation war 68"},
      {69, "organisation war menu"}, {70, "organisation war 70"}, {71, "organisation war 71"},
      {72, "bank"}, {74, "number entry"}, {86, "pk list"}, {95, "soul cards"},
      {97, "territory faith"}, {98, "generals"}, {100, "eight gates ring"}, {102, "player board"},
      {103, "player record"}, {104, "battle skill A"}, {105, "battle skill B"}, {106, "battle skill C"},
      {108, "character status B"}, {110, "soul upgrade"},
      // Their equipment slots (buttons, not rows) take the second button: it takes the item off
      // and the window stays; elsewhere it closes them, as Esc does.
      {2, "character status"}, {83, "wawa enhance"}, {84, "wawa panel"},
      // The V38 menus of the world: Esc closes them by the world's order (the map and the
      // interaction menu first, the dialogue as a modal window); the roster's second button does
      // nothing (no close key of its own), the others' are not judged.
      {8, "friend roster", {}, false, kCloses, true},
      {73, "interaction"},
      {79, "npc dialogue"},
      {80, "world map"},
  };
  return rules;
}

// The scene object of an open window: the instance itself for the kit's windows and the forms,
// the window's object for a V38 menu class (its instance is not a pool object).
SceneObject* WindowObject(std::int32_t menu) {
  void* instance = Menu_GetInstance(menu);
  if (instance == nullptr) return nullptr;
  auto* o = static_cast<SceneObject*>(instance);
  if (Obj_GetHandle(o) != 0) return o;
  return static_cast<V38::MenuWindow*>(instance)->object();
}

const InputRule* RuleOf(std::int32_t menu) {
  for (const InputRule& r : Rules())
    if (r.menu == menu) return &r;
  return nullptr;
}

struct Sweep {
  std::string transcript;
  std::vector<std::string> findings;
};
Sweep& State() {
  static Sweep s;
  return s;
}

void Note(const std::string& line) { State().transcript += line + "\n"; }
void Finding(std::int32_t menu, const std::string& what) {
  const std::string line = "menu " + std::to_string(menu) + ": " + what;
  State().findings.push_back(line);
  Note("finding " + line);
}

bool Open(std::int32_t menu);

// Opens the window again after Esc or a second button closed it: the window it went back to
// closes first (a blocking entrance would refuse it).
void Reopen(std::int32_t menu) {
  if (const InputRule* rule = RuleOf(menu); rule != nullptr && rule->backTo >= 0) Menu_Close(rule->backTo);
  Menu_Open(menu, nullptr);
}

// A closed window whose close key goes back to another: that one must be open.
void CheckBack(std::int32_t menu, const char* what) {
  const InputRule* rule = RuleOf(menu);
  if (rule == nullptr || rule->backTo < 0) return;
  const bool open = Open(rule->backTo);
  Note(std::string(what) + (open ? " went back to menu " : " did not go back to menu ") + std::to_string(rule->backTo));
  if (!open) Finding(menu, std::string(what) + " closed the window without going back to menu " + std::to_string(rule->backTo));
}

SceneObject* TopWindow(SceneObject* o) {
  SceneObject* w = o;
  for (std::int32_t guard = 0; w != nullptr && guard < 64; ++guard) {
    SceneObject* parent = Obj_GetParent(w);
    if (parent == nullptr || parent == w) break;
    w = parent;
  }
  return w;
}

bool Open(std::int32_t menu) {
  SceneObject* w = WindowObject(menu);
  if (w == nullptr || !(w->stateFlags & kObjLive)) return false;
  // A V38 window keeps its own states: it is open while the registry holds it.
  if (w != Menu_GetInstance(menu)) return true;
  return ElementView(w).lifeState() < MenuWindow_Closing;
}

// The live controls of a kind behind the window of `menu`, its pages' included.
std::vector<ObjectHandle> Controls(std::int32_t menu, std::int32_t kind) {
  std::vector<ObjectHandle> out;
  SceneObject* w = WindowObject(menu);
  if (w == nullptr) return out;
  std::int32_t left = Obj_GetMaximum();
  for (SceneObject* c = w->next; c != nullptr && left-- > 0; c = c->next) {
    if (!(c->stateFlags & kObjLive) || Obj_GetKindTag(c) != kind || !Obj_IsActive(c)) continue;
    if (TopWindow(c) != w) continue;
    out.push_back(Obj_GetHandle(c));
  }
  return out;
}

std::string BoxText(ObjectHandle h) {
  SceneObject* b = Obj_FromHandle(h);
  return b != nullptr && b->editText != nullptr ? std::string(b->editText) : std::string();
}

void Centre(SceneObject* o, std::int32_t* x, std::int32_t* y) {
  std::int32_t cx = 0, cy = 0;
  Gfx_GetCamera(&cx, &cy);
  *x = o->x + (o->collideX1 + o->collideX2) / 2 - cx;
  *y = o->y + (o->collideY1 + o->collideY2) / 2 - cy;
}

Op Check(std::function<void()> fn) {
  Op op;
  op.kind = Op::kCheck;
  op.check = std::move(fn);
  return op;
}
Op Frames(std::int32_t n) {
  Op op;
  op.kind = Op::kFrames;
  op.count = n;
  return op;
}

// The open window, other than `menu`'s, that lies over the point on a higher plane (a box
// behind a dialog takes no click: the dialog does), or -1.
std::int32_t CoveredBy(std::int32_t menu, std::int32_t x, std::int32_t y) {
  SceneObject* own = WindowObject(menu);
  if (own == nullptr) return -1;
  std::int32_t cx = 0, cy = 0;
  Gfx_GetCamera(&cx, &cy);
  for (std::int32_t id = 0; id < kMenuIdCount; ++id) {
    SceneObject* w = id == menu ? nullptr : WindowObject(id);
    if (w == nullptr || !Open(id) || w->plane <= own->plane) continue;
    const std::int32_t left = w->x + w->collideX1 - cx, top = w->y + w->collideY1 - cy;
    const std::int32_t right = w->x + w->collideX2 - cx, bottom = w->y + w->collideY2 - cy;
    if (x >= left && x < right && y >= top && y < bottom) return id;
  }
  return -1;
}

// Digits typed into one box after clicking it: the box takes them, no other box and not the
// chat input.
void PlanBox(std::int32_t menu, ObjectHandle box, std::int32_t index, std::vector<Op>& ops) {
  SceneObject* b = Obj_FromHandle(box);
  if (b == nullptr) return;
  std::int32_t bx = 0, by = 0;
  Centre(b, &bx, &by);
  if (const std::int32_t over = CoveredBy(menu, bx, by); over >= 0) {
    Note("box " + std::to_string(index) + ": under menu " + std::to_string(over) + ", not clicked");
    return;
  }
  struct Before {
    std::string chat;
    std::vector<std::pair<ObjectHandle, std::string>> boxes;
  };
  auto before = std::make_shared<Before>();
  ops.push_back(Check([menu, before] {
    before->chat = Win_Chat_GetRing().input;
    before->boxes.clear();
    for (ObjectHandle h : Controls(menu, ElementKind_EditBox)) before->boxes.emplace_back(h, BoxText(h));
  }));
  Op click;
  click.kind = Op::kClick;
  Centre(b, &click.x, &click.y);
  ops.push_back(click);
  Op type;
  type.kind = Op::kType;
  type.text = "12";
  ops.push_back(type);
  auto took = std::make_shared<bool>(false);
  ops.push_back(Check([menu, box, index, before, took] {
    std::string line = "box " + std::to_string(index) + ":";
    const std::string chat = Win_Chat_GetRing().input;
    std::int32_t changed = 0;
    for (const auto& [h, text] : before->boxes) {
      const std::string now = BoxText(h);
      if (now == text) continue;
      if (h == box) {
        *took = true;
        line += " took \"" + now.substr(std::min(now.size(), text.size())) + "\"";
      } else {
        ++changed;
      }
    }
    if (!*took) line += " took nothing";
    if (chat != before->chat) {
      line += ", chat input \"" + chat + "\"";
      Finding(menu, "box " + std::to_string(index) + ": the keys typed into it reached the chat input");
    }
    if (changed > 0) Finding(menu, "box " + std::to_string(index) + ": the keys typed into it reached another box");
    Note(line);
    // Put the chat input back as it was, so that one finding does not spill into the next box.
    std::strncpy(Win_Chat_GetRing().input, before->chat.c_str(), kChatInputBytes - 1);
  }));
  Op erase;
  erase.kind = Op::kBackspace;
  erase.count = 2;
  ops.push_back(erase);
}

// A second-button press and release on the first shown row of each list.
void PlanRows(std::int32_t menu, std::vector<Op>& ops) {
  std::set<std::int32_t> seen;
  const InputRule* rule = RuleOf(menu);
  for (ObjectHandle h : Controls(menu, ElementKind_ListCell)) {
    SceneObject* c = Obj_FromHandle(h);
    if (c == nullptr) continue;
    const ListOptionRecord* r = Menu_GetCellList(c);
    const std::int32_t list = r != nullptr ? Menu_GetListId(r) : -1;
    if (r == nullptr || Menu_GetCellRow(c) < 0 || Menu_GetCellRow(c) >= r->rowCount || !seen.insert(list).second) continue;
    Op right;
    right.kind = Op::kRightClick;
    Centre(c, &right.x, &right.y);
    ops.push_back(Check([menu] {
      if (!Open(menu)) Note("(closed before the row's turn)");
    }));
    ops.push_back(right);
    const bool keeps = rule != nullptr && (rule->allRowsKeep || std::find(rule->keepRows.begin(), rule->keepRows.end(), list) != rule->keepRows.end());
    ops.push_back(Check([menu, list, keeps] {
      const bool open = Open(menu);
      Note("row of list " + std::to_string(list) + ", second button: " + (open ? "stays" : "closes"));
      if (keeps && !open) Finding(menu, "list " + std::to_string(list) + ": the second button on a row closed the window");
      if (!open) CheckBack(menu, "the second button");
      if (!open) Reopen(menu);
    }));
    ops.push_back(Frames(4));
  }
}

}  // namespace

std::vector<Op> Plan(std::int32_t menu) {
  std::vector<Op> ops;
  if (!Open(menu)) {
    Note("menu " + std::to_string(menu) + " not open");
    return ops;
  }
  const InputRule* rule = RuleOf(menu);
  Note("menu " + std::to_string(menu) + (rule != nullptr ? std::string(" (") + rule->name + ")" : std::string()));
  std::int32_t index = 0;
  for (ObjectHandle box : Controls(menu, ElementKind_EditBox)) PlanBox(menu, box, ++index, ops);
  // Esc before the rows: a row that closes the window has it opened again afresh, which Esc must
  // not be judged on.
  Op esc;
  esc.kind = Op::kEsc;
  ops.push_back(esc);
  const EscRule escRule = rule != nullptr ? rule->esc : EscRule::kCloses;
  ops.push_back(Frames(2));
  ops.push_back(Check([menu, escRule] {
    const bool open = Open(menu);
    Note(std::string("Esc: ") + (open ? "stays" : "closes"));
    if (escRule == EscRule::kCloses && open) Finding(menu, "Esc left the window open");
    if (escRule == EscRule::kStays && !open) Finding(menu, "Esc closed a window that has no close key");
    if (!open) CheckBack(menu, "Esc");
    if (!open) Reopen(menu);
  }));
  ops.push_back(Frames(6));
  if (rule != nullptr && rule->frameKeeps) {
    Op right;
    right.kind = Op::kPlan;
    right.plan = [menu] {
      std::vector<Op> more;
      SceneObject* w = WindowObject(menu);
      if (w == nullptr || !Open(menu)) return more;
      Op click;
      click.kind = Op::kRightClick;
      Centre(w, &click.x, &click.y);
      more.push_back(click);
      more.push_back(Frames(2));
      more.push_back(Check([menu] {
        const bool open = Open(menu);
        Note(std::string("second button on the window: ") + (open ? "stays" : "closes"));
        if (!open) {
          Finding(menu, "the second button closed a window it does nothing for");
          Reopen(menu);
        }
      }));
      more.push_back(Frames(4));
      return more;
    };
    ops.push_back(right);
  }
  // The rows are planned when their turn comes, over the window as it then stands.
  Op rows;
  rows.kind = Op::kPlan;
  rows.plan = [menu] {
    std::vector<Op> more;
    PlanRows(menu, more);
    return more;
  };
  ops.push_back(rows);
  return ops;
}

std::string TakeReport(std::vector<std::string>* findings) {
  Sweep& s = State();
  std::string out = std::move(s.transcript);
  if (findings != nullptr) *findings = s.findings;
  s = Sweep{};
  return out;
}

}  // namespace sweep
