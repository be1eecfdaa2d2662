#pragma once
// The skill description: a skill of the magic table described in a multi-line text with colour
// codes, its name as the tooltip title, its `explain` text as the footer, and a body that
// depends on the skill's type, effect kind and level and on the own character (weapon, energy,
// MP, troop capacity, incarnation card). `ItemText_BuildSkillText` writes it; the two tooltip
// entries show it on its own (kind 3), and other descriptions call the builder in append mode
// to add a skill's lines to their own text. Main thread only.

#include <cstdint>

// Builder flags.
inline constexpr std::uint32_t kSkillAppend = 1;      // no title, footer, level and type lines; not placed
inline constexpr std::uint32_t kSkillLearnLines = 2;  // the learn-requirement lines

// Shows the skill tooltip of a magic code at a level beside the anchor (x, y, height); the text
// is rebuilt only when the code, level or anchor changed.
void ItemText_ShowSkillTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                           std::int32_t magicCode, std::int32_t level);
// The same with the learn-requirement lines (a cache key of its own).
void ItemText_ShowSkillLearnTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                std::int32_t magicCode, std::int32_t level);
// Writes the description into `destination` (clearing only its first byte); outside append
// mode also sets the tooltip's title and footer and places it, answering the frame x (0 in
// append mode).
std::int32_t ItemText_BuildSkillText(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                     std::int32_t magicCode, std::int32_t level, char* destination,
                                     std::uint32_t flags);
