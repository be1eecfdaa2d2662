// Natives 121..155: sprites, shapes, text labels, picture objects, fades, camera and view.

#include <cstring>

#include "client/script/native_args.h"
#include "client/script/native_services.h"
#include "client/script/script_host.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_hooks.h"
#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/errors.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {


// A queued entry is a host address; scripts only learn whether something was queued (1) or
// the queue's refusal (0 or less).
NativeResult Queued(intptr_t v) { return NativeResult::Int(v > 0 ? 1 : static_cast<std::int32_t>(v)); }

// Preloading is bounded so that a script cannot make one frame load without end.
constexpr std::int32_t kMaxPreload = 4096;

// Shared lookup behind natives 125 to 128, which pass 2, 3, 0 and 1 as the index into v. Ids 0 and
// -1 are answered with 0 before the shape bank is asked, and an id it cannot describe also gives
// 0, so a script cannot tell a missing shape from a real hot spot at 0. The index is not checked
// here and must stay within 0 to 3.
NativeResult ShapeInfo(const NativeArgs& a, int which) {
  const std::int32_t shape = a.Int(0);
  if (shape == 0 || shape == -1) return NativeResult::Int(0);
  std::int32_t v[4] = {0, 0, 0, 0};  // hot x, hot y, width, height
  if (!Shape_GetInfo(shape, &v[0], &v[1], &v[2], &v[3])) return NativeResult::Int(0);
  return NativeResult::Int(v[which]);
}

// Gives World_PictureProc the form of a process that returns nothing, so that
// Native_CreateTextObject can hand it to createHudObject.
void PictureProcess(SceneObject* o, std::int32_t flags) { World_PictureProc(o, flags); }

