// Character creation (see char_create.h): the window, its two panels and the step machine.

#include "client/pregame/char_create.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/picture_menus.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/pregame_kit.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/secpass_boxes.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "engine/display/display.h"
#include "client/tables/text_tables.h"
#include "client/tables/table_read.h"
#include "client/world/hud_objects.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_calls.h"
#include "client/world/text_helpers.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "client/shell/upper_hooks.h"

using namespace pregamekit;

// The world scene's wrap of a text into lines of at most `cells` cells, "#" between them.

namespace {

// Runs the character creation screen as a step machine kept in the window's lifeState, beside two
// panels with shorter machines of their own. A press is an id left in a window that has been made
// inactive; the next process call reads it and moves a step. The panels edit g_record and push the
// main window into a send step. Choices go out as 2018, then 2020 and, when needed, 2044; the
// final create is 2010, followed by 2028 for the finished record. g_s holds handles and request
// state, while g_record, g_name and g_description hold the character being made.
constexpr std::int32_t kPlane = 396;
constexpr std::int32_t kPicturePlane = 394;
constexpr std::int32_t kMessageBox = 75;
constexpr std::int32_t kTimeout = 30;
constexpr std::int32_t kRecordBytes = pregame::kCharacterRecordBytes;
constexpr std::int32_t kDescriptionBytes = 10240;
// Pressed id that Enter in the name box leaves in the attribute panel. It has to stay clear of the
// plus ids 11..16 and the minus ids 21..26, which AttrSteps reads from the same field.
constexpr std::int32_t kEnterInName = 31;
// The record's attributes in the order the messages carry them and the panel's rows show them.
constexpr std::int32_t kAttr[6] = {1884, 1886, 1892, 1888, 1890, 1894};
// Byte offsets into the record. Free points take two bytes; job and body take one each and are
// written to a second place as well, and the preview figure is picked from that job copy.
constexpr std::int32_t kFreePoints = 1687, kJob = 1678, kBody = 1679, kJobCopy = 12, kBodyCopy = 61;
constexpr std::int32_t kHp = 1634, kMp = 1638, kHpMax = 1642, kMpMax = 1646, kValue1672 = 1672;
constexpr std::int32_t kHpPercent = 6, kMpPercent = 7, kId = 8, kFlag5 = 5, kValue25 = 25;
// Refused one by one while typing in CharSel_NameKeyCallback, and shown to the player in the box
// for text 20017.
constexpr char kRefused[] = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";

// State of the open window apart from the record, name and description. It is replaced by a
// default State on opening and on destruction, so a new member needs an initializer that means
// "nothing yet". Windows are held as handles and looked up at each use, where null means the
// object is gone.
struct State {
  ObjectHandle window = 0, attr = 0, preview = 0, figure = 0;
  ObjectHandle jobButtons[4] = {};
  ObjectHandle okButton = 0, bodyButtons[2] = {};
  EditGroup* nameGroup = nullptr;
  // Serial of the request under way. There is room for one, so requests run one after another; a
  // time-out sets it to -1 and the rest step then draws a new one.
  std::int32_t serial = 0;
  // Its address is handed to the message box, and CharCreate_BoxWait ends when it reads 1. g_s is
  // static, so the address stays valid even if the window goes first.
  std::int32_t answer = 0;
  bool firstPass = true;
  bool previewFirstPass = true;
  // Attribute values the server gave for the chosen job and body: the floor for the minus buttons
  // and the length of the lower bar in each row.
  std::int32_t base[6] = {};
  // First shape of the running preview animation, or -1 for none; it keeps a repeated call from
  // restarting the same animation.
  std::int32_t figureShape = -1;
  std::int32_t lastBoxText = 0;
  char lastBoxRaw[256] = {};
  const char* face = nullptr;
  const char* background = nullptr;
};

State g_s;
// Working copy of the record. The selected slot receives it after the attribute reply, so between
// a choice and that reply the two differ.
std::uint8_t g_record[kRecordBytes] = {};
char g_name[kCharCreateNameMax + 2] = {};
char g_description[kDescriptionBytes] = {};

SceneObject* Obj(ObjectHandle h) { return h != 0 ? Hud_FromHandle(h) : nullptr; }
// The main window and both panels keep their step in this field, each with its own set of values;
// the reference lets callers assign as well as read.
std::int32_t& Step(SceneObject* w) { return ElementView(w).lifeState(); }

std::uint16_t Rd16(const std::uint8_t* p, std::int32_t at) {
  std::uint16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}
// Goes through memcpy because fields such as kHp at 1634 do not lie on a four-byte boundary.
std::uint32_t Rd32(const std::uint8_t* p, std::int32_t at) {
  std::uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}
void Wr16(std::uint8_t* p, std::int32_t at, std::uint32_t v) {
  const auto x = static_cast<std::uint16_t>(v);
  std::memcpy(p + at, &x, 2);
}
void Wr32(std::uint8_t* p, std::int32_t at, std::uint32_t v) { std::memcpy(p + at, &v, 4); }

CharSelectSlot* Selected() { return CharSel_GetSlot(CharSel_GetSelectedSlot()); }

// The product is formed in 64 bits, since part * 100 would overflow 32 bits from 42949673 on. A
// zero whole gives 0, and the cap of 255 lets the result fit one record byte: 150 of 200 gives 75,
// 900 of 300 gives 255.
std::int32_t Percent(std::uint32_t part, std::uint32_t whole) {
  return whole == 0 ? 0 : static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{part} * 100 / whole, 255));
}

// Replaces the slot's whole record, so anything worth keeping there has to be brought into
// g_record beforehand.
void CopyToSlot() {
  if (CharSelectSlot* slot = Selected()) std::memcpy(slot->record, g_record, kRecordBytes);
}

// Button handles come from Obj_GetHandle, so they are resolved with Obj_FromHandle and not through
// Obj, which matches Hud_GetHandle. A zero or stale handle is passed over.
void Enable(ObjectHandle h, bool on) {
  if (SceneObject* b = h != 0 ? Obj_FromHandle(h) : nullptr) Menu_EnableElement(b, on ? 1 : 0);
}

