// Shape-table scripts: loading, the pattern formatter and the per-frame interpreter.

#include "engine/objects/shape_scripts.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/objects/game_hooks.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/text.h"
#include "engine/resource/deftext.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

// Services of the motion code.
int Obj_AnimLoopStep(SceneObject* obj);
int Obj_AnimOnceStep(SceneObject* obj);
void Obj_StartGlide(SceneObject* obj, int32_t targetX, int32_t targetY, int32_t maxSpeed, int32_t shift);
void Shape_PrepareStandardSets();

namespace {

// What the game answers while a table loads and a script runs (see game_hooks.h); the defaults
// are a game with no data of its own.
ShapeScriptHooks g_shape_scripts_hooks;

// Tries the game's hook first, then a number, a sound effect name and, only for text holding a
// dot, a shape name. Text that matches none of these gives defaultValue, as does a null pointer
// when no hook is set.
std::int32_t ParseValue(const char* text, std::int32_t defaultValue) {
  if (g_shape_scripts_hooks.parseValue) return g_shape_scripts_hooks.parseValue(text, defaultValue);
  if (text == nullptr) return defaultValue;
  while (*text == ' ' || *text == '\t') ++text;
  std::int32_t value = 0;
  if (Res_EvalNumber(text, &value)) return value;
  if (*text != '\0') {
    const std::int32_t effect = Snd_FindEffect(text);
    if (effect > 0) return effect;
    if (std::strchr(text, '.') != nullptr) return Shape_FindByName(text);
  }
  return defaultValue;
}

const char* WaveFile(std::int32_t id) { return g_shape_scripts_hooks.waveFile ? g_shape_scripts_hooks.waveFile(id) : nullptr; }

void ReportProblem(std::int32_t id, const char* fileName, const char* text, std::int32_t number) {
  if (g_shape_scripts_hooks.reportProblem) g_shape_scripts_hooks.reportProblem(id, fileName, text, number);
}

// Gives -1 both for a file that does not open and for a size that does not fit a signed 32-bit
// value; LoadTable treats that and an empty file alike, as no table.
std::int32_t FileSize(const char* name) {
  if (g_shape_scripts_hooks.fileSize) return g_shape_scripts_hooks.fileSize(name);
  const PackFileHandle h = Pak_OpenFile(name, 0);
  if (h < 0) return -1;
  const std::uint32_t size = Pak_GetFileSize(h);
  Pak_CloseFile(h);
  return size > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(size);
}

std::int32_t CallScript(const char* name, std::span<const std::int32_t> args) {
  return g_shape_scripts_hooks.callScript ? g_shape_scripts_hooks.callScript(0, name, args) : 0;
}

void ResumeScript(std::int32_t run) {
  if (g_shape_scripts_hooks.resumeScript) g_shape_scripts_hooks.resumeScript(run);
}

// Rows are byte strings: a procedure name can leave the words after it unaligned.
using Row = std::vector<uint8_t>;

struct Table {
  std::vector<Row> rows;  // index 0 unused; an empty row is a missing one
};

Table g_scripts;
Table g_shape_scripts_defs;

constexpr int32_t kMaxRows = 100000;          // largest count key accepted
constexpr std::size_t kMaxRowBytes = 1 << 20;  // a row never grows past this
// The padding lets a reader holding the raw row pointer look a few words past the last item and
// find zeros instead of leaving the buffer.
constexpr std::size_t kRowPadding = 16;       // zero bytes after the end word
constexpr int32_t kMaxCallParameters = 9;

// The object words that carry the script state.
inline int32_t& PositionWord(SceneObject* o) { return o->spare320; }
inline int32_t& CounterWord(SceneObject* o) { return o->spare368; }

// spare308 holds two values: the script number in the low 16 bits and the wait state in the high
// 16 bits. Each setter masks the other half back in, so changing the script number leaves a wait
// state as it was.
inline int32_t ScriptNumber(const SceneObject* o) { return o->spare308 & 0xFFFF; }
inline int32_t WaitState(const SceneObject* o) { return static_cast<int32_t>(static_cast<uint32_t>(o->spare308) >> 16); }
inline void SetScriptNumber(SceneObject* o, int32_t n) {
  o->spare308 = static_cast<int32_t>((static_cast<uint32_t>(o->spare308) & 0xFFFF0000u) | (static_cast<uint32_t>(n) & 0xFFFF));
}
inline void SetWaitState(SceneObject* o, int32_t w) {
  o->spare308 = static_cast<int32_t>((static_cast<uint32_t>(o->spare308) & 0xFFFFu) | static_cast<uint32_t>(w) << 16);
}

// Copies the word bytewise because the row may have an odd length after a procedure name; WordAt
// reads the same way.
void Put(Row& row, uint32_t word) {
  const std::size_t at = row.size();
  row.resize(at + 4);
  std::memcpy(row.data() + at, &word, 4);
}

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Keeps empty parts, so "a,,b" gives three strings and an empty input gives one. Words filters the
// empty ones out; the item compilers accept them and add nothing.
std::vector<std::string> Split(const std::string& s, const char* separators) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = s.find_first_of(separators, at);
    out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  for (const std::string& w : Split(s, " \t"))
    if (!w.empty()) out.push_back(w);
  return out;
}

