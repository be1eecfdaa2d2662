/*
 * Turns the whole VM into one flat block of bytes and rebuilds the VM from such a block. Build
 * walks the file slots and then the active runs, appending their values to one shared cell table
 * and their strings to one text table, so records refer to both by index. Restore copies and
 * checks the tables before it touches the VM, then resets it, loads the files and only then starts
 * the runs, because a run is found by function name in a loaded file.
 */
#include "client/script/script_save.h"

#include <cstring>

#include "client/script/script_internal.h"

uint32_t CScriptSave::AddText(const std::string& s) {
  texts_.push_back(s);
  return static_cast<uint32_t>(texts_.size() - 1);
}

uint32_t CScriptSave::AddCell(ScriptValue c) {
  // A live text cell holds a pool index that means nothing after a restart, so its string is
  // copied out and the cell is rewritten to hold a text number under kScriptSaveTextKind.
  if (c.kind == kScriptKindText) c = ScriptValue{AddText(g_script.texts.Get(c.value)), kScriptSaveTextKind};
  cells_.push_back(c);
  return static_cast<uint32_t>(cells_.size() - 1);
}

std::vector<uint8_t> CScriptSave::Build() {
  files_.clear();
  runs_.clear();
  cells_.clear();
  texts_.clear();
  for (int32_t slot = 0; slot < kScriptFileSlots; ++slot) {
    CScriptFile* f = g_script.slots[slot].get();
    if (!f) continue;
    ScriptSaveFileRecord r{};
    r.name = AddText(f->Name());
    r.slot = static_cast<uint32_t>(slot);
    r.cellCount = static_cast<uint32_t>(f->VariableCount());
    r.firstCell = static_cast<uint32_t>(cells_.size());
    for (int32_t i = 0; i < f->VariableCount(); ++i) AddCell(f->Variables()[i]);
    files_.push_back(r);
  }
  for (CScript* run = g_script.head; run; run = run->next) {
    // An ended run can still be linked while its own step unwinds; it has nothing left to resume.
    if (run->ended) continue;
    ScriptSaveRunRecord r{};
    r.name = AddText(run->FunctionName());
    r.id = static_cast<uint32_t>(run->id);
    r.entry = run->FunctionEntry();
    // Stored as a distance: pc 0x140 in a function entered at 0x100 gives 0x40, and RestoreFrom
    // adds the entry back.
    r.relativePc = run->pc - r.entry;
    r.base = static_cast<uint32_t>(run->base);
    r.top = static_cast<uint32_t>(run->top);
    r.flags = run->flags;
    r.firstCell = static_cast<uint32_t>(cells_.size());
    r.capacity = static_cast<uint32_t>(run->Capacity());
    r.owner = run->owner;
    r.waitId = static_cast<uint32_t>(run->waitId);
    r.waitArgCount = static_cast<uint32_t>(run->waitArgCount);
    r.lastKind = run->lastKind;
    for (int32_t i = 0; i < run->top; ++i) AddCell(run->stack[static_cast<size_t>(i)]);
    runs_.push_back(r);
  }

  ScriptSaveHeader h{};
  std::memcpy(h.signature, "Pylex Save", 10);
  h.version = kScriptSaveVersion;
  std::memcpy(h.registers, g_script.registers.word, sizeof h.registers);
  // at moves through the block in the order of the tables. One file and one run put the file table
  // at 320, the run table at 336 and the cells at 388.
  size_t at = sizeof h;
  h.fileCount = static_cast<uint32_t>(files_.size());
  h.fileOffset = static_cast<uint32_t>(at);
  at += files_.size() * sizeof(ScriptSaveFileRecord);
  h.runCount = static_cast<uint32_t>(runs_.size());
  h.runOffset = static_cast<uint32_t>(at);
  at += runs_.size() * sizeof(ScriptSaveRunRecord);
  h.cellCount = static_cast<uint32_t>(cells_.size());
  h.cellOffset = static_cast<uint32_t>(at);
  at += cells_.size() * sizeof(ScriptValue);
  h.textCount = static_cast<uint32_t>(texts_.size());
  h.textOffset = static_cast<uint32_t>(at);
  at += texts_.size() * 4;
  size_t textBytesAt = at;
  for (const auto& t : texts_) at += t.size() + 1;
  h.totalSize = static_cast<uint32_t>(at);

  // The zero fill supplies the terminator after each text, since the copy below leaves one byte
  // between texts.
  std::vector<uint8_t> block(at, 0);
  std::memcpy(block.data(), &h, sizeof h);
  if (!files_.empty()) std::memcpy(block.data() + h.fileOffset, files_.data(), files_.size() * sizeof(files_[0]));
  if (!runs_.empty()) std::memcpy(block.data() + h.runOffset, runs_.data(), runs_.size() * sizeof(runs_[0]));
  if (!cells_.empty()) std::memcpy(block.data() + h.cellOffset, cells_.data(), cells_.size() * sizeof(cells_[0]));
  size_t textAt = textBytesAt;
  for (size_t i = 0; i < texts_.size(); ++i) {
    uint32_t off = static_cast<uint32_t>(textAt);
    std::memcpy(block.data() + h.textOffset + 4 * i, &off, 4);
    std::memcpy(block.data() + textAt, texts_[i].data(), texts_[i].size());
    textAt += texts_[i].size() + 1;
  }
  return block;
}

namespace {

// Summed in 64 bits: offset 0xFFFFFFF0 with 0x20 bytes would wrap to 0x10 in 32 bits and pass.
bool TableInside(size_t size, uint32_t offset, uint32_t count, size_t width) {
  return static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * width <= size;
}

}  // namespace

