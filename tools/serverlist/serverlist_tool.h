#pragma once
// Makes server.ini files: one "SERVER" block per entry, scrambled with the server-list key.

#include <cstdint>
#include <string>
#include <vector>

namespace serverlist {

// Keys left out of the file when their optional is unset, so tests can write partial blocks.
struct Entry {
  std::string name, ip, psIp;
  std::int64_t port = -1, id = -1, serverId = -1, psPort = -1, tip = -1;  // -1: key left out
  bool withName = true, withIp = true, withPsIp = true;
};

// The plain definition text of the entries.
std::string PlainText(const std::vector<Entry>& entries);
// XOR with the five-byte key repeated from the first byte (its own inverse).
std::string Scramble(std::string bytes);
// PlainText then Scramble: the bytes of a server.ini file.
std::string FileBytes(const std::vector<Entry>& entries);
bool WriteFile(const std::string& path, const std::vector<Entry>& entries);

}  // namespace serverlist
