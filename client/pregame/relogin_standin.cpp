// Least stand-in of the login screen's re-login ticket until the pre-game screens land.

#include <cstdint>

__attribute__((weak)) std::uint32_t ReloginTicket = 0;
