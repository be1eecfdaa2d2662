/*
 * Keeps extra connections under integer handles in one process-wide manager, to which the free
 * functions at the end forward. Open enters a connection with state 0; the state then changes
 * through OnStatus, which Poll hands to the dispatcher, so a handle has to be polled before
 * GetState can answer 1. Calls on an unknown handle do nothing or answer 0.
 */
#include "client/net/managed.h"

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/socket.h"

namespace {
CConnectManager g_manager;
}  // namespace

CConnectManager& Net_GetConnectManager() { return g_manager; }

std::int32_t CConnectManager::NextHandle() {
  const std::int32_t handle = next_;
  // From -1 the counter goes to 1, because Open answers 0 for failure. The addition is unsigned so
  // that 2147483647 steps to -2147483648 without signed overflow.
  next_ = next_ == -1 ? 1 : static_cast<std::int32_t>(static_cast<std::uint32_t>(next_) + 1u);
  return handle;
}

std::int32_t CConnectManager::Open(const char* host, int port) {
  Connection* c = Net_OpenExtraConnection(host, port);
  if (c == nullptr) return 0;
  std::int32_t handle = NextHandle();
  // After a full round of the counter a handle may still be in use: skip it.
  while (connections_.count(handle) != 0) handle = NextHandle();
  connections_[handle] = ManagedConnection{0, c};
  return handle;
}

void CConnectManager::Close(std::int32_t handle) {
  auto it = connections_.find(handle);
  if (it == connections_.end()) return;
  Connection* c = it->second.connection;
  // The entry goes first, so a status report arriving during the close finds no handle to update.
  connections_.erase(it);
  Net_CloseExtraConnection(c);
}

std::int32_t CConnectManager::GetState(std::int32_t handle) const {
  auto it = connections_.find(handle);
  return it == connections_.end() ? 0 : it->second.state;
}

int CConnectManager::Send(std::int32_t handle, int code, const void* payload, int length, int flags) {
  auto it = connections_.find(handle);
  if (it == connections_.end()) return 0;
  return Net_SendOnConnection(it->second.connection, 0, code, payload, length, flags);
}

void CConnectManager::Poll(std::int32_t handle) {
  auto it = connections_.find(handle);
  if (it == connections_.end()) return;
  // The handle doubles as the connection id: OnStatus is static and gets no object, so it uses
  // that id to find the entry in g_manager.
  Net_PollConnectionDispatch(it->second.connection, handle, &CConnectManager::OnStatus);
}

void CConnectManager::OnStatus(int connected, int connectionId) {
  auto it = g_manager.connections_.find(connectionId);
  if (it != g_manager.connections_.end()) it->second.state = connected ? 1 : 0;
}

void CConnectManager::CloseAll() {
  auto all = std::move(connections_);
  connections_.clear();
  for (auto& [handle, m] : all) Net_CloseExtraConnection(m.connection);
}

std::int32_t Net_OpenManagedConnection(const char* host, int port) { return g_manager.Open(host, port); }
void Net_CloseManagedConnection(std::int32_t handle) { g_manager.Close(handle); }
std::int32_t Net_GetManagedConnectionState(std::int32_t handle) { return g_manager.GetState(handle); }
int Net_SendOnManagedConnection(std::int32_t handle, int code, const void* payload, int length, int flags) {
  return g_manager.Send(handle, code, payload, length, flags);
}
void Net_PollManagedConnection(std::int32_t handle) { g_manager.Poll(handle); }
