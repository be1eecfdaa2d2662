// Carried items and the NetItem conversion (see carried_items.h).

#include "client/tables/carried_items.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "client/tables/text_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/item_table.h"
#include "client/tables/table_read.h"
#include "client/tables/safe_format.h"


namespace {

// Converts the short item record from the server into the 138-byte carried item, builds its
// display name in place and answers small questions about one instance. The conversion clears the
// destination, copies code and flags, then uses the flags to pick one of five body layouts; the
// same byte can mean different things in each, so readers must check the flags first. The built
// name is cached inside the item, and a zero first byte means it has yet to be built. The one
// piece of shared state is an optional hook that supplies a value for cards.
NetItemValueHook g_valueHook = nullptr;

// A text by number; "" while no text table answers.
std::string TextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t ? t : "";
}

// Joins single bytes, so odd offsets and the host's byte order don't matter: bytes 0x34, 0x12 give
// 0x1234. The caller must ensure that both bytes exist.
std::uint16_t Rd16(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::int32_t Rd32(const std::uint8_t* b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
void Wr16(std::uint8_t* b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Wr32(std::uint8_t* b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies `bytes` from source offset `from` to destination offset `to`.
void Cp(std::uint8_t* d, std::size_t to, const std::uint8_t* s, std::size_t from, std::size_t bytes) {
  std::memcpy(d + to, s + from, bytes);
}

}  // namespace

void Tbl_SetNetItemValueHook(NetItemValueHook hook) { g_valueHook = hook; }

// Adds the character's base hp and the job bonus, using the level at source byte 33 and six
// attributes from byte 61. With job 1, hp 100, level 10 and a fourth attribute of 20, that is 100
// + 5*20 + 7*10 = 270.
std::int32_t Tbl_GetNetItemSoldierHp(const void* source, std::size_t length) {
  if (source == nullptr || length < kNetItemBytes) return 0;
  const auto* s = static_cast<const std::uint8_t*>(source);
  const ItemRecord* item = Tbl_GetItemRecord(Rd16(s, 25));
  const CharacterRecord* character = item != nullptr ? Tbl_GetCharacterRecord(item->useMagicId) : nullptr;
  // Any character code in range yields a record, even one no block filled, so the zero code has to
  // be tested as well as null.
  if (character == nullptr || character->code == 0) return 0;
  SoldierStats stats;
  stats.job = character->realJob;
  stats.level = Rd16(s, 33);
  for (int i = 0; i < 6; ++i) stats.attributes[i] = Rd16(s, 61 + 2 * static_cast<std::size_t>(i));
  std::uint32_t hp = static_cast<std::uint32_t>(character->hp) + static_cast<std::uint32_t>(Tbl_SoldierHpBonus(stats));
  // The bonus for job 0 has no level term, so it is added here: 5 per level.
  if (character->realJob == 0) hp += 5u * static_cast<std::uint32_t>(stats.level);
  return static_cast<std::int32_t>(hp);
}

bool Tbl_CopyNetItemCode(const void* source, std::size_t length, CarriedItem* destination) {
  constexpr std::size_t kFlagsAt = 23, kCodeAt = 25;
  if (source == nullptr || destination == nullptr || length < kCodeAt + 2) return false;
  const auto* s = static_cast<const std::uint8_t*>(source);
  const std::uint16_t code = Rd16(s, kCodeAt);
  Wr16(destination->raw, carried::kFlags, Rd16(s, kFlagsAt));
  Wr16(destination->raw, carried::kCode, code);
  return code != 0;
}

void Tbl_ItemFromNetRecord(const void* source, std::size_t length, CarriedItem* destination) {
  if (destination == nullptr) return;
  // Cleared before the source is checked, so a missing or short source leaves an empty slot. It
  // also zeroes the name's first byte, which makes World_GetItemName build the name later.
  std::memset(destination, 0, sizeof *destination);
  if (source == nullptr || length < kNetItemBytes) return;
  const auto* s = static_cast<const std::uint8_t*>(source);
  std::uint8_t* d = destination->raw;
  // A record with code 0 stops here: its flags word has been copied, but no body follows.
  if (!Tbl_CopyNetItemCode(source, length, destination)) return;
  const std::uint16_t flags = Rd16(d, carried::kFlags);
  Cp(d, 4, s, 0, 4);
  Cp(d, 8, s, 4, 4);

  // Tested first, so a card flag wins over 0x2, 0x4 and 0x10 when several are set. Flags of 255
  // contain 0x1 and 0x8 and so take this layout too.
  if (flags & carried::kCardFlags) {
    char name[15];
    std::memcpy(name, s + 8, sizeof name);
    // The 15 source bytes may lack a terminator, so strnlen bounds the text. The target span ends
    // at byte 29, where the level is written next.
    Tbl_CopyText(std::span<char>(reinterpret_cast<char*>(d + 14), 15), std::string_view(name, strnlen(name, sizeof name)));
    Cp(d, 29, s, 33, 2);
    Cp(d, 31, s, 73, 4);
    Cp(d, 35, s, 37, 4);
    Cp(d, 39, s, 41, 4);
    Cp(d, 12, s, 31, 2);
    Cp(d, 74, s, 30, 1);
    Cp(d, 58, s, 61, 12);
    Cp(d, 43, s, 46, 4);
    Cp(d, 47, s, 50, 4);
    Cp(d, 51, s, 54, 4);
    Cp(d, 55, s, 58, 2);
    Cp(d, 57, s, 60, 1);
    Wr32(d, 70, static_cast<std::uint32_t>(Tbl_GetNetItemSoldierHp(source, length)));
    if (g_valueHook != nullptr)
      Wr32(d, 79, static_cast<std::uint32_t>(Rd32(d, 79)) + static_cast<std::uint32_t>(g_valueHook(Rd32(s, 41))));
    // Two single source bytes are widened to 16-bit words here, so a plain copy would not do.
    Wr16(d, 75, s[35]);
    Wr16(d, 77, s[36]);
    Cp(d, 83, s, 77, 4);
    Cp(d, 87, s, 81, 4);
    Cp(d, 91, s, 85, 2);
    Cp(d, 93, s, 87, 4);
    Cp(d, 97, s, 91, 2);
  } else if (flags & 0x2) {
    Cp(d, 12, s, 31, 2);
    Cp(d, 35, s, 33, 4);
  } else if (flags & 0x4) {
    Cp(d, 12, s, 31, 2);
    Cp(d, 35, s, 33, 4);
    Cp(d, 39, s, 37, 2);
    Cp(d, 41, s, 39, 2);
    Cp(d, 43, s, 41, 2);
  } else if (flags & 0x10) {
    Cp(d, 12, s, 31, 2);
    // Only two bytes: this is the kind from 1 to 5 that Tbl_BuildItemName reads to choose an
    // amount.
    Cp(d, 35, s, 33, 2);
    Cp(d, 37, s, 35, 2);
    Cp(d, 39, s, 29, 1);
    Cp(d, 40, s, 45, 20);
    Cp(d, 60, s, 65, 1);
  } else {
    Cp(d, 35, s, 33, 4);
    Cp(d, 39, s, 30, 1);
    Cp(d, 12, s, 31, 2);
    // Six pairs of four bytes fill 40 to 63, right up to the time limit at 64.
    Cp(d, 40, s, 37, 24);
    Cp(d, 68, s, 65, 1);
    Cp(d, 72, s, 29, 1);
    Cp(d, 69, s, 66, 1);
    Cp(d, 130, s, 124, 4);
    // Ends at source byte 132 and destination byte 138, the very end of both layouts. This read is
    // why a source shorter than kNetItemBytes is refused.
    Cp(d, 134, s, 128, 4);
    Cp(d, 75, s, 69, 12);
    Cp(d, 70, s, 68, 1);
    Cp(d, 71, s, 67, 1);
    Cp(d, 64, s, 61, 4);
    Cp(d, 73, s, 27, 2);
    Cp(d, 87, s, 81, 18);
    Cp(d, 105, s, 99, 1);
    Cp(d, 106, s, 100, 24);
  }
}

void Tbl_BuildItemName(CarriedItem* item) {
  if (item == nullptr) return;
  std::uint8_t* d = item->raw;
  const std::uint16_t code = Rd16(d, carried::kCode), flags = Rd16(d, carried::kFlags);
  // A card keeps its level and value right after a shorter name: the name must not run over them.
  const std::size_t nameBytes =
      flags != 255 && (flags & carried::kCardFlags) ? carried::kCardNameBytes : carried::kNameBytes;
  std::memset(d + carried::kName, 0, nameBytes);
  if (code == 0) return;
  std::string name;
  const ItemRecord* record = Tbl_GetItemRecord(code);
  if (code == 5054) {
    char character[64] = {};
    Tbl_GetCharacterName(Rd16(d, carried::kCardCharacter), character, sizeof character);
    name = std::string(character, strnlen(character, sizeof character));
    // Whatever follows the first underscore is dropped: Guard_2 becomes Guard before the fixed
    // text is appended.
    if (const std::size_t cut = name.find('_'); cut != std::string::npos) name.resize(cut);
    name += TextOf(20682);
  } else if (record != nullptr && (flags & 0x10)) {
    // Indexed by kind. Place 0 is filler, since kinds start at 1, and kinds 1 and 2 share the
    // amount 350.
    static constexpr std::int32_t kAmounts[6] = {0, 350, 350, 1000, 5000, 10000};
    const std::uint16_t kind = Rd16(d, carried::kOwner);
    if (kind >= 1 && kind <= 5) {
      char prefix[64];
      Text_FormatSafe(prefix, sizeof prefix, TextOf(24497).c_str(), {kAmounts[kind]});
      name = prefix;
    }
    name += TextOf(record->name);
  } else if (record != nullptr && (flags & 0x11F)) {
    name = TextOf(record->name);
  } else if (record != nullptr) {
    // Only the ordinary layout has pairs at byte 40, so the enhancement is read in this branch
    // alone. The value is taken as signed, so 0xFFFE gives the prefix -2. If several pairs have
    // kind 26, the last one counts.
    std::int32_t level = 0;
    for (std::size_t i = 0; i < 6; ++i)
      if (Rd16(d, carried::kExtraPairs + 4 * i) == 26)
        level = static_cast<std::int16_t>(Rd16(d, carried::kExtraPairs + 4 * i + 2));
    if (level > 0) name = "+" + std::to_string(level);
    else if (level < 0) name = std::to_string(level);
    // Unless this type bit is set, the maker's name goes between the level and the item name. It
    // may fill its 12 bytes without a terminator, hence the bounded length.
    if (!(record->type2 & 0x200000u))
      name.append(reinterpret_cast<const char*>(d + carried::kMaker), strnlen(reinterpret_cast<const char*>(d + carried::kMaker), 12));
    name += TextOf(record->name);
  }
  // A blank keeps the first byte nonzero, so a nameless item isn't rebuilt on each request.
  if (name.empty()) name = " ";
  Tbl_CopyText(std::span<char>(reinterpret_cast<char*>(d + carried::kName), nameBytes), name);
  if (d[carried::kName] == 0) d[carried::kName] = ' ';
}

// The pointer leads into the item itself and lives only as long as it does. A later change of
// level, flags or maker does not show until Tbl_BuildItemName runs again.
const char* World_GetItemName(CarriedItem* item) {
  if (item == nullptr) return nullptr;
  if (item->raw[carried::kName] == 0) Tbl_BuildItemName(item);
  return reinterpret_cast<const char*>(item->raw + carried::kName);
}

bool Tbl_IsItemBroken(const CarriedItem* item) {
  if (item == nullptr) return false;
  const std::uint16_t flags = Rd16(item->raw, carried::kFlags);
  // Flags of 255 must be ruled out first, because that value also contains the broken bit 0x20.
  return Rd16(item->raw, carried::kCode) != 0 && flags != 255 && (flags & carried::kFlagBroken);
}

// Reads the upper half of the soul byte. With soulTimes 5 and byte 0x32, used becomes 3 and 2 are
// left. An item that takes no soul answers 1, though used still gets the stored count.
std::int32_t Tbl_GetSoulTimesLeftHigh(const CarriedItem* item, std::int32_t* used) {
  if (used) *used = 0;
  if (item == nullptr) return 1;
  const ItemRecord* r = Tbl_GetItemRecord(Rd16(item->raw, carried::kCode));
  const std::int32_t high = item->raw[carried::kSoul] >> 4;
  if (used) *used = high;
  if (Tbl_ItemTakesNoSoul(r)) return 1;
  return std::max(0, r->soulTimes - high);
}

// The counterpart for the lower half: soulTimes 5 and byte 0x32 leave 5 - 2 = 3. The result never
// drops below 0.
std::int32_t Tbl_GetSoulTimesLeft(const CarriedItem* item) {
  if (item == nullptr) return 1;
  const ItemRecord* r = Tbl_GetItemRecord(Rd16(item->raw, carried::kCode));
  if (Tbl_ItemTakesNoSoul(r)) return 1;
  return std::max(0, r->soulTimes - (item->raw[carried::kSoul] & 0xF));
}

std::int32_t Tbl_FindExtraIndex(std::int32_t kind, const std::uint8_t* pairs) {
  if (kind == 0 || pairs == nullptr) return -1;
  for (std::int32_t i = 0; i < 6; ++i)
    if (Rd16(pairs, 4 * static_cast<std::size_t>(i)) == static_cast<std::uint16_t>(kind)) return i;
  return -1;
}

// An absent kind and a stored 0 both give 0; use Tbl_FindExtraIndex to tell them apart. The value
// comes back unsigned, so a negative enhancement needs a cast to 16 bits.
std::int32_t Tbl_GetExtraValue(std::int32_t kind, const std::uint8_t* pairs) {
  const std::int32_t i = Tbl_FindExtraIndex(kind, pairs);
  return i < 0 ? 0 : Rd16(pairs, 4 * static_cast<std::size_t>(i) + 2);
}

std::int32_t Tbl_FindFreeExtraIndex(const std::uint8_t* pairs) {
  if (pairs == nullptr) return -1;
  for (std::int32_t i = 0; i < 6; ++i)
    if (Rd16(pairs, 4 * static_cast<std::size_t>(i)) == 0) return i;
  return -1;
}
