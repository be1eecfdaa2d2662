#pragma once
// State shared by the VM's own source files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/script/script_file.h"
#include "client/script/script_vm.h"

// Texts of the VM. A text cell's value is a handle into this pool; each handle has exactly
// one owner (a cell), so handles are freed once and never shared. Each text lives in its own
// string object that never moves, so its characters stay put while other texts come and go.
inline constexpr uint32_t kScriptNoText = 0xFFFFFFFFu;

class ScriptTextPool {
 public:
  uint32_t New(std::string_view s);
  uint32_t Adopt(std::string&& s);
  // The text of a live handle; an unknown handle reads as the empty text.
  std::string& Get(uint32_t h);
  const char* CStr(uint32_t h) { return Get(h).c_str(); }
  void Free(uint32_t h);
  std::string Take(uint32_t h);
  // Appends text `other` to text `h`; false (nothing appended) when the pool would pass its limit.
  bool Append(uint32_t h, uint32_t other);
  size_t Live() const { return texts_.size() - free_.size(); }
  void Clear();

  // What all texts take together is capped (Charged: every slot's kScriptTextSlotBytes and the
  // characters it holds allocated, ended texts' kept slots included): a text that would pass the
  // cap is stored empty (as kScriptNoText, an unknown handle, when not even an empty one fits)
  // and the refusal is remembered until taken, so the run that asked for it can be ended.
  uint64_t Bytes() const { return bytes_; }  // characters of the live texts
  uint64_t Charged() const { return charged_; }
  // Gives back the slots of ended texts at the end of the table and the tables' spare room.
  void Trim();
  void SetLimit(uint64_t bytes) { limit_ = bytes; }
  uint64_t Limit() const { return limit_; }
  bool TakeRefused() {
    const bool r = refused_;
    refused_ = false;
    return r;
  }
  // Characters copied or compared since last taken: the interpreter charges them to the run's
  // budget, so that work on long texts costs in proportion to the bytes it moves.
  void Moved(uint64_t bytes) { moved_ += bytes; }
  uint64_t TakeMoved() {
    const uint64_t m = moved_;
    moved_ = 0;
    return m;
  }

 private:
  bool Fits(uint64_t more);
  uint32_t Place(std::string&& s);
  void Recharge(uint32_t h);
  std::vector<std::unique_ptr<std::string>> texts_;
  std::vector<uint8_t> live_;
  std::vector<uint64_t> cost_;  // what each slot is charged now
  std::vector<uint32_t> free_;
  std::string scratch_;
  uint64_t bytes_ = 0;
  uint64_t charged_ = 0;
  uint64_t limit_ = kScriptDefaultTextPoolBytes;
  bool refused_ = false;
  uint64_t moved_ = 0;
};

class CScript {
 public:
  CScript();
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  std::shared_ptr<CScriptFile> file;
  int32_t function = -1;  // record index in the file
  int32_t id = 0;
  int32_t slot = 0;
  uint32_t pc = 0;
  int32_t base = 0;
  int32_t top = 0;
  uint32_t flags = 0;
  std::vector<ScriptValue> stack;  // capacity = stack.size()
  uint32_t owner = 0;
  int32_t waitId = -1;
  int32_t waitArgCount = 0;
  uint32_t lastKind = 0;
  CScript* previous = nullptr;

  // Active list links and life flags.
  CScript* next = nullptr;
  CScript* prev = nullptr;
  bool active = false;
  bool executing = false;
  bool ended = false;  // ended while executing; freed when its step returns
  uint32_t bornInPass = 0;  // the stepping pass during which the run was made (0: none)
  // Branch accounting of the executing step (see CScript::Run): what the loop had left when it
  // stopped, whether it stopped because that ran out, and what the step has spent over pauses.
  uint32_t budgetLeft = 0;
  bool budgetOut = false;
  uint32_t branchesSpent = 0;

