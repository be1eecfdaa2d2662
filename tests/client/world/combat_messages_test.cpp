// Combat and effect messages: the decoders' length and count rules as case tables, and each
// handler on a small world (the player, a monster and another player standing on the grid)
// with its scripts, damage numbers, sounds and chat lines recorded.

#include "client/world/combat_messages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "client/tables/client_utils.h"
#include "client/shell/saved_settings.h"
#include "engine/resource/shape_names.h"
#include "client/tables/cooldowns.h"
#include "client/world/combat_codec.h"
#include "client/world/leaderboards.h"
#include "client/world/orders.h"
#include "client/world/world_camera.h"
#include "client/world/world_effects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/level_files.h"
#include "tests/support/test_env.h"
#include "tools/levelwriter/level_writer.h"
#include "tests/client/world/chat_support.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

// One call of the sound hook, kept so that a test can compare which sounds a handler asked for and
// in what order.
struct Sound {
  std::string name;
  std::uint32_t kind;
  std::int32_t x, y;
};
// The list outlives a single test, because the hook is a plain function with no fixture to write
// to. SetUp therefore empties it.
std::vector<Sound>& Sounds() {
  static std::vector<Sound> s;
  return s;
}
void RecordSound(const char* name, std::uint32_t kind, std::int32_t x, std::int32_t y) {
  Sounds().push_back({name, kind, x, y});
}
// The value every random roll gives until a test changes it. At 99 a hurt without damage is not a
// block, since HurtCases puts the limit at 40.
std::int32_t g_roll = 99;
std::int32_t Roll() { return g_roll; }

// Calls the handler directly with the message's bytes and their exact count, a zero and no header,
// so no connection or dispatch is involved.
template <typename T>
void Feed(int (*handler)(const uint8_t*, int, int, const MessageHeader*), const T& m) {
  const auto p = Bytes(m);
  handler(p.data(), static_cast<int>(p.size()), 0, nullptr);
}

// Takes payloads built by hand, such as a head followed by hits. For a byte vector this overload
// wins over the template, which would treat the vector itself as the message.
void Feed(int (*handler)(const uint8_t*, int, int, const MessageHeader*), const std::vector<std::uint8_t>& p) {
  handler(p.data(), static_cast<int>(p.size()), 0, nullptr);
}

// A 4012 payload: the head and its hits.
std::vector<std::uint8_t> StartMagic(MsgSStartMagicHead h, const std::vector<MsgMagicHit>& hits) {
  // The count is taken from the list, so the head agrees with the bytes that follow it. It is
  // eight bits wide: 256 hits would wrap to 0.
  h.hitCount = static_cast<std::uint8_t>(hits.size());
  auto p = Bytes(h);
  for (const MsgMagicHit& hit : hits) {
    const auto b = Bytes(hit);
    p.insert(p.end(), b.begin(), b.end());
  }
  return p;
}

// The damage numbers made since the last ClearNumbers(), in creation order.
std::int32_t g_numbersFrom = 0;
// Removes no objects. It only moves the mark to the newest serial, so older numbers may stay in
// the pool and Numbers() skips them.
void ClearNumbers() { g_numbersFrom = World_NewestDamageSerial(); }
// Walks the whole object pool and picks the live objects that run World_DamageNumberProc, which is
// what tells a damage number from the other objects. Of those it keeps the serials above the mark.
std::vector<std::string> Numbers() {
  std::vector<std::pair<std::int32_t, std::string>> found;
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    if (o == nullptr || !(o->stateFlags & kObjLive) || o->callback != &World_DamageNumberProc) continue;
    if (World_DamageNumberSerial(o) > g_numbersFrom) found.push_back({World_DamageNumberSerial(o), World_DamageNumberText(o)});
  }
  // Slot order need not be creation order when slots are reused, so the pairs are sorted by their
  // serial, the first member.
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

std::vector<std::string> ScriptNames() {
  std::vector<std::string> out;
  for (const LoggedScriptCall& c : ScriptLog()) out.push_back(c.name);
  return out;
}