// Packs an operation into the high half and a 16-bit operand into the low half; higher operand
// bits are cut off, so larger values need a word of their own.
uint32_t Op(uint32_t op, uint32_t low) { return op << 16 | (low & 0xFFFF); }

// Compiles one item; false when it cannot be compiled (nothing is added then).
bool CompileItem(const std::string& raw, Row& row) {
  const std::string item = Trimmed(raw);
  if (item.empty()) return true;
  const char c = item[0];
  const std::string rest = item.substr(1);
  switch (c) {
    case '\\': {
      const std::vector<std::string> w = Words(rest);
      if (w.empty()) return false;
      const std::string& pattern = w[0];
      int32_t n = 0;
      const bool haveN = w.size() > 1 && Res_EvalNumber(w[1].c_str(), &n) != 0;
      int32_t first = 0, f = 1, e = 1;
      // A name with '*' stands for a run of shapes with a common prefix, and the number after it
      // is how many directions share that run. For 32 shapes and the number 8, e is 8 and f is 4
      // frames for each direction. Without '*' the number is the frame count itself and e stays 1.
      if (pattern.find('*') != std::string::npos) {
        int32_t count = 0;
        if (Shape_FindByPrefix(pattern.c_str(), &first, &count) && count > 0) {
          e = haveN && n > 0 ? n : 1;
          // The division drops a remainder: 30 shapes in 8 directions give 3 frames each, and the
          // last 6 shapes belong to no direction.
          f = e < 2 ? count : count / e;
        } else {
          // With no matching shapes the group is still compiled, as one frame of the fallback
          // shape, so the words after it keep their places.
          first = Shape_GetFallbackId();
        }
      } else {
        first = ParseValue(pattern.c_str(), Shape_GetFallbackId());
        f = haveN ? n : 1;
      }
      // A group takes three words, 12 bytes: operation with frame count, direction count, first
      // shape. Shape_RestartScript, Shape_GetScriptEntry and Shape_RunScript all rely on these
      // offsets.
      Put(row, Op(kScriptGroup, static_cast<uint32_t>(f)));
      Put(row, static_cast<uint32_t>(e));
      Put(row, static_cast<uint32_t>(first));
      return true;
    }
    case '#':
      Put(row, Op(kScriptDelay, static_cast<uint32_t>(ParseValue(SkipBlanks(rest.c_str()), 0))));
      return true;
    case '{':
      // Only the command code is packed here. Its parameters are the plain items that follow in
      // the row, each compiled by the default case into a full 32-bit word.
      Put(row, Op(kScriptControl, static_cast<uint32_t>(ParseValue(SkipBlanks(rest.c_str()), 0))));
      return true;
    case '$': {
      const std::string text = Trimmed(rest);
      int32_t n = 0, effect = -1;
      // A number is first turned into a wave name through the game's hook, while other text is
      // looked up directly. An effect that is not found compiles to 0xFFFF, which the interpreter
      // passes over silently.
      if (Res_EvalNumber(text.c_str(), &n)) {
        const char* name = WaveFile(n);
        if (name) effect = Snd_FindEffect(name);
      } else {
        effect = Snd_FindEffect(text.c_str());
      }
      Put(row, Op(kScriptSound, effect > 0 ? static_cast<uint32_t>(effect) : 0xFFFFu));
      return true;
    }
    case '!': {
      const std::vector<std::string> w = Words(rest);
      if (w.empty() || w[0].size() > 0xFFFF) return false;
      const std::string& name = w[0];
      // Layout is the operation with the name length, the name and its NUL, the parameter count,
      // then one word for each parameter. A 4-letter name puts the count 9 bytes after the start
      // of the item, so the words from there on are unaligned.
      Put(row, Op(kScriptCall, static_cast<uint32_t>(name.size())));
      row.insert(row.end(), name.begin(), name.end());
      row.push_back(0);
      Put(row, static_cast<uint32_t>(w.size() - 1));
      for (std::size_t i = 1; i < w.size(); ++i) Put(row, static_cast<uint32_t>(ParseValue(w[i].c_str(), 0)));
      return true;
    }
    default:
      Put(row, static_cast<uint32_t>(ParseValue(item.c_str(), 0)));
      return true;
  }
}

