// The sparkling job buttons of character creation and menu 99 (see notice_buttons.h and
// job_buttons.h).
#include "client/forms/job_buttons.h"

#include <array>
#include <cmath>

#include "client/forms/notice_buttons.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/pregame/pregame_kit.h"
#include "client/tables/text_layout.h"
#include "client/tables/record_accessors.h"
#include "client/world/player_rules.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Degrees to radians as the buttons have always turned them (3.14159 / 180, not pi / 180): the
// dots' directions depend on it.
constexpr double kJobSparkleDegree = 0.01745328888888889;
constexpr std::uint32_t kJobSparkleFlags = 0x4000000u;
constexpr std::int32_t kJobSetValueCode = 4;
constexpr const char* kJobButtonSprite = "Shape\\Menu\\Btn01_1.SHP";

// The button is kept as a handle, not a pointer, so it can be looked up again after the button may
// have gone; 0 means no button.
struct JobSparkleSet {
  std::array<JobSparkleDot, kJobSparkleDots> dots{};
  ObjectHandle owner = 0;
};
// Set 0 goes with kJobButton5 and set 1 with kJobButton6. There is one pair for the whole program,
// so only the window last given its buttons has moving dots.
std::array<JobSparkleSet, 2> g_jobSparkles{};

// Begins a new life near the button's centre, with an offset of -20 to 19 across and -10 to 9
// down, lasting 60 to 139 steps. Direction, speed and sprite are left alone, so a dot keeps them
// through all its lives.
void JobSparkleStart(JobSparkleDot& d) {
  d.offsetX = static_cast<float>(static_cast<std::int32_t>(Plat_Random() % 40) - 20);
  d.offsetY = static_cast<float>(static_cast<std::int32_t>(Plat_Random() % 20) - 10);
  d.positionX = d.positionY = d.drawX = d.drawY = 0;
  d.life = static_cast<std::int32_t>(Plat_Random() % 80) + 60;
}

void JobSparkleSetUp(JobSparkleSet& set, SceneObject* button) {
  set.owner = Obj_GetHandle(button);
  for (JobSparkleDot& d : set.dots) {
    d.angle = static_cast<float>(Plat_Random() % 360);
    // Gives 0.30 to 0.99 pixels per step.
    d.speed = static_cast<float>(Plat_Random() % 70) / 100.0f + 0.3f;
    const double radians = static_cast<double>(d.angle) * kJobSparkleDegree;
    d.velocityX = static_cast<float>(std::cos(radians) * d.speed);
    d.velocityY = static_cast<float>(std::sin(radians) * d.speed);
    d.sprite = Shape_LookupName(Plat_Random() % 2 == 0 ? "Shape\\Mag\\Effect\\Dot\\E0001.SHP"
                                                        : "Shape\\Mag\\Effect\\Dot\\A0001.SHP");
    // Taken once at set-up; a later change of the button's plane does not reach the dots.
    d.plane = button->plane;
    JobSparkleStart(d);
  }
}

// Moves the set around the button's centre and queues the dots still alive.
void JobSparkleStep(JobSparkleSet& set, const SceneObject* button) {
  // The collide box is relative to the button's position: x 40 with a box from 0 to 120 gives a
  // centre of 100. It is worked out anew at every step, so the dots follow a button that moves.
  const std::int32_t cx = button->x + (button->collideX1 + button->collideX2) / 2;
  const std::int32_t cy = button->y + (button->collideY1 + button->collideY2) / 2;
  for (JobSparkleDot& d : set.dots) {
    d.positionX += d.velocityX;
    d.positionY += d.velocityY;
    d.drawX = static_cast<float>(cx) + d.offsetX + d.positionX;
    d.drawY = static_cast<float>(cy) + d.offsetY + d.positionY;
  }
  for (JobSparkleDot& d : set.dots) {
    // A dot that runs out is restarted but not queued in this step, because JobSparkleStart has
    // just zeroed its draw position and it would flash at 0, 0. A life of 60 is therefore drawn 59
    // times.
    if (--d.life <= 0) {
      JobSparkleStart(d);
      continue;
    }
    Menu_QueueShape(d.sprite >= 0 ? Shape_GetData(d.sprite) : nullptr, kJobSparkleFlags, static_cast<std::int32_t>(d.drawX),
                    static_cast<std::int32_t>(d.drawY), d.plane, 0, 0, 0, 0);
  }
}

// Null when there is no owner, when the handle no longer resolves, or when it resolves to
// something other than a button.
SceneObject* JobButton(std::size_t set) {
  const ObjectHandle h = g_jobSparkles[set].owner;
  SceneObject* b = h != 0 ? Obj_FromHandle(h) : nullptr;
  return b != nullptr && Obj_GetKindTag(b) == ElementKind_Button ? b : nullptr;
}

