/*
 * Collects code, texts, functions and labels, and lays them out as one image in Build. Until then
 * positions are offsets from the start of the code, because the code's place in the image depends
 * on how many functions and texts there are in the end. Texts can thus be added at any time, while
 * Function and Label bind to the code position at the moment of the call.
 */
#include "tools/scriptasm/script_builder.h"

#include <cstring>

namespace scriptasm {
namespace {
// The caller makes sure four bytes exist at `at`. memcpy is needed because Byte can leave later
// words unaligned.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t w) { std::memcpy(v.data() + at, &w, 4); }
}  // namespace

int32_t ScriptImageBuilder::Text(std::string_view bytes) {
  texts_.emplace_back(bytes);
  return static_cast<int32_t>(texts_.size() - 1);
}

int32_t ScriptImageBuilder::TextOnce(std::string_view bytes) {
  for (size_t i = 0; i < texts_.size(); ++i)
    if (texts_[i] == bytes) return static_cast<int32_t>(i);
  return Text(bytes);
}

void ScriptImageBuilder::Function(std::string_view name, int32_t args, int32_t id) {
  // The record keeps its own entry even if the name is already a label; emplace then leaves the
  // label at its earlier position.
  functions_.push_back(Fn{std::string(name), args, id, CodeSize()});
  labels_.emplace(std::string(name), CodeSize());
}

bool ScriptImageBuilder::Label(std::string_view name) {
  return labels_.emplace(std::string(name), CodeSize()).second;
}

void ScriptImageBuilder::Word(uint32_t w) {
  size_t at = code_.size();
  code_.resize(at + 4);
  Put32(code_, at, w);
}

void ScriptImageBuilder::Byte(uint8_t b) { code_.push_back(b); }

void ScriptImageBuilder::Target(std::string_view label) {
  // The position has to be noted before Word(0) appends the placeholder that Build overwrites.
  fixups_.push_back(Fixup{CodeSize(), std::string(label), false, 0});
  Word(0);
}

void ScriptImageBuilder::CodeTarget(uint32_t codeOffset) {
  fixups_.push_back(Fixup{CodeSize(), std::string(), true, codeOffset});
  Word(0);
}

ScriptImageBuilder& ScriptImageBuilder::I(uint32_t opcode, std::initializer_list<uint32_t> operands) {
  Word(opcode);
  for (uint32_t w : operands) Word(w);
  return *this;
}

// A 44-byte header, 16 bytes per function and 4 per text: two functions and three texts put the
// code at 44 + 32 + 12 = 88. The value changes with each function or text added.
uint32_t ScriptImageBuilder::CodeBase() const {
  return static_cast<uint32_t>(44 + 16 * functions_.size() + 4 * texts_.size());
}

std::vector<uint8_t> ScriptImageBuilder::Build(std::string* error) const {
  const uint32_t functionTable = 44;
  const uint32_t textTable = functionTable + static_cast<uint32_t>(16 * functions_.size());
  const uint32_t codeBase = CodeBase();
  std::vector<uint8_t> image(codeBase, 0);
  std::memcpy(image.data(), "QVSCRIPT", 8);
  Put32(image, 8, 1);  // our own format version; the VM does not read bytes 0..23
  Put32(image, 24, functionTable);
  Put32(image, 28, static_cast<uint32_t>(functions_.size()));
  Put32(image, 32, textTable);
  Put32(image, 36, static_cast<uint32_t>(texts_.size()));
  Put32(image, 40, static_cast<uint32_t>(vars_));

  // Labels are patched in a copy, so the builder stays unchanged and Build can be called again
  // after more code is added.
  std::vector<uint8_t> code = code_;
  for (const Fixup& f : fixups_) {
    uint32_t target;
    if (f.absolute) {
      target = codeBase + f.codeOffset;
    } else {
      auto it = labels_.find(f.label);
      if (it == labels_.end()) {
        if (error) *error = "undefined label: " + f.label;
        return {};
      }
      target = codeBase + it->second;
    }
    Put32(code, f.at, target);
  }
  image.insert(image.end(), code.begin(), code.end());
  for (size_t i = 0; i < texts_.size(); ++i) {
    // The offset is the image's size just before the text is appended, so the table entry has to
    // be written first. The function names below work the same way.
    Put32(image, textTable + 4 * i, static_cast<uint32_t>(image.size()));
    image.insert(image.end(), texts_[i].begin(), texts_[i].end());
    image.push_back(0);
  }
  for (size_t i = 0; i < functions_.size(); ++i) {
    const Fn& fn = functions_[i];
    size_t rec = functionTable + 16 * i;
    Put32(image, rec + 0, codeBase + fn.entry);
    Put32(image, rec + 4, static_cast<uint32_t>(fn.args));
    Put32(image, rec + 8, static_cast<uint32_t>(image.size()));
    Put32(image, rec + 12, static_cast<uint32_t>(fn.id));
    image.insert(image.end(), fn.name.begin(), fn.name.end());
    image.push_back(0);
  }
  if (error) error->clear();
  return image;
}

}  // namespace scriptasm
