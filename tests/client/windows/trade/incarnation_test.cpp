// The incarnation cards' rules on the game state: the bonus lines of every value form with the
// comparison against the current incarnation, the request layouts, the three handlers with their
// length rules, the bounded logs and the auto-refine step.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/wrong_length.h"
#include "client/tables/card_table.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/own_state_words.h"
#include "client/tables/table_read.h"
#include "client/windows/trade/incarnation_cards.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/text.h"
#include "tests/client/windows/trade/request_recorder.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

using IncBytes = tradetest::Bytes;

// These are the recorder's own vectors, not copies, so they always show the current state. Sent
// entries are message code and payload; the other vector holds the lines about dropped messages.
std::vector<std::pair<int, IncBytes>>& g_incSent = tradetest::Sent();
std::vector<std::string>& g_incDropped = tradetest::Dropped();

// The card windows build their lines from these texts. 5005298 and 5005299 are the words inside
// the comparison brackets, 5005432 closes the refine log, and the patterns with %s take a card,
// item, skill or attack name.
const std::vector<std::pair<int, std::string>> kIncTexts = {
    {24034, "Fire"},  {24042, "Atk"},     {24046, "Crit"},   {24230, "Rate"},    {24006, "HP"},
    {24511, "Resist %s"}, {5050024, "Skill %s"}, {5005298, "Up"}, {5005299, "Down"}, {7001, "Slash"},
    {7100, "Tiger"},  {7101, "Dragon"},   {7102, "Phoenix"}, {7106, "Kirin"},    {5005432, "end"},
    {5005438, "drew %s"}, {5005439, "drew %s, got %s"}, {5005437, "%s becomes %s"}, {5005433, "short"},
    {8606, "SoulStone"}, {24025, "Def"}, {24035, "Ice"}, {24036, "Bolt"}, {24037, "Rock"}, {24038, "Wind"},
    {24039, "Holy"}, {24040, "Dark"}, {24041, "Poison"}, {24043, "Res"}, {24049, "Stun"}, {24054, "Sleep"},
    {5000484, "All"}, {5000483, "Atk"}, {5000362, "Res"}, {20001, "Close"}, {5005373, "Refine rules"}};

void IncPut(std::int32_t slot, std::int32_t code, std::int32_t count) { tradetest::PutBagItem(slot, code, count); }

// Makes a card whose bonuses fill the array from the front; entries not given keep their default.
// Bonus values are cut to 16 bits, which a packed skill still fits: 300 << 5 | 2 is 9602. The list
// must not be longer than the record's bonus array, as nothing checks it here.
CardCollectionRecord IncCard(std::uint16_t sequence, std::int32_t npc, std::int32_t name, std::int32_t rank,
                             std::initializer_list<std::pair<std::uint16_t, std::int32_t>> bonuses) {
  CardCollectionRecord c;
  c.sequence = sequence;
  c.id = static_cast<std::uint16_t>(npc);  // the server names a card by its id
  c.npcId = npc;
  c.name = name;
  c.rank = rank;
  std::size_t i = 0;
  for (const auto& [kind, value] : bonuses) c.bonuses[i++] = {kind, static_cast<std::uint16_t>(value)};
  return c;
}

