#pragma once
// How the character window tests drive a menu window as the player does: open it and let it
// build, or press one of its buttons and let the window act on it.

#include <cstdint>

#include <gtest/gtest.h>

#include "client/menu/menu_registry.h"
#include "client/menu/window_elements.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "tests/support/hud_pool.h"

namespace windowsteps {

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
