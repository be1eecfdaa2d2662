#pragma once
// The assistant window (menu 55) and the functions its page layouts bind by name in the layout
// file: the process step shared by the window and its pages, and the page callbacks the layout
// controls call when they are created and clicked.

#include <cstdint>

struct SceneObject;
struct LayoutControl;

void CB_GA_Menu(SceneObject* window, std::int32_t flags);
void GameAssistant_OnCreatePage1(LayoutControl* control);
void GameAssistant_OnCreatePage2(LayoutControl* control);
void GameAssistant_OnCreatePage3(LayoutControl* control);
void GameAssistant_OnCreatePage4(LayoutControl* control);
void GameAssistant_OnCreatePage5(LayoutControl* control);
void GameAssistant_OnClickPage1(LayoutControl* control);
void GameAssistant_OnClickPage2(LayoutControl* control);
void GameAssistant_OnClickPage3(LayoutControl* control);
void GameAssistant_OnClickPage4(LayoutControl* control);
void GameAssistant_OnClickPage5(LayoutControl* control);

// Menu 55's open and close functions, and their registration with the menu registry.
void* Win_Assistant_Open(void* argument);
void Win_Assistant_Close(void* window);
void Win_Assistant_Register();
// The page window shown now (null while menu 55 is closed).
SceneObject* Win_Assistant_CurrentPage();