// Definition rows: a "\" item is its text and a NUL, any other item one value word.
bool CompileDefItem(const std::string& raw, Row& row) {
  const std::string item = Trimmed(raw);
  if (item.empty()) return true;
  if (item[0] == '\\') {
    const char* text = SkipBlanks(item.c_str() + 1);
    row.insert(row.end(), text, text + std::strlen(text));
    row.push_back(0);
    return true;
  }
  Put(row, static_cast<uint32_t>(ParseValue(item.c_str(), 0)));
  return true;
}

using ItemCompiler = bool (*)(const std::string&, Row&);

struct TextsGuard {
  ~TextsGuard() { Res_FreeTexts(); }
};

// Builds the rows in a fresh table and moves it in only at the end, so a return of 0 leaves the
// old table untouched. A successful load destroys the old rows and with them the pointers handed
// out by Shape_GetScriptRow and Shape_GetDefPattern.
int32_t LoadTable(const char* path, const char* blockName, const char* countKey, const char* rowKey,
                  ItemCompiler compile, Table& table) {
  if (!path || FileSize(path) <= 0) return 0;
  if (Res_LoadText(path) == 0) return 0;
  // Declared only after the text has loaded, so each later return, early or not, frees it exactly
  // once.
  TextsGuard guard;
  const DefinitionBlock block = Res_FindBlock(blockName, 0);
  int32_t count = 0;
  if (block == 0 || Res_GetNumber(countKey, 1, block, &count) == 0 || count < 0 || count > kMaxRows) return 0;
  Table fresh;
  if (g_shape_scripts_hooks.loadIdList) {
    // The game's id-list reader: one reader and one set of problem reports for every table.
    // Each item compiles into its words; a row stops growing at its cap.
    g_shape_scripts_hooks.loadIdList(blockName, rowKey, fresh.rows, count, [compile](const char* item, Row& row) -> int32_t {
      // The callback reports the bytes it added, 0 when the row is already past its cap, or -1 for
      // a bad item after cutting the row back to its earlier length.
      const std::size_t before = row.size();
      if (before > kMaxRowBytes) return 0;
      if (!compile(item, row)) {
        row.resize(before);
        return -1;
      }
      return static_cast<int32_t>(row.size() - before);
    });
    for (Row& row : fresh.rows)
      if (!row.empty()) row.resize(row.size() + kRowPadding, 0);
  } else {
    // Without the game, the engine reads the rows itself.
    fresh.rows.resize(static_cast<std::size_t>(count) + 1);
    // Row keys are read by occurrence until none is left; the place in the table comes from the
    // number before the first comma. So rows may stand in any order, and gaps stay empty.
    for (int32_t k = 1;; ++k) {
      const char* value = Res_GetValue(rowKey, k, block);
      if (!value) break;
      const std::string text = value;
      const std::size_t comma = text.find(',');
      int32_t index = 0;
      const std::string indexText = Trimmed(text.substr(0, comma));
      if (Res_EvalNumber(indexText.c_str(), &index) == 0 || index < 1 || index > count) {
        ReportProblem(210, path, value, index);
        continue;
      }
      Row& row = fresh.rows[static_cast<std::size_t>(index)];
      // For a repeated index the later row wins: the problem is reported and the earlier words are
      // dropped before the new ones are compiled.
      if (!row.empty()) {
        ReportProblem(211, path, value, index);
        row.clear();
      }
      if (comma != std::string::npos) {
        for (const std::string& item : Split(text.substr(comma + 1), ",")) {
          if (!compile(item, row)) ReportProblem(209, path, item.c_str(), index);
          if (row.size() > kMaxRowBytes) break;
        }
      }
      Put(row, 0);
      row.resize(row.size() + kRowPadding, 0);
    }
  }
  table = std::move(fresh);
  return 1;
}

