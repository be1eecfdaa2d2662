/*
 * Holds the single VM state g_script and drives the script runs in it: a table owns them, a linked
 * list orders the active ones, and they share a text pool and tables of wait functions and
 * natives. A starter looks a function up by name or id, and StartRun puts its arguments on a new
 * stack and appends the run to the list. A pass walks the list and steps runs through
 * Script_ExecuteRun, which asks a run's wait first. Script_FinishRun frees a run at once or, while
 * it executes, marks it for the step's caller.
 */
#include <strings.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/script/script_internal.h"

ScriptVMState g_script;

namespace {

void StderrLog(const char* line) { std::fprintf(stderr, "%s\n", line); }
// Not null at any time, since Script_SetLogSink swaps a null sink for StderrLog; Script_Log calls
// it without a check.
ScriptLogFn g_log = StderrLog;

constexpr int32_t kRunTableStep = 128;
constexpr int32_t kRunTableMax = 0x10000;  // slots must fit the low 16 bits of a run id

// Nonzero means keep waiting, so the wait holds as long as some run of the named function has not
// ended.
int WaitFunctionRunning(ScriptWaitArg* args, int count) {
  if (count < 1) return 0;
  return Script_IsFunctionRunning(args[0].text ? args[0].text : "");
}

// Clears the run's own links, so a caller walking the list must read next before this. The active
// test makes a second call do nothing and keeps both counters balanced with Append.
void Unlink(CScript* run) {
  if (!run->active) return;
  if (run->prev) run->prev->next = run->next; else g_script.head = run->next;
  if (run->next) run->next->prev = run->prev; else g_script.tail = run->prev;
  run->next = run->prev = nullptr;
  run->active = false;
  --g_script.activeCount;
  if (run->file) --run->file->activeRuns;
}

// New runs go to the tail, so a pass under way can still reach a run started by one it steps.
void Append(CScript* run) {
  run->prev = g_script.tail;
  run->next = nullptr;
  if (g_script.tail) g_script.tail->next = run; else g_script.head = run;
  g_script.tail = run;
  run->active = true;
  ++g_script.activeCount;
  if (run->file) ++run->file->activeRuns;
}

bool GrowRunTable(int32_t newSize) {
  if (newSize > kRunTableMax) newSize = kRunTableMax;
  if (newSize <= static_cast<int32_t>(g_script.runs.size())) return false;
  g_script.runs.resize(static_cast<size_t>(newSize));
  return true;
}

}  // namespace

// Returns the new id, or 0 on refusal. The low 16 bits are the slot and the high 16 a serial, so
// slot 5 with serial 3 gives 0x00030005, and an old id does not match a later run in slot 5 until
// the serial comes round again. Slot 0 stays unused, which keeps 0 free as the failure value.
// Serials from 0x8000 up make the id negative, so test it against 0 and not by sign.
int32_t Script_NewRun() {
  if (g_script.liveRuns >= g_script.runLimit) {
    Script_Log("script: too many runs; start refused");
    return 0;
  }
  if (g_script.runs.empty()) {
    g_script.runs.resize(kRunTableStep);
    g_script.freeHint = 1;
  }
  int32_t slot = -1;
  if (g_script.freeHint < 1) g_script.freeHint = 1;
  // First search from the hint, then grow and search once more: with slots 1 to 127 taken, the
  // table goes from 128 to 256 and the second pass finds slot 128.
  for (int pass = 0; pass < 2 && slot < 0; ++pass) {
    for (size_t i = g_script.freeHint; i < g_script.runs.size(); ++i)
      if (!g_script.runs[i]) {
        slot = static_cast<int32_t>(i);
        break;
      }
    if (slot < 0 && !GrowRunTable(static_cast<int32_t>(g_script.runs.size()) + kRunTableStep)) break;
  }
  if (slot < 0) {
    g_script.freeHint = g_script.runs.size();
    Script_Log("script: run table full");
    return 0;
  }
  g_script.freeHint = static_cast<size_t>(slot) + 1;
  uint32_t serial = g_script.serial;
  uint16_t nextSerial = static_cast<uint16_t>(g_script.serial + 1);
  // The serial wraps from 0xFFFF to 1, so 0 comes up only for the first run after a reset.
  g_script.serial = nextSerial <= 1 ? 1 : nextSerial;
  auto run = std::make_unique<CScript>();
  run->id = static_cast<int32_t>(static_cast<uint32_t>(slot) | (serial << 16));
  int32_t id = run->id;
  g_script.runs[static_cast<size_t>(slot)] = std::move(run);
  ++g_script.liveRuns;
  return id;
}

// Puts a run in the slot named by the low 16 bits of id and returns that slot number as its new
// id, so callers must go on with the returned value. A taken slot or slot 0 gives 0.
int32_t Script_NewRunWithId(int32_t id) {
  int32_t slot = id & 0xFFFF;
  if (slot == 0) return 0;
  if (g_script.runs.empty()) g_script.runs.resize(kRunTableStep);
  int32_t cap = static_cast<int32_t>(g_script.runs.size());
  if (slot >= cap) GrowRunTable(cap + ((slot - cap) / kRunTableStep) * kRunTableStep + kRunTableStep);
  if (slot >= static_cast<int32_t>(g_script.runs.size()) || g_script.runs[static_cast<size_t>(slot)]) return 0;
  auto run = std::make_unique<CScript>();
  run->id = slot;
  g_script.runs[static_cast<size_t>(slot)] = std::move(run);
  ++g_script.liveRuns;
  return slot;
}

