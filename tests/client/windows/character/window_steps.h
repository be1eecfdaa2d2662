#pragma once
// How the character window tests drive a menu window as the player does: start from an empty
// world with the HUD pool, open a window and let it build, or press one of its buttons and let
// the window act on it.

#include <cstdint>

#include <gtest/gtest.h>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/game_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/scene_object.h"
#include "tests/support/hud_pool.h"

namespace windowsteps {

// A fresh object pool with the HUD pool, an empty menu registry and game state, and the players'
// table cleared. False when the HUD pool could not start.
inline bool StartWindowWorld() {
  Obj_FreePool();
  if (!qvtest::StartHudPool(2048)) return false;
  Menu_Init();
  State_FreeAllForTest();
  Tbl_LoadPlayersTable(nullptr);
  return true;
}

inline SceneObject* Open(std::int32_t menu, std::intptr_t argument = 0) {
  Menu_Open(menu, reinterpret_cast<void*>(argument));
  qvtest::HudFrames(3);
  return Menu_Get(menu);
}

inline void Press(std::int32_t menu, std::int32_t id) {
  SceneObject* w = Menu_Get(menu);
  ASSERT_NE(w, nullptr) << menu;
  Obj_SetActive(w, 0);
  ElementView(w).pressed() = id;
  qvtest::HudFrames(2);
}

}  // namespace windowsteps