// Treats a number out of range, a row never filled in and a row whose first word is 0 all as
// missing. An index listed without items falls in the last group, since it holds just the end
// word.
const Row* ShapeScriptsRowOf(const Table& t, int32_t n) {
  if (n < 1 || static_cast<std::size_t>(n) >= t.rows.size()) return nullptr;
  const Row& row = t.rows[static_cast<std::size_t>(n)];
  if (row.size() < 4) return nullptr;
  uint32_t first;
  std::memcpy(&first, row.data(), 4);
  return first == 0 ? nullptr : &row;
}

// A word of a row; 0 (the end word) at or past the end.
inline uint32_t WordAt(const Row& row, int64_t pos) {
  // Reading 0 outside the row makes a damaged or cut-off row look finished, so the interpreter
  // stops there instead of leaving the buffer.
  if (pos < 0 || static_cast<std::size_t>(pos) + 4 > row.size()) return 0;
  uint32_t w;
  std::memcpy(&w, row.data() + pos, 4);
  return w;
}

bool RealShape(int32_t id) { return id != -1 && id != Shape_GetFallbackId(); }

// Mirroring works by negating a zoom factor. An object without zoom first gets 0x10000 on both
// axes, so there is a value to negate; flipping the same axis twice restores the sign.
void FlipAxis(SceneObject* obj, bool horizontal) {
  if (!(obj->flags & kDrawZoom)) {
    obj->flags |= kDrawZoom;
    obj->zoomX = obj->zoomY = 0x10000;
  }
  if (horizontal) obj->zoomX = -obj->zoomX;
  else obj->zoomY = -obj->zoomY;
  if (obj->zoomX == 0 && obj->zoomY == 0) obj->flags &= ~kDrawZoom;
}

}  // namespace

void Shape_SetScriptHooks(const ShapeScriptHooks& hooks) { g_shape_scripts_hooks = hooks; }

int32_t Shape_LoadShapeTable(const char* path) {
  return LoadTable(path, "shape_table", "shp_max", "shp", CompileItem, g_scripts);
}

int32_t Shape_LoadShapeDefs(const char* path) {
  // The standard sets are prepared only once the new definitions are in place; after a failed load
  // the old definitions are still there and nothing is prepared again.
  const int32_t loaded = LoadTable(path, "shape_def", "def_max", "item", CompileDefItem, g_shape_scripts_defs);
  if (loaded) Shape_PrepareStandardSets();
  return loaded;
}

void Shape_FreeShapeTables() {
  g_scripts = Table{};
  g_shape_scripts_defs = Table{};
}

// The pointer leads into the table and is valid only until the next successful load or
// Shape_FreeShapeTables. Words after a procedure call may be unaligned, so copy them out rather
// than indexing through the pointer.
const int32_t* Shape_GetScriptRow(int32_t n) {
  const Row* row = ShapeScriptsRowOf(g_scripts, n);
  return row ? reinterpret_cast<const int32_t*>(row->data()) : nullptr;
}

std::size_t Shape_GetScriptRowBytes(int32_t n) {
  const Row* row = ShapeScriptsRowOf(g_scripts, n);
  return row ? row->size() - kRowPadding : 0;
}

// This is the highest script number, not the number of usable scripts: missing rows count too.
int32_t Shape_GetScriptCount() { return g_scripts.rows.empty() ? 0 : static_cast<int32_t>(g_scripts.rows.size() - 1); }

const char* Shape_GetDefPattern(int32_t n) {
  const Row* row = ShapeScriptsRowOf(g_shape_scripts_defs, n);
  return row ? reinterpret_cast<const char*>(row->data()) : nullptr;
}

// Reads the three words of a leading group without checking the operation, so the results have
// meaning only for a row that opens with a "\" item.
int32_t Shape_GetScriptEntry(int32_t n, int32_t* first, int32_t* framesPerDirection, int32_t* directions) {
  const Row* row = ShapeScriptsRowOf(g_scripts, n);
  if (!row) return 0;
  if (first) *first = static_cast<int32_t>(WordAt(*row, 8));
  if (framesPerDirection) *framesPerDirection = static_cast<int32_t>(WordAt(*row, 0) & 0xFFFF);
  if (directions) *directions = static_cast<int32_t>(WordAt(*row, 4));
  return 1;
}

