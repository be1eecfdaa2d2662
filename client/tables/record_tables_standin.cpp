// Least forms of the record-table loaders the boot calls, until the game data tables land: each
// reads nothing and leaves its table empty, as a missing file does. Weak, so the real loaders
// replace them at link time.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/shell/boot_services.h"
#include "engine/resource/deftext.h"

#define QV_STANDIN __attribute__((weak))
#define QV_EMPTY_LOADER(name) \
  QV_STANDIN void name(const char* path) { (void)path; }


QV_STANDIN void Tbl_BindFloorAnimations() {}
QV_STANDIN void Tbl_ClearTextRecords() {}


// Batched with other files (unity build), the helper macros must not reach them.
#undef QV_STANDIN
#undef QV_EMPTY_LOADER
