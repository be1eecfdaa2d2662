#pragma once
// What the shape-table scripts and the character sprites need of the game above the engine: the
// table value reader, wave names and problem reports while a shape table loads, the script VM for
// a script's call items, and the world's orders, own character, view and night light while the
// sprites step and draw. The client installs these at start-up (App_InstallEngineHooks); until
// then, as in a program of the engine alone, every member answers as a game with no data would:
//
//   parseValue        a number, an effect name or a shape file name; else the default value
//   waveFile          null (a numbered sound item plays nothing)
//   reportProblem     nothing (the bad row or item is skipped)
//   loadIdList        null: the engine reads the "id, item, item ..." rows itself
//   fileSize          the size of the loose or archived file, -1 when it cannot be opened
//   callScript        0 (no script runs); resumeScript nothing
//   setAction         the sprite's own Shape_SetCharacterAction with the facing (1..8, else kept)
//   hasOrder, attackTargetValid  0;  runAttackOrder, runCastOrder  nothing
//   playerHandle      0 (no own character)
//   pointInView       1 (every point is in view)
//   lightLevel, sampleLight  16 (full light)
//   cityColour        0 (no overlay tint)
//
// Installing replaces the whole set; a null member keeps its default. Main thread only.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/objects/scene_object.h"

struct ShapeScriptHooks {
  // A table value: a number, an effect name, a shape file name or a named constant.
  std::int32_t (*parseValue)(const char* text, std::int32_t defaultValue) = nullptr;
  // The file name of wave number `id` (null when unknown).
  const char* (*waveFile)(std::int32_t id) = nullptr;
  // A bad row index (210), a repeated row (211) or an item that does not compile (209).
  void (*reportProblem)(std::int32_t id, const char* fileName, const char* text, std::int32_t number) = nullptr;
  // The game's id-list reader: every "id, item, item ..." line of the open text's first block
  // `blockName` under `key`, each item compiled by `parser` into its entry (its bytes added, -1
  // for an item that does not compile), each entry ended by a zero word; problems reported there.
  std::int32_t (*loadIdList)(const char* blockName, const char* key, std::vector<std::vector<std::uint8_t>>& entries,
                             std::int32_t count,
                             const std::function<std::int32_t(const char*, std::vector<std::uint8_t>&)>& parser) = nullptr;
  // Size of a loose or archived file; -1 or 0 keeps the table from loading.
  std::int32_t (*fileSize)(const char* name) = nullptr;
  // Starts script function `name` with the arguments; answers a run to resume, 0 for none.
  std::int32_t (*callScript)(std::uint32_t owner, const char* name, std::span<const std::int32_t> args) = nullptr;
  std::int32_t (*resumeScript)(std::int32_t run) = nullptr;
};
void Shape_SetScriptHooks(const ShapeScriptHooks& hooks);

struct CharacterWorldHooks {
  // The world's action change (frame delay -1 keeps the delay, 0 is 4; facing 1..8 or kept).
  std::int32_t (*setAction)(SceneObject* sprite, std::int32_t action, std::int32_t frameDelay,
                            std::int32_t facing) = nullptr;
  // The own character's queued attack or cast order, and running them.
  std::int32_t (*hasOrder)() = nullptr;
  void (*runAttackOrder)() = nullptr;
  void (*runCastOrder)() = nullptr;
  std::int32_t (*attackTargetValid)() = nullptr;
  // The handle of the own character's sprite (0 none).
  ObjectHandle (*playerHandle)() = nullptr;
  std::int32_t (*pointInView)(std::int32_t x, std::int32_t y, std::int32_t kind) = nullptr;
  // The night light: the level 0..16 and the light map's brightest sample under a footprint.
  std::int32_t (*lightLevel)() = nullptr;
  std::int32_t (*sampleLight)(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t zoom) = nullptr;
  // Colour of the city of a stage (low 16 bits; 0 none).
  std::uint32_t (*cityColour)(std::int32_t stage) = nullptr;
};
void Shape_SetWorldHooks(const CharacterWorldHooks& hooks);
const CharacterWorldHooks& Shape_GetWorldHooks();
