// Least forms of the mail forms the shop entrance opens, until the forms land: nothing opens.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Form_OpenSendMail() {}
QV_WEAK void Form_OpenRecvMail() {}
