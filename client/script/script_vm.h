#pragma once
// The script VM: compiled images in 32 file slots, runs as per-frame coroutines, the value
// stack, waits, the native table and snapshots. Everything lives on the main thread.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

// ---------------------------------------------------------------------------------------
// Cells and image records

// The cell of every stack, variable and saved value. For a text the value is a handle
// into the VM's text pool, owned by the cell.
struct ScriptValue {
  uint32_t value;
  uint32_t kind;
};
static_assert(sizeof(ScriptValue) == 8);

inline constexpr uint32_t kScriptKindNumber = 0;
inline constexpr uint32_t kScriptKindText = 2;

#pragma pack(push, 1)
struct ScriptImageHeader {
  uint8_t reserved[24];  // free for the producer (our assembler writes a tag and a version)
  uint32_t functionTableOffset;
  int32_t functionCount;
  uint32_t textTableOffset;
  int32_t textCount;
  int32_t variableCount;
};
struct ScriptFunctionRecord {
  uint32_t entry;
  int32_t argCount;
  uint32_t nameOffset;
  int32_t functionId;
};
#pragma pack(pop)
static_assert(sizeof(ScriptImageHeader) == 44);
static_assert(offsetof(ScriptImageHeader, functionTableOffset) == 24);
static_assert(offsetof(ScriptImageHeader, textTableOffset) == 32);
static_assert(offsetof(ScriptImageHeader, variableCount) == 40);
static_assert(sizeof(ScriptFunctionRecord) == 16);
static_assert(offsetof(ScriptFunctionRecord, nameOffset) == 8);

inline constexpr int kScriptFileSlots = 32;
inline constexpr int kScriptRegisterCount = 64;
inline constexpr int kScriptWaitIds = 96;
inline constexpr int kScriptNativeSlots = 1024;
inline constexpr int kScriptMaxNativeArgs = 12;
inline constexpr int kScriptMaxFunctionArgs = 20;
inline constexpr int kScriptOpcodeCount = 90;

// Limits that keep a hostile image from exhausting the process. Real scripts stay far below.
inline constexpr uint32_t kScriptMaxImageBytes = 64u << 20;
inline constexpr uint32_t kScriptMaxTranslatedBytes = 16u << 20;  // larger images run untranslated
inline constexpr int32_t kScriptMaxVariables = 1 << 20;
inline constexpr int32_t kScriptMaxStackCells = 1 << 18;       // per run
inline constexpr uint64_t kScriptMaxTotalStackCells = 1u << 24;  // all runs together
inline constexpr uint32_t kScriptMaxTextBytes = 1u << 20;
inline constexpr uint64_t kScriptDefaultTextPoolBytes = 256ull << 20;  // all texts together
// What one text costs besides its characters (its string object, table entries and the heap's
// own bookkeeping), counted against the pool's limit for every text, the empty ones included.
inline constexpr uint64_t kScriptTextSlotBytes = 96;
// Budgets count work: every instruction costs one unit, a taken jump or a call one more, and an
// instruction that copies, builds or compares texts one more for every kScriptBytesPerUnit
// characters it moves.
inline constexpr uint32_t kScriptBytesPerUnit = 4;
inline constexpr uint32_t kScriptStepBranchBudget = 100000000;  // units per step
// Units of all runs together in one stepping pass (about 36 ms of work): when they are spent,
// the run that spent them pauses at its next instruction and the runs after it wait, all
// continuing in the next pass. A run's own step budget counts across such pauses, so a runaway
// run still ends.
inline constexpr uint32_t kScriptPassBranchBudget = 20000000;
inline constexpr int32_t kScriptMaxNewRunsPerPass = 4096;      // runs started during a pass
inline constexpr int kScriptMaxNesting = 64;                     // runs executing inside natives

// A host-side argument with a kind: kind 2 carries characters that are copied into a new text
// cell, any other kind pushes the value as a number.
struct ScriptTypedArg {
  uint32_t kind = kScriptKindNumber;
  int32_t value = 0;
  const char* text = nullptr;
  static ScriptTypedArg Number(int32_t v) { return {kScriptKindNumber, v, nullptr}; }
  static ScriptTypedArg Text(const char* t) { return {kScriptKindText, 0, t}; }
};

// ---------------------------------------------------------------------------------------
// Natives

