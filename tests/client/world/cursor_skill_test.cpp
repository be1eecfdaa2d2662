// The cursor skill, the use cooldown, the queued item use, the automatic potions and the held
// thing, on the small world of world_fixture.h.

#include "client/world/cursor_skill.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/tables/client_utils.h"
#include "client/tables/cooldowns.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hot_keys.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "world_fixture.h"

// Declared by hand here, so a change to the parameters of either definition shows up when linking
// and not when compiling this test.
std::int32_t World_HasOrder();
void World_ResetOrders();

namespace {

using worldtest::SentLog;

// kTargetSkill is registered with select type 1 and kAtOnceSkill with 0, the difference the
// selection tests rest on. kCastsItem is an item whose record names kTargetSkill as the magic it
// casts.
constexpr std::int32_t kTargetSkill = 21, kAtOnceSkill = 22, kHpPotion = 1010, kMpPotion = 1012, kCastsItem = 1014;

// The cursor skill, drag, cooldowns and item table outlive a single test, so they are reset on
// both sides of it. The base fixture is set up first and torn down last, so these resets run while
// its world is still there.
class Hands : public worldtest::WorldFixture {
 public:
  void SetUp() override {
    WorldFixture::SetUp();
    World_ResetOrders();
    Hud_ResetDrag();
    App_ClearCooldowns(0);
    Tbl_ClearItemTable();
    PutMagic(kTargetSkill, 1);
    PutMagic(kAtOnceSkill, 0);
    // Magics 257 and 258 carry the HP and MP potion levels; SetPotionLevels writes the level
    // arrays at these same indices.
    PutMagic(257, 0);
    PutMagic(258, 0);
    for (std::int32_t code : {kHpPotion, kMpPotion}) {
      ItemRecord r;
      r.code = code;
      r.limitJob = 63;  // every job, as the item table reads a record without the key
      Tbl_PutItemRecord(r);
    }
    ItemRecord casts;
    casts.code = kCastsItem;
    casts.useMagicId = kTargetSkill;
    casts.useMagicLevel = 1;
    Tbl_PutItemRecord(casts);
    // Full HP and MP is the neutral start; a test that wants a potion used must lower them itself.
    World_GetOwnCharacter()->head.hpPercent = 100;
    World_GetOwnCharacter()->head.mpPercent = 100;
    World_SetPlayerHp(100);
    World_SetPlayerJob(1);
  }
  void TearDown() override {
    Hud_ResetDrag();
    World_ResetCursorSkill();
    App_ClearCooldowns(0);
    Tbl_ClearItemTable();
    WorldFixture::TearDown();
  }
  // The select type decides what World_SelectSkill does with the magic: 1 puts it on the cursor, 0
  // casts it at once. The other fields keep their defaults.
  static void PutMagic(std::int32_t code, std::int32_t selectType) {
    MagicRecord m;
    m.code = code;
    m.targetSelectType = selectType;
    Tbl_PutMagicRecord(m);
  }
  // Writes the code at byte 0 and a count of 1 at byte 12, both 16 bits wide, and leaves the rest
  // of the slot as it was. Code 0 serves as an empty slot, even though the count stays 1.
  static void PutInBag(std::int32_t slot, std::int32_t code) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(World_GetBagSlot(slot));
    const auto c = static_cast<std::uint16_t>(code);
    std::memcpy(bytes, &c, 2);
    const std::uint16_t count = 1;
    std::memcpy(bytes + 12, &count, 2);
  }
  // The bag slots the use requests (3190) named, in order.
  static std::vector<std::int32_t> UsedSlots() {
    std::vector<std::int32_t> slots;
    for (const worldtest::SentMessage& s : SentLog()) {
      if (s.code != 3190) continue;
      std::int32_t slot = 0;
      // The slot is the 32-bit value at bytes 10 to 13 of the message; it is copied out because
      // that offset is not aligned for a direct read.
      std::memcpy(&slot, s.bytes.data() + 10, 4);
      slots.push_back(slot);
    }
    return slots;
  }
  // The current and the learned level are set separately because a potion depends on both: current
  // 5 with learned 4 uses nothing, while 5 with 5 does.
  static void SetPotionLevels(std::int32_t hpLevel, std::int32_t hpLearned, std::int32_t mpLevel,
                              std::int32_t mpLearned) {
    GameState* gs = State_GetGameState();
    gs->skillLevels[257] = static_cast<std::uint8_t>(hpLevel);
    gs->learnedSkillLevels[257] = static_cast<std::uint8_t>(hpLearned);
    gs->skillLevels[258] = static_cast<std::uint8_t>(mpLevel);
    gs->learnedSkillLevels[258] = static_cast<std::uint8_t>(mpLearned);
  }
};

