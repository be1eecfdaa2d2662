#pragma once
// The test peer's world-entry side: the game server on a port of its own, the character-record
// fields a scenario sets, and the answers to deleting a character or cancelling its deletion.
//
// Scenario directives (see login_server.h for the rest):
//   game-port separate           serve the game server (3001, 3002 and what follows) on a second
//                                port that 2043 names; login messages there, and game messages on
//                                the login port, are refused with an "error" transcript line
//   record ID FIELD VALUE        a field of character ID's record: hp mp hpmax mpmax exp level job
//                                variant skill fill army partner deleting(seconds, flags the
//                                character for deletion) attr1..attr6 (record order 1884..1894)
//                                weapon (the carried weapon item, 2085) reach (attack range, 1909)
//                                hotkey1 (the first hot-key slot, 1720: kind, u16 id, level)
//                                points (unspent attribute points, 1687) limit1..limit6 (1872..1882)
//                                stamp (the portrait stamp, 110) class (the class copy at 12)
//                                card1..card1500 (collection bytes, 8174..) cardoption (9674)
//                                incarnation (card, 9675) quality (9677) incarnated (9679)
//                                money (1650) body (1679) bodycopy (61)
//
// The patches are the one record of the account's characters that every part of the peer reads
// and writes: the entry, the record requests, the houses, the created characters and the money
// the shop's purse spends (RecordField, SetRecordField).
//   delete-result TYPE           answer type of 2017 (default 1: done)
//   restore-result TYPE          answer type of 2122 (default 1: done)
//   bag ID SLOT ITEM COUNT       the character's bag (2030) holds COUNT of ITEM in SLOT
//   bag ID SLOT ITEM COUNT LEVEL INUSE   the same, a card of LEVEL whose in-use word is INUSE

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testpeer {

struct RecordPatch {
  uint32_t id = 0;
  uint32_t offset = 0;
  uint32_t width = 0;  // 1, 2 or 4 bytes
  uint32_t value = 0;
  uint32_t orMask = 0;  // also OR'ed into the 32-bit flag word at 1856
};

// An item in a character's bag (the 2030 reply): slot 0..199, item code, count.
struct BagPatch {
  uint32_t id = 0, slot = 0, item = 0, count = 0;
  uint32_t level = 0, busy = 0;  // the card's level (byte 29) and in-use word (byte 31); 0: none
};

struct WorldEntryScenario {
  std::vector<BagPatch> bag;
  bool separateGamePort = false;
  uint16_t deleteResult = 1;
  uint16_t restoreResult = 1;
  std::vector<RecordPatch> patches;
};

// Reads one world-entry directive; false when the words are not one (error set when they were
// one but malformed).
bool ParseWorldEntryDirective(const std::vector<std::string>& words, WorldEntryScenario* out, std::string* error);
// Applies the scenario's fields for character `id` to a 9687-byte record.
void ApplyRecordPatches(const WorldEntryScenario& s, uint32_t id, std::vector<uint8_t>* record);
// A field (by its directive name) of character `id` as the patches leave it; false when none
// sets it. SetRecordField writes it (the field's last patch, or a new one).
bool RecordField(const WorldEntryScenario& s, uint32_t id, std::string_view field, uint32_t* value);
void SetRecordField(WorldEntryScenario* s, uint32_t id, std::string_view field, uint32_t value);
// Puts the scenario's bag items of the character into its 27600-byte bag (200 x 138 bytes).
void ApplyBagPatches(const WorldEntryScenario& s, uint32_t id, std::vector<uint8_t>* bag);
// Which port a message belongs on: 0 either, 1 the login server, 2 the game server.
int WorldEntryPortOf(uint16_t code);

}  // namespace testpeer
