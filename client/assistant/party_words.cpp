// Party code words on the team channel and the automatic party invitation. A party member types
// a code word as a whole chat line; every member's client that receives it on the team channel
// carries it out and confirms it with a coloured line. The invitation asks nearby players who are
// not in the party yet (3057), each at most once a second.

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "client/assistant/buffs.h"
#include "client/assistant/combat.h"
#include "client/assistant/combat_world.h"
#include "client/assistant/engine_steps.h"
#include "client/assistant/run_state.h"
#include "client/assistant/upkeep.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/text_tables.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/character_table.h"
#include "client/world/cursor_skill.h"
#include "client/world/orders.h"
#include "client/world/world.h"
#include "client/world/world_requests.h"
#include "engine/objects/motion.h"

using namespace assistworld;

namespace {

constexpr int kMsgPartyInvite = 3057;
constexpr std::int32_t kResurrectionMenu = 78;
constexpr std::int32_t kInviteRange = 5120;
constexpr std::int32_t kInvitesPerCall = 11;
constexpr std::uint32_t kPauseMs = 1000;

#pragma pack(push, 1)
// Sent as raw bytes, so the layout is the message: 4 + 4 + 1 = 9. Without the packing the compiler
// would pad it to 12.
struct MsgPartyInvite {
  std::uint32_t ownId;
  std::uint32_t targetId;
  std::uint8_t flag;
};
#pragma pack(pop)
static_assert(sizeof(MsgPartyInvite) == 9);

// Clears the follow, walk, cast and attack orders together, as one left standing could carry the
// player on while a code word's item or skill is being used.
void StopOrders() {
  World_SetFollowTarget(-1);
  World_SetWalkTarget(-1, -1);
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
}
// Holds back the next fight step for a second, so the assistant does not attack in the middle of a
// code word's action.
void Pause() { AwRun().nextFightTime = AwNow() + kPauseMs; }
void StopAndPause() {
  StopOrders();
  Pause();
}

// Kind 1 takes an item and kind 2 a skill. True only when the use was carried out, which callers
// rely on for their second choice and for the confirming line.
bool UseOnSelf(std::int32_t kind, std::int32_t code) {
  SceneObject* own = AwOwnObject();
  return own != nullptr && Assist_UseEntryOn(kind, code, Obj_GetHandle(own), 0, 0) == 1;
}

// The decimal number right behind the first `word` in the text (0 when none), as atoi reads it.
std::int32_t NumberAfter(const char* text, const char* word) {
  const char* at = std::strstr(text, word);
  return at != nullptr ? std::atoi(at + std::strlen(word)) : 0;
}

std::int32_t LeaderId() {
  const GameState* g = State_GetGameState();
  return g != nullptr ? g->partySwitch : 0;
}

void LineSwitchWord(const char* text) {
  const std::int32_t n = NumberAfter(text, "yjhx");
  AwSay(1, "切換到分流到->%d,提示，請先設置好重連設置才能一鍵切換", {n});
  // The unsigned comparison checks both ends at once: 1 to 19 pass, while 0, which is also the
  // answer for a missing number, wraps to 4294967295 and is refused. The notice above is shown
  // either way.
  if (Assist_IsOptionOn(0x20000u) != 1 || static_cast<std::uint32_t>(n - 1) > 18u) return;
  // The wanted line is stored before the logout, so it is already in the settings when the
  // connection is given up.
  AwSettings().wantedLine = n;
  Assist_Logout();
  AwSay(1, "設置正確執行切換分流到%d", {n});
  World_RequestScene(0, 0);
}

// false when the line's handling stops here (an unknown siege target).
bool SiegeWord(const char* text) {
  const std::int32_t id = NumberAfter(text, "weigong->");
  // The leader receives his own command too and must not have his target changed by it.
  if (AwOwnId() == LeaderId()) return true;
  AssistSettings& s = AwSettings();
  // Kept even if the target cannot be found below. Assist_FollowLeaderStep reads it to decide on
  // the scroll to the leader, so a member who is too far away to see the target can still be
  // brought to it.
  if (s.firstSiegeTargetId == 0) s.firstSiegeTargetId = id;
  if (s.siegeTargetId == id) return true;
  SceneObject* target = World_FindCharacterObject(id);
  const WorldCharacter* r = AwRecordOf(target);
  // The target is not known on this client: the previous siege target stays, and false ends the
  // handling of the line.
  if (r == nullptr) return false;
  s.siegeTargetId = id;
  const std::string name = AwFixedName(r->name, sizeof r->name);
  AwSay(1, "隊長命令->圍攻->%s", {name.c_str()});
  return true;
}

// The settings record is packed: its words are read and written by value, never bound.
std::uint32_t WithBit(std::uint32_t word, std::uint32_t bit, bool on) { return on ? (word | bit) : (word & ~bit); }

void UseItemWord(std::int32_t item, const char* utf8) {
  StopAndPause();
  if (UseOnSelf(1, item)) AwSay(1, utf8);
}

void JoinLeaderWord() {
  const GameState* g = State_GetGameState();
  const std::int32_t leader = LeaderId();
  std::int32_t x = 0, y = 0, map = 0;
  if (g != nullptr)
    for (std::int32_t i = 0; i < 10; ++i) {
      std::int32_t id = 0;
      // The entry starts with the member's id; memcpy reads it whatever the entry's declared type
      // or alignment.
      std::memcpy(&id, g->party[i], sizeof id);
      if (id == 0 || id != leader) continue;
      x = g->partyPositions[i][0];
      y = g->partyPositions[i][1];
      map = static_cast<std::int32_t>(g->partyMaps[i]);
    }
  StopAndPause();
  // The orders are already stopped at this point, also for the leader himself, who has nobody to
  // join.
  if (leader == 0 || leader == AwOwnId()) return;
  std::int32_t slot = World_FindCarriedItem(kContainerBag, 10061);
  if (slot < 0) slot = World_FindCarriedItem(kContainerBag, 9841);
  if (slot < 0) return;
  Win_Bag_UseItem(slot, 10061, leader, x, y);
  AwSay(1, "隊伍命令1->一鍵隊友傳送%s,x:%d,y,%d!", {Text_GetName(Tbl_GetStageNameId(map)), x / kAwCell, y / kAwCell});
}

void TownWord() {
  AssistSettings& s = AwSettings();
  // The target is dropped first, so that the player does not go back to the fight instead of
  // leaving.
  s.siegeTargetId = 0;
  StopAndPause();
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return;
  const std::int32_t slot = World_FindCarriedItem(kContainerBag, 5025);
  // The item is preferred and skill 19 is the fallback. With neither available the word ends
  // without a confirmation.
  if (slot >= 0 && Assist_CountItem(5025, 0) >= 1) {
    Assist_SendUseItem(5025, slot, AwOwnId(), own->x, own->y);
  } else {
    const std::int32_t level = World_GetLearnedSkillLevel(19);
    if (level <= 0) return;
    Assist_CastSkillAt(19, level, AwOwnId(), own->x, own->y);
  }
  AwSay(1, "隊伍命令->一鍵回城!->優先執行道具->在執行魔法");
}

// The whole-line code words, in the order they are compared.
bool WholeLineWord(std::string_view line) {
  // Words are compared with the entire line, so one inside a longer sentence does nothing. The
  // switches change only their own bit of the option words and leave the others as they are.
  AssistSettings& s = AwSettings();
  if (line == "yjuse1" || line == "yjuse2") {
    StopAndPause();
    Assist_UseQuickSlot(line == "yjuse1" ? 1 : 2);
  } else if (line == "kqng") {
    s.optionWord2 = WithBit(s.optionWord2, 0x1000u, true);
    AwSay(1, "隊伍命令->開啟內掛!");
  } else if (line == "gbng") {
    s.optionWord2 = WithBit(s.optionWord2, 0x1000u, false);
    AwSay(1, "隊伍命令->關閉內掛!");
  } else if (line == "kqbj") {
    s.optionWord = WithBit(s.optionWord, 0x10u, true);
    AwSay(1, "隊伍命令->開啟循環!");
  } else if (line == "gbbj") {
    s.optionWord = WithBit(s.optionWord, 0x10u, false);
    AwSay(1, "隊伍命令->關閉循環!");
  } else if (line == "gsdz") {
    // The leader cannot follow himself; the word still counts as handled.
    if (AwOwnId() == LeaderId()) return true;
    s.optionWord = WithBit(s.optionWord, 0x80u, true);
    AwSay(1, "隊伍命令->跟隨隊長!");
  } else if (line == "gbgsdz") {
    s.optionWord = WithBit(s.optionWord, 0x80u, false);
    // Clearing the option only stops later follow steps, so the follow order already given has to
    // be released as well.
    World_SetFollowTarget(-1);
    AwSay(1, "隊伍命令->關閉跟隨隊長!");
  } else if (line == "kqgw") {
    s.optionWord = WithBit(s.optionWord, 0x8u, true);
    AwSay(1, "隊伍命令->開啟掛王!");
  } else if (line == "gbgw") {
    s.optionWord = WithBit(s.optionWord, 0x8u, false);
    AwSay(1, "隊伍命令->關閉開啟掛王!");
  } else if (line == "yjbj") {
    StopAndPause();
    // Item 9816 is tried first and the ordinary mark 5028 only if that fails, so one word never
    // spends both.
    if (UseOnSelf(1, 9816)) {
      AwSay(1, "隊伍命令->一鍵傳送標記!");
    } else if (UseOnSelf(1, 5028)) {
      StopAndPause();
      AwSay(1, "隊伍命令->一鍵傳送標記!");
    }
  } else if (line == "yjdx") {
    UseItemWord(5079, "隊伍命令->一鍵地下!");
  } else if (line == "yjbs") {
    UseItemWord(5078, "隊伍命令->一鍵碧水!");
  } else if (line == "yjlt") {
    UseItemWord(4999, "隊伍命令->一鍵傳送露天市場!");
  } else if (line == "yjsy") {
    StopAndPause();
    // The skill comes first; the item is used only when the skill could not be.
    if (UseOnSelf(2, 18) || UseOnSelf(1, 5024)) AwSay(1, "隊伍命令->一鍵瞬移!");
  } else if (line == "yjfhhc") {
    // Revive is requested only while this menu is open; otherwise the word is swallowed without
    // effect.
    if (Menu_Get(kResurrectionMenu) == nullptr) return true;
    Assist_RequestRevive();
    AwSay(1, "隊伍命令->一鍵復活回城!");
  } else if (line == "yjdz") {
    JoinLeaderWord();
  } else if (line == "yjhc") {
    TownWord();
  } else {
    return false;
  }
  return true;
}

}  // namespace

