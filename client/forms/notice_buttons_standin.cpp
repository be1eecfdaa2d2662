// Least forms of the form toolkit's notice buttons until the forms land: the data offers no
// extra jobs, so no button is added and none is shown. Weak, so the real forms replace them.

#include "engine/platform/neighbour_calls.h"
#include "client/forms/notice_buttons.h"

QV_WEAK std::int32_t Form_NoticeButtonState() { return 0; }
QV_WEAK void Form_AddNoticeButtons(SceneObject*) {}
QV_WEAK SceneObject* Form_GetNoticeButton1() { return nullptr; }
QV_WEAK SceneObject* Form_GetNoticeButton2() { return nullptr; }