// Each row ties a native's number to a handler and a name; the handler reads its arguments by
// position. Object arguments are resolved first and a null never reaches the drawing or camera
// calls: 123 and 124 then answer 0, 152 answers 1. Row 138 notes whether the handle is live before
// destroying the object, as the answer would be lost afterwards. Rows 152 and 153 pack two words
// into one, the earlier in the low half: 5 and 2 become 0x00020005. Rows 147 and 148 subtract the
// shake offset, so camera 500 with shake 3 reads 497.
const NativeRow kNativesDrawRows[] = {
    {121, QV_NATIVE {
       return Queued(Native_DrawSprite(a.Word(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Word(5), a.Int(6),
                                       a.Int(7), a.Int(8), a.Int(9), a.Int(10), a.Int(11)));
     }, "Native_DrawSprite"},
    {122, QV_NATIVE {
       return Queued(Native_DrawSpriteStageBlend(a.Word(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Word(5),
                                                 a.Int(6), a.Int(7), a.Int(8), a.Int(9), a.Int(10)));
     }, "Native_DrawSpriteStageBlend"},
    {123, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (!o) return NativeResult::Int(0);
       return Queued(Gfx_DrawObjectBlended(o, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6)));
     }, "Native_DrawBlended"},
    {124, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       SceneObject* other = NativeObjectArg(a, 1);
       if (!o || !other) return NativeResult::Int(0);
       return Queued(Gfx_DrawObjectBlendedAs(o, other, a.Int(2)));
     }, "Native_DrawBlendedAs"},
    {125, QV_NATIVE { return ShapeInfo(a, 2); }, "Native_GetShapeWidth"},
    {126, QV_NATIVE { return ShapeInfo(a, 3); }, "Native_GetShapeHeight"},
    {127, QV_NATIVE { return ShapeInfo(a, 0); }, "Native_GetShapeHotX"},
    {128, QV_NATIVE { return ShapeInfo(a, 1); }, "Native_GetShapeHotY"},
    {129, QV_NATIVE {
       std::int32_t first = 0, count = 0;
       if (!a.IsText(0) || !Shape_FindByPrefix(a.Text(0), &first, &count) || count <= 0) {
         // A non-text argument, a failed search and an empty range end alike in 0. Row 130 runs
         // the same search and answers the size of the range instead of its first id.
         return NativeResult::Int(0);
       }
       return NativeResult::Int(first);
     }, "Native_FindShapePattern"},
    {130, QV_NATIVE {
       std::int32_t first = 0, count = 0;
       if (!a.IsText(0) || !Shape_FindByPrefix(a.Text(0), &first, &count)) return NativeResult::Int(0);
       return NativeResult::Int(count > 0 ? count : 0);
     }, "Native_CountShapePattern"},
    {131, QV_NATIVE {
       if (!a.IsText(0) || a.Text(0)[0] == '\0' || !Native_IsSafeScriptPath(a.Text(0))) return NativeResult::Int(0);
       return NativeResult::Int(Shape_FindByName(a.Text(0)));
     }, "Native_FindShape"},
    {132, QV_NATIVE {
       if (a.IsText(0) && Native_IsSafeScriptPath(a.Text(0))) {
         // A negative id means there is nothing to load. The loop tests it on each pass, so an
         // unknown name skips the loading while the native still goes on to set the frame rate.
         const ShapeId first = Shape_FindByName(a.Text(0));
         std::int32_t count = a.Int(1);
         // Only the upper bound needs a clamp; a zero or negative count fails the loop test at
         // once.
         if (count > kMaxPreload) count = kMaxPreload;
         // Loads consecutive ids from the named shape on: first 200 with a count of 3 loads 200,
         // 201 and 202.
         for (std::int32_t i = 0; first >= 0 && i < count; ++i) Shape_Load(first + i);
       }
       return NativeResult::Int(Plat_SetFrameRate(60));
     }, "Native_PreloadShapes"},
    {133, QV_NATIVE {
       std::int32_t first = 0, frames = 0, multiplier = 0;
       if (Shape_GetScriptEntry(a.Int(0), &first, &frames, &multiplier)) {
         // A stored multiplier of 0 counts as 1; otherwise the product below would be 0 and
         // nothing would load.
         if (multiplier == 0) multiplier = 1;
         // Only the low 16 bits of frames enter the count, and the product is formed in 64 bits so
         // that a large multiplier cannot overflow before the clamp. Frames 0x00030010 with
         // multiplier 2 give 16 * 2 = 32 shapes; a negative multiplier gives a negative count and
         // loads none.
         std::int64_t count = static_cast<std::int64_t>(frames & 0xFFFF) * multiplier;
         if (count > kMaxPreload) count = kMaxPreload;
         // The counter is as wide as count, and after the clamp it stays below 4096, so narrowing
         // it for the shape id loses nothing.
         for (std::int64_t i = 0; first >= 0 && i < count; ++i) Shape_Load(first + static_cast<std::int32_t>(i));
       }
       return NativeResult::Int(Plat_SetFrameRate(60));
     }, "Native_PreloadShapeScript"},
    {134, QV_NATIVE {
       return NativeResult::Int(Native_SetTextLabel(a.Word(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5),
                                                    a.Int(6), a.Int(7), a.Int(8)));
     }, "Native_SetTextLabel"},
    {135, QV_NATIVE {
       return NativeResult::Word(Native_CreateTextLabel(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5),
                                                        a.Int(6), a.Int(7), a.Int(8)));
     }, "Native_CreateTextLabel"},
    {136, QV_NATIVE {
       SceneObject* box = Native_ShowTextBox(a.Int(0), a.Int(1));
       return NativeResult::Int(box ? 1 : 0);
     }, "Native_ShowTextBox"},
    {137, QV_NATIVE {
       return NativeResult::Word(Native_CreateTextObject(a.Int(0), a.Int(1), a.Text(2), a.Int(3), a.Int(4)));
     }, "Native_CreateTextObject"},
    {138, QV_NATIVE {
       const bool live = NativeObjectArg(a, 0) != nullptr;
       Native_DestroyObject(a.Word(0));
       return NativeResult::Int(live ? 1 : 0);
     }, "Native_DestroyObject"},
    {139, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) World_SetObjectPicture(o, a.Text(1), a.Int(2));
       return NativeObjectAlive(o);
     }, "Native_SetObjectPicture"},
    {140, QV_NATIVE { return NativeResult::Int(Gfx_GetFadeState()); }, "Gfx_GetFadeState"},
    {141, QV_NATIVE { return NativeResult::Int(Win_View_StartFadeOut(a.Int(0))); }, "Win_View_StartFadeOut"},
    {142, QV_NATIVE { return NativeResult::Int(Win_View_StartFadeIn(a.Int(0))); }, "Win_View_StartFadeIn"},
    {143, QV_NATIVE { return NativeResult::Int(0); }, "Native_Reserved143"},
    {145, QV_NATIVE { return NativeResult::Int(Win_View_GetCameraX()); }, "Native_GetCameraX"},
    {146, QV_NATIVE { return NativeResult::Int(Win_View_GetCameraY()); }, "Native_GetCameraY"},
    {147, QV_NATIVE {
       std::int32_t sx = 0, sy = 0;
       Native_GetShakeOffsets(&sx, &sy);
       return NativeResult::Int(Win_View_GetCameraX() - sx);
     }, "Native_GetViewX"},
    {148, QV_NATIVE {
       std::int32_t sx = 0, sy = 0;
       Native_GetShakeOffsets(&sx, &sy);
       return NativeResult::Int(Win_View_GetCameraY() - sy);
     }, "Native_GetViewY"},
    {149, QV_NATIVE {
       Native_ShakeScreen(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
       return NativeResult::Int(1);
     }, "Native_ShakeScreen"},
    {150, QV_NATIVE { return NativeResult::Int(Gfx_GetWorldWidth()); }, "Native_GetWorldWidth"},
    {151, QV_NATIVE { return NativeResult::Int(Gfx_GetWorldHeight()); }, "Native_GetWorldHeight"},
    {152, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (!o) return NativeResult::Int(1);
       return NativeResult::Int(World_CenterCamera(o, static_cast<std::int32_t>(a.Word(2) << 16 | (a.Word(1) & 0xFFFF))));
     }, "Native_CenterCameraOn"},
    {153, QV_NATIVE {
       return NativeResult::Int(
           World_CenterCameraAt(a.Int(0), a.Int(1), static_cast<std::int32_t>(a.Word(3) << 16 | (a.Word(2) & 0xFFFF))));
     }, "Native_CenterCameraAt"},
    {154, QV_NATIVE { return NativeResult::Int(Plat_MessageBox(a.Text(0), a.Text(1), 0)); }, "Native_MessageBox"},
    {155, QV_NATIVE { return NativeResult::Int(0); }, "Native_Reserved155"},
};

}  // namespace