TEST_F(Hands, SelectingArmsOrCastsAtOnce) {
  World_SelectSkill(kTargetSkill, 3);
  std::int32_t level = 0;
  EXPECT_EQ(Hud_GetCursorSkill(&level), kTargetSkill);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(World_GetCursorSelectType(), 1);

  // kTargetSkill is still on the cursor at this point, so the 0 below also shows that casting at
  // once leaves no earlier skill armed.
  World_SelectSkill(kAtOnceSkill, 2);
  EXPECT_EQ(Hud_GetCursorSkill(&level), 0) << "a skill without a target is cast at once";
  EXPECT_NE(World_HasOrder(), 0) << "the cast order is set";
}

TEST_F(Hands, WeaponSwapAndPartnerSkillsArmNothing) {
  // Both get select type 1, which arms an ordinary skill, so a 0 on the cursor comes from the
  // skill codes and not from their records.
  PutMagic(kSkillSwapWeapon, 1);
  PutMagic(kSkillPartner, 1);
  World_SelectSkill(kSkillSwapWeapon, 1);
  std::int32_t level = 0;
  EXPECT_EQ(Hud_GetCursorSkill(&level), 0);
  World_SelectSkill(kSkillPartner, 1);
  EXPECT_EQ(Hud_GetCursorSkill(&level), 0) << "no partner";
  // Nothing but partnerId changes between the two selections of the partner skill, so it alone
  // decides whether the skill arms.
  World_GetOwnCharacter()->partnerId = 77;
  World_SelectSkill(kSkillPartner, 1);
  EXPECT_EQ(Hud_GetCursorSkill(&level), kSkillPartner);
}

TEST_F(Hands, TheHotKeyLockRefusesASecondSelection) {
  // The same selection is made under the lock and after it is cleared, so the lock is the only
  // thing that can have refused the first.
  Key_SetHotKeyLock(200);
  World_SelectSkill(kTargetSkill, 1);
  std::int32_t level = 0;
  EXPECT_EQ(Hud_GetCursorSkill(&level), 0);
  Key_ClearHotKeyLock();
  World_SelectSkill(kTargetSkill, 1);
  EXPECT_EQ(Hud_GetCursorSkill(&level), kTargetSkill);
}

// HP and MP percent, the potion levels, which potions the bag holds: the bag slots used.
struct PotionCase {
  const char* name;
  std::int32_t hp, mp;
  std::int32_t hpLevel, hpLearned, mpLevel, mpLearned;
  bool hpInBag, mpInBag;
  // An empty list means no use request at all, and the test then also expects the cooldown not to
  // be running.
  std::vector<std::int32_t> used;  // bag slots: 4 the HP potion, 7 the MP potion
};

