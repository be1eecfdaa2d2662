// The name box, menu 24 (see name_box.h).

#include "client/windows/trade/name_box.h"

#include <cstring>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/windows/trade/battle_skill.h"
#include "client/windows/trade/eight_gates.h"
#include "client/windows/trade/faith.h"
#include "client/windows/trade/generals.h"
#include "client/windows/trade/mall_window.h"
#include "client/windows/trade/incarnation_cards.h"
#include "client/windows/trade/soul_cards.h"
#include "client/windows/trade/trade_kit.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/resource/shape_names.h"

namespace {

// Asks the player for one short text in a centred window and reports it to the callback given at
// opening. Buttons and keys only record a result; OnInputOff passes that result with the text to
// the callback, whose answer decides whether the box closes. The text lives in one process-wide
// buffer that the edit control uses directly, so other windows can prefill or read it while the
// box is open. Opening empties the buffer first, so prompt and prefilled text must be set after
// the opening.
constexpr const char* kNameBoxFrame = "Shape\\Menu\\NumFrm.SHP";
constexpr const char* kNameBoxField = "Shape\\Menu\\Edit3.shp";
constexpr std::int32_t kNameBoxFallbackWidth = 180, kNameBoxFallbackHeight = 110;
constexpr std::int32_t kNameBoxOk = 1, kNameBoxCancel = 2, kNameBoxEdit = 1;
constexpr std::int32_t kNameBoxChars = 14;
// The 28 counts characters without the terminator, each escaped one once. Full stop, hyphen,
// underscore and square brackets are not in the set and can be typed.
constexpr const char kRefused[] = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";
static_assert(sizeof kRefused - 1 == 28);

// The field, process-wide; emptied at every opening.
char g_nameText[kNameBoxChars + 1] = {};

// One opened box. OnEditKey or a button sets `result`, and OnInputOff consumes it.
struct NameBox : TradeWindow {
  explicit NameBox(NameBoxCallback cb) : callback(cb) {}
  NameBoxCallback callback;
  std::int32_t result = 0;  // 0 none, 1 confirmed, 2 cancelled
  // Text id looked up at each Draw, so it may be set after opening; 0 draws an empty prompt.
  std::int32_t prompt = 0;

  void Build(WindowRef& w) override {
    Trade_AddPressedButton(w, 30, 60, kNameBoxOk, kServiceCaptions);
    Trade_AddPressedButton(w, 95, 60, kNameBoxCancel, kServiceCaptions);
    // The control gets g_nameText itself as its buffer; maxChars is one less than the array so
    // that the terminator fits.
    w.Add({.x = 30, .y = 39, .width = 112, .height = 17, .id = kNameBoxEdit, .kind = ControlKind::EditBox,
           .colour = 1, .buffer = g_nameText, .maxChars = kNameBoxChars});
    // Typing works at once, without a first click into the field.
    Menu_SetActiveEditGroup(w.editGroup());
  }

  void Draw(WindowRef& w) override {
    Menu_DrawTextDefault(w.object(), prompt != 0 ? Text_GetName(prompt) : "", 0, 15, 180, 16, 1, 0, 9, 2,
                         kAlignCentre, kAlignTop);
    Menu_DrawShapeFile(w.object(), kNameBoxField, 25, 37, 0);
  }

  // A press inside the field gives the box the keyboard.
  void OnFrame(WindowRef& w) override {
    const bool pressed = (g_InputState.mouse & (1u << 16)) != 0;
    if (pressed && Menu_IsMouseInRect(w.x() + 25, w.y() + 40, 110, 15)) Menu_SetActiveEditGroup(w.editGroup());
  }

  // Esc and the right button reach the box through its field and buttons only.
  bool OnKey(WindowRef&) override { return true; }

  // Enter (13 or 141) only records the confirmation, while Esc also switches the window's input
  // off itself. A refused character returns 0: a space (32) is dropped, a hyphen (45) passes.
  // Bytes from 128 up skip the test.
  std::int32_t OnEditKey(WindowRef& w, std::int32_t, std::int32_t key) override {
    if (key == 13 || key == 141) {
      result = 1;
      return 1;
    }
    if (key == 27) {
      Obj_SetActive(w.object(), 0);
      result = 2;
      return 254;
    }
    if (key >= 32 && key < 128 && Win_NpcAmount_Refuses(key)) return 0;
    return 1;
  }

