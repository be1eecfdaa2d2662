// Parses arbitrary bytes as a definition text and reads back every block, key and number.
#include <cstdint>
#include <cstring>

#include "engine/resource/deftext.h"

// Adds the input as a text, walks it by handle from block to block and key to key, and passes the
// names and values it finds back into the lookups. The texts are freed at the end, so the next
// input starts without them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  Res_SetIncludeDir("");
  Res_AddText(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  char name[64];
  char value[64];
  std::int32_t number = 0;
  int visited = 0;
  // Handle 0 ends either walk. Blocks and keys share one count, so 10000 steps bound both loops
  // together.
  for (DefinitionBlock b = 1; b != 0 && visited < 10000; b = Res_NextBlockName(b, name, sizeof name)) {
    ++visited;
    const char* blockName = Res_GetBlockName(b);
    if (blockName == nullptr) break;
    Res_CountKeys(nullptr, b);
    Res_CountBlocks(blockName, b);
    Res_NextBlock(blockName, b);
    for (DefinitionBlock k = Res_NextKey(b, name, sizeof name, value, sizeof value); k != 0 && visited < 10000;
         k = Res_NextKey(k, name, sizeof name, value, sizeof value)) {
      ++visited;
      Res_GetNumber(name, 1, b, &number);
      Res_EvalNumber(value, &number);
      Res_GetValue(name, 2, b, value, sizeof value);
    }
  }
  Res_FindBlock("item", 2);
  Res_FreeTexts();
  return 0;
}
