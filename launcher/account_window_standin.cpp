// Stand-in for the account window (sign-up and password change): until it is built, the
// button opens nothing.

#include "launcher/launcher.h"

void Lnc_AccountWindow_Open(Launcher&) {}
