// The bonus-line builder (see bonus_lines.h).

#include "client/windows/trade/bonus_lines.h"

#include <cstdio>

#include "client/tables/text_tables.h"
#include "client/tables/safe_format.h"

namespace {

// Turns numbered (kind, value) pairs into text lines. A kind is looked up in the row table, which
// gives label ids and flags, and the value writer then appends break, labels, sign, digits and
// percent as those flags say. Set-effect lines use the same table with two labels replaced, and
// one range of kinds takes its label from a format string.
constexpr std::uint32_t kSigned = kBonusNewLine, kSignedPercent = kBonusPercent | kBonusNewLine,
                        kUnsignedPercent = kBonusPercent | kBonusNoSign | kBonusNewLine,
                        kUnsignedPercentInline = kBonusPercent | kBonusNoSign;

// Id 0 marks an unused label place, and an id whose text is missing adds nothing, so a row may
// fill one, two or three labels.
void AppendTextId(std::string& text, std::int32_t id) {
  if (id == 0) return;
  if (const char* t = Text_GetName(id)) text += t;
}

}  // namespace

BonusKindRow Trade_BonusKindRow(std::int32_t kind) {
  // The second modulo brings negative kinds into 0..255 too: 257 becomes 1 and -1 becomes 255,
  // which has no row.
  const std::int32_t k = ((kind % 256) + 256) % 256;
  auto row = [](std::int32_t a, std::int32_t b, std::uint32_t flags) {
    BonusKindRow r;
    r.label[0] = a;
    r.label[1] = b;
    r.flags = flags;
    return r;
  };
  if (k >= 1 && k <= 6) return row(24006 + k - 1, 0, kSigned);
  if (k >= 8 && k <= 15) return row(24034 + k - 8, 24042, kSignedPercent);
  if (k >= 17 && k <= 24) return row(24034 + k - 17, 24043, kSignedPercent);
  if (k >= 40 && k <= 45) return row(24043, 24049 + k - 40, kSignedPercent);
  if (k >= 48 && k <= 55) {
    BonusKindRow r = row(24511, 24034 + k - 48, kUnsignedPercentInline);
    r.format = true;
    return r;
  }
  switch (k) {
    case 7: return row(24228, 0, kSigned);
    case 16: return row(5000484, 5000483, kSignedPercent);
    case 25: return row(5000484, 5000362, kSignedPercent);
    case 26:
    case 56: return row(24027, 0, kSigned);
    case 27: return row(24031, 0, kSigned);
    case 28: return row(24032, 0, kSigned);
    case 29: return row(24024, 0, kSignedPercent);
    case 31: return row(24046, 24230, kUnsignedPercent);
    case 32: return row(24047, 0, kSigned);
    case 33: return row(24025, 0, kSigned);
    case 34: return row(24026, 0, kSigned);
    case 47: return row(24033, 0, kSigned);
    case 57: return row(24029, 0, kSigned);
    case 58: return row(5005248, 0, kSigned);
    case 62: return row(5000006, 0, kSigned);
    case 63: return row(5005225, 0, kSigned);
    default: return BonusKindRow{};
  }
}

void Win_SetEffect_AppendValue(std::int32_t value, std::int32_t label1, std::int32_t label2, std::int32_t label3,
                               std::string& text, std::uint32_t flags) {
  if ((flags & kBonusNewLine) != 0 && !text.empty()) text += '#';
  if (label1 != 0) {
    AppendTextId(text, label1);
    AppendTextId(text, label2);
    AppendTextId(text, label3);
    text += ' ';
  }
  // Nine characters plus the terminator; snprintf cuts the rest, so 123456789 with its sign comes
  // out as "+12345678".
  char digits[10];  // at most nine characters
  std::snprintf(digits, sizeof digits, (flags & kBonusNoSign) != 0 || value < 0 ? "%d" : "+%d", value);
  text += digits;
  if ((flags & kBonusPercent) != 0) text += '%';
}

void Win_SetEffect_AppendLine(std::string& text, std::int32_t kind, std::int32_t value) {
  BonusKindRow row = Trade_BonusKindRow(kind);
  const std::int32_t k = ((kind % 256) + 256) % 256;
  if (k == 58) row.label[0] = 24028;
  if (k == 63) row.label[0] = 5000007;
  if (row.label[0] == 0) return;
  if (row.format) {
    if (!text.empty()) text += '#';
    char line[256];
    const char* format = Text_GetName(row.label[0]);
    Text_FormatSafe(line, sizeof line, format != nullptr ? format : "", {Text_GetName(row.label[1])});
    text += line;
    // Zero labels leave out the blank, and the row's flags lack the new-line bit because the "#"
    // was already written before the formatted label.
    Win_SetEffect_AppendValue(value, 0, 0, 0, text, row.flags);
    return;
  }
  Win_SetEffect_AppendValue(value, row.label[0], row.label[1], row.label[2], text, row.flags);
}
