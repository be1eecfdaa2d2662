// The item-level records' file (see client_utils.h): [item] blocks with the level, face picture,
// experience and merge price of items that grow by merging (the soul cards).

#include "client/tables/client_utils.h"
#include "client/tables/table_read.h"

std::int32_t App_LoadItemLevels(const char* path) {
  if (path == nullptr) return 0;
  DefTextScope text(path);
  if (!text.ok()) return 0;
  std::int32_t read = 0;
  for (BlockRef block : text.Blocks("item")) {
    const std::int32_t code = block.Int("code", 0);
    if (code < 1 || code > 65535) continue;
    ItemLevelRecord r{.bigIcon = block.Int("big_icon", 0),
                      .level = block.Int("level", 0) & 0xFF,
                      .nextCode = block.Int("next_code", 0),
                      .nextExperience = block.Int("next_exp", 0),
                      .gold = block.Int("gold", 0),
                      .experience = block.Int("exp", 0)};
    App_AddItemLevel(code, r);
    ++read;
  }
  return read;
}
