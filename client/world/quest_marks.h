#pragma once
// The quest marks over quest givers: the appear handlers attach the quest-giver record that the
// text tables hold for a character's title to its scene object, and the character drawer asks
// what the object offers the player. Main thread only.

#include <cstdint>

struct SceneObject;

// What the text tables hold for a quest giver: two entries of a minimum level and a quest.
struct QuestGiverRecord {
  std::int32_t minLevel[2];
  std::int32_t quest[2];
};

// Keeps `record` (a QuestGiverRecord of the tables, or null to forget) as the object's extra
// record. The record is looked up by the object's handle, so a reused pool slot never sees it.
void Win_Util_AttachObjectRecord(SceneObject* object, const void* record);
// 0 without a record; otherwise the first entry whose minimum level is set and reached and
// whose quest is not done: 2 when that quest is among the active quests, else 1; 0 when no
// entry remains.
std::int32_t Win_Util_ObjectQuestState(SceneObject* object);
// Forgets every attached record (the object pool's reset).
void Win_Util_ForgetObjectRecords();
