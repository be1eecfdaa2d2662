// Reads arbitrary bytes as the launcher's outside input: its settings file, an account server
// reply, and an update archive unpacked into a scratch folder (nothing may land outside it, and
// every name the archive control accepts stays below the folder).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "companion/rt/headless/headless.h"
#include "companion/rt/zip.h"
#include "launcher/launcher.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  Scratch() {
    char name[] = "/tmp/qv-launcher-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    root = name;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const LauncherSettings s = Lnc_ParseSettings(bytes);
  if (s.serverPort < 1 || s.serverPort > 65535) __builtin_trap();
  if (s.webPage.rfind("http://", 0) != 0 && s.webPage.rfind("https://", 0) != 0) __builtin_trap();

  const std::optional<std::string> path = crt::SafeEntryPath(bytes.substr(0, 300));
  // "..name" is an ordinary name; only a whole ".." part climbs out of the folder.
  if (path) {
    const std::string wrapped = "/" + *path + "/";
    if (path->empty() || path->front() == '/' || wrapped.find("/../") != std::string::npos ||
        wrapped.find("/./") != std::string::npos)
      __builtin_trap();
  }

  static crt::headless::HeadlessBackend backend;
  static std::unique_ptr<crt::Form> form = backend.MakeForm(Lnc_LauncherWindowLayout());
  static Launcher launcher(backend, *form, "/nonexistent", LauncherSettings{});
  Lnc_AccountServer_DataArrived(launcher, bytes);
  Lnc_Rc4Crypt(bytes, "57wuzelori57");

  static Scratch scratch;
  const fs::path game = scratch.root / "game";
  std::error_code ec;
  fs::remove_all(game, ec);
  fs::create_directories(game);
  const fs::path archive = scratch.root / "gx.zip";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  crt::UnpackLimits limits;
  limits.maxEntries = 64;
  limits.maxEntryBytes = 1 << 20;
  limits.maxTotalBytes = 4 << 20;
  crt::UnpackArchive(archive.string(), game.string(), limits);
  for (const auto& e : fs::directory_iterator(scratch.root))
    if (e.path() != game && e.path() != archive) __builtin_trap();
  return 0;
}