// The world the handlers act on: the player from the base fixture, a monster and another player on
// neighbouring tiles, a level below them and recording hooks in place of sound and chance. Some
// tests call TearDown and SetUp themselves to get a fresh world for each case, so the two have to
// work as a repeatable pair.
class Combat : public WorldFixture {
 public:
  void SetUp() override {
    WorldFixture::SetUp();
    // Combat state, effect count, cooldowns, chat ring and cut-in live outside the fixture object,
    // so what an earlier test left in them has to be cleared before the characters enter.
    World_ResetCombatState();
    Combat_SetSoundHook(&RecordSound);
    Combat_SetRandomHook(&Roll);
    Sounds().clear();
    g_roll = 99;
    Native_ResetMagicEffects();
    App_ClearCooldowns(0);
    Win_Chat_Reset();
    Hud_ResetLeaderboards();
    // World positions are tile numbers times 64: the monster stands at 2688, 2560, and the other
    // player one tile to its left at 2624, 2560.
    monster_ = Enter(Record(kMonster, 42 * 64, 40 * 64));
    ASSERT_NE(monster_, nullptr);
    WorldCharacter other = Record(kOtherPlayer, 41 * 64, 40 * 64);
    other.bodyCode = 0;
    other_ = Enter(other);
    ASSERT_NE(other_, nullptr);
    // A world map under the fight and the camera row over it, so that its numbers and effects
    // are in view.
    levelwriter::Level level;
    std::string error;
    ASSERT_TRUE(levelwriter::ParseDescription("tilesize 64\ntile 0 solid 0x2C45\nworld 80 80\n", &level, &error)) << error;
    const std::string stem = (dir_.path() / "LEVEL001").string();
    ASSERT_TRUE(levelwriter::WriteLevel(level, stem, &error)) << error;
    ASSERT_EQ(Gfx_LoadTileSet((stem + ".ico").c_str(), 0, 64), 0);
    ASSERT_EQ(Gfx_LoadWorldMap((stem + ".wrd").c_str()), 0);
    // The free-camera bit is raised only while the view is moved to the monster's tile. The saved
    // word is then put back whole, so the tests run with the flags they would have had without the
    // scroll.
    const std::uint32_t flags = ClientStateFlags;
    ClientStateFlags |= client_state::kFreeCamera;
    Win_View_SetBounds();
    Win_View_ScrollTo(42 * 64, 40 * 64);
    Win_View_ApplyScroll();
    Win_View_ClearScroll();
    ClientStateFlags = flags;
    // Done last, so that nothing made while the world was being built counts as the result of a
    // handler.
    ClearNumbers();
    ScriptLog().clear();
  }
  // Undoes SetUp before the base fixture takes its world down. The hooks go back to null, so code
  // run after this test does not call into the recorders.
  void TearDown() override {
    Gfx_FreeLevel();
    Gfx_SetCamera(0, 0);
    Win_View_ClearScroll();
    Win_View_Reset();
    Combat_SetSoundHook(nullptr);
    Combat_SetRandomHook(nullptr);
    Native_ResetMagicEffects();
    App_ClearCooldowns(0);
    World_ResetCombatState();
    WorldFixture::TearDown();
  }
  // A successful start of `magic` at `level` by `caster` on the monster.
  static MsgSStartMagicHead StartHead(std::int32_t caster, std::uint16_t magic, std::uint16_t level) {
    // Fields not named here stay zero. That includes noCooldown, so a test that wants no cooldown
    // and no cut-in has to set it to 1 itself.
    MsgSStartMagicHead h{};
    h.caster = static_cast<std::uint32_t>(caster);
    h.magic = magic;
    h.level = level;
    h.target = kMonster;
    h.success = 1;
    return h;
  }
  // An area of 0 makes a single-target magic, any other an area magic. The 3 in magCutin is the
  // picture number the follow-up test expects. The assertion leaves only this helper when it
  // fails; the calling test goes on.
  static void PutMagic(std::int32_t code, std::int32_t area, std::uint32_t targetType = 0) {
    MagicRecord m;
    m.code = code;
    m.effectRange = area;
    m.targetType = static_cast<std::int32_t>(targetType);
    m.magCutin = 3;
    ASSERT_TRUE(Tbl_PutMagicRecord(m));
  }
  // Both pointers are set anew by each SetUp, so a pointer copied before a manual TearDown and
  // SetUp must not be used afterwards.
  SceneObject* monster_ = nullptr;
  SceneObject* other_ = nullptr;
  qvtest::TempDir dir_;
};

// ---- decoders ---------------------------------------------------------------------------