// The answer is cleared before the box opens; a 1 left from an earlier box would make
// CharCreate_BoxWait close this one at once. Entering that step is up to the caller.
void Box(std::int32_t textId) {
  g_s.answer = 0;
  g_s.lastBoxText = textId;
  g_s.lastBoxRaw[0] = '\0';
  Dlg_ShowMessageOwned(1, 1, Text_GetName(textId), &g_s.answer, -1);
}

// Registers the expected reply before sending, under the same serial, so the reply already has its
// entry when it arrives. The matching wait step must poll for the same reply code.
void Request(std::int32_t code, std::int32_t reply, const void* payload, std::int32_t length) {
  g_s.serial = static_cast<std::int32_t>(Net_NextSerial());
  Net_ExpectReply(0, reply, static_cast<std::uint32_t>(g_s.serial), 1);
  Net_SendMessage(0, static_cast<std::uint32_t>(g_s.serial), code, payload, length, 0);
}

// Clears the outputs first, so they are null and 0 unless a reply fills them. Callers take 1 as a
// reply, -1 as a time-out and other results as "keep waiting".
std::int32_t Poll(std::int32_t code, const std::uint8_t** data, std::int32_t* length) {
  *data = nullptr;
  *length = 0;
  return Net_PollReply(0, code, data, length, kTimeout);
}

void Attributes(std::uint16_t out[6]) {
  for (int i = 0; i < 6; ++i) out[i] = Rd16(g_record, kAttr[i]);
}

void SetInputAll(bool on) {
  for (SceneObject* o : {Obj(g_s.window), Obj(g_s.attr), Obj(g_s.preview)})
    if (o != nullptr) Obj_SetActive(o, on ? 1 : 0);
}

// After a job or body change: both chosen asks the server; otherwise the window takes input.
void AfterChoice(SceneObject* w) {
  // The window stays without input while the requests run; CharCreate_WaitAttributes hands it
  // back. With one choice still open there is nothing to ask, so input returns right away.
  if (g_record[kJob] != 0 && g_record[kBody] != 0) {
    Obj_SetActive(w, 0);
    Step(w) = CharCreate_SendChoice;
  } else {
    Obj_SetActive(w, 1);
  }
}

void ChooseJob(SceneObject* w, std::int32_t pressed) {
  std::int32_t job = 0;
  // The first four ids are consecutive and become jobs 1..4, while jobs 5 and 6 have ids of their
  // own and are matched singly.
  if (pressed >= CharCreateButton_Job1 && pressed < CharCreateButton_Job1 + 4) job = pressed - CharCreateButton_Job1 + 1;
  else if (pressed == CharCreateButton_Job5) job = 5;
  else if (pressed == CharCreateButton_Job6) job = 6;
  if (job == 0) return;
  // The chosen job's button is disabled and the other three enabled: job 3 disables index 2. Jobs
  // 5 and 6 leave all four enabled, as their buttons belong to g_UpperHooks and are handled by the
  // next call.
  for (int k = 0; k < 4; ++k) Enable(g_s.jobButtons[k], k + 1 != job);
  CharSel_EnableExtraJobButtons(job);
  g_record[kJob] = static_cast<std::uint8_t>(job);
  g_record[kJobCopy] = static_cast<std::uint8_t>(job);
  AfterChoice(w);
}

void CreateChecks(SceneObject* w) {
  // Shown without Box, which takes a text id, because the refused characters must first be
  // formatted into the text. The same bookkeeping is therefore repeated here, answer included.
  if (Tbl_CheckNameChars(g_name) == 0) {
    char text[256];
    Text_FormatSafe(text, sizeof text, Text_GetName(20017), {kRefused});
    g_s.answer = 0;
    g_s.lastBoxText = 20017;
    std::snprintf(g_s.lastBoxRaw, sizeof g_s.lastBoxRaw, "%s", text);
    Dlg_ShowMessageRaw(1, 1, text, &g_s.answer, -1);
    Step(w) = CharCreate_BoxWait;
    return;
  }
  // Checked again although the OK button is disabled in this case, because CharCreate_Press can
  // deliver the id without looking at the button.
  if (Rd16(g_record, kFreePoints) != 0) {
    Box(20018);
    Step(w) = CharCreate_BoxWait;
    return;
  }
  std::uint16_t attributes[6];
  Attributes(attributes);
  char* secret = CharSel_GetSecPassBuffer();
  // A negative selection is sent as slot 0; cast to unsigned as it stands, -1 would become
  // 4294967295.
  auto m = pregame::EncodeCharacterCreate(static_cast<std::uint32_t>(std::max(CharSel_GetSelectedSlot(), 0)),
                                          attributes, g_name, secret);
  // The secret is cleared from its buffer once the message holds it, and from the message once
  // Request has returned. The second wipe cannot move up, as m is the payload being sent.
  pregame::WipeSecret(secret, 21);
  Request(2010, 2011, &m, sizeof m);
  pregame::WipeSecret(&m, sizeof m);
  Step(w) = CharCreate_WaitCreate;
}

// An unknown job leaves the earlier looks in place. The description is wrapped here, once per
// choice at 28 cells a line, so that DrawWindow can use the finished text every frame.
void PickLooks() {
  const char* face = nullptr;
  const char* background = nullptr;
  std::int32_t text = 0;
  if (!CharCreate_JobLooks(g_record[kJob], g_record[kBody], &face, &background, &text)) return;
  g_s.face = face;
  g_s.background = background;
  g_description[0] = 0;
  Win_Util_WrapText(g_description, Text_GetName(text), 28, kDescriptionBytes, 0);
}

// Starts the slide-out and brings the selection window back under the fade-in. Both the finished
// and the cancelled path end here, after their own treatment of the slot.
void BackToSelect(SceneObject* w) {
  Step(w) = CharCreate_SlideOut;
  CharSel_ShowSelectWindow();
  Win_View_StartFadeIn(2);
  std::memset(g_name, 0, sizeof g_name);
}

