#pragma once
// The listening-server half of the network library, in its least form: the client never
// starts a server, so only the calls that the client side makes into it exist, and they
// find no server.

#include <cstdint>

#include "client/net/socket.h"

// Clears the listening-server flag (no server runs).
void Net_ClearServerFlag();
// True while a listening server runs (never, in the client).
bool Net_IsServerRunning();
// Stops the listening server; with none running it touches nothing and answers 1.
int Net_StopServer();
// Closes every file slot and frees the table; there is none.
void Net_FileSlotsFree();
// Queues a finished message block for a peer of the listening server: 1, or 0 when there
// is no such peer.
int Net_SendToPeer(int id, const void* block, int length, int sendNow);
// Polls the listening server's peers; with no server, 1 and nothing happens.
int Net_PollServer(ReceiveCallback callback);