TEST(CombatCodec, LengthCases) {
  // The good length is accepted and the refused one is not. For most messages the two are
  // neighbours around the minimum, such as 24 and 23. 4098 takes 8 bytes exactly, so it is tried
  // with 9 and 7, and 4175 is refused when nothing follows its first 4 bytes.
  struct Case {
    const char* name;
    std::function<bool(const std::uint8_t*, int)> decode;
    int good, refused;
  };
  MsgSAttack a;
  MsgSCast c;
  StartMagicView sm;
  MsgSHurt h;
  MsgSDie d;
  MsgObjectAction oa;
  MsgFaceSymbol f;
  MsgObjectValues ov;
  char text[wire::kScreenTextBytes];
  CooldownListView cl;
  MsgRecordValueUpdate city;
  MsgStateBlockValue fv;
  MsgStateBlockEntry fe;
  MsgPlayerBlockEntry pe;
  const Case cases[] = {
      {"4010 9", [&](const std::uint8_t* p, int n) { return Combat_DecodeAttack(p, n, &a); }, 9, 8},
      {"4011 24", [&](const std::uint8_t* p, int n) { return Combat_DecodeCast(p, n, &c); }, 24, 23},
      {"4012 head 24", [&](const std::uint8_t* p, int n) { return Combat_DecodeStartMagic(p, n, &sm); }, 24, 23},
      {"4014 23", [&](const std::uint8_t* p, int n) { return Combat_DecodeHurt(p, n, &h); }, 23, 22},
      {"4015 21", [&](const std::uint8_t* p, int n) { return Combat_DecodeDie(p, n, &d); }, 21, 20},
      {"4083 20", [&](const std::uint8_t* p, int n) { return Combat_DecodeObjectAction(p, n, &oa); }, 20, 19},
      {"4098 exactly 8 (longer)", [&](const std::uint8_t* p, int n) { return Combat_DecodeFaceSymbol(p, n, &f); }, 8, 9},
      {"4098 exactly 8 (shorter)", [&](const std::uint8_t* p, int n) { return Combat_DecodeFaceSymbol(p, n, &f); }, 8, 7},
      {"4174 12", [&](const std::uint8_t* p, int n) { return Combat_DecodeObjectValues(p, n, &ov); }, 12, 11},
      {"4175 a text after 4 bytes", [&](const std::uint8_t* p, int n) { return Combat_DecodeScreenText(p, n, text); }, 204, 4},
      {"4200 empty list", [&](const std::uint8_t* p, int n) { return Combat_DecodeCooldownList(p, n, &cl); }, 6, 5},
      {"4140 21", [&](const std::uint8_t* p, int n) { return State_DecodeCityOwner(p, n, &city); }, 21, 20},
      {"4143 3", [&](const std::uint8_t* p, int n) { return State_DecodeForceValue(p, n, &fv); }, 3, 2},
      {"4144 43", [&](const std::uint8_t* p, int n) { return State_DecodeForceRecord(p, n, &fe); }, 43, 42},
      {"4197 12", [&](const std::uint8_t* p, int n) { return State_DecodeMapBoundEntry(p, n, &pe); }, 12, 11},
  };
  // Zeros make the hit and cooldown counts 0, so the length alone decides the result. The buffer
  // is larger than the longest length in the table, 204.
  std::vector<std::uint8_t> zeros(600, 0);
  for (const Case& k : cases) {
    EXPECT_TRUE(k.decode(zeros.data(), k.good)) << k.name;
    EXPECT_FALSE(k.decode(zeros.data(), k.refused)) << k.name;
    // A null payload has to be refused even when the length given with it is a good one.
    EXPECT_FALSE(k.decode(nullptr, k.good)) << k.name;
  }
}

// The two decoders treat a wrong count differently. 4012 still decodes its head, but marks the
// hits as bad and reports none; 4200 refuses the whole message.
TEST(CombatCodec, HitAndCooldownCountsAreCheckedAgainstTheLength) {
  struct Case {
    const char* name;
    std::uint8_t hits;
    int length;
    bool hitsOk;
  };
  // The head takes 24 bytes and a hit 13, so two hits fill 24 + 26 = 50 bytes. A count of 3 would
  // need 63 and fails on the same 50. With 100 bytes there is room for 5 hits, far from 255.
  const Case hitCases[] = {
      {"no hits", 0, 24, true},
      {"two hits", 2, 24 + 26, true},
      {"a hit missing", 3, 24 + 26, false},
      {"count 255 on a short payload", 255, 100, false},
  };
  for (const Case& k : hitCases) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(k.length), 0);
    // The hit count is the byte at offset 22 of the head.
    p[22] = k.hits;
    StartMagicView v;
    ASSERT_TRUE(Combat_DecodeStartMagic(p.data(), k.length, &v)) << k.name;
    EXPECT_EQ(v.hitsOk, k.hitsOk) << k.name;
    EXPECT_EQ(v.hitCount, k.hitsOk ? k.hits : 0) << k.name;
  }
  struct CdCase {
    const char* name;
    std::uint16_t count;
    int length;
    bool ok;
  };
  // An entry takes 10 bytes after a head of 6. The 51 entries are all present in their 516 bytes
  // and still refused, so 50 is a limit of its own. Three entries need 36 bytes and get 35; one
  // entry needs 16, and the 2 bytes left over of 18 do no harm.
  const CdCase cdCases[] = {
      {"50 entries", 50, 6 + 500, true},
      {"51 entries", 51, 6 + 510, false},
      {"entries missing", 3, 6 + 29, false},
      {"trailing bytes", 1, 6 + 12, true},
  };
  for (const CdCase& k : cdCases) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(k.length), 0);
    std::memcpy(p.data(), &k.count, 2);
    CooldownListView v;
    EXPECT_EQ(Combat_DecodeCooldownList(p.data(), k.length, &v), k.ok) << k.name;
  }
}

