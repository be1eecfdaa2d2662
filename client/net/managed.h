#pragma once
// Short-lived extra TCP connections beside the default one, each known by an integer handle
// (1, 2, ... through the negative values to -1 and round again; 0 means failure). The
// server-list probe uses them for its status queries.

#include <cstdint>
#include <map>

struct Connection;

struct ManagedConnection {
  std::int32_t state;  // 0 not yet connected or lost, 1 connected
  Connection* connection;
};

class CConnectManager {
 public:
  CConnectManager() = default;
  // Frees the map only: connections still open at exit are left to the process end.
  virtual ~CConnectManager() = default;
  CConnectManager(const CConnectManager&) = delete;
  CConnectManager& operator=(const CConnectManager&) = delete;

  std::int32_t Open(const char* host, int port);
  void Close(std::int32_t handle);
  std::int32_t GetState(std::int32_t handle) const;
  int Send(std::int32_t handle, int code, const void* payload, int length, int flags);
  void Poll(std::int32_t handle);
  void CloseAll();
  static void OnStatus(int connected, int connectionId);

  // The handle the next Open will issue (tests set it to see the wrap).
  void SetNextHandle(std::int32_t handle) { next_ = handle == 0 ? 1 : handle; }
  std::size_t Count() const { return connections_.size(); }

 private:
  std::int32_t NextHandle();

  std::map<std::int32_t, ManagedConnection> connections_;
  std::int32_t next_ = 1;
};

CConnectManager& Net_GetConnectManager();

std::int32_t Net_OpenManagedConnection(const char* host, int port);
void Net_CloseManagedConnection(std::int32_t handle);
std::int32_t Net_GetManagedConnectionState(std::int32_t handle);
int Net_SendOnManagedConnection(std::int32_t handle, int code, const void* payload, int length, int flags);
void Net_PollManagedConnection(std::int32_t handle);
