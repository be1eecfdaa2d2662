/*
 * Walks the parser's shared definition database block by block, and key by key within each block,
 * appending one line per node to a string.
 */
#include "tools/deftext/deftext_dump.h"

#include "engine/resource/deftext.h"

namespace deftext {

namespace {

void DumpNode(DefinitionBlock node, std::string& out) {
  if (Res_IsBlockNode(node)) {
    out += '[';
    out += Res_GetBlockName(node);
    out += "]\n";
  } else {
    out += Res_GetBlockName(node);
    out += '=';
    out += Res_GetNodeValue(node);
    out += '\n';
  }
}

// The node and the keys chained behind it.
void DumpChain(DefinitionBlock node, std::string& out) {
  DumpNode(node, out);
  // These buffers only satisfy the call and are never read; DumpNode takes the full text from the
  // node.
  char name[8];
  char value[8];
  for (DefinitionBlock k = Res_NextKey(node, name, sizeof name, value, sizeof value); k != 0;
       k = Res_NextKey(k, name, sizeof name, value, sizeof value)) {
    DumpNode(k, out);
  }
}

}  // namespace

std::string DumpDatabase() {
  std::string out;
  // The walk starts at node 1; if that has no name, the dump is empty.
  if (Res_GetBlockName(1) == nullptr) return out;
  char name[8];
  for (DefinitionBlock block = 1; block != 0; block = Res_NextBlockName(block, name, sizeof name)) {
    DumpChain(block, out);
  }
  return out;
}

std::string DumpText(const std::string& text) {
  // Drops definitions loaded earlier, which would otherwise mix into this dump.
  Res_FreeTexts();
  Res_AddText(text.data(), static_cast<std::int32_t>(text.size()));
  std::string out = DumpDatabase();
  Res_FreeTexts();
  return out;
}

}  // namespace deftext
