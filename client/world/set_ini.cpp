// SET.INI's "setting" block as start-up reads it: the first block of that name, the first
// value of each key, every value through the record tables' value parser (so a plain number
// and a "#define" name both work). The file is read before any other definition text, so the
// whole store is released afterwards.

#include <string>

#include "client/tables/table_read.h"
#include "client/world/world.h"
#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"

namespace {

ClientSettings g_settings;

struct Key {
  const char* name;
  std::uint32_t bit;           // 0: no present bit
  std::int32_t ClientSettings::*field;  // null: the value is not stored
  bool bitOnlyWhenNonZero;
};

// Read in this order; Direct_Input only tells whether it is there and not 0.
constexpr Key kKeys[] = {
    {"Use_Full_Screen", set_ini::kFullScreen, &ClientSettings::fullScreen, false},
    {"Use_Sfx", set_ini::kSfx, &ClientSettings::sound, false},
    {"Use_DirectMedia", set_ini::kDirectMedia, &ClientSettings::directMedia, false},
    {"Use_Memory_Size", set_ini::kMemorySize, &ClientSettings::memorySize, false},
    {"Direct_Input", set_ini::kDirectInput, nullptr, true},
    {"Screen_Size", 0, &ClientSettings::screenSize, false},
};

}  // namespace

ClientSettings* World_ReadSetIni() {
  const std::string path = std::string(Plat_GetStartDir()) + "SET" + ".INI";
  g_settings = ClientSettings{0, 1, 1, 1, 1, 0, 0};
  if (!Plat_FileExists(path.c_str()) || Res_LoadText(path.c_str()) == 0) {
    Res_FreeTexts();
    return &g_settings;
  }
  // Nothing about this file is ever shown: an unparsable value just reads as 0.
  Tbl_SetProblemSink([](const TableProblem&) {});
  if (const DefinitionBlock block = Res_FindBlock("setting", 0)) {
    for (const Key& k : kKeys) {
      const char* value = Res_GetValue(k.name, 0, block);
      if (value == nullptr) continue;
      const std::int32_t n = Tbl_ParseValue(value, 0);
      if (k.field != nullptr) g_settings.*k.field = n;
      if (k.bit != 0 && (!k.bitOnlyWhenNonZero || n != 0)) g_settings.present |= k.bit;
    }
  }
  Tbl_SetProblemSink({});
  Res_FreeTexts();
  return &g_settings;
}
