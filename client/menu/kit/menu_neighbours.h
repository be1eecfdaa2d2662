#pragma once
// What the menu registry calls of its neighbours: the forms and layouts of the form toolkit,
// the drag state of the world, the query bars and the V38 tracked blocks of the menu framework
// itself, and the chat frame's system line.

#include <cstdint>

void Form_SendBankStoreClose();
void Form_DestroyAll();
void ResEdit_FreeLayouts();
void Form_SetChatCloseFlag(std::int32_t on);
void Form_PostEditKey(void* group, std::int32_t id);
void Dlg_ClearQueryBars();
void Menu_FreeAllTracked();
void Hud_BeginDrag(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void Win_Chat_ShowSystemMessage(const char* text);
void Menu_RegisterV38Handlers();
// The trade windows' open functions (the name box, menu 24).
void Win_Trade_RegisterWindows();
// The forms' open functions (the chat log's filter tabs, menu 89, and subtitle, menu 92).
void Form_RegisterWindows();
