#include "client/shell/client_utils.h"

#include <cstring>

void Text_SanitizeFileName(char* text) {
  if (!text) return;
  // "." and ".." name folders, and hidden files begin with a dot: none may come from a name.
  if (text[0] == '.') text[0] = '_';
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (*p >= 0x81 && *p <= 0xFE) {
      if (p[1] == 0) break;  // a lone lead byte at the end is left as it is
      ++p;                   // the trail byte of a Big5 pair may be any value, even "\" or "|"
      continue;
    }
    if (std::strchr("@?/:*\"<>|\\", *p)) *p = '_';
  }
}
