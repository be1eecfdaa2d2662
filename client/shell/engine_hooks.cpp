/*
 * Connects the engine's callbacks to the client's functions. Three local tables, for shape
 * scripts, the world and sound, are filled field by field, and each is handed over by its own
 * setter once complete. The clipboard reader, the data path resolver and the pool-clear hook are
 * single functions and go straight to their setters.
 */
#include "client/shell/engine_hooks.h"

#include <cstdint>
#include <span>

#include "client/menu/kit/window_elements.h"
#include "client/script/script_vm.h"
#include "client/shell/boot_services.h"
#include "client/tables/client_flags.h"
#include "client/shell/main_window.h"
#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/tables/table_read.h"
#include "client/world/character_actions.h"
#include "client/world/orders.h"
#include "client/world/played_music.h"
#include "client/world/player_view.h"
#include "client/world/control_services.h"
#include "engine/image/image.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/game_hooks.h"
#include "engine/objects/pool_clear_hook.h"
#include "engine/sound/sound_hooks.h"

// World and item-description services that have no header of their own yet.
std::int32_t World_IsAttackTargetValid();
std::int32_t World_IsPointInView(std::int32_t x, std::int32_t y, std::int32_t kind);
// Keep these hand-written declarations equal to the definitions: a changed return type can still
// link, since the usual name mangling leaves it out for plain functions.
std::uint32_t State_GetStageForceColour(std::int32_t stage);

void App_InstallEngineHooks() {
  ShapeScriptHooks scripts;
  scripts.parseValue = Tbl_ParseValue;
  scripts.waveFile = Text_GetWave;
  scripts.reportProblem = Text_ReportProblemWithId;
  scripts.fileSize = Win_Util_GetFileSize;
  scripts.loadIdList = Tbl_LoadIdTextList;
  // The span only views the caller's arguments, so that storage must last until the script call
  // returns.
  scripts.callScript = [](std::uint32_t owner, const char* name, std::span<const std::int32_t> args) {
    return Script_CallFunction(owner, name, args);
  };
  scripts.resumeScript = Script_ResumeRun;
  // A new script hook must be assigned above this call, as the table is a local that ends with
  // this function.
  Shape_SetScriptHooks(scripts);

  CharacterWorldHooks world;
  world.setAction = World_SetCharacterAction;
  world.hasOrder = World_HasOrder;
  world.runAttackOrder = World_RunAttackOrder;
  world.runCastOrder = World_RunCastOrder;
  world.attackTargetValid = World_IsAttackTargetValid;
  world.playerHandle = World_GetPlayerHandle;
  world.pointInView = World_IsPointInView;
  world.lightLevel = Tbl_GetLightLevel;
  world.sampleLight = Tbl_SampleLightMap;
  world.cityColour = State_GetStageForceColour;
  Shape_SetWorldHooks(world);

  SoundHooks sound;
  sound.showMessage = Text_ShowMessageById;
  sound.musicFile = Text_GetMusic;
  sound.stageMusic = Tbl_GetStageMusic;
  sound.notePlayed = Win_Util_SetRecordFlag;
  // Both lambdas ask at the moment of the call, so a later change of focus or option counts
  // without installing again.
  sound.active = [] { return App_IsActive() != 0; };
  // Comparing with 0 lets any nonzero answer count as set, not just 1.
  sound.effectsOff = [] { return App_TestAuxFlags(kAuxNoSoundEffects) != 0; };
  Snd_SetHooks(sound);

  Obj_SetClipboardReader(Win_Util_PasteClipboard);
  Img_SetDataPathResolver(Win_Util_ResolveDataPath);
  // A window that goes with the pool ends its module state as a destroyed one does.
  Obj_SetPoolClearHook(&Menu_EndWindowsWithPool);
}
