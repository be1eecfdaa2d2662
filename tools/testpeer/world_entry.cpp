/*
 * Turns scenario lines into patches for character records and bags, and later writes those patches
 * into raw byte buffers. The parser appends to the scenario's two patch lists; the apply functions
 * replay them in list order, so a later patch over the same bytes wins. Lookup and update by field
 * name work on the same record list, which keeps a queried value in step with the bytes applied.
 * One name table supplies the offsets and widths for parsing, lookup and update alike.
 */
#include "tools/testpeer/world_entry.h"

#include "tools/testpeer/peer_codec.h"

#include <cerrno>
#include <cstdlib>

namespace testpeer {

namespace {

struct EntryField {
  const char* name;
  uint32_t offset, width;
};
// Lookups take the first matching name, so names must stay unique. A patch stores only offset and
// width, so two entries with the same range would be one field to RecordField.
constexpr EntryField kFields[] = {
    {"hp", 1634, 4}, {"mp", 1638, 4}, {"hpmax", 1642, 4}, {"mpmax", 1646, 4}, {"exp", 1654, 4},
    {"skill", 1664, 2}, {"fill", 1666, 2}, {"level", 1676, 2}, {"job", 1678, 1}, {"variant", 6327, 1},
    {"army", 5267, 4}, {"partner", 6173, 4}, {"deleting", 1668, 4}, {"attr1", 1884, 2}, {"attr2", 1886, 2},
    {"attr3", 1888, 2}, {"attr4", 1890, 2}, {"attr5", 1892, 2}, {"attr6", 1894, 2},
    {"weapon", 2085, 2}, {"reach", 1909, 1}, {"hotkey1", 1720, 4}, {"hotkey3", 1728, 4},
    {"points", 1687, 2}, {"stamp", 110, 4}, {"class", 12, 1}, {"limit1", 1872, 2}, {"limit2", 1874, 2},
    {"limit3", 1876, 2}, {"limit4", 1878, 2}, {"limit5", 1880, 2}, {"limit6", 1882, 2},
    {"force", 5, 1}, {"office", 1680, 2}, {"body", 1679, 1}, {"bodycopy", 61, 1},
    // Money, merit and the four battle skills (code, rank, level; the first skill's status flags).
    {"money", 1650, 4}, {"merit", 1662, 2},
    {"bs1", 7790, 4}, {"bs1rank", 7794, 4}, {"bs1level", 7802, 4},
    {"bs2", 7886, 4}, {"bs2rank", 7890, 4}, {"bs2level", 7898, 4},
    {"bs3", 7982, 4}, {"bs3rank", 7986, 4}, {"bs3level", 7994, 4},
    {"bs4", 8078, 4}, {"bs4rank", 8082, 4}, {"bs4level", 8090, 4},
    {"bs1flag1", 7850, 4}, {"bs1flag2", 7858, 4}, {"bs1flag3", 7866, 4},
    // The incarnation: the option byte, the card and its quality, and whether there is one.
    {"cardoption", 9674, 1}, {"incarnation", 9675, 2}, {"quality", 9677, 2}, {"incarnated", 9679, 4},
    // The set effect held by the first battle skill's first status slot.
    {"bs1effect1", 7846, 4},
};
// cardN (N 1..1500): the collection byte of card N.
constexpr uint32_t kCardBytesAt = 8174, kCardBytes = 1500;
// The flag word is little-endian, so bit 26 lands in byte 1859 as 0x04.
constexpr uint32_t kFlagWord = 1856, kDeletionFlag = 1u << 26;

}  // namespace

// A true return means the line was claimed, not that it was well formed. Success leaves *error
// alone, so it has to come in empty for the caller to tell the two apart.
bool ParseWorldEntryDirective(const std::vector<std::string>& w, WorldEntryScenario* out, std::string* error) {
  if (w.empty()) return false;
  long long v = 0, id = 0;
  if (w[0] == "game-port") {
    if (w.size() != 2 || (w[1] != "separate" && w[1] != "shared")) {
      *error = "game-port takes separate or shared";
      return true;
    }
    out->separateGamePort = w[1] == "separate";
    return true;
  }
  if ((w[0] == "delete-result" || w[0] == "restore-result") && w.size() == 2 && ParseNumber(w[1], &v)) {
    (w[0] == "delete-result" ? out->deleteResult : out->restoreResult) = static_cast<uint16_t>(v);
    return true;
  }
  if (w[0] == "bag") {
    long long slot = 0, item = 0, count = 0, level = 0, busy = 0;
    // The word count is tested before any word is indexed. LEVEL and INUSE come together or not at
    // all; with five words both stay 0, which ApplyBagPatches treats as a plain item.
    if ((w.size() != 5 && w.size() != 7) || !ParseNumber(w[1], &id) || !ParseNumber(w[2], &slot) ||
        !ParseNumber(w[3], &item) || !ParseNumber(w[4], &count) || slot < 0 || slot >= 200 ||
        (w.size() == 7 && (!ParseNumber(w[5], &level) || !ParseNumber(w[6], &busy)))) {
      *error = "bag takes ID SLOT (0..199) ITEM COUNT [LEVEL INUSE]";
      return true;
    }
    out->bag.push_back({static_cast<uint32_t>(id), static_cast<uint32_t>(slot), static_cast<uint32_t>(item),
                        static_cast<uint32_t>(count), static_cast<uint32_t>(level), static_cast<uint32_t>(busy)});
    return true;
  }
  if (w[0] == "record") {
    if (w.size() != 4 || !ParseNumber(w[1], &id) || !ParseNumber(w[3], &v)) {
      *error = "record takes ID FIELD VALUE";
      return true;
    }
    long long card = 0;
    // card12 becomes a one-byte patch at 8174 + 12 - 1 = 8185, and card1500 ends at 9673, just
    // below cardoption. Names whose tail is not a number in range go on to the table, which is how
    // cardoption is still found.
    if (w[2].size() > 4 && w[2].compare(0, 4, "card") == 0 && ParseNumber(w[2].substr(4), &card) && card >= 1 &&
        card <= kCardBytes) {
      out->patches.push_back({static_cast<uint32_t>(id), kCardBytesAt + static_cast<uint32_t>(card) - 1, 1,
                              static_cast<uint32_t>(v), 0});
      return true;
    }
    for (const EntryField& f : kFields) {
      if (w[2] != f.name) continue;
      RecordPatch p;
      p.id = static_cast<uint32_t>(id);
      p.offset = f.offset;
      p.width = f.width;
      p.value = static_cast<uint32_t>(v);
      // The mask goes with the patch whatever the value, so even 0 seconds flags the character.
      if (w[2] == "deleting") p.orMask = kDeletionFlag;
      out->patches.push_back(p);
      return true;
    }
    *error = "unknown record field " + w[2];
    return true;
  }
  return false;
}

// Leaves *value untouched when it returns false, which covers both an unknown name and a field
// that has no patch for this character.
bool RecordField(const WorldEntryScenario& s, uint32_t id, std::string_view field, uint32_t* value) {
  for (const EntryField& f : kFields) {
    if (field != f.name) continue;
    bool found = false;
    // The last patch of the field holds: later ones overwrite earlier ones.
    for (const RecordPatch& p : s.patches)
      if (p.id == id && p.offset == f.offset && p.width == f.width) {
        *value = p.value;
        found = true;
      }
    return found;
  }
  return false;
}

void SetRecordField(WorldEntryScenario* s, uint32_t id, std::string_view field, uint32_t value) {
  for (const EntryField& f : kFields) {
    if (field != f.name) continue;
    // The search runs backwards to reach the patch that RecordField reports and that is applied
    // last; changing an earlier one would be hidden by it.
    for (auto p = s->patches.rbegin(); p != s->patches.rend(); ++p)
      if (p->id == id && p->offset == f.offset && p->width == f.width) {
        // Only the value changes, so a patch made by "deleting" keeps its flag mask.
        p->value = value;
        return;
      }
    RecordPatch patch;
    patch.id = id;
    patch.offset = f.offset;
    patch.width = f.width;
    patch.value = value;
    s->patches.push_back(patch);
    return;
  }
}

void ApplyBagPatches(const WorldEntryScenario& s, uint32_t id, std::vector<uint8_t>* bag) {
  constexpr uint32_t kItemBytes = 138;
  constexpr uint8_t kSoldierCardForm = 0x1;  // the state flags' soldier-card bit
  for (const BagPatch& b : s.bag) {
    // Slot 2 starts at byte 276, and slot 199 ends exactly at 27600. An entry that would not fit
    // whole is skipped.
    const size_t at = static_cast<size_t>(b.slot) * kItemBytes;
    if (b.id != id || at + kItemBytes > bag->size()) continue;
    // Bytes not written below keep what the buffer held, so a second patch on a slot without a
    // level leaves an earlier patch's level there.
    uint8_t* e = bag->data() + at;
    e[0] = static_cast<uint8_t>(b.item);
    e[1] = static_cast<uint8_t>(b.item >> 8);
    // Derived from the slot so that items in one bag get different numbers: slot 5 gives 0x1005,
    // stored as 05 10 00 00.
    const uint32_t number = 0x1000u + b.slot;  // the item's number
    for (int i = 0; i < 4; ++i) e[4 + i] = static_cast<uint8_t>(number >> (8 * i));
    e[12] = static_cast<uint8_t>(b.count);
    e[13] = static_cast<uint8_t>(b.count >> 8);
    // A card (a level or an in-use word given) takes the card form, whose shorter name leaves
    // the level and the word after it in place.
    if (b.level != 0 || b.busy != 0) e[2] = kSoldierCardForm;
    if (b.level != 0) {
      e[29] = static_cast<uint8_t>(b.level);
      e[30] = static_cast<uint8_t>(b.level >> 8);
    }
    for (int i = 0; i < 4 && b.busy != 0; ++i) e[31 + i] = static_cast<uint8_t>(b.busy >> (8 * i));
  }
}

void ApplyRecordPatches(const WorldEntryScenario& s, uint32_t id, std::vector<uint8_t>* record) {
  for (const RecordPatch& p : s.patches) {
    // The buffer must also reach the end of the flag word (1860 bytes), even for a patch without a
    // mask, because the mask loop runs for each patch applied.
    if (p.id != id || p.offset + p.width > record->size() || kFlagWord + 4 > record->size()) continue;
    // Low byte first, cut to the field's width: 300 in a one-byte field is stored as 44.
    for (uint32_t i = 0; i < p.width; ++i) (*record)[p.offset + i] = static_cast<uint8_t>(p.value >> (8 * i));
    for (uint32_t i = 0; i < 4; ++i) (*record)[kFlagWord + i] |= static_cast<uint8_t>(p.orMask >> (8 * i));
  }
  // HP and MP percents follow the values, as a server fills them.
  auto rd = [&](uint32_t at) {
    // The top byte is widened before the shift; as a promoted int, a value of 0x80 or more would
    // shift into the sign bit.
    return static_cast<uint32_t>((*record)[at] | ((*record)[at + 1] << 8) | ((*record)[at + 2] << 16) |
                                 (static_cast<uint32_t>((*record)[at + 3]) << 24));
  };
  // 1650 is where the last value read here, the maximum MP at 1646, ends.
  if (record->size() > 1650) {
    const uint32_t hp = rd(1634), mp = rd(1638), hpMax = rd(1642), mpMax = rd(1646);
    // 50 of 200 gives 25, rounded down, and anything at or above the maximum gives 100. The
    // product is 64-bit because hp * 100 would overflow 32 bits above 42949672. A zero maximum
    // leaves the percent byte as it was.
    if (hpMax != 0) (*record)[6] = static_cast<uint8_t>(hp >= hpMax ? 100 : uint64_t{hp} * 100 / hpMax);
    if (mpMax != 0) (*record)[7] = static_cast<uint8_t>(mp >= mpMax ? 100 : uint64_t{mp} * 100 / mpMax);
  }
}

// The game server's range is half open: 4999 belongs to it, while 5000, like 2043, counts as the
// login server's.
int WorldEntryPortOf(uint16_t code) {
  if (code == 7) return 0;
  if (code >= 3000 && code < 5000) return 2;
  return 1;
}

}  // namespace testpeer
