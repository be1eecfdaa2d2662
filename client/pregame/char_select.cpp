// Character select (see char_select.h): the window, its step machine, the deletion and restore
// requests and the enter-the-world chain. The draw pass lives in char_select_draw.cpp.

#include "client/pregame/char_select.h"

#include <algorithm>
#include <cstring>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_create.h"
#include "client/pregame/char_select_internal.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/secpass_boxes.h"
#include "client/script/script_vm.h"
#include "client/shell/input_state.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/character_actions.h"
#include "client/world/hud_objects.h"
#include "client/world/scene_calls.h"
#include "client/world/world.h"
#include "client/world/scene_runner.h"
#include "engine/draw/draw.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/objects/hit_rects.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "engine/resource/shape_names.h"

namespace charsel {

namespace {

// The window and the slot figures are created on this plane. The background picture uses the lower
// number 394, and the delete countdown falls back to 397 when its box could not be made.
constexpr std::int32_t kPlane = 396;
constexpr std::int32_t kPicturePlane = 394;
constexpr std::int32_t kSecondBox = 76;
constexpr std::uint32_t kDeletionRulesFlag = 0x40;  // server option: 90-day deletion, no blocks
constexpr std::uint32_t kReconnectOption = 0x20000;
constexpr std::int32_t kActionDeleted = 30;
// Byte offset into the game state of the number of slots the account may use. SlotCount reads a
// single byte there.
constexpr std::int32_t kSlotCountOffset = 115729;
// Arrow keys arrive with a zero low byte and their code in the second byte, so left is 37 * 256 =
// 9472 and right is 9984. Character keys such as Enter (13) are matched on the low byte instead.
constexpr std::int32_t kLeftKey = 37 << 8, kRightKey = 39 << 8;

// Belongs to one window: it is reset as a whole when the window opens and again when it ends.
// Message boxes and the second-password box write their answers into it, so those words stay valid
// after the window is gone.
State g_state;
// Outlives the window. It keeps the accepted classic notice and the time of the next automatic
// action, so reopening the window neither asks again nor restarts the pacing.
RunWide g_run;

CharSelectSlot* SelectedSlot() {
  const std::int32_t s = CharSel_GetSelectedSlot();
  return CharSel_GetSlot(s);
}

bool FlaggedForDeletion(const std::uint8_t* record) {
  return (Rd32(record, charrec::kFlags) & charrec::kFlaggedForDeletion) != 0;
}

SceneObject* Figure(const CharSelectSlot& slot) {
  return slot.figureObject != 0 ? Hud_FromHandle(slot.figureObject) : nullptr;
}

void StartFadeOut() { Win_View_StartFadeOut(2); }
bool FadeIdle() { return Gfx_GetFadeState() == 0; }

// The result word is cleared before the box opens, or an answer left from an earlier box would be
// taken at once. The wait steps move to the stored next step on result 1 and return to rest on
// result 2.
void OpenSecPassBox(std::int32_t next) {
  g_state.secPassResult = 0;
  CharSel_ShowSecPassInput(&g_state.secPassResult);
  g_state.secPassNext = next;
}

// Without a game state the count is 0, which makes Select refuse every slot.
std::int32_t SlotCount() {
  const std::uint8_t* s = StateBytes();
  return s != nullptr ? s[kSlotCountOffset] : 0;
}

// The handle is dropped whether or not it still resolves, so several steps and the window's end
// can all call this without tracking who came first.
void DestroyCountdown() {
  if (SceneObject* c = g_state.countdown != 0 ? Hud_FromHandle(g_state.countdown) : nullptr) Hud_DestroyObject(c);
  g_state.countdown = 0;
}

// ---- the first frame: figures and portrait buttons of the slots ----

void AddPortraitButtons(SceneObject* window, std::int32_t n) {
  // Both tables step by 282 pixels, the same spacing FirstFrame uses for the figures, so each pair
  // of buttons stays under its figure. They hold three entries, so n must be 0..2.
  static const std::int32_t kBuiltinX[3] = {63, 345, 627};
  static const std::int32_t kCustomX[3] = {160, 442, 724};
  const std::int32_t shape = Shape_LookupName("Shape\\Menu\\Btn04_1.SHP");
  for (int k = 0; k < 2; ++k) {
    const std::int32_t id = (k == 0 ? CharSelButton_BuiltinFace0 : CharSelButton_CustomFace0) + n;
    ButtonDesc d;
    d.owner = window;
    d.x = k == 0 ? kBuiltinX[n] : kCustomX[n];
    d.y = 537;
    d.width = 90;
    d.height = 28;
    d.id = id;
    d.shape = shape >= 0 ? shape : -1;
    d.frames = 2;
    d.soundId = 4;
    d.callback = &CharSel_SlotButtonCallback;
    // The array is indexed by the button id itself. EnableButton and RemovePortraitButtons find
    // the element the same way, so each id must stay below kButtonIds.
    g_state.buttons[id] = Obj_GetHandle(Menu_AddButton(d));
  }
}

// Unlinks each button from its owner before destroying it. The stored handle is zeroed even if the
// button was already gone, and EnableButton takes 0 as no button to switch.
void RemovePortraitButtons(std::int32_t n) {
  for (std::int32_t id : {CharSelButton_BuiltinFace0 + n, CharSelButton_CustomFace0 + n}) {
    if (SceneObject* b = Obj_FromHandle(g_state.buttons[id])) {
      Obj_Unlink(b);
      Obj_Destroy(b);
    }
    g_state.buttons[id] = 0;
  }
}

// Works in two passes. The first fetches the officer titles of all slots, empty ones included; the
// second builds a figure, portrait and buttons for the occupied slots only.
void FirstFrame(SceneObject* window) {
  for (int n = 0; n < kCharSelectSlots; ++n) {
    CharSelectSlot& slot = *CharSel_GetSlot(n);
    State_SetOwnCharacter(slot.record, kCharRecordBytes);
    // Has to be read before the loop moves on, because the next turn makes another slot's record
    // the own character.
    const char* title = State_GetOwnOfficerTitle();
    std::memset(slot.officerTitle, 0, sizeof slot.officerTitle);
    // Copies at most one byte less than the field holds. After the clearing above, a title that is
    // too long is cut but still ends in a zero.
    if (title != nullptr) std::memcpy(slot.officerTitle, title, strnlen(title, sizeof slot.officerTitle - 1));
  }
  for (int n = 0; n < kCharSelectSlots; ++n) {
    CharSelectSlot& slot = *CharSel_GetSlot(n);
    if (!slot.occupied) continue;
    // Figures stand at x offsets 150, 432 and 714 from the window's left edge.
    SceneObject* figure = Hud_CreateObject(window->x + 150 + 282 * n, window->y + 350, nullptr, kPlane,
                                           &CharSel_SlotFigureProc);
    AddPortraitButtons(window, n);
    g_state.portraits[n] = Win_Face_GetPortraitShape(Login_GetServerId(), slot.record);
    // Without a figure object the slot still keeps its portrait and buttons; only the sprite work
    // below is skipped.
    if (figure == nullptr) continue;
    slot.figureObject = Hud_GetHandle(figure);
    // The record carries its figure's handle too, and it is stored before the record is bound to
    // the figure below.
    Wr32(slot.record, charrec::kFigure, slot.figureObject);
    Obj_AppendLinked(window, figure, 0);
    auto* record = reinterpret_cast<WorldCharacter*>(slot.record);
    State_ApplyCharacterFlags(record);
    // The figures read their records through the world's layout (they may be the first
    // characters bound in a run); the bind replays the stand so the figure has frames at once.
    if (!World_IsCharacterSpriteAccessInstalled()) World_InstallCharacterSpriteAccess();
    Shape_BindCharacter(figure, record, 1);
    // A character waiting for deletion shows action 30. The others get the frames of their weapon,
    // and SetDeletion makes the same choice when the flag changes later.
    if (FlaggedForDeletion(slot.record))
      Shape_SetCharacterAction(figure, kActionDeleted, 0);
    else
      Shape_SelectWeaponFrames(figure, record);
  }
  // Must follow the loop: the portrait buttons exist only now, and switching them earlier would
  // not have reached them.
  CharSel_RefreshButtons(window);
  World_ResetBeforeEnter();
}

// ---- automatic actions ----

void EnterAutomatically(SceneObject* window, std::int32_t step, const QvConfigEntry* entry) {
  // With no second password in use, entering may also start from the notice step, so an unattended
  // run does not hang on that box. With state 1 it starts from the input step only, and in any
  // other state nothing happens and a later turn tries again.
  if ((step == CharSel_Input || step == CharSel_NoticeWait) && CharSel_GetSecPassState() == 0) {
    CloseBox();
    Step(window) = CharSel_Enter;
  } else if (step == CharSel_Input && CharSel_GetSecPassState() == 1) {
    char* preset = CharSel_GetSecPassPreset();
    // The preset buffer takes 21 bytes: all are cleared and at most 20 copied, so it stays
    // zero-terminated. Without an entry the preset is left empty.
    std::memset(preset, 0, 21);
    if (entry != nullptr) std::memcpy(preset, entry->protectPassword, strnlen(entry->protectPassword, 20));
    // The box keeps its result word until it is answered, which may be after this window is
    // gone: the word lives in the module's state, never on the stack.
    CharSel_ShowSecPassInput(&g_state.secPassResult);
    Step(window) = CharSel_Enter;
  }
}

void AutomaticActions(SceneObject* window) {
  const std::uint32_t now = Plat_GetTicks();
  // The signed difference keeps working when the tick counter wraps. With a next time of
  // 0xFFFFFF00 and now at 0x10 the difference is 0x110, which is positive and so due, where a
  // plain comparison would wait for weeks.
  const bool due = static_cast<std::int32_t>(now - g_run.nextActionTime) >= 0;
  const std::int32_t step = Step(window);
  const QvConfigEntry* entry = g_UpperHooks.autoLoginEntry();
  // The configured login takes precedence over the reconnect option, and applies only while its
  // entry is not yet marked used.
  if (entry != nullptr && entry->autoLogin == 1 && entry->used == 0 && due) {
    g_run.nextActionTime = now + 1000;
    const std::int32_t n = entry->charNumber;
    // Character numbers count from 1, so 2 picks slot 1. A number outside 1..3 falls back to the
    // first slot.
    CharSel_SetSelectedSlot(n >= 1 && n <= 3 ? n - 1 : 0);
    if (Menu_Get(kSecondBox) != nullptr) World_RequestScene(0, 0);
    EnterAutomatically(window, step, entry);
  } else if (due && g_UpperHooks.assistOptionOn(kReconnectOption)) {
    g_run.nextActionTime = now + 1000;
    std::int32_t n = static_cast<std::int32_t>(Rd32(g_UpperHooks.assistSettings(), kAssistCharNumberOffset));
    if (n == 0) n = 1;
    // Here a number out of range goes to the nearest slot instead: 7 picks the last one and a
    // negative number the first. Zero was already turned into 1 above.
    CharSel_SetSelectedSlot(std::clamp(n - 1, 0, kCharSelectSlots - 1));
    if (Menu_Get(kSecondBox) != nullptr) World_RequestScene(0, 0);
    EnterAutomatically(window, step, entry);
  } else if (due && Menu_Get(kSecondBox) != nullptr) {
    // Without either automatic mode the scene request is repeated only every 10 seconds while the
    // second box is open, against every second in the branches above.
    g_run.nextActionTime = now + 10000;
    World_RequestScene(0, 0);
  }
}

// ---- selection ----

std::int32_t ActionOfSelected() {
  // Gives Enter the meaning of the one main button RefreshButtons leaves on for this slot: create
  // for an empty one, restore for one flagged for deletion, otherwise enter the world.
  const CharSelectSlot* s = SelectedSlot();
  if (s == nullptr) return 0;
  if (!s->occupied) return CharSelButton_Create;
  return FlaggedForDeletion(s->record) ? CharSelButton_Restore : CharSelButton_Enter;
}

void Select(SceneObject* window, std::int32_t slot) {
  // Slots past the account's count cannot be selected. With a count of 2, the right arrow on slot
  // 1 asks for slot 2 and the selection stays where it was.
  if (slot < 0 || slot >= kCharSelectSlots || slot >= SlotCount()) return;
  CharSel_SetSelectedSlot(slot);
  CharSel_RefreshButtons(window);
}

// Keys and clicks while the window takes input; answers a pressed id from Enter (0 none).
std::int32_t Selection(SceneObject* window) {
  const std::int32_t key = App_GetFrameKey();
  // The keys typed into an open second-password box are the box's: Enter there must not also
  // enter the world here (nor an arrow choose another character under the box).
  if (CharSel_GetSecPassChangeBox() != nullptr || CharSel_GetSecPassInputBox() != nullptr) {
    // The click is dropped rather than kept, or it would choose a slot as soon as the box closes.
    window->stateFlags &= ~kObjClickedThisFrame;
    // Over the input box the window only waits for its answer.
    if ((key & 0xFF) == 13 && CharSel_GetSecPassInputBox() != nullptr) {
      // OpenSecPassBox names the next step, but the automatic entry opens the box without doing
      // so. A zero here therefore means that entering the world was wanted.
      if (g_state.secPassNext == 0) g_state.secPassNext = CharSel_Enter;
      Step(window) = CharSel_SecPassEnter;
    }
    return 0;
  }
  if ((key & 0xFF) == 13) return ActionOfSelected();
  const std::int32_t selected = CharSel_GetSelectedSlot();
  // The ends are clamped, so the arrows stop at the first and last slot and do not wrap around.
  if ((key & 0xFF) == 0 && key == kLeftKey) Select(window, std::max(selected - 1, 0));
  if ((key & 0xFF) == 0 && key == kRightKey) Select(window, std::min(selected + 1, kCharSelectSlots - 1));
  if (window->stateFlags & kObjClickedThisFrame) {
    // Cleared once taken, so one click selects once.
    window->stateFlags &= ~kObjClickedThisFrame;
    const std::int32_t id = Shape_LookupName("Shape\\Menu\\charSelFrm.SHP");
    const ShapeImage* frame = id >= 0 ? Shape_Get(id) : nullptr;
    // When the frame picture is missing the width is 0 and none of the three ranges below can
    // match, so clicks select nothing.
    const std::int32_t w = frame != nullptr ? frame->width : 0;
    const std::int32_t x = g_InputState.mouseX - window->x;
    // Only x is tested, so a click at any height in a column counts. With a frame 250 wide the
    // columns are 21..269, 303..551 and 585..833, and clicks in the gaps are ignored.
    if (x >= 21 && x < w + 20) Select(window, 0);
    else if (x >= 303 && x < w + 302) Select(window, 1);
    else if (x > 584 && x < w + 584) Select(window, 2);
  }
  return 0;
}

// ---- deletion and restore ----

void DeletionChecks(SceneObject* window) {
  const std::uint8_t* record = CharSel_GetSelectedRecord();
  if (record == nullptr) return;
  // These two blocks apply only without the server option. When both values are set, the army text
  // wins and the partner text is not shown.
  if (!(State_GetServerFlags() & kDeletionRulesFlag)) {
    std::int32_t text = 0;
    if (Rd32(record, charrec::kArmyValue) != 0) text = 20431;
    else if (Rd32(record, charrec::kPartnerValue) != 0) text = 21373;
    if (text != 0) {
      Box(1, text);
      // Any value below 1 makes the rest step draw a new serial when the window returns there.
      g_state.serial = -1;
      Step(window) = CharSel_BoxWait;
      return;
    }
  }
  // The countdown is the box's text: on the box's plane and linked after it, so it is drawn over
  // the box's frame (and goes with the box).
  SceneObject* box = Box(3, 0);
  SceneObject* countdown =
      Hud_CreateObject(0, 0, nullptr, box != nullptr ? box->plane : kPlane + 1, &CharSel_DeleteCountdownProc);
  if (countdown != nullptr) {
    countdown->stateFlags |= kObjDrawCall;
    if (box != nullptr) Obj_AppendLinked(box, countdown, 1);
  }
  // The time itself runs in g_state and is counted by the confirm step, so it still runs out if
  // the countdown object could not be created.
  g_state.countdown = countdown != nullptr ? Hud_GetHandle(countdown) : 0;
  g_state.countdownFrames = 0;
  g_state.secondsLeft = 10;
  Step(window) = CharSel_DeleteConfirm;
}

// Applies the server's answer to the local record, so the buttons and the figure change without
// the character list being sent again.
void SetDeletion(CharSelectSlot* slot, bool flagged) {
  std::uint32_t flags = Rd32(slot->record, charrec::kFlags);
  flags = flagged ? flags | charrec::kFlaggedForDeletion : flags & ~charrec::kFlaggedForDeletion;
  Wr32(slot->record, charrec::kFlags, flags);
  // Waiting time in seconds: 7776000 is 90 days of 86400, and without the option it is one day. A
  // restore writes 0.
  const std::uint32_t seconds = (State_GetServerFlags() & kDeletionRulesFlag) ? 7776000u : 86400u;
  Wr32(slot->record, charrec::kDeleteSeconds, flagged ? seconds : 0);
  if (SceneObject* figure = Figure(*slot)) {
    Shape_SetCharacterAction(figure, flagged ? kActionDeleted : 0, 0);
    // Action 0 alone is not enough after a restore; the weapon frames are selected again, as
    // FirstFrame does for an unflagged character.
    if (!flagged) Shape_SelectWeaponFrames(figure, reinterpret_cast<WorldCharacter*>(slot->record));
  }
}

// 2017 and 2122: the answer to a deletion or its cancel.
void SlotCommandReply(SceneObject* window, std::int32_t code, bool deleting) {
  const std::uint8_t* data;
  std::int32_t length;
  // Polled once per frame. A result of 0 leaves the step unchanged, so the same poll runs again on
  // the next frame.
  const std::int32_t r = Poll(code, &data, &length, kReplyTimeout);
  if (r == -1) {
    Step(window) = CharSel_TimedOut;
    return;
  }
  if (r != 1) return;
  CloseBox();
  pregame::SlotCommandResult result;
  if (!pregame::DecodeSlotCommandResult(data, length, &result)) return;  // waits for the time-out
  CharSelectSlot* slot = SelectedSlot();
  // Success needs both type 1 and the id of the character that is still selected. Anything else
  // ends in a message box and leaves the record untouched.
  if (slot != nullptr && result.characterId == CharSel_GetSelectedCharId() && result.type == 1) {
    SetDeletion(slot, deleting);
    CharSel_RefreshSlotsAndButtons(window);
    Step(window) = CharSel_Rest;
    return;
  }
  // A refused deletion has a text for each result type, while a failed restore has a single one.
  Box(1, deleting ? pregame::SlotCommandRefusalText(result.type) : 20466);
  if (deleting) g_state.serial = -1;
  Step(window) = CharSel_BoxWait;
}

// ---- pressed ids of step 2 ----

void HandlePressed(SceneObject* window, std::int32_t id) {
  // While a second password is in use, entering and creating pass through a box first. Deleting
  // asks for it later, after the countdown, and restoring does not ask at all.
  const bool secondPassword = CharSel_GetSecPassState() != 0;
  switch (id) {
    case CharSelButton_Enter:
      if (secondPassword) {
        OpenSecPassBox(CharSel_Enter);
        Step(window) = CharSel_SecPassEnter;
      } else {
        Step(window) = CharSel_Enter;
      }
      break;
    case CharSelButton_Create:
      if (secondPassword) {
        OpenSecPassBox(CharSel_Create);
        Step(window) = CharSel_SecPassCreate;
      } else {
        Step(window) = CharSel_Create;
      }
      break;
    case CharSelButton_Delete:
      DeletionChecks(window);
      break;
    case CharSelButton_Back: {
      StartFadeOut();
      // The payload is four zero bytes under the current serial. No reply is expected; the step
      // only waits for the fade.
      const std::uint32_t zero = 0;
      Net_SendMessage(0, static_cast<std::uint32_t>(g_state.serial), 2006, &zero, 4, 0);
      Step(window) = CharSel_BackToLogin;
      break;
    }
    case CharSelButton_Restore:
      RequestById(2121, 2122);
      Step(window) = CharSel_RestoreWait;
      break;
    case CharSelButton_SecPass:
      CharSel_ShowSecPassChange(window);
      break;
    case CharSelButton_CustomFace0:
    case CharSelButton_CustomFace0 + 1:
    case CharSelButton_CustomFace0 + 2:
      // A frame that is still open is destroyed first, so the single stored handle cannot lose
      // track of it.
      if (SceneObject* open = g_state.portraitFrame != 0 ? Hud_FromHandle(g_state.portraitFrame) : nullptr)
        Menu_DestroyWindow(open);
      g_state.portraitFrame = 0;
      g_state.portraitClosed = false;
      // If the frame cannot be created the step does not change and the window goes on taking
      // input.
      if (SceneObject* frame = CharSel_ShowPortraitFrame(window)) {
        g_state.portraitFrame = Hud_GetHandle(frame);
        Step(window) = CharSel_PortraitOpen;
      }
      break;
    case CharSelButton_BuiltinFace0:
    case CharSelButton_BuiltinFace0 + 1:
    case CharSelButton_BuiltinFace0 + 2:
      // A reply code of 0 means no reply slot is armed, so the window stays in its input step.
      RequestById(2038, 0);
      break;
    default:
      break;
  }
}

// ---- the steps ----

void Steps(SceneObject* window) {
  // Runs one step per frame. The switch uses the step read on entry, so a step set below first
  // runs on the next frame.
  ElementView view(window);
  const std::int32_t step = view.lifeState();
  switch (step) {
    case CharSel_SlideIn:
      if (Menu_SlideIn(window, 0)) view.lifeState() = CharSel_Rest;
      break;
    case CharSel_Rest: {
      if (g_state.serial < 1) g_state.serial = static_cast<std::int32_t>(Net_NextSerial());
      // The order matters in server mode 4: the classic terms come first, once per run, then the
      // notice for accounts without a second password, and only then input.
      const bool classic = State_GetServerMode() == 4;
      if (classic && !g_run.classicAccepted) {
        Obj_SetActive(window, 0);
        CloseBox();
        Box(3, 21493);
        view.lifeState() = CharSel_ClassicWait;
      } else if (classic && !g_state.noticeAcknowledged && CharSel_GetSecPassState() == 0) {
        CloseBox();
        // Opened again here because the classic box has taken the place of the notice shown when
        // the window was created.
        Box(1, 20648);
        view.lifeState() = CharSel_NoticeWait;
      } else if (CharSel_GetSecPassState() == 0 && !g_state.noticeAcknowledged) {
        // No box is opened in this branch: CharSel_ShowSelectWindow already put the notice up, and
        // this step only waits for its answer.
        Obj_SetActive(window, 0);
        view.lifeState() = CharSel_NoticeWait;
      } else {
        Obj_SetActive(window, 1);
        view.lifeState() = CharSel_Input;
      }
      break;
    }
    case CharSel_Input: {
      std::int32_t pressed = 0;
      // Being active means keys and clicks choose slots. A button press stores its id and switches
      // the window off, so the id is read only in the inactive case.
      if (Obj_IsActive(window)) {
        pressed = Selection(window);
      } else if (CharSel_GetSecPassChangeBox() == nullptr) {
        pressed = view.pressed();
      }
      view.pressed() = 0;
      if (pressed != 0) HandlePressed(window, pressed);
      // If the press led to no other step, input comes back on. Otherwise it stays as it was, so a
      // button press leaves the window off through the waiting steps.
      if (view.lifeState() == CharSel_Input) Obj_SetActive(window, 1);
      break;
    }
    case CharSel_DeleteConfirm:
      ++g_state.countdownFrames;
      // Counts 60 frames as one second: frame 59 still shows 10, frame 60 shows 9, and frame 600
      // reaches 0.
      g_state.secondsLeft = 10 - g_state.countdownFrames / 60;
      // Letting the time run out counts as a yes, just like answer 1. Only answer 2 stops the
      // deletion.
      if (g_state.secondsLeft <= 0 || g_state.answer == 1) {
        view.lifeState() = CharSel_DeleteSecPass;
      } else if (g_state.answer == 2) {
        CloseBox();
        DestroyCountdown();
        view.lifeState() = CharSel_Rest;
      }
      break;
    case CharSel_DeleteSecPass:
      DestroyCountdown();
      if (CharSel_GetSecPassState() == 0) {
        view.lifeState() = CharSel_DeleteSend;
      } else {
        OpenSecPassBox(CharSel_DeleteSend);
        CloseBox();
        view.lifeState() = CharSel_SecPassDelete;
      }
      break;
    case CharSel_DeleteSend: {
      char name[16];
      RecordName(CharSel_GetSelectedRecord(), name);
      char* buffer = CharSel_GetSecPassBuffer();
      auto m = pregame::EncodeCharSlotCommand(CharSel_GetSelectedCharId(), name, buffer);
      // The typed password is wiped as soon as it is encoded, and the encoded message once it has
      // been handed over, so neither copy stays in memory until the window closes.
      pregame::WipeSecret(buffer, 21);
      Request(2012, 2017, &m, sizeof m);
      pregame::WipeSecret(&m, sizeof m);
      // A waiting box that SlotCommandReply closes when the answer arrives.
      Box(0, 75);
      view.lifeState() = CharSel_DeleteWait;
      break;
    }
    case CharSel_DeleteWait:
      SlotCommandReply(window, 2017, true);
      break;
    case CharSel_RestoreWait:
      SlotCommandReply(window, 2122, false);
      break;
    case CharSel_BoxWait:
      if (g_state.answer == 1) {
        CloseBox();
        view.lifeState() = CharSel_Rest;
      }
      break;
    case CharSel_TimedOut:
      Box(1, 23);
      g_state.serial = -1;
      view.lifeState() = CharSel_BoxWait;
      break;
    case CharSel_BackToLogin:
      // The login window replaces this one only after the screen has gone dark. This window is
      // destroyed on its next frame.
      if (FadeIdle()) {
        view.lifeState() = CharSel_Destroy;
        Login_ShowLoginWindow();
        Win_View_StartFadeIn(2);
      }
      break;
    case CharSel_PortraitOpen:
      if (g_state.portraitClosed) {
        g_state.portraitFrame = 0;
        g_state.portraitClosed = false;
        view.lifeState() = CharSel_Rest;
      }
      break;
    case CharSel_NoticeWait:
      if (g_state.answer == 1) {
        CloseBox();
        g_state.noticeAcknowledged = true;
        view.lifeState() = CharSel_Rest;
      }
      break;
    case CharSel_SecPassEnter:
    case CharSel_SecPassCreate:
    case CharSel_SecPassDelete:
      // Shared by the three second-password waits; they differ only in the next step stored when
      // the box was opened. A result other than 1 or 2 keeps waiting.
      if (g_state.secPassResult == 1) {
        g_state.secPassResult = 0;
        view.lifeState() = g_state.secPassNext;
      } else if (g_state.secPassResult == 2) {
        g_state.secPassResult = 0;
        view.lifeState() = CharSel_Rest;
      }
      break;
    case CharSel_Create:
      StartFadeOut();
      view.lifeState() = CharSel_CreateFade;
      break;
    case CharSel_CreateFade:
      if (FadeIdle()) {
        view.lifeState() = CharSel_SlideOut;
        // RefreshSlots judges a slot by the id in its record, so that word is brought in line with
        // the slot's own id before the creation window opens.
        if (CharSelectSlot* slot = SelectedSlot()) Wr32(slot->record, charrec::kId, slot->characterId);
        // The creation window opens while this one is still sliding out, so both exist for a
        // while. EndSelectWindow relies on this when it decides whether to wipe the typed
        // password.
        CharSel_ShowCreateWindow();
        Win_View_StartFadeIn(2);
      }
      break;
    case CharSel_ClassicWait:
      if (g_state.answer == 1) {
        // Kept for the whole run, so the classic terms are not shown again when the window is
        // reopened.
        g_run.classicAccepted = true;
        CloseBox();
        view.lifeState() = CharSel_Rest;
      } else if (g_state.answer == 2) {
        Net_Disconnect();
        // The quit step is one of those that still run without a connection, which has just been
        // closed.
        view.lifeState() = CharSel_Quit;
        World_RequestQuit();
      }
      break;
    case CharSel_Refused:
      Box(1, 24);
      view.lifeState() = CharSel_LeaveToLogin;
      break;
    case CharSel_HandshakeTimedOut:
      Box(1, 23);
      view.lifeState() = CharSel_LeaveToLogin;
      break;
    case CharSel_LeaveToLogin:
      if (g_state.answer == 1) {
        CloseBox();
        StartFadeOut();
        // Closing the connection here does not stall the way back, because the step set next is
        // exempt from the connection check in the window procedure.
        Net_Disconnect();
        view.lifeState() = CharSel_BackToLogin;
      }
      break;
    case CharSel_SlideOut:
      if (Menu_SlideOut(window)) view.lifeState() = CharSel_Destroy;
      break;
    default:
      // The steps of entering the world are handled elsewhere and receive the step value read on
      // entry.
      EnterChain(window, step);
      break;
  }
}

// The window's destroy step: its figures, portraits, buttons and typed secret end with it,
// however it goes (its own close, or a scene change).
void EndSelectWindow(SceneObject*) {
  // Registered as the window's destroy step, so it must cope with slots that never got a figure or
  // portrait, for example when the window ends before its first frame.
  for (int n = 0; n < kCharSelectSlots; ++n) {
    CharSelectSlot& slot = *CharSel_GetSlot(n);
    Win_Face_ReleasePortrait(g_state.portraits[n]);
    g_state.portraits[n] = nullptr;
    if (SceneObject* figure = Figure(slot)) Hud_DestroyObject(figure);
    slot.figureObject = 0;
    RemovePortraitButtons(n);
  }
  // The portrait handles are already zero at this point, so this loop ends the buttons that
  // remain, such as the bottom row.
  for (ObjectHandle& h : g_state.buttons) {
    if (SceneObject* b = h != 0 ? Obj_FromHandle(h) : nullptr) {
      Obj_Unlink(b);
      Obj_Destroy(b);
    }
    h = 0;
  }
  DestroyCountdown();
  // Nothing typed outlives the window, except the second password creation's request carries:
  // the creation window, open by now, wipes it when it ends.
  if (CharCreate_GetWindow() == nullptr) pregame::WipeSecret(CharSel_GetSecPassBuffer(), 21);
  // Has to come last, because everything above finds its objects through this state. It also
  // clears the window handle, after which CharSel_GetWindow answers null.
  g_state = State{};
}

void DestroyWindow(SceneObject* window) { Menu_DestroyWindow(window); }

void AddBottomButtons(SceneObject* window) {
  static const std::int32_t kIds[6] = {CharSelButton_Enter, CharSelButton_Create, CharSelButton_Delete,
                                       CharSelButton_Restore, CharSelButton_SecPass, CharSelButton_Back};
  const std::int32_t shape = Shape_LookupName("Shape\\Menu\\Btn03_1.SHP");
  for (int i = 0; i < 6; ++i) {
    ButtonDesc d;
    d.owner = window;
    d.x = 857;
    // The six buttons stand in one column in the order of kIds, at y 370, 435, 500, 565, 630 and
    // 695.
    d.y = 370 + 65 * i;
    d.width = 160;
    d.height = 56;
    d.id = kIds[i];
    d.shape = shape >= 0 ? shape : -1;
    d.frames = 2;
    d.soundId = 4;
    d.callback = &CharSel_BottomButtonCallback;
    g_state.buttons[kIds[i]] = Obj_GetHandle(Menu_AddButton(d));
  }
}

void EnableButton(std::int32_t id, bool on) {
  if (id < 0 || id >= kButtonIds) return;
  // Recorded even while no button exists under the id, so the state CharSel_IsButtonEnabled
  // reports does not depend on the element.
  g_state.enabled[id] = on;
  if (SceneObject* b = g_state.buttons[id] != 0 ? Obj_FromHandle(g_state.buttons[id]) : nullptr)
    Menu_EnableElement(b, on ? 1 : 0);
}

}  // namespace

// Returns a reference into the window, so assigning to Step(window) is how code outside Steps
// changes the step.
std::int32_t& Step(SceneObject* w) { return ElementView(w).lifeState(); }

std::uint8_t* StateBytes() { return reinterpret_cast<std::uint8_t*>(State_GetGameState()); }

// Copies a whole reply block into the game state at its offset; false when it does not fit.
bool PutState(std::int32_t offset, const std::uint8_t* data, std::int32_t length) {
  std::uint8_t* s = StateBytes();
  if (s == nullptr || data == nullptr || length < 0 ||
      static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > sizeof(GameState))
    return false;
  std::memcpy(s + offset, data, static_cast<std::size_t>(length));
  return true;
}

SceneObject* Box(std::int32_t kind, std::int32_t textId) {
  // Cleared before the box opens, so the waiting steps cannot act on the answer to an earlier one.
  // One answer word serves all boxes, which is why only one can be waited for at a time.
  g_state.answer = 0;
  g_state.lastBoxText = textId;
  // Text id 0 gives an empty box, which the deletion countdown uses to draw its own text. An id
  // with no text also ends up empty.
  const char* text = textId != 0 ? Text_GetName(textId) : "";
  // A box that needs the connection is deaf without it: the notices shown once the session has
  // gone (the way back to the login window) must still take their answer.
  if (Net_IsConnected() != 0) return Dlg_ShowMessageOwned(kind, 1, text != nullptr ? text : "", &g_state.answer, -1);
  return Dlg_ShowMessageOffline(kind, 1, text != nullptr ? text : "", &g_state.answer, -1);
}

void CloseBox() { Menu_Close(kMessageBox); }

// Sends one request with a fresh serial, its reply slot armed first.
void Request(std::int32_t code, std::int32_t replyCode, const void* payload, std::int32_t length) {
  // The serial is kept after sending, so a later message such as the one for going back continues
  // with the latest value.
  g_state.serial = static_cast<std::int32_t>(Net_NextSerial());
  if (replyCode != 0) Net_ExpectReply(0, replyCode, static_cast<std::uint32_t>(g_state.serial), 1);
  Net_SendMessage(0, static_cast<std::uint32_t>(g_state.serial), code, payload, length, 0);
}

void RequestById(std::int32_t code, std::int32_t replyCode) {
  const auto m = pregame::EncodeCharacterIdRequest(CharSel_GetSelectedCharId());
  Request(code, replyCode, &m, sizeof m);
}

// One poll of a reply slot: -1 timed out, 0 waiting, 1 arrived (data and length set).
std::int32_t Poll(std::int32_t code, const std::uint8_t** data, std::int32_t* length, std::int32_t timeout) {
  *data = nullptr;
  *length = 0;
  return Net_PollReply(0, code, data, length, timeout);
}

State& GetState() { return g_state; }

void RecordName(const std::uint8_t* record, char out[16]) {
  char raw[16] = {};
  // The copy goes through a zeroed buffer of 16 bytes, so charrec::kNameBytes must not exceed
  // that. A null record gives an empty name.
  if (record != nullptr) std::memcpy(raw, record + charrec::kName, charrec::kNameBytes);
  std::memset(out, 0, 16);
  Net_CopyTextField(out, raw, 16);
}
RunWide& GetRunWide() { return g_run; }

}  // namespace charsel

