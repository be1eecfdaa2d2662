// serverlist OUT NAME,IP,PORT[,ID,SERVERID,PS_IP,PS_PORT,TIP] ...   writes a scrambled server.ini
// serverlist --unscramble IN                                        prints the plain text

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/serverlist/serverlist_tool.h"

namespace {

// Splits on commas and fills the entry in field order; fields left out at the end keep the Entry's
// defaults. To give a later field, the earlier ones must be present, since an empty number makes
// stoll throw. On false the entry may be partly filled and should be dropped.
bool ParseEntry(const std::string& text, serverlist::Entry* e) {
  std::vector<std::string> f;
  std::stringstream ss(text);
  for (std::string part; std::getline(ss, part, ',');) f.push_back(part);
  if (f.size() < 3 || f.size() > 8) return false;
  try {
    e->name = f[0];
    e->ip = f[1];
    e->port = std::stoll(f[2]);
    if (f.size() > 3) e->id = std::stoll(f[3]);
    if (f.size() > 4) e->serverId = std::stoll(f[4]);
    if (f.size() > 5) e->psIp = f[5];
    if (f.size() > 6) e->psPort = std::stoll(f[6]);
    if (f.size() > 7) e->tip = std::stoll(f[7]);
  } catch (...) {
    return false;
  }
  return true;
}

int Usage(std::FILE* to, int status) {
  std::fprintf(to, "usage: serverlist OUT NAME,IP,PORT[,ID,SERVERID,PS_IP,PS_PORT,TIP] ...\n"
                   "       serverlist --unscramble IN\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(stdout, 0);
  if (argc == 3 && std::string(argv[1]) == "--unscramble") {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "serverlist: cannot open %s\n", argv[2]);
      return 1;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Scramble is used for reading as well, which relies on the transform being its own inverse.
    std::cout << serverlist::Scramble(bytes);
    return 0;
  }
  if (argc < 3) return Usage(stderr, 2);
  std::vector<serverlist::Entry> entries;
  // All entries are parsed before anything is written, so a bad one leaves the output file
  // untouched. Bad arguments exit with 2, file errors with 1.
  for (int i = 2; i < argc; ++i) {
    serverlist::Entry e;
    if (!ParseEntry(argv[i], &e)) {
      std::fprintf(stderr, "serverlist: bad entry '%s'\n", argv[i]);
      return 2;
    }
    entries.push_back(e);
  }
  if (!serverlist::WriteFile(argv[1], entries)) {
    std::fprintf(stderr, "serverlist: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
