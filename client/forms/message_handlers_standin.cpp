// Least stand-in for the message handlers of the forms until they land (the change-response form): every code of
// theirs is registered with this one handler, which takes the message and does nothing.
// Weak, so the real handler rows replace it wherever they are linked.

#include <cstdint>

#include "client/net/message.h"

__attribute__((weak)) int Form_OnServerMessage(const uint8_t*, int, int, const MessageHeader*) { return 0; }
