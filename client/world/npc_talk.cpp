// The NPC dialogue runner (see npc_talk.h).

#include "client/world/npc_talk.h"

#include <cstring>
#include <string>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/npc_menu.h"
#include "client/net/dispatch.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/npc_talk_tables.h"
#include "client/world/chat_requests.h"
#include "client/world/character_actions.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/player_view.h"
#include "client/world/presence_messages.h"
#include "client/tables/game_state.h"
#include "engine/objects/object_pool.h"


namespace {

// Runs one NPC dialogue at a time as a state machine over a single shared runner. Starting a talk
// only arms it; repeated run calls then show the message, wait for the window to write a choice
// into the runner, and send that choice to the server. The runner then waits until a restart names
// the next talk. A finished or failed step closes the window, frees the input and tells the
// server.
constexpr std::uint32_t kTalkRuns = 0x100000u;  // client state: a modal sequence holds the input
constexpr std::int32_t kNpcOptionBoard = 56, kPlayerInfoBoard = 102;
constexpr std::int32_t kFirstBoardTalk = 1000000, kLastBoardTalk = 1000007;
constexpr std::int32_t kContinueText = 24207;
// These share the result word with the talk ids of the options. They are negative so they stay
// apart from 0, which means no answer yet.
constexpr std::int32_t kChoseContinue = -2, kChoseEnd = -1;

// Step -1 is idle, 0 turns the NPC and shows the message, 6 waits for the choice, 8 sends it and 9
// waits for the server.
struct Runner {
  std::int32_t step = -1;
  std::int32_t talkId = 0;
  const NpcTalkRecord* record = nullptr;
  std::int32_t speakerId = 0;
  std::int32_t chosen = 0;  // written by the dialogue window
  std::int32_t nextValue = 0;
  std::int32_t dialogueValue = 0;
  std::uint32_t serial = 0;
  std::int32_t npcId = 0;
};
Runner g_runner;

void Idle(std::int32_t npcId) {
  // The window may still point at the result word; it is closed before the word is reused.
  g_runner = Runner{};
  g_runner.npcId = npcId;
}

std::string NpcTalkOwnName() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return std::string();
  // The bounded length keeps the read inside the array when the name fills it without a
  // terminator.
  return std::string(gs->own.head.name, strnlen(gs->own.head.name, sizeof gs->own.head.name));
}

// Shows the step's message; false when the step has no text (the choice is then made at once).
void ShowMessage(const NpcTalkRecord& r) {
  const char* text = Text_GetName(r.msg);
  if (text == nullptr || text[0] == '\0') {
    // The run goes on as if the player had answered: the next step finds the word set and no
    // window is opened.
    g_runner.chosen = r.end ? kChoseEnd : kChoseContinue;
    return;
  }
  std::string name;
  std::int32_t face = 0;
  // A talker of -1 is the player's own line, shown with face 0. Otherwise name and face come from
  // the NPC, and stay empty and 0 if it cannot be found.
  if (r.talker == -1) {
    name = NpcTalkOwnName();
  } else if (SceneObject* npc = World_FindCharacterObject(g_runner.npcId)) {
    if (const WorldCharacter* info = World_GetCharacterInfo(npc)) {
      name.assign(info->name, strnlen(info->name, sizeof info->name));
      face = info->bodyCode;
    }
  }
  // Closing the previous window answers its pending word first; the new word starts clear.
  Menu_CloseNpcMenu();
  g_runner.chosen = 0;
  // The window gets the address of the runner's own word, which has static storage and so outlives
  // this call.
  V38::NPCMenu* menu = Menu_OpenNpcMenu(name.c_str(), face, name.c_str(), text, &g_runner.chosen);
  // The first slot alone decides whether the record has options. Later empty slots, and ids
  // without a talk record, are passed over.
  if (r.optionId[0] != 0) {
    for (std::int32_t i = 0; i < 4; ++i) {
      if (r.optionId[i] == 0 || Tbl_GetNpcTalkRecord(r.optionId[i]) == nullptr) continue;
      Menu_AddNpcOption(menu, Text_GetName(r.optionText[i]), r.optionId[i]);
    }
  } else if (!r.end) {
    Menu_AddNpcOption(menu, Text_GetName(kContinueText), kChoseContinue);
  }
}

bool SpeakerInWorld() { return World_FindCharacterObject(g_runner.speakerId) != nullptr; }

