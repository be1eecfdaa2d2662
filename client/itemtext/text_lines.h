#pragma once
// The appending helpers every description shares. A description is one NUL-terminated Big5
// text built piece by piece: labels by text id, numbers, separators, "#" line breaks and colour
// codes ("@1" white, "@2" light red, "@3" green, "@4" pink, "@5" light yellow, "@6" light
// orange, "@7" cyan, "@8" light blue, "@9" black, "@A" back to the starting colour, "@B" blue,
// "@C" red, "@D" green, "@E" teal).
//
// Every helper appends at the end of the text it is given and never writes past the end of
// the 10240-byte work buffer the text lives in: an append that does not fit is cut on a Big5
// character boundary and the text stays terminated (texts outside the boot's work buffers and
// the shared tooltip text are taken to hold 10240 bytes from where they start). Texts from the
// text tables are never used as printf formats: `ItemText_AppendFormat` fills only the
// arguments it is given. Main thread only.
//
// Flag words of the line helpers: bit 0 a "#" first when the text is not empty; bit 1 no "+"
// before values of 0 and above; bit 31 a "%" after the number.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "client/tables/safe_format.h"

struct CarriedItem;

inline constexpr std::uint32_t kLineNew = 1;
inline constexpr std::uint32_t kLineUnsigned = 2;
inline constexpr std::uint32_t kLinePercent = 0x80000000u;

// Table values meet in sums and products that may pass the ends of the 32-bit word: they wrap
// as the word does instead of overflowing.
inline std::int32_t ItemText_Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// ---- the pieces ----
// The first byte past the room of the text that `text` points into.
char* ItemText_TextEnd(char* text);
// Appends `piece` (null appends nothing).
void ItemText_Append(char* text, const char* piece);
// Appends `format` filled with `args` (the safe formatter: a text from the tables may be the
// format, and it gets only these arguments).
void ItemText_AppendFormat(char* text, const char* format, std::initializer_list<FormatArg> args);
// The text of an id (empty for none).
const char* ItemText_Label(std::int32_t id);
// Appends "#" when the text is not empty.
void ItemText_NewLine(char* text);

// ---- the line helpers ----
// Optional "#", the label (id not 0), the value with the sign rule in at most `width`
// characters (0: 9), "%" with bit 31.
void ItemText_AddStatLine(std::int32_t value, std::int32_t labelId, char* text, std::uint32_t flags, std::int32_t width);
// The same for a value in hundredths: "-%d.%02d", "%d.%02d" (bit 1) or "+%d.%02d".
void ItemText_AddHundredthsLine(std::int32_t value, std::int32_t labelId, char* text, std::uint32_t flags);
// "low~high" of value -/+ value x percent / 100, each end at least 1.
void ItemText_AddRangeLine(std::int32_t value, std::int32_t percent, std::int32_t labelId, char* text,
                           std::uint32_t flags, std::int32_t width);
// Up to three labels and a blank (when id1 is not 0), the first value (the second when the
// first is 0), and " ~ " with the second when it differs from the one shown.
void ItemText_AddTitledRange(std::int32_t first, std::int32_t second, std::int32_t id1, std::int32_t id2,
                             std::int32_t id3, char* text, std::uint32_t flags);
// "," when notFirst is not 0, then the text of the id; answers notFirst, or 1 when it was 0.
std::int32_t ItemText_AppendListText(std::int32_t notFirst, std::int32_t id, char* text);
// "," when the counter is not 0, then "%s%d%%" (percent form) or "%s:+%d"; a "#" once the
// counter passes the limit (the counter restarts at 0), so a line holds limit + 1 entries.
void ItemText_AddListEntry(std::int32_t percentForm, char* text, std::int32_t* counter, std::int32_t limit,
                           std::int32_t id, std::int32_t value);
// The eight percentages of bytes[1..8] by attribute (byte 0 is not read), four to a line;
// answers the entries on the last line. Bit 0: the defence form (colour "@5", suffix 24043)
// instead of the attack form ("@8", 24042); bit 31: no colour, "#" only after text.
std::int32_t ItemText_AddAttributePercents(char* text, std::uint32_t flags, const std::uint8_t* bytes);
// A packed pair's value: the low half when the high half is 0, else the mean of both halves.
std::int32_t ItemText_PairAverage(std::uint32_t packed);
// 1 and the value in decimal, or 0 and an empty destination when it does not fit.
std::int32_t ItemText_FormatInt64(std::int64_t value, char* destination, std::int32_t size);
// The signed value of the first extra pair whose kind is not 0 and has 29 in its low byte; 0
// when there is none.
std::int32_t ItemText_GetExtraKind29(const CarriedItem* item);