TEST(CombatCodec, ScreenTextIsCutToItsRecord) {
  // 300 letters follow the 4 leading bytes without a terminator. The decoder has to cut them to
  // 199 and end the text itself.
  std::vector<std::uint8_t> p(4 + 300, 'A');
  char text[wire::kScreenTextBytes];
  ASSERT_TRUE(Combat_DecodeScreenText(p.data(), static_cast<int>(p.size()), text));
  EXPECT_EQ(std::strlen(text), 199u);
}

TEST(CombatCodec, NumberStyleWords) {
  struct Case {
    std::int32_t style;
    bool miss, critical;
    std::int32_t word;
  };
  // What the two flags do depends on the style. Style 0 gives 5 for a critical and 0x40000000 for
  // a miss, while style 3 gives 2 and 0x40000002. Style 1 gives -1 even with both flags set;
  // styles 4 and 7 with both flags carry the high bit of a miss.
  const Case cases[] = {
      {0, false, true, 5},          {0, true, false, 0x40000000}, {1, true, true, -1},
      {3, false, true, 2},          {3, true, false, 0x40000002}, {2, false, true, 0},
      {4, true, true, 0x40000000},  {7, true, true, 0x40000005},
  };
  for (const Case& k : cases)
    EXPECT_EQ(Combat_NumberStyleWord(k.style, k.miss, k.critical), k.word) << k.style << k.miss << k.critical;
}

// ---- 4012 ------------------------------------------------------------------------------------

TEST_F(Combat, RefusedMagicShowsItsLineAndNothingElse) {
  // The row has to be loaded before the message arrives, because the refusal line is looked up by
  // its id. The object also resets the text tables when the test ends.
  chattest::TextTable texts({{24214, "refused"}});
  ASSERT_TRUE(texts.ok());
  PutMagic(7, 0);
  MsgSStartMagicHead h = StartHead(kPlayerId, 7, 1);
  h.success = 0;
  // The refused message carries two hits with damage on purpose: the empty number list below shows
  // that they are dropped along with the scripts.
  Feed(&Msg_OnStartMagic, StartMagic(h, {{kMonster, 50, 0, 1}, {kMonster, 60, 0, 0}}));
  const auto lines = chattest::Messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "refused");
  EXPECT_TRUE(ScriptLog().empty());
  EXPECT_TRUE(Numbers().empty());
  EXPECT_EQ(Native_GetMagicEffectCount(), 0);
}

TEST_F(Combat, AtTheEffectLimitAForeignSingleTargetMagicShowsOneSummedNumber) {
  PutMagic(7, 0);
  // Fills the effect count up to the limit, so that the next foreign magic finds no room for an
  // effect of its own.
  for (int i = 0; i < Fx_Limit(); ++i) Native_CountMagicEffect();
  MsgSStartMagicHead h = StartHead(kOtherPlayer, 7, 1);
  h.noCooldown = 1;
  // Three hits on one target are added up: 10 + 20 + 30 gives the single number 60.
  Feed(&Msg_OnStartMagic, StartMagic(h, {{kMonster, 10, 0, 0}, {kMonster, 20, 0, 0}, {kMonster, 30, 0, 0}}));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"60"}));
  EXPECT_TRUE(ScriptLog().empty()) << "numbers only: no effect script";
  // An area magic shows one number per hit instead.
  ClearNumbers();
  // The effect count is still at the limit here; only the area differs, 3 instead of 0, and with
  // it the numbers stay separate.
  PutMagic(8, 3);
  h.magic = 8;
  Feed(&Msg_OnStartMagic, StartMagic(h, {{kMonster, 10, 0, 0}, {kPlayerId, 20, 0, 0}}));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"10", "20"}));
}

TEST_F(Combat, OwnMagicRunsItsScriptsAndCountsTheEffect) {
  PutMagic(7, 0);
  MsgSStartMagicHead h = StartHead(kPlayerId, 7, 2);
  h.x = 100;
  h.y = 200;
  h.noCooldown = 1;
  h.numberStyle = 3;
  // No character here has the id 999. That hit has to be passed over, so just one effect script
  // runs, the one for the monster.
  Feed(&Msg_OnStartMagic, StartMagic(h, {{kMonster, 44, 0, 1}, {999, 5, 0, 0}}));
  EXPECT_EQ(Native_GetMagicEffectCount(), 1);
  ASSERT_EQ(ScriptNames(), (std::vector<std::string>{"scMagicStart", "scMagicEffect_007"}));
  const auto casterHandle = static_cast<std::int32_t>(Obj_GetHandle(own_));
  const auto targetHandle = static_cast<std::int32_t>(Obj_GetHandle(monster_));
  EXPECT_EQ(ScriptLog()[0].args, (std::vector<std::int32_t>{7, 2, casterHandle, targetHandle, 100, 200, 44, 1}));
  // The closing 2 is the word that NumberStyleWords lists for style 3 with a critical and no miss.
  EXPECT_EQ(ScriptLog()[1].args, (std::vector<std::int32_t>{7, 2, casterHandle, targetHandle, 100, 200, 0, 44, 0, 2}));
}

