#pragma once
// Test support of the least magic lookups (order_tables_standin.cpp): a skill's target type,
// target-select type, attack range and area size.

#include <cstdint>

void Tbl_StandinSetMagic(std::int32_t skill, std::int32_t targetType, std::int32_t selectType, std::int32_t range);
void Tbl_StandinClearMagic();
// The skill's area size ("effect_range", 0 none) for a skill set above.
void Tbl_StandinSetMagicEffectRange(std::int32_t skill, std::int32_t effectRange);