// One step; false when the dialogue has finished.
bool Step() {
  Runner& r = g_runner;
  if (r.talkId == 0) return false;
  // Steps 0 and 1 skip this test because the speaker is only settled when the record is read. In
  // later steps the talk ends once the speaker has left the world.
  if (r.step != 0 && r.step != 1 && !SpeakerInWorld()) return false;
  switch (r.step) {
    case 0: {
      r.nextValue = 0;
      SceneObject* npc = World_FindCharacterObject(r.npcId);
      SceneObject* own = Obj_FromHandle(World_GetPlayerHandle());
      if (npc != nullptr && own != nullptr && npc != own) {
        const WorldCharacter* info = World_GetCharacterInfo(npc);
        const CharacterRecord* rec = info ? Tbl_GetCharacterRecord(info->bodyCode) : nullptr;
        // The NPC turns to the player unless its record forbids it. A missing record does not
        // prevent the turn.
        if (rec == nullptr || rec->talkNoDir == 0)
          World_SetCharacterAction(npc, 0, -1, World_FacingTowardObject(npc, own));
      }
      [[fallthrough]];
    }
    case 1: {
      r.record = Tbl_GetNpcTalkRecord(r.talkId);
      if (r.record == nullptr) return false;
      r.speakerId = r.record->talker == -1 ? World_GetPlayerId() : r.npcId;
      if (!SpeakerInWorld()) return false;
      r.serial = Net_NextSerial();
      ShowMessage(*r.record);
      r.step = 6;
      return true;
    }
    case 6:
      if (r.chosen != 0) {
        // The choice is copied because the shared word is cleared when the next message opens. An
        // option of 120 is copied in this call, sent in the next, and then step 9 waits.
        r.nextValue = r.chosen;
        r.step = 8;
      }
      return true;
    case 8:
      Msg_SendNpcTalkValues(r.nextValue, r.dialogueValue);
      // Ending is sent like any other choice first. Returning false then makes the caller clean
      // up.
      if (r.nextValue == kChoseEnd) return false;
      r.step = 9;
      return true;
    default:  // 9: the server restarts the talk or resets it
      return true;
  }
}

}  // namespace

void World_StartNpcTalk(std::int32_t npcId, std::int32_t talkId) {
  // Ids 1000000 to 1000007 open boards and leave a running talk untouched. 1000000 opens the
  // option board, 1000001 does nothing, and 1000002 to 1000007 open the info board with the values
  // 1 to 6.
  if (talkId == kFirstBoardTalk) {
    Menu_Open(kNpcOptionBoard, nullptr);
    return;
  }
  if (talkId == kFirstBoardTalk + 1) return;
  if (talkId > kFirstBoardTalk + 1 && talkId <= kLastBoardTalk) {
    // The pointer argument carries the small number itself and must not be dereferenced.
    Menu_Open(kPlayerInfoBoard, reinterpret_cast<void*>(static_cast<std::intptr_t>(talkId - kFirstBoardTalk - 1)));
    return;
  }
  if (talkId != 0 && Tbl_GetNpcTalkRecord(talkId) != nullptr) {
    // The reset must come first, since it would put the step and the talk id back to idle.
    Idle(npcId);
    g_runner.step = 0;
    g_runner.talkId = talkId;
    return;
  }
  // Talk id 0 leaves the runner idle but remembers the NPC, while an unknown id forgets it too.
  Idle(talkId == 0 ? npcId : 0);
}

void World_RestartNpcTalk(std::int32_t talkId, std::int32_t value) {
  // The value is stored even when the talk ends here, and goes out with the next choice if it
  // continues. The NPC stays the one given at the start.
  g_runner.dialogueValue = value;
  if (talkId != 0 && Tbl_GetNpcTalkRecord(talkId) != nullptr) {
    ClientStateFlags |= kTalkRuns;
    g_runner.talkId = talkId;
    g_runner.step = 0;
    return;
  }
  Menu_CloseNpcMenu();
  ClientStateFlags &= ~kTalkRuns;
  // An id of 0 is the server's own ending and needs no answer. An unknown id is reported back.
  if (talkId != 0) Msg_SendNpcTalkOwn(1);
}

void World_RunNpcTalk() {
  if (g_runner.step < 0) return;
  if (g_runner.step == 0) ClientStateFlags |= kTalkRuns;
  if (Step()) return;
  // With the step back at -1 later calls return at once, so the ending is reported a single time.
  Idle(0);
  Menu_CloseNpcMenu();
  ClientStateFlags &= ~kTalkRuns;
  Msg_SendNpcTalkOwn(1);
}

std::int32_t World_GetNpcTalkObject() { return g_runner.npcId; }
std::int32_t World_GetNpcTalkValue() { return g_runner.dialogueValue; }
void World_SetNpcTalk(std::int32_t npcId, std::int32_t talkId) { World_StartNpcTalk(npcId, talkId); }
void World_SetNpcTalkPage(std::int32_t talkId, std::int32_t value) { World_RestartNpcTalk(talkId, value); }

NpcTalkRunnerView World_GetNpcTalkRunner() {
  const Runner& r = g_runner;
  // The view is a copy, so a caller cannot change the runner through it.
  return NpcTalkRunnerView{r.step, r.talkId, r.npcId, r.speakerId, r.chosen, r.nextValue, r.dialogueValue};
}
