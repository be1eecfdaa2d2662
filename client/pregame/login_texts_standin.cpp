// Least stand-in of the login screen's account and password boxes until the pre-game screens
// land. Weak, so the real buffers replace them wherever they are linked.

__attribute__((weak)) char Login_AccountText[24] = "";
__attribute__((weak)) char Login_PasswordText[24] = "";
