// Small character, item and script rules (see small_rules.h).

#include "client/tables/small_rules.h"

#include <algorithm>
#include <memory>

#include "engine/platform/format_keys.h"

namespace {
// Holds small rules that turn numbers into values or yes/no answers, and one script code table.
// The rules keep no state; the table must be built before codes can be read, and reads give 0
// before that or after it is freed.
std::unique_ptr<std::uint16_t[]>& ScriptCodes() {
  static std::unique_ptr<std::uint16_t[]> codes;
  return codes;
}
}  // namespace

std::int32_t Tbl_ScaleBySquare(std::int32_t a, std::int32_t b) {
  if (a < 3) return a;
  // The distance stops growing at a = 25: with b = 50, a = 25 gives 25 + 22 * 22 * 50 / 200 = 146.
  // The 64-bit type keeps the product from overflowing.
  const std::int64_t d = std::min<std::int64_t>(static_cast<std::int64_t>(a) - 3, 22);
  return static_cast<std::int32_t>(a + d * d * b / 200);
}

std::int32_t Tbl_StretchAbove20(std::int32_t a) {
  return a <= 20 ? a : static_cast<std::int32_t>(4 * static_cast<std::int64_t>(a) - 55);
}

std::int32_t Tbl_IsDesertStage(std::int32_t stage) { return stage == kDesertStage ? 1 : 0; }

std::int32_t Tbl_GetItemTierValue(std::int32_t tier) {
  switch (tier) {
    case 1:
    case 2: return 350;
    case 3: return 1000;
    case 4: return 5000;
    case 5: return 10000;
    default: return 0;
  }
}

std::int32_t Tbl_GetTypeGroup(std::int32_t job) { return job == 1 || job == 2 || job == 5 ? 1 : 2; }

std::int32_t Tbl_IsCode2001To2040(std::int32_t value) {
  // The upper bits are dropped first, so 67537 (65536 + 2001) counts as 2001.
  const std::uint16_t v = static_cast<std::uint16_t>(value);
  return v >= 2001 && v <= 2040 ? 1 : 0;
}

std::int32_t Tbl_GetRebirthRule(std::int32_t level, std::int32_t rebirths, std::int32_t* item) {
  static constexpr std::int32_t kLevels[3] = {120, 160, 200};
  // Rows outside 0..2 have no rebirth.
  if (rebirths < 0 || rebirths > 2) return 0;
  // Written even when the level is still too low, so a caller can show the needed item; untouched
  // for an invalid row.
  if (item != nullptr) *item = kRebirthItem;
  return level >= kLevels[rebirths] ? 1 : 0;
}

void Tbl_BuildScriptCodeTable() {
  auto codes = std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(kScriptCodeRows) * kScriptCodeColumns);
  // The state runs on from row to row, so the rows depend on being built in this order.
  std::uint32_t state = qv::keys::kScriptCodeSeed & 0xFFFFu;
  for (std::int32_t row = 0; row < kScriptCodeRows; ++row) {
    std::uint16_t* r = &codes[static_cast<std::size_t>(row) * kScriptCodeColumns];
    std::int32_t filled = 0;
    // The 16-bit state cycles within 65536 steps; the bound only guards against constants that
    // could not fill a row.
    for (std::int32_t step = 0; filled < kScriptCodeColumns && step < 1 << 20; ++step) {
      const std::uint32_t next = state * qv::keys::kScriptCodeMultiplier + qv::keys::kScriptCodeAddend;
      state = next & 0xFFFFu;
      const std::uint32_t bits = next & 0xFFFu;
      // Zero bits are skipped, so a code equal to the mask never appears.
      if (bits == 0) continue;
      const std::uint16_t code = static_cast<std::uint16_t>(bits ^ qv::keys::kScriptCodeMask);
      // Codes must differ within a row; other rows may repeat them.
      if (std::find(r, r + filled, code) != r + filled) continue;
      r[filled++] = code;
    }
  }
  ScriptCodes() = std::move(codes);
}

std::int32_t Tbl_GetScriptCode(std::int32_t row, std::int32_t column) {
  const auto& codes = ScriptCodes();
  if (!codes || row < 0 || row >= kScriptCodeRows || column < 1 || column > kScriptCodeColumns) return 0;
  // Rows count from 0 and columns from 1: row 2, column 3 is index 2 * 25 + 2 = 52.
  return codes[static_cast<std::size_t>(row) * kScriptCodeColumns + static_cast<std::size_t>(column - 1)];
}

void Tbl_FreeScriptCodeTable() { ScriptCodes().reset(); }

// The boot and the script natives know the table by these names.
void Tbl_BuildShuffleTable() { Tbl_BuildScriptCodeTable(); }
std::int32_t Tbl_GetShuffleEntry(std::int32_t row, std::int32_t column) { return Tbl_GetScriptCode(row, column); }
