// Least form of the script host's set-up, until the script host lands: script files are read
// through the engine file layer (loose files before archived ones) and the VM is reset; no
// natives are registered yet. Weak, so the real definition replaces it.

#include "client/script/script_vm.h"
#include "client/shell/boot_services.h"
#include "engine/resource/file_layer.h"

namespace {

std::int32_t OpenScript(const char* name, std::int32_t mode) {
  return Pak_OpenFile(Win_Util_ResolveDataPath(name), mode);
}
std::int32_t ReadScript(std::int32_t handle, void* buffer, std::int32_t count) {
  return count < 0 ? -1 : Pak_ReadFile(handle, buffer, static_cast<std::uint32_t>(count));
}
std::int32_t SeekScript(std::int32_t handle, std::int32_t offset, std::int32_t origin) {
  return static_cast<std::int32_t>(Pak_SeekFile(handle, offset, origin));
}
void CloseScript(std::int32_t handle) { Pak_CloseFile(handle); }

}  // namespace

__attribute__((weak)) void Script_InitHost() {
  Script_SetFileOpen(OpenScript);
  Script_SetFileRead(ReadScript);
  Script_SetFileSeek(SeekScript);
  Script_SetFileClose(CloseScript);
  Script_InitVM();
}