TEST_F(Hands, AutomaticPotionsFollowTheirThresholds) {
  // Where both values are low, the lower one goes first and one potion is used per check: HP 30
  // and MP 20 uses slot 7 alone. Without an MP potion the same check falls back to HP and uses
  // slot 4.
  const PotionCase cases[] = {
      {"mp lower first", 30, 20, 5, 5, 5, 5, true, true, {7}},
      {"no mp potion, hp in the same check", 30, 20, 5, 5, 5, 5, true, false, {4}},
      {"hp lower first", 20, 30, 5, 5, 5, 5, true, true, {4}},
      {"only mp low", 90, 20, 5, 5, 5, 5, true, true, {7}},
      {"both high", 90, 90, 5, 5, 5, 5, true, true, {}},
      {"level 11 is no threshold", 30, 90, 11, 11, 5, 5, true, true, {}},
      {"learned below current", 30, 90, 5, 4, 5, 5, true, true, {}},
  };
  for (const PotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each case starts from a cleared log and cursor
    // state. A cooldown left by the case before would hold back this one's potion.
    SentLog().clear();
    World_ResetCursorSkill();
    // Both slots are emptied first, or the second case would still find the MP potion that the
    // first one put in slot 7.
    for (std::int32_t s : {4, 7}) PutInBag(s, 0);
    if (c.hpInBag) PutInBag(4, kHpPotion);
    if (c.mpInBag) PutInBag(7, kMpPotion);
    OwnCharacter* own = World_GetOwnCharacter();
    own->hpPotionItem = kHpPotion;
    own->mpPotionItem = kMpPotion;
    own->head.hpPercent = static_cast<std::uint8_t>(c.hp);
    own->head.mpPercent = static_cast<std::uint8_t>(c.mp);
    // Both low toggle bits are on in every case, so an empty result comes from the levels or
    // percentages and not from a toggle.
    World_SetToggleStates(0x03);
    SetPotionLevels(c.hpLevel, c.hpLearned, c.mpLevel, c.mpLearned);
    World_RunAutoPotions();
    EXPECT_EQ(UsedSlots(), c.used);
    EXPECT_EQ(World_IsSkillCooldownOver(), c.used.empty()) << "a use starts the global cooldown";
  }
}

TEST_F(Hands, APressedItemWaitsForTheCooldownAndAHeldOneDoesNot) {
  PutInBag(2, kHpPotion);
  // The cooldown is started before the key press, so the use cannot go out at once and has to be
  // queued or dropped.
  World_StartSkillCooldown();
  World_SetItemUseFirstPress(false);
  Win_Bag_UseItemByCode(kHpPotion, 4, 0, -1);
  EXPECT_EQ(World_GetCursorSkillState().queuedItem, 0) << "a held key queues nothing";
  // The first-press flag is raised for this one call only; it is what separates a fresh press,
  // which queues, from a held key, which does not.
  World_SetItemUseFirstPress(true);
  Win_Bag_UseItemByCode(kHpPotion, 4, 0, -1);
  World_SetItemUseFirstPress(false);
  EXPECT_EQ(World_GetCursorSkillState().queuedItem, kHpPotion);
  World_RunQueuedItemUse();
  EXPECT_TRUE(UsedSlots().empty()) << "the cooldown still runs";
  // Wait out the global cooldown on the virtual clock (one second without magic 259).
  os::headless::Advance(1000);
  // The queue is polled: the same call that did nothing during the cooldown now sends slot 2 and
  // empties the queue.
  World_RunQueuedItemUse();
  EXPECT_EQ(UsedSlots(), std::vector<std::int32_t>{2});
  EXPECT_EQ(World_GetCursorSkillState().queuedItem, 0);
}

TEST_F(Hands, ADraggedBagItemArmsTheMagicItCasts) {
  PutInBag(5, kCastsItem);
  Hud_BeginDrag(static_cast<std::int32_t>(kDragBagUse), 1, 5, kCastsItem, 1);
  // Arming goes from the drag to the item record: slot 5 holds kCastsItem, whose useMagicId is 21,
  // so the cursor gets skill 21 and the item stays pending until a use.
  EXPECT_EQ(World_ArmDraggedBagItem(), 1);
  std::int32_t slot = -1, level = 0;
  EXPECT_EQ(World_GetPendingBagItem(&slot), kCastsItem);
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(Hud_GetCursorSkill(&level), kTargetSkill);
  World_StartSkillCooldown();
  EXPECT_EQ(World_GetPendingBagItem(nullptr), 0) << "a use drops the pending item";
  EXPECT_EQ(Hud_GetCursorSkill(&level), 0);
}

