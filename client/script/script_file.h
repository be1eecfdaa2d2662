#pragma once
// One loaded compiled image: its bytes, function and text tables, and file variables.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/script/script_vm.h"
#include "client/script/string_hash.h"

// One entry of an image translated for the interpreter: the code word at that position, what
// executing from there does (an opcode 0..89, or one of the interpreter's own kinds; the
// translation writes the kind, the file swaps it for the interpreter's handler of that kind)
// and, for kinds that end in a jump, the entry the jump goes on from. A taken jump loads that
// address and nothing else, so the next handler's reads wait on one load only.
struct ScriptCodeWord {
  union {
    uintptr_t xop;
    const void* handler;
  };
  const ScriptCodeWord* to;
  uint32_t word;
};

class CScriptFile {
 public:
  CScriptFile();
  virtual ~CScriptFile();
  CScriptFile(const CScriptFile&) = delete;
  CScriptFile& operator=(const CScriptFile&) = delete;

  bool LoadFromFile(const char* name);
  bool LoadFromMemory(const void* bytes, size_t count);

  // Index of the record with that name (byte for byte), -1 when absent.
  int32_t FindFunction(const char* name);
  int32_t FindFunctionById(int32_t functionId) const;
  const ScriptFunctionRecord& Function(int32_t index) const { return functions_[static_cast<size_t>(index)]; }
  const char* FunctionName(int32_t index) const;
  int32_t FunctionCount() const { return static_cast<int32_t>(functions_.size()); }
  // Null for an index outside 0..count-1.
  const char* GetText(int32_t index) const;
  int32_t TextCount() const { return static_cast<int32_t>(texts_.size()); }
  int32_t VariableCount() const { return static_cast<int32_t>(variables_.size()); }
  ScriptValue* Variables() { return variables_.data(); }

  const uint8_t* Image() const { return image_.data(); }
  // The image translated for the interpreter, made on first use (entries of kind x get
  // handlers[x]) and kept with the image. The translation takes four times the image's
  // bytes, so only images up to kScriptMaxTranslatedBytes get one; larger ones run from the
  // bytes.
  const ScriptCodeWord* Code(const void* const* handlers);
  bool Translatable() const { return imageSize_ <= kScriptMaxTranslatedBytes; }
  uint32_t ImageSize() const { return imageSize_; }
  const std::string& Name() const { return name_; }

  int32_t activeRuns = 0;

  // Checks an image's structure; on failure fills `why`. Exposed for the tools.
  static bool Validate(const uint8_t* image, size_t size, std::string* why);

 private:
  bool Prepare();
  void IndexFunctions();

  // Image bytes with a few zero bytes of padding past the end, so the interpreter can read
  // a whole instruction after one range test on its first word.
  std::vector<uint8_t> image_;
  uint32_t imageSize_ = 0;
  std::vector<ScriptCodeWord> code_;
  std::vector<ScriptFunctionRecord> functions_;
  std::vector<uint32_t> texts_;  // offsets of the NUL-terminated texts
  std::vector<ScriptValue> variables_;
  std::string name_;
  CStringHashTable index_{10000};
};