void Assist_OnPartyChat(std::int32_t channel, const char*, const char* text) {
  if (AwOwnObject() == nullptr || channel != 2 || text == nullptr) return;
  // The two words that carry a number are searched for anywhere in the line, unlike those in
  // WholeLineWord, which need an exact match. That is why they are handled separately and first.
  if (std::strstr(text, "yjhx") != nullptr) LineSwitchWord(text);
  if (std::strstr(text, "weigong->") != nullptr && !SiegeWord(text)) return;
  WholeLineWord(text);
}

void Assist_WatchChannel(std::uint32_t channel, const char*, const char*) {
  // The bits are only added here, so both channels can be noted before the flags are next looked
  // at.
  if (channel == 0x10000u || channel == 0x20000u) AwRun().chatWatchFlags |= channel;
}

void Assist_WatchWords(const char* text) {
  AssistRuntime& run = AwRun();
  run.chatWatchFlags |= 0x40000000u;
  // The length is capped before copying, so a text without an end inside the limit is not read
  // beyond it. Null gives an empty string.
  run.lastBannerWords.assign(text != nullptr ? text : "", text != nullptr ? strnlen(text, kAssistBannerWordsMax) : 0);
}

void Assist_PurgeInviteTimes(std::int64_t now) {
  auto& times = AwRun().inviteTimes;
  // erase returns the following entry, so the walk stays valid while entries are removed. This
  // keeps the table from growing with each player ever met.
  for (auto it = times.begin(); it != times.end();) it = it->second <= now ? times.erase(it) : std::next(it);
}