using namespace charsel;

SceneObject* CharSel_ShowSelectWindow() {
  // Only one window exists at a time; a second call returns the open one and leaves its state
  // alone.
  if (SceneObject* open = CharSel_GetWindow()) return open;
  // Centres a 1024 by 768 layout: a 1280 by 1024 screen gives offsets 128 and 128. On a smaller
  // screen the offsets would be negative and are raised to 0.
  std::int32_t ox = (Gfx_GetScreenWidth() - 1024) / 2, oy = (Gfx_GetScreenHeight() - 768) / 2;
  ox = std::max(ox, 0);
  oy = std::max(oy, 0);
  SceneObject* window = Menu_CreateWindow(ox, oy, kPlane, &CharSel_SelectWindowProc);
  if (window == nullptr) return nullptr;
  // Must come before the handle and the buttons are stored, or it would erase them.
  g_state = State{};
  g_state.window = Hud_GetHandle(window);
  Menu_SetDestroyStep(window, &EndSelectWindow);
  // Input stays off until the rest step has dealt with the notices.
  Obj_SetActive(window, 0);
  CharSel_RefreshSlotsAndButtons(window);
  Menu_ShowPictureStretched("Spl\\BG_char.jpg", 1, kPicturePlane);
  window->collideX1 = window->collideY1 = 0;
  // The clickable area covers the whole screen, and at least the full layout when the screen is
  // smaller.
  window->collideX2 = std::max(Gfx_GetScreenWidth(), 1024);
  window->collideY2 = std::max(Gfx_GetScreenHeight(), 768);
  AddBottomButtons(window);
  CharSel_RefreshButtons(window);
  if (CharSel_GetSecPassState() == 0) {
    CloseBox();
    Box(1, 20648);
  }
  return window;
}

