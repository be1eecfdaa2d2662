#pragma once
// Fixture of the native tests: a small object pool with plain, character and script-object
// templates, the host registered into a fresh VM, and calls of a native by number.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "client/script/script_host.h"
#include "client/script/script_internal.h"
#include "client/script/script_vm.h"
#include "client/tables/records_standin.h"
#include "client/tables/world_character_standin.h"
#include "client/world/player_view_standin.h"
#include "client/world/script_services_standin.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/shape_script_standin.h"

namespace nativetest {

// One native argument: a number, or a text.
struct Arg {
  template <typename T>
    requires std::is_integral_v<T>
  Arg(T v) : word(static_cast<std::uint32_t>(v)) {}  // NOLINT: numbers read naturally
  Arg(const char* t) : text(t) {}                               // NOLINT
  std::uint32_t word = 0;
  const char* text = nullptr;
};

inline NativeResult Call(std::int32_t number, std::initializer_list<Arg> args = {}) {
  NativeArgs a;
  for (const Arg& x : args) {
    a.arg[a.count].value = x.word;
    a.arg[a.count].text = x.text;
    ++a.count;
  }
  return Script_GetNative(number)(a);
}
inline std::int32_t Int(std::int32_t number, std::initializer_list<Arg> args = {}) {
  return static_cast<std::int32_t>(Call(number, args).word);
}
inline std::string Text(std::int32_t number, std::initializer_list<Arg> args = {}) {
  const char* t = Call(number, args).text;
  return t ? t : "";
}

enum Def : std::int32_t { kPlain = 1, kCharacter = 2, kScriptObject = 102 };

class NativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    Define(kPlain, 0);
    Define(kCharacter, 21);
    Define(kScriptObject, 0);
    Obj_CommitBaseDefinitions();
    Script_ResetFileCallbacks();
    Script_InitHost();
    Native_ResetHostHandles();
    Native_ResetMagicEffects();
    World_StandinReset();
    World_StandinResetScriptServices();
    Tbl_StandinClearRecords();
  }
  void TearDown() override {
    Native_ResetHostHandles();
    Script_ShutdownVM();
    Script_ClearNatives();
    Script_ResetFileCallbacks();
    Obj_FreePool();
    World_StandinReset();
    World_StandinResetScriptServices();
    Tbl_StandinClearRecords();
  }
  static void Define(std::int32_t n, std::int32_t processCode) {
    SceneObject* d = Obj_NewDefinition(n, 0);
    d->plane = 5;
    d->processCode = processCode;
    d->shapeId = -1;
  }
  static SceneObject* Make(std::int32_t def = kPlain) { return Obj_Create(10, 20, def, 0); }
  static ObjectHandle HandleOf(const SceneObject* o) { return Obj_GetHandle(o); }
  // A handle whose object is gone (its slot may already hold another object).
  static ObjectHandle Stale() {
    SceneObject* o = Make();
    const ObjectHandle h = Obj_GetHandle(o);
    Obj_Destroy(o);
    Make();  // reuses the slot with a new serial
    return h;
  }
  // A character sprite carrying `record`.
  static SceneObject* MakeCharacter(WorldCharacter* record) {
    SceneObject* o = Make(kCharacter);
    Shape_StandinAttachOwner(o, record);
    return o;
  }
};

}  // namespace nativetest
