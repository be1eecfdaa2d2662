#pragma once
// server.ini: the login servers the player chooses from. The file is scrambled as a whole;
// unscrambled it is a definition text with one block "SERVER" per server, in display order.

#include <cstddef>
#include <cstdint>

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

// Reads the file into the process-wide entry array (replacing it); the number of entries,
// 0 for an empty or missing path, an unreadable file or a file without "SERVER" blocks.
std::int32_t Cfg_LoadServerList(const char* path);
// The second reader form: the same result, counting the entries it filled.
std::int32_t Cfg_LoadServerListFixed(const char* path);
ServerEntry* Cfg_GetServerEntries();
std::int32_t Cfg_GetServerCount();

// XOR with the five-byte server-list key repeated from the buffer's first byte; applying it
// twice gives the first form back.
void World_ScrambleServerList(void* buffer, std::uint32_t length);
