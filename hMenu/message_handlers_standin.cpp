// Least stand-in for the message handlers of the item windows until they land: every code of
// theirs is registered with this one handler, which takes the message and does nothing.
// Weak, so the real handler rows replace it wherever they are linked.

#include <cstdint>

#include "client/net/message.h"

__attribute__((weak)) int HMenu_OnServerMessage(const uint8_t*, int, int, const MessageHeader*) { return 0; }
