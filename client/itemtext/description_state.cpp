// The own character's fields the descriptions read (see description_state.h).

#include "client/itemtext/description_state.h"

#include <cstring>

#include "client/tables/game_state.h"

namespace itemtext {

namespace {

// Places in the game-state record.
constexpr std::size_t kJobRow = 824, kSexBits = 873, kMp = 2450, kEnergy = 2476, kLevel = 2488, kJobByte = 2490;
constexpr std::size_t kAttributeBase = 2696, kAttributeBonus = 2708, kRebirth = 7139;
constexpr std::size_t kSavedMap = 6169, kShownByte = 6184;
constexpr std::int32_t kDescriptionStateFurtherEquipmentFirst = 18;  // slots 18..23 hold equipment kinds 26..31

// Reads a T at a byte offset into the state and widens it to 32 bits, so the signedness of T
// decides how the top bit counts. Some offsets are odd (6169, 7139), hence the copy instead of a
// direct read. The offset is not checked.
template <typename T>
std::int32_t StateField(std::size_t at) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  T v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(gs) + at, sizeof v);
  return static_cast<std::int32_t>(v);
}

}  // namespace

const GameState* Own() { return State_GetGameState(); }
std::int32_t OwnJobRow() { return StateField<std::uint8_t>(kJobRow); }
std::int32_t OwnJobByte() { return StateField<std::uint8_t>(kJobByte); }
std::int32_t OwnSexBits() { return StateField<std::uint8_t>(kSexBits); }
std::int32_t OwnLevel() { return StateField<std::uint16_t>(kLevel); }
std::int32_t OwnRebirth() { return StateField<std::uint8_t>(kRebirth); }
std::int32_t OwnMp() { return StateField<std::int32_t>(kMp); }
std::int32_t OwnEnergy() { return StateField<std::uint16_t>(kEnergy); }
std::int32_t OwnTroopCount() { return StateField<std::uint16_t>(offsetof(GameState, own) + offsetof(OwnCharacter, troopCount)); }

std::int32_t OwnAttribute(std::int32_t index) {
  if (index < 0 || index > 5) return 0;
  const std::size_t i = static_cast<std::size_t>(index);
  // The base is unsigned but the bonus is signed and can lower it: base 120 with bonus -5 gives
  // 115. Index 2 reads offsets 2700 and 2712.
  return StateField<std::uint16_t>(kAttributeBase + 2 * i) + StateField<std::int16_t>(kAttributeBonus + 2 * i);
}

std::int32_t OwnEquipmentCode(std::int32_t slot) {
  if (slot < 0 || slot >= kEquipmentSlots) return 0;
  // The item code is the first two bytes of a CarriedItem, so the start of the slot is all that is
  // needed.
  return StateField<std::uint16_t>(offsetof(GameState, own) + offsetof(OwnCharacter, equipment) +
                             sizeof(CarriedItem) * static_cast<std::size_t>(slot));
}

std::int32_t OwnFurtherEquipmentCode(std::int32_t entry) {
  if (entry < 1 || entry > 6) return 0;
  // Entry 1 reads slot 18 and entry 6 slot 23.
  return OwnEquipmentCode(kDescriptionStateFurtherEquipmentFirst + entry - 1);
}

std::int32_t OwnSavedMap() { return StateField<std::uint16_t>(kSavedMap); }
std::int32_t OwnShownByte() { return StateField<std::uint8_t>(kShownByte); }

bool OwnsGeneral(std::int32_t code) {
  if (code < 1 || code > 6400) return false;
  const std::uint8_t* bits = State_GetOwnedGeneralBits();
  const auto n = static_cast<std::uint32_t>(code - 1);
  // Code 10 gives n = 9, which is bit 1 of byte 1; the highest code, 6400, is bit 7 of byte 799,
  // the last of the set.
  return bits != nullptr && (bits[n / 8] >> (n % 8) & 1) != 0;
}

const std::uint8_t* OwnSkillTables() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? gs->skillLevels : nullptr;
}

}  // namespace itemtext
