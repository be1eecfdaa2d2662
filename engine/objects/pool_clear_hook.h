#pragma once
// The object pool's clear hook: called once at the start of every reset and free of a started
// pool (`Obj_ResetPool`, `Obj_FreePool`), while its objects are all still there. The client
// installs it at start-up (App_InstallEngineHooks) to end the module state of the windows the
// clear takes (their destroy steps), so a window ends the same way whether it is destroyed or
// goes with the pool. Null (the start) calls nothing; a clear the hook starts itself calls no
// hook again. Main thread only.

using ObjPoolClearHook = void (*)();
void Obj_SetPoolClearHook(ObjPoolClearHook hook);
