#pragma once
// Texts by number: the name table (most texts the player sees) and the file names of sound
// effects, music and movies, read from the record files of the boot list. Lookups answer a
// fall-back text (the name of id 1) for unknown ids; texts are Big5 and owned by this module
// until the next full reload.

#include <cstdint>
#include <map>

using IdTextTable = std::map<std::int32_t, const char*>;

void Text_LoadResourceTables(const char* path);
void Text_LoadNameTable(const char* path);
// Reads every value of `key` in the first block `block` as "id,text" into `table`, copying the
// texts to `destination` (never past `end`); answers the position after the last copied text.
char* Text_ParseIdTextRecords(const char* block, const char* key, IdTextTable& table, char* destination,
                              char* end);

const char* Text_GetName(std::int32_t id);
const char* Text_GetWave(std::int32_t id);
const char* Text_GetMusic(std::int32_t id);
const char* Text_GetMovie(std::int32_t id);
// The id last passed to Text_GetName, 0 when none.
std::int32_t Text_GetLastNameId();
// The whole name table (a text's id found from its words or from where its bytes lie).
const IdTextTable& Text_GetNameTable();
// Told each id Text_GetName looks up and the text it answers (a tool that reads the frame names
// the texts drawn by the ids they came from). Null: none.
using NameLookupWatch = void (*)(std::int32_t id, const char* text);
void Text_SetNameLookupWatch(NameLookupWatch watch);

// Drops every table and the user agreement (start of a test; nothing loaded afterwards).
void Text_ResetTables();

// A carriage return becomes a space, a line feed "#", and a lead byte at the very end is cut.
void Text_ConvertLineBreaks(char* text);
// Reads DATA\user_law.txt, wrapped at 48 cells; empty when the file is missing or empty.
// (The text object it fills belongs to the menu windows; the wrapped text is answered here.)
const char* Text_LoadUserLaw();