bool CScriptSave::Restore(const uint8_t* block, size_t size) {
  // Shutdown and init both refuse at this depth, so the restore would load into the old VM.
  if (g_script.depth > 0) {
    Script_Log("script: restore refused while a run executes");
    return false;
  }
  ScriptSaveHeader h;
  if (block == nullptr || size < sizeof h) return false;
  std::memcpy(&h, block, sizeof h);
  if (std::memcmp(h.signature, "Pylex Save", 10) != 0 || h.version != kScriptSaveVersion) return false;
  if (!TableInside(size, h.fileOffset, h.fileCount, sizeof(ScriptSaveFileRecord)) ||
      !TableInside(size, h.runOffset, h.runCount, sizeof(ScriptSaveRunRecord)) ||
      !TableInside(size, h.cellOffset, h.cellCount, sizeof(ScriptValue)) ||
      !TableInside(size, h.textOffset, h.textCount, 4))
    return false;

  files_.resize(h.fileCount);
  if (h.fileCount) std::memcpy(files_.data(), block + h.fileOffset, h.fileCount * sizeof(ScriptSaveFileRecord));
  runs_.resize(h.runCount);
  if (h.runCount) std::memcpy(runs_.data(), block + h.runOffset, h.runCount * sizeof(ScriptSaveRunRecord));
  cells_.resize(h.cellCount);
  if (h.cellCount) std::memcpy(cells_.data(), block + h.cellOffset, h.cellCount * sizeof(ScriptValue));
  texts_.clear();
  texts_.reserve(h.textCount);
  for (uint32_t i = 0; i < h.textCount; ++i) {
    uint32_t off;
    std::memcpy(&off, block + h.textOffset + 4u * i, 4);
    // Text offsets come from the block in no required order, so each must start inside it and find
    // its terminator before the end.
    if (off >= size) return false;
    const void* nul = std::memchr(block + off, 0, size - off);
    if (!nul) return false;
    texts_.emplace_back(reinterpret_cast<const char*>(block + off),
                        static_cast<size_t>(static_cast<const uint8_t*>(nul) - (block + off)));
  }
  auto text = [&](uint32_t n) -> std::string { return n < texts_.size() ? texts_[n] : std::string(); };
  auto cellsInside = [&](uint32_t first, uint32_t count) {
    return static_cast<uint64_t>(first) + count <= cells_.size();
  };
  // A saved cell back into a live one: text numbers become new texts.
  auto revive = [&](ScriptValue c) -> ScriptValue {
    if (c.kind == kScriptSaveTextKind) return ScriptValue{g_script.texts.New(text(c.value)), kScriptKindText};
    // Any other kind, a raw kScriptKindText included, comes back as a number, so a block cannot
    // name a pool slot it does not own.
    return ScriptValue{c.value, kScriptKindNumber};
  };

  // From here the old VM is gone. A file or run that cannot be brought back is skipped, and the
  // result is still true.
  Script_ShutdownVM();
  Script_InitVM();

  for (const auto& fr : files_) {
    std::string name = text(fr.name);
    if (Script_LoadFile(name.c_str(), static_cast<int32_t>(fr.slot)) < 0) continue;
    CScriptFile* f = Script_GetFile(static_cast<int32_t>(fr.slot));
    if (!cellsInside(fr.firstCell, fr.cellCount)) continue;
    // The reloaded image may have a different number of variables: 10 saved and 6 present restores
    // 6, and with more present the rest keep their loaded values.
    uint32_t n = fr.cellCount < static_cast<uint32_t>(f->VariableCount()) ? fr.cellCount
                                                                          : static_cast<uint32_t>(f->VariableCount());
    for (uint32_t i = 0; i < n; ++i) f->Variables()[i] = revive(cells_[fr.firstCell + i]);
  }

  for (const auto& rr : runs_) {
    std::string name = text(rr.name);
    int32_t id = Script_RestoreRun(static_cast<int32_t>(rr.id), rr.owner, name.c_str());
    CScript* run = id ? Script_FindRun(id) : nullptr;
    if (!run) continue;
    // The function must still start where it did, else the run cannot continue.
    if (!cellsInside(rr.firstCell, rr.top) || rr.top > static_cast<uint32_t>(kScriptMaxStackCells)) {
      Script_EndRun(id);
      continue;
    }
    std::vector<ScriptValue> stackCells(rr.top);
    for (uint32_t i = 0; i < rr.top; ++i) stackCells[i] = revive(cells_[rr.firstCell + i]);
    if (!run->RestoreFrom(rr.entry, rr.relativePc, static_cast<int32_t>(rr.base), rr.flags, stackCells.data(), rr.top,
                          rr.capacity, static_cast<int32_t>(rr.waitId), static_cast<int32_t>(rr.waitArgCount),
                          rr.lastKind)) {
      // RestoreFrom takes over the texts in these cells only on success, so they are released here
      // before the run is ended.
      for (ScriptValue& c : stackCells) run->FreeCell(c);
      Script_EndRun(id);
      continue;
    }
  }

  // Last, because Script_InitVM clears the registers.
  std::memcpy(g_script.registers.word, h.registers, sizeof h.registers);
  return true;
}

// The block lives only for the duration of the callback, which must copy what it wants to keep.
void Script_SaveState(ScriptSaveCallback callback, void* user) {
  if (!callback) return;
  CScriptSave save;
  std::vector<uint8_t> block = save.Build();
  callback(block.data(), static_cast<uint32_t>(block.size()), user);
}

bool Script_RestoreState(const uint8_t* block, size_t size) {
  CScriptSave save;
  return save.Restore(block, size);
}
