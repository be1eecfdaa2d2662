// Least stand-ins for the animation steps and the glide start of the motion code until it
// lands; weak, so the real definitions replace them wherever they are linked.

#include <cstdint>

#include "engine/objects/scene_object.h"
#include "engine/platform/neighbour_calls.h"

namespace {

// Counts the delay down; true when the frame is due to change (and the delay reloaded).
bool FrameDue(SceneObject* obj) {
  if (--obj->delayCounter >= 0) return false;
  obj->delayCounter = obj->delayReload;
  return true;
}

}  // namespace

// Loop: 1 when the last frame passed and the animation went back to its first frame.
QV_WEAK int Obj_AnimLoopStep(SceneObject* obj) {
  if (!obj || !FrameDue(obj)) return 0;
  obj->shapeId += 1;
  if (--obj->framesLeft == 0) {
    obj->framesLeft = static_cast<int16_t>(obj->frameCount);
    obj->shapeId -= obj->frameCount;
    return 1;
  }
  return 0;
}

// Once: 1 when the frames ran out (the last frame stays), and again at every later expiry.
QV_WEAK int Obj_AnimOnceStep(SceneObject* obj) {
  if (!obj || !FrameDue(obj)) return 0;
  obj->shapeId += 1;
  if (--obj->framesLeft == 0) {
    obj->shapeId -= 1;
    obj->framesLeft = 1;
    return 1;
  }
  return 0;
}

// Glide start: motion flag 0x1000, modes 0x78 cleared, velocity cleared; the target and the
// easing kept in the glide words.
QV_WEAK void Obj_StartGlide(SceneObject* obj, int32_t targetX, int32_t targetY, int32_t maxSpeed, int32_t shift) {
  if (!obj) return;
  obj->motionFlags = (obj->motionFlags & ~0x78u) | 0x1000u;
  obj->vx = obj->xFraction = obj->vy = obj->yFraction = 0;
  obj->glideX = targetX;
  obj->glideY = targetY;
  obj->limit = maxSpeed;
  obj->step = shift;
}
