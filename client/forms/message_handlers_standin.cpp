// Least stand-in for the message handler of the alchemy form until it lands: its code is
// registered with this one handler, which takes the message and does nothing.
// Weak, so the real handler rows replace it wherever they are linked.

#include <cstdint>

#include "client/net/message.h"

__attribute__((weak)) int Form_OnServerMessage(const uint8_t*, int, int, const MessageHeader*) { return 0; }
