// The launcher's settings file.

#include <cstdlib>

#include "engine/platform/os/shared_file.h"
#include "launcher/launcher.h"

namespace {

// Turns the settings file's "key=value" lines into a LauncherSettings. Lnc_LoadSettings reads the
// file and hands its text to Lnc_ParseSettings, which starts from the defaults and overwrites a
// field only with a value that passes its checks. A bad line is skipped silently, and the last
// valid line for a key wins.
constexpr std::size_t kSettingsReadLimit = 64 * 1024;
constexpr std::size_t kMaxValue = 2048;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool Printable(std::string_view s) {
  // The cast keeps bytes from 0x80 up, as in non-ASCII text, from counting as negative and being
  // refused.
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

LauncherSettings Lnc_ParseSettings(std::string_view text) {
  LauncherSettings s;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // On a last line without a newline, end + 1 would wrap to 0 and the same line would be parsed
    // forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // Splits at the first "=", so "a=b=c" gives the value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (value.empty() || value.size() > kMaxValue || !Printable(value)) continue;
    if (key == "server_address") {
      if (value.size() <= 255) s.serverAddress = value;
    } else if (key == "server_port") {
      // Five digits at most keep atoi within int; 70000 gets this far and fails the range check.
      if (value.size() <= 5 && value.find_first_not_of("0123456789") == std::string_view::npos) {
        const int port = std::atoi(std::string(value).c_str());
        if (port >= 1 && port <= 65535) s.serverPort = port;
      }
    } else if (key == "web_page") {
      // Only web addresses go to the desktop's browser opener.
      if (StartsWith(value, "http://") || StartsWith(value, "https://")) s.webPage = value;
    } else if (key == "request_key") {
      if (value.size() <= 256) s.requestKey = value;
    }
  }
  return s;
}

LauncherSettings Lnc_LoadSettings(const std::string& dir) {
  std::string text;
  if (!os::ReadWholeFile(dir + "/" + kLauncherSettingsFile, kSettingsReadLimit, text)) return LauncherSettings{};
  return Lnc_ParseSettings(text);
}
