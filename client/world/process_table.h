#pragma once
// The client's process table: the 30 object process functions handed to the engine at start-up,
// indexed by an object's process code. Codes without a function leave their objects still.

#include "engine/objects/object_pool.h"

// The table (kObjClientProcessCodes entries), valid for the whole run.
const ObjectProcessFn* World_GetProcessTable();
