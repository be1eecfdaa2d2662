/*
 * Keeps one process-wide array of server entries plus the selected index and the chosen server's
 * ID. Loading opens the text, counts its blocks, swaps in a zeroed array and fills it; Entry then
 * guards indexed access by returning null outside the list. A probe is started for an entry on
 * request, and its reply later comes back through Login_OnServerStatus, which writes the status
 * bytes and round-trip time that the getters return. The last functions turn raw values into text
 * ids and shape names for the drawing code.
 */
#include "client/pregame/login_server_list.h"

#include <cstring>
#include <memory>
#include <new>

#include "client/world/server_probe.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/platform.h"

namespace {

std::unique_ptr<ServerEntry[]> g_entries;
std::int32_t g_count = 0;
std::int32_t g_selected = -1;
std::int32_t g_serverId = 0;

// Offsets of the run-time fields inside ServerEntry::runtime.
constexpr int kStatusCountAt = 0;
// The fields pack into 17 bytes: the count in 0 and 1, ten status bytes in 2 to 11, the round trip
// in 12 to 15 and the probed flag in 16.
constexpr int kStatusBytesAt = 2;
constexpr int kRoundTripAt = 12;
constexpr int kProbedAt = 16;

ServerEntry* Entry(std::int32_t n) {
  if (!g_entries || n < 0 || n >= g_count) return nullptr;
  return &g_entries[n];
}

}  // namespace

std::int32_t Login_LoadServerIni(const char* path) {
  if (!path || !path[0]) return 0;
  return Login_LoadServerFile(path, "SERVER", ServerKeyNames{});
}

std::int32_t Login_LoadServerFile(const char* path, const char* blockName, const ServerKeyNames& keys) {
  if (!Cfg_OpenServerText(path, true)) return 0;
  const std::int32_t count = Login_ReadServerBlocks(blockName, keys);
  Res_FreeTexts();
  return count;
}

std::int32_t Login_ReadServerBlocks(const char* blockName, const ServerKeyNames& keys) {
  const std::int32_t count = Res_CountBlocks(blockName, 0);
  if (count <= 0) return 0;
  std::unique_ptr<ServerEntry[]> entries(new (std::nothrow) ServerEntry[static_cast<std::size_t>(count)]);
  if (!entries) return 0;
  std::memset(entries.get(), 0, sizeof(ServerEntry) * static_cast<std::size_t>(count));
  // The old list is replaced only once the new array exists. Both globals must be set before the
  // loop, because Login_ReadServerBlock reaches its slot through Entry, which checks them.
  g_entries = std::move(entries);
  g_count = count;
  std::int32_t n = 0;
  for (DefinitionBlock b = Res_FindBlock(blockName, 0); b != 0 && n < count; b = Res_NextBlock(blockName, b))
    Login_ReadServerBlock(b, n++, keys);
  return count;
}

void Login_ReadServerBlock(DefinitionBlock block, std::int32_t n, const ServerKeyNames& keys) {
  if (ServerEntry* e = Entry(n)) Cfg_ReadServerBlock(block, keys, e);
}

// g_serverId is left alone, so the chosen server's ID outlives the list.
void Login_FreeServerList() {
  g_entries.reset();
  g_count = 0;
  g_selected = -1;
}

ServerEntry* Login_GetServerEntries() { return g_entries.get(); }
std::int32_t Login_GetServerCount() { return g_entries ? g_count : 0; }
std::int32_t Login_GetSelectedServer() { return g_selected; }

// An index outside the list is still stored as the selection, but the chosen ID keeps its former
// value.
void Login_SetSelectedServer(std::int32_t n) {
  g_selected = n;
  if (const ServerEntry* e = Entry(n)) g_serverId = e->ID;
}

std::int32_t Login_GetServerId() { return g_serverId; }

void Login_SetServerId(std::int32_t id) { g_serverId = id; }

std::int32_t Login_ServerStatusCount(std::int32_t n) {
  const ServerEntry* e = Entry(n);
  return e ? LoadLe16(e->runtime + kStatusCountAt) : 0;
}

const std::uint8_t* Login_ServerStatusBytes(std::int32_t n) {
  const ServerEntry* e = Entry(n);
  return e ? e->runtime + kStatusBytesAt : nullptr;
}

std::uint32_t Login_ServerRoundTrip(std::int32_t n) {
  const ServerEntry* e = Entry(n);
  return e ? LoadLe32(e->runtime + kRoundTripAt) : 0;
}

bool Login_ServerProbed(std::int32_t n) {
  const ServerEntry* e = Entry(n);
  return e && e->runtime[kProbedAt] != 0;
}

std::int32_t Login_CanProbeServer(std::int32_t n) {
  const ServerEntry* e = Entry(n);
  return e && e->ServerID != 0 && e->ps_Ip[0] != 0 && e->ps_Port != 0 ? 1 : 0;
}

void Login_ProbeServer(std::int32_t n) {
  if (!Login_CanProbeServer(n)) return;
  ServerEntry* e = Entry(n);
  if (e->runtime[kProbedAt] != 0) return;
  World_StartServerProbe(e->ServerID, n, e->ps_Ip, e->ps_Port);
  e->runtime[kProbedAt] = 1;
}

std::int32_t Login_OnServerStatus(const std::uint8_t* status, std::int32_t length) {
  // Ten bytes is the fixed head: 2 skipped, 2 for the entry index, 4 for the sent tick and 2 for
  // the announced count.
  if (!status || length < 10) return 0;
  ByteReader r(status, static_cast<std::size_t>(length));
  r.Skip(2);
  const std::int32_t index = r.U16();
  const std::uint32_t sentTick = r.U32();
  const std::int32_t announced = r.U16();
  ServerEntry* e = Entry(index);
  if (!e) return 0;
  std::int32_t kept = announced;
  if (kept > kServerStatusBytes) kept = kServerStatusBytes;
  // With 14 bytes in all and 12 announced, the count is cut to 10 by the field size and then to
  // the 4 bytes that remain.
  if (kept > static_cast<std::int32_t>(r.remaining())) kept = static_cast<std::int32_t>(r.remaining());
  std::memset(e->runtime + kStatusBytesAt, 0, kServerStatusBytes);
  r.Bytes(e->runtime + kStatusBytesAt, static_cast<std::size_t>(kept));
  StoreLe16(e->runtime + kStatusCountAt, static_cast<std::uint16_t>(kept));
  // The subtraction is unsigned, so a tick counter that wraps on the way, from 0xFFFFFFF0 to 0x10,
  // still gives 32.
  StoreLe32(e->runtime + kRoundTripAt, Plat_GetTicks() - sentTick);
  return kept;
}

std::int32_t Login_ServerTipTextId(std::int32_t tip) {
  static constexpr std::int32_t kTips[] = {20834, 20835, 20836, 20963, 21032};
  return tip >= 1 && tip <= 5 ? kTips[tip - 1] : 0;
}

std::int32_t Login_PingGradeTextId(std::uint32_t roundTripMs) {
  if (roundTripMs < 300) return 20744;
  if (roundTripMs < 800) return 20745;
  if (roundTripMs < 2000) return 20746;
  return 20747;
}

const char* Login_LoadLightShape(std::int32_t value) {
  if (value >= 99) return "Shape\\Menu\\light06.SHP";
  if (value >= 75) return "Shape\\Menu\\light02.SHP";
  if (value >= 25) return "Shape\\Menu\\light04.SHP";
  return "Shape\\Menu\\light03.SHP";
}
