#pragma once
// The assistant's buffs and status remedies: which item or magic helps against which effect
// comes from data\ai_status_item.txt (read once, on the first remedy attempt); which of them the
// player wants used comes from the settings' buff lists. Native 515 drives it: every 120th call
// runs one buff pass over the player, the soldiers and the party. Main thread only.
//
//   ATK=i5001,x7,m12   -> ATK's remedies: item 5001, magic 12 (x7 leaves no entry)
//   ~POI=i1003         -> the poison cure: item 1003

#include <cstdint>
#include <string_view>

#include "client/assistant/settings.h"
#include "engine/objects/object_pool.h"

inline constexpr std::int32_t kAssistBuffKinds = 15;
inline constexpr std::int32_t kAssistHarmKinds = 19;
inline constexpr std::int32_t kAssistRemedyEntries = 17;
inline constexpr std::int32_t kAssistRemedyRange = 800;  // pixels: farther targets are not treated

// One remedy: kind 1 item, 2 magic, 0 empty.
struct AssistRemedy {
  std::int32_t kind = 0;
  std::int32_t code = 0;
};
struct AssistStatusKind {
  AssistRemedy entries[kAssistRemedyEntries];
};
struct AssistStatusTable {
  AssistStatusKind buffs[kAssistBuffKinds];
  AssistStatusKind harms[kAssistHarmKinds];
  bool loaded = false;
};

// The one table (never null).
AssistStatusTable& Assist_StatusTable();
// Reads data\ai_status_item.txt into the table once per process (a missing file leaves it empty).
void Assist_LoadStatusTable();
// Parses a file's text into the table (what the load does with the file; the fuzz target's entry).
void Assist_ParseStatusText(std::string_view text);
// Forgets the table so the next remedy attempt reads the file again (test set-up only).
void Assist_ForgetStatusTable();

// The key index of a buff (harm false) or harmful kind (harm true) and its flag bit and word
// (0: the character's flags word, 1: its second flags word); -1 for an unknown key.
std::int32_t Assist_StatusKeyIndex(std::string_view key, bool harm);
std::uint32_t Assist_StatusBit(std::int32_t index, bool harm, std::int32_t* word);

// Native 515: the soldier restores, and every 120th call one buff pass (1), else 0.
std::int32_t Assist_BuffTick();
// Uses the slot on the target when it raises a missing buff or cures a kind the target carries.
std::int32_t Assist_TryStatusRemedy(AssistSlot slot, ObjectHandle target);
// Kind 1: the item on the target's character when carried; kind 2: the magic when it can be cast.
// x and y 0 mean the target's position.
std::int32_t Assist_UseEntryOn(std::int32_t kind, std::int32_t code, ObjectHandle target, std::int32_t x,
                               std::int32_t y);
std::int32_t Assist_SelfBuffStep();
std::int32_t Assist_SoldierBuffStep();
std::int32_t Assist_PartyBuffStep();
// The party members' soldiers in view (their legion name names a party member): the first
// soldier-buff entry used on one of them ends the step with 1.
std::int32_t Assist_PartySoldierBuffStep();
std::int32_t Assist_SoldierSummonStep(AssistSlot slot, std::int32_t count);
std::int32_t Assist_PartyKindMatches(std::int32_t kind);
// The flags words the remedies read: the record's flags word and the server's second word.
std::uint32_t Assist_GetCharacterFlags(ObjectHandle handle);
std::uint32_t Assist_GetCharacterFlags2(ObjectHandle handle);