// The start of the player's own magic arms its follow-up, the record's cut-in picture: only
// when the cooldown starts with it and no cut-in runs; foreign magic arms nothing.
TEST_F(Combat, TheStartOfTheOwnMagicArmsItsFollowUp) {
  PutMagic(7, 0);
  MsgSStartMagicHead h = StartHead(kPlayerId, 7, 1);
  struct Case {
    const char* name;
    std::uint32_t caster;
    std::uint8_t noCooldown;
    std::int32_t picture;
  };
  const Case cases[] = {
      {"own magic starting its cooldown", static_cast<std::uint32_t>(kPlayerId), 0, 3},
      {"own magic without a cooldown", static_cast<std::uint32_t>(kPlayerId), 1, 0},
      {"a foreign magic", static_cast<std::uint32_t>(kOtherPlayer), 0, 0},
  };
  for (const Case& k : cases) {
    // A cut-in left running by the case before would keep this one from arming, so it is cleared
    // first.
    Hud_ResetLeaderboards();
    h.caster = k.caster;
    h.noCooldown = k.noCooldown;
    Feed(&Msg_OnStartMagic, StartMagic(h, {{kMonster, 4, 0, 0}}));
    EXPECT_EQ(Hud_GetCutinPicture(), k.picture) << k.name;
    if (k.picture != 0) {
      EXPECT_EQ(Hud_GetCutinCountdown(), kCutinFrames) << k.name;
    }
  }
  // An armed follow-up is not armed again by the next start.
  Hud_ResetLeaderboards();
  h.caster = static_cast<std::uint32_t>(kPlayerId);
  h.noCooldown = 0;
  Feed(&Msg_OnStartMagic, StartMagic(h, {{kMonster, 4, 0, 0}}));
  // Ten steps take the countdown away from its starting value. If the second start armed the
  // cut-in again, the countdown would jump back to kCutinFrames and differ from the value kept
  // here.
  for (int draw = 0; draw < 10; ++draw) Hud_StepMagicCutin();
  const std::int32_t left = Hud_GetCutinCountdown();
  // The cooldown is cleared so that it cannot be what holds the second start back; the running
  // cut-in is then the reason.
  App_ClearCooldowns(0);
  Feed(&Msg_OnStartMagic, StartMagic(h, {{kMonster, 4, 0, 0}}));
  EXPECT_EQ(Hud_GetCutinCountdown(), left);
}

TEST_F(Combat, AMagicStartsItsCooldownUnlessTheMessageSaysNot) {
  MagicRecord m;
  m.code = 9;
  m.cdGroup = 3;
  m.cdTick = 5000;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  MsgSStartMagicHead h{};
  h.caster = kPlayerId;
  h.magic = 9;
  h.success = 1;
  h.noCooldown = 1;
  Feed(&Msg_OnStartMagic, StartMagic(h, {}));
  // With 0 as its last argument the call only asks whether the cooldown runs; a 1 there starts it,
  // as the list test further down does. The start itself needs no hits: both messages have an
  // empty hit list.
  EXPECT_EQ(Tbl_UseMagicCooldown(9, kPlayerId, 0), 0);
  h.noCooldown = 0;
  Feed(&Msg_OnStartMagic, StartMagic(h, {}));
  EXPECT_NE(Tbl_UseMagicCooldown(9, kPlayerId, 0), 0);
}

// ---- 4010, 4011 ------------------------------------------------------------------------------

TEST_F(Combat, AttackSetsTheAttackersActionTowardTheTarget) {
  // The attacker's id comes first and the target's second, so the monster is the one that turns
  // and acts.
  Feed(&Msg_OnAttack, MsgSAttack{static_cast<std::uint32_t>(kMonster), static_cast<std::uint32_t>(kPlayerId), 7});
  EXPECT_EQ(Info(monster_)->action, 9);
  EXPECT_EQ(Info(monster_)->facing, 5) << "the monster stands right of the player";
  EXPECT_EQ(World_GetActionCountdown(monster_), 0);
  // Unknown ids change nothing.
  Feed(&Msg_OnAttack, MsgSAttack{12345, static_cast<std::uint32_t>(kPlayerId), 7});
  // Here the attacker exists and the target does not. The attacker must still keep its action,
  // which is why the other player is checked.
  Feed(&Msg_OnAttack, MsgSAttack{static_cast<std::uint32_t>(kOtherPlayer), 12345, 7});
  EXPECT_NE(Info(other_)->action, 9);
}

