// Text tips, the party member hover text, stage colours and the recent-names list.

#include "client/itemtext/text_tips.h"

#include <string>

#include "client/itemtext/stage_colours.h"
#include "client/tables/rules.h"
#include "client/tables/state_helpers.h"
#include "tests/client/itemtext/itemtext_fixture.h"

namespace {

using TextTips = itemtest::DescriptionTest;

// A party with member slot 0 (id 77) and whatever the case sets.
struct Party {
  // The raw member record: the id in bytes 0 to 3, the name from byte 4, the job in byte 25. Zero
  // filling keeps the other bytes fixed from case to case.
  std::uint8_t member[28] = {};
  explicit Party(std::uint32_t id) {
    std::memcpy(member, &id, 4);
    // Four bytes, so that the NUL after "Mei" is copied too.
    std::memcpy(member + 4, "Mei", 4);
    member[25] = 1;  // job 1
  }
};

// Writes at a byte offset into the game state. The type of v decides how many bytes change, so a
// state must be passed as one byte or it would spill into its neighbours. memcpy also allows odd
// offsets such as 2511.
template <typename T>
void Put(std::size_t at, T v) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(State_GetGameState()) + at, &v, sizeof v);
}

TEST_F(TextTips, MemberTextCases) {
  struct Case {
    const char* name;
    std::uint32_t leader, designee, stage;
    std::uint8_t state;
    std::int32_t x, y;
    std::uint16_t ownStage;
    const char* text;
  };
  // The member is of job 1, whose name is text 20004.
  const Case cases[] = {
      {"no stage", 0, 0, 0, 0, 0, 0, 0, "Mei#T20379:T20004"},
      {"leader and designee, leader first", 77, 77, 0, 0, 0, 0, 0, "Mei(@BT24286@A)(@BT24493@A)#T20379:T20004"},
      {"a state without a stage", 0, 0, 0xFFFF, 0, 0, 0, 0, "Mei#T20379:T20004#@BT21342@A##T24246"},
      {"on the player's stage with a position", 0, 0, 5, 0, 640, 128, 5, "Mei#T20379:T20004#T24244:@BT1@A#T24245:@C10,2@A##T24246"},
      {"on the player's stage, position unknown", 0, 0, 5, 0, 600000, 600000, 5, "Mei#T20379:T20004#T24244:@BT1@A##T24246"},
      {"elsewhere with a state byte", 0, 0, 6, 3, 640, 128, 5, "Mei#T20379:T20004#T20743:@C3@A#T24244:@BT1@A##T24246"},
      {"state byte 255 is none", 0, 0, 6, 255, 640, 128, 5, "Mei#T20379:T20004#T24244:@BT1@A##T24246"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Start each case from zeros, or a leader, stage or position left by the previous row would
    // show up in this text.
    std::memset(State_GetGameState(), 0, sizeof(GameState));
    Party p(77);
    Put(party_block::kLeader, k.leader);
    Put(party_block::kDesignee, k.designee);
    // The stage decides what follows the job: 0 ends the text there, 0xFFFF gives T21342, and
    // others give a T24244 line. The position line needs a stage equal to ownStage as well: 640
    // and 128 then read 10,2, which is 64 units to a step. On stage 6 the same position is left
    // out.
    Put(party_block::kStages, k.stage);
    Put(party_block::kStates, k.state);
    Put(party_block::kPositions, k.x);
    Put(party_block::kPositions + 4, k.y);
    Put<std::uint16_t>(2511, k.ownStage);
    char out[512];
    ItemText_BuildMemberText(out, p.member, State_GetGameState(), 0, sizeof out);
    EXPECT_STREQ(out, k.text);
  }
  // A small destination stays terminated.
  Party p(77);
  // Room for "Mei" and the NUL and nothing more, so the job line has to be dropped without writing
  // past the end.
  char small[4];
  ItemText_BuildMemberText(small, p.member, State_GetGameState(), 0, sizeof small);
  EXPECT_EQ(std::strlen(small), 3u);
}

TEST_F(TextTips, TextTipIsKeyedByTheTextsAddress) {
  char text[32] = "first text";
  ItemText_ShowTextTip(300, 300, 20, text);
  EXPECT_STREQ(ItemText_GetTipText(), "first text");
  // The address is unchanged, so the cache cannot see the new words. A caller that reuses one
  // buffer needs a new anchor or a cleared cache before they appear; one pixel is enough.
  std::strcpy(text, "changed in place");
  ItemText_ShowTextTip(300, 300, 20, text);
  EXPECT_STREQ(ItemText_GetTipText(), "first text") << "same address and anchor: not rebuilt";
  ItemText_ShowTextTip(301, 300, 20, text);
  EXPECT_STREQ(ItemText_GetTipText(), "changed in place");
}

TEST_F(TextTips, TitledTipCases) {
  // An overlong title is dropped, not shortened. The box is still placed, with its corner at the
  // given 100, 120 and not centred on it as ItemText_PlaceTip would do.
  const std::string longTitle(64, 'T');
  ItemText_ShowTitledTip(100, 120, 20, 1, 2, longTitle.c_str(), "BODY");
  EXPECT_STREQ(ItemText_GetTipFrame().title, "") << "a title of 64 bytes is not shown";
  EXPECT_EQ(ItemText_GetTipFrame().x, 100);
  EXPECT_EQ(ItemText_GetTipFrame().y, 120);
  // Kept for comparison: the next call changes the title, but with an empty body it takes no new
  // position or width.
  const std::int32_t width = ItemText_GetTipFrame().width;
  ItemText_ShowTitledTip(400, 500, 20, 3, 4, "Short", "");
  EXPECT_STREQ(ItemText_GetTipFrame().title, "Short");
  EXPECT_EQ(ItemText_GetTipFrame().x, 100) << "an empty body keeps the frame placed last";
  EXPECT_EQ(ItemText_GetTipFrame().width, width);
  // The earlier calls may have left a key, so the cache is emptied first. Kind 0 afterwards then
  // proves that the null call stored none.
  ItemText_ClearTipCache();
  ItemText_ShowTitledTip(1, 1, 1, 5, 6, nullptr, nullptr);
  EXPECT_EQ(ItemText_GetTipCache().kind, 0) << "nothing without title and body";
}

TEST_F(TextTips, StageColourCases) {
  // With the state zeroed, a city not set below belongs to country 0, which is what stage 3700
  // expects.
  std::memset(State_GetGameState(), 0, sizeof(GameState));
  State_GetGameState()->cities[150][4] = 2;
  State_GetGameState()->cities[7][4] = 3;
  struct Case {
    std::int32_t stage, city;
    std::uint32_t colour;
  };
  // Stages 3700 to 3850 stand for cities 0 to 150: 3850 - 3700 = 150. 3851 lies just past that
  // range and stays as it is. 3851 and 250 get the colour of country 4, not the 0 that a read of
  // zeroed state would give.
  const Case cases[] = {
      {3850, 150, Tbl_GetCountryColor(2)},
      {3700, 0, Tbl_GetCountryColor(0)},
      {3851, 3851, Tbl_GetCountryColor(4)},
      {7, 7, Tbl_GetCountryColor(3)},
      {250, 250, Tbl_GetCountryColor(4)},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(State_CityCodeOfStage(k.stage), k.city) << k.stage;
    EXPECT_EQ(State_GetStageForceColour(k.stage), k.colour) << k.stage;
  }
}

TEST_F(TextTips, RecentNamesSetUpTwiceKeepsTheListAndEmptiesIt) {
  State_InitRecentNames();
  ASSERT_TRUE(State_HasRecentNames());
  State_TouchRecentName("Alpha");
  EXPECT_STREQ(State_GetRecentName(0), "Alpha");
  // The second set-up must leave a usable list, with "Alpha" gone from it.
  State_InitRecentNames();
  EXPECT_TRUE(State_HasRecentNames());
  EXPECT_EQ(State_GetRecentName(0), nullptr);
  // Without a list (its allocation failed) clearing does nothing and reads find nothing.
  State_DropRecentNamesForTest();
  State_ClearRecentNames();
  EXPECT_FALSE(State_HasRecentNames());
  EXPECT_EQ(State_GetRecentName(0), nullptr);
  // The list outlives this test, so it is created again for whatever runs next in the same
  // process.
  State_InitRecentNames();
}

}  // namespace
