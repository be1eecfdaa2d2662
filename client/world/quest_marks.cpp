// Quest marks (see quest_marks.h).

#include "client/world/quest_marks.h"

#include <unordered_map>

#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/game_state_access.h"
#include "engine/objects/object_pool.h"

namespace {

constexpr std::int32_t kActiveQuests = 20;
constexpr std::size_t kPruneAt = 4096;

std::unordered_map<ObjectHandle, const QuestGiverRecord*>& Records() {
  static std::unordered_map<ObjectHandle, const QuestGiverRecord*> records;
  return records;
}

}  // namespace

void Win_Util_AttachObjectRecord(SceneObject* object, const void* record) {
  const ObjectHandle h = Obj_GetHandle(object);
  // Handle 0 is never stored as a key, so an object without a handle later reads as having no
  // record.
  if (h == 0) return;
  auto& records = Records();
  // Entries of objects that are gone are dropped now and then, so the map stays the size of
  // the pool's living objects.
  if (records.size() >= kPruneAt) std::erase_if(records, [](const auto& e) { return Obj_FromHandle(e.first) == nullptr; });
  // Only the pointer is kept, so the record must outlive its entry; attaching again replaces the
  // earlier record.
  if (record == nullptr)
    records.erase(h);
  else
    records[h] = static_cast<const QuestGiverRecord*>(record);
}

std::int32_t Win_Util_ObjectQuestState(SceneObject* object) {
  const auto it = Records().find(Obj_GetHandle(object));
  if (it == Records().end() || it->second == nullptr) return 0;
  const QuestGiverRecord& r = *it->second;
  const GameState* gs = State_GetGameState();
  // Without a game state the level is 0, which reaches no positive minimum.
  const std::int32_t level = gs != nullptr ? gs->own.level : 0;
  // The first entry to pass both tests decides. With minimums 10 and 30 at level 20, a done first
  // quest leaves the second out of reach, so the result is 0.
  for (std::int32_t e = 0; e < 2; ++e) {
    if (r.minLevel[e] == 0 || r.minLevel[e] > level) continue;
    if (World_GetQuestState(r.quest[e]) != 0) continue;  // done (or out of the table)
    for (std::int32_t s = 0; s < kActiveQuests; ++s) {
      const std::int32_t id = World_GetActiveQuestId(s);
      // An id of 0 ends the scan, so active quests must fill the slots from 0 without gaps; one
      // behind a gap would give 1 instead of 2.
      if (id == 0) break;
      if (id == r.quest[e]) return 2;
    }
    return 1;
  }
  return 0;
}

void Win_Util_ForgetObjectRecords() { Records().clear(); }
