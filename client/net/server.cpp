#include "client/net/server.h"

namespace {
bool g_serverRunning = false;
}

void Net_ClearServerFlag() { g_serverRunning = false; }
bool Net_IsServerRunning() { return g_serverRunning; }
int Net_StopServer() { return 1; }
void Net_FileSlotsFree() {}

int Net_SendToPeer(int id, const void* block, int length, int sendNow) {
  (void)block;
  (void)length;
  (void)sendNow;
  if (id <= 0 || !g_serverRunning) return 0;
  return 0;
}

int Net_PollServer(ReceiveCallback callback) {
  (void)callback;
  return 1;
}
