#pragma once
// Form questions: a form asks the player for a number (the number entry, menu 74) or a yes/no
// answer (the message box, menu 75) and gets the answer back as kFormQuestionAnswer (wparam
// kFormAccepted for the first button, else kFormRefused; lparam the number, or 0). One question
// is open at a time: a second one is refused while the first waits. A form released while its
// question is open is forgotten (its destructor does it), so the late answer goes nowhere.
// Also the three shop forwards the menu framework and the bag window send through. Main thread
// only.

#include <cstdint>

class hObject;

// Opens the number entry for 1..maximum (initial 1) with the text of textId; false, opening
// nothing, while a question is pending.
bool Form_AskNumber(hObject* form, std::int32_t maximum, std::int32_t textId);
// Opens the message box of kind kindIndex (0 to 3) in colour 1 with the text; false while a
// question is pending.
bool Form_AskConfirm(hObject* form, std::int32_t kindIndex, const char* text);
// Forgets the pending form without telling it.
void Form_ClearQuestion();
// Forgets the pending form when it is this one (widget destructors call it).
void Form_ForgetQuestionOf(const hObject* form);
// The form whose question is open (null when none).
hObject* Form_PendingQuestion();

// Message 3089 with 1 or 0, and 3136 with the own character id.
void Form_SendShopEntranceOn();
void Form_SendShopEntranceOff();
void Form_SendBankStoreClose();