// The span points at the constant table itself, which lives as long as the program, so the caller
// may keep it.
std::span<const NativeRow> Native_DrawRows() { return kNativesDrawRows; }

// ---- sprites ----

namespace {

// A draw request for a shape id, where -1 and -2 name the screen-sized black and white shapes;
// its shape is null when the id names nothing.
DrawCommand SpriteRequest(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t shape, std::int32_t plane,
                          std::uint32_t colour, std::int32_t clipX1, std::int32_t clipY1, std::int32_t clipX2,
                          std::int32_t clipY2) {
  // Zoom, effect values and the second shape are not set here. Native_DrawSprite adds the zoom and
  // Native_DrawSpriteStageBlend the effect, after this returns and before the request is queued.
  DrawCommand r;
  r.flags = flags;
  r.x = x;
  r.y = y;
  r.plane = plane;
  r.clipX1 = clipX1;
  r.clipY1 = clipY1;
  r.clipX2 = clipX2;
  r.clipY2 = clipY2;
  r.colour = colour;
  // The two special ids are picked out first, so Shape_GetData is not asked for -1 or -2 from
  // here. Callers must test the result for null before queuing.
  r.shape = shape == -1 ? Shape_GetScreenBlack() : shape == -2 ? Shape_GetScreenWhite() : Shape_GetData(shape);
  return r;
}

}  // namespace

