// Calls the client's natives with hostile arguments, as a server-sent script could: each
// record of the input is a native number, an argument count, twelve argument words and one
// short text. Object handles, host addresses, sound and hit handles, indexes, paths and
// formats all come from the input; none may crash the client or reach memory it did not hand
// out.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "engine/draw/draw.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

void Quiet(const char*) {}

bool Skipped(std::int32_t number) {
  // A message box waits for the player, a scene change and music touch state outside the
  // host; everything else runs.
  return number == 154 || number == 249 || number == 210 || number == 211;
}

struct Setup {
  Setup() {
    Script_SetLogSink(Quiet);
    Obj_InitPool(256, nullptr, 0);
    for (std::int32_t def : {0, 1, 102}) {
      SceneObject* d = Obj_NewDefinition(def, 0);
      d->processCode = def == 1 ? 21 : 0;
      d->shapeId = -1;
    }
    Obj_CommitBaseDefinitions();
    Obj_InitHitRects(256);
    Gfx_InitDrawList(0, 1 << 20);
    Gfx_SetDrawListScreenSize(640, 480);
    Script_InitHost();
  }
};

constexpr std::size_t kRecord = 2 + 1 + 12 * 4 + 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  const std::span<const NativeRow> rows = Native_GetRegisteredRows();
  // A few live objects for the handles to hit.
  for (int i = 0; i < 4; ++i) Obj_Create(i * 10, i * 10, i % 2, 0);
  Gfx_ResetDrawList();
  for (std::size_t at = 0; at + kRecord <= size && at < 64 * kRecord; at += kRecord) {
    const std::uint8_t* r = data + at;
    const std::int32_t number = rows[(r[0] | r[1] << 8) % rows.size()].number;
    if (Skipped(number)) continue;
    NativeArgs a;
    a.count = r[2] % (kScriptMaxNativeArgs + 1);
    char text[17];
    std::memcpy(text, r + 3 + 48, 16);
    text[16] = '\0';
    for (int i = 0; i < kScriptMaxNativeArgs; ++i) {
      std::uint32_t w;
      std::memcpy(&w, r + 3 + 4 * i, 4);
      // Small words often become handles of live objects, so the object paths are reached.
      if ((w >> 28) == 0xA) w = Obj_GetHandle(Obj_GetSlot(static_cast<std::int32_t>(w & 7)));
      a.arg[i].value = w;
      a.arg[i].text = (w & 3) == 3 ? text : nullptr;
    }
    const NativeResult res = Script_GetNative(number)(a);
    if (res.text) (void)std::strlen(res.text);
  }
  Obj_ClearHitRects();
  Obj_ResetPool();
  Native_ResetHostHandles();
  return 0;
}