void Assist_AutoPartyInvite(std::int32_t flag) {
  const std::int64_t now = Assist_NowSeconds();
  Assist_PurgeInviteTimes(now);
  const GameState* g = State_GetGameState();
  const std::int32_t count = Assist_GetPartyCount();
  if (count >= 9) return;
  const std::int32_t own = AwOwnId();
  // Without a party anybody may invite; inside one, only the leader or the designated member.
  if (count >= 1 && (g == nullptr || (own != g->partySwitch && static_cast<std::uint32_t>(own) != g->partyDesignee)))
    return;
  SceneObject* self = AwOwnObject();
  if (self == nullptr) return;
  AssistSettings& s = AwSettings();
  auto& times = AwRun().inviteTimes;
  CStringNameTable names;
  bool namesFilled = false;
  std::int32_t sent = 0;
  std::vector<ObjectHandle> handles;
  // The table walk takes no position from its caller, so it has a single shared one. Collecting
  // the handles first keeps calls in the loop below from disturbing it.
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) handles.push_back(h);
  for (ObjectHandle h : handles) {
    SceneObject* o = Obj_FromHandle(h);
    const WorldCharacter* r = AwRecordOf(o);
    // The player's own character is in the table too; nobody invites himself.
    if (r == nullptr || r->id == 0 || r->id == own) continue;
    const std::int32_t id = r->id;
    if (auto it = times.find(id); it != times.end()) {
      if (now < it->second) continue;
      times.erase(it);
    }
    if (!Tbl_IsPlayerId(id) || State_GetPartyIndex(id) != 0 || (o->stateFlags & kAwObjHidden) ||
        Assist_EvalTargetWithSkill(h, 0) != 0 || (r->stateFlags & 0x8000000u) ||
        Obj_Distance(o->x, o->y, self->x, self->y) > kInviteRange)
      continue;
    // With this option only players on the settings' name list are invited. The list is built
    // once, at the first candidate that gets this far, and a call without candidates does not
    // build it.
    if (Assist_IsOptionOn3(0x800000u)) {
      if (!namesFilled) {
        names.SetMode(1);
        for (const auto& n : s.inviteNames) {
          const std::string name = AwFixedName(n, sizeof n);
          if (!name.empty()) names.Add(name.c_str(), 0, 0);
        }
        namesFilled = true;
      }
      const std::string name = AwFixedName(r->name, sizeof r->name);
      if (names.Find(name.c_str()) == 0) {
        // A player who is not listed gets the same waiting time as an invited one, which saves
        // checking him again on each tick.
        times[id] = now + 1;
        continue;
      }
    }
    times[id] = now + 1;
    MsgPartyInvite m{static_cast<std::uint32_t>(own), static_cast<std::uint32_t>(id), static_cast<std::uint8_t>(flag != 0 ? 1 : 0)};
    World_SendRequest(kMsgPartyInvite, &m, sizeof m, 0);
    // At most 11 invitations leave per call. Players not reached have no waiting time entered and
    // can be asked on the next one.
    if (++sent >= kInvitesPerCall) break;
  }
}