struct NativeArg {
  uint32_t value = 0;          // a number cell's word (0 for a text)
  const char* text = nullptr;  // characters of a text argument, valid during the call only
};

struct NativeArgs {
  int count = 0;
  NativeArg arg[kScriptMaxNativeArgs];
  // Arguments past the count read as 0 / the empty text, never as stray memory.
  uint32_t Word(int i) const { return InRange(i) ? arg[i].value : 0; }
  int32_t Int(int i) const { return static_cast<int32_t>(Word(i)); }
  float Float(int i) const;
  bool IsText(int i) const { return InRange(i) && arg[i].text != nullptr; }
  const char* Text(int i) const { return IsText(i) ? arg[i].text : ""; }

 private:
  bool InRange(int i) const { return i >= 0 && i < count && i < kScriptMaxNativeArgs; }
};

// The VM reads the member the call site asks for: word for kind 1, real for kind 2, text for
// kind 3 (copied at once; null becomes the empty text).
struct NativeResult {
  uint32_t word = 0;
  float real = 0.0f;
  const char* text = nullptr;
  static NativeResult None() { return {}; }
  static NativeResult Int(int32_t v) { return {static_cast<uint32_t>(v), 0.0f, nullptr}; }
  static NativeResult Word(uint32_t v) { return {v, 0.0f, nullptr}; }
  static NativeResult Float(float f);
  static NativeResult Text(const char* t) { return {0, 0.0f, t}; }
};

using NativeFunction = NativeResult (*)(const NativeArgs& args);

NativeResult Script_DefaultNative(const NativeArgs& args);
void Script_ClearNatives();
void Script_SetNative(int32_t number, NativeFunction fn);
NativeFunction Script_GetNative(int32_t number);

// ---------------------------------------------------------------------------------------
// Waits

struct ScriptWaitArg {
  int32_t value = 0;           // number arguments; the condition may change them
  const char* text = nullptr;  // characters of a text argument
};
// Answers non-zero while the run must keep waiting.
using ScriptWaitFunction = int (*)(ScriptWaitArg* args, int count);

int Wait_CountDown(ScriptWaitArg* args, int count);

// ---------------------------------------------------------------------------------------
// File callbacks

using ScriptFileOpenFn = int32_t (*)(const char* name, int32_t mode);
using ScriptFileReadFn = int32_t (*)(int32_t handle, void* buffer, int32_t count);
using ScriptFileWriteFn = int32_t (*)(int32_t handle, const void* buffer, int32_t count);
using ScriptFileSeekFn = int32_t (*)(int32_t handle, int32_t offset, int32_t origin);
using ScriptFileCloseFn = void (*)(int32_t handle);

struct ScriptFileCallbacks {
  ScriptFileOpenFn open;
  ScriptFileReadFn read;
  ScriptFileWriteFn write;
  ScriptFileSeekFn seek;
  ScriptFileCloseFn close;
};

void Script_SetFileOpen(ScriptFileOpenFn fn);
void Script_SetFileRead(ScriptFileReadFn fn);
void Script_SetFileWrite(ScriptFileWriteFn fn);
void Script_SetFileSeek(ScriptFileSeekFn fn);
void Script_SetFileClose(ScriptFileCloseFn fn);
// Back to plain disk files.
void Script_ResetFileCallbacks();
const ScriptFileCallbacks& Script_GetFileCallbacks();

// ---------------------------------------------------------------------------------------
// Log lines (a run ended for a bad operand, a refused image). Default: standard error.
using ScriptLogFn = void (*)(const char* line);
void Script_SetLogSink(ScriptLogFn fn);

// ---------------------------------------------------------------------------------------
// VM life

struct ScriptRegisters {
  int32_t word[kScriptRegisterCount];
};
ScriptRegisters& Script_GetRegisters();

void Script_InitVM();
void Script_ShutdownVM();

// Files and slots
int32_t Script_LoadFileAnySlot(const char* name);
int32_t Script_LoadFile(const char* name, int32_t slot);
int32_t Script_LoadFromMemory(const void* bytes, int32_t count);
int32_t Script_FindFreeSlot();
void Script_UnloadFile(int32_t slot);
void Script_UnloadAllFiles();
class CScriptFile;
CScriptFile* Script_GetFile(int32_t slot);