TEST_F(Combat, OwnCastRunsTheCastEffect) {
  PutMagic(7, 0, 0x80000000u);
  // The cast time of 500 ms becomes 500 * 60 / 1000 = 30 frames in the action countdown.
  MsgSCast m{static_cast<std::uint32_t>(kPlayerId), static_cast<std::uint32_t>(kMonster), 10, 20, 500, 7};
  Feed(&Msg_OnCast, m);
  EXPECT_EQ(Hud_GetCutinPicture(), 0) << "the cut-in waits for the start of the magic (4012)";
  EXPECT_EQ(World_GetActionCountdown(own_), 30) << "500 ms is 30 frames";
  ASSERT_EQ(ScriptNames(), (std::vector<std::string>{"scMagicCastEffect"}));
  EXPECT_EQ(ScriptLog()[0].args,
            (std::vector<std::int32_t>{7, static_cast<std::int32_t>(Obj_GetHandle(own_)),
                                       static_cast<std::int32_t>(Obj_GetHandle(monster_)), 10, 20, 1}));
  // An unknown magic is ignored whole.
  ScriptLog().clear();
  // Two foreign casts follow. The one with magic 7 logs its script and the one with 1234, which
  // has no record, logs nothing, so the log ends with one call.
  m.caster = kOtherPlayer;
  Feed(&Msg_OnCast, m);
  m.magic = 1234;
  Feed(&Msg_OnCast, m);
  EXPECT_EQ(ScriptLog().size(), 1u);
}

// ---- 4014, 4015 ------------------------------------------------------------------------------

TEST_F(Combat, HurtCases) {
  struct Case {
    const char* name;
    std::int32_t damage;
    std::int32_t roll;
    std::vector<std::string> numbers;
    std::vector<std::string> sounds;
    std::int32_t action;
    std::int32_t percent;
  };
  // The roll matters only when the damage is 0: 39 blocks and 40 does not. Each message carries 70
  // percent, yet only the hit with positive damage applies it; in the other cases the monster
  // stays at 100.
  const Case cases[] = {
      {"a hit", 25, 0, {"25"}, {"wav\\comm\\hit14.wav"}, 4, 70},
      {"a block (roll below 40)", 0, 39, {}, {"Wav\\Comm\\Arrow.wav"}, 5, 100},
      {"a zero number and the miss sound (roll 40)", 0, 40, {":"}, {"wav\\comm\\throw1.wav"}, 4, 100},
      {"negative damage shows its number only", -5, 99, {"5"}, {}, 4, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // gtest has already run SetUp once, so each case first takes that world down and builds a new
    // one. Otherwise the action and percentage of the case before would still be on the monster.
    TearDown();
    SetUp();
    g_roll = k.roll;
    // The position sent is the tile the monster already stands on, so the message does not move
    // it.
    MsgSHurt m{static_cast<std::uint32_t>(kMonster), static_cast<std::uint32_t>(kOtherPlayer), k.damage, 42 * 64,
               40 * 64, 0, 0, 70};
    Feed(&Msg_OnHurt, m);
    EXPECT_EQ(Numbers(), k.numbers);
    std::vector<std::string> sounds;
    for (const Sound& s : Sounds()) sounds.push_back(s.name);
    EXPECT_EQ(sounds, k.sounds);
    EXPECT_EQ(Info(monster_)->action, k.action);
    EXPECT_EQ(Info(monster_)->hpPercent, k.percent);
  }
}

// The weapon-hit effect runs at the level of its option, three higher for an explosion, and
// not at all when the option is off.
TEST_F(Combat, TheWeaponHitEffectFollowsItsOption) {
  struct Case {
    std::int32_t option, explosion;
    std::vector<std::int32_t> levels;
  };
  // Option 2 with an explosion runs at level 2 + 3 = 5. Option 0 with an explosion runs nothing at
  // all, not level 3.
  for (const Case& k : {Case{1, 0, {1}}, Case{2, 1, {5}}, Case{0, 1, {}}}) {
    Cfg_SetWeaponHitOption(k.option);
    ScriptLog().clear();
    World_PlayWeaponHitEffect(other_, monster_, k.explosion);
    std::vector<std::int32_t> levels;
    for (const LoggedScriptCall& c : ScriptLog()) {
      EXPECT_EQ(c.name, "scSys_WeaponHitEff");
      ASSERT_EQ(c.args.size(), 7u);
      levels.push_back(c.args[5]);
      EXPECT_EQ(c.args[6], 1) << "the attacker stands left of the victim";
    }
    EXPECT_EQ(levels, k.levels) << k.option;
  }
  // The fixture does not touch this option, so the test itself sets it to 1 for whatever runs
  // next.
  Cfg_SetWeaponHitOption(1);
}

TEST_F(Combat, HurtWithoutAttackerOnlySetsThePercentage) {
  // Attacker 0 means there is nobody to react to: the damage of 99 makes no number and no hurt
  // action, and only the 12 percent is taken over.
  Feed(&Msg_OnHurt, MsgSHurt{static_cast<std::uint32_t>(kMonster), 0, 99, 0, 0, 1, 1, 12});
  EXPECT_EQ(Info(monster_)->hpPercent, 12);
  EXPECT_TRUE(Numbers().empty());
  EXPECT_NE(Info(monster_)->action, 4);
}

TEST_F(Combat, HurtFarFromTheVictimMovesIt) {
  // The message places the victim at tile 50 while it stands at tile 42, which is 8 * 64 = 512
  // pixels away.
  Feed(&Msg_OnHurt, MsgSHurt{static_cast<std::uint32_t>(kMonster), static_cast<std::uint32_t>(kOtherPlayer), 3,
                             50 * 64, 40 * 64, 0, 0, 90});
  EXPECT_EQ(monster_->x, 50 * 64);
}

TEST_F(Combat, DeathPrintsKillLinesOnlyForVictimsWithATier) {
  struct Case {
    const char* name;
    std::uint16_t tier;
    std::size_t lines;
  };
  // Both victims die in the same way, with action 27, 0 percent and the number 8. Only the one
  // with tier 2 also prints a line.
  for (const Case& k : {Case{"tier 0", 0, 0}, Case{"tier 2", 2, 1}}) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    Info(monster_)->officerCode = k.tier;
    // Five bytes copy the four letters and the terminator.
    std::memcpy(Info(monster_)->name, "Wolf", 5);
    Feed(&Msg_OnDie, MsgSDie{static_cast<std::uint32_t>(kMonster), static_cast<std::uint32_t>(kPlayerId), 8, 0, 0, 0});
    const auto lines = chattest::Messages();
    ASSERT_EQ(lines.size(), k.lines);
    if (k.lines == 1) {
      EXPECT_EQ(lines[0].text, os::Big5("你->擊殺了:") + "Wolf");
    }
    EXPECT_EQ(Info(monster_)->action, 27);
    EXPECT_EQ(Info(monster_)->hpPercent, 0);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"8"}));
  }
}

