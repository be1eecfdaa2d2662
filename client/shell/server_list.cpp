/*
 * Loads the list of login servers from a scrambled text file into one process-wide array. The file
 * is read whole, unscrambled in place and handed to the definition-text database; its SERVER
 * blocks are then copied into fixed-size entries and the database texts are freed. The old array
 * is dropped only once a new file has yielded blocks, and a pointer from Cfg_GetServerEntries must
 * not be kept across such a load.
 */
#include "client/shell/server_list.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"

namespace {

std::unique_ptr<ServerEntry[]> g_entries;
std::int32_t g_count = 0;

// server.ini is a short list; anything far larger is not a server list.
constexpr std::uint32_t kMaxFileSize = 4u * 1024 * 1024;

std::int32_t GetInt(const char* key, DefinitionBlock block) {
  std::int32_t value = 0;
  if (Res_GetNumber(key, 0, block, &value) == 0) return 0;
  return value;
}

// The field starts empty in case the lookup writes nothing, and its last byte is forced to zero so
// that a value filling the whole field still ends.
void GetText(const char* key, DefinitionBlock block, char* field, std::size_t size) {
  field[0] = '\0';
  Res_GetValue(key, 0, block, field, size);
  field[size - 1] = '\0';
}

bool ReadWhole(const char* path, std::vector<char>* out) {
  if (path == nullptr || path[0] == '\0') return false;
  PlatHandle h = Plat_CreateFile(path, 0);
  if (h == kPlatInvalidHandle) return false;
  const std::uint32_t size = Plat_GetFileSize(h);
  bool ok = size != 0xFFFFFFFFu && size <= kMaxFileSize;
  if (ok) {
    // Two zero bytes follow the text: a 100-byte file gives a 102-byte buffer, of which
    // Cfg_OpenServerText unscrambles 100 and adds all 102.
    out->assign(size + 2, '\0');
    ok = size == 0 || Plat_ReadFile(h, out->data(), size) == static_cast<std::int32_t>(size);
  }
  Plat_CloseFile(h);
  return ok;
}

// The definition-text database keeps its own copy of the text.
std::int32_t Load(const char* path) {
  if (!Cfg_OpenServerText(path, false)) return 0;
  const std::int32_t count = Res_CountBlocks("SERVER", 0);
  if (count <= 0) {
    Res_FreeTexts();
    return 0;
  }
  g_entries.reset();
  g_count = 0;
  std::unique_ptr<ServerEntry[]> entries(new (std::nothrow) ServerEntry[count]);
  if (!entries) {
    Res_FreeTexts();
    return 0;
  }
  // Cfg_ReadServerBlock does not touch the runtime bytes, so this clearing is what makes them
  // zero.
  std::memset(entries.get(), 0, sizeof(ServerEntry) * static_cast<std::size_t>(count));
  std::int32_t filled = 0;
  const ServerKeyNames keys;
  for (DefinitionBlock b = Res_FindBlock("SERVER", 0); b != 0 && filled < count; b = Res_NextBlock("SERVER", b))
    Cfg_ReadServerBlock(b, keys, &entries[filled++]);
  Res_FreeTexts();
  g_entries = std::move(entries);
  g_count = count;
  return filled;
}

}  // namespace

bool Cfg_OpenServerText(const char* path, bool refuseEmpty) {
  std::vector<char> buffer;
  if (!ReadWhole(path, &buffer)) return false;
  const std::uint32_t size = static_cast<std::uint32_t>(buffer.size() - 2);
  if (refuseEmpty && size == 0) return false;
  World_ScrambleServerList(buffer.data(), size);
  if (Res_AddText(buffer.data(), static_cast<std::int32_t>(buffer.size())) == 0) {
    Res_FreeTexts();
    return false;
  }
  return true;
}

void Cfg_ReadServerBlock(DefinitionBlock b, const ServerKeyNames& keys, ServerEntry* e) {
  GetText(keys.name, b, e->Name, sizeof e->Name);
  GetText(keys.ip, b, e->Ip, sizeof e->Ip);
  e->Port = GetInt(keys.port, b);
  e->ID = GetInt(keys.id, b);
  e->ServerID = GetInt(keys.serverId, b);
  GetText(keys.psIp, b, e->ps_Ip, sizeof e->ps_Ip);
  e->ps_Port = GetInt(keys.psPort, b);
  e->Tip = GetInt(keys.tip, b);
}

std::int32_t Cfg_LoadServerList(const char* path) {
  // Load can fail before it reaches the old count, so the count is cleared here.
  if (Load(path) == 0) g_count = 0;
  return g_count;
}

std::int32_t Cfg_LoadServerListFixed(const char* path) { return Load(path); }

ServerEntry* Cfg_GetServerEntries() { return g_entries.get(); }
std::int32_t Cfg_GetServerCount() { return g_count; }
