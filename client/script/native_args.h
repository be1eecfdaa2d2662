#pragma once
// What the native functions of every group do with their arguments and results alike: an
// argument read as an object handle, and the answer "is this object still there".

#include "client/script/script_host.h"
#include "client/script/script_vm.h"

// Argument i as an object handle, resolved; null for a handle no longer in use.
inline SceneObject* NativeObjectArg(const NativeArgs& a, int i) { return Native_HandleObject(a.Word(i)); }
// 1 while the object exists, 0 after it is gone.
inline NativeResult NativeObjectAlive(const SceneObject* o) { return NativeResult::Int(o ? 1 : 0); }