  int32_t Capacity() const { return static_cast<int32_t>(stack.size()); }
  bool Reserve(int64_t n) {
    if (static_cast<int64_t>(top) + n >= Capacity()) return Grow(n);
    return true;
  }
  ScriptValue Pop() {
    if (top <= 0) return ScriptValue{0, 0};
    const ScriptValue c = stack[static_cast<size_t>(--top)];
    lastKind = c.kind;
    return c;
  }
  bool PushCell(ScriptValue c) {
    if (!Reserve(2)) {
      FreeCell(c);
      return false;
    }
    stack[static_cast<size_t>(top++)] = c;
    return true;
  }
  bool PushNumber(uint32_t v) { return PushCell({v, kScriptKindNumber}); }
  bool PushFloat(float f);
  bool PushText(uint32_t handle) { return PushCell({handle, kScriptKindText}); }
  bool PushZeros(int64_t n);
  void FreeCell(ScriptValue c);
  void SetFile(int32_t s, std::shared_ptr<CScriptFile> f);
  bool PushPc(uint32_t v) { return PushNumber(v); }
  bool PushBase(int32_t v) { return PushNumber(static_cast<uint32_t>(v)); }
  void SetPc(uint32_t v) { pc = v; }
  void SetBase(int32_t v) { base = v; }
  void SetTop(int32_t v) { top = v; }
  void SetFlags(uint32_t f) { flags |= f; }
  void ClearFlags(uint32_t f) { flags &= ~f; }
  // The word at pc (pc advances by 4); 0 past the image end.
  uint32_t FetchOperand();
  void EnterFrame() { base = top - 1; }
  // Continues a saved run (snapshot restore); false when it cannot and must be ended.
  bool RestoreFrom(uint32_t entry, uint32_t relativePc, int32_t baseIn, uint32_t flagsIn, const ScriptValue* cells,
                   uint32_t count, uint32_t capacity, int32_t waitIdIn, int32_t waitArgCountIn, uint32_t lastKindIn);
  const char* FunctionName() const;
  uint32_t FunctionEntry() const;

  int Step();
  int Run();
  int CheckWait();
  void SetWait(int32_t waitIdIn, std::span<const ScriptTypedArg> args);
  bool IsPaused() const { return (flags & 1u) != 0; }

 private:
  bool Grow(int64_t n);
  // The two interpreter loops (see script_interp.cpp); both run until the step ends.
  int RunWords(uint32_t budget);
  int RunBytes(uint32_t budget);
  int Fault(const char* what, uint32_t at);
  int CallNative(uint32_t number, uint32_t packed);
  friend int Script_CallNative(CScript* run);
  int WaitWhileRunning(ScriptValue nameCell);
  void StartFromCells(ScriptValue nameCell, const ScriptValue* args);
};

struct ScriptVMState {
  // First, so it outlives the files and runs whose cells it backs.
  ScriptTextPool texts;
  std::shared_ptr<CScriptFile> slots[kScriptFileSlots];
  std::vector<std::unique_ptr<CScript>> runs;  // the run table
  size_t freeHint = 1;  // no empty entry below this one
  int32_t liveRuns = 0;
  int32_t runLimit = 0xFFFF;
  CScript* head = nullptr;
  CScript* tail = nullptr;
  int32_t activeCount = 0;
  CScript* current = nullptr;
  int depth = 0;
  uint16_t serial = 0;
  ScriptRegisters registers{};
  ScriptWaitFunction waits[kScriptWaitIds]{};
  uint64_t totalCells = 0;
  uint32_t stepBudget = kScriptStepBranchBudget;
  uint32_t passBudget = kScriptPassBranchBudget;
  uint64_t passBranchesLeft = kScriptPassBranchBudget;  // of the pass (or host resume) in progress
  uint32_t pass = 0;        // the stepping pass in progress (0: none)
  uint32_t passCounter = 0;
  bool initialised = false;
  // Argument blocks for native calls, one per nesting depth (a native may execute other runs,
  // whose natives take the next block). Entries past a call's count are always zero, as in a
  // fresh block; a call clears the ones it wrote when it returns.
  NativeArgs nativeArgs[kScriptMaxNesting + 1];
};

extern ScriptVMState g_script;

void Script_Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
CScript* Script_FindRun(int32_t id);
int32_t Script_NewRun();
int32_t Script_NewRunWithId(int32_t id);
int32_t Script_FreeRun(int32_t id);
// Unlinks, uncounts and frees a run, or marks it for freeing when it is executing.
void Script_FinishRun(CScript* run);
// Translates an image for the interpreter: one entry per whole code word plus one past them.
void Script_TranslateImage(const uint8_t* image, uint32_t size, std::vector<ScriptCodeWord>* out);
// Whether runs use the translated code (default) or only the byte loop (for tests that compare
// the two).
void Script_SetTranslatedCode(bool on);

// The native table (every slot holds a function once natives are cleared; empty reads as the
// default native).
extern NativeFunction g_scriptNatives[kScriptNativeSlots];
inline NativeFunction Script_NativeAt(uint32_t number) {
  if (number >= static_cast<uint32_t>(kScriptNativeSlots)) return Script_DefaultNative;
  NativeFunction fn = g_scriptNatives[number];
  return fn ? fn : Script_DefaultNative;
}

// The native-call instruction on its own, with the run's pc just past its opcode: reads the
// native number and the call word, makes the call and answers as the instruction does (1 go on,
// 0 the run waits, -1 the run ends). The interpreters make the same call in their own loops.
int Script_CallNative(CScript* run);

// Whether a run may be executed now (not executing already, not ended).
int Script_ExecuteRun(CScript* run);
