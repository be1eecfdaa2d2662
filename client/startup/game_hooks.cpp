// The rows of game_hooks.h: the shell's, the net's and the world's services that the bottom
// folders (tables, itemtext, script) call, named here where every folder may be included.

#include "client/tables/game_hooks.h"

#include "client/net/message.h"
#include "client/net/session.h"
#include "client/shell/boot.h"
#include "client/shell/history.h"
#include "client/shell/input_state.h"
#include "client/shell/md5.h"
#include "client/shell/problem_reports.h"
#include "client/shell/saved_settings.h"
#include "client/world/client_files.h"
#include "client/world/game_clock.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_objects.h"
#include "client/world/player_rules.h"
#include "client/world/player_view.h"
#include "client/world/scene_runner.h"
#include "client/world/text_helpers.h"
#include "client/world/world.h"
#include "client/world/world_services.h"

// Binds the calls that the bottom folders make upward to the functions that serve them, so that
// those folders need no header from above. A caller goes through g_GameHooks and lands directly in
// the named function; the table is const, so no row can be changed while the program runs. Only
// heldInput has code of its own: it copies the key and mouse words of g_InputState as they are at
// the moment of the call, and writes through both pointers without a test, so neither may be null.
// Rows must stay in the order in which GameHooks declares them.
const GameHooks g_GameHooks = {
    .reportProblem = &Text_ReportProblem,
    .reportProblemWithId = &Text_ReportProblemWithId,
    .errorMessage = &Text_GetErrorMessage,
    .bootScratch = &Boot_GetScratch,
    .damageNumberOption = &Cfg_GetDamageNumberOption,
    .md5Hex = &Text_Md5Hex,
    .fileSize = &Win_Util_GetFileSize,
    .resolveItemSprites = &Tbl_ResolveItemSprites,
    .setItemEffectBits = &App_SetItemEffectBitsArray,
    .heldInput =
        [](std::uint32_t* keys, std::uint32_t* mouse) {
          *keys = g_InputState.keys;
          *mouse = g_InputState.mouse;
        },
    .sendMessage = &Net_SendMessage,
    .isConnected = &Net_IsConnected,
    .playerId = &World_GetPlayerId,
    .stageCode = &World_GetStageCode,
    .inWorldScene = &World_IsInWorldScene,
    .findSoldierByObject = &World_FindSoldierByObject,
    .setGameClock = &Win_Util_SetGameClock,
    .jobName = &World_GetJobName,
    .learnedSkillLevel = &World_GetLearnedSkillLevel,
    .troopBlock = &World_GetTroopBlock,
    .soldier = &World_GetSoldier,
    .wrapText = &Win_Util_WrapText,
    .createHudObject = &Hud_CreateObject,
    .requestScene = &World_RequestScene,
};
