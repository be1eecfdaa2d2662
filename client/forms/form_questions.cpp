// Form questions and the shop forwards (see form_questions.h).

#include "client/forms/form_questions.h"

#include "client/forms/form.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/number_entry.h"
#include "client/menu/shop_entrance.h"

namespace {

hObject* g_pending = nullptr;
std::int32_t g_pendingMenu = -1;  // the dialog that carries the pending question

// A question whose dialog went without an answer (another box took its place, a scene change)
// no longer holds the next one back.
bool Pending() {
  if (g_pending != nullptr && Menu_Get(g_pendingMenu) == nullptr) g_pending = nullptr;
  return g_pending != nullptr;
}

void Answer(std::int32_t button, std::int32_t number) {
  hObject* form = g_pending;
  g_pending = nullptr;  // the form may ask again from its answer
  if (form != nullptr)
    form->OnMessage(form, kFormQuestionAnswer, button == 1 ? kFormAccepted : kFormRefused, number);
}

void NumberAnswered(void*, std::int32_t button, std::int32_t value) { Answer(button, value); }
void ConfirmAnswered(void*, std::int32_t button) { Answer(button, 0); }

}  // namespace

bool Form_AskNumber(hObject* form, std::int32_t maximum, std::int32_t textId) {
  if (Pending() || form == nullptr) return false;
  g_pending = form;
  g_pendingMenu = MenuId_NumberEntry;
  if (Dlg_ShowNumberEntryCb(1, maximum, 1, textId, nullptr, &NumberAnswered, -1) == nullptr) {
    g_pending = nullptr;
    return false;
  }
  return true;
}

bool Form_AskConfirm(hObject* form, std::int32_t kindIndex, const char* text) {
  if (Pending() || form == nullptr) return false;
  g_pending = form;
  g_pendingMenu = MenuId_MessageBox;
  if (Dlg_ShowMessage(kindIndex, 1, text, nullptr, &ConfirmAnswered, -1) == nullptr) {
    g_pending = nullptr;
    return false;
  }
  return true;
}

void Form_ClearQuestion() { g_pending = nullptr; }

void Form_ForgetQuestionOf(const hObject* form) {
  if (g_pending == form) g_pending = nullptr;
}

hObject* Form_PendingQuestion() { return g_pending; }

void Form_SendShopEntranceOn() { Menu_SendShopEntranceOn(); }
void Form_SendShopEntranceOff() { Menu_SendShopEntranceOff(); }
void Form_SendBankStoreClose() { Menu_SendBankStoreClose(); }
