// The weather effect: snow, rain, petals or maple leaves falling over a 2048-pixel square
// around the camera, drawn by one scene object after the draw list.

#include <cstring>
#include <memory>
#include <vector>

#include "client/tables/client_utils.h"
#include "client/world/hud_objects.h"
#include "client/world/player_view.h"
#include "client/world/world_camera.h"
#include "engine/draw/ground_projection.h"
#include "engine/objects/motion.h"
#include "engine/resource/level_files.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"


namespace {

// Keeps one weather effect in a single shared record and draws it through one scene object.
// App_StartWeather sets the kind and the chance of showing, creates the object and fills an n by n
// grid of particles. App_WeatherProc then runs the effect: its ordinary calls count down to the
// next visibility draw, and its calls with flags -1 move and draw the particles. A particle cycles
// through waiting (0), falling (1) and, except for rain, fading on the ground (2).
constexpr std::int32_t kWeatherPlane = 380;
constexpr std::uint32_t kFadingIn = 0x20000000u;

struct Weather {
  std::int32_t kind = 0;
  std::int32_t spread = 0;
  std::int32_t visibility = 0;
  std::int32_t hidden = 0;
  std::int32_t timer = 0;
  std::int32_t n = 0;
  std::vector<WeatherParticle> particles;
  SceneObject* object = nullptr;
};

Weather& Wx() {
  static Weather w;
  return w;
}

// Both ends are included: the bound is passed as high + 1, so Rand(0, 3) can give 3.
std::int32_t Rand(std::int32_t low, std::int32_t high) { return App_RandomRange(low, high + 1); }

// Starts a new fall at a random offset of up to spread around the particle's own cell. It leaves
// state, shape and frame counters alone, so callers set those. The hidden flag is copied here and
// not read live: after a visibility draw, particles already falling keep their old flag until they
// restart, and the weather comes and goes gradually.
void InitParticle(WeatherParticle& p) {
  const Weather& w = Wx();
  std::int32_t horizontal = 0, vertical = 0, speed = 0;
  switch (w.kind) {
    case kWeatherSnow:
      horizontal = Rand(0, 255);
      vertical = Rand(176, 208);
      speed = App_RandomTwoHalves(0xC000, 0x12000);
      p.drawFlags = 0x2C000000u;
      break;
    case kWeatherRain:
      horizontal = 0;
      vertical = Rand(200, 208);
      speed = App_RandomTwoHalves(0xA0000, 0x130000);
      p.drawFlags = 0x2C000000u;
      break;
    default:
      horizontal = Rand(0, 255);
      vertical = Rand(168, 216);
      speed = App_RandomTwoHalves(0x1C000, 0x30000);
      // Without the kFadingIn bit, brightness stays 0 for the whole fall; the snow and rain flags
      // contain that bit.
      p.drawFlags = 0x8000000u;
      break;
  }
  Obj_VelocityFromAngles(horizontal, speed, vertical, &p.velocity);
  p.x = p.cellX + App_RandomRange(-w.spread, w.spread + 1);
  p.y = p.cellY + App_RandomRange(-w.spread, w.spread + 1);
  p.height = 500;
  p.brightness = 0;
  p.hidden = w.hidden;
}

// Keeps a particle within 1024 pixels of the camera on each axis.
void WrapParticle(WeatherParticle& p) {
  const std::int32_t cx = Win_View_GetCameraX(), cy = Win_View_GetCameraY();
  // One shift per call. With the camera at 5000, a particle at 3900 is left of 3976 and moves to
  // 5948. A gap wider than one shift is closed over the following steps.
  if (p.x < cx - 1024) p.x += 2048;
  else if (p.x > cx + 1024) p.x -= 2048;
  if (p.y < cy - 1024) p.y += 2048;
  else if (p.y > cy + 1024) p.y -= 2048;
}

void AnimateParticle(WeatherParticle& p) {
  if (p.frameCount <= 1) return;
  // The counter is tested after it is lowered, so a reload of 7 changes the frame on every 8th
  // call. With 10 frames the shape runs from firstShape to firstShape + 9 and then starts again.
  if (--p.delayCounter < 0) {
    p.delayCounter = p.delayReload;
    ++p.shape;
    if (--p.framesLeft <= 0) {
      p.shape = p.firstShape;
      p.framesLeft = p.frameCount;
    }
  }
}

void DrawParticle(WeatherParticle& p) {
  if (p.hidden) return;
  std::int32_t point[2];
  const std::int32_t scale = App_ProjectWeatherParticle(p, point);
  if (scale == 0) return;
  Gfx_DrawShapeClipped(p.drawFlags, point[0], point[1], p.shape, World_PlaneOfY(p.y),
                       static_cast<std::uint32_t>(p.brightness), scale, scale, 0, 0, 0x7FFF,
                       0x7FFF);
  // Frames advance only for particles really drawn. Petals are left out, so each keeps the frame
  // that the start-up shuffle gave it.
  if (Wx().kind != kWeatherPetals) AnimateParticle(p);
}

}  // namespace

