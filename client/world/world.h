#pragma once
// World scene services used by the client shell.

#include <cstdint>

// SET.INI's "setting" block as start-up reads it.
struct ClientSettings {
  std::uint32_t present;     // 1 Use_Full_Screen, 4 Use_Sfx, 8 Use_DirectMedia,
                             // 0x10 Use_Memory_Size, 0x20 Direct_Input (non-zero)
  std::int32_t fullScreen;   // default 1
  std::int32_t second;       // default 1; start-up does not read it
  std::int32_t sound;        // default 1
  std::int32_t directMedia;  // default 1
  std::int32_t memorySize;   // default 0
  std::int32_t screenSize;   // Screen_Size, default 0
};

namespace set_ini {
inline constexpr std::uint32_t kFullScreen = 0x1;
inline constexpr std::uint32_t kSfx = 0x4;
inline constexpr std::uint32_t kDirectMedia = 0x8;
inline constexpr std::uint32_t kMemorySize = 0x10;
inline constexpr std::uint32_t kDirectInput = 0x20;
}  // namespace set_ini

// The scene runner's scene numbers (0 start and login, 1-949 maps, 950-999 special scenes).
struct SceneState {
  std::int32_t currentScene;
  std::int32_t previousScene;
  std::int32_t requestedScene;
  std::int32_t currentLevel;
  std::int32_t previousLevel;
  std::int32_t requestedLevel;
};
// The one scene record (the scene being entered is current while the session resets run).
SceneState& World_GetSceneState();

// Reads block "setting" of SET.INI in the start directory. Never null.
ClientSettings* World_ReadSetIni();
// Requests a change to the scene; non-zero (refused) while a change or quit is pending.
std::int32_t World_RequestScene(std::int32_t scene, std::int32_t entry);
// Runs one scene until a scene change or quit is requested.
void World_RunScene();