int32_t Shape_GetScriptNumber(const SceneObject* obj) { return obj ? ScriptNumber(obj) : 0; }
int32_t Shape_GetScriptWait(const SceneObject* obj) { return obj ? WaitState(obj) : 0; }
int32_t Shape_GetScriptPosition(const SceneObject* obj) { return obj ? obj->spare320 : 0; }
int32_t Shape_GetScriptCounter(const SceneObject* obj) { return obj ? obj->spare368 : 0; }

// Codes 1 to 8 become steps of 32 on a circle of 256, so 3 gives 64. Other values pass through as
// angles, which means the angles 1 to 8 cannot be given directly.
int32_t Shape_DirectionAngle(int32_t code) {
  if (code >= 1 && code <= 8) return (code - 1) * 32;
  return code;
}

// Returns null and leaves the object alone when the row is missing. The script number must be set
// before the restart, because Shape_RestartScript finds its row through it.
const int32_t* Shape_StartScript(SceneObject* obj, int32_t n, int32_t direction) {
  if (!obj) return nullptr;
  const int32_t* row = Shape_GetScriptRow(n);
  if (!row) return nullptr;
  obj->stateFlags |= kObjRunsScript;
  SetScriptNumber(obj, n);
  Shape_RestartScript(obj, direction);
  return row;
}

void Shape_RestartScript(SceneObject* obj, int32_t direction) {
  if (!obj) return;
  CounterWord(obj) = 0;
  const Row* row = ShapeScriptsRowOf(g_scripts, ScriptNumber(obj));
  if (!row) return;
  const int32_t f = static_cast<int32_t>(WordAt(*row, 0) & 0xFFFF);
  const int32_t e = static_cast<int32_t>(WordAt(*row, 4));
  obj->shapeId = static_cast<int32_t>(WordAt(*row, 8));
  obj->framesLeft = static_cast<int16_t>(f);
  obj->frameCount = static_cast<uint16_t>(f);
  // The leading group has just been applied here, so the script goes on at the word after its 12
  // bytes.
  PositionWord(obj) = 12;
  if (e == 4 || e == 8 || e == 16 || e == 32) {
    const int32_t angle = Shape_DirectionAngle(direction);
    // Adding half a sector rounds to the nearest direction, and the mask wraps the circle. With e
    // = 8, angle 64 gives (64 + 16) / 32 = 2, so with f = 4 the shape moves on by 8. Angle 250
    // wraps to 10 and lands in sector 0.
    const int32_t sector = ((angle + 128 / e) & 255) / (256 / e);
    obj->shapeId += f * sector;
  }
  obj->firstShapeId = obj->shapeId;
  // The words up to the first stopping point run at once, so a delay or sound at the start of a
  // row takes effect with the first frame.
  Shape_RunScript(obj, 0, obj->shapeId);
}