TEST_F(Combat, OwnDeathClearsTheTargetAndOwnHp) {
  chattest::TextTable texts({{24106, "you fell"}});
  ASSERT_TRUE(texts.ok());
  // Hp starts above 0 and a target is set, so that the checks below see a real change and not the
  // state the world began with.
  State_GetGameState()->own.hp = 50;
  State_GetGameState()->own.maxHp = 100;
  World_SetAttackTarget(kMonster);
  Feed(&Msg_OnDie, MsgSDie{static_cast<std::uint32_t>(kPlayerId), static_cast<std::uint32_t>(kMonster), 0, 0, 0, 0});
  EXPECT_EQ(World_GetAttackTarget(), nullptr);
  // The unary plus hands gtest a promoted copy of the value instead of a reference to the field.
  EXPECT_EQ(+(State_GetGameState()->own.hp), +(0));
  const auto lines = chattest::Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].text, "you fell");
}

// ---- 4083, 4098, 4174, 4175, 4200 -------------------------------------------------------------

TEST_F(Combat, ItemEffectKinds) {
  struct Case {
    std::uint32_t kind;
    std::vector<std::string> numbers;
    std::vector<std::string> scripts;
  };
  // Each message carries the same 30 and 40, and the kind decides what becomes of them: kind 2
  // shows the first, kind 4 shows both, and 5, 7 and 9 show neither. The kind also picks the
  // script.
  const Case cases[] = {
      {2, {"30"}, {"scMagic_UseItem"}},
      {4, {"30", "40"}, {"scMagic_UseItem"}},
      {5, {}, {"scMagicCastEffect"}},
      {7, {}, {"scUseItem_Effect"}},
      {9, {}, {"scMagic_UseItem"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    // The world is kept from case to case, so the mark and the log are moved on instead; numbers
    // from earlier kinds may still be alive.
    ClearNumbers();
    ScriptLog().clear();
    Feed(&Msg_OnUseItemEffect, MsgObjectAction{static_cast<std::uint32_t>(kOtherPlayer), k.kind, 30, 40, 1010});
    EXPECT_EQ(Numbers(), k.numbers);
    EXPECT_EQ(ScriptNames(), k.scripts);
  }
}

TEST_F(Combat, FaceSymbolReachesOnly640PixelsUp) {
  struct Case {
    const char* name;
    std::int32_t dy;  // the character's y minus the player's
    std::uint32_t symbol;
    bool shown;
  };
  // The same distance of 700 pixels is refused above the player and accepted below. The two symbol
  // cases stand level with the player, so only the symbol, 0 or 36, can refuse them.
  const Case cases[] = {
      {"700 pixels above the player", -700, 3, false},
      {"700 pixels below the player", 700, 3, true},
      {"symbol 36", 0, 36, false},
      {"symbol 0", 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptLog().clear();
    World_SetCharacterPosition(other_, own_->x, own_->y + k.dy);
    Feed(&Msg_OnFaceSymbol, MsgFaceSymbol{k.symbol, static_cast<std::uint32_t>(kOtherPlayer)});
    // Without the symbol's pictures nothing may start; with them the script runs.
    std::int32_t first = 0, count = 0;
    char pattern[48];
    // The symbol is padded to three digits, so symbol 3 looks for names starting with Ani003_.
    std::snprintf(pattern, sizeof pattern, "shape\\Menu\\Sym\\Ani%03u_*.SHP", k.symbol);
    const bool pictures = Shape_FindByPrefix(pattern, &first, &count) != 0;
    EXPECT_EQ(ScriptNames().size(), k.shown && pictures ? 1u : 0u);
  }
}

TEST_F(Combat, ObjectValuesGoToThePlayersPairOnly) {
  Feed(&Msg_OnObjectValues, MsgObjectValues{static_cast<std::uint32_t>(kPlayerId), 11, 22});
  // Sent second on purpose: if the handler took another character's values too, the pair would
  // read 33 and 44.
  Feed(&Msg_OnObjectValues, MsgObjectValues{static_cast<std::uint32_t>(kOtherPlayer), 33, 44});
  std::uint32_t a = 0, b = 0;
  World_GetOwnValuePair(&a, &b);
  EXPECT_EQ(a, 11u);
  EXPECT_EQ(b, 22u);
}

// A 4200 list of `count` entries for group 3: 1000 of 4000 ms left.
std::vector<std::uint8_t> CooldownList(std::uint16_t count, std::uint32_t owner) {
  // The head takes 6 bytes, the count at 0 and the owner at 2. An entry takes 10: the group, then
  // the time left at +2 and the full length at +6. The second entry therefore has its group at 16,
  // its time left at 18 and its length at 22.
  std::vector<std::uint8_t> p(6 + 10 * static_cast<std::size_t>(count), 0);
  std::memcpy(p.data(), &count, 2);
  std::memcpy(p.data() + 2, &owner, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t group = 3;
    const std::uint32_t remaining = 1000, length = 4000;
    std::memcpy(p.data() + 6 + 10 * i, &group, 2);
    std::memcpy(p.data() + 8 + 10 * i, &remaining, 4);
    std::memcpy(p.data() + 12 + 10 * i, &length, 4);
  }
  return p;
}

TEST_F(Combat, CooldownListCases) {
  MagicRecord m;
  m.code = 9;
  m.cdGroup = 3;
  m.cdTick = 5000;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> payload;
    bool running;
  };
  // The 51 entries are complete and addressed to the player, so only their number refuses them. In
  // the second case the list is good and only the owner is wrong.
  const Case cases[] = {
      {"51 entries change nothing", CooldownList(51, kPlayerId), false},
      {"another id changes nothing", CooldownList(1, kOtherPlayer), false},
      {"the player's list", CooldownList(1, kPlayerId), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Without this a cooldown started by one case would still run in the next and hide what that
    // list did.
    App_ClearCooldowns(0);
    Feed(&Msg_OnCooldownList, k.payload);
    EXPECT_EQ(Tbl_UseMagicCooldown(9, kPlayerId, 0) != 0, k.running);
  }
}

// The player's list stands for every cooldown: one running before it and missing from it ends;
// a list that is refused leaves the running ones alone.
TEST_F(Combat, ThePlayersCooldownListReplacesTheCooldownsRunning) {
  // Two magics in different groups: 9 belongs to group 3, which the lists name, and 10 to group 5,
  // which they never do.
  for (const auto& [code, group] : {std::pair{9, 3}, std::pair{10, 5}}) {
    MagicRecord m;
    m.code = code;
    m.cdGroup = static_cast<std::uint8_t>(group);
    m.cdTick = 5000;
    ASSERT_TRUE(Tbl_PutMagicRecord(m));
  }
  // The 1 starts the cooldown; the same call with 0 then confirms that it runs, since a cooldown
  // that never started would make the last checks meaningless.
  Tbl_UseMagicCooldown(10, kPlayerId, 1);
  ASSERT_NE(Tbl_UseMagicCooldown(10, kPlayerId, 0), 0) << "group 5 runs before the list";
  // The first list is refused for its 51 entries and the second for its owner. Either would end
  // group 5 if the running cooldowns were cleared before the list had been checked.
  Feed(&Msg_OnCooldownList, CooldownList(51, kPlayerId));
  Feed(&Msg_OnCooldownList, CooldownList(1, kOtherPlayer));
  EXPECT_NE(Tbl_UseMagicCooldown(10, kPlayerId, 0), 0) << "refused lists end nothing";
  Feed(&Msg_OnCooldownList, CooldownList(1, kPlayerId));
  EXPECT_EQ(Tbl_UseMagicCooldown(10, kPlayerId, 0), 0) << "group 5 is not in the list: it ends";
  EXPECT_NE(Tbl_UseMagicCooldown(9, kPlayerId, 0), 0) << "group 3 runs as the list says";
}

}  // namespace