// Starting runs. Arguments past the ones given are 0; extra ones are ignored.
int32_t Script_CallFunction(uint32_t owner, const char* name, std::span<const int32_t> args);
int32_t Script_CallFunction(uint32_t owner, const char* name, std::initializer_list<int32_t> args = {});
int32_t Script_CallFunctionById(uint32_t owner, int32_t functionId, std::span<const int32_t> args);
int32_t Script_CallFunctionById(uint32_t owner, int32_t functionId, std::initializer_list<int32_t> args = {});
int32_t Script_CallFunctionLimited(uint32_t owner, const char* name, int32_t limit,
                                   std::span<const int32_t> args);
int32_t Script_CallFunctionLimited(uint32_t owner, const char* name, int32_t limit,
                                   std::initializer_list<int32_t> args = {});
int32_t Script_CallFunctionTyped(uint32_t owner, const char* name, std::span<const ScriptTypedArg> args);
int32_t Script_CallFunctionByIdTyped(uint32_t owner, int32_t functionId, std::span<const ScriptTypedArg> args);
int32_t Script_CallFunctionNoArgs(uint32_t owner, const char* name);
int32_t Script_CallFunctionTypedNoArgs(uint32_t owner, const char* name);
int32_t Script_RestoreRun(int32_t id, uint32_t owner, const char* name);

// Stepping and ending
// Steps every active run once. Runs started during the pass are stepped in the same pass, but
// at most kScriptMaxNewRunsPerPass of them: the rest wait for the next pass, so a run that starts
// a copy of itself every time cannot keep one pass going for ever.
void Script_StepAllRuns();
int32_t Script_ResumeRun(int32_t id);
int32_t Script_EndRun(int32_t id);
void Script_EndRunsOfObject(uint32_t owner);
void Script_EndRunsOfFile(const char* name);
void Script_EndAllRuns();
bool Script_EndRunAt(int32_t n);
int32_t Script_EndRunsOfFunction(const char* name);

// Queries
uint32_t Script_GetRunOwner(int32_t id);
uint32_t Script_GetCurrentOwner();
int32_t Script_IsFunctionRunning(const char* name);
int32_t Script_IsFunctionRunningFor(const char* name, uint32_t owner);
int32_t Script_CountRuns();
int32_t Script_CountActiveRuns();
int32_t Script_IsRunLive(int32_t id);
void Script_SetRunOwner(int32_t id, uint32_t owner);
void Script_SetCurrentOwner(uint32_t owner);
int32_t Script_GetCurrentTop();
int32_t Script_GetCurrentRunId();
void Script_PauseRun(int32_t id, int32_t pause);
void Script_PauseAllRuns(int32_t pause);
const char* Script_GetRunFunctionName(int32_t n);

// Waits on the executing run
void Script_SetWait(int32_t id, std::span<const ScriptTypedArg> args);
void Script_SetWait(int32_t id, std::initializer_list<ScriptTypedArg> args);
void Script_ClearWaitFunctions();
int32_t Script_FindWaitFunction(ScriptWaitFunction fn);
void Script_WaitOnFunction(ScriptWaitFunction fn, int32_t value, uint32_t kind);
void Script_WaitOnFunction(ScriptWaitFunction fn, const char* text);
ScriptWaitFunction Script_GetWaitFunction(int32_t id);
void Script_SetWaitFunction(int32_t id, ScriptWaitFunction fn);

// Snapshots
using ScriptSaveCallback = void (*)(const uint8_t* block, uint32_t size, void* user);
void Script_SaveState(ScriptSaveCallback callback, void* user = nullptr);
bool Script_RestoreState(const uint8_t* block, size_t size);

// Jumps and calls one step may execute before the run is ended as runaway (0 = default).
void Script_SetStepBudget(uint32_t branches);
// Jumps and calls all runs together may execute in one pass (0 = kScriptPassBranchBudget).
void Script_SetPassBudget(uint32_t branches);

// Most runs that may exist at once (at most 65535, the default).
void Script_SetRunLimit(int32_t runs);

// Texts held by the pool (for leak checks in tests and diagnostics).
size_t Script_LiveTextCount();

// Most bytes all texts may take together (0 = the default, kScriptDefaultTextPoolBytes): their
// characters as allocated and kScriptTextSlotBytes for every text. A run that makes a text beyond
// it is ended with a log line.
void Script_SetTextPoolLimit(uint64_t bytes);

// MSVC-style text of a single widened to double, 10 significant digits (instruction 75).
void Script_FormatFloat(float f, char* out, size_t outSize);
