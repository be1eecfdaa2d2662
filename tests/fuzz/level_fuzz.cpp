// Loads arbitrary bytes as a level's tile set, world map and events file, then walks the
// events, queues the camera view and renders the tile map of whatever loaded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"

namespace {

// A directory of its own keeps the path resolver's directory scans short.
std::string Path(const char* name) {
  static const std::string dir = [] {
    std::string d = "/tmp/qv_level_fuzz_" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d + "/";
  }();
  return dir + name;
}

bool Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void Visit(int32_t, int32_t, int32_t, int32_t, const LevelEvent* e) {
  if (e) {
    volatile uint8_t sink = e->data[191];
    (void)sink;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static bool started = [] {
    Gfx_InitDrawList(0, 1 << 20);
    Gfx_SetDrawListScreenSize(320, 200);
    return true;
  }();
  (void)started;
  // The same bytes behind each magic, so every loader sees deep inputs and the tiles and the
  // map can meet.
  static const char* const kMagic[] = {"ICON", "WORL", "EVEF"};
  std::string paths[3];
  for (int k = 0; k < 3; ++k) {
    std::vector<std::uint8_t> file(data, data + size);
    for (int i = 0; i < 4 && i < int(file.size()); ++i) file[i] = std::uint8_t(kMagic[k][i]);
    paths[k] = Path(kMagic[k]);
    if (!Write(paths[k], file.data(), file.size())) return 0;
  }
  Gfx_LoadTileSet(paths[0].c_str(), size & 1, 64);
  Gfx_LoadWorldMap(paths[1].c_str());
  Res_LoadLevelEvents(paths[2].c_str());
  Res_ForEachLevelEvent(0x7FFFFFFF, Visit);
  Gfx_SetCamera(40, 40);
  Gfx_ResetDrawList();
  Gfx_DrawTiles(4, 4, 0, 0, 0);
  static std::vector<std::uint16_t> map(512 * 512);  // 4 x 4 cells of at most 1024 / 8 pixels
  Gfx_RenderTileMap(map.data(), 512, 0, 0, 4, 4, 3);
  Gfx_GetCellAt(33, 33);
  Gfx_FreeLevel();
  for (const std::string& p : paths) std::remove(p.c_str());
  return 0;
}
