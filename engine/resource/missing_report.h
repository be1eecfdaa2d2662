#pragma once
// The missing-resource report: every text, shape, sound and picture that something asked for
// and the game directory does not have, kept once per kind and name for the whole run, in the
// order first asked. Each new entry is handed to the sink the program installs (the client
// prints "online: missing text 20648"); tests read the entries back. A game directory that
// holds everything its screens use leaves the report empty. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

enum class MissingKind : std::uint8_t {
  kText,     // a text id of the name table
  kMessage,  // a text id of the error catalogue
  kShape,    // a shape name, a name pattern, a shape id beyond the name table or a shape file
  kSound,    // a sound file
  kPicture,  // a picture file
};

// Told once about each new entry, as "<kind> <name>" ("text 20648", "shape SHAPE\MENU\X.SHP").
using MissingSinkFn = void (*)(const char* entry);

// Notes a resource that could not be found (null or empty names are noted as "?"). The first
// note of a kind and name goes into the report and to the sink; later ones are dropped.
void Res_NoteMissing(MissingKind kind, const char* name);
void Res_NoteMissingId(MissingKind kind, std::int64_t id);

// Installs the sink (null: entries are only kept).
void Res_SetMissingSink(MissingSinkFn sink);

// The entries of the run so far, each "<kind> <name>", in the order they were first noted.
std::vector<std::string> Res_GetMissing();

// Forgets the entries (the sink stays): the start of a test.
void Res_ClearMissing();

// The word a kind is written with ("text", "message", "shape", "sound", "picture").
const char* Res_MissingKindName(MissingKind kind);
