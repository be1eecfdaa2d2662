// Form packet listeners (see form_listeners.h).

#include "client/forms/form_listeners.h"

#include <map>

#include "client/forms/form.h"

namespace {

// Routes server packets and edit-focus events to forms through one table from listener id to
// widget. A packet's code is first turned into a listener id by `kRoutedCodes`, then the widget
// found under that id is called directly. The table holds bare pointers, so an entry has to be
// gone before its widget is freed; `FormListenerScope` and `Form_DropListenersOf` see to that.
std::map<std::int32_t, hObject*>& Table() {
  static std::map<std::int32_t, hObject*> table;
  return table;
}

struct RoutedCode {
  std::int32_t code;
  std::int32_t id;
};
constexpr RoutedCode kRoutedCodes[] = {
    {4173, kListenItemKey},     {3243, kListenHermetic},    {3245, kListenSendMail},    {3247, kListenRecvMail4},
    {3248, kListenRecvMail5},   {3250, kListenRecvMail6},   {4183, kListenAuctionCarry}, {4189, kListenAuctionSell},
    {4185, kListenAuctionView}, {4187, kListenAuction10},   {4192, kListenAuction11},   {4194, kListenAuction12},
};

}  // namespace

void Form_SetListener(std::int32_t id, hObject* form) {
  if (form != nullptr)
    Table()[id] = form;
  else
    Table().erase(id);
}

hObject* Form_GetListener(std::int32_t id) {
  const auto it = Table().find(id);
  return it == Table().end() ? nullptr : it->second;
}

void Form_DropListenersOf(const hObject* widget) {
  // One widget may stand under several ids, so the whole table is walked; `erase` returns the next
  // entry, which keeps the iterator valid.
  for (auto it = Table().begin(); it != Table().end();) it = it->second == widget ? Table().erase(it) : ++it;
}

std::int32_t Form_ListenerCount() { return static_cast<std::int32_t>(Table().size()); }

std::int32_t Form_ListenerIdOfCode(std::int32_t code) {
  for (const RoutedCode& r : kRoutedCodes)
    if (r.code == code) return r.id;
  // No routed code has id 0, so the handler can take 0 as "not routed".
  return 0;
}

int Form_ListenerHandler(const uint8_t* payload, int length, int, const MessageHeader* header) {
  if (header == nullptr) return 0;
  const std::int32_t id = Form_ListenerIdOfCode(header->code);
  hObject* form = id != 0 ? Form_GetListener(id) : nullptr;
  if (form == nullptr) return 0;
  // The packet lives on this stack frame, so a form must copy what it needs before `OnMessage`
  // returns. A null payload or a negative length arrives as length 0.
  const FormPacket packet{payload, payload != nullptr && length > 0 ? length : 0};
  form->OnMessage(form, kFormPacket, reinterpret_cast<std::intptr_t>(&packet), id);
  return 0;
}

void Form_PostEditKey(void* group, std::int32_t id) {
  hObject* form = Form_GetListener(kListenEditFocus);
  if (form != nullptr) form->OnMessage(form, kFormEditFocus, reinterpret_cast<std::intptr_t>(group), id);
}

FormListenerScope::FormListenerScope(hObject* form, std::initializer_list<std::int32_t> ids) : form_(form), ids_(ids) {
  for (std::int32_t id : ids_) Form_SetListener(id, form_);
}

FormListenerScope::~FormListenerScope() {
  // Only the ids still naming this form: a later form that took one over keeps it.
  for (std::int32_t id : ids_)
    if (Form_GetListener(id) == form_) Form_SetListener(id, nullptr);
}
