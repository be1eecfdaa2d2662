#pragma once
// The form toolkit's blinking notice buttons that character creation offers for the extra jobs:
// how many the data offers, adding them to a window (a click stores the id, 64769 or 64770, in
// the window's pressed word) and the two buttons once added (null when not shown).

#include <cstdint>

#include "engine/objects/scene_object.h"

// 2 when both extra job buttons are offered, 1 when only the job-6 button is, 0 when none.
std::int32_t Form_NoticeButtonState();
void Form_AddNoticeButtons(SceneObject* window);
SceneObject* Form_GetNoticeButton1();
SceneObject* Form_GetNoticeButton2();