// Handles one step per call, so a new step first acts on the next call. Wait steps leave the state
// alone until their reply or time-out. CharSel_CreateWindowProc calls this only while connected,
// so a lost connection freezes the current step.
void Steps(SceneObject* w) {
  ElementView view(w);
  const std::uint8_t* data = nullptr;
  std::int32_t length = 0;
  switch (view.lifeState()) {
    case CharCreate_SlideIn:
      if (Menu_SlideIn(w, 0)) view.lifeState() = CharCreate_Rest;
      break;
    case CharCreate_Rest:
      if (g_s.serial < 1) g_s.serial = static_cast<std::int32_t>(Net_NextSerial());
      // The first rest presses job 1 on the player's behalf: an inactive window with an id is what
      // the input step treats as a press. The preview panel does the same for body 1, and
      // whichever comes second finds both set and starts the first request.
      if (g_s.firstPass) {
        g_s.firstPass = false;
        Obj_SetActive(w, 0);
        view.pressed() = CharCreateButton_Job1;
      } else {
        Obj_SetActive(w, 1);
      }
      view.lifeState() = CharCreate_Input;
      break;
    case CharCreate_Input: {
      // An active window means nothing has been pressed yet.
      if (Obj_IsActive(w)) break;
      const std::int32_t pressed = view.pressed();
      // Cleared on reading, so one press is not handled twice.
      view.pressed() = 0;
      if (pressed == CharCreateButton_Ok) CreateChecks(w);
      else if (pressed == CharCreateButton_Cancel) {
        Win_View_StartFadeOut(2);
        view.lifeState() = CharCreate_Cancelled;
      } else if (pressed != 0) {
        ChooseJob(w, pressed);
      } else {
        // The window was made inactive without an id; unless input is given back here, the step
        // would have nothing to wait for.
        Obj_SetActive(w, 1);
      }
      break;
    }
    case CharCreate_SendChoice:
      if (g_record[kJob] == 0 || g_record[kBody] == 0) {
        view.lifeState() = CharCreate_Rest;
        break;
      }
      {
        const auto m = pregame::EncodeCreateChoice(g_record[kJob], g_record[kBody]);
        Request(2018, 2019, &m, sizeof m);
      }
      view.lifeState() = CharCreate_WaitChoice;
      break;
    case CharCreate_WaitChoice: {
      const std::int32_t r = Poll(2019, &data, &length);
      if (r == -1) view.lifeState() = CharCreate_TimedOut;
      if (r != 1) break;
      pregame::CreateChoiceResult c;
      if (!pregame::DecodeCreateChoiceResult(data, length, &c)) break;  // waits for the time-out
      // A new job or body puts the attributes back to the server's base values and takes its free
      // points, so points the player had already spent are undone.
      for (int i = 0; i < 6; ++i) {
        g_s.base[i] = c.attributes[i];
        Wr16(g_record, kAttr[i], c.attributes[i]);
      }
      Wr16(g_record, kFreePoints, c.freePoints);
      view.lifeState() = CharCreate_SendAttributes;
      break;
    }
    case CharCreate_SendAttributes: {
      std::uint16_t attributes[6];
      Attributes(attributes);
      // Without a selected slot the request carries character id 0.
      const CharSelectSlot* slot = Selected();
      const auto m = pregame::EncodeCreateAttributes(slot != nullptr ? slot->characterId : 0, attributes);
      Request(2020, 2021, &m, sizeof m);
      view.lifeState() = CharCreate_WaitAttributes;
      break;
    }
    case CharCreate_WaitAttributes: {
      const std::int32_t r = Poll(2021, &data, &length);
      if (r == -1) view.lifeState() = CharCreate_TimedOut;
      if (r != 1) break;
      pregame::CreateAttributesResult a;
      if (!pregame::DecodeCreateAttributesResult(data, length, &a)) break;
      // These values come from the server for the attributes just sent; the panel does no such
      // calculation itself, which is why each plus or minus press leads back through this step.
      Wr32(g_record, kHp, a.hp);
      Wr32(g_record, kHpMax, a.hpMax);
      Wr32(g_record, kMp, a.mp);
      Wr32(g_record, kMpMax, a.mpMax);
      Wr32(g_record, kValue1672, a.record1672);
      g_record[kHpPercent] = static_cast<std::uint8_t>(Percent(a.hp, a.hpMax));
      g_record[kMpPercent] = static_cast<std::uint8_t>(Percent(a.mp, a.mpMax));
      // The flag reply stored these two fields in the slot on an earlier round. They are fetched
      // before CopyToSlot overwrites that record, or they would be lost on each attribute change.
      if (const CharSelectSlot* slot = Selected()) {
        g_record[kFlag5] = slot->record[kFlag5];
        std::memcpy(g_record + kValue25, slot->record + kValue25, 2);
      }
      PickLooks();
      CopyToSlot();
      SetInputAll(true);
      // Opening the window zeroes the slot's record, so the first round comes through here with 0
      // and asks for the flag. Once a reply has stored a nonzero value, later rounds skip the
      // request and go straight to rest.
      if (g_record[kFlag5] == 0) {
        view.lifeState() = CharCreate_SendFlag;
      } else {
        CharSel_SetPreviewFigure(Obj(g_s.figure), g_record[kBody], g_record[kJobCopy]);
        view.lifeState() = CharCreate_Rest;
      }
      break;
    }
    case CharCreate_SendFlag: {
      const auto m = pregame::EncodeCreateFlag();
      Request(2044, 2045, &m, sizeof m);
      view.lifeState() = CharCreate_WaitFlag;
      break;
    }
    case CharCreate_WaitFlag: {
      const std::int32_t r = Poll(2045, &data, &length);
      if (r == -1) view.lifeState() = CharCreate_TimedOut;
      if (r != 1) break;
      pregame::CreateFlagResult f;
      if (!pregame::DecodeCreateFlagResult(data, length, &f)) break;
      g_record[kFlag5] = f.record5;
      Wr16(g_record, kValue25, f.record25);
      // Written to the slot as well as to g_record, because the next attribute reply reads both
      // fields back from the slot.
      if (CharSelectSlot* slot = Selected()) {
        slot->record[kFlag5] = f.record5;
        Wr16(slot->record, kValue25, f.record25);
      }
      CharSel_SetPreviewFigure(Obj(g_s.figure), g_record[kBody], g_record[kJobCopy]);
      view.lifeState() = CharCreate_Rest;
      break;
    }
    case CharCreate_WaitCreate: {
      const std::int32_t r = Poll(2011, &data, &length);
      if (r == -1) view.lifeState() = CharCreate_TimedOut;
      if (r != 1) break;
      pregame::CreateResult c;
      if (!pregame::DecodeCreateResult(data, length, &c)) break;
      // A refusal shows its text and returns through the box to the rest step, so the window stays
      // open with the typed name and the spent points.
      if (c.result != 0) {
        Box(CharCreate_RefusalText(c.result));
        view.lifeState() = CharCreate_BoxWait;
        break;
      }
      // The new id goes into the working record, the slot and the slot's record, and is then used
      // to ask for the complete record.
      Wr32(g_record, kId, c.characterId);
      if (CharSelectSlot* slot = Selected()) {
        slot->characterId = c.characterId;
        Wr32(slot->record, kId, c.characterId);
      }
      // The record request reuses the create's serial.
      Net_ExpectReply(0, 2033, static_cast<std::uint32_t>(g_s.serial), 1);
      const auto m = pregame::EncodeCharacterIdRequest(c.characterId);
      Net_SendMessage(0, static_cast<std::uint32_t>(g_s.serial), 2028, &m, sizeof m, 0);
      view.lifeState() = CharCreate_WaitRecord;
      break;
    }
    case CharCreate_WaitRecord: {
      const std::int32_t r = Poll(2033, &data, &length);
      if (r == -1) view.lifeState() = CharCreate_TimedOut;
      if (r != 1) break;
      const std::uint8_t* record = pregame::DecodeExactRecord(data, length, kRecordBytes);
      if (record == nullptr) break;
      // The server's record takes the place of the one put together here, so the selection window
      // shows what was really created.
      if (CharSelectSlot* slot = Selected()) std::memcpy(slot->record, record, kRecordBytes);
      Win_View_StartFadeOut(2);
      view.lifeState() = CharCreate_Created;
      break;
    }
    case CharCreate_Created:
      // Waits until the fade state is back at 0 before changing windows, so the switch happens
      // behind the faded picture.
      if (Gfx_GetFadeState() == 0) BackToSelect(w);
      break;
    case CharCreate_Cancelled:
      if (Gfx_GetFadeState() == 0) {
        // CopyToSlot may already have put the unfinished character into the slot; clearing its
        // record takes that back.
        if (CharSelectSlot* slot = Selected()) std::memset(slot->record, 0, kRecordBytes);
        BackToSelect(w);
      }
      break;
    case CharCreate_BoxWait:
      if (g_s.answer == 1) {
        Menu_Close(kMessageBox);
        view.lifeState() = CharCreate_Rest;
        SetInputAll(true);
      }
      break;
    case CharCreate_TimedOut:
      Box(23);
      // Marks the request as given up: being below 1, it makes the rest step draw a new serial
      // after the box is answered.
      g_s.serial = -1;
      view.lifeState() = CharCreate_BoxWait;
      break;
    case CharCreate_SlideOut:
      if (Menu_SlideOut(w)) {
        // The panels are told to close, but the window is destroyed on its next call, so EndWindow
        // finishes any panel still sliding.
        for (ObjectHandle* h : {&g_s.attr, &g_s.preview})
          if (SceneObject* p = Obj(*h)) Step(p) = MenuWindow_Closing;
        view.lifeState() = CharCreate_Destroy;
      }
      break;
    default:
      break;
  }
}