SceneObject* JobAddButton(SceneObject* window, std::int32_t id, std::int32_t y) {
  std::int32_t width = 0, height = 0;
  Menu_ShapeSize(kJobButtonSprite, &width, &height);
  ButtonDesc d;
  d.owner = window;
  d.x = 40;
  d.y = y;
  d.width = width;
  d.height = height;
  d.id = id;
  d.shape = Shape_LookupName(kJobButtonSprite);
  d.frames = 2;
  d.soundId = 4;
  d.index = 0;
  d.callback = &Form_JobButtonCallback;
  return Menu_AddButton(d);
}

}  // namespace

// The result tells Form_AddNoticeButtons what to add: 2 both buttons, 1 only kJobButton6, 0
// neither. A missing record, 0 or a value from 6 up gives 2, exactly 5 gives 1, and 1 to 4 give 0.
std::int32_t Form_NoticeButtonState() {
  const SetValueRecord* record = Tbl_GetSetValueRecord(kJobSetValueCode);
  if (record == nullptr) return 2;
  // The job-type count (the value the game's aligned 72-byte record keeps at offset 60).
  const std::int32_t value = record->maxJobType;
  if (value == 0 || value >= 6) return 2;
  return value == 5 ? 1 : 0;
}

void Form_AddNoticeButtons(SceneObject* window) {
  // Comes before the null check, so a call without a window still drops the former owners and
  // their dots.
  g_jobSparkles = {};
  if (window == nullptr) return;
  const std::int32_t state = Form_NoticeButtonState();
  // Lets the second button move up: it stands at 415 below the first, or at 355 when the first was
  // not added.
  bool first = false;
  if (state == 2) {
    if (SceneObject* b = JobAddButton(window, kJobButton5, 355)) {
      JobSparkleSetUp(g_jobSparkles[0], b);
      first = true;
    }
  }
  if (state >= 1)
    if (SceneObject* b = JobAddButton(window, kJobButton6, first ? 415 : 355)) JobSparkleSetUp(g_jobSparkles[1], b);
}

SceneObject* Form_GetNoticeButton1() { return JobButton(0); }
SceneObject* Form_GetNoticeButton2() { return JobButton(1); }

// Points into the global set, so the pointer stays good while the dots behind it change with each
// step and are reset by Form_AddNoticeButtons. Any set other than 0 or 1 gives null.
const JobSparkleDot* Form_JobSparkles(std::int32_t set) {
  return set == 0 || set == 1 ? g_jobSparkles[static_cast<std::size_t>(set)].dots.data() : nullptr;
}

void Form_JobButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (button == nullptr || (id != kJobButton5 && id != kJobButton6)) return;
  const std::size_t set = id == kJobButton5 ? 0 : 1;
  // Runs before the event is looked at, so every callback for the owning button advances the dots
  // one step. Comparing handles keeps another button with the same id from moving them too.
  if (Obj_GetHandle(button) == g_jobSparkles[set].owner) JobSparkleStep(g_jobSparkles[set], button);
  if (event == ElementEvent_Click) {
    // A click only leaves the id in the parent window's pressed field; acting on it is up to
    // whoever reads that field.
    if (SceneObject* window = Obj_GetParent(button)) ElementView(window).pressed() = id;
    return;
  }
  if (event != ElementEvent_Draw) return;
  // Lit as the four job buttons beside it are: the red caption of the button under the pointer
  // on the dark hot face (red reads on no pale face), and only when the pointer is on this button
  // and not on a window lying over it.
  const bool hot = pregamekit::HotFace(button, Menu_IsHot(button) != 0);
  const bool down = Menu_IsPressedOrInactive(button) != 0;
  const std::int32_t width = button->collideX2 - button->collideX1, height = button->collideY2 - button->collideY1;
  // Centres the line in the box and lowers it by 2 while the button is down: a height of 30 and a
  // line of 16 give 7, or 9 when down.
  const std::int32_t y = button->y + button->collideY1 + (height - Text_LineHeight(0)) / 2 + (down ? 2 : 0);
  Text_DrawCenteredFaded(0, 0, button->x + button->collideX1, y, World_GetJobName(id == kJobButton5 ? 5 : 6, 0),
                         button->plane, 0, 0, 0, 300000, 300000, hot ? 2 : 9, width, down && !hot ? 8 : 16);
}

// Registered as a menu's open function, but it makes no window for that menu and returns null;
// opening the menu is what flips the character window.
void* Form_ToggleCharacterWindow(void*) {
  if (Menu_Get(MenuId_CharacterStatus) != nullptr) {
    // The four numbered menus are closed together with the status window, but not when that window
    // is already closed. The cast gives the braced list a single element type, which the loop
    // needs.
    for (const std::int32_t id : {static_cast<std::int32_t>(MenuId_CharacterStatus), 108, 104, 100, 98}) Menu_Close(id);
  } else {
    Menu_Open(MenuId_CharacterStatus, nullptr);
  }
  return nullptr;
}

namespace {
// The constructor does the registering during static initialisation, so Menu_SetWindowFunctions
// must not depend on set-up done later in main.
struct JobButtonsRegistrar {
  JobButtonsRegistrar() { Menu_SetWindowFunctions(MenuId_CharacterToggle, &Form_ToggleCharacterWindow, nullptr); }
};
const JobButtonsRegistrar g_jobButtonsRegistrar;
}  // namespace
