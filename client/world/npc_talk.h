#pragma once
// The NPC dialogue runner: walks the NPC talk table's chain of steps, shows each step in the NPC
// dialogue window (menu 79) with the speaker, the text and the answers, and reports the player's
// choice to the server (3093). The server starts a talk (4089) and restarts it at another step
// (4090); the own character's frame runs one step (World_RunNpcTalk). While a talk runs the
// client state bit 0x100000 is held; when it ends the runner sends 3091.
//
//   idle -> 0 (started or restarted) -> 1 -> 6 (waits for a choice) -> 8 (3093) -> 9 (waits for
//   the server) -> 0 again, or finished -> idle
//
// Main thread only; one talk at a time.

#include <cstdint>

// Ids 1000000..1000007 open their boards instead of a talk; a talk id with a record starts the
// runner with that NPC; a zero talk id with an NPC remembers the NPC; anything else idles. Also
// the reset of every scene start (0, 0).
void World_StartNpcTalk(std::int32_t npcId, std::int32_t talkId);
void World_RestartNpcTalk(std::int32_t talkId, std::int32_t value);
void World_RunNpcTalk();
std::int32_t World_GetNpcTalkObject();
std::int32_t World_GetNpcTalkValue();
// The names the server messages use.
void World_SetNpcTalk(std::int32_t npcId, std::int32_t talkId);
void World_SetNpcTalkPage(std::int32_t talkId, std::int32_t value);

// The runner's state, for dumps and tests.
struct NpcTalkRunnerView {
  std::int32_t step, talkId, npcId, speakerId, chosen, nextValue, dialogueValue;
};
NpcTalkRunnerView World_GetNpcTalkRunner();