// Runs words from the stored position until one of them stops the pass. A nonzero ended means the
// current frames have run out, 0 means a start or a change of frame within them; shown is the
// shape the caller wants kept or tested. The result tells the caller whether the animation came to
// an end.
int32_t Shape_RunScript(SceneObject* obj, int32_t ended, int32_t shown) {
  if (!obj) return ended;
  const Row* rowPtr = ShapeScriptsRowOf(g_scripts, ScriptNumber(obj));
  if (!rowPtr) return ended;
  const Row& row = *rowPtr;
  int64_t pos = PositionWord(obj);
  bool restarted = false;
  // Both values describe the row's leading group, shifted to the chosen direction. A later group
  // does not change them, so the replay commands below always work on the leading group's frames.
  const int32_t count = obj->frameCount;
  const int32_t first = obj->firstShapeId;
  auto store = [&](int64_t at) { PositionWord(obj) = static_cast<int32_t>(at); };
  // Every word moves the position forward and the row is restarted at most once, so one
  // pass reads each word at most twice.
  while (true) {
    const uint32_t w = WordAt(row, pos);
    if (w == 0) {
      // In mid-group the script simply rests on the end word. Once the frames have ended the row
      // starts over, and reaching the end a second time in the same pass returns 1, which is how a
      // plain looping row reports each finished round.
      if (ended == 0) {
        store(pos);
        return 0;
      }
      if (restarted) {
        store(pos);
        return 1;
      }
      pos = 0;
      restarted = true;
      continue;
    }
    const uint32_t op = w >> 16;
    const uint32_t d = w & 0xFFFF;
    switch (op) {
      case kScriptCall: {
        const int64_t nameAt = pos + 4;
        const int64_t countAt = nameAt + d + 1;
        if (static_cast<std::size_t>(countAt) + 4 > row.size()) {  // not a row we compiled
          store(pos);
          return ended;
        }
        const uint32_t k = WordAt(row, countAt);
        // For a 4-letter name and two parameters, the count is at pos + 9, the parameters start at
        // pos + 13 and the next item is at pos + 21.
        const int64_t next = countAt + 4 + 4 * static_cast<int64_t>(k);
        if (k > kMaxCallParameters) {
          static const std::string kTooMany = os::Big5("Shape Table Script 參數數目太多 !");
          Plat_MessageBox(kTooMany.c_str(), "Warning", mb::kOk);
        } else {
          int32_t args[1 + kMaxCallParameters];
          // The object's handle always goes first, so a script written with two parameters
          // receives three values.
          args[0] = static_cast<int32_t>(Obj_GetHandle(obj));
          for (uint32_t i = 0; i < k; ++i) args[1 + i] = static_cast<int32_t>(WordAt(row, countAt + 4 + 4 * i));
          const char* name = reinterpret_cast<const char*>(row.data() + nameAt);
          const int32_t run = CallScript(name, std::span<const int32_t>(args, 1 + k));
          if (run != 0) ResumeScript(run);
        }
        // The call is passed over even when it had too many parameters and was not made, so the
        // rest of the row still runs.
        pos = next;
        continue;
      }
      case kScriptDelay:
        obj->delayCounter = obj->delayReload = static_cast<int16_t>(d);
        pos += 4;
        continue;
      case kScriptSound:
        if (d != 0xFFFF) Snd_PlayEffect(static_cast<int32_t>(d), 0);
        pos += 4;
        continue;
      case kScriptGroup:
        // At the start of the row the stored count and first shape are used instead of the row's
        // own words, because the row holds the shape of the first direction only. ended stays set
        // here, so the pass can still report the end of the round.
        if (pos == 0) {
          obj->framesLeft = static_cast<int16_t>(obj->frameCount);
          obj->shapeId = obj->firstShapeId;
        } else {
          // A later group takes effect whenever it is reached, even in mid-group. Clearing ended
          // makes the commands after it see a group that has only begun.
          obj->framesLeft = static_cast<int16_t>(d);
          obj->shapeId = static_cast<int32_t>(WordAt(row, pos + 8));
          ended = 0;
        }
        pos += 12;
        continue;
      case kScriptControl:
        break;
      default:
        // A word with no known operation is stepped over as plain data.
        pos += 4;
        continue;
    }
    // Control commands.
    const int32_t p = static_cast<int32_t>(WordAt(row, pos + 4));
    switch (d) {
      case 0xFFF1: {
        int32_t dx = p;
        const int32_t dy = static_cast<int32_t>(WordAt(row, pos + 8));
        const int32_t speed = static_cast<int32_t>(WordAt(row, pos + 12));
        int32_t shift = static_cast<int32_t>(WordAt(row, pos + 16));
        // A negative shift word is a flag as well as a value: its low 16 bits are the shift, and
        // the horizontal distance is mirrored when the object is flipped, so the glide follows the
        // way it faces.
        if (shift < 0) {
          shift &= 0xFFFF;
          if ((obj->flags & kDrawZoom) && obj->zoomX < 0) dx = -dx;
        }
        Obj_StartGlide(obj, obj->baseX + dx, obj->baseY + dy, speed, shift);
        pos += 20;
        continue;
      }
      case 0xFFF2:
        FlipAxis(obj, false);
        pos += 4;
        continue;
      case 0xFFF3:
        FlipAxis(obj, true);
        pos += 4;
        continue;
      case 0xFFF4:
        // The position is stored past the parameter before leaving, so the wait is not started
        // again. Shape_StepAnimation counts it down, and with p = 3 four steps pass without moving
        // the animation, because the wait ends when the counter drops below 0.
        SetWaitState(obj, kScriptWaitFrames);
        CounterWord(obj) = p;
        store(pos + 8);
        return 0;
      case 0xFFF5:
        if (obj->framesLeft == 1 && obj->frameCount == 0) {
          SetWaitState(obj, kScriptWaitFrames);
          CounterWord(obj) = p;
          store(pos + 8);
          return ended;
        }
        store(pos);
        return ended;
      case 0xFFF6:
        // The new row starts with direction 0, its first sector. Its opening pass runs with ended
        // at 0, so a jump found there waits, and two scripts that name each other cannot recurse.
        if (ended) {
          SetScriptNumber(obj, p & 0xFFFF);
          store(0);
          Shape_RestartScript(obj, 0);
        }
        return 0;
      case 0xFFF7:
        // Stays on this command until the wanted shape is current, testing again on each pass.
        if (obj->shapeId == p) {
          pos += 8;
          continue;
        }
        store(pos);
        return ended;
      case 0xFFF8:
        if (ended) {
          obj->framesLeft = 1;
          obj->delayCounter = 30000;
          // The row may have wrapped to its leading group within this pass, which resets the
          // shape; this puts the last shown one back. The position stays on this command, so it
          // holds the shape again when the long delay is over.
          obj->shapeId = shown;
        }
        store(pos);
        return ended;
      case 0xFFFA: {
        int32_t c = CounterWord(obj);
        // Plays backwards: once the frame step has moved the shape up by one, taking off two
        // leaves it one lower than before.
        if (c > 0) {
          obj->shapeId -= 2;
          obj->framesLeft = 2;
          c -= 1;
          CounterWord(obj) = c;
          store(pos);
          if (c == 0) {
            // The way back is done, so the last p + 1 frames play forwards again. With 6 frames
            // and p = 3 the shapes run first + 4, + 3, + 2, and this sets first + 2 with 4 frames
            // left, ending on the last frame.
            const int32_t n = std::max(count, 1);
            const int32_t e = std::min(p + 1, n);
            obj->framesLeft = static_cast<int16_t>(e);
            obj->shapeId = first + n - e;
            return 1;
          }
          return 0;
        }
        if (!ended) {
          store(pos);
          return 0;
        }
        // Turning back needs at least two frames and a real shape; otherwise the command is
        // skipped and the row goes on.
        if (count > 1 && p != 0 && RealShape(shown)) {
          CounterWord(obj) = std::min(p, count) - 1;
          obj->framesLeft = 2;
          obj->shapeId = first + count - 2;
          store(pos);
          return 0;
        }
        pos += 8;
        continue;
      }
      case 0xFFFC:
        // Holds the script here for p passes, counting those in mid-group or after the row has
        // wrapped. A pass that arrives with its frames ended and no wrap goes straight on and
        // clears the counter for the next use.
        if ((ended == 0 || restarted) && CounterWord(obj) < p) {
          CounterWord(obj) += 1;
          store(pos);
          return ended;
        }
        CounterWord(obj) = 0;
        pos += 8;
        continue;
      case 0xFFFD:
        if (ended && RealShape(shown)) {
          // Repeats the last p frames, with 0 taken as 1: 8 frames and p = 3 give first + 5 with 3
          // left. The position is not stored, so the next pass starts where this one did and runs
          // the words before this command again.
          const int32_t e = std::min(p != 0 ? p : 1, count);
          obj->shapeId = first + count - e;
          obj->framesLeft = static_cast<int16_t>(e);
        }
        return ended;
      case 0xFFFE:
        if (ended && RealShape(shown)) {
          // Repeats all but the first p frames: 8 frames and p = 3 give first + 3 with 5 left. As
          // above, the position is left where the pass began.
          const int32_t g = std::max(count - p, 0);
          obj->shapeId = first + count - g;
          obj->framesLeft = static_cast<int16_t>(g);
        }
        return ended;
      default:
        pos += 4;
        continue;
    }
  }
}

