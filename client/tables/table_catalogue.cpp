// The declared tables by name (see table_catalogue.h).

#include "client/tables/table_catalogue.h"

#include <cstring>

#include <strings.h>

#include <map>

#include "client/tables/character_records.h"
#include "client/tables/effect_block.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/npc_talk_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/table_read.h"

namespace {

std::int32_t LoadStage(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearStageTable();
  Tbl_LoadStageTable(files[0].c_str());
  return Tbl_IsStageTableLoaded() ? Tbl_GetStageCount() : -1;
}
std::int32_t StageCapacity() { return kStageMaxCode + 1; }

// Items: the first file rebuilds the table (it needs its [ini] block), the later ones extend it.
std::int32_t LoadItems(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearItemTable();
  Tbl_LoadItemTable(files[0].c_str());
  if (!Tbl_IsItemTableLoaded()) return -1;
  for (std::size_t i = 1; i < files.size(); ++i) Tbl_AddItemTable(files[i].c_str());
  return Tbl_GetItemCount();
}
std::int32_t ItemCapacity() { return kItemMaxCode + 1; }

std::int32_t LoadMagic(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearMagicTable();
  Tbl_LoadMagicTable(files[0].c_str());
  if (!Tbl_IsMagicTableLoaded()) return -1;
  for (std::size_t i = 1; i < files.size(); ++i) Tbl_AddMagicTable(files[i].c_str());
  return Tbl_GetMagicCount();
}
std::int32_t MagicCapacity() { return kMagicMaxCode + 1; }

// The character table of the first file (PLAYERS.TXT, or its classic copy by name).
std::int32_t LoadCharacters(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearCharacterTable();
  {
    DefTextScope probe(files[0].c_str());
    if (!probe.ok()) return -1;
  }
  Tbl_LoadCharacterTable(files[0].c_str());
  return Tbl_GetCharacterCount();
}
std::int32_t CharacterCapacity() { return kCharacterMaxCode + 1; }

// Effect blocks by code of the blocks of any file: `effect` blocks, else `item`, `magic` or
// `character` blocks, whichever the first file holds first.
std::map<std::int32_t, EffectBlock>& Effects() {
  static std::map<std::int32_t, EffectBlock> effects;
  return effects;
}
std::int32_t LoadEffects(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Effects().clear();
  for (std::size_t f = 0; f < files.size(); ++f) {
    DefTextScope text(files[f].c_str());
    if (!text.ok()) {
      if (f == 0) return -1;
      continue;
    }
    for (const char* name : {"effect", "item", "magic", "character"}) {
      if (!text.First(name)) continue;
      for (BlockRef block : text.Blocks(name)) {
        const std::int32_t code = block.Int("code", 0);
        if (code <= 0 || code > kItemMaxCode) continue;
        EffectBlock& e = Effects()[code];
        Tbl_ParseEffectBlock(&e, block);
        Tbl_ParseEffectBlock2(&e, block);
      }
      break;
    }
  }
  return static_cast<std::int32_t>(Effects().size());
}
std::int32_t EffectCapacity() { return kItemMaxCode + 1; }
std::string DescribeEffect(std::int32_t code) {
  const auto it = Effects().find(code);
  return it == Effects().end() ? std::string() : Tbl_DescribeEffectBlock(it->second);
}

// The NPC talk table: with two files or more the first is the script-function table the script
// calls are checked against, the next the talk table and the later ones its extension files.
std::int32_t LoadNpcTalk(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearNpcTalkTables();
  std::size_t first = 0;
  if (files.size() >= 2) Tbl_LoadScriptFuncTable(files[first++].c_str());
  {
    DefTextScope probe(files[first].c_str());
    if (!probe.ok()) return -1;
  }
  Tbl_LoadNpcTalkTable(files[first].c_str());
  for (std::size_t i = first + 1; i < files.size(); ++i) Tbl_AddNpcTalkTable(files[i].c_str());
  std::int32_t n = 0;
  for (std::int32_t code = 1; code <= Tbl_GetNpcTalkCount(); ++code) n += Tbl_GetNpcTalkRecord(code) ? 1 : 0;
  return n;
}
std::int32_t NpcTalkCapacity() { return Tbl_GetNpcTalkCount() + 1; }

// Rows are added as the tables land.
const TableCatalogueEntry kTables[] = {
    {"stage", LoadStage, StageCapacity, Tbl_DescribeStageRecord},
    {"item", LoadItems, ItemCapacity, Tbl_DescribeItemRecord},
    {"magic", LoadMagic, MagicCapacity, Tbl_DescribeMagicRecord},
    {"character", LoadCharacters, CharacterCapacity, Tbl_DescribeCharacterRecord},
    {"effect", LoadEffects, EffectCapacity, DescribeEffect},
    {"npc_talk", LoadNpcTalk, NpcTalkCapacity, Tbl_DescribeNpcTalkRecord},
    {nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

std::span<const TableCatalogueEntry> Tbl_GetTableCatalogue() {
  return std::span<const TableCatalogueEntry>(kTables, sizeof kTables / sizeof kTables[0] - 1);
}

const TableCatalogueEntry* Tbl_FindCatalogueTable(const char* name) {
  if (name == nullptr) return nullptr;
  for (const TableCatalogueEntry& e : Tbl_GetTableCatalogue())
    if (strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}
