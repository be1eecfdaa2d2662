#pragma once
// server.ini: the login servers the player chooses from. The file is scrambled as a whole;
// unscrambled it is a definition text with one block "SERVER" per server, in display order.

#include <cstddef>
#include <cstdint>

#include "engine/resource/deftext.h"

#pragma pack(push, 1)
struct ServerEntry {
  char Name[32];
  char Ip[20];
  std::int32_t Port;
  std::int32_t ID;
  std::int32_t Tip;
  std::int32_t ServerID;
  char ps_Ip[20];
  std::int32_t ps_Port;
  std::uint8_t runtime[17];  // status text and ping of the login screens; zero when read
};
#pragma pack(pop)
static_assert(sizeof(ServerEntry) == 109);
static_assert(offsetof(ServerEntry, Ip) == 32);
static_assert(offsetof(ServerEntry, Port) == 52);
static_assert(offsetof(ServerEntry, ServerID) == 64);
static_assert(offsetof(ServerEntry, ps_Ip) == 68);
static_assert(offsetof(ServerEntry, ps_Port) == 88);
static_assert(offsetof(ServerEntry, runtime) == 92);

// The key names of one server block; the shell's reader and the login screen's own reader
// both read blocks through these.
struct ServerKeyNames {
  const char* name = "Name";
  const char* ip = "Ip";
  const char* port = "Port";
  const char* id = "ID";
  const char* serverId = "ServerID";
  const char* psIp = "ps_Ip";
  const char* psPort = "ps_Port";
  const char* tip = "Tip";
};

// Reads `path` whole (at most 4 MB), unscrambles it and adds it to the definition-text
// database, which the caller frees with Res_FreeTexts. False, with nothing added, for a
// missing or empty path, an unreadable file, or (with `refuseEmpty`) an empty file.
bool Cfg_OpenServerText(const char* path, bool refuseEmpty);
// Fills one entry from a block: texts cut to their fields, numbers 0 when missing or bad.
// The run-time bytes are left as they are.
void Cfg_ReadServerBlock(DefinitionBlock block, const ServerKeyNames& keys, ServerEntry* entry);

// Reads the file into the process-wide entry array (replacing it); the number of entries,
// 0 for an empty or missing path, an unreadable file or a file without "SERVER" blocks.
std::int32_t Cfg_LoadServerList(const char* path);
// The second reader form: the same result, counting the entries it filled.
std::int32_t Cfg_LoadServerListFixed(const char* path);
ServerEntry* Cfg_GetServerEntries();
std::int32_t Cfg_GetServerCount();

// XOR with the five-byte server-list key repeated from the buffer's first byte; applying it
// twice gives the first form back.
std::int32_t World_ScrambleServerList(void* buffer, std::uint32_t length);
