#pragma once
// The alchemy tables: the per-mode numbers of `Data\Alchemy.txt` (price, accepted level range, a
// 16 x 40 table of per-level values and the global success bonus in section 0) and the recipe
// book of `Data\Alchemy_Option.txt` (recipes grouped by class and type, and the display names of
// the class and type keys). Both files are read into one process-wide table the first time the
// alchemy form opens after a login; the login reply clears the loaded flag
// (`Form_SetChatCloseFlag(0)`), so the next opening reads them anew.
//
//   Data\Alchemy.txt         "[N"   selects section N (0..6; anything else keeps the current one)
//                            "+ a,b,c"  a row of up to 40 numbers (16 rows; extra rows and
//                                       numbers are ignored)
//                            "-p N", "-g N", "-n N", "-m N"  the section's values
//   Data\Alchemy_Option.txt  "[-iE]class,type,product=material,material..."  a recipe: entry E
//                            (not 0), product and materials as "code" or "code*count", one to
//                            six materials; a faulty line prints "alchemy error! %u, %s"
//                            "[-sXkey=text"  the display text of a key (the first one wins)
//
// Lookups are main-thread only; the recipe lists stay valid until the tables are read again.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t kAlchemySections = 7;
inline constexpr std::int32_t kAlchemyRows = 16;
inline constexpr std::int32_t kAlchemyColumns = 40;
inline constexpr std::int32_t kAlchemyMaterials = 6;
inline constexpr std::int32_t kAlchemyTypesPerClass = 64;
inline constexpr std::int32_t kAlchemyDescriptionLines = 18;

struct AlchemySection {
  std::int32_t p;  // section 0: success bonus; modes 4 and 5: base success rate (percent)
  std::int32_t g;  // price of one attempt
  std::int32_t n;  // lowest accepted enhancement level
  std::int32_t m;  // highest accepted enhancement level
  std::int32_t rows[kAlchemyRows][kAlchemyColumns];
  std::int32_t rowCount;  // "+" lines taken (at most kAlchemyRows)
};
static_assert(sizeof(AlchemySection) == 2580);

struct AlchemyRecipe {
  std::uint32_t entry;
  char name[128];  // the product's display name, or "unknow!"
  std::int32_t productCode;
  std::int32_t productCount;
  std::int32_t materials[kAlchemyMaterials][2];  // (item code, count); unused ones are 0
};
static_assert(sizeof(AlchemyRecipe) == 188);

using AlchemyRecipeList = std::vector<AlchemyRecipe>;

struct AlchemyClassEntry {
  const char* key;
  const char* name;
};
struct AlchemyTypeEntry {
  const char* key;
  const char* name;
  const AlchemyRecipeList* recipes;
};

// Empties the sections and the classes (the display names stay) and reads both files; a file
// that cannot be opened leaves its part empty.
void Alchemy_LoadTables();
// Splits the six mode descriptions (texts 5000026 ...) at '#' into at most 18 lines each.
void Alchemy_LoadDescriptions();
// The readers of the two files' texts (the loaders and the fuzz target use them); the text is
// read in place (the line splitter writes over its line ends).
void Alchemy_ReadTablesText(char* text);
void Alchemy_ReadOptionText(char* text);

// The loaded flag takes the sign-extended low byte of value; the login reply passes 0.
void Form_SetChatCloseFlag(std::int32_t value);
bool Alchemy_IsLoaded();
void Alchemy_SetLoaded(bool on);

// Section of a mode 0..6 (a zeroed section for any other number).
const AlchemySection& Alchemy_GetSection(std::int32_t mode);
// The mode's name text (fetched once and kept); empty for a mode outside 1..6.
const char* Alchemy_GetModeName(std::int32_t mode);
// Line 0..17 of a mode's description; empty beyond.
const char* Alchemy_GetDescriptionLine(std::int32_t mode, std::int32_t line);
// (key, display name) of every class in key order; their number, or 0 with the line
// "GetClassNames memory not enough!" when capacity is smaller.
std::int32_t Alchemy_GetClassNames(AlchemyClassEntry* out, std::int32_t capacity);
// (key, display name, recipes) of a class's types in the order first met; 0 for an unknown class,
// and 0 with "GetTypeNames memory not enough!" when capacity is smaller.
std::int32_t Alchemy_GetTypeNames(const char* classKey, AlchemyTypeEntry* out, std::int32_t capacity);
// The display text of a key, or the key itself.
const char* Alchemy_DisplayName(const char* key);
// The largest number of types of any class.
std::int32_t Alchemy_MaxTypeCount();
std::int32_t Alchemy_ClassCount();

// Everything back to the start (tests, the fuzz target).
void Alchemy_ResetTables();