void CharSel_SelectWindowProc(SceneObject* window, std::int32_t flags) {
  if (window == nullptr) return;
  // A flags value of -1 is the draw pass, which changes no step. Other calls are the frame update.
  if (flags == -1) {
    CharSel_DrawWindow(window);
    return;
  }
  if (window->stateFlags & kObjFirstFrame) {
    window->stateFlags &= ~kObjFirstFrame;
    window->stateFlags |= kObjDrawCall;
    // The figures are built on the first update rather than at creation, after the bottom buttons
    // exist and their state can be refreshed.
    FirstFrame(window);
  }
  Menu_UpdatePosition(window, 0);
  // Runs before the step is read, so a step it sets takes effect in this same frame. It also runs
  // while the connection is down.
  AutomaticActions(window);
  const std::int32_t step = Step(window);
  if (step == CharSel_Destroy) {
    DestroyWindow(window);
    // Nothing may touch the window after this, since it has just been destroyed.
    return;
  }
  // While the game-server connection is down the window waits, input off. The chain's own
  // connection step, the way back to login and the answer to a failed connection still run.
  if (Net_IsConnected() != 1 && step != CharSel_BackToLogin && step != CharSel_WaitGameServer &&
      step != CharSel_LeaveToLogin && step != CharSel_InWorld && step != CharSel_Quit) {
    Obj_SetActive(window, 0);
    return;
  }
  Steps(window);
  // A window that reached its destroy step in this frame no longer catches the mouse.
  if (Step(window) != CharSel_Destroy) Obj_AddHitRect(window);
}

