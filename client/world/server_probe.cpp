/*
 * Drives one status query through a scene object that holds all of its own state: the progress,
 * ids, port and connection handle sit in its data words and the host in its name.
 * World_StartServerProbe only fills these in; the per-frame handler then opens the connection,
 * sends the query once it is up and waits for it to close. Several probes can therefore run side
 * by side.
 */
#include "client/world/server_probe.h"

#include <cstring>

#include "client/net/managed.h"
#include "client/world/hud_objects.h"
#include "engine/platform/platform.h"

namespace {

// The probe's data words.
enum : int { kServerProbeStep = 0, kWait, kServerId, kIndex, kPort, kHandle };
constexpr std::int32_t kNotOpened = -1;
constexpr std::int32_t kConnecting = 0;
constexpr std::int32_t kWaitingForReply = 1;
constexpr std::int32_t kProbePlane = 6;

void ServerProbeFinish(SceneObject* probe) {
  if (probe->data[kHandle] != 0) Net_CloseManagedConnection(probe->data[kHandle]);
  probe->data[kHandle] = 0;
  Hud_DestroyObject(probe);
}

}  // namespace

std::int32_t World_StartServerProbe(std::int32_t serverId, std::int32_t index, const char* host, std::int32_t port) {
  if (serverId == 0 || port == 0 || !host || !host[0]) return 0;
  SceneObject* probe = Hud_CreateObject(0, 0, nullptr, kProbePlane, &World_ServerProbeProcess);
  if (!probe) return 0;
  probe->data[kServerProbeStep] = kNotOpened;
  probe->data[kServerId] = serverId;
  probe->data[kIndex] = index;
  probe->data[kPort] = port;
  probe->data[kHandle] = 0;
  // strncpy leaves no terminator when the host fills the buffer, so the last byte is set by hand;
  // a longer host is cut.
  std::strncpy(probe->name, host, sizeof probe->name - 1);
  probe->name[sizeof probe->name - 1] = 0;
  return 1;
}

void World_ServerProbeProcess(SceneObject* probe, std::int32_t flags) {
  if (!probe || flags == -1) return;
  std::int32_t& step = probe->data[kServerProbeStep];
  std::int32_t& handle = probe->data[kHandle];
  if (step == kNotOpened) {
    // Both references point into the probe, so nothing may touch them once it is destroyed. A
    // failed open has no handle to close and skips ServerProbeFinish.
    handle = Net_OpenManagedConnection(probe->name, probe->data[kPort]);
    if (handle == 0) {
      Hud_DestroyObject(probe);
      return;
    }
    probe->data[kWait] = kServerProbeGiveUpFrames;
    step = kConnecting;
    return;
  }
  Net_PollManagedConnection(handle);
  // State 0 has two meanings: not connected yet while connecting, closed again once the query is
  // out.
  const std::int32_t state = Net_GetManagedConnectionState(handle);
  if (step == kConnecting) {
    if (state != 0) {
      MsgServerStatusQuery q{};
      q.serverId = static_cast<std::uint16_t>(probe->data[kServerId]);
      q.index = static_cast<std::uint16_t>(probe->data[kIndex]);
      q.tick = Plat_GetTicks();
      Net_SendOnManagedConnection(handle, 7, &q, sizeof q, 0);
      step = kWaitingForReply;
      return;
    }
    if (--probe->data[kWait] <= 0) ServerProbeFinish(probe);
    return;
  }
  // Waiting: the status handler (or the peer) closes the connection; its state then reads 0.
  if (state == 0) ServerProbeFinish(probe);
}
