#pragma once
// The player's item, equipment and army rules: which equipment kind an item goes to, whether
// the player may wear it (with the system line to show when not), what the bag holds, soldier
// costs and the leadership the soldiers need, the toggle skills, stalls, job names, force and
// home-city tests, founding an army, the item action request 3190, the music of NPC services,
// and the small HUD helpers that need no drawing. They read the game state through
// game_state_access.h and the item, magic, character and stage tables. Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"
#include "engine/objects/scene_object.h"

struct JobUpRecord;

// ---- forces, cities and stages ----
std::uint8_t* World_GetPlayerCity();
std::int32_t World_IsHomeCityArmy();
std::int32_t World_IsHomeCityForceLeader();
std::int32_t World_IsForceLeader();
const char* World_GetForceName(std::int32_t force);
const char* World_GetPlayerForceName();
// The colour word of the player's force flag (the force's country colour).
std::uint32_t World_GetPlayerFlagColour();
// Texts 20793..20795 for forces 1..3, 20795 + music kind for a player force; null otherwise.
const char* World_GetForceTitle(std::int32_t force);
const char* World_GetForceCapitalName(std::int32_t force);
std::int32_t World_IsForceMember(std::int32_t force);
// The stage's name text; "" for 0 or an unknown stage.
const char* World_GetStageName(std::int32_t stage);

// ---- bag classes and soldiers ----
std::int32_t World_CountBagClassItemsAny();
std::int32_t World_CountBagClassItems();
std::int32_t World_CountBagClassItemsInUse();
// The `cnpc_cell` of each soldier with a scene object (1 without a character record), summed.
std::int32_t World_SumSoldierCost();
std::int32_t World_JobSoldierCapacity(std::int32_t job);
std::int32_t World_GetSoldierCapacity();

// ---- equipment ----
// The equipment kind an item goes to; -1 for none.
std::int32_t World_GetItemEquipKind(std::int32_t code);
std::int32_t World_JobMask(std::int32_t job);
// 1 when the player meets the item's requirements; with `show`, the failed rule's system line.
std::int32_t World_CheckEquipRequirements(std::int32_t code, const CarriedItem* instance, std::int32_t show);
std::int32_t World_CheckEquipToKind(const CarriedItem* instance, std::int32_t kind, std::int32_t show);
std::int32_t World_CanEquipItem(std::int32_t code);
// The state of a toggle skill (0 or 1); -1 for a skill that is no toggle.
std::int32_t World_GetSkillToggle(std::int32_t skill);

// ---- stalls, distance, jobs, services ----
std::int32_t World_GetStallSlotCount();
std::int32_t World_CanOpenStall();
std::int32_t World_IsStallPermitExpired();
std::int32_t World_IsWithinDistance(std::int32_t x, std::int32_t y, std::int32_t distance);
std::int32_t World_GetJobTextId(std::int32_t job, std::int32_t variant);
// "" for a job without a name.
const char* World_GetJobName(std::int32_t job, std::int32_t variant);
std::int32_t World_GetServiceMusic(std::int32_t type);
// The first soldier job-up record 1..500 whose second field (`dov_type`) is the value; null
// when none.
const JobUpRecord* World_FindJobUpByValue(std::int32_t value);
// How many of a mission's steps 1..32 have a text: a text id that is set and names a
// non-empty text. 0 for an unknown mission.
std::int32_t World_CountMissionStepTexts(std::int32_t mission);
// 5 when the player may found an army, else the reason 0..4 (with `show`, its system line).
std::int32_t World_CheckCanFoundArmy(std::int32_t show);
// Sends 3190 (26 bytes) for a bag slot; 0 when the slot does not exist.
std::int32_t World_SendItemAction(std::int32_t action, std::int32_t bagSlot, std::int32_t value1, std::int32_t value2,
                                  std::int32_t value3);

// ---- HUD helpers ----
// Keeps a window object reachable on the screen.
void Hud_ClampWindowPos(SceneObject* window);
// The bytes of the text that fit `characters` cells of font class 0, 1 or 2 (10, 8 or 6 px).
std::int32_t Hud_FitTextLength(const char* text, std::int32_t fontClass, std::int32_t characters);
// Closes the feature windows in their fixed order and brings the stage's music back.
void Hud_CloseFeatureWindows();
// Clears what a character entering the world must not inherit from the last one.
void World_ResetBeforeEnter();
