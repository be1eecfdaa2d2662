/*
 * Connects the script VM to the game: it routes script file access to the archive layer, installs
 * the native functions, and gives scripts handles in place of pointers. Script_InitHost sets the
 * file callbacks, starts the VM and then registers the rows gathered from the native families.
 * Sound and hit handles come from two fixed tables in g_host, where a slot number finds the entry
 * and a serial shows whether the handle is still current.
 */
#include "client/script/script_host.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "client/script/native_services.h"
#include "client/script/script_blocks.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/file_layer.h"

namespace {

// The VM's file callbacks take signed counts; the file layer's take unsigned ones.
std::int32_t ReadCallback(std::int32_t handle, void* buffer, std::int32_t count) {
  // Refused here because the cast below would turn -1 into a request for 4294967295 bytes.
  if (count < 0) return -1;
  return Pak_ReadFile(handle, buffer, static_cast<std::uint32_t>(count));
}
std::int32_t SeekCallback(std::int32_t handle, std::int32_t offset, std::int32_t origin) {
  return static_cast<std::int32_t>(Pak_SeekFile(handle, offset, origin));
}
void CloseCallback(std::int32_t handle) { Pak_CloseFile(handle); }

struct SoundSlot {
  void* sound = nullptr;
  std::uint16_t serial = 0;
};
// Besides the pointer, a slot keeps the owner and x range the rectangle had when the handle was
// made; Native_HitFromHandle compares them to notice that the entry has been reused.
struct HitSlot {
  HitRect* hit = nullptr;
  SceneObject* owner = nullptr;
  std::int32_t x1 = 0, x2 = 0;
  std::uint16_t serial = 0;
};
// Slots are taken in rotation, so a handle lasts until 256 newer ones of its kind have been made.
constexpr std::uint32_t kHandleSlots = 256;

struct HostState {
  std::int32_t magicEffects = 0;
  std::array<SoundSlot, kHandleSlots> sounds{};
  std::uint32_t nextSound = 0;
  std::uint16_t soundSerial = 0;
  std::array<HitSlot, kHandleSlots> hits{};
  std::uint32_t nextHit = 0;
  std::uint16_t hitSerial = 0;
};
HostState g_host;
char g_sharedText[kNativeTextBufferBytes];

// A local static is built on first use, so the list exists whichever code asks for it first.
std::vector<NativeRow>& Rows() {
  static std::vector<NativeRow> rows;
  return rows;
}

std::uint16_t NextSerial(std::uint16_t& serial) {
  // Zero is skipped on wrap, 0xFFFF being followed by 1, because an empty slot has serial 0 and
  // must not match a live handle.
  if (++serial == 0) serial = 1;
  return serial;
}

}  // namespace

// ---- boot ----

void Script_InitHost() {
  Script_SetFileOpen(Script_OpenFileCallback);
  Script_SetFileRead(ReadCallback);
  Script_SetFileSeek(SeekCallback);
  Script_SetFileClose(CloseCallback);
  Script_InitVM();
  Native_RegisterAll();
  Assist_Init();
}

std::int32_t Script_OpenFileCallback(const char* name, std::int32_t mode) {
  // The path test comes before any opening, and it also rules out null and empty names, so name[0]
  // and name[1] below can be read.
  if (!Native_IsSafeScriptPath(name)) return -1;
  const bool archived = (name[0] == '@' || name[0] == '#') && name[1] == ':';
  // Names with an archive prefix go on unchanged; others are first resolved to a data path.
  return Pak_OpenFile(archived ? name : Win_Util_ResolveDataPath(name), mode);
}

std::span<const NativeRow> Native_GetRegisteredRows() {
  std::vector<NativeRow>& rows = Rows();
  // Gathered once. Later calls leave the vector alone, so spans handed out earlier stay valid.
  if (rows.empty()) {
    for (auto family : {Native_MotionRows, Native_ObjectRows, Native_DrawRows, Native_StateRows,
                        Native_CharacterRows, Native_MessageRows}) {
      for (const NativeRow& r : family()) rows.push_back(r);
    }
  }
  return rows;
}

void Native_RegisterAll() {
  // Cleared first, so a second registration starts from an empty table.
  Script_ClearNatives();
  for (const NativeRow& r : Native_GetRegisteredRows()) Script_SetNative(r.number, r.function);
}

std::int32_t Native_LoadScriptFile(const char* name) { return Script_LoadFileAnySlot(name); }
void Native_UnloadScriptFile(std::int32_t slot) { Script_UnloadFile(slot); }
void Native_SaveScriptState(ScriptSaveCallback callback, void* user) { Script_SaveState(callback, user); }
bool Native_RestoreScriptState(const std::uint8_t* block, std::size_t size) {
  return Script_RestoreState(block, size);
}

// ---- objects ----

SceneObject* Native_HandleObject(ObjectHandle handle) { return handle ? Obj_FromHandle(handle) : nullptr; }

SceneObject* Native_GetCharacterObject(ObjectHandle handle) {
  SceneObject* o = Native_HandleObject(handle);
  if (!o) return nullptr;
  // Only the low 16 bits hold the code compared here: 0x00050016 gives 22 and is accepted, while
  // 0x00050018 gives 24 and is refused.
  const std::int32_t code = o->processCode & 0xFFFF;
  return (code >= 21 && code <= 23) ? o : nullptr;
}

