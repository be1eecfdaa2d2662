// Text labels and the notice box (see text_labels.h).

#include "client/world/text_labels.h"

#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/hud_objects.h"
#include "engine/draw/draw_command.h"
#include "engine/objects/motion.h"

namespace {

constexpr std::int32_t kSpacingWord = 1, kColourWord = 2, kBoxWidthWord = 3, kModeWord = 4, kTextWord = 5,
                       kClassWord = 7;
// Right and bottom bound for a label without its own clip rectangle, far beyond any screen
// position.
constexpr std::int32_t kNoClip = 300000;
constexpr std::uint32_t kTextFlags = 1;
constexpr std::uint32_t kTextLabelsNoticeColour = 0xFFFF;
constexpr std::int32_t kNoticeClass = 1;
constexpr std::int32_t kNoticeMargin = 12;

void TextLabelsDrawLabel(const SceneObject* o) {
  // The id is looked up at every draw, so a script that changes the word changes the label at its
  // next draw; 0 shows nothing.
  const std::int32_t id = o->data[kTextWord];
  if (id == 0) return;
  const char* text = Text_GetName(id);
  if (text == nullptr) return;
  std::int32_t clip[4] = {0, 0, kNoClip, kNoClip};
  if (o->flags & kDrawOwnClip) {
    clip[0] = o->clipX1;
    clip[1] = o->clipY1;
    clip[2] = o->clipX2;
    clip[3] = o->clipY2;
  }
  const auto spacing = static_cast<std::uint32_t>(o->data[kSpacingWord]);
  const auto colour = static_cast<std::uint32_t>(o->data[kColourWord]);
  const std::int32_t cls = o->data[kClassWord];
  if (o->data[kModeWord] & 1)
    Text_DrawCentered(cls, kTextFlags, o->x, o->y, text, o->plane, spacing, clip[0], clip[1], clip[2], clip[3],
                      colour, o->data[kBoxWidthWord]);
  else
    Text_Draw(cls, kTextFlags, o->x, o->y, text, o->plane, spacing, clip[0], clip[1], clip[2], clip[3], colour);
}

struct NoticeBox {
  ObjectHandle handle = 0;
  NoticeBoxState state;
};
NoticeBox g_notice;

// The box's state while its object lives; a box that went with a scene reset is forgotten.
SceneObject* LiveBox() {
  // The box is held by handle and looked up on each use, not kept as a pointer. When the lookup
  // fails, the stored text and settings are cleared too, so even the getters below can reset the
  // state.
  SceneObject* o = g_notice.handle != 0 ? Hud_FromHandle(g_notice.handle) : nullptr;
  if (o == nullptr) g_notice = NoticeBox{};
  return o;
}

void NoticeBoxProc(SceneObject* o, std::int32_t flags) {
  // Only the object whose handle is stored may draw or count frames; any other object with this
  // process is ignored.
  if (o == nullptr || Hud_GetHandle(o) != g_notice.handle) return;
  if (flags == -1) {
    // The box rectangle is also the clip, so text that runs over is cut at its edges. A box at
    // (100, 50) clips to 516 and 164, with the text starting at y 62.
    const std::int32_t clip[4] = {o->x, o->y, o->x + kNoticeBoxWidth, o->y + kNoticeBoxHeight};
    Text_DrawCentered(kNoticeClass, kTextFlags, o->x, o->y + kNoticeMargin, g_notice.state.text.c_str(), o->plane, 0,
                      clip[0], clip[1], clip[2], clip[3], kTextLabelsNoticeColour, kNoticeBoxWidth);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
  NoticeBoxState& s = g_notice.state;
  // Counted before the test: with parameter 3 the box goes in its third frame step. Draw calls
  // return earlier and don't count.
  ++s.step;
  if (s.parameter > 0 && s.step >= s.parameter) {
    // The state is cleared before the object is destroyed. `s` refers into it, so nothing after
    // this line may read the old values through `s`.
    g_notice = NoticeBox{};
    Hud_DestroyObject(o);
  }
}

}  // namespace

void World_TextLabelProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    TextLabelsDrawLabel(o);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
    // Motion must be set up before the first update, which follows in this same call.
    Obj_InitMotion(o);
  }
  Obj_UpdateMotion(o);
}

SceneObject* World_ShowNoticeBox(std::int32_t x, std::int32_t y, const char* text, SceneObject* owner, std::int32_t a,
                                 std::int32_t b, std::int32_t parameter) {
  SceneObject* box = LiveBox();
  if (text == nullptr) return box;
  if (box == nullptr) {
    box = Hud_CreateObject(x, y, nullptr, kNoticeBoxPlane, NoticeBoxProc);
    if (box == nullptr) return nullptr;
    box->stateFlags |= kObjDrawCall;
    box->shapeId = -1;
    // Stored at once, because the process ignores its object until the handles match.
    g_notice.handle = Hud_GetHandle(box);
  }
  // The text is copied into the state, so the caller's buffer need not outlive the call. A step of
  // 0 restarts the frame count, so a reused box stays for the full new parameter.
  g_notice.state = NoticeBoxState{text, owner != nullptr ? Hud_GetHandle(owner) : 0, a, b, parameter, 0};
  box->x = x;
  box->y = y;
  return box;
}

// The pointer leads into the one shared state: the next notice overwrites what it shows and the
// end of the box empties it, so read it at once and don't keep it.
const NoticeBoxState* World_GetNoticeBox() { return LiveBox() != nullptr ? &g_notice.state : nullptr; }
SceneObject* World_GetNoticeBoxObject() { return LiveBox(); }