void DrawWindow(SceneObject* w) {
  const std::int32_t ox = w->x, oy = w->y;
  if (g_s.background != nullptr) {
    std::int32_t bw = 0, bh = 0;
    ShapeSize(g_s.background, &bw, &bh);
    // Centres the picture in a strip 365 wide from ox + 190: one 265 wide starts at ox + 240, 50
    // pixels in. A wider picture gets a negative offset and starts left of the strip.
    const ShapeId id = Shape_LookupName(g_s.background);
    if (id >= 0)
      Native_DrawSprite(0, ox + 190 + (365 - bw) / 2, oy + 460, id, kPlane, 0, 0, 0, ox + 190, oy + 460, ox + 555,
                        oy + 710);
  }
  // Drawn back to front: the picture, the dark box over it, the frame, then the description.
  DarkBox(ox + 195, oy + 460, ox + 560, oy + 710, kPlane);
  DrawShape("Shape\\Menu\\004Frm2.shp", ox + 180, oy + 450, kPlane);
  Text_DrawCentered(0, 0, ox + 216, oy + 483, g_description, kPlane, 0, ox + 216, oy + 483, ox + 527, oy + 687, 1,
                    311);
}

// The destroy step: the panels, the figure, the name box and the typed name end with the window.
void EndWindow(SceneObject*) {
  if (g_s.nameGroup != nullptr) {
    // The group stops being the active one before it is freed, so the menu code is not left with a
    // pointer to freed memory.
    if (Menu_GetActiveEditGroup() == g_s.nameGroup) Menu_SetActiveEditGroup(nullptr);
    Menu_FreeEditGroup(g_s.nameGroup);
    g_s.nameGroup = nullptr;
  }
  // The list holds copies of the handles, so EndPanel may zero the ones in g_s during the loop.
  for (ObjectHandle h : {g_s.attr, g_s.preview})
    if (SceneObject* p = Obj(h)) Menu_DestroyWindow(p);
  // EndPanel destroys the figure along with the preview panel; this catches a figure whose panel
  // is already gone.
  if (SceneObject* f = Obj(g_s.figure)) Hud_DestroyObject(f);
  std::memset(g_name, 0, sizeof g_name);
  pregame::WipeSecret(CharSel_GetSecPassBuffer(), 21);
  // Comes last, since the lines above still need the handles.
  g_s = State{};
}

// Serves both panels and tells them apart by comparing objects. The figure is an object of its
// own, so it has to be destroyed explicitly when the preview panel ends.
void EndPanel(SceneObject* panel) {
  if (Obj(g_s.attr) == panel) g_s.attr = 0;
  if (Obj(g_s.preview) == panel) {
    if (SceneObject* f = Obj(g_s.figure)) Hud_DestroyObject(f);
    g_s.figure = 0;
    g_s.preview = 0;
  }
}

// ---- the attribute panel ----