// Sets up a small card collection, one skill and the swap stone, so that the names in expected
// lines can be traced to kIncTexts. Cards 1, 2, 3 and 7 leave a gap in the sequence numbers. The
// tests call handlers and requests directly and read the shared window state, which is reset on
// both sides of a test.
class IncarnationData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tradetest::StartTradeTest(50));
    ASSERT_TRUE(texts_.ok());
    ItemRecord stone;
    stone.code = kCardSwapItem;
    // The stone's name is text 8606, SoulStone, which the swap log is expected to show.
    stone.name = 8606;
    Tbl_PutItemRecord(stone);
    Tbl_ClearMagicTable();
    MagicRecord slash;
    slash.code = 300;
    slash.name = 7001;
    Tbl_PutMagicRecord(slash);
    Tbl_PutCard(nullptr);
    // Cards 1 and 2 share kind 8 with different values, 10 and 12, and each has a kind the other
    // lacks. This gives the comparison test a gain, a loss and a missing bonus. Kind 101 packs a
    // skill: the code above the low five bits, the level within them.
    const CardCollectionRecord cards[] = {
        IncCard(1, 1100, 7100, 1, {{8, 10}, {33, 30}, {101, 300 << 5 | 2}}),
        IncCard(2, 1101, 7101, 3, {{8, 12}, {31, 4}}),
        IncCard(3, 1102, 7102, 6, {{1, 5}}),
        IncCard(7, 1106, 7106, 2, {{33, 30}}),
    };
    for (const CardCollectionRecord& c : cards) Tbl_PutCard(&c);
    Win_Incarnation_ResetState();
    Win_Chat_Reset();
  }
  void TearDown() override {
    Tbl_ClearCharacterTable();
    Tbl_PutCard(nullptr);
    Tbl_ClearMagicTable();
    Win_Incarnation_ResetState();
    tradetest::StopTradeTest();
  }
  // Writes the current incarnation into the player's own record. The card is given by its sequence
  // number, not its npc id, and 0 also clears the present flag, so the fields cannot contradict
  // each other.
  static void SetIncarnation(std::uint16_t card, std::uint16_t quality) {
    OwnCharacter* own = World_GetOwnCharacter();
    own->incarnationCard = card;
    own->incarnationQuality = quality;
    own->incarnationPresent = card != 0 ? 1 : 0;
  }
  template <class Handler>
  static void Deliver(Handler h, int code, const IncBytes& payload) {
    NetHandlingScope scope(code);
    h(payload.data(), static_cast<int>(payload.size()), 0, nullptr);
  }
  // Spells 32-bit words low byte first, whatever the host's byte order: 1101 becomes 4D 04 00 00.
  static IncBytes Words(std::initializer_list<std::uint32_t> words) {
    IncBytes b;
    for (std::uint32_t w : words)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return b;
  }
  chattest::TextTable texts_{kIncTexts};
};

// One line to append: the text already there, the bonus, and whether it is compared with the
// current incarnation (1) or only written (0).
struct IncLineCase {
  const char* name;
  std::string before;
  std::int32_t kind, value, compare;
  std::string expected;
};

