#pragma once
// The name box, menu 24: the one short-text entry of the trade windows (a name for an NPC
// service, a gift's recipient, the target of an item used on a named player). The opener passes
// a result callback as the open argument; the box asks it with the typed text (at most 14
// bytes, Big5 kept whole) and the result (1 confirmed by OK or Enter, 2 cancelled by Cancel or
// Esc); a non-zero answer finishes the entry and closes the box, a zero answer to a cancel keeps
// it open and asks again. Punctuation and the space are refused as they are typed. Deaf while
// the game server is down. Main thread only.

#include <cstdint>

struct SceneObject;

using NameBoxCallback = std::int32_t (*)(char* text, std::int32_t result);

inline constexpr std::int32_t MenuId_NpcServiceAmount = 24;

// The open function of menu 24 (argument: the NameBoxCallback, may be null).
void* Win_NpcAmount_Open(void* callback);
// The prompt's text id of the open box.
void Win_NpcSvc_SetAmountText(std::int32_t textId);
// Writes a non-empty text into the open box's field.
void Win_NpcSvc_SetBoxText(const char* text);
// Whether the name box (and menu 38) refuses this typed byte.
bool Win_NpcAmount_Refuses(std::int32_t character);
// The box's field ("" when it is not open).
const char* Win_NpcAmount_Text();
// A service button ("Shape\Menu\Btn05_1.SHP", two frames, click sound 4) that writes `id` into
// the window's pressed word; captioned 16 for id 1, 17 for 2, 20392 for 3.
SceneObject* Win_NpcService_AddButton(SceneObject* window, std::int32_t x, std::int32_t y, std::int32_t id);
// Gives menu 24 its open function (the menu registry's start-up calls it).
void Win_Trade_RegisterWindows();
