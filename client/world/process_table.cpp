// The client's process table (see process_table.h). Each world Part adds its own codes here.

#include "client/world/stage_layers.h"
#include "client/world/process_table.h"

#include "client/world/character_objects.h"
#include "client/world/hud_objects.h"
#include "client/world/level_pictures.h"
#include "client/world/map_objects.h"
#include "client/world/world_cursor.h"
#include "client/world/world_effects.h"
#include "engine/objects/controls.h"

namespace {

// Builds the lookup from an object's process code to the function that runs it, and hands out the
// same static array on each later call. The fill runs once, inside the initialiser of a static
// local, so the entries are in place before any caller sees the pointer.
ObjectProcessFn* Table() {
  static ObjectProcessFn table[kObjClientProcessCodes] = {};
  static const bool filled = [] {
    table[1] = &World_PointerProc;
    table[2] = &World_StagePictureProc;
    table[3] = &World_ScriptEffectProc;
    table[5] = &World_AnimatedSpriteProc;
    table[kLayerProcessCode] = &World_LayerProc;
    table[kFloorAnimationProcessCode] = &World_FloorAnimationProc;
    table[21] = &World_OwnCharacterProc;
    table[22] = &World_OtherCharacterProc;
    table[23] = &World_SimpleCharacterProc;
    table[kSceneryProcessCode] = &World_SceneryProc;
    table[kSignProcessCode] = &World_SignProc;
    table[kShopSignProcessCode] = &World_ShopSignProc;
    table[kWarGateProcessCode] = &World_WarGateProc;
    table[29] = &World_LitCharacterProc;
    table[kHudCallbackProcessCode] = &Hud_CallbackProcess;
    table[kProcScrollBar] = &Obj_ProcessScrollBar;
    table[kProcScrollThumb] = &Obj_ProcessScrollThumb;
    table[kProcScrollArrow] = &Obj_ProcessArrowButton;
    return true;
  }();
  (void)filled;
  return table;
}

}  // namespace

// Callers get a const view, so entries can change only in Table(). The array starts zeroed, so a
// code without an assignment there stays null.
const ObjectProcessFn* World_GetProcessTable() { return Table(); }
