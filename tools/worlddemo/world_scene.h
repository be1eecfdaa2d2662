#pragma once
// A generated world scene for the demo, the benchmark and the window test: a level of 64-pixel
// tiles (written with the level writer into a directory of its own), character shapes written
// with the shape writer, the world camera over the level and standing characters bound to
// world records. Each frame culls the characters against the world camera, steps their
// animations, queues the tiles and the tinted characters and renders the draw list.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/tables/game_state.h"
#include "engine/objects/scene_object.h"

namespace worlddemo {

class WorldScene {
 public:
  // Builds the scene in `dir` (created; removed again by the destructor). Empty on success.
  std::string Build(const std::filesystem::path& dir, std::int32_t width, std::int32_t height,
                    std::int32_t characters);
  ~WorldScene();
  // Queues and renders one frame into `pixels` (pitch in bytes); the characters drawn.
  std::int32_t Frame(void* pixels, std::int32_t pitchBytes);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

 private:
  std::filesystem::path dir_;
  std::int32_t width_ = 0, height_ = 0;
  bool built_ = false;
  std::vector<std::unique_ptr<WorldCharacter>> records_;
  std::vector<SceneObject*> sprites_;
};

// The colours the scene is made of (tests look for them in a screenshot).
inline constexpr std::uint16_t kTileA = 0x2C45, kTileB = 0x3CA6, kPathA = 0x8B46;

}  // namespace worlddemo