  // A confirmation the callback turns down (answer 0) clears `result` and leaves the text for
  // another try. A cancel keeps `result` at 2, so the repeated question carries the same answer.
  void OnInputOff(WindowRef&, std::int32_t id) override {
    if (id == kNameBoxOk) result = 1;
    if (id == kNameBoxCancel) result = 2;
    // Input that went off without a button or a recorded key asks nothing.
    if (result == 0) return;
    // Without a callback nobody waits for the entry: it is finished.
    const std::int32_t answer = callback != nullptr ? callback(g_nameText, result) : 1;
    if (result == 2) {
      if (answer != 0) {
        Menu_Close(MenuId_NpcServiceAmount);
      } else {
        AskAgain();  // the input stays off and the callback is asked next frame
      }
      return;
    }
    // Cleared after the callback has seen it, so that an old confirmation cannot answer for the
    // next attempt.
    result = 0;
    if (answer != 0) {
      std::memset(g_nameText, 0, sizeof g_nameText);
      Menu_Close(MenuId_NpcServiceAmount);
    }
  }

  void OnDestroy(WindowRef&) override {}
};

// Null when menu 24 holds no NameBox; the callers take that as closed.
NameBox* OpenBox() { return dynamic_cast<NameBox*>(Trade_GetWindow(Menu_Get(MenuId_NpcServiceAmount))); }

}  // namespace

// The lower bound matters because strchr also finds the terminator, so 0 would count as refused.
// The upper bound matters because strchr narrows its argument to char: 288 would match the space
// (32).
bool Win_NpcAmount_Refuses(std::int32_t character) {
  return character > 0 && character < 128 && std::strchr(kRefused, character) != nullptr;
}

// The window is centred by its frame's size: at 180 by 110 on a 1024 by 768 screen it stands at
// (422, 329).
void* Win_NpcAmount_Open(void* callback) {
  std::int32_t width = kNameBoxFallbackWidth, height = kNameBoxFallbackHeight;
  Menu_ShapeSize(kNameBoxFrame, &width, &height);
  std::int32_t screenW = 0, screenH = 0;
  Gfx_GetScreenSize(&screenW, &screenH);
  std::memset(g_nameText, 0, sizeof g_nameText);
  const WindowLayout layout{.x = (screenW - width) / 2, .y = (screenH - height) / 2, .width = width,
                            .height = height, .plane = 396, .framed = false, .focusedEdit = kNameBoxEdit};
  SceneObject* w = Trade_OpenWindow<NameBox>(layout, reinterpret_cast<NameBoxCallback>(callback));
  if (w != nullptr) w->shapeId = Shape_LookupName(kNameBoxFrame);
  return w;
}

void Win_NpcSvc_SetAmountText(std::int32_t textId) {
  if (NameBox* b = OpenBox()) b->prompt = textId;
}

void Win_NpcSvc_SetBoxText(const char* text) {
  SceneObject* w = Menu_Get(MenuId_NpcServiceAmount);
  if (OpenBox() == nullptr || text == nullptr || text[0] == '\0') return;
  // strncpy writes no terminator when the text has 14 bytes or more; the cleared fifteenth byte
  // provides it.
  std::memset(g_nameText, 0, sizeof g_nameText);
  std::strncpy(g_nameText, text, kNameBoxChars);
  // The cut at 14 bytes can split a two-byte character, for example one that starts at the
  // fourteenth byte, so the end is repaired before the control gets the text.
  Obj_FixDbcsEnd(g_nameText, kNameBoxChars);
  WindowRef ref(w, Menu_GetWindowBody(w));
  if (SceneObject* box = ref.Find(kNameBoxEdit)) Obj_SetEditText(box, g_nameText);
}

// Points into the live buffer, which typing changes and the next opening empties; copy it to keep
// it.
const char* Win_NpcAmount_Text() { return OpenBox() != nullptr ? g_nameText : ""; }

SceneObject* Win_NpcService_AddButton(SceneObject* window, std::int32_t x, std::int32_t y, std::int32_t id) {
  if (window == nullptr) return nullptr;
  WindowRef ref(window, Menu_GetWindowBody(window));
  return Trade_AddPressedButton(ref, x, y, id, kServiceCaptions);
}

// Besides menu 24 this passes the call on to seven other trade windows, so one start-up call
// covers them.
void Win_Trade_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_NpcServiceAmount, &Win_NpcAmount_Open, nullptr);
  Win_BattleSkill_RegisterWindows();
  Win_EightGates_RegisterWindows();
  Win_Mall_RegisterWindows();
  Win_Incarnation_RegisterWindows();
  Win_Faith_RegisterWindows();
  Win_Generals_RegisterWindows();
  Win_SoulCard_RegisterWindows();
}