ObjectHandle Native_ObjectHandle(const SceneObject* object) { return object ? Obj_GetHandle(object) : 0; }

// ---- paths ----

bool Native_IsSafeScriptPath(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const char* p = name;
  if ((p[0] == '@' || p[0] == '#') && p[1] == ':') {
    p += 2;
    while (*p == '\\' || *p == '/') ++p;  // "@:\" is the archives' root
  } else {
    // Without an archive prefix the name must be relative: a leading slash, "~" or a drive letter
    // such as "C:" would lead away from the data directory.
    if (p[0] == '\\' || p[0] == '/' || p[0] == '~') return false;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') return false;
  }
  // No part of the path may be "..".
  const char* part = p;
  // Checks each part between slashes of either kind. The terminator counts as an end too, so a
  // final ".." is caught: "a/../b" and "a/.." are refused, while "a..b" and "..." pass.
  for (const char* q = p;; ++q) {
    if (*q == '\\' || *q == '/' || *q == '\0') {
      if (q - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*q == '\0') break;
      part = q + 1;
    }
  }
  return true;
}

// ---- magic effects ----

void Native_CountMagicEffect() { ++g_host.magicEffects; }
std::int32_t Native_GetMagicEffectCount() { return g_host.magicEffects; }
void Native_EndMagicEffect() {
  // Stops at zero, so an extra end call after a reset cannot make the count negative.
  if (g_host.magicEffects > 0) --g_host.magicEffects;
}
void Native_ResetMagicEffects() { g_host.magicEffects = 0; }

// There is one buffer for the whole program, so a text written here lasts only until the next
// writer.
char* Native_SharedTextBuffer() { return g_sharedText; }

// ---- handles ----

std::uint32_t Native_SoundHandle(void* sound) {
  if (!sound) return 0;
  const std::uint32_t slot = g_host.nextSound++ % kHandleSlots;
  g_host.sounds[slot] = {sound, NextSerial(g_host.soundSerial)};
  // The low half is the slot plus 1 and the high half the serial. The first sound gets 0x00010001;
  // the 257th takes slot 0 again with serial 257 and gets 0x01010001, so the first handle no
  // longer matches.
  return (slot + 1) | (static_cast<std::uint32_t>(g_host.sounds[slot].serial) << 16);
}

void* Native_SoundFromHandle(std::uint32_t handle) {
  // A low half of 0 wraps to 0xFFFFFFFF and fails the range test, which covers handle 0 as well.
  const std::uint32_t slot = (handle & 0xFFFF) - 1;
  if (slot >= kHandleSlots) return nullptr;
  const SoundSlot& s = g_host.sounds[slot];
  return s.serial == (handle >> 16) ? s.sound : nullptr;
}

std::uint32_t Native_HitHandle(HitRect* hit) {
  // yPart must be present because the owner is read through it below.
  if (!hit || !hit->yPart) return 0;
  const std::uint32_t slot = g_host.nextHit++ % kHandleSlots;
  g_host.hits[slot] = {hit, hit->yPart->owner, hit->x1, hit->x2, NextSerial(g_host.hitSerial)};
  return (slot + 1) | (static_cast<std::uint32_t>(g_host.hits[slot].serial) << 16);
}

// The entry must still hold what it held when the handle was made: the frame's list is
// rebuilt every frame, so an old handle is refused rather than followed.
HitRect* Native_HitFromHandle(std::uint32_t handle) {
  const std::uint32_t slot = (handle & 0xFFFF) - 1;
  if (slot >= kHandleSlots) return nullptr;
  const HitSlot& h = g_host.hits[slot];
  if (!h.hit || h.serial != (handle >> 16)) return nullptr;
  // The count is tested first, so with an empty list the stored pointer is not followed.
  if (Obj_GetHitRectCount() == 0 || !h.hit->yPart || h.hit->yPart->owner != h.owner || h.hit->x1 != h.x1 ||
      h.hit->x2 != h.x2) {
    return nullptr;
  }
  return h.hit;
}

void Native_ForgetHit(std::uint32_t handle) {
  const std::uint32_t slot = (handle & 0xFFFF) - 1;
  // The serial must match, so forgetting an old handle leaves alone a newer hit that has taken its
  // slot.
  if (slot < kHandleSlots && g_host.hits[slot].serial == (handle >> 16)) g_host.hits[slot] = HitSlot{};
}

void Native_FreeAllPairs();

// Empties both tables but lets the slot and serial counters run on, so the next handles don't
// repeat the ones just dropped.
void Native_ResetHostHandles() {
  g_host.sounds.fill(SoundSlot{});
  g_host.hits.fill(HitSlot{});
  Native_FreeAllPairs();
}

// ---- blocks ----

std::uint8_t* Native_BlockAt(std::uint32_t base, std::int64_t offset, std::uint32_t count) {
  // The offset may be negative, so the sum is signed and 64 bits wide: base 0x00020010 with offset
  // -0x10 reaches 0x00020000, and -0x11 is refused. Without the range test, the sum could run into
  // the block number and reach another block.
  const std::int64_t at = static_cast<std::int64_t>(base & 0xFFFF) + offset;
  if (at < 0 || at > 0xFFFF) return nullptr;
  return Script_BlockBytes((base & 0xFFFF0000u) | static_cast<std::uint32_t>(at), count);
}