void DrawAttrPanel(SceneObject* p) {
  const std::int32_t x = p->x, y = p->y;
  if (g_s.face != nullptr) DrawShape(g_s.face, x + 36, y + 60, kPlane);
  TextIn(1, x + 96, y + 60, 62, 20, Text_GetName(29), kPlane, 1, true);
  TextIn(1, x + 125, y + 184, 123, 20, Text_GetName(20008), kPlane, 1, true);
  for (int i = 0; i < 6; ++i) TextIn(1, x + 45, y + 224 + 30 * i, 62, 20, Text_GetName(61 + i), kPlane, 1, true);
  TextIn(1, x + 103, y + 424, 89, 20, Text_GetName(20009), kPlane, 1, true);
  char text[32];
  const std::uint32_t hp = Rd32(g_record, kHp), hpMax = Rd32(g_record, kHpMax);
  const std::uint32_t mp = Rd32(g_record, kMp), mpMax = Rd32(g_record, kMpMax);
  auto bar = [&](const char* file, std::int32_t bx, std::int32_t by, std::int32_t percent) {
    const ShapeId id = Shape_LookupName(file);
    if (id < 0 || percent <= 0) return;
    // Horizontal zoom in 16.16 fixed point, where 0x10000 is full width: 50 percent gives 32768.
    // Percent can return up to 255, hence the limit of 100.
    const std::int32_t zoom = std::min(percent, 100) * 0x10000 / 100;
    Gfx_DrawShapeZoomed(kDrawZoom, bx, by, id, kPlane, 0, 0, zoom, 0x10000);
  };
  bar("Shape\\Menu\\HP_Bar.shp", x + 101, y + 97, Percent(hp, hpMax));
  std::snprintf(text, sizeof text, "%u/%u", hp, hpMax);
  // The same text twice, one pixel apart: the first pass lies behind as a shadow.
  TextIn(1, x + 121, y + 98, 193, 15, text, kPlane, 9, true);
  TextIn(1, x + 120, y + 97, 193, 15, text, kPlane, 1, true);
  bar("Shape\\Menu\\MP_Bar.shp", x + 101, y + 114, Percent(mp, mpMax));
  std::snprintf(text, sizeof text, "%u/%u", mp, mpMax);
  TextIn(1, x + 118, y + 114, 196, 15, text, kPlane, 1, true);
  for (int i = 0; i < 6; ++i) {
    const std::int32_t row = y + 225 + 30 * i;
    const std::int32_t base = g_s.base[i], value = Rd16(g_record, kAttr[i]);
    // A row is scaled so that 25 points fill 168 pixels. With base 10 and value 15 the first bar
    // is 40 percent long, and the second starts 67 pixels further right (10 * 168 / 25) at 20
    // percent. At the base value the second has 0 percent and is not drawn.
    bar("Shape\\Menu\\004bar0.shp", x + 114, row, base * 100 / 25);
    bar("Shape\\Menu\\004bar1.shp", x + 114 + base * 168 / 25, row, (value - base) * 100 / 25);
    std::snprintf(text, sizeof text, "%d", value);
    Text_DrawRight(1, 0, x + 114 + 168, row, kPlane, text, value > base ? 2 : 1);
  }
  std::snprintf(text, sizeof text, "%d", Rd16(g_record, kFreePoints));
  TextIn(1, x + 218, y + 425, 55, 18, text, kPlane, 1, true);
}

