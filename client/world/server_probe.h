#pragma once
// The server list's status probe: a short-lived object that opens an extra connection to a
// server's status port, sends one status query (message 7) and waits until the reply's
// handler (message 8) or the peer closes the connection; then it closes the connection and
// removes itself. A server that never accepts is given up after 600 frames.

#include <cstdint>

#include "engine/objects/scene_object.h"

#pragma pack(push, 1)
struct MsgServerStatusQuery {  // 7
  std::uint16_t serverId;  // low 16 bits of the entry's ServerID
  std::uint16_t index;     // the entry's index in the server list
  std::uint32_t tick;      // echoed by the server for the round-trip time
};
#pragma pack(pop)
static_assert(sizeof(MsgServerStatusQuery) == 8);

inline constexpr std::int32_t kServerProbeGiveUpFrames = 600;

// Non-zero when started: nothing for a zero server id, a zero port or an empty host.
std::int32_t World_StartServerProbe(std::int32_t serverId, std::int32_t index, const char* host, std::int32_t port);
// The probe object's per-frame handler.
void World_ServerProbeProcess(SceneObject* probe, std::int32_t flags);
