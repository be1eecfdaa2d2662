// Stall signs, speech bubbles, side markers, effect rings, the target bar and the kill badge
// (see character_overlays.h).

#include "client/world/character_overlays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "client/menu/menu_draw.h"
#include "client/script/script_host.h"
#include "client/shell/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/text_layout.h"
#include "client/tables/game_state.h"
#include "client/tables/record_accessors.h"
#include "client/tables/stage_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/hot_keys.h"
#include "client/world/hud_objects.h"
#include "client/world/orders.h"
#include "client/world/presence_messages.h"
#include "client/world/status_bar.h"
#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

#include "client/world/player_view_standin.h"

namespace {

constexpr std::int32_t kOverlayPlane = 380;
constexpr std::int32_t kBubbleLife = 300, kBubbleReach = 640, kBubbleField = 32;
constexpr std::uint32_t kRingFlag = 0x1000;
constexpr std::int32_t kTargetGrace = 300, kTargetRefresh = 60, kTargetFade = 60;
constexpr std::uint32_t kListModeGapMs = 600;

struct Overlays {
  std::unordered_map<ObjectHandle, ObjectHandle> bubbleOf;  // speaker -> bubble
  std::unordered_map<ObjectHandle, std::string> lines;      // overlay -> its text lines, '\n' apart
  std::unordered_map<ObjectHandle, bool> marked;            // characters with a side marker
  std::int32_t listMode = 0;
  std::uint32_t listModeTick = 0;
  bool listModeChanged = false;
  std::int32_t grace = kTargetGrace;
  ObjectHandle targetBar = 0;
  std::int32_t ownKills = 0;
};
Overlays g_over;

bool IsLead(unsigned char c) { return c >= 0x81; }

WorldCharacter* Info(SceneObject* o) { return o != nullptr ? World_GetCharacterInfo(o) : nullptr; }

// The height over a character's feet where its overlays sit.
std::int32_t HeadHeight(SceneObject* c) {
  const WorldCharacter* r = Info(c);
  return r != nullptr ? Tbl_GetCharacterDrawHeight(r) : 108;
}

void FirstFrame(SceneObject* o) {
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
}

std::string LinesOf(const SceneObject* o, int which) {
  const auto it = g_over.lines.find(Hud_GetHandle(o));
  if (it == g_over.lines.end()) return {};
  const std::size_t cut = it->second.find('\n');
  if (which == 0) return it->second.substr(0, cut);
  return cut == std::string::npos ? std::string() : it->second.substr(cut + 1);
}

// ---- stall sign: data[0] character handle, [1] mode (0 selling, 1 buying), [2] wait, [3] armed,
// [4] clicked ----

void StallProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  SceneObject* c = Hud_FromHandle(static_cast<ObjectHandle>(o->data[0]));
  const WorldCharacter* r = Info(c);
  const bool selling = o->data[1] == 0;
  const char* shapeName = selling ? "Shape\\Menu\\Sys\\PShop01_01.SHP" : "Shape\\Menu\\Sys\\PShop21_01.SHP";
  const std::int32_t shape = Shape_LookupName(shapeName);
  if (flags == -1) {
    if (shape < 0) return;
    const bool hovered = g_InputState.mouseX >= o->x && g_InputState.mouseX < o->x + 21 && g_InputState.mouseY >= o->y &&
                         g_InputState.mouseY < o->y + 21;
    if (selling) {
      Menu_FillBox(o->x, o->y, o->x + 147, o->y + 42, o->plane, 0, kFillBlend);
      Native_DrawSprite(0, o->x + 22, o->y, shape + 2, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
      Text_Draw(1, 0, o->x + 28, o->y + 3, LinesOf(o, 0).c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 1);
      Text_Draw(1, 0, o->x + 28, o->y + 24, LinesOf(o, 1).c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 1);
    }
    const std::int32_t frame = shape + (o->data[4] != 0 ? 1 : 0);
    const bool pressed = hovered && (g_InputState.mouse & 1u);
    Native_DrawSprite(0, o->x, o->y + (pressed ? 1 : 0), frame, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    return;
  }
  FirstFrame(o);
  if (r == nullptr || !(r->stateFlags & char_flags::kStall)) {
    g_over.lines.erase(Hud_GetHandle(o));
    Hud_DestroyObject(o);
    return;
  }
  o->plane = c->plane;
  o->x = c->x + (selling ? -75 : 77);
  o->y = c->y - HeadHeight(c) - 30;
  o->collideX1 = 0;
  o->collideY1 = 0;
  o->collideX2 = 21;
  o->collideY2 = 21;
  if (o->data[2] > 0) {
    --o->data[2];
    return;
  }
  if (ClientStateFlags & client_state::kTradeHoldsInput) return;
  const bool over = g_InputState.mouseX >= o->x && g_InputState.mouseX < o->x + 21 && g_InputState.mouseY >= o->y &&
                    g_InputState.mouseY < o->y + 21;
  if (over && (g_InputState.mouse & 0x10000u)) o->data[3] = 1;
  if (o->data[3] != 0 && !(g_InputState.mouse & 1u)) {
    o->data[3] = 0;
    if (!over) return;
    o->data[2] = 60;
    o->data[4] = 1;
    if (r->id != World_GetPlayerId()) {
      ClientStateFlags |= client_state::kObjectSelected;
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
    const std::int32_t half = std::max(8, Text_MeasureWidth(a.c_str(), 1, 0) / 2);
    const std::int32_t height = b.empty() ? 16 : 33;
    const std::int32_t base = Shape_LookupName("Shape\\Menu\\Sys\\MsgBar01_00.SHP");
    if (base >= 0) {
      Native_DrawSprite(0, o->x - half - 8, o->y - height, base, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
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
  if (c == nullptr || --o->data[1] <= 0) {
    const auto it = g_over.bubbleOf.find(speakerHandle);
    if (it != g_over.bubbleOf.end() && it->second == Hud_GetHandle(o)) g_over.bubbleOf.erase(it);
    g_over.lines.erase(Hud_GetHandle(o));
    Hud_DestroyObject(o);
    return;
  }
  const WorldCharacter* r = Info(c);
  std::int32_t raise = HeadHeight(c);
  if (r != nullptr && r->mountItem == 0 && (r->stateFlags & 0x2000000u)) raise += 40;
  o->plane = c->plane;
  o->x = c->x;
  o->y = c->y - raise;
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
  if (r == nullptr || !(r->stateFlags & char_flags::kStageMarker) || (r->stateFlags & char_flags::kDead)) {
    g_over.marked.erase(owner);
    Hud_DestroyObject(o);
    return;
  }
  o->plane = std::max(0, c->plane - 1);
  std::int32_t raise = HeadHeight(c) + 40;
  if (r->mountItem == 0 && (r->stateFlags & 0x2000000u)) raise += 40;
  o->x = c->x;
  o->y = c->y - raise;
  o->zoomX = c->zoomX;
  o->zoomY = c->zoomY;
  if (--o->data[2] <= 0) {
    o->data[2] = 6;
    o->data[3] = (o->data[3] + 1) % 5;
  }
  o->shapeId = o->data[1] + o->data[3];
}

// ---- effect ring: data[0] character handle, [1] base, [2] count, [3] delay, [4] frame, [5] wait ----

void RingProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  SceneObject* c = Hud_FromHandle(static_cast<ObjectHandle>(o->data[0]));
  if (flags == -1) {
    if (c == nullptr) return;
    const std::int32_t h = (HeadHeight(c) + 10) * (c->zoomY != 0 ? c->zoomY : 0x10000) / 0x10000;
    Native_DrawSprite(0, c->x, c->y - h, o->data[1] + o->data[4], o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    return;
  }
  FirstFrame(o);
  const WorldCharacter* r = Info(c);
  if (r == nullptr || !(r->stateFlags & char_flags::kDizzy)) {
    if (c != nullptr) c->stateFlags &= ~kRingFlag;
    Hud_DestroyObject(o);
    return;
  }
  o->plane = c->plane;
  if (++o->data[5] >= std::max(1, o->data[3])) {
    o->data[5] = 0;
    o->data[4] = (o->data[4] + 1) % std::max(1, o->data[2]);
  }
}

// ---- target bar: data[0] shown id, [1] refresh counter, [2] hp value, [3] fading id, [4] fade
// counter; the name in the lines map ----

std::int32_t HpValueOf(const WorldCharacter* r) {
  if (r == nullptr || r->kind == 0) return 0x40000000;
  std::int32_t v = r->hpPercent;
  if (r->stateFlags & 0x60000000u) v |= static_cast<std::int32_t>(0x80000000u);
  return v;
}

void RefreshTarget(SceneObject* bar, SceneObject* c) {
  const WorldCharacter* r = Info(c);
  std::string name;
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

void TargetBarProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    if (g_InputState.keys & 0x10000u) Hud_StepTargetListMode();
    const std::int32_t id = o->data[0] != 0 ? o->data[0] : o->data[3];
    if (id == 0) return;
    const std::string name = LinesOf(o, 0);
    const std::int32_t width = Text_MeasureWidth(name.c_str(), 1, 0) + 16;
    const std::int32_t cx = o->x;
    Menu_FillBox(cx - width / 2, o->y - 15, cx + width / 2, o->y + 14, o->plane, 0, kFillBlend);
    const std::int32_t hp = o->data[2] & 0xFF;
    const std::uint32_t colour = hp >= 80 ? 1u : hp >= 30 ? 3u : 2u;
    Text_DrawCentered(1, 0, cx - width / 2, o->y - 8, name.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000,
                      colour, width);
    if (!(o->data[2] & 0x40000000)) {
      const std::int32_t bar = Shape_LookupName("Shape\\Menu\\Team_hp01.SHP");
      const bool wide = (o->data[2] & static_cast<std::int32_t>(0x80000000u)) != 0;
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
  o->x = Gfx_GetScreenWidth() / 2;
  const std::int32_t target = World_GetCurrentTarget();
  if (target == 0) {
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
      g_over.grace = kTargetGrace;
      World_SetCurrentTarget(0);
    }
    return;
  }
  g_over.grace = kTargetGrace;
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
    if (o->data[0] == 0 || warKind == 4 || warKind == 5) return;
    const std::int32_t badge = Shape_LookupName("Shape\\Menu\\100kill_ok.SHP");
    const std::int32_t digits = Shape_LookupName("Shape\\Menu\\100kill_0.SHP");
    if (badge < 0 || digits < 0) return;
    Native_DrawSprite(0, o->x, o->y, badge, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", o->data[0]);
    Text_DrawSpriteStringRight(digits, 10, '0', o->x, o->y, 12, o->plane, text, 0, 0);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    FirstFrame(o);
    if (Shape_LookupName("Shape\\Menu\\100kill_ok.SHP") < 0 || Shape_LookupName("Shape\\Menu\\100kill_0.SHP") < 0) {
      g_killSources.erase(Hud_GetHandle(o));
      Hud_DestroyObject(o);
      return;
    }
  }
  const GameState* gs = State_GetGameState();
  if ((gs == nullptr || gs->warSwitch == 0) && source != nullptr && *source != o->data[0]) o->data[0] = *source;
}

}  // namespace

void World_SplitStallText(const char* text, std::string* first, std::string* second) {
  first->clear();
  second->clear();
  if (text == nullptr) return;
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
  const std::size_t a = cut(0);
  first->assign(text, a);
  const std::size_t b = cut(a);
  second->assign(text + a, b - a);
}

void World_ShowStallSign(SceneObject* character, const char* text, std::int32_t) {
  if (character == nullptr) return;
  std::string a, b;
  World_SplitStallText(text, &a, &b);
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
  if (own == nullptr || own->y - character->y > kBubbleReach) return;
  const ObjectHandle speaker = Hud_GetHandle(character);
  const auto it = g_over.bubbleOf.find(speaker);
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
  return it != g_over.bubbleOf.end() ? Hud_FromHandle(it->second) : nullptr;
}

std::int32_t World_StageMarkerOffset(std::int32_t warKind, std::int32_t side) {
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

void World_ShowEffectRing(ObjectHandle character, std::int32_t shapeBase, std::int32_t frameCount, std::int32_t frameDelay) {
  SceneObject* c = Hud_FromHandle(character);
  if (c == nullptr || (c->stateFlags & kRingFlag)) return;
  SceneObject* o = Hud_CreateObject(c->x, c->y, nullptr, kOverlayPlane, &RingProc);
  if (o == nullptr) return;
  c->stateFlags |= kRingFlag;
  o->data[0] = static_cast<std::int32_t>(character);
  o->data[1] = shapeBase;
  o->data[2] = frameCount;
  o->data[3] = frameDelay;
}

SceneObject* Hud_CreateTargetBar() {
  SceneObject* o = Hud_CreateObject(Gfx_GetScreenWidth() / 2, 42, nullptr, kOverlayPlane, &TargetBarProc);
  g_over.targetBar = Hud_GetHandle(o);
  g_over.grace = kTargetGrace;
  return o;
}

std::int32_t Hud_GetTargetBarId(const SceneObject* bar) { return bar != nullptr ? bar->data[0] : 0; }
const char* Hud_GetTargetBarName(const SceneObject* bar) {
  static std::string name;
  name = bar != nullptr ? LinesOf(bar, 0) : std::string();
  return name.c_str();
}
std::int32_t Hud_GetTargetBarHp(const SceneObject* bar) { return bar != nullptr ? bar->data[2] : 0; }
std::int32_t Hud_GetTargetListMode() { return g_over.listMode; }

std::int32_t Hud_StepTargetListMode() {
  const std::uint32_t now = Plat_GetTicks();
  if (g_over.listModeChanged && now - g_over.listModeTick < kListModeGapMs) return 0;
  g_over.listModeChanged = true;
  g_over.listModeTick = now;
  g_over.listMode = (g_over.listMode + 1) % 3;
  return 1;
}

void Hud_CreateKillBadge(const std::int32_t* killCount) {
  SceneObject* o = Hud_CreateObject(956 + Win_Hud_GetExtraWidth2(), 158, nullptr, kOverlayPlane, &KillBadgeProc);
  if (o == nullptr) return;
  g_killSources[Hud_GetHandle(o)] = killCount;
  KillBadgeProc(o, 0);
}

void Hud_CreateKillBadge() { Hud_CreateKillBadge(nullptr); }
