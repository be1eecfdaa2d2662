#pragma once
// Shape-table scripts: small frame scripts that animate effects and characters. The boot
// compiles every script of DATA\SHAPETABLE.TXT into a row of 32-bit words; a scene object
// starts a row with Shape_StartScript and advances it once per frame with
// Shape_StepAnimation. The shape-definition table (DATA\ShapeAutoSet.txt) holds the
// shape-name patterns that find character and weapon frames.
//
// Compiled row layout (byte offsets into the row; words are little-endian and may sit at
// any byte offset after a procedure call's name):
//   frame group  3 words: (0x5C << 16) + frames, directions, first shape id
//   delay        1 word:  (0x23 << 16) + frames
//   sound        1 word:  (0x24 << 16) + effect number (0xFFFF unknown)
//   control      1 word:  (0x7B << 16) + code, its parameters follow as plain words
//   call         (0x21 << 16) + L, L name bytes and a NUL, parameter count k, k words
//   parameter    1 word
// A word 0 ends the row; the first item is the header group, so a script's position starts
// at 12.
//
// Patterns of the definition table are data: they are expanded by Shape_FormatPattern, which
// knows "%d", "%0Nd" (N up to 9), "%s" and "%%" only and refuses a pattern whose conversions
// do not match the arguments given. Main thread only.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/objects/scene_object.h"

// State flag of an object that runs a script.
inline constexpr uint32_t kObjRunsScript = 0x200;
// Wait state of a paused script.
inline constexpr int32_t kScriptWaitFrames = 0x23;

// Script opcodes (high half of a word) and control codes.
enum : uint32_t {
  kScriptCall = 0x21,
  kScriptDelay = 0x23,
  kScriptSound = 0x24,
  kScriptGroup = 0x5C,
  kScriptControl = 0x7B,
};

// Loads DATA\SHAPETABLE.TXT (block shape_table, count shp_max, keys shp). 1 when a table
// was loaded; 0 leaves the previous table (missing file, block or count).
int32_t Shape_LoadShapeTable(const char* path);
// Loads DATA\ShapeAutoSet.txt (block shape_def, count def_max, keys item), then computes the
// standard character frame sets. Same results.
int32_t Shape_LoadShapeDefs(const char* path);
// Frees both tables.
void Shape_FreeShapeTables();

// The compiled row of script n (null for n outside 1..count or a missing row) and its size
// in bytes (including the end word).
const int32_t* Shape_GetScriptRow(int32_t n);
std::size_t Shape_GetScriptRowBytes(int32_t n);
int32_t Shape_GetScriptCount();
// The definition row n: its first item's text when that item is a pattern.
const char* Shape_GetDefPattern(int32_t n);
// The header group of script n: 1, or 0 when the script is missing.
int32_t Shape_GetScriptEntry(int32_t n, int32_t* first, int32_t* framesPerDirection, int32_t* directions);

// Object script state (kept in motion-area words the motion code leaves alone).
int32_t Shape_GetScriptNumber(const SceneObject* obj);
int32_t Shape_GetScriptWait(const SceneObject* obj);
int32_t Shape_GetScriptPosition(const SceneObject* obj);
int32_t Shape_GetScriptCounter(const SceneObject* obj);

// Starts script n on the object (state flag 0x200, then a restart). The row, or null when the
// script is missing (the object is left as it was).
const int32_t* Shape_StartScript(SceneObject* obj, int32_t n, int32_t direction);
// Restarts the object's script at its header, choosing the direction's frame group.
void Shape_RestartScript(SceneObject* obj, int32_t direction);
// Per-frame step: 1 when the animation finished a cycle, else 0 (see the interpreter).
int32_t Shape_StepAnimation(SceneObject* obj);
// Steps the object and every object after it in its link chain; the first object's result.
int32_t Shape_StepAnimationChain(SceneObject* obj);
// One interpreter pass; ended is 1 when the current frame group has run out.
int32_t Shape_RunScript(SceneObject* obj, int32_t ended, int32_t shown);
// Copies the animation (and the running script) of source to destination.
SceneObject* Shape_CopyAnimation(SceneObject* source, SceneObject* destination);
// Direction codes 1..8 to angles 0, 32 ... 224; any other value unchanged.
int32_t Shape_DirectionAngle(int32_t code);
// First shape of definition pattern 502 formatted with firstChoice (when not 0), else with
// number; 0 when neither matches or the pattern is missing.
int32_t Shape_FindNumbered(int32_t number, int32_t firstChoice);

// One argument of a pattern: a number for "%d" / "%0Nd", a text for "%s".
struct PatternArg {
  PatternArg(int32_t n) : number(n) {}  // NOLINT: numbers convert implicitly
  PatternArg(const char* t) : text(t ? t : ""), isText(true) {}  // NOLINT
  int32_t number = 0;
  const char* text = nullptr;
  bool isText = false;
};
// Expands a pattern into out (size bytes with the NUL); each conversion takes the next
// argument of its kind (numbers for "%d", texts for "%s"). false, with out empty, when the
// pattern has another conversion, a conversion without an argument of its kind left, or a
// result that does not fit.
bool Shape_FormatPattern(char* out, std::size_t size, const char* pattern, std::initializer_list<PatternArg> args);
// Formats a pattern and looks it up with Shape_FindByPrefix: the first shape id and count,
// 0 and 0 when the pattern is refused or nothing matches.
int32_t Shape_FindPattern(const char* pattern, std::initializer_list<PatternArg> args, int32_t* count = nullptr);
