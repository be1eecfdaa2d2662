#pragma once
// Form packet listeners: twelve server messages (4173, 3243, 3245, 3247, 3248, 3250, 4183, 4189,
// 4185, 4187, 4192, 4194) and the menu kit's edit-focus events reach whichever form is registered
// under their listener id (form_messages.h), as a direct call of its OnMessage. A message or event
// for an id without a form is dropped. The packet goes with its length (a FormPacket), so the form
// checks the length before it reads. Forms register through a FormListenerScope member, which
// undoes the registration with the form; any entry still naming a widget is dropped by the
// widget's destructor. Main thread only.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "client/forms/form_messages.h"
#include "client/net/message.h"

class hObject;

// A non-null form is registered for the id (a later one replaces an earlier); null removes the
// id's entry (nothing when there is none).
void Form_SetListener(std::int32_t id, hObject* form);
hObject* Form_GetListener(std::int32_t id);
// Drops every id registered for the widget (its destructor calls this).
void Form_DropListenersOf(const hObject* widget);
// How many ids have a form (tests, the probe).
std::int32_t Form_ListenerCount();

// The handler the boot registers for the twelve routed codes: finds the listener id of the
// message's code and hands the payload and its length to the registered form. 0 always.
int Form_ListenerHandler(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// The listener id of a routed message code (0 for any other code).
std::int32_t Form_ListenerIdOfCode(std::int32_t code);
// The menu kit's edit-focus event (`group` is the EditGroup, `id` the edit box's id), for the
// form registered under listener 13.
void Form_PostEditKey(void* group, std::int32_t id);

// Registers a form for its ids while it lives; the form passes itself and the ids.
class FormListenerScope {
 public:
  FormListenerScope(hObject* form, std::initializer_list<std::int32_t> ids);
  ~FormListenerScope();
  FormListenerScope(const FormListenerScope&) = delete;
  FormListenerScope& operator=(const FormListenerScope&) = delete;

 private:
  hObject* form_;
  std::vector<std::int32_t> ids_;
};
