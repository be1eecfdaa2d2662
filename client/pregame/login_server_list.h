#pragma once
// The login window's own copy of server.ini: its entries with their probe status (load bytes
// and round-trip time), the probe started once per entry, the hover tips, and the grades the
// ping frame and the load lights show.
//
// One list for the whole process, owned by the login window: read when it opens, freed when
// it closes. Main thread only.

#include <cstdint>

#include "client/shell/server_list.h"

// The run-time fields kept in each entry's last 17 bytes.
inline constexpr int kServerStatusBytes = 10;

// Loads `path` with block "SERVER" and the usual keys; 0 for a null or empty path.
std::int32_t Login_LoadServerIni(const char* path);
// Reads, unscrambles and parses the file; the number of entries, 0 on any failure (an empty
// file, a short read, a text that does not parse), leaving the previous entries untouched.
std::int32_t Login_LoadServerFile(const char* path, const char* blockName, const ServerKeyNames& keys);
// Reads the blocks of the loaded text into a fresh zeroed array (when there is at least one).
std::int32_t Login_ReadServerBlocks(const char* blockName, const ServerKeyNames& keys);
void Login_ReadServerBlock(DefinitionBlock block, std::int32_t n, const ServerKeyNames& keys);
void Login_FreeServerList();

ServerEntry* Login_GetServerEntries();
std::int32_t Login_GetServerCount();
// The window's selected entry (-1 none) and the chosen server's ID (the entry's `ID`).
std::int32_t Login_GetSelectedServer();
void Login_SetSelectedServer(std::int32_t n);
std::int32_t Login_GetServerId();
// Sets the chosen server's ID directly (the component login, which chooses from the shell's list).
void Login_SetServerId(std::int32_t id);

// Run-time fields of entry n (0 when out of range).
std::int32_t Login_ServerStatusCount(std::int32_t n);
const std::uint8_t* Login_ServerStatusBytes(std::int32_t n);
std::uint32_t Login_ServerRoundTrip(std::int32_t n);
bool Login_ServerProbed(std::int32_t n);

// 1 when entry n exists and has a ServerID, a ps_Ip and a ps_Port.
std::int32_t Login_CanProbeServer(std::int32_t n);
// Starts the status probe of entry n once per loaded list.
void Login_ProbeServer(std::int32_t n);
// Stores a status reply (message 8) into the entry it names; the number of status bytes kept.
// Only bytes inside the payload are read, and the count kept never exceeds the bytes kept.
std::int32_t Login_OnServerStatus(const std::uint8_t* status, std::int32_t length);

// The hover text of a Tip tag (1..5), 0 for none.
std::int32_t Login_ServerTipTextId(std::int32_t tip);
// The grade text of a round-trip time in milliseconds.
std::int32_t Login_PingGradeTextId(std::uint32_t roundTripMs);
// The load light of a load value: "Shape\Menu\light06.SHP" for 99 and above, light02 for
// 75..98, light04 for 25..74, light03 below.
const char* Login_LoadLightShape(std::int32_t value);
