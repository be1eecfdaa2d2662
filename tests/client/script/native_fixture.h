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
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/world/player_view.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/character_sprites.h"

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
    World_ResetPlayerViewForTest();
    Tbl_ClearCharacterTable();
    // The sprites read and update the world's record layout.
    CharacterSpriteAccess access;
    access.read = ReadRecord;
    access.writeAction = WriteAction;
    Shape_SetCharacterAccess(access);
  }
  void TearDown() override {
    Shape_SetCharacterAccess(CharacterSpriteAccess{});
    Native_ResetHostHandles();
    Script_ShutdownVM();
    Script_ClearNatives();
    Script_ResetFileCallbacks();
    Obj_FreePool();
    World_ResetPlayerViewForTest();
    Tbl_ClearCharacterTable();
  }
  static void ReadRecord(const WorldCharacter* r, SpriteCharacter* out) {
    *out = SpriteCharacter{};
    if (!r) return;
    out->flags = r->stateFlags;
    out->kind = r->kind;
    out->sex = r->sex;
    out->direction = r->facing;
    out->action = r->action;
    out->id = r->id;
    out->characterCode = r->bodyCode;
    out->officerCode = r->officerCode;
    out->typeCode = r->scaleCode;
    out->mountItem = r->mountItem;
  }
  static void WriteAction(WorldCharacter* r, std::int32_t action, std::int32_t direction) {
    r->action = static_cast<std::uint8_t>(action);
    r->facing = static_cast<std::uint8_t>(direction);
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
    Shape_AttachOwner(o, record);
    return o;
  }
};

}  // namespace nativetest
