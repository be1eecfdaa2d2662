// The party and minimap descriptions of the probe (see probe_world.h).

#include "tools/ui_probe/probe_world.h"

#include <cstring>
#include <string_view>

#include "client/tables/game_state.h"
#include "client/world/minimap.h"
#include "client/world/party_messages.h"
#include "engine/platform/os/text.h"

namespace uiprobe {

namespace {

// A field filled to its last byte has no terminator, so strnlen stops at `field` and the
// conversion never reads into the member after it.
std::string Utf8(const char* text, std::size_t field) {
  return os::Big5ToUtf8(std::string_view(text, strnlen(text, field)));
}

// Copies the bytes because a party entry is a plain byte array: a cast pointer could be
// misaligned. The value is read in the machine's own byte order.
std::int32_t Load32(const std::uint8_t* p) {
  std::int32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// Each call reads the live game state afresh; without one the text is a single fixed line, so
// callers still get something printable.
std::string DescribeParty() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return "no game state\n";
  std::string out = "leader " + std::to_string(gs->partySwitch) + " name \"" +
                    Utf8(gs->partyLeaderName, sizeof gs->partyLeaderName) + "\" designee " +
                    std::to_string(gs->partyDesignee) + " marker " + std::to_string(Party_GetMarkerWord()) + "\n";
  const std::int32_t used = Party_UsedSlots();
  for (std::int32_t i = 0; i < used; ++i) {
    // An entry is packed bytes: the id in 0 to 3, the name in 4 to 22 (4 + 19 = 23), then HP at 23
    // and MP at 24. Position, map, state and handle come from parallel arrays under the same index
    // i.
    const std::uint8_t* e = gs->party[i];
    out += "slot " + std::to_string(i) + " id " + std::to_string(Load32(e)) + " name \"" +
           Utf8(reinterpret_cast<const char*>(e + 4), 19) + "\" hp " + std::to_string(e[23]) + " mp " +
           std::to_string(e[24]) + " at " + std::to_string(gs->partyPositions[i][0]) + "," +
           std::to_string(gs->partyPositions[i][1]) + " map " + std::to_string(gs->partyMaps[i]) + " state " +
           std::to_string(gs->partyStates[i]) + " inview " + std::to_string(gs->partyHandles[i] != 0 ? 1 : 0) + "\n";
  }
  return out;
}

std::string DescribeMinimap() {
  const MinimapState& m = Minimap_GetState();
  return "picture " + std::string(m.picture != 0 ? "yes" : "no") + " hot " + std::to_string(m.hotX) + "," +
         std::to_string(m.hotY) + " scale " + std::to_string(m.sx) + "," + std::to_string(m.sy) + " world " +
         std::to_string(m.wx) + "," + std::to_string(m.wy) + "\nclick " + std::to_string(m.clickState) + " target " +
         std::to_string(m.targetX) + "," + std::to_string(m.targetY) + "\n";
}

}  // namespace uiprobe