std::int32_t App_ProjectWeatherParticle(const WeatherParticle& p, std::int32_t point[2]) {
  // The particles fall through the world camera's view, like everything standing on the ground.
  const ViewRecord* view = Win_View_GetRecord();
  const std::int32_t scale = Gfx_ProjectScale(p.x, p.y, view);
  // Particles too far away or too near are dropped: the answer 0 means not drawn, and point is
  // left unwritten.
  if (scale < 4096 || scale > 0x30000) return 0;
  Gfx_ProjectPoint(p.x, p.y, p.height, scale, point, view);
  // The draw list takes positions relative to the engine camera's origin.
  point[0] += Gfx_GetCameraX();
  point[1] += Gfx_GetCameraY();
  return scale;
}

namespace {

void NewWait(WeatherParticle& p) {
  if (p.waitTimer <= 0) p.waitTimer = Rand(800, 3800);
}

void StepParticle(WeatherParticle& p, std::int32_t delta) {
  switch (p.state) {
    case 0:
      p.waitTimer -= delta;
      // A restarted particle is first moved and drawn on the next step. The wrap is needed because
      // its cell was fixed when the weather started, and the camera may have moved since.
      if (p.waitTimer <= 0) {
        p.state = 1;
        InitParticle(p);
        WrapParticle(p);
      }
      break;
    case 1: {
      // Brightness counts steps, not elapsed time: a fade-in takes 16 calls whatever the frame
      // delta, while the wait in state 0 follows the delta.
      if ((p.drawFlags & kFadingIn) && p.brightness < 16) ++p.brightness;
      std::int32_t dx = 0, dy = 0, dz = 0;
      Obj_AdvanceVelocity3D(&p.velocity, &dx, &dy, &dz);
      p.height += dz;
      if (p.height > 0) {
        p.x += dx;
        p.y += dy;
      } else {
        p.height = 0;
        // Rain vanishes on landing and goes back to waiting. The other kinds start at 16 and are
        // drawn for 15 more steps, from 15 down to 1, without moving by their velocity.
        if (Wx().kind == kWeatherRain) {
          p.state = 0;
          p.brightness = 0;
          NewWait(p);
        } else {
          p.state = 2;
          p.brightness = 16;
        }
      }
      WrapParticle(p);
      DrawParticle(p);
      break;
    }
    default:
      WrapParticle(p);
      if (--p.brightness > 0) {
        DrawParticle(p);
      } else {
        p.state = 0;
        NewWait(p);
      }
      break;
  }
}

}  // namespace

void App_RerollWeather() {
  Weather& w = Wx();
  // Visibility works as a percentage: at 100 the weather is never hidden, and at 30 the draws 0 to
  // 69 hide it. The draw holds until the timer, 240000 to 600000 in frame-delta units, runs out.
  w.hidden = App_RandomRange(0, 101) < 100 - w.visibility ? 1 : 0;
  w.timer = Rand(240, 600) * 1000;
}

void App_StopWeather() {
  Weather& w = Wx();
  w.particles.clear();
  w.particles.shrink_to_fit();
  w.object = nullptr;
  w.n = 0;
}

