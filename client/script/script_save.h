#pragma once
// Snapshots of the whole VM state ("Pylex Save" blocks): files with their variables, active
// runs with their stacks, and the registers. The snapshot holds no code; a restore reloads
// the images through the file callbacks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/script/script_vm.h"

#pragma pack(push, 1)
struct ScriptSaveHeader {
  char signature[16];
  uint32_t version;
  uint32_t totalSize;
  uint8_t zero[8];
  int32_t registers[kScriptRegisterCount];
  uint32_t fileCount;
  uint32_t fileOffset;
  uint32_t runCount;
  uint32_t runOffset;
  uint32_t cellCount;
  uint32_t cellOffset;
  uint32_t textCount;
  uint32_t textOffset;
};
struct ScriptSaveFileRecord {
  uint32_t name;
  uint32_t slot;
  uint32_t cellCount;
  uint32_t firstCell;
};
struct ScriptSaveRunRecord {
  uint32_t name;
  uint32_t id;
  uint32_t entry;
  uint32_t relativePc;
  uint32_t base;
  uint32_t top;
  uint32_t flags;
  uint32_t firstCell;
  uint32_t capacity;
  uint32_t owner;
  uint32_t waitId;
  uint32_t waitArgCount;
  uint32_t lastKind;
};
#pragma pack(pop)
static_assert(sizeof(ScriptSaveHeader) == 320);
static_assert(offsetof(ScriptSaveHeader, version) == 16);
static_assert(offsetof(ScriptSaveHeader, registers) == 32);
static_assert(offsetof(ScriptSaveHeader, fileCount) == 288);
static_assert(offsetof(ScriptSaveHeader, textOffset) == 316);
static_assert(sizeof(ScriptSaveFileRecord) == 16);
static_assert(sizeof(ScriptSaveRunRecord) == 52);

inline constexpr uint32_t kScriptSaveVersion = 0x10000;
inline constexpr uint32_t kScriptSaveTextKind = 0x10002;

class CScriptSave {
 public:
  CScriptSave() = default;
  virtual ~CScriptSave() = default;

  // Builds the block of the current VM.
  std::vector<uint8_t> Build();
  // Rebuilds the VM from a block; false (VM untouched) when the block is malformed.
  bool Restore(const uint8_t* block, size_t size);

 private:
  uint32_t AddText(const std::string& s);
  uint32_t AddCell(ScriptValue c);

  std::vector<ScriptSaveFileRecord> files_;
  std::vector<ScriptSaveRunRecord> runs_;
  std::vector<ScriptValue> cells_;
  std::vector<std::string> texts_;
};
