// Stall signs, speech bubbles, side markers, effect rings, the target bar and the kill badge
// (see character_overlays.h).

#include "client/world/character_overlays.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/menu_draw.h"
#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "client/shell/history.h"
#include "client/shell/input_state.h"
#include "client/shell/problem_reports.h"
#include "client/tables/text_layout.h"
#include "client/tables/game_state.h"
#include "client/tables/record_accessors.h"
#include "client/tables/stage_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/game_clock.h"
#include "client/world/hot_keys.h"
#include "client/world/hud_objects.h"
#include "client/world/orders.h"
#include "client/world/presence_messages.h"
#include "client/world/util_format.h"
#include "client/world/world_cursor.h"
#include "client/world/status_bar.h"
#include "engine/draw/draw.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/input.h"
#include "engine/resource/shape_bank.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"
#include "engine/platform/os/window.h"

#include "client/world/hud_frames.h"
#include "client/world/player_view.h"
#include "client/world/world_camera.h"

// The portrait shape of an NPC's or soldier's face number (-1 none).
std::int32_t Win_Face_GetNpcPortraitShape(std::int32_t code);

namespace {

// A starting plane for stall signs, bubbles, side markers and rings, which take their plane from
// the character in their update pass. The target bar, the kill badge, the timer texts and the ally
// panel stay on it.
constexpr std::int32_t kOverlayPlane = 380;
// The life is counted in updates of the bubble, not in milliseconds. The reach is a distance in
// world y, and the field is the byte limit of one bubble line.
constexpr std::int32_t kBubbleLife = 300, kBubbleReach = 640, kBubbleField = 32;
// Set in the character object's own stateFlags while it carries an effect ring: StartRing sets it
// and RingProc clears it. The record's stateFlags are a different word with different bits.
constexpr std::uint32_t kRingFlag = 0x1000;
// All three count updates of the target bar, so their length in time depends on how often its
// procedure runs.
constexpr std::int32_t kTargetGrace = 300, kTargetRefresh = 60, kTargetFade = 60;
// Both are differences of Plat_GetTicks values, unlike the target bar's counters above.
constexpr std::uint32_t kListModeGapMs = 600, kListRebuildMs = 1000;
constexpr std::int32_t kListMax = 4, kListGap = 15, kNameBoxHeight = 30;
constexpr std::uint32_t kMiddleButton = 0x4;
constexpr const char* kNameBoxShape = "Shape\\Menu\\Sys\\TargetBar01_01.SHP";
constexpr const char* kAllyFrameShape = "Shape\\Menu\\Sys\\Party01_01.SHP";
constexpr const char* kDigitShape = "Shape\\Menu\\s0.SHP";
constexpr const char* kGaugeShape = "Shape\\Menu\\Team_hp01.SHP";
// The assistant's options that put its target on the bar: always (128), or while the player
// stands or walks (8, or 4096 of its second word).
constexpr std::uint32_t kAssistShowAlways = 128, kAssistShowIdle = 8, kAssistShowIdle2 = 4096;
// Action numbers up to and including this one count as standing or walking in
// FollowAssistantTarget.
constexpr std::int32_t kIdleActionMax = 8;

// State shared by the overlay procedures and the public functions below. Objects are remembered by
// handle and looked up again at each use, because a character or overlay may be gone by then and
// Hud_FromHandle then gives null. An overlay with text has to erase its entry in lines before it
// destroys itself, since the entry is keyed by its own handle; marked is keyed by the character,
// not by the marker.
struct Overlays {
  std::unordered_map<ObjectHandle, ObjectHandle> bubbleOf;  // speaker -> bubble
  std::unordered_map<ObjectHandle, std::string> lines;      // overlay -> its text lines, '\n' apart
  std::unordered_map<ObjectHandle, bool> marked;            // characters with a side marker
  std::int32_t listMode = 0;
  std::uint32_t listModeTick = 0;
  bool listModeChanged = false;
  // Updates left before a current target without an object is given up. It is refilled whenever
  // the target's object is found.
  std::int32_t grace = kTargetGrace;
  ObjectHandle targetBar = 0;
  std::int32_t ownKills = 0;
  // The candidate list of list modes 1 and 2, rebuilt at most once a second.
  std::int32_t listIds[kListMax] = {};
  // A name may fill its 15 bytes without a terminator, so it is read through ListName, which
  // bounds the length.
  char listNames[kListMax][15] = {};
  std::int32_t listCount = 0;
  std::uint32_t listTick = 0;
  // Tells "no list built yet" from a list built at tick 0, so the first draw in mode 1 or 2 builds
  // one at once.
  bool listBuilt = false;
};
Overlays g_over;

// Bytes from 0x81 up are taken as the first half of a two-byte character. The test holds only at a
// character boundary, because a second half may lie in the same range; the split functions
// therefore step from the start of the text.
bool IsLead(unsigned char c) { return c >= 0x81; }

WorldCharacter* Info(SceneObject* o) { return o != nullptr ? World_GetCharacterInfo(o) : nullptr; }

// The height over a character's feet where its overlays sit.
std::int32_t HeadHeight(SceneObject* c) {
  const WorldCharacter* r = Info(c);
  // Without a record a fixed height stands in, so an overlay can still be placed over the object.
  return r != nullptr ? Tbl_GetCharacterDrawHeight(r) : 108;
}

// Trades the first-frame bit for the draw-call bit, once per object. The procedures call it from
// their update branch, so an overlay gets its bit for drawing after its first update has begun.
void FirstFrame(SceneObject* o) {
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
}

// Answers the text before the first line break for 0 and what follows it otherwise. An overlay
// without an entry gives an empty string, and so does the second line of a text without a break,
// such as the target bar's name.
std::string LinesOf(const SceneObject* o, int which) {
  const auto it = g_over.lines.find(Hud_GetHandle(o));
  if (it == g_over.lines.end()) return {};
  const std::size_t cut = it->second.find('\n');
  if (which == 0) return it->second.substr(0, cut);
  return cut == std::string::npos ? std::string() : it->second.substr(cut + 1);
}

// ---- stall sign: data[0] character handle, [1] mode (0 selling, 1 buying), [2] wait, [3] armed,
// [4] clicked ----

bool OverStallPart(const SceneObject* o) {
  // The button is 21 x 21 pixels with the right and bottom edges left out: at x = 100 the pointer
  // hits from 100 to 120.
  return g_InputState.mouseX >= o->x && g_InputState.mouseX < o->x + 21 && g_InputState.mouseY >= o->y &&
         g_InputState.mouseY < o->y + 21;
}

// The stall's name: a black translucent box, the sign frame and the two lines of its text.
void DrawStallBox(const SceneObject* o, std::int32_t x, std::int32_t y, std::int32_t shape, std::int32_t plane) {
  Menu_FillBox(x, y, x + 147, y + 42, plane, 0, kFillBlend);
  Native_DrawSprite(0, x + 22, y, shape + 2, plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
  Text_Draw(1, 0, x + 28, y + 3, LinesOf(o, 0).c_str(), plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 1);
  Text_Draw(1, 0, x + 28, y + 24, LinesOf(o, 1).c_str(), plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 1);
}

// As in the other overlay procedures here, flags -1 is the draw pass and other values are the
// update. The update follows the character, registers the click rectangle and handles the click;
// the draw pass uses the position the last update stored. The sign removes itself once the
// character's record is gone or no longer has the stall flag.
void StallProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  SceneObject* c = Hud_FromHandle(static_cast<ObjectHandle>(o->data[0]));
  const WorldCharacter* r = Info(c);
  const bool selling = o->data[1] == 0;
  const char* shapeName = selling ? "Shape\\Menu\\Sys\\PShop01_01.SHP" : "Shape\\Menu\\Sys\\PShop21_01.SHP";
  const std::int32_t shape = Shape_LookupName(shapeName);
  if (flags == -1) {
    if (shape < 0) return;
    const bool hovered = OverStallPart(o);
    // A buying sign is drawn as its button alone; the box with the stall's text belongs to the
    // selling sign.
    if (selling) {
      if (!(DevFlags & dev_flags::kHideShop)) {
        DrawStallBox(o, o->x, o->y, shape, o->plane);
      } else if (hovered) {
        // Shown only under the pointer, above and left of the button, kept on the screen.
        const std::int32_t x = std::max(2, std::min(o->x - 63, Gfx_GetScreenWidth() - 149));
        // The box is 42 high, so 45 up leaves 3 pixels above the button. The x limits keep 2
        // pixels free at both screen edges: on a screen 1024 wide x is at most 875, and the
        // 147-pixel box ends at 1022.
        DrawStallBox(o, x, o->y - 45, shape, kOverlayPlane);
      }
    }
    // data[4] is set by the first completed click and not reset, so the second frame marks a stall
    // the player has already clicked.
    const std::int32_t frame = shape + (o->data[4] != 0 ? 1 : 0);
    const bool pressed = hovered && (g_InputState.mouse & 1u);
    Native_DrawSprite(0, o->x, o->y + (pressed ? 1 : 0), frame, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    return;
  }
  FirstFrame(o);
  // The record is also null when the character's handle no longer resolves, so this test is what
  // allows c to be dereferenced below. The text entry goes first, while the sign's handle can
  // still be taken.
  if (r == nullptr || !(r->stateFlags & char_flags::kStall)) {
    g_over.lines.erase(Hud_GetHandle(o));
    Hud_DestroyObject(o);
    return;
  }
  o->plane = c->plane;
  // Over the character's head where the view shows it (the ground may be seen in perspective),
  // so the pointer finds the sign where it is drawn.
  std::int32_t head[2] = {0, 0};
  if (Win_View_ProjectPoint(c->x, c->y, c->baseHeight + HeadHeight(c), head) <= 0) {
    // Returning here also skips the priority rectangle, so a sign out of view cannot take the
    // pointer.
    o->x = o->y = -10000;  // out of the view: neither drawn on the screen nor hit
    return;
  }
  // Both signs of a character hang 30 pixels above the head point. The selling box runs from -75
  // to 72, which leaves 5 pixels before the buying button at 77.
  o->x = head[0] + (selling ? -75 : 77);
  o->y = head[1] - 30;
  o->collideX1 = 0;
  o->collideY1 = 0;
  o->collideX2 = 21;
  o->collideY2 = 21;
  // Ordered by the character's depth, so the pointer finds the sign before the ground.
  Obj_AddPriorityRect(c->y, o, o->x, o->y, o->x + 20, o->y + 20);
  // The wait set by a click runs down here, and the sign takes no new press until it reaches 0.
  // Position and click rectangle are already up to date by then.
  if (o->data[2] > 0) {
    --o->data[2];
    return;
  }
  if (ClientStateFlags & client_state::kTradeHoldsInput) return;
  const bool over = OverStallPart(o);
  // A click takes two steps: the press over the sign arms it, and the release over the sign
  // carries it out. A release elsewhere only disarms it, so the player can drag off the sign to
  // cancel.
  if (over && (g_InputState.mouse & 0x10000u)) o->data[3] = 1;
  if (o->data[3] != 0 && !(g_InputState.mouse & 1u)) {
    o->data[3] = 0;
    if (!over) return;
    o->data[2] = 60;
    o->data[4] = 1;
    // The player's own sign still changes its frame and starts the wait, but gives no order.
    if (r->id != World_GetPlayerId()) {
      ClientStateFlags |= client_state::kObjectSelected;
      // Both signs lead to the same order on the character, so the mode has to be handed over here
      // to tell selling from buying.
      Win_Stall_SetMode(o->data[1]);
      World_SetAttackOrder(r->id);
    }
  }
}

// ---- speech bubble: data[0] speaker handle, [1] frames left ----

void BubbleProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    const std::string a = LinesOf(o, 0), b = LinesOf(o, 1);
    // Half the width of the first line, at least 8. The second line does not widen the bubble.
    const std::int32_t half = std::max(8, Text_MeasureWidth(a.c_str(), 1, 0) / 2);
    const std::int32_t height = b.empty() ? 16 : 33;
    const std::int32_t base = Shape_LookupName("Shape\\Menu\\Sys\\MsgBar01_00.SHP");
    if (base >= 0) {
      Native_DrawSprite(0, o->x - half - 8, o->y - height, base, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
      // The zoom is 16.16, so this stretches the middle piece 2 * half times, which covers the gap
      // between the caps if the piece is one pixel wide. A text 60 wide gives half = 30, a zoom of
      // 60 and the left cap at x - 38.
      Native_DrawSprite(kDrawZoom, o->x - half, o->y - height, base + 2, o->plane, 0, (2 * half) << 16, 0x10000, 0, 0, 0, 0);
      Native_DrawSprite(0, o->x + half, o->y - height, base + 3, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
      Native_DrawSprite(0, o->x, o->y, base + (b.empty() ? 1 : 4), o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    }
    Text_Draw(1, 0, o->x - half, o->y - height, a.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 9);
    if (!b.empty())
      Text_Draw(1, 0, o->x - half, o->y - height + 18, b.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 9);
    return;
  }
  FirstFrame(o);
  const auto speakerHandle = static_cast<ObjectHandle>(o->data[0]);
  SceneObject* c = Hud_FromHandle(speakerHandle);
  // The counter starts at 300 and is lowered before the test, so the bubble goes on its 300th
  // update, or earlier when the speaker's object is gone. A speaker without a record keeps the
  // bubble, which is why r is tested again below.
  if (c == nullptr || --o->data[1] <= 0) {
    const auto it = g_over.bubbleOf.find(speakerHandle);
    // The entry is dropped only while it still names this bubble; otherwise a newer bubble of the
    // same speaker would lose its entry.
    if (it != g_over.bubbleOf.end() && it->second == Hud_GetHandle(o)) g_over.bubbleOf.erase(it);
    g_over.lines.erase(Hud_GetHandle(o));
    Hud_DestroyObject(o);
    return;
  }
  const WorldCharacter* r = Info(c);
  std::int32_t raise = HeadHeight(c);
  // MarkerProc adds the same 40 under the same condition, which keeps a side marker 40 above the
  // bubble's point in both cases. Change the two together.
  if (r != nullptr && r->mountItem == 0 && (r->stateFlags & 0x2000000u)) raise += 40;
  o->plane = c->plane;
  // Over the head where the view draws the speaker, as the stall sign: the bubble is drawn in
  // screen coordinates, and the world point would leave it far from the figure once the camera
  // has moved (under the chat frame on a road).
  std::int32_t head[2] = {0, 0};
  if (Win_View_ProjectPoint(c->x, c->y, c->baseHeight + raise, head) <= 0) {
    o->x = o->y = -10000;  // out of the view
    return;
  }
  o->x = head[0];
  o->y = head[1];
}

// ---- side marker: data[0] character handle ----

void MarkerProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    if (o->shapeId > 0)
      Native_DrawSprite(kDrawZoom, o->x, o->y, o->shapeId, o->plane, 0, o->zoomX, o->zoomY, 0, 0, 0, 0);
    return;
  }
  FirstFrame(o);
  const auto owner = static_cast<ObjectHandle>(o->data[0]);
  SceneObject* c = Hud_FromHandle(owner);
  const WorldCharacter* r = Info(c);
  // The marker ends with the stage flag or with the character's death. Erasing the owner from
  // marked is what lets World_AttachStageMarker give that character a new one.
  if (r == nullptr || !(r->stateFlags & char_flags::kStageMarker) || (r->stateFlags & char_flags::kDead)) {
    g_over.marked.erase(owner);
    Hud_DestroyObject(o);
    return;
  }
  // One plane below the character's, but not under 0.
  o->plane = std::max(0, c->plane - 1);
  std::int32_t raise = HeadHeight(c) + 40;
  if (r->mountItem == 0 && (r->stateFlags & 0x2000000u)) raise += 40;
  // Over the head where the view draws the figure (the ground may be seen in perspective), as
  // the stall sign and the speech bubble: the world point lies elsewhere once the view scrolls.
  std::int32_t head[2] = {0, 0};
  if (Win_View_ProjectPoint(c->x, c->y, c->baseHeight + raise, head) <= 0) {
    // There is no early return here, unlike in the stall sign and the bubble: zoom and animation
    // go on while the marker is out of view.
    o->x = o->y = -10000;  // out of the view
  } else {
    o->x = head[0];
    o->y = head[1];
  }
  o->zoomX = c->zoomX;
  o->zoomY = c->zoomY;
  // The picture changes every 6 updates and has five frames, so one round takes 30 updates. The
  // offsets of World_StageMarkerOffset are multiples of five for this reason.
  if (--o->data[2] <= 0) {
    o->data[2] = 6;
    o->data[3] = (o->data[3] + 1) % 5;
  }
  o->shapeId = o->data[1] + o->data[3];
}

// ---- effect ring: data[0] character handle, [1] base, [2] count, [3] delay, [4] frame, [5] wait,
// [6] height above the feet + 1 (0: just over the head) ----

void RingProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  // May be null in both branches: the draw pass then skips the ring, and the update destroys it.
  SceneObject* c = Hud_FromHandle(static_cast<ObjectHandle>(o->data[0]));
  if (flags == -1) {
    if (c == nullptr) return;
    // data[6] holds the height plus 1, so that 0 can mean "no height given" and a height of 0
    // stays possible. A stored 51 means 50 above the feet.
    const std::int32_t raise = o->data[6] > 0 ? o->data[6] - 1 : HeadHeight(c) + 10;
    // The raise shrinks with the figure, and a zoom of 0 counts as full size. A raise of 118 at
    // zoomY 0x8000 gives 59.
    const std::int32_t h = raise * (c->zoomY != 0 ? c->zoomY : 0x10000) / 0x10000;
    // Over the figure where the view draws it, not at its world point.
    std::int32_t at[2] = {0, 0};
    if (Win_View_ProjectPoint(c->x, c->y, c->baseHeight + h, at) <= 0) return;
    o->x = at[0];
    o->y = at[1];
    Native_DrawSprite(0, at[0], at[1], o->data[1] + o->data[4], o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    return;
  }
  FirstFrame(o);
  const WorldCharacter* r = Info(c);
  if (r == nullptr || !(r->stateFlags & char_flags::kDizzy)) {
    // Clears the bit StartRing tests. If it stayed set, the character could not get another ring.
    if (c != nullptr) c->stateFlags &= ~kRingFlag;
    Hud_DestroyObject(o);
    return;
  }
  o->plane = c->plane;
  // The lower limit of 1 makes a delay of 0 advance on each update, and keeps a frame count of 0
  // from dividing by zero.
  if (++o->data[5] >= std::max(1, o->data[3])) {
    o->data[5] = 0;
    o->data[4] = (o->data[4] + 1) % std::max(1, o->data[2]);
  }
}

// ---- target bar: data[0] shown id, [1] refresh counter, [2] hp value, [3] fading id, [4] fade
// counter; the name in the lines map ----

std::int32_t HpValueOf(const WorldCharacter* r) {
  // Packs what the bar needs into one word: the percent in the low byte, 0x40000000 for "no gauge"
  // and the top bit for a gauge of double width. At 75 percent the value is 75, or 0x8000004B with
  // the wide gauge.
  if (r == nullptr || r->kind == 0) return 0x40000000;
  std::int32_t v = r->hpPercent;
  if (r->stateFlags & 0x60000000u) v |= static_cast<std::int32_t>(0x80000000u);
  return v;
}

// While the assistant plays and asks for it, its target is the one the bar shows, and so the
// player's current target too.
void FollowAssistantTarget() {
  const std::int32_t target = g_UpperHooks.assistTargetId();
  if (target == 0) return;
  const GameState* gs = State_GetGameState();
  const bool idle = gs != nullptr && gs->own.head.action <= kIdleActionMax;
  // The first option holds whatever the player is doing; the other two count only while the
  // player's action is an idle one.
  const bool wanted = g_UpperHooks.assistOptionOn(kAssistShowAlways) != 0 ||
                      (idle && (g_UpperHooks.assistOptionOn(kAssistShowIdle) != 0 || g_UpperHooks.assistOptionOn2(kAssistShowIdle2) != 0));
  // A target without an object is not taken over, as it would merely start the bar's grace
  // countdown.
  if (wanted && World_FindCharacterObject(target) != nullptr) World_SetCurrentTarget(target);
}

// Takes a snapshot of name, level and HP for the draw pass, which reads only the stored text and
// data[2]. The bar may therefore lag behind the record until the next refresh.
void RefreshTarget(SceneObject* bar, SceneObject* c) {
  const WorldCharacter* r = Info(c);
  std::string name;
  // A name on the object itself goes before the one in the record. Both are fixed fields that may
  // lack a terminator, hence the bounded length.
  if (c != nullptr && c->name[0] != 0) name.assign(c->name, strnlen(c->name, sizeof c->name));
  else if (r != nullptr) name.assign(r->name, strnlen(r->name, sizeof r->name));
  if (r != nullptr && r->kind != 0) {
    char extra[48];
    std::snprintf(extra, sizeof extra, "(LV:%d>HP:%d%%)", static_cast<int>(r->unknown118[0]), static_cast<int>(r->hpPercent));
    name += extra;
  }
  g_over.lines[Hud_GetHandle(bar)] = name;
  bar->data[2] = HpValueOf(r);
}

// A name box 30 pixels high: black and translucent, the name-box pieces at its ends and
// stretched between them, the name centred in it.
void DrawNameBox(std::int32_t x, std::int32_t y, std::int32_t w, const char* name, std::uint32_t colour,
                 std::int32_t plane) {
  Menu_FillBox(x, y, x + w - 1, y + kNameBoxHeight - 1, plane, 0, kFillBlend);
  const std::int32_t pieces = Shape_LookupName(kNameBoxShape);
  if (pieces >= 0) {
    std::int32_t hx = 0, hy = 0, leftW = 0, rightW = 0, midW = 0, h = 0;
    Shape_GetInfo(pieces, &hx, &hy, &leftW, &h);
    Shape_GetInfo(pieces + 1, &hx, &hy, &midW, &h);
    Shape_GetInfo(pieces + 2, &hx, &hy, &rightW, &h);
    // What the two caps leave for the middle piece, which is stretched to it in 16.16. With w =
    // 120, caps of 10 and a middle 8 wide, 100 / 8 = 12.5 gives 0xC8000. A box no wider than its
    // caps gets no middle.
    const std::int32_t inner = w - leftW - rightW;
    Native_DrawSprite(0, x, y, pieces, plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    if (inner > 0 && midW > 0)
      Native_DrawSprite(kDrawZoom, x + leftW, y, pieces + 1, plane, 0,
                        static_cast<std::int32_t>((std::int64_t{inner} << 16) / midW), 0x10000, 0, 0, 0, 0);
    Native_DrawSprite(0, x + w - rightW, y, pieces + 2, plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
  }
  Text_DrawCentered(1, 0, x, y + 8, name, plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, colour, w);
}

std::string ListName(std::int32_t i) {
  return std::string(g_over.listNames[i], strnlen(g_over.listNames[i], sizeof g_over.listNames[i]));
}

// List modes 1 and 2: up to four candidates side by side under the bar; the one under the
// pointer is what a click on the world then aims at.
void DrawTargetList(const SceneObject* bar) {
  const std::int32_t mode = g_over.listMode;
  if (mode != 1 && mode != 2) return;
  const std::uint32_t now = Plat_GetTicks();
  // The unsigned difference stays right when the tick counter wraps. Stepping the mode does not
  // rebuild the list by itself; the old candidates stay until the second is over.
  if (!g_over.listBuilt || now - g_over.listTick >= kListRebuildMs) {
    g_over.listBuilt = true;
    g_over.listTick = now;
    g_over.listCount = World_ListTargets(g_over.listIds, g_over.listNames, kListMax, Key_GetLastHotKeySkill(), mode);
    // The count is used to index the fixed arrays, so it is held to 0..4 whatever the call
    // answers.
    g_over.listCount = std::clamp(g_over.listCount, 0, kListMax);
  }
  const std::int32_t y = bar->y + 40;
  // With no candidates the middle piece alone is drawn, unstretched, so the player still sees that
  // a list mode is on.
  if (g_over.listCount == 0) {
    const std::int32_t middle = Shape_LookupName(kNameBoxShape);
    if (middle >= 0) Native_DrawSprite(0, bar->x, y, middle + 1, bar->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    return;
  }
  std::int32_t widths[kListMax] = {};
  std::int32_t total = kListGap * (g_over.listCount - 1);
  for (std::int32_t i = 0; i < g_over.listCount; ++i) {
    // The 16 pixels are 8 on either side of the centred name. Two boxes of 100 and 80 with the gap
    // of 15 make 195, so the row starts 97 left of the bar's centre.
    widths[i] = Text_MeasureWidth(ListName(i).c_str(), 1, 0) + 16;
    total += widths[i];
  }
  std::int32_t x = bar->x - total / 2;
  for (std::int32_t i = 0; i < g_over.listCount; ++i) {
    DrawNameBox(x, y, widths[i], ListName(i).c_str(), 1, bar->plane);
    if (Hud_IsFrameHovered(x, y, widths[i], kNameBoxHeight, g_over.listIds[i], 0))
      World_SetCursorTagTarget(g_over.listIds[i]);
    x += widths[i] + kListGap;
  }
}

void TargetBarProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    // Polled in each draw pass, so a held key or button asks again and again; the time gap in
    // Hud_StepTargetListMode keeps the mode from racing through its values.
    if (Plat_IsKeyDown(os::VK_RCONTROL) || (g_InputState.mouse & kMiddleButton)) Hud_StepTargetListMode();
    // Cleared before the list and the bar test the pointer, so the tag does not outlive the hover.
    // Either of them may set it again below.
    World_SetCursorTagTarget(0);
    DrawTargetList(o);
    // After the target is dropped the last id stays in data[3], which keeps the name and gauge on
    // the screen until the fade counter ends.
    const std::int32_t id = o->data[0] != 0 ? o->data[0] : o->data[3];
    if (id == 0) return;
    const std::string name = LinesOf(o, 0);
    const std::int32_t width = Text_MeasureWidth(name.c_str(), 1, 0) + 16;
    const std::int32_t cx = o->x;
    const std::int32_t hp = o->data[2] & 0xFF;
    // Colour 1 from 80 percent, 3 from 30 to 79 and 2 below. A target without a gauge has a low
    // byte of 0 and so also gets 2.
    const std::uint32_t colour = hp >= 80 ? 1u : hp >= 30 ? 3u : 2u;
    DrawNameBox(cx - width / 2, o->y - 15, width, name.c_str(), colour, o->plane);
    const std::int32_t current = World_GetCurrentTarget();
    if (current != 0 && Hud_IsFrameHovered(cx - width / 2, o->y - 15, width, kNameBoxHeight, current, 0))
      World_SetCursorTagTarget(current);
    if (!(o->data[2] & 0x40000000)) {
      const std::int32_t bar = Shape_LookupName(kGaugeShape);
      const bool wide = (o->data[2] & static_cast<std::int32_t>(0x80000000u)) != 0;
      // The wide gauge is the same 98-pixel picture at zoom 2. The fill is clipped by percent of
      // this width: 50 percent of the wide one shows 98 pixels.
      const std::int32_t w = wide ? 196 : 98;
      if (bar >= 0) {
        Native_DrawSprite(kDrawZoom, cx - w / 2, o->y + 16, bar, o->plane, 0, wide ? 0x20000 : 0x10000, 0x10000, 0, 0, 0, 0);
        Native_DrawSprite(kDrawZoom | kDrawOwnClip, cx - w / 2, o->y + 16, bar + 1, o->plane, 0, wide ? 0x20000 : 0x10000,
                          0x10000, cx - w / 2, o->y + 16, cx - w / 2 + w * std::min(hp, 100) / 100, o->y + 40);
      }
    }
    return;
  }
  FirstFrame(o);
  // Set anew on each update, so the bar stays centred when the screen width changes.
  o->x = Gfx_GetScreenWidth() / 2;
  // Has to run before the current target is read, so that the assistant's choice reaches the bar
  // in the same update.
  FollowAssistantTarget();
  const std::int32_t target = World_GetCurrentTarget();
  if (target == 0) {
    // The first update without a target moves the shown id to the fading one. The countdown below
    // starts in that same update and forgets the id when it reaches 0.
    if (o->data[0] != 0) {
      o->data[3] = o->data[0];
      o->data[4] = kTargetFade;
      o->data[0] = 0;
    }
    if (o->data[4] > 0 && --o->data[4] == 0) o->data[3] = 0;
    o->data[2] &= static_cast<std::int32_t>(0xC0000000u) | 0xFF;
    return;
  }
  SceneObject* c = World_FindCharacterObject(target);
  if (c == nullptr) {
    // A target out of view keeps its bar for a while, then is forgotten.
    if (--g_over.grace <= 0) {
      // Refilled before the target is dropped, so the next target starts with the full grace.
      g_over.grace = kTargetGrace;
      World_SetCurrentTarget(0);
    }
    return;
  }
  g_over.grace = kTargetGrace;
  // A new target is read at once; the same one is read again every 60 updates.
  if (o->data[0] != target) {
    o->data[0] = target;
    o->data[1] = kTargetRefresh;
    o->data[4] = kTargetFade;
    RefreshTarget(o, c);
  } else if (--o->data[1] <= 0) {
    o->data[1] = kTargetRefresh;
    RefreshTarget(o, c);
  }
}

// ---- kill badge: data[0] last count, data[1] 1 while own count; the pointer in the lines ----

std::unordered_map<ObjectHandle, const std::int32_t*> g_killSources;

void KillBadgeProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  const auto it = g_killSources.find(Hud_GetHandle(o));
  const std::int32_t* source = it != g_killSources.end() ? it->second : &g_over.ownKills;
  const StageRecord* stage = Tbl_GetStageRecord(State_GetOwnMap());
  const std::int32_t warKind = stage != nullptr ? stage->warKind : 0;
  if (flags == -1) {
    // Stages of war kinds 4 and 5 show no badge.
    if (warKind == 4 || warKind == 5) return;
    const GameState* gs = State_GetGameState();
    const bool war = gs != nullptr && gs->warSwitch != 0;
    // Outside a war the badge stays hidden until there is a kill to show.
    if (!war && o->data[0] == 0) return;
    const std::int32_t badge = Shape_LookupName("Shape\\Menu\\100kill_ok.SHP");
    const std::int32_t digits = Shape_LookupName("Shape\\Menu\\100kill_0.SHP");
    if (badge < 0 || digits < 0) return;
    Native_DrawSprite(0, o->x, o->y, badge, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    if (war) {
      // The war's score of this stage: its count on the badge, one side's label at the top
      // left of the screen and the other's beside the badge, each in its side's colour.
      const HistoryEntry* h = App_GetHistoryEntry(State_GetOwnMap());
      // Without a history entry for the map, the badge picture stands alone.
      if (h == nullptr) return;
      const std::string count(h->valueText, strnlen(h->valueText, sizeof h->valueText));
      const std::string first(h->firstLabel, strnlen(h->firstLabel, sizeof h->firstLabel));
      const std::string second(h->secondLabel, strnlen(h->secondLabel, sizeof h->secondLabel));
      Text_DrawSpriteStringRight(digits, 10, '0', o->x, o->y, 12, o->plane, count.c_str(), 0, 0);
      Text_Draw(1, 0, 30, 99, first.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, h->firstColour);
      const std::int32_t w = Text_MeasureWidth(second.c_str(), 1, 0);
      Text_Draw(1, 0, o->x - w - 4, o->y + 4, second.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000,
                h->secondColour);
      return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", o->data[0]);
    Text_DrawSpriteStringRight(digits, 10, '0', o->x, o->y, 12, o->plane, text, 0, 0);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    FirstFrame(o);
    // Checked once, on the first update: without both shapes the badge has nothing to draw and
    // removes itself. The object must not be touched after that, either here or by the caller.
    if (Shape_LookupName("Shape\\Menu\\100kill_ok.SHP") < 0 || Shape_LookupName("Shape\\Menu\\100kill_0.SHP") < 0) {
      g_killSources.erase(Hud_GetHandle(o));
      Hud_DestroyObject(o);
      return;
    }
  }
  const GameState* gs = State_GetGameState();
  // During a war the stored count stands still, because the draw pass then shows the war's score
  // instead; it catches up on the first update after the war.
  if ((gs == nullptr || gs->warSwitch == 0) && source != nullptr && *source != o->data[0]) o->data[0] = *source;
}

// ---- the own character's time texts and ally panel ----

// A duration's text, formatted anew only when its value changes.
struct TimerText {
  // Starts at 0 to match the empty text, so a timer that has not run draws nothing and is not
  // formatted.
  std::int32_t value = 0;
  char text[32] = "";
};
TimerText g_timers[2];

void DrawTimer(TimerText& t, std::int32_t seconds, std::int32_t x, std::int32_t y, std::int32_t centred) {
  if (seconds != t.value) {
    t.value = seconds;
    if (seconds > 0) Win_Util_FormatDuration(seconds, t.text, sizeof t.text, 0);
    else t.text[0] = '\0';
  }
  if (t.text[0] == '\0') return;
  if (centred == 1) x -= Text_MeasureWidth(t.text, 1, 0) / 2;
  // The text in colour 9, one pixel right and down, serves as a shadow and must come before the
  // text itself.
  Text_Draw(1, 0, x + 1, y + 1, t.text, kOverlayPlane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 9);
  Text_Draw(1, 0, x, y, t.text, kOverlayPlane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 1);
}

}  // namespace

void Hud_DrawRemainingTime(std::int32_t x, std::int32_t y, std::int32_t centred) {
  DrawTimer(g_timers[0], Win_Util_GetCountdown(0), x, y, centred);
}

void Hud_DrawSecondTimer(std::int32_t x, std::int32_t y, std::int32_t centred) {
  // Leaves the cached text as it was, so Hud_GetTimerText(1) goes on answering the last one drawn.
  if (Win_Util_GetCountdownEnabled() == 0) return;
  DrawTimer(g_timers[1], Win_Util_GetCountdown(1), x, y, centred);
}

const char* Hud_GetTimerText(std::int32_t which) {
  // Answers the cache as the last draw left it and formats nothing itself. An index other than 0
  // or 1 gives an empty string, not a read past the array.
  return which == 0 || which == 1 ? g_timers[which].text : "";
}

std::int32_t Hud_GetAllyEntries(AllyEntry* out, std::int32_t max) {
  const MapBoundBlock& b = World_GetMapBoundBlock();
  if (!(b.presenceSwitch & 0x01) || out == nullptr || max <= 0) return 0;
  const auto count = static_cast<std::int32_t>(LoadLe32(b.block));
  // The count comes from the block and is not trusted: a value like 0xFFFFFFFF reads as -1 and
  // becomes 0, and a large one is cut to the caller's room and the block's entry limit.
  const std::int32_t n = std::clamp(count, 0, std::min(max, kAllyEntries));
  for (std::int32_t i = 0; i < n; ++i) {
    // After the 4-byte count come entries of 12 bytes: face and kind share the first word, then
    // key and value. A first word of 0x00010005 is face 5 of kind 1.
    const std::uint8_t* e = b.block + 4 + 12 * i;
    const std::uint32_t first = LoadLe32(e);
    out[i].face = static_cast<std::int32_t>(first & 0xFFFF);
    out[i].kind = static_cast<std::int32_t>(first >> 16);
    out[i].key = LoadLe32(e + 4);
    out[i].value = static_cast<std::int32_t>(LoadLe32(e + 8));
  }
  return n;
}

void Hud_DrawAllyPanel(std::int32_t x, std::int32_t y) {
  AllyEntry entries[kAllyEntries];
  const std::int32_t n = Hud_GetAllyEntries(entries, kAllyEntries);
  if (n == 0) return;
  const std::int32_t frames = Shape_LookupName(kAllyFrameShape);
  const std::int32_t gauge = Shape_LookupName(kGaugeShape);
  const std::int32_t digits = Shape_LookupName(kDigitShape);
  for (std::int32_t i = 0; i < n; ++i) {
    const AllyEntry& e = entries[i];
    // Four cells to a row, 38 apart across and 40 down: entry 5 lies at x + 38, y + 40.
    const std::int32_t ex = x + 38 * (i % 4), ey = y + 40 * (i / 4);
    if (frames >= 0) Native_DrawSprite(0, ex, ey, frames + 3, kOverlayPlane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    const std::int32_t face = Win_Face_GetNpcPortraitShape(e.face);
    // 0.684 x 0.571 of the portrait fits it into the cell's frame.
    if (face >= 0) Native_DrawSprite(kDrawZoom, ex + 1, ey + 1, face, kOverlayPlane, 0, 44827, 37421, 0, 0, 0, 0);
    if (gauge < 0) continue;
    const std::int32_t gy = ey + 31;
    // The gauge is a 36-pixel bar in its 38-pixel cell, whatever the bar picture's width.
    Native_DrawSprite(kDrawOwnClip, ex + 1, gy, gauge, kOverlayPlane, 0, 0x10000, 0x10000, ex + 1, gy, ex + 37, gy + 8);
    // For kind 1 the value is a percent and sets the fill; 50 gives 18. Other kinds keep a full
    // gauge and show the value as a number above it.
    std::int32_t fill = 36;
    if (e.kind == 1) {
      fill = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{e.value} * 36 / 100, 0, 36));
    } else if (digits >= 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", e.value);
      Text_DrawSpriteString(digits, 10, '0', ex + 2, ey + 20, 6, kOverlayPlane, text, 0, 0);
    }
    if (fill > 0)
      Native_DrawSprite(kDrawOwnClip, ex + 1, gy, gauge + 1, kOverlayPlane, 0, 0x10000, 0x10000, ex + 1, gy,
                        ex + fill, gy + 8);
  }
}

void World_SplitStallText(const char* text, std::string* first, std::string* second) {
  first->clear();
  second->clear();
  if (text == nullptr) return;
  // At most 71 bytes are read. The first line takes up to 14 without halving a two-byte character:
  // one that would start at byte 13 moves to the second line, leaving the first with 13. A lead
  // byte at the very end counts as a single byte.
  const std::size_t n = strnlen(text, 71);
  std::size_t p = 0;
  while (p < n) {
    const bool wide = IsLead(static_cast<unsigned char>(text[p])) && p + 1 < n;
    if ((wide && p >= 13) || (!wide && p >= 14)) break;
    p += wide ? 2 : 1;
  }
  first->assign(text, p);
  second->assign(text + p, n - p);
}

void World_SplitBubbleText(const char* text, std::string* first, std::string* second) {
  first->clear();
  second->clear();
  if (text == nullptr) return;
  // At most 64 bytes are read, two lines of 32. If a two-byte character would start at byte 31 of
  // the first line, that line ends there and the second begins with it. Text beyond the second
  // line's 32 bytes is dropped.
  const std::size_t n = strnlen(text, 2 * kBubbleField);
  auto cut = [&](std::size_t from) {
    std::size_t p = from;
    while (p < n && p - from < static_cast<std::size_t>(kBubbleField)) {
      const std::size_t step = IsLead(static_cast<unsigned char>(text[p])) && p + 1 < n ? 2 : 1;
      if (p - from + step > static_cast<std::size_t>(kBubbleField)) break;
      p += step;
    }
    return p;
  };
  // The second cut starts where the first ended, which is a character boundary, so the lead-byte
  // test stays valid there.
  const std::size_t a = cut(0);
  first->assign(text, a);
  const std::size_t b = cut(a);
  second->assign(text + a, b - a);
}

void World_ShowStallSign(SceneObject* character, const char* text, std::int32_t) {
  if (character == nullptr) return;
  std::string a, b;
  World_SplitStallText(text, &a, &b);
  // Makes a selling and a buying sign, both with the same text. Their start position is the world
  // point; the first update moves them to the screen.
  for (std::int32_t mode = 0; mode < 2; ++mode) {
    SceneObject* o = Hud_CreateObject(character->x, character->y, nullptr, kOverlayPlane, &StallProc);
    if (o == nullptr) return;
    o->data[0] = static_cast<std::int32_t>(Hud_GetHandle(character));
    o->data[1] = mode;
    g_over.lines[Hud_GetHandle(o)] = a + "\n" + b;
  }
}

void World_ShowSpeechBubble(SceneObject* character, const char* text) {
  if (character == nullptr || text == nullptr) return;
  SceneObject* own = Hud_FromHandle(World_GetPlayerHandle());
  // The limit works in one direction: speakers more than 640 above the player, towards smaller y,
  // get no bubble, while those below are not limited. With the player at y 2000, a speaker at 1300
  // is refused and one at 1400 is shown. Without an own character no bubble appears.
  if (own == nullptr || own->y - character->y > kBubbleReach) return;
  const ObjectHandle speaker = Hud_GetHandle(character);
  const auto it = g_over.bubbleOf.find(speaker);
  // A speaker has one bubble at a time. The old one is removed with its text, and its map entry
  // goes even if the object had already ended.
  if (it != g_over.bubbleOf.end()) {
    if (SceneObject* old = Hud_FromHandle(it->second)) {
      g_over.lines.erase(it->second);
      Hud_DestroyObject(old);
    }
    g_over.bubbleOf.erase(it);
  }
  SceneObject* o = Hud_CreateObject(character->x, character->y, nullptr, kOverlayPlane, &BubbleProc);
  if (o == nullptr) return;
  o->data[0] = static_cast<std::int32_t>(speaker);
  o->data[1] = kBubbleLife;
  std::string a, b;
  World_SplitBubbleText(text, &a, &b);
  g_over.lines[Hud_GetHandle(o)] = a + "\n" + b;
  g_over.bubbleOf[speaker] = Hud_GetHandle(o);
}

SceneObject* World_GetSpeechBubble(const SceneObject* character) {
  const auto it = g_over.bubbleOf.find(Hud_GetHandle(character));
  // Null also when the remembered bubble no longer exists.
  return it != g_over.bubbleOf.end() ? Hud_FromHandle(it->second) : nullptr;
}

std::int32_t World_StageMarkerOffset(std::int32_t warKind, std::int32_t side) {
  // Picks one of three runs of five pictures, starting at 0, 5 or 10, by war kind and side. For
  // war kind 3 and side 2 the offset is 5, so MarkerProc plays pictures 5 to 9 of the sheet.
  switch (warKind) {
    case 1: return side == 1 ? 10 : 0;
    case 2: return side == 1 ? 5 : 0;
    case 3: return side == 1 ? 10 : 5;
    default: return 0;
  }
}

void World_AttachStageMarker(SceneObject* character, std::int32_t side) {
  if (character == nullptr) return;
  const StageRecord* stage = Tbl_GetStageRecord(State_GetOwnMap());
  if (stage == nullptr || stage->stageMode != 5) return;
  const ObjectHandle h = Hud_GetHandle(character);
  // A character keeps its one marker. A call with another side changes nothing while that marker
  // stands, since the side is fixed when the marker is made.
  if (g_over.marked.count(h) != 0 && Hud_FromHandle(h) != nullptr) return;
  const std::int32_t base = Shape_LookupName("Shape\\Menu\\flags\\flag01_0001.SHP");
  SceneObject* o = Hud_CreateObject(character->x, character->y, nullptr, kOverlayPlane, &MarkerProc);
  if (o == nullptr) return;
  g_over.marked[h] = true;
  o->data[0] = static_cast<std::int32_t>(h);
  o->data[1] = base < 0 ? -1 : base + World_StageMarkerOffset(stage->warKind, side);
  o->data[2] = 6;
  o->data[3] = 0;
}

namespace {
SceneObject* StartRing(ObjectHandle character, std::int32_t shapeBase, std::int32_t frameCount, std::int32_t frameDelay) {
  SceneObject* c = Hud_FromHandle(character);
  // One ring per character: the flag turns away a second request until RingProc has removed the
  // first.
  if (c == nullptr || (c->stateFlags & kRingFlag)) return nullptr;
  SceneObject* o = Hud_CreateObject(c->x, c->y, nullptr, kOverlayPlane, &RingProc);
  if (o == nullptr) return nullptr;
  // Set only after the ring object exists. Setting it earlier would lock the character out of
  // rings if the creation failed, since no RingProc would run to clear it.
  c->stateFlags |= kRingFlag;
  o->data[0] = static_cast<std::int32_t>(character);
  o->data[1] = shapeBase;
  o->data[2] = frameCount;
  o->data[3] = frameDelay;
  return o;
}
}  // namespace

void World_ShowEffectRing(ObjectHandle character, std::int32_t shapeBase, std::int32_t frameCount, std::int32_t frameDelay) {
  StartRing(character, shapeBase, frameCount, frameDelay);
}

void World_AttachEffect(SceneObject* object, std::int32_t shape, std::int32_t kind, std::int32_t height) {
  // The looping kind is the only one characters carry: it lasts while the state that asked
  // for it (dizziness) holds, and one is enough.
  constexpr std::int32_t kLoopingKind = 3;
  if (object == nullptr || shape < 0 || kind != kLoopingKind) return;
  // A single frame with delay 1 gives a still picture. A negative height counts as 0, and the
  // added 1 marks the height as given for RingProc.
  if (SceneObject* o = StartRing(Hud_GetHandle(object), shape, 1, 1)) o->data[6] = std::max(0, height) + 1;
}

SceneObject* Hud_CreateTargetBar() {
  SceneObject* o = Hud_CreateObject(Gfx_GetScreenWidth() / 2, 42, nullptr, kOverlayPlane, &TargetBarProc);
  g_over.targetBar = Hud_GetHandle(o);
  g_over.grace = kTargetGrace;
  return o;
}

std::int32_t Hud_GetTargetBarId(const SceneObject* bar) { return bar != nullptr ? bar->data[0] : 0; }
const char* Hud_GetTargetBarName(const SceneObject* bar) {
  // The answer points into this static string, so it holds only until the next call; copy it to
  // keep it longer.
  static std::string name;
  name = bar != nullptr ? LinesOf(bar, 0) : std::string();
  return name.c_str();
}
std::int32_t Hud_GetTargetBarHp(const SceneObject* bar) { return bar != nullptr ? bar->data[2] : 0; }
std::int32_t Hud_GetTargetListMode() { return g_over.listMode; }

std::int32_t Hud_StepTargetListMode() {
  const std::uint32_t now = Plat_GetTicks();
  // Answers 0 and changes nothing within 600 ms of the last step. The flag lets the first step
  // through whatever the tick is.
  if (g_over.listModeChanged && now - g_over.listModeTick < kListModeGapMs) return 0;
  g_over.listModeChanged = true;
  g_over.listModeTick = now;
  g_over.listMode = (g_over.listMode + 1) % 3;
  return 1;
}

void Hud_CreateKillBadge(const std::int32_t* killCount) {
  SceneObject* o = Hud_CreateObject(956 + Win_Hud_GetExtraWidth2(), 158, nullptr, kOverlayPlane, &KillBadgeProc);
  if (o == nullptr) return;
  // The pointer is kept, not the number, and is read on updates outside a war, so the counter has
  // to outlive the badge. The entry must be made before the call below, which looks it up by
  // handle.
  g_killSources[Hud_GetHandle(o)] = killCount;
  // Runs the first update at once, so missing shapes are found here. The badge may be destroyed on
  // return and is not used again.
  KillBadgeProc(o, 0);
}

void Hud_CreateKillBadge() { Hud_CreateKillBadge(nullptr); }