// Returns the queue entry's address on success and 0 or less otherwise, the form that Queued turns
// into a script's answer. The zoom values go in unchanged; 0 gets no default here.
intptr_t Native_DrawSprite(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t shape, std::int32_t plane,
                           std::uint32_t colour, std::int32_t zoomX, std::int32_t zoomY, std::int32_t clipX1,
                           std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2) {
  DrawCommand r = SpriteRequest(flags, x, y, shape, plane, colour, clipX1, clipY1, clipX2, clipY2);
  r.zoomX = zoomX;
  r.zoomY = zoomY;
  // An id that names no shape stops here, so this path never queues a request with a null shape.
  if (!r.shape) return 0;
  intptr_t result = 0;
  DrawListEntry* e = Gfx_AddDrawCommand(&r, &result);
  // With no entry, a positive status would pass for an address, so it is flattened to 0, while 0
  // and negative codes go through: 7 becomes 0 and -3 stays -3.
  return e ? reinterpret_cast<intptr_t>(e) : (result > 0 ? 0 : result);
}

// Follows the same path as Native_DrawSprite, but attaches the current stage's image and the blend
// value instead of a zoom. The return value has the same meaning.
intptr_t Native_DrawSpriteStageBlend(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t shape,
                                     std::int32_t plane, std::uint32_t colour, std::int32_t clipX1,
                                     std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2,
                                     std::int32_t blend) {
  DrawCommand r = SpriteRequest(flags, x, y, shape, plane, colour, clipX1, clipY1, clipX2, clipY2);
  if (!r.shape) return 0;
  // A stage may have no image; the sprite is then queued plain and the blend argument has no
  // effect.
  if (const ShapeImage* picture = Tbl_GetStageImage(World_GetStageCode())) {
    // ORed in, so the flags the script asked for are kept beside the silhouette one.
    r.flags |= kDrawSilhouette;
    r.effect[0] = blend;
    r.effect[3] = 0x10000;
    r.effect[4] = 0x10000;
    r.shape2 = picture;
  }
  intptr_t result = 0;
  DrawListEntry* e = Gfx_AddDrawCommand(&r, &result);
  return e ? reinterpret_cast<intptr_t>(e) : (result > 0 ? 0 : result);
}

// ---- text labels and notice box ----

std::int32_t Native_SetTextLabel(ObjectHandle h, std::int32_t small, std::int32_t, std::int32_t, std::int32_t textId,
                                 std::int32_t colour, std::int32_t spacing, std::int32_t mode, std::int32_t boxWidth) {
  // Rewrites the label's settings in its data slots, so it serves both to fill a new label and to
  // change a live one. The two unnamed parameters receive the position from Native_CreateTextLabel
  // and are ignored, so this call does not move a label.
  SceneObject* o = Native_HandleObject(h);
  if (!o) return 0;
  o->data[5] = textId;
  o->data[2] = colour;
  o->data[1] = spacing;
  o->data[4] = mode;
  o->data[3] = boxWidth;
  // The sense is inverted on the way in: small 0 stores 1, any other value stores 0.
  o->data[7] = small == 0 ? 1 : 0;
  return 1;
}

// Position and plane reach the object through createHudObject; the remaining settings go through
// Native_SetTextLabel, which keeps the slot layout in one place.
ObjectHandle Native_CreateTextLabel(std::int32_t small, std::int32_t x, std::int32_t y, std::int32_t plane,
                                    std::int32_t textId, std::int32_t colour, std::int32_t spacing, std::int32_t mode,
                                    std::int32_t boxWidth) {
  SceneObject* o = g_GameHooks.createHudObject(x, y, nullptr, plane, World_TextLabelProc);
  const ObjectHandle h = Native_ObjectHandle(o);
  // A zero handle ends the call before any slot is written, and 0 is what the script sees as
  // failure.
  if (!h) return 0;
  Native_SetTextLabel(h, small, x, y, textId, colour, spacing, mode, boxWidth);
  return h;
}

