#pragma once
// The two extra job buttons of character creation (jobs 5 and 6), each wrapped in sixteen drifting
// sparkles, and menu 99, the status bar's player-data entry, which toggles the character status
// window. Which buttons are offered comes from set-value record 4 (notice_buttons.h); the
// creation window adds them with Form_AddNoticeButtons. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"
#include "engine/resource/shape_image.h"

inline constexpr std::int32_t kJobButton5 = 64769, kJobButton6 = 64770;
enum : std::int32_t { MenuId_CharacterToggle = 99 };
inline constexpr std::size_t kJobSparkleDots = 16;

// One sparkle: its start offset from the button's centre, the distance travelled, its velocity,
// where it was drawn last, its direction (degrees) and speed, the frames it has left, its
// picture and plane.
struct JobSparkleDot {
  float offsetX = 0, offsetY = 0;
  float positionX = 0, positionY = 0;
  float velocityX = 0, velocityY = 0;
  float drawX = 0, drawY = 0;
  float angle = 0, speed = 0;
  std::int32_t life = 0;
  ShapeId sprite = -1;
  std::int32_t plane = 0;
};

// The callback of both job buttons: every call moves and draws the button's sparkles; a click
// stores the id in the parent window's pressed word, the draw pass draws the job's name.
void Form_JobButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
// The sixteen dots of set 0 (the job-5 button) or 1 (job 6); null for another set.
const JobSparkleDot* Form_JobSparkles(std::int32_t set);
// The open function of menu 99: closes the character window with menus 108, 104, 100 and 98
// when it is open, else opens it. Returns no window, so menu 99 never stays open.
void* Form_ToggleCharacterWindow(void* argument);
