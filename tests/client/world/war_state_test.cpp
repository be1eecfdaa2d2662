// The war state: raised, lowered and locked by the war word and the flag word; a scene reset
// locks a running war until the server updates it; the first war event of a scene.

#include "client/world/war_state.h"

#include <cstring>

#include "client/tables/game_state.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

class WarState : public WorldFixture {
 protected:
  static void Put(std::size_t at, std::uint32_t v) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(State_GetGameState()) + at, &v, sizeof v);
  }
};

TEST_F(WarState, RaisedLoweredLocked) {
  struct Case {
    std::uint32_t war, flags;
    std::int32_t raised, locked;
  };
  for (const Case k : {Case{0, 1, 0, 0}, Case{1, 1, 1, 0}, Case{1, 0, 0, 0}, Case{1, 0x80000000u, 0, 1},
                       Case{1, 0x80000001u, 1, 1}, Case{0, 0x80000000u, 0, 0}}) {
    Put(kWarWordAt, k.war);
    Put(kWarFlagWordAt, k.flags);
    EXPECT_EQ(World_IsWarRaised(), k.raised) << k.war << "/" << k.flags;
    EXPECT_EQ(World_IsWarLowered(), 1 - k.raised);
    EXPECT_EQ(World_IsWarLocked(), k.locked);
  }
}

TEST_F(WarState, SceneResetLocksARunningWarAndArmsTheFirstEvent) {
  Put(kWarWordAt, 1);
  Put(kWarFlagWordAt, 1);
  World_ResetWarState();
  EXPECT_EQ(World_IsWarLocked(), 1) << "every gate counts as locked until the server updates it";
  EXPECT_EQ(World_TakeFirstWarEvent(), 1);
  EXPECT_EQ(World_TakeFirstWarEvent(), 0);
  World_ResetWarState();
  EXPECT_EQ(World_TakeFirstWarEvent(), 1);
}

}  // namespace
