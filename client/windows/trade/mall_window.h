#pragma once
// The item mall window, menu 1, in two modes chosen by its open argument (a value, not a
// pointer): 1 the score shop (Alt+U; priced in the two score balances), anything else the item
// mall (Alt+I; refused without server option flag 1; priced in the mall points, with gifts and
// the storage box). It shows a tab row (the gacha panel's tab, the catalogue tabs with their
// category buttons, the wish list and the information page), the catalogue eight entries a
// page, the bag and, in the item mall, the storage box. Opening the item mall sends 3219, and
// 3221 the first time after a reset; buying sends 3220 after a confirmation (a gift asks the
// recipient in the name box, menu 24), taking goods from storage sends 3223. Refusals are
// system chat lines. The state that outlives the window and the rules are in mall_state.h.
// Main thread only.

#include <cstdint>

struct CarriedItem;
struct SceneObject;

void* Win_Mall_Open(void* argument);
// While the mall is open, writes a non-empty text into the name box that asks a gift's
// recipient (the friend list hands a friend's name); 0 when the mall is closed or the text empty.
std::int32_t Win_Mall_SetPromptText(const char* text);
// A carried item at (x, y) on `plane`: its icon, the enhancement digits, its count and the HUD's
// overlay; nothing for a null item or item code 0.
void Win_Mall_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane);
// The answers of the purchase confirmation and of the gift's name box (the mall's callbacks).
void Win_Mall_OnBuyAnswer(void* context, std::int32_t button);
std::int32_t Win_Mall_OnGiftName(char* text, std::int32_t result);
// The mall points as the catalogue shows them (icon, label and amount at the lower left of the
// window `mall`); the item mall only.
void Win_Mall_DrawPoints(SceneObject* mall);
// Turns an open item mall to its card-draw tab, showing the panel of the draw state's view
// (mall_draw.h); nothing while the mall is closed.
void Win_Mall_ShowDrawPanel();
// Gives menu 1 its open function (the trade windows' registration calls it).
void Win_Mall_RegisterWindows();
