#pragma once
// Character creation: the window character select opens for an empty slot. The player picks a
// job (four fixed ones and up to two more the data offers), a body type and a name, and spreads
// the free attribute points; every choice is confirmed with the login server (2018 -> 2019 for
// the starting attributes, 2020 -> 2021 for HP and MP, 2044 -> 2045 once for the figure's
// variant), and the create request (2010 -> 2011) is followed by the new character's record
// (2028 -> 2033). The creation record is copied into the selected slot after every confirmed
// choice, so the slot shows the preview. Each reply times out after 30 seconds.
//
// The window has two panels (attributes with the name box, and the preview with the body
// buttons and the animated figure); all three end together. Only one creation window exists at
// a time. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Steps of the window above the window life.
enum CharCreateStep : std::int32_t {
  CharCreate_SlideIn = 0, CharCreate_Rest = 1, CharCreate_Input = 2, CharCreate_SlideOut = 3,
  CharCreate_Destroy = 4, CharCreate_BoxWait = 11, CharCreate_Cancelled = 12, CharCreate_Created = 13,
  CharCreate_SendChoice = 14, CharCreate_WaitChoice = 15, CharCreate_SendAttributes = 16,
  CharCreate_WaitAttributes = 17, CharCreate_WaitCreate = 19, CharCreate_WaitRecord = 20,
  CharCreate_TimedOut = 21, CharCreate_SendFlag = 22, CharCreate_WaitFlag = 23,
};

// Button ids of the window (the pressed word): 1 create, 2 cancel, 11..14 jobs 1..4, and the
// form toolkit's notice buttons for jobs 5 and 6.
enum : std::int32_t {
  CharCreateButton_Ok = 1, CharCreateButton_Cancel = 2, CharCreateButton_Job1 = 11,
  CharCreateButton_Job5 = 64769, CharCreateButton_Job6 = 64770,
};
// Ids of the attribute panel: plus 11..16, minus 21..26, 31 Enter in the name.
inline constexpr std::int32_t kCharCreateNameMax = 14;

SceneObject* CharSel_ShowCreateWindow();
void CharSel_CreateWindowProc(SceneObject* window, std::int32_t flags);
void CharSel_CreateButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
SceneObject* CharSel_ShowAttrPanel(SceneObject* window);
SceneObject* CharSel_ShowPreviewPanel(SceneObject* window);
void CharSel_AttrPanelProc(SceneObject* panel, std::int32_t flags);
void CharSel_PreviewPanelProc(SceneObject* panel, std::int32_t flags);
void CharSel_AttrButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
void CharSel_BodyButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
// 1 accepts the key, 0 refuses it; Enter presses 31 on the panel.
std::int32_t CharSel_NameKeyCallback(SceneObject* edit, std::int32_t id, std::int32_t key);
void CharSel_SetPreviewFigure(SceneObject* figure, std::int32_t body, std::int32_t job);
void CharSel_PreviewFigureProc(SceneObject* object, std::int32_t flags);
void CharSel_SetCreateInput(SceneObject* window, std::int32_t on);
void CharSel_UpdateCreateOk(SceneObject* window);
void CharSel_EnableExtraJobButtons(std::int32_t job);

// The open window and panels (null when none), the window's step (-1 when none).
SceneObject* CharCreate_GetWindow();
SceneObject* CharCreate_GetAttrPanel();
SceneObject* CharCreate_GetPreviewPanel();
std::int32_t CharCreate_GetStep();
// The creation record (9687 bytes), the six base attributes (record order 1884, 1886, 1892,
// 1888, 1890, 1894), the typed name and the wrapped description.
std::uint8_t* CharCreate_GetRecord();
std::int32_t CharCreate_GetBase(std::int32_t i);
char* CharCreate_GetName();
const char* CharCreate_GetDescription();
// Whether button 1 takes input; the text id of the last message box (0 none) and its raw text.
bool CharCreate_IsOkEnabled();
std::int32_t CharCreate_GetLastBoxText();
const char* CharCreate_GetLastBoxRaw();
// Presses a button of the window or of the attribute panel as a click does.
void CharCreate_Press(std::int32_t id);
void CharCreate_PressAttr(std::int32_t id);
// The face, job background and description text of a job and body (1 male, 2 female); false
// for a job outside 1..6.
bool CharCreate_JobLooks(std::int32_t job, std::int32_t body, const char** face, const char** background,
                         std::int32_t* descriptionText);
// The text id of a refused creation (2011's result).
std::int32_t CharCreate_RefusalText(std::uint32_t result);