void AttrSteps(SceneObject* p) {
  ElementView view(p);
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(p, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(p, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active: {
      if (Obj_IsActive(p)) break;
      const std::int32_t pressed = view.pressed();
      view.pressed() = 0;
      SceneObject* w = CharCreate_GetWindow();
      const std::int32_t free = Rd16(g_record, kFreePoints);
      std::int32_t i = -1, delta = 0;
      // Subtracting 11 or 21 turns the id into an index of kAttr: id 23 lowers kAttr[2]. Plus
      // needs a free point, and minus needs a value above the base.
      if (pressed >= 11 && pressed <= 16 && free > 0) i = pressed - 11, delta = 1;
      if (pressed >= 21 && pressed <= 26 && Rd16(g_record, kAttr[pressed - 21]) > g_s.base[pressed - 21])
        i = pressed - 21, delta = -1;
      if (i >= 0 && w != nullptr) {
        Wr16(g_record, kAttr[i], static_cast<std::uint32_t>(Rd16(g_record, kAttr[i]) + delta));
        // The opposite sign keeps attributes and free points at a constant sum: a minus press with
        // 3 points free leaves 4.
        Wr16(g_record, kFreePoints, static_cast<std::uint32_t>(free - delta));
        // The main window is taken out of input and sent to fetch new HP and MP. This panel stays
        // inactive too, until the attribute reply or an answered message box calls
        // SetInputAll(true), so a second press cannot overtake the request.
        Obj_SetActive(w, 0);
        Step(w) = CharCreate_SendAttributes;
      } else if (pressed == kEnterInName && w != nullptr && Obj_IsActive(w) && CharCreate_IsOkEnabled()) {
        CharCreate_Press(CharCreateButton_Ok);
      }
      if (!(i >= 0)) Obj_SetActive(p, 1);
      break;
    }
    case MenuWindow_Closing:
      if (Menu_SlideOut(p)) view.lifeState() = MenuWindow_Destroy;
      break;
    default:
      break;
  }
}

// ---- the preview panel ----

void DrawPreviewPanel(SceneObject* p) {
  std::int32_t fw = 0, fh = 0;
  ShapeSize("Shape\\Menu\\004Frm1.SHP", &fw, &fh);
  DarkBox(p->x, p->y, p->x + fw, p->y + fh, kPlane);
  DrawShape("Shape\\Menu\\004Frm1.SHP", p->x, p->y, kPlane);
}

// Disables the button of the chosen body and stores the choice. If no job is set yet nothing is
// sent, and ChooseJob starts the request later.
void ChooseBody(SceneObject* p, std::int32_t body) {
  Enable(g_s.bodyButtons[0], body != 1);
  Enable(g_s.bodyButtons[1], body != 2);
  g_record[kBody] = static_cast<std::uint8_t>(body);
  g_record[kBodyCopy] = static_cast<std::uint8_t>(body);
  SceneObject* w = CharCreate_GetWindow();
  if (g_record[kJob] != 0 && w != nullptr) {
    Obj_SetActive(w, 0);
    Step(w) = CharCreate_SendChoice;
  }
  // Unlike the attribute panel, this one takes input again at once instead of waiting for the
  // reply.
  Obj_SetActive(p, 1);
}

void PreviewSteps(SceneObject* p) {
  ElementView view(p);
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(p, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      if (g_s.previewFirstPass) {
        g_s.previewFirstPass = false;
        Obj_SetActive(p, 0);
        // Presses body 1 for the player on the first showing, the counterpart of the automatic job
        // 1 in the main window.
        view.pressed() = 11;
      } else {
        Obj_SetActive(p, 1);
      }
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active: {
      if (Obj_IsActive(p)) break;
      const std::int32_t pressed = view.pressed();
      view.pressed() = 0;
      if (pressed == 11 || pressed == 12) ChooseBody(p, pressed - 10);
      else Obj_SetActive(p, 1);
      break;
    }
    case MenuWindow_Closing:
      if (Menu_SlideOut(p)) view.lifeState() = MenuWindow_Destroy;
      break;
    default:
      break;
  }
}

// Shared frame routine of both panels: flags -1 is the draw call, and other calls advance the
// panel. The first of those swaps kObjFirstFrame for kObjDrawCall.
void RunPanel(SceneObject* p, std::int32_t flags, void (*draw)(SceneObject*), void (*steps)(SceneObject*)) {
  if (flags == -1) {
    draw(p);
    return;
  }
  if (p->stateFlags & kObjFirstFrame) {
    p->stateFlags &= ~kObjFirstFrame;
    p->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(p, 0);
  // Tested before the connection, so a panel that has reached this step is still destroyed after
  // the line drops. The return matters because p must not be used afterwards.
  if (Step(p) == MenuWindow_Destroy) {
    Menu_DestroyWindow(p);
    return;
  }
  // Without a connection the panel loses input, its steps stand still and no hit rectangle is
  // added for the frame.
  if (Net_IsConnected() != 1) {
    Obj_SetActive(p, 0);
    return;
  }
  steps(p);
  if (Step(p) != MenuWindow_Destroy) Obj_AddHitRect(p);
}

// Creates an inactive panel as large as its frame shape, placed relative to the screen origin.
// With drawFrame false the object has no shape of its own, because DrawPreviewPanel lays a dark
// box down before the frame.
SceneObject* Panel(const char* frame, std::int32_t x, std::int32_t y, void (*process)(SceneObject*, std::int32_t),
                   bool drawFrame) {
  SceneObject* p = Menu_CreateWindow(OriginX() + x, OriginY() + y, kPlane, process);
  if (p == nullptr) return nullptr;
  std::int32_t fw = 0, fh = 0;
  ShapeSize(frame, &fw, &fh);
  p->collideX1 = p->collideY1 = 0;
  p->collideX2 = fw;
  p->collideY2 = fh;
  p->shapeId = drawFrame ? Shape_LookupName(frame) : -1;
  Menu_SetDestroyStep(p, &EndPanel);
  Obj_SetActive(p, 0);
  return p;
}

}  // namespace

// Returns the open window if there is one, so a second call neither builds another nor clears what
// was entered. Null comes back when the window cannot be created, before any state has changed.
SceneObject* CharSel_ShowCreateWindow() {
  if (SceneObject* open = CharCreate_GetWindow()) return open;
  SceneObject* w = Menu_CreateWindow(OriginX(), OriginY(), kPlane, &CharSel_CreateWindowProc);
  if (w == nullptr) return nullptr;
  // Has to precede the button and panel setup below, which stores its handles in g_s.
  g_s = State{};
  g_s.window = Hud_GetHandle(w);
  Menu_SetDestroyStep(w, &EndWindow);
  Menu_ShowPictureStretched("Spl\\BG_newChar.jpg", 1, kPicturePlane);
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  w->shapeId = -1;
  // The hit area is relative to the window but spans the whole screen, at least 1024 by 768. On a
  // screen 1280 wide with the window at x 128 it runs from -128 to 1152.
  w->collideX1 = -w->x;
  w->collideY1 = -w->y;
  w->collideX2 = std::max(sw, 1024) - w->x;
  w->collideY2 = std::max(sh, 768) - w->y;
  Obj_SetActive(w, 0);
  g_s.okButton = Obj_GetHandle(AddButton(w, "Shape\\Menu\\Btn01_1.SHP", 670, 640, CharCreateButton_Ok,
                                         &CharSel_CreateButtonCallback));
  Enable(g_s.okButton, false);
  AddButton(w, "Shape\\Menu\\Btn01_1.SHP", 820, 640, CharCreateButton_Cancel, &CharSel_CreateButtonCallback);
  // Moves the column of job buttons down by 60 pixels per unit: with k at 2 the first one sits at
  // 355 + 120 = 475.
  const std::int32_t k = g_UpperHooks.noticeButtonState();
  for (int j = 0; j < 4; ++j)
    g_s.jobButtons[j] = Obj_GetHandle(AddButton(w, "Shape\\Menu\\Btn01_1.SHP", 40, 355 + 60 * k + 60 * j,
                                                CharCreateButton_Job1 + j, &CharSel_CreateButtonCallback));
  CharSel_ShowAttrPanel(w);
  CharSel_ShowPreviewPanel(w);
  // Zero job and body bytes stand for "not chosen yet". The id is put back afterwards because
  // CopyToSlot later writes this whole record over the slot's.
  std::memset(g_record, 0, sizeof g_record);
  if (CharSelectSlot* slot = Selected()) {
    std::memset(slot->record, 0, kRecordBytes);
    Wr32(g_record, kId, slot->characterId);
  }
  std::memset(g_description, 0, sizeof g_description);
  g_UpperHooks.addNoticeButtons(w);
  return w;
}

void CharSel_CreateWindowProc(SceneObject* w, std::int32_t flags) {
  if (w == nullptr) return;
  if (flags == -1) {
    DrawWindow(w);
    return;
  }
  if (w->stateFlags & kObjFirstFrame) {
    w->stateFlags &= ~kObjFirstFrame;
    w->stateFlags |= kObjDrawCall;
    g_description[0] = '\0';
  }
  Menu_UpdatePosition(w, 0);
  if (Step(w) == CharCreate_Destroy) {
    Menu_DestroyWindow(w);
    return;
  }
  // Runs before the connection test, so the OK button follows the name and points even while
  // offline.
  CharSel_UpdateCreateOk(w);
  if (Net_IsConnected() != 1) {
    Obj_SetActive(w, 0);
    return;
  }
  Steps(w);
  if (Step(w) != CharCreate_Destroy) Obj_AddHitRect(w);
}

void CharSel_CreateButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    if (id == CharCreateButton_Ok || id == CharCreateButton_Cancel) {
      Caption(button, id == CharCreateButton_Ok ? 16 : 17, 0);
    } else if (id >= CharCreateButton_Job1 && id < CharCreateButton_Job1 + 4) {
      // Hot text gets colour 2, a pressed or inactive button moves its text down by 2 pixels, and
      // a button that is inactive but not hot is drawn faded.
      const bool hot = HotFace(button, Menu_IsHot(button) != 0);
      const bool down = Menu_IsPressedOrInactive(button) != 0;
      const bool dim = down && !hot;
      const std::int32_t y = button->y + (button->collideY2 - Text_LineHeight(0)) / 2 + (down ? 2 : 0);
      Text_DrawCenteredFaded(0, dim ? 0x10000000u : 0, button->x, y,
                             World_GetJobName(id - CharCreateButton_Job1 + 1, 0), button->plane, 0, 0, 0, 300000,
                             300000, hot ? 2 : 9, button->collideX2, dim ? 8 : 16);
    }
    return;
  }
  Menu_StorePressedId(button, event, id);
}

