#pragma once
// Builds compiled script images: header, function table, text table, code, texts, names.
// Labels are resolved when the image is built.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scriptasm {

class ScriptImageBuilder {
 public:
  void Vars(int32_t count) { vars_ = count; }
  // Adds a text constant and answers its index.
  int32_t Text(std::string_view bytes);
  // Index of an existing text with these bytes, else a new one.
  int32_t TextOnce(std::string_view bytes);
  // Starts a function at the current code position; its name also becomes a label.
  void Function(std::string_view name, int32_t args, int32_t id);
  // Defines a label at the current code position; false when it already exists.
  bool Label(std::string_view name);
  void Word(uint32_t w);
  void Byte(uint8_t b);
  void Op(uint32_t opcode) { Word(opcode); }
  // A word that becomes the image offset of a label.
  void Target(std::string_view label);
  // A word that becomes the image offset of the code position `codeOffset`.
  void CodeTarget(uint32_t codeOffset);

  // Convenience for tests: op with plain operand words.
  ScriptImageBuilder& I(uint32_t opcode, std::initializer_list<uint32_t> operands = {});

  uint32_t CodeSize() const { return static_cast<uint32_t>(code_.size()); }
  // Where the code starts in the built image (depends on the table sizes).
  uint32_t CodeBase() const;
  std::vector<uint8_t> Build(std::string* error = nullptr) const;

 private:
  struct Fn {
    std::string name;
    int32_t args;
    int32_t id;
    uint32_t entry;  // code offset
  };
  struct Fixup {
    uint32_t at;  // code offset of the word
    std::string label;
    bool absolute;      // label empty: codeOffset below is the target
    uint32_t codeOffset;
  };
  int32_t vars_ = 0;
  std::vector<std::string> texts_;
  std::vector<Fn> functions_;
  std::vector<uint8_t> code_;
  std::map<std::string, uint32_t> labels_;
  std::vector<Fixup> fixups_;
};

}  // namespace scriptasm