// Current incarnation: card 1 (kind 8 at 10, kind 33 at 30, skill 300 level 2); selected card 2.
TEST_F(IncarnationData, BonusLinesOfEveryFormAndTheComparison) {
  SetIncarnation(1, 3);
  // The selection counts from 0 and the card sequence from 1, so 1 selects card 2.
  Win_Incarnation_State().selected = 1;
  // Compared rows show the difference to card 1: for kind 8, 12 against 10 gives Up2 and 7 gives
  // Down3. An equal value gives Down without a number, and a kind that card 1 lacks counts in
  // full. Skills are compared as the whole packed value and show no number, so Slash at level 3 is
  // a gain over level 2. Kind 304 is 256 + 48 and reads as 48.
  const IncLineCase cases[] = {
      {"negative percent", "", 8, -5, 0, "FireAtk @2(Down5%)"},
      {"percent after a line", "x", 8, 12, 0, "x#FireAtk +12%"},
      {"kind 31 has no sign", "", 31, 4, 0, "CritRate 4%"},
      {"kind 1 signed", "", 1, 7, 0, "HP +7"},
      {"kind 48 formats its attack type", "x", 48, 9, 0, "x#Resist Fire9%"},
      {"kind 101 names the skill and the level", "x", 101, 300 << 5 | 2, 0, "x#Skill Slash+2"},
      {"kind 304 is kind 48", "", 304, 9, 0, "Resist Fire9%"},
      {"kind 49 formats ice", "", 49, 3, 0, "Resist Ice3%"},
      {"kind 50 formats bolt", "", 50, 3, 0, "Resist Bolt3%"},
      {"kind 51 formats rock", "", 51, 3, 0, "Resist Rock3%"},
      {"kind 52 formats wind", "", 52, 3, 0, "Resist Wind3%"},
      {"kind 53 formats holy", "", 53, 3, 0, "Resist Holy3%"},
      {"kind 54 formats dark", "", 54, 3, 0, "Resist Dark3%"},
      {"kind 55 formats poison", "", 55, 3, 0, "Resist Poison3%"},
      {"kind 55 negative", "", 55, -3, 0, "Resist Poison@2(Down3%)"},
      {"kind 16 joins two labels", "", 16, 4, 0, "AllAtk +4%"},
      {"kind 25 joins two labels", "", 25, -4, 0, "AllRes @2(Down4%)"},
      {"kind 40 is resistance then its kind", "", 40, 6, 0, "ResStun +6%"},
      {"kind 45 is the last of them", "", 45, 6, 0, "ResSleep +6%"},
      {"kind 101 at level 0", "", 101, 300 << 5, 0, "Skill Slash+0"},
      {"unlabelled kind shows nothing", "", 30, 9, 0, ""},
      {"gain over the incarnation", "", 8, 12, 1, "FireAtk +12%@3(Up2)"},
      {"loss against the incarnation", "", 8, 7, 1, "FireAtk +7%@2(Down3)"},
      {"equal to the incarnation", "", 33, 30, 1, "Def +30@2(Down)"},
      {"kind the incarnation lacks", "", 31, 4, 1, "CritRate 4%@3(Up4)"},
      {"skill the incarnation has", "", 101, 300 << 5 | 2, 1, "Skill Slash+2@2(Down)"},
      {"skill the incarnation lacks", "", 101, 300 << 5 | 3, 1, "Skill Slash+3@3(Up)"},
      {"unlabelled kind still compared", "", 30, 9, 1, "@3(Up9)"},
  };
  for (const IncLineCase& c : cases) {
    std::string text = c.before;
    Win_Incarnation_AppendBonusLine(text, c.kind, c.value, c.compare);
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

// The rider of the preview: the character's weapon (shape 3001, kind 2: pose 3), horse (3002) and
// shield (item without a shape number of its own).
struct IncPreviewCase {
  const char* name;
  std::uint16_t wid;                     // the character's body number, 0: the npc id
  std::uint16_t weapon, horse, shield;   // the character's items
  // Whether the card lets each item be seen; 0 hides it even when the character wears it.
  std::uint16_t showWeapon, showHorse, showShield;
  std::set<std::string> known;           // shape files that exist
  std::vector<std::string> expected;
};

// PreviewParts takes a plain function pointer, which cannot carry a captured set, so the current
// row's set is reached through this global.
std::set<std::string>* g_incKnown = nullptr;
// Answers for the file system: a shape exists exactly when the row lists it. g_incKnown must point
// to a set before this is called.
bool IncKnown(const char* name) { return g_incKnown->count(name) != 0; }

// A figure rides only if its standing body exists, the card shows the horse and the character has
// one; otherwise it stands. A rider is listed as shield, horse, body, weapon. The weapon kind
// picks the pose, and the pose gives both folder and frame: pose p uses frame 4 * (p - 1) + 1, so
// pose 3 is w03 with w0009. Without a visible weapon the pose is 1.
TEST_F(IncarnationData, PreviewFiguresStandOrRideWithTheirWeaponsPose) {
  const std::string stand = "Shape\\NPCBody\\1100\\w01\\w0001.shp";
  const std::string layer1 = "Shape\\NPCBody\\1100\\w01\\w001.shp", layer3 = "Shape\\NPCBody\\1100\\w01\\w0010001.shp";
  // The third number is the weapon kind that chooses the pose: 2 gives pose 3, 0 gives 2, 1 gives
  // 1 and 3 gives 4. The 9 is a kind outside those, which falls back to pose 1. Item 15621 is the
  // horse, and its 0 plays no part in the rows.
  for (const auto& [code, wid, wait] : {std::tuple{15620, 3001, 2}, std::tuple{15621, 3002, 0}, std::tuple{15623, 3004, 0},
                                        std::tuple{15624, 3005, 1}, std::tuple{15625, 3006, 3}, std::tuple{15626, 3007, 9}}) {
    ItemRecord item;
    item.code = static_cast<std::uint16_t>(code);
    item.wid = static_cast<std::uint16_t>(wid);
    item.waitType = static_cast<std::uint8_t>(wait);
    Tbl_PutItemRecord(item);
  }
  ItemRecord plainShield;
  plainShield.code = 15622;
  Tbl_PutItemRecord(plainShield);
  // The known sets of the riding rows hold only the standing body, yet horse, shield and weapon
  // files are expected. Those paths are therefore returned without asking whether they exist; only
  // the standing body and the extra layers are looked up.
  const IncPreviewCase cases[] = {
      {"standing body", 0, 0, 0, 0, 0, 0, 0, {stand}, {stand}},
      {"extra layers that exist come first", 0, 0, 0, 0, 0, 0, 0, {layer1, layer3, stand}, {layer1, layer3, stand}},
      {"no standing body: only the layers", 0, 15620, 15621, 15622, 1, 1, 1, {layer1}, {layer1}},
      {"body number from the record", 2500, 0, 0, 0, 0, 0, 0, {"Shape\\NPCBody\\2500\\w01\\w0001.shp"},
       {"Shape\\NPCBody\\2500\\w01\\w0001.shp"}},
      {"rider with spear and shield", 0, 15620, 15621, 15622, 1, 1, 1, {stand},
       {"Shape\\GenShield\\15622\\w01\\w0001.shp", "Shape\\Horse\\3002\\w01\\w0001.shp",
        "Shape\\NPCBody\\1100\\w03\\w0009.shp", "Shape\\GenWeapon\\3001\\w03\\w0009.shp"}},
      {"weapon kind 0 rides in pose 2", 0, 15623, 15621, 0, 1, 1, 0, {stand},
       {"Shape\\Horse\\3002\\w01\\w0001.shp", "Shape\\NPCBody\\1100\\w02\\w0005.shp",
        "Shape\\GenWeapon\\3004\\w02\\w0005.shp"}},
      {"weapon kind 1 rides in pose 1", 0, 15624, 15621, 0, 1, 1, 0, {stand},
       {"Shape\\Horse\\3002\\w01\\w0001.shp", "Shape\\NPCBody\\1100\\w01\\w0001.shp",
        "Shape\\GenWeapon\\3005\\w01\\w0001.shp"}},
      {"weapon kind 3 rides in pose 4", 0, 15625, 15621, 0, 1, 1, 0, {stand},
       {"Shape\\Horse\\3002\\w01\\w0001.shp", "Shape\\NPCBody\\1100\\w04\\w0013.shp",
        "Shape\\GenWeapon\\3006\\w04\\w0013.shp"}},
      {"an unknown weapon kind rides in pose 1", 0, 15626, 15621, 0, 1, 1, 0, {stand},
       {"Shape\\Horse\\3002\\w01\\w0001.shp", "Shape\\NPCBody\\1100\\w01\\w0001.shp",
        "Shape\\GenWeapon\\3007\\w01\\w0001.shp"}},
      {"a rider whose card hides the weapon and shield", 0, 15620, 15621, 15622, 0, 1, 0, {stand},
       {"Shape\\Horse\\3002\\w01\\w0001.shp", "Shape\\NPCBody\\1100\\w01\\w0001.shp"}},
      {"a card that hides the horse stands", 0, 15620, 15621, 15622, 1, 0, 1, {stand}, {stand}},
      {"a shown horse the character lacks: standing", 0, 15620, 0, 15622, 1, 1, 1, {stand}, {stand}},
  };
  for (const IncPreviewCase& c : cases) {
    CharacterRecord who;
    who.code = 1100;
    who.wid = c.wid;
    who.equip[kEquipWeapon] = c.weapon;
    who.equip[kEquipHorse] = c.horse;
    who.equip[kEquipShield] = c.shield;
    // Each row writes the same character code, 1100, which is also the card's npc id, so the
    // preview finds the figure of the current row.
    ASSERT_TRUE(Tbl_PutCharacterRecord(who));
    CardCollectionRecord card = IncCard(1, 1100, 7100, 1, {});
    card.equipWeapon = c.showWeapon;
    card.equipHorse = c.showHorse;
    card.equipShield = c.showShield;
    // The row is const and the global points to a changeable set, so a local copy is used. It
    // lives until the end of this turn of the loop, which covers the call.
    std::set<std::string> known = c.known;
    g_incKnown = &known;
    EXPECT_EQ(Win_Incarnation_PreviewParts(&card, &IncKnown), c.expected) << c.name;
  }
  g_incKnown = nullptr;
  // The global is already null at this point, so a missing card must give an empty list before any
  // file is asked for.
  EXPECT_TRUE(Win_Incarnation_PreviewParts(nullptr, &IncKnown).empty());
  Tbl_ClearCharacterTable();
}

// The page window of menu 109 and one of its buttons (null when absent).
SceneObject* IncOpenPage(std::int32_t page) {
  // The page has to be chosen before the window opens, because the buttons differ by page: the
  // tests find 16 on page 1 and 21 on page 2.
  Win_Incarnation_State().page = page;
  return static_cast<SceneObject*>(Menu_Open(MenuId_IncarnationCards, nullptr));
}
// Looks the button up by its id in the window alone, with no body attached to the reference.
SceneObject* IncButton(SceneObject* window, std::int32_t id) { return WindowRef(window, nullptr).Find(id); }

TEST_F(IncarnationData, ASecondButtonClickSetsTheRightClickFlagThatTheListButtonsClear) {
  Win_Incarnation_RegisterWindows();
  // -1 is the value before a page window has been opened; opening one sets it to 0, as checked
  // below.
  EXPECT_EQ(Win_Incarnation_RightClickFlag(), -1);
  SceneObject* window = IncOpenPage(1);
  ASSERT_NE(window, nullptr);
  SceneObject* filter = IncButton(window, 16);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(Win_Incarnation_RightClickFlag(), 0);
  Win_Incarnation_GroupButtonEvent(filter, ElementEvent_RightClick, 16);
  EXPECT_EQ(Win_Incarnation_RightClickFlag(), 1);
  // A right click does not act at once. It stores the button id in the window's pressed word and
  // sets the flag, and the body does the work when it handles that word.
  EXPECT_EQ(ElementView(window).pressed(), 16);
  MenuWindowBody* body = Menu_GetWindowBody(window);
  ASSERT_NE(body, nullptr);
  WindowRef ref(window, body);
  // Called directly in place of the frame that would deliver the pressed word. Handling a list
  // button puts the flag back to 0.
  body->OnPressed(ref, 16);
  EXPECT_EQ(Win_Incarnation_RightClickFlag(), 0);
  // A first-button click opens the filter list at once and leaves the pressed word alone.
  ElementView(window).pressed() = 0;
  Win_Incarnation_GroupButtonEvent(filter, ElementEvent_Click, 16);
  EXPECT_EQ(ElementView(window).pressed(), 0);
  ASSERT_NE(Menu_GetInteractionMenu(), nullptr);
  // The open list proves that the click acted without going through the pressed word.
  EXPECT_EQ(Menu_GetInteractionMenu()->OptionCount(), 3);
  // A right-clicked tab still switches the page (its id is the pressed word).
  SceneObject* tab = IncButton(window, 33);
  ASSERT_NE(tab, nullptr);
  Win_Incarnation_CollectionButtonEvent(tab, ElementEvent_RightClick, 33);
  EXPECT_EQ(ElementView(window).pressed(), 33);
}

TEST_F(IncarnationData, TheRulesButtonOpensOnePopupThatGoesAtOnceAndMayOpenAgain) {
  Win_Incarnation_RegisterWindows();
  SceneObject* window = IncOpenPage(2);
  ASSERT_NE(window, nullptr);
  MenuWindowBody* body = Menu_GetWindowBody(window);
  ASSERT_NE(body, nullptr);
  WindowRef ref(window, body);
  // Uses the same two steps as the filter button: the event raises the flag, and OnPressed opens
  // the popup and lowers the flag again.
  Win_Incarnation_RefineButtonEvent(IncButton(window, 21), ElementEvent_RightClick, 21);
  ASSERT_EQ(Win_Incarnation_RightClickFlag(), 1);
  body->OnPressed(ref, 21);
  // With 0 as the second argument the call only reads the state: 1 while a popup is open, -1 when
  // there is none. With 1 it stores the first argument, which is used further down to allow
  // another opening.
  EXPECT_EQ(Win_RulesPopup_OpenState(0, 0), 1);
  EXPECT_EQ(Win_Incarnation_RightClickFlag(), 0);
  // While the state says open, neither call may produce a second popup. The first also lacks an
  // owner and the next one lacks a text.
  EXPECT_EQ(Win_RulesPopup_Open(nullptr, "x"), nullptr);
  int owner = 0;
  EXPECT_EQ(Win_RulesPopup_Open(&owner, nullptr), nullptr);
  // The popup's close button (pressed word 2) skips the slide-out: the next frame destroys it.
  Win_RulesPopup_OpenState(-1, 1);
  Win_RulesPopup_SetTitle(5005373);
  auto* popup = static_cast<SceneObject*>(Win_RulesPopup_Open(&owner, "a#b"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Win_RulesPopup_OpenState(0, 0), 1);
  MenuWindowBody* rules = Menu_GetWindowBody(popup);
  ASSERT_NE(rules, nullptr);
  WindowRef popupRef(popup, rules);
  rules->OnPressed(popupRef, 2);
  // The life state jumps straight to destroy, without a closing movement in between.
  EXPECT_EQ(ElementView(popup).lifeState(), MenuWindow_Destroy);
  Trade_WindowProc(popup, 0);
  // The window procedure ran the destruction, and that must put the state back to -1; otherwise
  // the rules could not be opened a second time.
  EXPECT_EQ(Win_RulesPopup_OpenState(0, 0), -1);
}

TEST_F(IncarnationData, ComparingACardWithItselfMarksEveryLineAGainExceptSkills) {
  SetIncarnation(1, 3);
  // Index 0 is card 1, the same card as the current incarnation.
  Win_Incarnation_State().selected = 0;
  std::string text;
  Win_Incarnation_AppendBonusLine(text, 8, 10, 1);
  Win_Incarnation_AppendBonusLine(text, 101, 300 << 5 | 2, 1);
  // The gain shown is the full value, Up10, not the difference of 0, and the skill gets no mark at
  // all. This differs from an equal bonus on another card, which is marked Down.
  EXPECT_EQ(text, "FireAtk +10%@3(Up10)#Skill Slash+2");
}

TEST_F(IncarnationData, MaterialsOfRanks) {
  // The material is 15600 plus the rank for ranks 0 to 6, so rank 4 needs 15604. A rank outside
  // that range gives 0, meaning no item.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 15600}, {4, 15604}, {6, 15606}, {7, 0}, {-1, 0}};
  for (const auto& [rank, item] : cases) EXPECT_EQ(Win_Incarnation_MaterialOfRank(rank), item) << rank;
}

// Numbers go out low byte first: 4321 is 0x10E1 and appears as E1 10. Transform and refine are
// both 22 bytes and end alike, with the item code at 8, the item's eight uid bytes at 10 and its
// bag slot at 18, but they begin differently: the card id is at byte 2 in one and at 0 in the
// other. Refine also has the count at 4 and the material kind at 6; kind 2 goes with item 15601
// (F1 3C).
TEST_F(IncarnationData, RequestsHaveTheirLayouts) {
  const std::uint8_t uid[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const auto option = Win_Incarnation_EncodeOption(4321, false);
  EXPECT_EQ(IncBytes(option.begin(), option.end()),
            (IncBytes{0, 0, 0xE1, 0x10, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const auto transform = Win_Incarnation_EncodeTransform(6, 4321, uid, 3);
  EXPECT_EQ(IncBytes(transform.begin(), transform.end()),
            (IncBytes{6, 0, 0xE1, 0x10, 0, 0, 0, 0, 0x84, 0x3C, 1, 2, 3, 4, 5, 6, 7, 8, 3, 0, 0, 0}));
  const auto refine = Win_Incarnation_EncodeRefine(4321, 12, 2, uid, 5);
  EXPECT_EQ(IncBytes(refine.begin(), refine.end()),
            (IncBytes{0xE1, 0x10, 0, 0, 12, 0, 2, 0, 0xF1, 0x3C, 1, 2, 3, 4, 5, 6, 7, 8, 5, 0, 0, 0}));
  const auto apply = Win_Incarnation_EncodeApply(4321, 1101);
  EXPECT_EQ(IncBytes(apply.begin(), apply.end()), (IncBytes{0xE1, 0x10, 0, 0, 0x4D, 4, 0, 0}));
}

TEST_F(IncarnationData, ASwapWithExactlyTenStonesSendsCountTen) {
  // Nine stones are one short, so nothing may leave. Filling the same slot with ten then shows
  // that the bound itself is enough.
  IncPut(4, kCardSwapItem, 9);
  EXPECT_FALSE(Win_Incarnation_SendSwap());
  EXPECT_TRUE(g_incSent.empty());
  IncPut(4, kCardSwapItem, 10);
  ASSERT_TRUE(Win_Incarnation_SendSwap());
  ASSERT_EQ(g_incSent.size(), 1u);
  EXPECT_EQ(g_incSent[0].first, kMsgCardSwap);
  const IncBytes& m = g_incSent[0].second;
  ASSERT_EQ(m.size(), 20u);
  // The 20 bytes have the count at 4, the item at 6 and the bag slot at 16, each read here low
  // byte first.
  EXPECT_EQ(m[4] | m[5] << 8, 10);
  EXPECT_EQ(m[6] | m[7] << 8, kCardSwapItem);
  EXPECT_EQ(m[16], 4);
}

TEST_F(IncarnationData, TransformNeedsTheJadeAndASelection) {
  // Nothing is met yet: no jade and no selection. The jade is added first and the selection after
  // it, so only the call with both conditions fulfilled sends.
  EXPECT_FALSE(Win_Incarnation_SendTransform());
  IncPut(2, kIncarnationJade, 1);
  EXPECT_FALSE(Win_Incarnation_SendTransform());  // nothing selected
  Win_Incarnation_State().selected = 1;
  ASSERT_TRUE(Win_Incarnation_SendTransform());
  ASSERT_EQ(g_incSent.size(), 1u);
  EXPECT_EQ(g_incSent[0].second[0], 1);
  // Byte 18 is the bag slot in which the jade was found.
  EXPECT_EQ(g_incSent[0].second[18], 2);
}

TEST_F(IncarnationData, RefinedCardsFillTheListAndTheLog) {
  // The server names a card by its id, which these records set equal to the npc id: 1101 is Dragon
  // and 1100 is Tiger.
  Deliver(&Win_Incarnation_OnRefineResult, kMsgCardRefined, Words({1101}));
  Deliver(&Win_Incarnation_OnRefineResult, kMsgCardRefined, Words({1100}));
  const IncarnationState& s = Win_Incarnation_State();
  EXPECT_EQ(s.resultCount, 2);
  EXPECT_TRUE(s.logChanged);
  // Names stand in the order of arrival, each followed by #, and the closing text comes last. The
  // heading is turned into Big5 because the log holds text in that encoding.
  EXPECT_EQ(s.refineLog, os::Big5("你煉化出:") + "Dragon#Tiger#end");
  // A zero only rebuilds the log (and clears the changed flag).
  Deliver(&Win_Incarnation_OnRefineResult, kMsgCardRefined, Words({0}));
  EXPECT_EQ(s.resultCount, 2);
  EXPECT_FALSE(s.logChanged);
  EXPECT_EQ(s.refineLog, os::Big5("你煉化出:") + "Dragon#Tiger#end");
}

TEST_F(IncarnationData, RefineListStopsAtTwoHundredAndStartsAfreshAfterASwapPress) {
  IncarnationState& s = Win_Incarnation_State();
  // Five results more than the list can take; the surplus must be ignored, not written behind the
  // end of the array.
  for (int i = 0; i < kCardRefineResults + 5; ++i)
    Deliver(&Win_Incarnation_OnRefineResult, kMsgCardRefined, Words({1100}));
  EXPECT_EQ(s.resultCount, kCardRefineResults);
  // Even a full list has to leave the log below its size limit.
  EXPECT_LT(s.refineLog.size(), kIncarnationLogBytes);
  // A throttle value other than 0 tells the handler that a swap was pressed since, so the next
  // refine result begins a new list.
  s.swapThrottle = 5000;
  Deliver(&Win_Incarnation_OnRefineResult, kMsgCardRefined, Words({1101}));
  EXPECT_EQ(s.resultCount, 1);
  // The old entries are wiped, not just hidden behind a smaller count.
  EXPECT_EQ(s.results[1], 0u);
}

TEST_F(IncarnationData, ShortMessagesAreDroppedWithALine) {
  // Each payload is one to two bytes below its length: 3 of 4, 11 of 12 and 2 of 4. The bytes are
  // mostly not zero, so a handler that stored them before checking would be caught by the state
  // checks below.
  Deliver(&Win_Incarnation_OnRefineResult, kMsgCardRefined, IncBytes{0x4D, 4, 0});
  Deliver(&Win_Incarnation_OnSwapResult, kMsgCardSwapResult, IncBytes(11, 1));
  Deliver(&Win_Incarnation_OnApplyResult, kMsgCardApplyResult, IncBytes{1, 2});
  EXPECT_EQ(g_incDropped.size(), 3u);
  const IncarnationState& s = Win_Incarnation_State();
  EXPECT_EQ(s.resultCount, 0);
  EXPECT_EQ(s.lastDrawn, 0u);
  EXPECT_TRUE(s.refineLog.empty());
  EXPECT_TRUE(s.swapLog.empty());
}

TEST_F(IncarnationData, SwapResultsNameTheCardAndTheMaterialOfItsRank) {
  const IncarnationState& s = Win_Incarnation_State();
  Deliver(&Win_Incarnation_OnSwapResult, kMsgCardSwapResult, Words({1102, 0, 0}));
  EXPECT_EQ(s.lastDrawn, 1102u);
  // Phoenix has rank 6, and the line names the material along with the card. The second message,
  // whose last word is 1 where this one has 0, uses the text without a material.
  EXPECT_EQ(s.swapLog, "#drew Phoenix, got SoulStone");
  Deliver(&Win_Incarnation_OnSwapResult, kMsgCardSwapResult, Words({1101, 0, 1}));
  EXPECT_EQ(s.swapLog, "#drew Phoenix, got SoulStone#drew Dragon");
  // An unknown card is remembered but writes nothing.
  Deliver(&Win_Incarnation_OnSwapResult, kMsgCardSwapResult, Words({999, 0, 1}));
  EXPECT_EQ(s.lastDrawn, 999u);
  // Entries begin with #, so two of them leave an empty first line: two separators make three
  // lines.
  EXPECT_EQ(Win_Incarnation_LogLines(s.swapLog), 3);
}

TEST_F(IncarnationData, ApplyResultsNameTheOldAndTheNewCard) {
  const IncarnationState& s = Win_Incarnation_State();
  Deliver(&Win_Incarnation_OnApplyResult, kMsgCardApplyResult, Words({1101}));
  EXPECT_TRUE(s.swapLog.empty());  // no current incarnation
  SetIncarnation(1, 3);
  // The old name comes from the player's own record and the new one from the message. That is why
  // the same message wrote nothing above, before an incarnation was set.
  Deliver(&Win_Incarnation_OnApplyResult, kMsgCardApplyResult, Words({1101}));
  EXPECT_EQ(s.swapLog, "#Tiger becomes Dragon");
  // A zero is remembered as the last card but adds no line.
  Deliver(&Win_Incarnation_OnApplyResult, kMsgCardApplyResult, Words({0}));
  EXPECT_EQ(s.lastDrawn, 0u);
  EXPECT_EQ(s.swapLog, "#Tiger becomes Dragon");
}

TEST_F(IncarnationData, LogsDropTheirOldestLinesInsteadOfGrowingPastTheirSize) {
  std::string log;
  const std::string line(1000, 'a');
  for (int i = 0; i < 30; ++i) Win_Incarnation_AppendLog(log, "#" + std::to_string(i) + line);
  EXPECT_LE(log.size(), kIncarnationLogBytes - 1);
  // The newest line must be there in full: three characters of prefix and 1000 letters, counted
  // from the end.
  EXPECT_EQ(log.substr(log.size() - 1003, 3), "#29");
  EXPECT_EQ(log.substr(0, 5), "18aaa");  // lines 0..17 went, whole
  // One line longer than the whole log is cut, never split inside a Big5 character.
  std::string big;
  std::string wide;
  // This makes a single line of twice the log's size, since the character takes two bytes in Big5.
  for (std::size_t i = 0; i < kIncarnationLogBytes; ++i) wide += os::Big5("化");
  Win_Incarnation_AppendLog(big, wide);
  EXPECT_LE(big.size(), kIncarnationLogBytes - 1);
  // With two-byte characters only, an odd length would mean that the cut went through the middle
  // of one.
  EXPECT_EQ(big.size() % 2, 0u);
}

TEST_F(IncarnationData, AutoRefineStopsWithNineMaterialsAndSendsWithTen) {
  IncarnationState& s = Win_Incarnation_State();
  s.autoRefine = true;
  // Material kind 2 stands for item 15601, so the kind is one more than the rank whose material it
  // is.
  s.materialKind = 2;
  IncPut(3, 15601, 9);
  Win_Incarnation_AutoRefineTick();
  // Nine pieces do not cover a refine. The step switches itself off and leaves the reason in the
  // log, so it does not report again on every tick.
  EXPECT_FALSE(s.autoRefine);
  EXPECT_EQ(s.refineLog, "short");
  EXPECT_TRUE(g_incSent.empty());
  s.autoRefine = true;
  // Setting the next time to 0 makes the step due now, however little time has passed since the
  // tick above.
  s.nextAutoRefine = 0;
  // Old text is put in so that the empty log below proves the sending step clears it.
  s.refineLog = "old";
  IncPut(3, 15601, 10);
  Win_Incarnation_AutoRefineTick();
  EXPECT_TRUE(s.autoRefine);
  EXPECT_TRUE(s.refineLog.empty());
  ASSERT_EQ(g_incSent.size(), 1u);
  EXPECT_EQ(g_incSent[0].first, kMsgCardRefine);
  // Bytes 4 and 6 are the count and the material kind of the refine layout.
  EXPECT_EQ(g_incSent[0].second[4], 10);
  EXPECT_EQ(g_incSent[0].second[6], 2);
  // Once per second: the next tick at once sends nothing.
  Win_Incarnation_AutoRefineTick();
  EXPECT_EQ(g_incSent.size(), 1u);
}

TEST_F(IncarnationData, TheOwnRecordHoldsTheCollectionAndTheIncarnation) {
  OwnCharacter* own = World_GetOwnCharacter();
  // The array counts from 0 and the card sequence from 1, so entry 6 belongs to card 7.
  own->cards[6] = 1;
  EXPECT_EQ(Win_Incarnation_OwnedFlag(7), 1);
  EXPECT_EQ(Win_Incarnation_OwnedFlag(0), 0);
  // Sequence numbers outside the collection, 0 below and 1501 above, must answer 0 without reading
  // the array.
  EXPECT_EQ(Win_Incarnation_OwnedFlag(1501), 0);
  SetIncarnation(2, 2);
  EXPECT_TRUE(Win_Incarnation_HasIncarnation());
  // Quality 2 lies below the purple step, although an incarnation is present.
  EXPECT_FALSE(Win_Incarnation_PurpleOrBetter());
  ASSERT_NE(Win_Incarnation_CurrentCard(), nullptr);
  EXPECT_EQ(Win_Incarnation_CurrentCard()->npcId, 1101);
  std::int32_t active = 0;
  // Returns the card's sequence number and passes the present flag out through the argument, so a
  // caller can tell a missing incarnation from the card number alone or from the flag.
  EXPECT_EQ(State_GetOwnIncarnationCard(&active), 2);
  EXPECT_EQ(active, 1);
}

}  // namespace
