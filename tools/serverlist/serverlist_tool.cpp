/*
 * Turns server entries into the bytes of a server.ini file and writes them out. Each entry becomes
 * a block of key lines, the whole text is XORed with a repeating key, and the result goes to disk
 * in one write.
 */
#include "tools/serverlist/serverlist_tool.h"

#include <fstream>

#include "engine/platform/format_keys.h"

namespace serverlist {

std::string PlainText(const std::vector<Entry>& entries) {
  std::string out;
  // Leaves out a line for any negative value, not just -1; 0 is still written.
  auto number = [&out](const char* key, std::int64_t v) {
    if (v >= 0) out += std::string(key) + " = " + std::to_string(v) + "\r\n";
  };
  for (const Entry& e : entries) {
    out += "[SERVER]\r\n";
    if (e.withName) out += "Name = " + e.name + "\r\n";
    if (e.withIp) out += "Ip = " + e.ip + "\r\n";
    number("Port", e.port);
    number("ID", e.id);
    number("ServerID", e.serverId);
    if (e.withPsIp) out += "ps_Ip = " + e.psIp + "\r\n";
    number("ps_Port", e.psPort);
    number("Tip", e.tip);
  }
  return out;
}

std::string Scramble(std::string bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The position counts through the whole text, not per block, so byte 7 uses key element 2.
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ qv::keys::kServerListKey[i % 5]);
  }
  return bytes;
}

std::string FileBytes(const std::vector<Entry>& entries) { return Scramble(PlainText(entries)); }

bool WriteFile(const std::string& path, const std::vector<Entry>& entries) {
  // Binary mode keeps the scrambled bytes free of line-end translation.
  std::ofstream f(path, std::ios::binary);
  const std::string bytes = FileBytes(entries);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace serverlist