int32_t Shape_StepAnimation(SceneObject* obj) {
  if (!obj) return 0;
  // An object without a real shape reports its end at once, so a caller waiting for the animation
  // is not held up.
  if (obj->shapeId == -1 || obj->shapeId == Shape_GetFallbackId()) return 1;
  if (!(obj->stateFlags & kObjRunsScript)) return Obj_AnimLoopStep(obj);
  const int32_t wait = WaitState(obj);
  if (wait == kScriptWaitFrames) {
    // The step on which the wait runs out also returns 0; the frames move again from the next
    // step.
    if (--CounterWord(obj) < 0) {
      SetWaitState(obj, 0);
      CounterWord(obj) = 0;
    }
    return 0;
  }
  if (wait != 0) return 0;
  // Kept from before the step, both to notice a change of frame and to pass the earlier shape on
  // to the script.
  const int32_t s = obj->shapeId;
  if (Obj_AnimOnceStep(obj)) return Shape_RunScript(obj, 1, obj->shapeId);
  if (obj->shapeId != s) return Shape_RunScript(obj, 0, s);
  return 0;
}

// Steps every object linked behind the first one, stopping at a null link or on coming back to the
// start, but returns the result of the first object only.
int32_t Shape_StepAnimationChain(SceneObject* obj) {
  if (!obj) return 0;
  const int32_t result = Shape_StepAnimation(obj);
  int32_t steps = 0;  // a damaged chain cannot hold the frame forever
  for (SceneObject* o = obj->next; o && o != obj && steps <= kObjMaxPool; o = o->next, ++steps) Shape_StepAnimation(o);
  return result;
}

