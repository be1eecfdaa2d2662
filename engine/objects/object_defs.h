#pragma once
// Object templates: numbered SceneObject records read from `object` blocks of definition texts.
// A permanent set (group 0) stays for the whole run; later loads replace each other.

#include <cstdint>

#include "engine/objects/scene_object.h"

inline constexpr int32_t kObjDefinitionCount = 9000;

// Turns a value text that is not a number into a number (shape or sound names ...).
using DefinitionResolver = int32_t (*)(const char* text);

// Flags of Res_LoadObjectDefinitions (the low 8 bits are the group).
enum : uint32_t {
  kDefNeverLoadShapes = 0x80000000u,
  kDefAlwaysLoadShapes = 0x40000000u,
  kDefKeepEarlier = 0x20000000u,
};

void Res_LoadObjectDefinitions(const char* path, uint32_t flags, DefinitionResolver resolver);

SceneObject* Obj_GetDefinition(int32_t n);
void Obj_RestoreBaseDefinitions();
int32_t Obj_CountDefinitions();
int32_t Obj_NextDefinition(int32_t n);
SceneObject* Obj_DefinitionOfCursor(int32_t k);

// Storage of the templates, made and freed with the object pool. Init clears both tables.
int Obj_InitDefinitionTables();
void Obj_FreeDefinitionTables();

// Takes the next storage record for number n (zeroed), enters it in the current table (and in
// the base table for group 0) and returns it; null for a number outside 0..8999, a full storage
// or missing tables. Used by the loader; tests and tools build templates with it directly.
SceneObject* Obj_NewDefinition(int32_t n, int32_t group);
// Makes everything stored so far permanent (the base end moves to the storage end).
void Obj_CommitBaseDefinitions();