// The whole id is compared, serial included, so an old id does not free a newer run in the same
// slot. The run must be off the active list by now, as the list's pointers are not touched here.
int32_t Script_FreeRun(int32_t id) {
  size_t slot = static_cast<uint32_t>(id) & 0xFFFF;
  if (slot == 0 || slot >= g_script.runs.size() || !g_script.runs[slot] || g_script.runs[slot]->id != id) return 0;
  g_script.runs[slot].reset();
  --g_script.liveRuns;
  if (slot < g_script.freeHint) g_script.freeHint = slot;
  return 1;
}

namespace {

// Which file and record a name (or id) starts: the lowest slot that defines it.
bool FindByName(const char* name, int32_t* slot, int32_t* fn) {
  if (name == nullptr) return false;
  for (int32_t i = 0; i < kScriptFileSlots; ++i) {
    CScriptFile* f = g_script.slots[i].get();
    if (!f) continue;
    int32_t index = f->FindFunction(name);
    if (index >= 0) {
      *slot = i;
      *fn = index;
      return true;
    }
  }
  return false;
}

bool FindById(int32_t functionId, int32_t* slot, int32_t* fn) {
  for (int32_t i = 0; i < kScriptFileSlots; ++i) {
    CScriptFile* f = g_script.slots[i].get();
    if (!f) continue;
    int32_t index = f->FindFunctionById(functionId);
    if (index >= 0) {
      *slot = i;
      *fn = index;
      return true;
    }
  }
  return false;
}

// Starts a run on record `fn` of slot `slot`. Declared arguments beyond the given ones are 0.
int32_t StartRun(uint32_t owner, int32_t slot, int32_t fn, std::span<const ScriptTypedArg> args,
                 int32_t restoreId = 0) {
  int32_t id = restoreId ? Script_NewRunWithId(restoreId) : Script_NewRun();
  if (id == 0) return 0;
  CScript* run = Script_FindRun(id);
  // The run shares ownership of the file, so the image outlives an unload until the last such run
  // is gone.
  std::shared_ptr<CScriptFile> file = g_script.slots[slot];
  const ScriptFunctionRecord& rec = file->Function(fn);
  int32_t argc = rec.argCount;
  for (int32_t i = 0; i < argc; ++i) {
    if (static_cast<size_t>(i) < args.size()) {
      const ScriptTypedArg& a = args[static_cast<size_t>(i)];
      if (a.kind == kScriptKindText)
        run->PushText(g_script.texts.New(a.text ? std::string_view(a.text, strnlen(a.text, kScriptMaxTextBytes))
                                                : std::string_view()));
      else
        run->PushNumber(static_cast<uint32_t>(a.value));
    } else {
      run->PushNumber(0);
    }
  }
  run->PushPc(0);  // return pc 0 ends the run
  run->PushBase(0);
  run->EnterFrame();
  // The file must be set before Append, which counts the run in the file's activeRuns; Unlink
  // later takes it off the same count.
  run->SetFile(slot, file);
  run->pc = rec.entry;
  run->function = fn;
  run->owner = owner;
  Append(run);
  return id;
}

std::vector<ScriptTypedArg> Numbers(std::span<const int32_t> words) {
  std::vector<ScriptTypedArg> out;
  out.reserve(words.size());
  for (int32_t w : words) out.push_back(ScriptTypedArg::Number(w));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Log

void Script_SetLogSink(ScriptLogFn fn) { g_log = fn ? fn : StderrLog; }

void Script_Log(const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  g_log(line);
}

// ---------------------------------------------------------------------------------------
// Text pool

bool ScriptTextPool::Fits(uint64_t more) {
  if (charged_ + more <= limit_) return true;
  refused_ = true;
  return false;
}

// The charge is a fixed amount for the slot plus the string's capacity, not its length, so spare
// memory counts too. charged_ stays the sum of cost_ only if this runs after each change to a
// string.
void ScriptTextPool::Recharge(uint32_t h) {
  const uint64_t now = kScriptTextSlotBytes + texts_[h]->capacity();
  charged_ = charged_ - cost_[h] + now;
  cost_[h] = now;
}

// Stores a text in a free slot or a new one; a text that does not fit is stored empty, and when
// not even a new empty slot fits the text has none (kScriptNoText reads as the empty text).
uint32_t ScriptTextPool::Place(std::string&& s) {
  const bool reuse = !free_.empty();
  if (!Fits((reuse ? 0 : kScriptTextSlotBytes) + s.size())) {
    s.clear();
    s.shrink_to_fit();
    if (!reuse && charged_ + kScriptTextSlotBytes > limit_) return kScriptNoText;
  }
  bytes_ += s.size();
  moved_ += s.size();
  uint32_t h;
  if (reuse) {
    h = free_.back();
    free_.pop_back();
    *texts_[h] = std::move(s);
    live_[h] = 1;
  } else {
    // Each string sits behind its own pointer, so a reference from Get survives the growth of
    // texts_.
    texts_.push_back(std::make_unique<std::string>(std::move(s)));
    live_.push_back(1);
    cost_.push_back(0);
    h = static_cast<uint32_t>(texts_.size() - 1);
  }
  Recharge(h);
  return h;
}

uint32_t ScriptTextPool::New(std::string_view s) {
  if (!Fits((free_.empty() ? kScriptTextSlotBytes : 0) + s.size())) return Place(std::string());
  return Place(std::string(s));
}

uint32_t ScriptTextPool::Adopt(std::string&& s) { return Place(std::move(s)); }

// A dead or unknown handle yields the shared scratch text, emptied at each such call; what is
// written to it is lost by the next one.
std::string& ScriptTextPool::Get(uint32_t h) {
  if (h < texts_.size() && live_[h]) return *texts_[h];
  scratch_.clear();
  return scratch_;
}

// False only when the addition does not fit, with the target unchanged; a dead target counts as
// done.
bool ScriptTextPool::Append(uint32_t h, uint32_t other) {
  if (h >= texts_.size() || !live_[h]) return true;
  const std::string& more = Get(other);
  if (!Fits(more.size())) return false;
  // Counted before the append because other may be h itself: doubling "ab" adds 2, but more.size()
  // reads 4 afterwards.
  bytes_ += more.size();
  moved_ += more.size();
  texts_[h]->append(more);
  Recharge(h);
  return true;
}

void ScriptTextPool::Free(uint32_t h) {
  // The live test also stops a second Free, which would put the slot in free_ twice and hand it to
  // two texts.
  if (h >= texts_.size() || !live_[h]) return;
  live_[h] = 0;
  std::string& s = *texts_[h];
  bytes_ -= std::min<uint64_t>(bytes_, s.size());
  s.clear();
  // Buffers up to 256 bytes are kept for the next text in the slot and stay charged.
  if (s.capacity() > 256) s.shrink_to_fit();
  Recharge(h);
  free_.push_back(h);
}

std::string ScriptTextPool::Take(uint32_t h) {
  if (h >= texts_.size() || !live_[h]) return std::string();
  std::string s = std::move(*texts_[h]);
  bytes_ -= std::min<uint64_t>(bytes_, s.size());
  texts_[h]->clear();
  live_[h] = 0;
  Recharge(h);
  free_.push_back(h);
  return s;
}

// Handles are indexes, so only dead slots at the end can go. With live flags 1, 0, 1, 0, 0 the
// last two are dropped and slot 1 stays in free_.
void ScriptTextPool::Trim() {
  while (!texts_.empty() && !live_.back()) {
    charged_ -= cost_.back();
    texts_.pop_back();
    live_.pop_back();
    cost_.pop_back();
  }
  const auto size = static_cast<uint32_t>(texts_.size());
  // A dropped slot left in free_ would make Place write past the end of texts_.
  free_.erase(std::remove_if(free_.begin(), free_.end(), [size](uint32_t h) { return h >= size; }), free_.end());
  if (texts_.capacity() > 2 * texts_.size() + 64) {
    texts_.shrink_to_fit();
    live_.shrink_to_fit();
    cost_.shrink_to_fit();
  }
  if (free_.capacity() > 2 * free_.size() + 64) free_.shrink_to_fit();
}

void ScriptTextPool::Clear() {
  texts_.clear();
  live_.clear();
  cost_.clear();
  free_.clear();
  bytes_ = 0;
  charged_ = 0;
  refused_ = false;
}

void Script_SetRunLimit(int32_t runs) {
  g_script.runLimit = runs <= 0 || runs > 0xFFFF ? 0xFFFF : runs;
}

void Script_SetStepBudget(uint32_t branches) {
  g_script.stepBudget = branches ? branches : kScriptStepBranchBudget;
}

void Script_SetPassBudget(uint32_t branches) {
  g_script.passBudget = branches ? branches : kScriptPassBranchBudget;
}

size_t Script_LiveTextCount() { return g_script.texts.Live(); }

void Script_SetTextPoolLimit(uint64_t bytes) {
  g_script.texts.SetLimit(bytes ? bytes : kScriptDefaultTextPoolBytes);
}

// ---------------------------------------------------------------------------------------
// CScript basics

CScript::CScript() {
  // Lets the pass under way recognise runs born in it and cap how many it steps; 0 means born
  // outside a pass.
  bornInPass = g_script.pass;
  stack.assign(32, ScriptValue{0, 0});
  g_script.totalCells += 32;
}

CScript::~CScript() {
  for (int32_t i = 0; i < top && i < Capacity(); ++i) FreeCell(stack[static_cast<size_t>(i)]);
  g_script.totalCells -= stack.size();
}

void CScript::FreeCell(ScriptValue c) {
  if (c.kind == kScriptKindText) g_script.texts.Free(c.value);
}

// Adds whole blocks of 32 cells and ends with at least one spare: capacity 32, top 30 and n 5 need
// 35, so k is 1 and the new capacity 64; a need of exactly 64 gives k 2 and 96. On refusal the
// stack is unchanged.
bool CScript::Grow(int64_t n) {
  int64_t cap = Capacity();
  int64_t need = static_cast<int64_t>(top) + n;
  int64_t k = (need - cap) / 32 + 1;
  int64_t newCap = cap + 32 * k;
  if (n < 0 || newCap > kScriptMaxStackCells ||
      g_script.totalCells + static_cast<uint64_t>(newCap - cap) > kScriptMaxTotalStackCells)
    return false;
  stack.resize(static_cast<size_t>(newCap), ScriptValue{0, 0});
  g_script.totalCells += static_cast<uint64_t>(newCap - cap);
  return true;
}

bool CScript::PushFloat(float f) { return PushCell({std::bit_cast<uint32_t>(f), kScriptKindNumber}); }

bool CScript::PushZeros(int64_t n) {
  if (n <= 0) return true;
  if (!Reserve(n)) return false;
  for (int64_t i = 0; i < n; ++i) stack[static_cast<size_t>(top++)] = ScriptValue{0, 0};
  return true;
}

void CScript::SetFile(int32_t s, std::shared_ptr<CScriptFile> f) {
  slot = s;
  file = std::move(f);
}

const char* CScript::FunctionName() const { return file ? file->FunctionName(function) : ""; }

uint32_t CScript::FunctionEntry() const {
  return file && function >= 0 && function < file->FunctionCount() ? file->Function(function).entry : 0;
}

uint32_t CScript::FetchOperand() {
  uint32_t w = 0;
  // The sum is 64 bits wide so a pc near 0xFFFFFFFF cannot wrap into range. Outside the image the
  // operand reads as 0 and pc still advances.
  if (file && static_cast<uint64_t>(pc) + 4 <= file->ImageSize()) std::memcpy(&w, file->Image() + pc, 4);
  pc += 4;
  return w;
}

bool CScript::RestoreFrom(uint32_t entry, uint32_t relativePc, int32_t baseIn, uint32_t flagsIn,
                          const ScriptValue* cells, uint32_t count, uint32_t capacity, int32_t waitIdIn,
                          int32_t waitArgCountIn, uint32_t lastKindIn) {
  // The image was reloaded and may have changed; a function that moved makes the saved pc
  // meaningless, so the run is refused.
  if (FunctionEntry() != entry || count > static_cast<uint32_t>(kScriptMaxStackCells) ||
      capacity > static_cast<uint32_t>(kScriptMaxStackCells))
    return false;
  for (int32_t i = 0; i < top; ++i) FreeCell(stack[static_cast<size_t>(i)]);
  top = 0;
  // Keeps the saved capacity if it leaves room above the cells, else one spare: 10 cells with
  // capacity 32 give 32, with capacity 10 give 11.
  uint32_t wantCap = capacity > count ? capacity : count + 1;
  if (wantCap != static_cast<uint32_t>(Capacity())) {
    int64_t diff = static_cast<int64_t>(wantCap) - Capacity();
    if (diff > 0 && g_script.totalCells + static_cast<uint64_t>(diff) > kScriptMaxTotalStackCells) return false;
    stack.assign(wantCap, ScriptValue{0, 0});
    g_script.totalCells = static_cast<uint64_t>(static_cast<int64_t>(g_script.totalCells) + diff);
  }
  // Saved text cells (kind 0x10002) already arrive here as new texts of the pool.
  for (uint32_t i = 0; i < count; ++i) stack[i] = cells[i];
  top = static_cast<int32_t>(count);
  pc = entry + relativePc;
  base = baseIn;
  flags = flagsIn;
  waitId = waitIdIn;
  waitArgCount = waitArgCountIn;
  lastKind = lastKindIn;
  return true;
}

int CScript::Step() {
  if (CheckWait()) return 0;
  return Run();
}

// The arguments go onto the run's own stack in order, where CheckWait finds them at the next step;
// texts are copied into the pool. An id of -1 stands for no wait and is ignored.
void CScript::SetWait(int32_t waitIdIn, std::span<const ScriptTypedArg> args) {
  if (waitIdIn == -1) return;
  waitId = waitIdIn;
  waitArgCount = static_cast<int32_t>(args.size());
  for (const ScriptTypedArg& a : args) {
    bool ok = a.kind == kScriptKindText
                  ? PushText(g_script.texts.New(a.text ? std::string_view(a.text, strnlen(a.text, kScriptMaxTextBytes))
                                                       : std::string_view()))
                  : PushNumber(static_cast<uint32_t>(a.value));
    if (!ok) {
      Script_Log("script run %d: no room for its wait arguments", id);
      break;
    }
  }
}

// Returns 1 to keep the run waiting and 0 to let it go on. The arguments come off the stack, are
// shown to the wait function and go back if it wants more time, so whatever it changes in a number
// carries over to the next check.
int CScript::CheckWait() {
  if (IsPaused()) return 1;
  if (waitId < 0 || waitId >= kScriptWaitIds) return 0;
  ScriptWaitFunction fn = g_script.waits[waitId];
  if (!fn) return 0;
  int n = waitArgCount < 0 ? 0 : waitArgCount;
  if (n > 5) return 1;
  ScriptValue cells[5];
  std::string texts[5];
  ScriptWaitArg args[5];
  // Popped from last to first, so cells[0] is the first argument given to SetWait.
  for (int i = n - 1; i >= 0; --i) cells[i] = Pop();
  for (int i = 0; i < n; ++i) {
    if (cells[i].kind == kScriptKindText) {
      // Moved out of the pool, so the pointer handed to fn stays valid whatever fn does to the
      // pool.
      texts[i] = g_script.texts.Take(cells[i].value);
      args[i] = {0, texts[i].c_str()};
    } else {
      args[i] = {static_cast<int32_t>(cells[i].value), nullptr};
    }
  }
  if (fn(args, n)) {
    for (int i = 0; i < n; ++i) {
      if (cells[i].kind == kScriptKindText) PushText(g_script.texts.Adopt(std::move(texts[i])));
      else PushNumber(static_cast<uint32_t>(args[i].value));
    }
    return 1;
  }
  waitId = -1;
  return 0;
}

// A start value of 3 holds for three checks, 3 to 2, 2 to 1, 1 to 0; the fourth sees 0 and
// releases the run.
int Wait_CountDown(ScriptWaitArg* args, int count) {
  if (count < 1 || args[0].value <= 0) return 0;
  --args[0].value;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Run registry

CScript* Script_FindRun(int32_t id) {
  size_t slot = static_cast<uint32_t>(id) & 0xFFFF;
  if (slot == 0 || slot >= g_script.runs.size()) return nullptr;
  CScript* run = g_script.runs[slot].get();
  if (!run || run->id != id || run->ended) return nullptr;
  return run;
}

void Script_FinishRun(CScript* run) {
  if (run->executing) {
    // Its own step is still on the C stack; the step's caller frees it.
    run->ended = true;
    return;
  }
  Unlink(run);
  Script_FreeRun(run->id);
}

// When a step resumes another run, current forms a chain through previous, unwound in reverse.
// Returns -1 once the run has ended and the caller is to finish it, and 0 if it was not stepped.
int Script_ExecuteRun(CScript* run) {
  if (run->executing || run->ended) return 0;
  if (g_script.depth >= kScriptMaxNesting) {
    Script_Log("script run %d: runs nested too deeply; not resumed", run->id);
    return 0;
  }
  run->previous = g_script.current;
  g_script.current = run;
  g_script.registers.word[0] = static_cast<int32_t>(run->owner);
  run->executing = true;
  ++g_script.depth;
  int rc = run->Step();
  --g_script.depth;
  run->executing = false;
  g_script.current = run->previous;
  run->previous = nullptr;
  // Register word 0 holds the owner of the current run, so it must be set back for the outer one.
  if (g_script.current) g_script.registers.word[0] = static_cast<int32_t>(g_script.current->owner);
  if (run->ended) rc = -1;
  return rc;
}

ScriptRegisters& Script_GetRegisters() { return g_script.registers; }

void Script_InitVM() {
  if (g_script.depth > 0) {
    Script_Log("script: VM reset refused while a run executes");
    return;
  }
  if (g_script.initialised) Script_ShutdownVM();
  for (auto& s : g_script.slots) s.reset();
  g_script.registers = ScriptRegisters{};
  g_script.current = nullptr;
  g_script.head = g_script.tail = nullptr;
  g_script.activeCount = 0;
  g_script.runs.clear();
  g_script.runs.resize(kRunTableStep);
  g_script.freeHint = 1;
  g_script.liveRuns = 0;
  g_script.serial = 0;
  // Only these two entries are set. The others are left as they are here, so a restored run's
  // waitId can still reach a function the host registered earlier.
  g_script.waits[80] = Wait_CountDown;
  g_script.waits[81] = WaitFunctionRunning;
  g_script.initialised = true;
}

void Script_ShutdownVM() {
  if (g_script.depth > 0) {
    Script_Log("script: VM shutdown refused while a run executes");
    return;
  }
  Script_EndAllRuns();
  Script_UnloadAllFiles();
  g_script.runs.clear();
  g_script.liveRuns = 0;
  g_script.runs.shrink_to_fit();
  g_script.current = nullptr;
  g_script.initialised = false;
}

// ---------------------------------------------------------------------------------------
// Starters

int32_t Script_CallFunction(uint32_t owner, const char* name, std::span<const int32_t> args) {
  int32_t slot, fn;
  if (!FindByName(name, &slot, &fn)) return 0;
  auto typed = Numbers(args);
  return StartRun(owner, slot, fn, typed);
}
int32_t Script_CallFunction(uint32_t owner, const char* name, std::initializer_list<int32_t> args) {
  return Script_CallFunction(owner, name, std::span<const int32_t>(args.begin(), args.size()));
}

int32_t Script_CallFunctionById(uint32_t owner, int32_t functionId, std::span<const int32_t> args) {
  int32_t slot, fn;
  if (!FindById(functionId, &slot, &fn)) return 0;
  auto typed = Numbers(args);
  return StartRun(owner, slot, fn, typed);
}
int32_t Script_CallFunctionById(uint32_t owner, int32_t functionId, std::initializer_list<int32_t> args) {
  return Script_CallFunctionById(owner, functionId, std::span<const int32_t>(args.begin(), args.size()));
}

int32_t Script_CallFunctionLimited(uint32_t owner, const char* name, int32_t limit, std::span<const int32_t> args) {
  int32_t slot, fn;
  if (!FindByName(name, &slot, &fn)) return 0;
  // activeRuns counts runs of the whole file, so runs of its other functions use up the limit too.
  // With limit 2 and two runs active, the start is refused.
  if (g_script.slots[slot]->activeRuns >= limit) return 0;
  auto typed = Numbers(args);
  return StartRun(owner, slot, fn, typed);
}
int32_t Script_CallFunctionLimited(uint32_t owner, const char* name, int32_t limit,
                                   std::initializer_list<int32_t> args) {
  return Script_CallFunctionLimited(owner, name, limit, std::span<const int32_t>(args.begin(), args.size()));
}

int32_t Script_CallFunctionTyped(uint32_t owner, const char* name, std::span<const ScriptTypedArg> args) {
  int32_t slot, fn;
  if (!FindByName(name, &slot, &fn)) return 0;
  return StartRun(owner, slot, fn, args);
}

int32_t Script_CallFunctionByIdTyped(uint32_t owner, int32_t functionId, std::span<const ScriptTypedArg> args) {
  int32_t slot, fn;
  if (!FindById(functionId, &slot, &fn)) return 0;
  return StartRun(owner, slot, fn, args);
}

int32_t Script_CallFunctionNoArgs(uint32_t owner, const char* name) {
  return Script_CallFunction(owner, name, std::span<const int32_t>());
}
int32_t Script_CallFunctionTypedNoArgs(uint32_t owner, const char* name) {
  return Script_CallFunctionTyped(owner, name, std::span<const ScriptTypedArg>());
}

// Starts the run like a new one with zeroed arguments; RestoreFrom then replaces its stack and
// position. An id of 0 gets a fresh id.
int32_t Script_RestoreRun(int32_t id, uint32_t owner, const char* name) {
  int32_t slot, fn;
  if (!FindByName(name, &slot, &fn)) return 0;
  return StartRun(owner, slot, fn, {}, id);
}

// ---------------------------------------------------------------------------------------
// Stepping and ending

void Script_StepAllRuns() {
  // A pass can be entered from inside a step. Only the outermost one refills the branch budget, so
  // nested passes spend what is left of it, and the outer pass number is put back at the end.
  const uint32_t outerPass = g_script.pass;
  if (outerPass == 0) g_script.passBranchesLeft = g_script.passBudget;
  if (++g_script.passCounter == 0) g_script.passCounter = 1;
  const uint32_t pass = g_script.passCounter;
  g_script.pass = pass;
  int32_t newRuns = 0;
  CScript* run = g_script.head;
  while (run) {
    // The pass's branches are spent: the runs not reached yet go on in the next pass.
    if (g_script.passBranchesLeft == 0) break;
    if (run->executing || run->ended) {
      run = run->next;
      continue;
    }
    // Without the cap, runs that start further runs could keep this pass going, as new ones land
    // at the tail.
    if (run->bornInPass == pass && ++newRuns > kScriptMaxNewRunsPerPass) {
      run = run->next;  // waits for the next pass
      continue;
    }
    int rc = Script_ExecuteRun(run);
    CScript* next = run->next;  // read after the step: runs appended meanwhile run this pass
    if (rc == -1) Script_FinishRun(run);
    run = next;
  }
  g_script.pass = outerPass;
}

// Returns 0 as well for an unknown or executing run; -1 means the run ended and has been freed, so
// its id is dead.
int32_t Script_ResumeRun(int32_t id) {
  CScript* run = Script_FindRun(id);
  if (!run || run->executing) return 0;
  // The host's own resume (outside any pass and run) may use a whole step's branches, as the
  // host waits for the run's answer.
  if (g_script.pass == 0 && g_script.depth == 0) g_script.passBranchesLeft = g_script.stepBudget;
  int rc = Script_ExecuteRun(run);
  if (rc == -1) Script_FinishRun(run);
  return rc;
}

int32_t Script_EndRun(int32_t id) {
  CScript* run = Script_FindRun(id);
  if (!run || !run->active) return 0;
  Script_FinishRun(run);
  return 1;
}

// next is read before the finish because that may free run. Ended runs are skipped, so an
// executing one is counted once.
template <class Pred>
static int32_t EndMatching(Pred pred) {
  int32_t n = 0;
  for (CScript* run = g_script.head; run;) {
    CScript* next = run->next;
    if (!run->ended && pred(run)) {
      Script_FinishRun(run);
      ++n;
    }
    run = next;
  }
  return n;
}

void Script_EndRunsOfObject(uint32_t owner) {
  EndMatching([owner](CScript* r) { return r->owner == owner; });
}

void Script_EndRunsOfFile(const char* name) {
  if (name == nullptr || *name == '\0') return;
  for (int32_t i = 0; i < kScriptFileSlots; ++i) {
    CScriptFile* f = g_script.slots[i].get();
    if (f && !f->Name().empty() && strcasecmp(f->Name().c_str(), name) == 0) {
      EndMatching([f](CScript* r) { return r->file.get() == f; });
      return;
    }
  }
}

void Script_EndAllRuns() {
  EndMatching([](CScript*) { return true; });
  g_script.texts.Trim();
}

void Script_UnloadFile(int32_t slot) {
  if (static_cast<uint32_t>(slot) >= kScriptFileSlots || !g_script.slots[slot]) return;
  CScriptFile* f = g_script.slots[slot].get();
  // An executing run of this file is only marked; its own shared_ptr keeps the file alive until
  // its step returns.
  EndMatching([f](CScript* r) { return r->file.get() == f; });
  g_script.slots[slot].reset();
  g_script.texts.Trim();  // what the file's runs and variables held goes back
}

// n counts from 0 along the list, oldest start first, ended runs left out; the position shifts as
// runs end, unlike an id.
static CScript* NthActive(int32_t n) {
  if (n < 0) return nullptr;
  for (CScript* run = g_script.head; run; run = run->next) {
    if (run->ended) continue;
    if (n-- == 0) return run;
  }
  return nullptr;
}

bool Script_EndRunAt(int32_t n) {
  CScript* run = NthActive(n);
  if (!run) return false;
  Script_FinishRun(run);
  return true;
}

int32_t Script_EndRunsOfFunction(const char* name) {
  if (name == nullptr) return 0;
  return EndMatching([name](CScript* r) { return std::strcmp(r->FunctionName(), name) == 0; });
}

// ---------------------------------------------------------------------------------------
// Queries

uint32_t Script_GetRunOwner(int32_t id) {
  CScript* run = Script_FindRun(id);
  return run ? run->owner : 0;
}

uint32_t Script_GetCurrentOwner() { return g_script.current ? g_script.current->owner : 0; }

int32_t Script_IsFunctionRunning(const char* name) {
  if (name == nullptr) return 0;
  for (CScript* run = g_script.head; run; run = run->next)
    if (!run->ended && std::strcmp(run->FunctionName(), name) == 0) return 1;
  return 0;
}

int32_t Script_IsFunctionRunningFor(const char* name, uint32_t owner) {
  if (name == nullptr) return 0;
  for (CScript* run = g_script.head; run; run = run->next)
    if (!run->ended && run->owner == owner && std::strcmp(run->FunctionName(), name) == 0) return 1;
  return 0;
}

int32_t Script_CountRuns() {
  int32_t n = 0;
  for (auto& r : g_script.runs)
    if (r) ++n;
  return n;
}

int32_t Script_CountActiveRuns() {
  int32_t n = 0;
  for (CScript* run = g_script.head; run; run = run->next)
    if (!run->ended) ++n;
  return n;
}

int32_t Script_IsRunLive(int32_t id) { return Script_FindRun(id) ? 1 : 0; }

void Script_SetRunOwner(int32_t id, uint32_t owner) {
  if (CScript* run = Script_FindRun(id)) run->owner = owner;
}

void Script_SetCurrentOwner(uint32_t owner) {
  if (g_script.current) g_script.current->owner = owner;
}

int32_t Script_GetCurrentTop() { return g_script.current ? g_script.current->top : 0; }
int32_t Script_GetCurrentRunId() { return g_script.current ? g_script.current->id : 0; }

void Script_PauseRun(int32_t id, int32_t pause) {
  if (CScript* run = Script_FindRun(id)) {
    // Only bit 0 is changed. Flags are part of a snapshot, so a paused run stays paused after a
    // restore.
    if (pause) run->flags |= 1u; else run->flags &= ~1u;
  }
}

void Script_PauseAllRuns(int32_t pause) {
  for (CScript* run = g_script.head; run; run = run->next) {
    if (pause) run->flags |= 1u; else run->flags &= ~1u;
  }
}

const char* Script_GetRunFunctionName(int32_t n) {
  CScript* run = NthActive(n);
  return run ? run->FunctionName() : "";
}

// ---------------------------------------------------------------------------------------
// Waits

void Script_SetWait(int32_t id, std::span<const ScriptTypedArg> args) {
  // Waits can be set only from inside a step, as they belong to the current run; elsewhere nothing
  // happens.
  if (g_script.current) g_script.current->SetWait(id, args);
}
void Script_SetWait(int32_t id, std::initializer_list<ScriptTypedArg> args) {
  Script_SetWait(id, std::span<const ScriptTypedArg>(args.begin(), args.size()));
}

void Script_ClearWaitFunctions() {
  // Takes out the built-in entries 80 and 81 too, until Script_InitVM sets them again.
  for (auto& w : g_script.waits) w = nullptr;
}

int32_t Script_FindWaitFunction(ScriptWaitFunction fn) {
  if (!fn) return -1;
  // An existing entry is looked for in full before a free one is taken: with 64 free and fn at 70
  // the answer is 70, not a second registration at 64.
  for (int32_t i = 64; i < kScriptWaitIds; ++i)
    if (g_script.waits[i] == fn) return i;
  for (int32_t i = 64; i < kScriptWaitIds; ++i)
    if (!g_script.waits[i]) {
      g_script.waits[i] = fn;
      return i;
    }
  return -1;
}

void Script_WaitOnFunction(ScriptWaitFunction fn, int32_t value, uint32_t kind) {
  int32_t id = Script_FindWaitFunction(fn);
  if (id < 0) return;
  ScriptTypedArg a = kind == kScriptKindText ? ScriptTypedArg::Text("") : ScriptTypedArg::Number(value);
  Script_SetWait(id, {a});
}

void Script_WaitOnFunction(ScriptWaitFunction fn, const char* text) {
  int32_t id = Script_FindWaitFunction(fn);
  if (id < 0) return;
  Script_SetWait(id, {ScriptTypedArg::Text(text)});
}

ScriptWaitFunction Script_GetWaitFunction(int32_t id) {
  return static_cast<uint32_t>(id) < kScriptWaitIds ? g_script.waits[id] : nullptr;
}

void Script_SetWaitFunction(int32_t id, ScriptWaitFunction fn) {
  if (static_cast<uint32_t>(id) < kScriptWaitIds) g_script.waits[id] = fn;
}

// ---------------------------------------------------------------------------------------
// Float text, MSVC style: 10 significant digits; fixed when the decimal exponent is -1..9,
// else d.ddde+XXX; trailing fraction zeros dropped, the point kept ("1.", "1.e+010").

void Script_FormatFloat(float f, char* out, size_t outSize) {
  if (outSize == 0) return;
  double d = static_cast<double>(f);
  uint32_t bits = std::bit_cast<uint32_t>(f);
  const char* sign = (bits >> 31) ? "-" : "";
  if (std::isnan(d)) {
    std::snprintf(out, outSize, "%s", bits == 0xFFC00000u ? "-1.#IND" : (bits >> 31) ? "-1.#QNAN" : "1.#QNAN");
    return;
  }
  if (std::isinf(d)) {
    std::snprintf(out, outSize, "%s1.#INF", sign);
    return;
  }
  char e[64];
  std::snprintf(e, sizeof e, "%.9e", d);
  const char* ep = std::strchr(e, 'e');
  int exp10 = ep ? std::atoi(ep + 1) : 0;
  char buf[64];
  if (exp10 >= -1 && exp10 <= 9) {
    // 9 - exp10 decimals keep ten significant digits: 123.5 has exponent 2, prints as 123.5000000
    // and ends as 123.5. For 1000000000 there are no decimals and the point is added below.
    std::snprintf(buf, sizeof buf, "%.*f", 9 - exp10, d);
    size_t n = std::strlen(buf);
    if (std::strchr(buf, '.')) {
      while (n > 0 && buf[n - 1] == '0') buf[--n] = '\0';
    } else {
      buf[n++] = '.';
      buf[n] = '\0';
    }
    std::snprintf(out, outSize, "%s", buf);
    return;
  }
  // Mantissa digits of the %e form, trailing zeros dropped.
  std::string mant(e, ep ? static_cast<size_t>(ep - e) : std::strlen(e));
  while (!mant.empty() && mant.back() == '0') mant.pop_back();
  // At least three exponent digits: 0.015625 has mantissa 1.562500000 and exponent -2, giving
  // 1.5625e-002.
  std::snprintf(out, outSize, "%se%c%03d", mant.c_str(), exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
}

// ---------------------------------------------------------------------------------------
// Natives

NativeFunction g_scriptNatives[kScriptNativeSlots] = {};

float NativeArgs::Float(int i) const { return std::bit_cast<float>(Word(i)); }

NativeResult NativeResult::Float(float f) { return {std::bit_cast<uint32_t>(f), f, nullptr}; }

NativeResult Script_DefaultNative(const NativeArgs&) { return NativeResult::None(); }

void Script_ClearNatives() {
  for (auto& n : g_scriptNatives) n = Script_DefaultNative;
}

void Script_SetNative(int32_t number, NativeFunction fn) {
  if (static_cast<uint32_t>(number) >= kScriptNativeSlots) return;
  g_scriptNatives[number] = fn ? fn : Script_DefaultNative;
}

NativeFunction Script_GetNative(int32_t number) {
  if (static_cast<uint32_t>(number) >= kScriptNativeSlots) return Script_DefaultNative;
  // Entries are null until Script_ClearNatives or Script_SetNative fills them, so null maps to the
  // default and the result can be called without a check.
  NativeFunction fn = g_scriptNatives[number];
  return fn ? fn : Script_DefaultNative;
}
