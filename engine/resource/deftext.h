#pragma once
// Definition texts: plain 8-bit texts of named blocks in square brackets and key/value lines,
// loaded into one in-memory database. Loaders load files (Res_LoadText), walk blocks by name,
// read key values and free the database when done. Defines come only from "#include" files and
// give names to numbers.
//
// Syntax, token by token (bytes, no double-byte awareness; tab counts as a blank):
//   ";" or "//"          comment to the end of the line
//   "[name]"             block; the name runs to "]", "=", ";", "//", CR or LF, blanks kept
//   "#define key value"  in a loaded text an ordinary key line; in an included file a define
//   "#word value"        a key line named "word"; "#include file" also loads the file's defines
//   "key = value"        the key runs to a blank, "=", ";", "//", CR or LF; any mix of blanks
//                        and "=" separates it from the value; the value runs to ";", CR, LF or
//                        a "//" not preceded by ":" (never its own first character), trailing
//                        blanks cut.
// Names compare case-insensitively (ASCII letters) everywhere.

#include <cstddef>
#include <cstdint>

// Handle of a block node (its byte position in the node table + 1); 0 is none.
using DefinitionBlock = std::int32_t;

// 1 loaded (also an empty file), 0 when the file cannot be opened or read, or memory runs out.
std::int32_t Res_LoadText(const char* fileName);
// Parses a text held in memory (includes are looked up beside the file loaded last).
std::int32_t Res_AddText(const char* text, std::int32_t length);
void Res_FreeTexts();
void Res_SaveTexts();
void Res_RestoreTexts();
std::int32_t Res_SetIncludeDir(const char* directory);
// 0: ";" ends a value (the client's mode); 1: ";" belongs to the value.
void Res_SetValueMode(std::int32_t mode);

DefinitionBlock Res_FindBlock(const char* blockName, std::int32_t n);
DefinitionBlock Res_NextBlock(const char* blockName, DefinitionBlock block);
std::int32_t Res_CountBlocks(const char* blockName, DefinitionBlock block);
std::int32_t Res_CountKeys(const char* keyName, DefinitionBlock block);

// The value text of the n-th key of that name in the block (null name: the n-th key of any
// name); null when missing or the handle is 0. The pointer stays valid until the next load,
// add or free. The copying forms never write more than the buffer's size (a longer value is
// cut, never in the middle of a double-byte character).
const char* Res_GetValue(const char* keyName, std::int32_t n, DefinitionBlock block);
const char* Res_GetValue(const char* keyName, std::int32_t n, DefinitionBlock block, char* buffer,
                         std::size_t bufferSize);
inline const char* Res_GetValue(const char* keyName, std::int32_t n, DefinitionBlock block, std::nullptr_t) {
  return Res_GetValue(keyName, n, block);
}
template <std::size_t N>
const char* Res_GetValue(const char* keyName, std::int32_t n, DefinitionBlock block, char (&buffer)[N]) {
  return Res_GetValue(keyName, n, block, buffer, N);
}

std::int32_t Res_GetNumber(const char* keyName, std::int32_t n, DefinitionBlock block, std::int32_t* out);
std::int32_t Res_EvalNumber(const char* text, std::int32_t* out);
std::int32_t Res_ParseNumber(const char* text, std::int32_t* out);
std::int32_t Res_LookupDefine(char* buffer, std::size_t bufferSize, const char* name);
template <std::size_t N>
std::int32_t Res_LookupDefine(char (&buffer)[N], const char* name) {
  return Res_LookupDefine(buffer, N, name);
}
const char* Res_EmptyString();

// Walking every node: the block after `block` (its name copied), and the key after a block
// or key node (name and value copied). 0 at the end.
DefinitionBlock Res_NextBlockName(DefinitionBlock block, char* nameBuffer, std::size_t nameSize);
DefinitionBlock Res_NextKey(DefinitionBlock node, char* nameBuffer, std::size_t nameSize, char* valueBuffer,
                            std::size_t valueSize);

// Name of a block (or any node); null for a bad handle.
const char* Res_GetBlockName(DefinitionBlock block);
// True when the node is a block (false for a key line and a bad handle).
bool Res_IsBlockNode(DefinitionBlock node);
// Value text of any node ("" when it has none); null for a bad handle.
const char* Res_GetNodeValue(DefinitionBlock node);
