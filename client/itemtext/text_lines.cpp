// The description text helpers (see text_lines.h).

#include "client/itemtext/text_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/itemtext/tip_cache.h"
#include "client/tables/game_hooks.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "engine/platform/platform.h"

namespace {

constexpr std::int32_t kDefaultWidth = 9;
constexpr std::int32_t kAttributeNames = 24033;  // + 1..8
constexpr std::int32_t kAttackSuffix = 24042, kDefenceSuffix = 24043;

// The number with the sign rule: "+" before values of 0 and above unless unsigned, "-" before
// negative ones, at most `width` characters with the sign.
void AppendNumber(char* text, std::int32_t value, bool withPlus, std::int32_t width) {
  // A width of 0 or below falls back to 9, so callers can pass 0 when they have no width of their
  // own.
  if (width <= 0) width = kDefaultWidth;
  char digits[48];
  // The formatter takes one option word: the low 16 bits carry the width and bit 31 asks for the
  // plus sign. The mask keeps a large width from spilling into the option bits.
  std::uint32_t word = static_cast<std::uint32_t>(width) & 0xFFFF;
  if (withPlus) word |= 0x80000000u;
  Plat_FormatInteger(static_cast<std::uint32_t>(value), digits, 10, word, 0);
  ItemText_Append(text, digits);
}

// Brings a 64-bit result back into 32 bits by stopping at the nearest end instead of wrapping, so
// a huge range end keeps its sign.
std::int32_t Clamp32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// Finds the limit from the address alone. The shared tooltip text is tested first, since before
// the boot buffers exist it lies outside them; then the 10240-byte slots of the boot scratch; any
// other pointer is taken as the start of its own buffer.
char* ItemText_TextEnd(char* text) {
  char* tip = ItemText_GetTipText();
  if (text >= tip && text < tip + kTipTextBytes) return tip + kTipTextBytes;
  if (char* scratch = g_GameHooks.bootScratch(0); scratch != nullptr && text >= scratch && text < scratch + kBootScratchBytes) {
    // The pointer may lie anywhere inside a slot: offset 12000 is in slot 1, so its end is offset
    // 20480. The minimum keeps the last slot from reaching past the scratch area.
    const std::ptrdiff_t slot = (text - scratch) / kTipTextBytes;
    return scratch + std::min<std::ptrdiff_t>((slot + 1) * kTipTextBytes, kBootScratchBytes);
  }
  return text + kTipTextBytes;
}

void ItemText_Append(char* text, const char* piece) {
  if (text == nullptr || piece == nullptr) return;
  char* at = text + std::strlen(text);
  const char* end = ItemText_TextEnd(text);
  // One byte is kept for the terminator, so a text that already fills its buffer is left as it is.
  if (at >= end - 1) return;
  const std::size_t room = static_cast<std::size_t>(end - at - 1);
  std::size_t n = std::strlen(piece);
  // A plain byte cut could leave the first half of a two-byte character, which would then swallow
  // the byte that follows it; the prefix helper gives a length that ends between characters.
  if (n > room) n = Text_Big5Prefix(piece, room);
  std::memcpy(at, piece, n);
  at[n] = '\0';
}

void ItemText_AppendFormat(char* text, const char* format, std::initializer_list<FormatArg> args) {
  if (text == nullptr || format == nullptr) return;
  char* at = text + std::strlen(text);
  const char* end = ItemText_TextEnd(text);
  if (at >= end - 1) return;
  // The size passed here includes the terminator, unlike the room worked out in ItemText_Append.
  Text_FormatSafe(at, static_cast<std::size_t>(end - at), format, args);
}

const char* ItemText_Label(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

void ItemText_NewLine(char* text) {
  // Skipping the break on an empty text lets a caller set the new-line flag on every line without
  // getting a blank first one.
  if (text != nullptr && text[0] != '\0') ItemText_Append(text, "#");
}

void ItemText_AddStatLine(std::int32_t value, std::int32_t labelId, char* text, std::uint32_t flags,
                          std::int32_t width) {
  if (text == nullptr) return;
  if (flags & kLineNew) ItemText_NewLine(text);
  if (labelId != 0) ItemText_Append(text, ItemText_Label(labelId));
  AppendNumber(text, value, (flags & kLineUnsigned) == 0, width);
  if (flags & kLinePercent) ItemText_Append(text, "%");
}

void ItemText_AddHundredthsLine(std::int32_t value, std::int32_t labelId, char* text, std::uint32_t flags) {
  if (text == nullptr) return;
  if (flags & kLineNew) ItemText_NewLine(text);
  if (labelId != 0) ItemText_Append(text, ItemText_Label(labelId));
  // Widened to 64 bits before the sign is dropped, because the magnitude of the lowest 32-bit
  // value does not fit in 32 bits.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value));
  const std::int32_t whole = static_cast<std::int32_t>(magnitude / 100), part = static_cast<std::int32_t>(magnitude % 100);
  // The sign is part of the format because the whole part can be 0 and would lose it: -5 gives
  // whole 0 and part 5, shown as "-0.05", and 150 is shown as "+1.50".
  const char* format = value < 0 ? "-%d.%02d" : (flags & kLineUnsigned) ? "%d.%02d" : "+%d.%02d";
  ItemText_AppendFormat(text, format, {whole, part});
  if (flags & kLinePercent) ItemText_Append(text, "%");
}

void ItemText_AddRangeLine(std::int32_t value, std::int32_t percent, std::int32_t labelId, char* text,
                           std::uint32_t flags, std::int32_t width) {
  if (text == nullptr) return;
  if (flags & kLineNew) ItemText_NewLine(text);
  if (labelId != 0) ItemText_Append(text, ItemText_Label(labelId));
  // The product is taken in 64 bits so it cannot overflow, and the division drops the fraction.
  // Value 200 with 10 percent gives a spread of 20 and "+180~+220"; value 5 with 10 percent gives
  // a spread of 0 and "+5~+5".
  const std::int64_t spread = static_cast<std::int64_t>(value) * percent / 100;
  std::int32_t low = Clamp32(static_cast<std::int64_t>(value) - spread);
  std::int32_t high = Clamp32(static_cast<std::int64_t>(value) + spread);
  if (low <= 0) low = 1;
  if (high <= 0) high = 1;
  const bool withPlus = (flags & kLineUnsigned) == 0;
  AppendNumber(text, low, withPlus, width);
  ItemText_Append(text, "~");
  AppendNumber(text, high, withPlus, width);
}

void ItemText_AddTitledRange(std::int32_t first, std::int32_t second, std::int32_t id1, std::int32_t id2,
                             std::int32_t id3, char* text, std::uint32_t flags) {
  if (text == nullptr) return;
  if (flags & kLineNew) ItemText_NewLine(text);
  if (id1 != 0) {
    ItemText_Append(text, ItemText_Label(id1));
    if (id2 != 0) ItemText_Append(text, ItemText_Label(id2));
    if (id3 != 0) ItemText_Append(text, ItemText_Label(id3));
    ItemText_Append(text, " ");
  }
  const bool withPlus = (flags & kLineUnsigned) == 0;
  // A first value of 0 counts as not given. The pair 0 and 7 shows "+7" alone, 3 and 7 show "+3 ~
  // +7", and 7 and 7 show a single "+7".
  const std::int32_t shown = first != 0 ? first : second;
  AppendNumber(text, shown, withPlus, kDefaultWidth);
  if (flags & kLinePercent) ItemText_Append(text, "%");
  if (second != shown) {
    ItemText_Append(text, " ~ ");
    AppendNumber(text, second, withPlus, kDefaultWidth);
    if (flags & kLinePercent) ItemText_Append(text, "%");
  }
}

std::int32_t ItemText_AppendListText(std::int32_t notFirst, std::int32_t id, char* text) {
  if (notFirst != 0) ItemText_Append(text, ",");
  ItemText_Append(text, ItemText_Label(id));
  // The answer is meant to go back in as notFirst for the next entry, so a caller starting at 0
  // gets commas from the second entry on.
  return notFirst != 0 ? notFirst : 1;
}

void ItemText_AddListEntry(std::int32_t percentForm, char* text, std::int32_t* counter, std::int32_t limit,
                           std::int32_t id, std::int32_t value) {
  if (text == nullptr || counter == nullptr) return;
  if (*counter != 0) ItemText_Append(text, ",");
  ItemText_AppendFormat(text, percentForm ? "%s%d%%" : "%s:+%d", {ItemText_Label(id), value});
  // The counter is raised before the test. With a limit of 2 the third entry makes it 3, which
  // ends the line, and the reset to 0 also keeps the comma off the next entry. The caller must
  // keep the counter between calls and start it at 0.
  if (++*counter > limit) {
    ItemText_Append(text, "#");
    *counter = 0;
  }
}

std::int32_t ItemText_AddAttributePercents(char* text, std::uint32_t flags, const std::uint8_t* bytes) {
  if (text == nullptr || bytes == nullptr) return 0;
  const bool defence = (flags & 1) != 0;
  std::int32_t onLine = 0;
  bool first = true;
  for (std::int32_t i = 1; i <= 8; ++i) {
    // Attributes with a percentage of 0 are skipped and take no place on the line, so the four per
    // line are counted over shown entries, not over indexes.
    if (bytes[i] == 0) continue;
    if (first) {
      // Without bit 31 the break is added even to an empty text, and the colour code after it
      // stays in force when the function returns; a caller that wants another colour has to add
      // its own code.
      if ((flags & 0x80000000u) == 0) {
        ItemText_Append(text, "#");
        ItemText_Append(text, defence ? "@5" : "@8");
      } else {
        ItemText_NewLine(text);
      }
      first = false;
    } else if (onLine == 4) {
      ItemText_Append(text, "#");
      onLine = 0;
    } else {
      ItemText_Append(text, ",");
    }
    ItemText_AppendFormat(text, "%s%s", {ItemText_Label(kAttributeNames + i),
                                          ItemText_Label(defence ? kDefenceSuffix : kAttackSuffix)});
    ItemText_AppendFormat(text, "+%d%%", {static_cast<std::int32_t>(bytes[i])});
    ++onLine;
  }
  // Six shown entries answer 2, exactly four answer 4, and 0 means nothing was added.
  return onLine;
}

std::int32_t ItemText_PairAverage(std::uint32_t packed) {
  const std::uint32_t low = packed & 0xFFFF, high = packed >> 16;
  // Both halves are at most 65535, so the sum fits easily. 0x000A0014 holds 10 and 20 and gives
  // 15; an odd sum is rounded down.
  return static_cast<std::int32_t>(high == 0 ? low : (low + high) / 2);
}

std::int32_t ItemText_FormatInt64(std::int64_t value, char* destination, std::int32_t size) {
  if (destination == nullptr || size <= 0) return 0;
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  // The terminator counts towards the size: "123" needs 4 bytes. A number that does not fit is
  // dropped whole, since a shortened one would read as a different value.
  if (n < 0 || n + 1 > size) {
    destination[0] = '\0';
    return 0;
  }
  std::memcpy(destination, digits, static_cast<std::size_t>(n) + 1);
  return 1;
}

std::int32_t ItemText_GetExtraKind29(const CarriedItem* item) {
  if (item == nullptr) return 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t at = carried::kExtraPairs + 4 * i;
    std::uint16_t kind;
    std::int16_t value;
    // The pairs sit in raw bytes, a 16-bit kind followed by a signed 16-bit value, and are copied
    // out so that no aligned access is needed.
    std::memcpy(&kind, item->raw + at, sizeof kind);
    std::memcpy(&value, item->raw + at + 2, sizeof value);
    // Just the low byte of the kind is compared, so 0x011D matches as well as 0x001D. The search
    // stops at the first match, even when its value is 0.
    if (kind != 0 && (kind & 0xFF) == 29) return value;
  }
  return 0;
}
