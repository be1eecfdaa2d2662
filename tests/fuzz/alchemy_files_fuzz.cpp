// Reads arbitrary bytes as Data\Alchemy.txt and as Data\Alchemy_Option.txt, then walks every
// class, type and recipe and every section's table: nothing may read past the text, overfill a
// section's 16 x 40 table or give a recipe more than six materials.
#include <cstdint>
#include <string>

#include "client/forms/alchemy_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  std::string tables(reinterpret_cast<const char*>(data), size);
  std::string option = tables;
  Alchemy_ResetTables();
  Alchemy_ReadTablesText(tables.data());
  Alchemy_ReadOptionText(option.data());
  for (std::int32_t mode = 0; mode < kAlchemySections; ++mode)
    if (Alchemy_GetSection(mode).rowCount > kAlchemyRows) __builtin_trap();
  AlchemyClassEntry classes[64];
  const std::int32_t n = Alchemy_GetClassNames(classes, 64);
  for (std::int32_t c = 0; c < n; ++c) {
    AlchemyTypeEntry types[kAlchemyTypesPerClass];
    const std::int32_t m = Alchemy_GetTypeNames(classes[c].key, types, kAlchemyTypesPerClass);
    for (std::int32_t t = 0; t < m; ++t)
      for (const AlchemyRecipe& r : *types[t].recipes)
        if (r.entry == 0 || r.productCode == 0 || r.materials[0][0] == 0 || r.name[sizeof r.name - 1] != '\0')
          __builtin_trap();
  }
  Alchemy_ResetTables();
  return 0;
}