void CharSel_RefreshSlots(SceneObject*) {
  for (int n = 0; n < kCharSelectSlots; ++n) {
    CharSelectSlot& slot = *CharSel_GetSlot(n);
    slot.record[charrec::kSelectByte] = 1;
    // A slot counts as occupied when its record has a nonzero id. Slots found empty also lose
    // their portrait buttons.
    slot.occupied = Rd32(slot.record, charrec::kId) != 0 ? 1 : 0;
    if (!slot.occupied) RemovePortraitButtons(n);
  }
}

void CharSel_RefreshButtons(SceneObject*) {
  const CharSelectSlot* slot = SelectedSlot();
  // Exactly one of three states applies to a valid slot: empty allows create, flagged allows
  // restore, and otherwise enter and delete are on. With no valid slot all four stay off.
  bool enter = false, create = false, del = false, restore = false;
  if (slot != nullptr && slot->occupied) {
    const bool flagged = FlaggedForDeletion(slot->record);
    enter = del = !flagged;
    restore = flagged;
  } else if (slot != nullptr) {
    create = true;
  }
  EnableButton(CharSelButton_Enter, enter);
  EnableButton(CharSelButton_Create, create);
  EnableButton(CharSelButton_Delete, del);
  EnableButton(CharSelButton_Restore, restore);
  EnableButton(CharSelButton_SecPass, true);
  EnableButton(CharSelButton_Back, true);
  const std::int32_t selected = CharSel_GetSelectedSlot();
  for (int n = 0; n < kCharSelectSlots; ++n) {
    // The portrait requests use the selected character's id, not the slot of the pressed button,
    // so only the selected slot's buttons may be on.
    EnableButton(CharSelButton_BuiltinFace0 + n, n == selected);
    EnableButton(CharSelButton_CustomFace0 + n, n == selected);
  }
}

