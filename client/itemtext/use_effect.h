#pragma once
// What using an item does, as one line of its description. The item record's `use_magic_id`
// read as a use code is either a magic, described at `use_magic_level` with the skill
// description's append form, or one of the reserved codes from 64000 up, each with its own text
// (a rename, a transfer, a stat reset, the equipment an extra bonus fits, a general's set ...).
// The carried-item description writes it after the requirement lines when it showed no recipe.
// Main thread only.

#include <cstdint>

struct ItemRecord;

// Use codes that describe nothing: none, and the two blessing codes.
inline constexpr std::uint16_t kUseCodeNone = 0;
inline constexpr std::uint16_t kUseCodeBless = 65480;
inline constexpr std::uint16_t kUseCodeBless2 = 65481;

// Appends the use-effect line of `record` (whose type word with its wawa bits is
// `effectiveType`) to `text`. Answers 1 when the line is the magic line (a magic's name and
// lines, the use text of type bits 15 and 16, or a code without a line of its own), else 0.
std::int32_t ItemText_AddUseEffectLine(const ItemRecord* record, std::uint32_t effectiveType, char* text);