SceneObject* CharSel_ShowAttrPanel(SceneObject* window) {
  if (window == nullptr) return nullptr;
  SceneObject* p = Panel("Shape\\Menu\\004Frm00.SHP", 600, 50, &CharSel_AttrPanelProc, true);
  if (p == nullptr) return nullptr;
  g_s.attr = Hud_GetHandle(p);
  // The edit box writes straight into this static array, so the buffer outlives the box. The group
  // is freed in EndWindow and not when the panel ends.
  std::memset(g_name, 0, sizeof g_name);
  g_s.nameGroup = Menu_CreateEditGroup(1, &CharSel_NameKeyCallback);
  EditBoxDesc e;
  e.group = g_s.nameGroup;
  e.x = 172;
  e.y = 63;
  e.id = 1;
  e.colour = 0xFFFF;
  e.maxChars = kCharCreateNameMax;
  e.buffer = g_name;
  e.width = 131;
  Menu_CreateEditBox(p, e, 0);
  Menu_SetActiveEditGroup(g_s.nameGroup);
  // Row i carries minus id 21 + i and plus id 11 + i, with i also indexing kAttr and the base
  // values; the order of the rows must match that table.
  for (int i = 0; i < 6; ++i) {
    AddButton(p, "Shape\\Menu\\004minus.SHP", 296, 226 + 30 * i, 21 + i, &CharSel_AttrButtonCallback);
    AddButton(p, "Shape\\Menu\\004plus.SHP", 321, 226 + 30 * i, 11 + i, &CharSel_AttrButtonCallback);
  }
  return p;
}

SceneObject* CharSel_ShowPreviewPanel(SceneObject* window) {
  if (window == nullptr) return nullptr;
  SceneObject* p = Panel("Shape\\Menu\\004Frm1.SHP", 180, 50, &CharSel_PreviewPanelProc, false);
  if (p == nullptr) return nullptr;
  g_s.preview = Hud_GetHandle(p);
  g_s.previewFirstPass = true;
  g_s.bodyButtons[0] = Obj_GetHandle(AddButton(p, "Shape\\Menu\\Btn01_1.SHP", 75, 320, 11, &CharSel_BodyButtonCallback));
  g_s.bodyButtons[1] = Obj_GetHandle(AddButton(p, "Shape\\Menu\\Btn01_1.SHP", 195, 320, 12, &CharSel_BodyButtonCallback));
  SceneObject* figure =
      Hud_CreateObject(OriginX() + 370, OriginY() + 320, nullptr, kPlane, &CharSel_PreviewFigureProc);
  // The figure stays without a shape until the first reply chooses one. If it cannot be created
  // the panel still works, as CharSel_SetPreviewFigure accepts null.
  if (figure != nullptr) {
    figure->shapeId = -1;
    g_s.figure = Hud_GetHandle(figure);
  }
  return p;
}

void CharSel_AttrPanelProc(SceneObject* panel, std::int32_t flags) {
  if (panel != nullptr) RunPanel(panel, flags, &DrawAttrPanel, &AttrSteps);
}

void CharSel_PreviewPanelProc(SceneObject* panel, std::int32_t flags) {
  if (panel != nullptr) RunPanel(panel, flags, &DrawPreviewPanel, &PreviewSteps);
}

void CharSel_AttrButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) return;
  Menu_StorePressedId(button, event, id);
}

void CharSel_BodyButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    Caption(button, id == 11 ? 20015 : 20016, 1);
    return;
  }
  Menu_StorePressedId(button, event, id);
}

std::int32_t CharSel_NameKeyCallback(SceneObject*, std::int32_t, std::int32_t key) {
  // Enter is passed on as an id in the attribute panel instead of pressing OK directly, so
  // AttrSteps can check first whether OK is allowed.
  if (key == 13 || key == 141) {
    if (SceneObject* p = CharCreate_GetAttrPanel()) {
      Obj_SetActive(p, 0);
      ElementView(p).pressed() = kEnterInName;
    }
    return 254;
  }
  // Zero must be excluded, because strchr also finds the terminating zero and would report it as
  // refused. Keys from 128 up are not looked up in the ASCII list.
  if (key > 0 && key < 128 && std::strchr(kRefused, key) != nullptr) return 0;
  return 1;
}