SceneObject* Shape_CopyAnimation(SceneObject* source, SceneObject* destination) {
  if (!source || !destination) return destination;
  destination->shapeId = source->shapeId;
  destination->delayCounter = source->delayCounter;
  destination->delayReload = source->delayReload;
  destination->framesLeft = source->framesLeft;
  destination->frameCount = source->frameCount;
  destination->firstShapeId = source->firstShapeId;
  // Number with wait state, position and counter only make sense together, so they are copied as a
  // set, and the copy goes on from the same word of the row.
  if (source->stateFlags & kObjRunsScript) {
    destination->stateFlags |= kObjRunsScript;
    destination->spare308 = source->spare308;
    destination->spare320 = source->spare320;
    destination->spare368 = source->spare368;
  }
  return destination;
}

// Understands %d, %0 with one width digit and d, %s and %%. Anything else, a missing argument or a
// result too long for out gives false and an empty string, never a cut-off one. Numbers and texts
// are taken separately: "%s%02d" with the arguments 7 and "ab" gives "ab07".
bool Shape_FormatPattern(char* out, std::size_t size, const char* pattern, std::initializer_list<PatternArg> args) {
  if (!out || size == 0) return false;
  out[0] = '\0';
  if (!pattern) return false;
  std::string r;
  // Each conversion takes the next argument of its own kind.
  auto nextNumber = args.begin(), nextText = args.begin();
  auto take = [&](decltype(nextNumber)& it, bool text) -> const PatternArg* {
    while (it != args.end() && it->isText != text) ++it;
    return it == args.end() ? nullptr : &*it++;
  };
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') {
      r += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      r += '%';
      continue;
    }
    int width = 0;
    bool zero = false;
    if (*p == '0') {
      zero = true;
      ++p;
      if (*p < '1' || *p > '9') return false;
      width = *p++ - '0';
    }
    if (*p == 'd') {
      const PatternArg* a = take(nextNumber, false);
      if (!a) return false;
      const bool negative = a->number < 0;
      std::string body = std::to_string(a->number);
      // Removing the sign from the text, rather than negating the number, also works for the
      // smallest integer. The sign still counts towards the width, so -5 with %03d gives "-05".
      if (negative) body.erase(0, 1);
      while (zero && static_cast<int>(body.size() + (negative ? 1 : 0)) < width) body.insert(body.begin(), '0');
      r += negative ? "-" + body : body;
    } else if (*p == 's' && !zero) {
      const PatternArg* a = take(nextText, true);
      if (!a) return false;
      r += a->text;
    } else {
      // A lone '%' at the end of the pattern also comes here, which keeps the loop from stepping
      // past the terminating NUL.
      return false;
    }
  }
  if (r.size() + 1 > size) return false;
  std::memcpy(out, r.c_str(), r.size() + 1);
  return true;
}

// The count is cleared first, so it is 0 after each kind of failure: a pattern that cannot be
// formatted, a name longer than kShapeNameMax or no matching shape.
int32_t Shape_FindPattern(const char* pattern, std::initializer_list<PatternArg> args, int32_t* count) {
  if (count) *count = 0;
  char name[kShapeNameMax + 1];
  if (!Shape_FormatPattern(name, sizeof name, pattern, args)) return 0;
  int32_t first = 0, n = 0;
  if (!Shape_FindByPrefix(name, &first, &n) || n <= 0) return 0;
  if (count) *count = n;
  return first;
}

int32_t Shape_FindNumbered(int32_t number, int32_t firstChoice) {
  const char* pattern = Shape_GetDefPattern(502);
  if (!pattern) return 0;
  int32_t n = 0;
  // A nonzero firstChoice is tried before number, which then serves as the fallback. Success is
  // judged by the count, not by the returned id.
  if (firstChoice != 0) {
    const int32_t first = Shape_FindPattern(pattern, {firstChoice}, &n);
    if (n > 0) return first;
  }
  const int32_t first = Shape_FindPattern(pattern, {number}, &n);
  return n > 0 ? first : 0;
}