void CharSel_RefreshSlotsAndButtons(SceneObject* window) {
  CharSel_RefreshSlots(window);
  CharSel_RefreshButtons(window);
}

void CharSel_SlotFigureProc(SceneObject* object, std::int32_t flags) {
  if (object == nullptr) return;
  if (flags != -1) {
    if (object->stateFlags & kObjFirstFrame) {
      // The update pass only prepares the figure once; its animation is advanced in the draw pass,
      // right before it is drawn.
      object->stateFlags &= ~kObjFirstFrame;
      object->stateFlags |= kObjDrawCall;
      object->zoomX = object->zoomY = 0x10000;
    }
    return;
  }
  // A figure with no character bound to it draws nothing.
  if (Shape_GetSpriteOwner(object) == nullptr) return;
  Shape_UpdateCharacterSprite(object);
  Shape_DrawCharacter(object, 0, 0);
}

std::uint32_t CharSel_GetSelectedCharId() {
  const CharSelectSlot* s = SelectedSlot();
  return s != nullptr ? s->characterId : 0;
}

std::uint8_t* CharSel_GetSelectedRecord() {
  CharSelectSlot* s = SelectedSlot();
  return s != nullptr ? s->record : nullptr;
}

void CharSel_OnPortraitFrameClosed(SceneObject* owner) {
  // Only sets a flag; the portrait step reacts to it on its next run. A frame closed for a
  // different owner is ignored, so it cannot end a wait of the current window.
  if (owner != nullptr && owner == CharSel_GetWindow()) g_state.portraitClosed = true;
}