TEST_F(Hands, TheHeldThingKeepsItsFieldsUntilItsCountRunsOut) {
  // The last argument is the held count: 5 less 2 leaves 3, and taking those 3 ends the drag.
  Hud_BeginDrag(static_cast<std::int32_t>(kDragItem), 1, 3, 1001, 5);
  EXPECT_STREQ(Hud_GetDragState().name, "Item1001");
  Hud_ReduceDragExtra(2);
  EXPECT_EQ(Hud_GetDragExtra(), 3);
  EXPECT_EQ(Hud_IsDragging(), 1);
  Hud_ReduceDragExtra(3);
  EXPECT_EQ(Hud_IsDragging(), 0) << "the whole remaining count clears the drag";
  // A kind the cursor has no picture for draws nothing under the mouse (a bag item being aimed
  // included) but still counts as held.
  for (std::uint32_t kind : {kDragBagUse, 0x200u}) {
    Hud_BeginDrag(static_cast<std::int32_t>(kind), 1, 0, 1001, 1);
    std::int32_t dx = 1, dy = 1;
    EXPECT_EQ(Hud_GetDragShape(&dx, &dy), -1);
    EXPECT_EQ(Hud_DrawDragShape(400), 1);
  }
  // For this kind the held code is itself the picture number, so 42 comes back. The offsets start
  // at 1 so that the 0 shows they were written.
  Hud_BeginDrag(static_cast<std::int32_t>(kDragShape), 0, 0, 42, 0);
  std::int32_t dx = 1, dy = 1;
  EXPECT_EQ(Hud_GetDragShape(&dx, &dy), 42);
  EXPECT_EQ(dx, 0);
}

TEST_F(Hands, TheBagItemCommandCarriesBothItems) {
  PutInBag(5, kCastsItem);
  Hud_BeginDrag(static_cast<std::int32_t>(kDragBagUse), 1, 5, kCastsItem, 1);
  World_ArmSpecialUseItem(kCastsItem, 64000);
  std::uint8_t target[138] = {};
  const std::uint16_t code = 1001;
  std::memcpy(target, &code, 2);
  // The target's 64-bit number lies in its record as two halves, the low one at byte 4 and the
  // high one at byte 8, so the command must carry 0x5566778811223344.
  const std::uint32_t low = 0x11223344, high = 0x55667788;
  std::memcpy(target + 4, &low, 4);
  std::memcpy(target + 8, &high, 4);
  World_SetItemUseTarget(target, 0, 6);
  ASSERT_EQ(World_SendBagItemCommand(), 1);
  ASSERT_EQ(SentLog().size(), 1u);
  const worldtest::SentMessage& s = SentLog()[0];
  EXPECT_EQ(s.code, kMsgBagItemCommand);
  // The size is asserted before the copy into the message struct, so a change of layout stops the
  // test here instead of giving misread fields.
  ASSERT_EQ(s.bytes.size(), 28u);
  MsgBagItemCommand m;
  std::memcpy(&m, s.bytes.data(), sizeof m);
  EXPECT_EQ(static_cast<int>(m.item), kCastsItem);
  EXPECT_EQ(static_cast<int>(m.container), 1);
  EXPECT_EQ(static_cast<int>(m.slot), 5);
  EXPECT_EQ(static_cast<int>(m.targetItem), 1001);
  EXPECT_EQ(static_cast<int>(m.targetContainer), 0);
  EXPECT_EQ(static_cast<int>(m.targetSlot), 6);
  EXPECT_EQ(static_cast<std::uint64_t>(m.targetNumber), 0x5566778811223344ull);
  // A null target removes the mark, and without one the command returns 0.
  World_SetItemUseTarget(nullptr, 0, 0);
  EXPECT_EQ(World_SendBagItemCommand(), 0) << "no marked target, nothing sent";
}

}  // namespace