std::int32_t App_StartWeather(std::int32_t kind, std::int32_t n, std::int32_t spread,
                              std::int32_t visibility) {
  Weather& w = Wx();
  if (n <= 0) n = 1;
  if (n > 50) n = 50;
  // With n = 10 a cell is 204 pixels and the default spread 163, so neighbouring cells overlap and
  // the grid does not show.
  const std::int32_t cell = 2048 / n;
  if (spread == 0) {
    spread = cell * 80 / 100;
    if (spread < 5) spread = 5;
  }
  App_StopWeather();
  w.kind = kind;
  w.spread = spread;
  w.visibility = visibility;
  // Must come before the particles are made, since InitParticle copies the hidden flag.
  App_RerollWeather();
  w.object = Hud_CreateObject(0, 0, nullptr, kWeatherPlane, &App_WeatherProc);
  if (!w.object) return 0;
  w.particles.assign(static_cast<std::size_t>(n) * n, WeatherParticle{});
  w.n = n;

  std::int32_t frames = 1, delay = 8;
  std::int32_t first = -1;
  switch (kind) {
    case kWeatherSnow:
      first = Shape_FindByName("Shape\\Effect\\SF_SnowBall.SHP");
      break;
    case kWeatherRain:
      first = Shape_FindByName("Shape\\Effect\\SF_RainDrop.SHP");
      break;
    case kWeatherPetals:
      first = Shape_FindByName("Shape\\Effect\\Flower\\petal00.SHP");
      frames = 30;
      delay = 7;
      break;
    case kWeatherMaple:
      first = Shape_FindByName("Shape\\Effect\\Maple\\SF_Maple00.SHP");
      // One of four runs of ten shapes, picked once, so all leaves of one start share it. A failed
      // lookup stays -1.
      if (first >= 0) first += 10 * Rand(0, 3);
      frames = 10;
      delay = 7;
      break;
    default:
      break;
  }
  const std::int32_t x0 = Win_View_GetCameraX() - 1024, y0 = Win_View_GetCameraY() - 1024;
  for (std::int32_t row = 0; row < n; ++row) {
    for (std::int32_t col = 0; col < n; ++col) {
      WeatherParticle& p = w.particles[static_cast<std::size_t>(row) * n + col];
      p.cellX = x0 + col * cell;
      p.cellY = y0 + row * cell;
      InitParticle(p);
      p.state = 1;
      // Overrides the height of 500 so that the air is filled at once, and drops the fade-in for
      // this first fall only; the next InitParticle sets the flag again.
      p.height = Rand(1, 1001);
      p.drawFlags &= ~kFadingIn;
      p.firstShape = first;
      p.shape = first;
      p.frameCount = static_cast<std::int16_t>(frames);
      p.framesLeft = static_cast<std::int16_t>(frames);
      p.delayReload = static_cast<std::int16_t>(delay);
      p.delayCounter = static_cast<std::int16_t>(delay);
      for (std::int32_t k = Rand(0, frames); k > 0; --k) AnimateParticle(p);
    }
  }
  return 1;
}

void App_WeatherProc(SceneObject* object, std::int32_t flags) {
  Weather& w = Wx();
  if (flags != -1) {
    // Runs once, on the object's first call: it clears the first-frame bit and sets kObjDrawCall,
    // as the particles are handled in the calls with flags -1.
    if (object && (flags & kObjFirstFrame)) {
      object->stateFlags &= ~kObjFirstFrame;
      object->stateFlags |= kObjDrawCall;
    }
    w.timer -= World_GetFrameDelta();
    if (w.timer <= 0) App_RerollWeather();
    return;
  }
  const std::int32_t delta = World_GetFrameDelta();
  for (WeatherParticle& p : w.particles) StepParticle(p, delta);
}

std::int32_t App_GetWeatherParticleCount() { return static_cast<std::int32_t>(Wx().particles.size()); }
// The pointer holds only until the next App_StartWeather or App_StopWeather, which replace or
// release the storage.
WeatherParticle* App_GetWeatherParticles() { return Wx().particles.data(); }
std::int32_t App_GetWeatherSpread() { return Wx().spread; }
std::int32_t App_IsWeatherHidden() { return Wx().hidden; }
std::int32_t App_GetWeatherTimer() { return Wx().timer; }