// The window is known by handle: a scene change may have reset the pool under it.
SceneObject* CharSel_GetWindow() { return g_state.window != 0 ? Hud_FromHandle(g_state.window) : nullptr; }

std::int32_t CharSel_GetStep() {
  SceneObject* w = CharSel_GetWindow();
  return w != nullptr ? Step(w) : -1;
}

void CharSel_Press(std::int32_t id) {
  SceneObject* w = CharSel_GetWindow();
  if (w == nullptr) return;
  // The id is stored and the window made inactive, because the input step reads the id only from
  // an inactive window. An id pressed during another step waits until input is reached.
  ElementView(w).pressed() = id;
  Obj_SetActive(w, 0);
}

void CharSel_ResetForTest() {
  // Destroying the window runs its destroy step, which needs g_state intact, so the resets come
  // after. Clearing g_run makes the classic terms and the timing start afresh.
  if (SceneObject* w = CharSel_GetWindow()) DestroyWindow(w);
  g_state = State{};
  g_run = RunWide{};
}

std::int32_t CharSel_GetDeleteSecondsLeft() { return g_state.secondsLeft; }
std::int32_t CharSel_IsButtonEnabled(std::int32_t id) {
  return id >= 0 && id < kButtonIds && g_state.enabled[id] ? 1 : 0;
}
std::int32_t CharSel_GetLastBoxText() { return g_state.lastBoxText; }
