// SET.INI's "setting" block as start-up reads it.

#include <cstring>
#include <string>
#include <vector>

#include "client/world/world.h"
#include "engine/platform/platform.h"

namespace {

ClientSettings g_settings;

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool SameNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Reads the key lines of every "setting" block: "[name]" starts a block, ";" and "//"
// start comments, a key and its value are joined by blanks and/or "=".
void ReadSettings(const std::string& text) {
  bool inSetting = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    std::size_t cr = line.find('\r');
    if (cr != std::string::npos) line.resize(cr);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == ';' || line.compare(i, 2, "//") == 0) continue;
    if (line[i] == '[') {
      std::size_t end = line.find_first_of("]=;", i + 1);
      inSetting = SameNoCase(line.substr(i + 1, (end == std::string::npos ? line.size() : end) - i - 1), "setting");
      continue;
    }
    if (!inSetting) continue;
    std::size_t keyEnd = line.find_first_of(" \t=;", i);
    if (keyEnd == std::string::npos) keyEnd = line.size();
    std::string key = line.substr(i, keyEnd - i);
    std::size_t v = keyEnd;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t' || line[v] == '=')) ++v;
    std::size_t valueEnd = line.find(';', v);
    std::size_t slashes = line.find("//", v + 1);
    if (slashes != std::string::npos && line[slashes - 1] != ':' && slashes < valueEnd) valueEnd = slashes;
    std::string value = Trim(line.substr(v, (valueEnd == std::string::npos ? line.size() : valueEnd) - v));
    std::int32_t n = 0;
    if (value.empty() || !Plat_ParseInteger(value.c_str(), &n)) continue;
    if (SameNoCase(key, "Use_Full_Screen")) {
      g_settings.fullScreen = n;
      g_settings.present |= set_ini::kFullScreen;
    } else if (SameNoCase(key, "Use_Sfx")) {
      g_settings.sound = n;
      g_settings.present |= set_ini::kSfx;
    } else if (SameNoCase(key, "Use_DirectMedia")) {
      g_settings.directMedia = n;
      g_settings.present |= set_ini::kDirectMedia;
    } else if (SameNoCase(key, "Use_Memory_Size")) {
      g_settings.memorySize = n;
      g_settings.present |= set_ini::kMemorySize;
    } else if (SameNoCase(key, "Direct_Input")) {
      if (n != 0) g_settings.present |= set_ini::kDirectInput;
    } else if (SameNoCase(key, "Screen_Size")) {
      g_settings.screenSize = n;
    }
  }
}

}  // namespace

ClientSettings* World_ReadSetIni() {
  g_settings = ClientSettings{0, 1, 1, 1, 1, 0, 0};
  std::string path = std::string(Plat_GetStartDir()) + "SET.INI";
  PlatHandle h = Plat_CreateFile(path.c_str(), 0);
  if (h == kPlatInvalidHandle) return &g_settings;
  std::uint32_t size = Plat_GetFileSize(h);
  if (size != 0xFFFFFFFFu && size <= 1024 * 1024) {
    std::string text(size, '\0');
    std::int32_t n = Plat_ReadFile(h, text.data(), size);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    ReadSettings(text);
  }
  Plat_CloseFile(h);
  return &g_settings;
}
