#pragma once
// The shape-name table: every shape file of the game once, upper-cased and sorted; a name's
// position is its fixed ShapeId. Also the shape directory, the file path of an id and the
// fallback id for names that are not in the table.

#include <cstdint>

#include "engine/resource/shape_image.h"

// Told about names and files that could not be found.
using ShapeResolverFn = void (*)(const char* name);

inline constexpr int32_t kShapeNameMax = 511;  // longest name looked up

// Loads the table; failing that, builds it by scanning the shape directory. 1 when a table
// (possibly empty) is in place.
int Shape_BuildNameTable(const char* tablePath);
// 1 loaded (also an empty table), 0 otherwise (the previous table is dropped).
int Shape_LoadNameTable(const char* tablePath);
// The same from a file image in memory.
int Shape_LoadNameTableImage(const void* data, uint32_t size);
int Shape_SaveNameTable(const char* path);
void Shape_FreeNameTable();

ShapeId Shape_FindByName(const char* name);
// The id of a name in the table, −1 when absent (no fallback, no report).
ShapeId Shape_LookupName(const char* name);
// Whether the table holds the name, without noting an absent one as missing: for optional
// pictures a screen draws only when the game has them.
bool Shape_HasName(const char* name);
// Member n of a numbered series given by its member 0 (the digits "s0" .. "s9", frames
// "flag01_0001" ..): the shape whose name carries the first one's last number plus n (as wide,
// when written with leading zeros). The table is sorted by name, so a series is not always a
// run of ids: "S10" sorts between "S1" and "S2". Falls back to first + n when the name has no
// number or the member is not in the table. Answers are remembered until the table changes.
ShapeId Shape_SeriesMember(ShapeId first, int32_t n);
int Shape_FindByPrefix(const char* pattern, int32_t* firstId, int32_t* count);
const char* Shape_GetName(ShapeId id);
int32_t Shape_GetNameCount();
// Full path of the id's file (a shared buffer, valid until the next call); null when none.
const char* Shape_GetFilePath(ShapeId id);
int32_t Shape_OpenFile(ShapeId id);

void Shape_SetUnknownNameId(ShapeId id);
void Shape_SetResolver(ShapeResolverFn resolver);
void Shape_SetBaseDir(const char* directory);
const char* Shape_GetBaseDir();

// The answer for ids beyond the table: the fallback id (telling the resolver "!!!") when it
// is enabled, otherwise error 15 and 0.
ShapeId Shape_UnknownFallback();
bool Shape_FallbackEnabled();
ShapeId Shape_GetFallbackId();
// Tells the resolver (when installed) about a name or file.
void Shape_TellResolver(const char* name);
// Clears the fallback, the resolver and the shape directory (bank shutdown).
void Shape_ResetNameSettings();