// The low 16 bits of textId choose the text, and its sign only chooses the height. On an 800 by
// 600 screen x is (800 - 416) / 2 = 192; id 0x80000005 shows text 5 at y (600 - 114) / 2 = 243,
// while plain 5 shows it at y 2.
SceneObject* Native_ShowTextBox(std::int32_t textId, std::int32_t parameter) {
  const char* text = Text_GetName(textId & 0xFFFF);
  const std::int32_t x = (Gfx_GetScreenWidth() - 416) / 2;
  const std::int32_t y = textId < 0 ? (Gfx_GetScreenHeight() - 114) / 2 : 2;
  return World_ShowNoticeBox(x, y, text, nullptr, 1, 1, parameter);
}

// ---- picture objects ----

ObjectHandle Native_CreateTextObject(std::int32_t x, std::int32_t y, const char* text, std::int32_t asText,
                                     std::int32_t plane) {
  SceneObject* o = g_GameHooks.createHudObject(x, y, nullptr, plane, PictureProcess);
  if (!o) return 0;
  // With this mark cleared, Native_GetObjectSize skips its first-frame call for the object and
  // goes by shapeId alone, where -1 means that no shape exists yet.
  o->stateFlags &= ~kObjFirstFrame;
  o->shapeId = -1;
  o->data[2] = 0;
  // Packs x into the high half and y into the low half, so just 16 bits of each survive. The
  // unsigned casts keep a negative x out of a signed shift, and the mask stops a negative y from
  // spilling into x: 100 and -1 give 0x0064FFFF. Native_MoveTextObject must use the same layout.
  o->data[6] = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << 16 | (static_cast<std::uint32_t>(y) & 0xFFFF));
  // Comes after the slots are set, so that nothing it stores in the object is overwritten by the
  // setup above. A null text is passed on as an empty one.
  World_SetObjectPicture(o, text ? text : "", asText);
  return Native_ObjectHandle(o);
}

void Native_DestroyObject(ObjectHandle h) {
  SceneObject* o = Native_HandleObject(h);
  if (!o) return;
  // Both 0 and -1 in this slot mean there is nothing to free. The slot is read before Obj_Destroy,
  // after which the object must no longer be touched.
  if (o->data[2] != 0 && o->data[2] != -1) Shape_FreeSlots(o->data[2], 1);
  Obj_Destroy(o);
}

// The handle-based way to change a picture; row 139 resolves its object itself and calls
// World_SetObjectPicture directly. A handle without an object is ignored.
void Native_SetObjectPicture(ObjectHandle h, const char* text, std::int32_t asText) {
  if (SceneObject* o = Native_HandleObject(h)) World_SetObjectPicture(o, text ? text : "", asText);
}

// Starts from the screen size and replaces it only when the object has a shape that can be
// measured, so a dead handle or a picture without a shape reports the whole screen.
void Native_GetObjectSize(ObjectHandle h, std::int32_t* width, std::int32_t* height) {
  std::int32_t w = Gfx_GetScreenWidth(), ht = Gfx_GetScreenHeight();
  if (SceneObject* o = Native_HandleObject(h)) {
    // Runs the object's process by hand, since a picture asked for its size before its first frame
    // may have no shape to measure yet.
    if (o->stateFlags & kObjFirstFrame) World_PictureProc(o, static_cast<std::int32_t>(o->stateFlags));
    // Tested after the call above, so a second run happens only if there is still no shape.
    if (o->shapeId == -1) World_PictureProc(o, static_cast<std::int32_t>(o->stateFlags));
    std::int32_t hx = 0, hy = 0, sw = 0, sh = 0;
    if (o->shapeId != -1 && Shape_GetInfo(o->shapeId, &hx, &hy, &sw, &sh)) {
      w = sw;
      ht = sh;
    }
  }
  // Either pointer may be null when the caller wants just one of the two sizes.
  if (width) *width = w;
  if (height) *height = ht;
}

// Changes just the packed position in data[6], in the layout of Native_CreateTextObject: 3 and 20
// give 0x00030014. The object's own coordinates are not written here.
void Native_MoveTextObject(ObjectHandle h, std::int32_t x, std::int32_t y) {
  if (SceneObject* o = Native_HandleObject(h)) {
    o->data[6] = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << 16 | (static_cast<std::uint32_t>(y) & 0xFFFF));
  }
}
