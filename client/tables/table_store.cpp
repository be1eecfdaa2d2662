// Field schemas and the shared parts of the storage policies (see table_store.h).

#include "client/tables/table_store.h"

#include "client/tables/effect_block.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Writes the low `width` bytes, lowest first, one byte at a time, so the destination needs no
// alignment. Higher bits are dropped without a report: 300 stored in one byte becomes 44.
void StoreValue(std::uint8_t* at, std::uint8_t width, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (std::uint8_t i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// The schema does not record signedness, so one- and two-byte values are sign-extended: a stored
// byte of 200 reads back as -56.
std::int32_t LoadValue(const std::uint8_t* at, std::uint8_t width) {
  std::uint32_t u = 0;
  for (std::uint8_t i = 0; i < width; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  if (width == 1) return static_cast<std::int8_t>(u);
  if (width == 2) return static_cast<std::int16_t>(u);
  return static_cast<std::int32_t>(u);
}

// For these kinds `count` is a size in bytes and `width` plays no part in the size check.
bool IsBytes(FieldKind kind) { return kind == FieldKind::kText || kind == FieldKind::kEffect; }

// Guards every write and read made through a schema. The sum is done in 64 bits so that a large
// offset or count cannot wrap around and pass as fitting.
bool TableStoreFits(const FieldDesc& f, std::size_t recordSize) {
  if (!IsBytes(f.kind) && f.width != 1 && f.width != 2 && f.width != 4) return false;
  if (f.kind == FieldKind::kEffect && f.count != sizeof(EffectBlock)) return false;
  if (f.kind == FieldKind::kStatusBytes && f.count != 6) return false;
  const std::uint64_t bytes = IsBytes(f.kind) ? f.count : std::uint64_t{f.width} * f.count;
  return std::uint64_t{f.offset} + bytes <= recordSize && f.count > 0;
}

}  // namespace

// Fields are applied in schema order. A field that does not fit leaves its bytes untouched, so the
// record should already be initialised, as the table loaders do with `R{}`.
void Tbl_ApplyFields(BlockRef block, std::span<const FieldDesc> fields, void* record, std::size_t recordSize) {
  auto* base = static_cast<std::uint8_t*>(record);
  for (const FieldDesc& f : fields) {
    if (!TableStoreFits(f, recordSize)) continue;
    std::uint8_t* at = base + f.offset;
    switch (f.kind) {
      case FieldKind::kInt:
        StoreValue(at, f.width, block.Int(f.key, f.def));
        break;
      case FieldKind::kRange:
        // The packed pair needs a four-byte field; a narrower one keeps only bits of the low half.
        StoreValue(at, f.width, block.Range(f.key, f.def));
        break;
      case FieldKind::kRangeLow:
        // The low half is the larger value of a pair: "3,7" packs to 0x00030007 and stores 7.
        StoreValue(at, f.width, block.Range(f.key, f.def) & 0xFFFF);
        break;
      case FieldKind::kOrList:
        StoreValue(at, f.width, block.OrList(f.key, f.def));
        break;
      case FieldKind::kList: {
        std::vector<std::int32_t> values(f.count, 0);
        const std::int32_t n = block.List(f.key, values, static_cast<std::int32_t>(f.count));
        // Empty parts count as values read, so with four elements "1,,3" stores 1, 0, 3 and only
        // the fourth element takes the default.
        for (std::uint32_t i = 0; i < f.count; ++i)
          StoreValue(at + std::size_t{i} * f.width, f.width, i < static_cast<std::uint32_t>(n) ? values[i] : f.def);
        break;
      }
      case FieldKind::kRepeated: {
        // Declared outside the callback because the fill loop below continues from the first
        // element left unset.
        std::uint32_t i = 0;
        bool over = false;
        block.ForEach(f.key, [&](const char* value, std::int32_t) {
          if (i >= f.count) {
            // Only the first surplus value is reported, however many follow.
            if (!over) Tbl_ReportProblem(tbl_problem::kBadList, value);
            over = true;
            return;
          }
          StoreValue(at + std::size_t{i} * f.width, f.width, Tbl_ParseValue(value, f.def));
          ++i;
        });
        for (; i < f.count; ++i) StoreValue(at + std::size_t{i} * f.width, f.width, f.def);
        break;
      }
      case FieldKind::kText:
        block.Text(f.key, std::span<char>(reinterpret_cast<char*>(at), f.count));
        break;
      case FieldKind::kListExact:
      case FieldKind::kExactList: {
        std::vector<std::int32_t> values(f.count, 0);
        std::int32_t n = 0;
        if (f.kind == FieldKind::kListExact) {
          n = block.List(f.key, values, static_cast<std::int32_t>(f.count), true);
        } else if (const char* v = block.Value(f.key)) {
          // Counted without a limit, so a longer list is refused rather than cut.
          std::vector<std::int32_t> all(256, 0);
          n = Tbl_SplitIntList(v, all, 0);
          // The equality test also bounds the copy, since `n` cannot exceed the 256 values `all`
          // holds. On a mismatch `n` becomes 0, so the loop below writes the default to every
          // element.
          if (n == static_cast<std::int32_t>(f.count)) std::copy_n(all.begin(), f.count, values.begin());
          else n = 0;
        }
        for (std::uint32_t i = 0; i < f.count; ++i)
          StoreValue(at + std::size_t{i} * f.width, f.width, i < static_cast<std::uint32_t>(n) ? values[i] : f.def);
        break;
      }
      case FieldKind::kKindValue:
      case FieldKind::kStatusBytes: {
        // Defaults go in first because the lines may name elements in any order or leave some out;
        // a later line for the same element overwrites the earlier one.
        for (std::uint32_t i = 0; i < f.count; ++i) StoreValue(at + std::size_t{i} * f.width, f.width, f.def);
        block.ForEach(f.key, [&](const char* value, std::int32_t) {
          std::int32_t pair[2] = {0, 0};
          if (Tbl_SplitIntList(value, pair, 2) < 2) return;  // a line without its value is skipped
          std::int32_t slot = -1;
          if (f.kind == FieldKind::kKindValue) {
            // Kinds start at 1, so kind 0 gives slot -1 and is dropped by the bounds check below.
            slot = pair[0] - 1;
          } else {
            // The position in this array is the element index, so "4, 30" stores 30 in element 3.
            // Only a single listed bit matches; a combination such as 6 leaves the slot at -1.
            static constexpr std::int32_t kBits[6] = {2, 16, 32, 4, 1, 8};
            for (std::int32_t b = 0; b < 6; ++b)
              if (pair[0] == kBits[b]) slot = b;
          }
          if (slot < 0 || slot >= static_cast<std::int32_t>(f.count)) return;
          StoreValue(at + static_cast<std::size_t>(slot) * f.width, f.width, pair[1]);
        });
        break;
      }
      case FieldKind::kEffect: {
        // The size check above has already ensured that the field spans a whole EffectBlock. The
        // parsers get the block itself, so `f.key` serves only as the label in Tbl_FormatFields.
        auto* effect = reinterpret_cast<EffectBlock*>(at);
        Tbl_ParseEffectBlock(effect, block);
        Tbl_ParseEffectBlock2(effect, block);
        break;
      }
    }
  }
}

std::string Tbl_FormatFields(std::span<const FieldDesc> fields, const void* record, std::size_t recordSize) {
  const auto* base = static_cast<const std::uint8_t*>(record);
  std::string out;
  for (const FieldDesc& f : fields) {
    if (!TableStoreFits(f, recordSize)) continue;
    if (!out.empty()) out += ' ';
    out += f.key;
    out += '=';
    const std::uint8_t* at = base + f.offset;
    if (f.kind == FieldKind::kEffect) {
      out += '{' + Tbl_DescribeEffectBlock(*reinterpret_cast<const EffectBlock*>(at)) + '}';
      continue;
    }
    if (f.kind == FieldKind::kText) {
      const auto* text = reinterpret_cast<const char*>(at);
      out += '"';
      // Bounded by the field size, so text without a terminator cannot run into the next field.
      out.append(text, strnlen(text, f.count));
      out += '"';
      continue;
    }
    const bool many = f.count > 1;
    // Trailing zero values of a list are left out.
    std::uint32_t shown = f.count;
    // Zeros before the last nonzero value stay, keeping positions readable: 5,0,7,0 prints as
    // [5,0,7], and an all-zero list as [].
    if (many)
      while (shown > 0 && LoadValue(at + std::size_t{shown - 1} * f.width, f.width) == 0) --shown;
    if (many) out += '[';
    for (std::uint32_t i = 0; i < (many ? shown : 1); ++i) {
      if (i) out += ',';
      out += std::to_string(LoadValue(at + std::size_t{i} * f.width, f.width));
    }
    if (many) out += ']';
  }
  return out;
}

// Searches the definition text currently loaded, so call it while the DefTextScope is still open.
std::int32_t Tbl_ShapeCapacity(const TableShape& shape) {
  const DefinitionBlock ini = Res_FindBlock("ini", 1);
  if (!shape.fromIni) return shape.requireIni && ini == 0 ? 0 : std::clamp(shape.capacity, 0, kTblMaxCapacity);
  if (ini == 0) return shape.requireIni ? 0 : 1;
  const std::int32_t max = Tbl_GetInt("max", 1, ini, 0);
  const std::int32_t cap = shape.iniCap > 0 ? std::min(shape.iniCap, kTblMaxCapacity) : kTblMaxCapacity;
  if (max < 0) return 1;
  // Comparing before adding keeps `max + 1` from overflowing. With a cap of 501, a max of 500
  // gives 501 and anything larger also gives 501.
  return max >= cap ? cap : max + 1;
}

std::int32_t LevelList::Read(const DefTextScope& text, const char* blockName, const char* key,
                             std::int32_t capacity) {
  // Cleared before the block lookup, so a missing block leaves the list empty and Get then answers
  // `outside` for every level.
  values_.clear();
  const BlockRef block = text.First(blockName);
  if (!block) return 0;
  // Clamped before the cast, as a negative capacity would otherwise become a huge unsigned limit.
  const std::size_t cap = static_cast<std::size_t>(std::clamp(capacity, 0, kTblMaxCapacity));
  bool over = false;
  block.ForEach(key, [&](const char* value, std::int32_t) {
    if (values_.size() >= cap) {
      if (!over) Tbl_ReportProblem(tbl_problem::kBadList, value);
      over = true;
      return;
    }
    // An unreadable value is stored as 0 rather than skipped, so later values keep their levels.
    values_.push_back(Tbl_ParseValue(value, 0));
  });
  return count();
}