void CharSel_SetPreviewFigure(SceneObject* figure, std::int32_t body, std::int32_t job) {
  if (figure == nullptr) return;
  char pattern[64];
  // Body 2 with job 3 gives shape\\menu\\char\\F3\\w*.shp; other bodies use M.
  std::snprintf(pattern, sizeof pattern, "shape\\menu\\char\\%c%d\\w*.shp", body == 2 ? 'F' : 'M', job);
  std::int32_t first = -1, count = 0;
  // The range checks stand before the search, so an invalid body or job hides the figure without a
  // lookup. Resetting figureShape lets the next valid choice start its animation even if it is the
  // same as before.
  if (body < 1 || body > 2 || job < 1 || job > 6 || !Shape_FindByPrefix(pattern, &first, &count) || count <= 0) {
    figure->shapeId = -1;
    g_s.figureShape = -1;
    return;
  }
  // Each attribute change comes through here again; leaving early keeps the figure's animation
  // running instead of starting it over.
  if (first == g_s.figureShape) return;
  g_s.figureShape = first;
  Obj_SetAnimation(figure, first, count, 8);
}

void CharSel_PreviewFigureProc(SceneObject* object, std::int32_t flags) {
  if (object == nullptr || flags == -1) return;
  if (object->shapeId >= 0) Obj_AnimLoopStep(object);
}

// The argument serves as a null check only; the switch applies to the main window and both panels
// held in g_s.
void CharSel_SetCreateInput(SceneObject* window, std::int32_t on) {
  if (window == nullptr) return;
  SetInputAll(on != 0);
}

void CharSel_UpdateCreateOk(SceneObject*) { Enable(g_s.okButton, CharCreate_IsOkEnabled()); }

// Either button may be absent. Jobs 1..4 leave both enabled, while 5 disables the first and 6 the
// second.
void CharSel_EnableExtraJobButtons(std::int32_t job) {
  if (SceneObject* b = g_UpperHooks.noticeButton1()) Menu_EnableElement(b, job != 5 ? 1 : 0);
  if (SceneObject* b = g_UpperHooks.noticeButton2()) Menu_EnableElement(b, job != 6 ? 1 : 0);
}

SceneObject* CharCreate_GetWindow() { return Obj(g_s.window); }
SceneObject* CharCreate_GetAttrPanel() { return Obj(g_s.attr); }
SceneObject* CharCreate_GetPreviewPanel() { return Obj(g_s.preview); }
std::int32_t CharCreate_GetStep() {
  SceneObject* w = CharCreate_GetWindow();
  return w != nullptr ? Step(w) : -1;
}
std::uint8_t* CharCreate_GetRecord() { return g_record; }
std::int32_t CharCreate_GetBase(std::int32_t i) { return i >= 0 && i < 6 ? g_s.base[i] : 0; }
char* CharCreate_GetName() { return g_name; }
const char* CharCreate_GetDescription() { return g_description; }

bool CharCreate_IsOkEnabled() {
  const CharSelectSlot* slot = Selected();
  if (slot == nullptr) return false;
  // Job and body are read from the slot, which gets them with the attribute reply, so OK stays
  // disabled until the server has answered the first choice. Name and free points are read live.
  return slot->record[kBody] != 0 && slot->record[kJob] != 0 && g_name[0] != '\0' &&
         Rd16(g_record, kFreePoints) == 0;
}

std::int32_t CharCreate_GetLastBoxText() { return g_s.lastBoxText; }
const char* CharCreate_GetLastBoxRaw() { return g_s.lastBoxRaw; }

// Leaves the same traces as a click: the id, and an inactive window. It does not test whether the
// button is enabled, so a caller that cares must ask CharCreate_IsOkEnabled first, as AttrSteps
// does.
void CharCreate_Press(std::int32_t id) {
  if (SceneObject* w = CharCreate_GetWindow()) {
    ElementView(w).pressed() = id;
    Obj_SetActive(w, 0);
  }
}

void CharCreate_PressAttr(std::int32_t id) {
  if (SceneObject* p = CharCreate_GetAttrPanel()) {
    ElementView(p).pressed() = id;
    Obj_SetActive(p, 0);
  }
}

bool CharCreate_JobLooks(std::int32_t job, std::int32_t body, const char** face, const char** background,
                         std::int32_t* descriptionText) {
  struct Looks {
    const char* faceMale;
    const char* faceFemale;
    const char* bgMale;
    const char* bgFemale;
    std::int32_t text;
  };
  static const Looks kLooks[6] = {
      {"Shape\\Face\\001.shp", "Shape\\Face\\005.shp", "Shape\\Menu\\char\\bg_m1.SHP", "Shape\\Menu\\char\\bg_f1.SHP", 20011},
      {"Shape\\Face\\002.shp", "Shape\\Face\\006.shp", "Shape\\Menu\\char\\bg_m2.SHP", "Shape\\Menu\\char\\bg_f2.SHP", 20012},
      {"Shape\\Face\\003.shp", "Shape\\Face\\007.shp", "Shape\\Menu\\char\\bg_m3.SHP", "Shape\\Menu\\char\\bg_f3.SHP", 20013},
      {"Shape\\Face\\004.shp", "Shape\\Face\\008.shp", "Shape\\Menu\\char\\bg_m4.SHP", "Shape\\Menu\\char\\bg_f4.SHP", 20014},
      {"Shape\\Face\\009.shp", "Shape\\Face\\010.shp", "Shape\\Menu\\char\\bg_m5.SHP", "Shape\\Menu\\char\\bg_f5.SHP", 5000054},
      {"Shape\\Face\\011.shp", "Shape\\Face\\012.shp", "Shape\\Menu\\char\\bg_m6.SHP", "Shape\\Menu\\char\\bg_f6.SHP", 5000055},
  };
  // On false the three outputs are left untouched. A body other than 2 gets the male set: job 5
  // with body 1 yields face 009, with body 2 face 010.
  if (job < 1 || job > 6) return false;
  const Looks& l = kLooks[job - 1];
  const bool female = body == 2;
  *face = female ? l.faceFemale : l.faceMale;
  *background = female ? l.bgFemale : l.bgMale;
  *descriptionText = l.text;
  return true;
}

std::int32_t CharCreate_RefusalText(std::uint32_t result) {
  // Looks at the low byte alone, while the caller treats any nonzero result as a refusal. A result
  // of 256 therefore still shows a box, with the default text 20072.
  switch (result & 0xFF) {
    case 1: return 20071;
    case 2: return 20134;
    case 5: return 90;
    case 6: return 91;
    default: return 20072;
  }
}
