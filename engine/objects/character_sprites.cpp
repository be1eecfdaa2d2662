// Character sprites: binding, actions, the per-frame step and the layered draw.

#include "engine/objects/character_sprites.h"

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/draw/draw_command.h"
#include "engine/objects/game_hooks.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/shape_scripts.h"
#include "engine/platform/platform.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Services of the motion code.
int Obj_AnimLoopStep(SceneObject* obj);

namespace {

// What the world, its tables and the item descriptions answer (see game_hooks.h); the defaults
// are a world with no own character, no orders and full light.
CharacterWorldHooks g_world;

// Without a hook the change goes straight to Shape_SetCharacterAction. The frame delay is then
// ignored, and a facing outside 1 to 8 becomes 0, which keeps the current direction.
std::int32_t SetAction(SceneObject* sprite, std::int32_t action, std::int32_t frameDelay, std::int32_t facing) {
  if (g_world.setAction) return g_world.setAction(sprite, action, frameDelay, facing);
  if (sprite == nullptr || Shape_GetSpriteOwner(sprite) == nullptr) return 0;
  return Shape_SetCharacterAction(sprite, action, facing >= 1 && facing <= 8 ? facing : 0);
}
std::int32_t HasOrder() { return g_world.hasOrder ? g_world.hasOrder() : 0; }
void RunAttackOrder() {
  if (g_world.runAttackOrder) g_world.runAttackOrder();
}
void RunCastOrder() {
  if (g_world.runCastOrder) g_world.runCastOrder();
}
std::int32_t AttackTargetValid() { return g_world.attackTargetValid ? g_world.attackTargetValid() : 0; }
ObjectHandle PlayerHandle() { return g_world.playerHandle ? g_world.playerHandle() : 0; }
std::int32_t PointInView(std::int32_t x, std::int32_t y, std::int32_t kind) {
  return g_world.pointInView ? g_world.pointInView(x, y, kind) : 1;
}
std::int32_t LightLevel() { return g_world.lightLevel ? g_world.lightLevel() : 16; }
std::int32_t SampleLight(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t zoom) {
  return g_world.sampleLight ? g_world.sampleLight(x, y, width, zoom) : 16;
}
std::uint32_t CityColour(std::int32_t stage) { return g_world.cityColour ? g_world.cityColour(stage) : 0; }

constexpr int32_t kKinds = 9;
constexpr uint32_t kTransformed = 0x400;
constexpr uint32_t kSpriteTranslucent = 0x20000000;
// Compared with the number of characters drawn in the previous frame. From 120 upwards, the bare
// bodies of transformed characters and of characters on foot with their own non-officer code are
// left out.
constexpr int32_t kBareLimit = 119;
// Sits above the low 16 bits of data[13], where CachedSample keeps the light value, so the two can
// share the word.
constexpr uint32_t kLightToggle = 0x80000;
constexpr uint32_t kBit31 = 0x80000000u;

struct StandardSets {
  // Indexed by the kind passed to Shape_GetStandardSet. Entry 2 stays 0 because that kind is
  // looked up per character.
  int32_t maleBody[kKinds] = {}, femaleBody[kKinds] = {}, maleSecond[kKinds] = {}, femaleSecond[kKinds] = {};
  int32_t femaleWeaponStride = 0;
  int32_t weaponLight[12] = {};
  int32_t bareFoot = 0, bareFootShape = 0;      // player characters and mounted soldiers
  int32_t bareSoldier = 0, bareSoldierShape = 0;  // soldiers on foot
  std::unordered_map<int64_t, int32_t> numbered;  // cached Shape_FindNumbered answers
};

struct State {
  StandardSets sets;
  CharacterSpriteAccess access;
  CharacterLayerSink sink = nullptr;
  // An entry counts only while the sprite's data[3] equals its slot plus one; Shape_GetSpriteOwner
  // checks this before using it.
  std::vector<WorldCharacter*> owners;  // by object slot
  // Sprites outside the object pool (a window's own figure), by address until released.
  std::map<const SceneObject*, WorldCharacter*> detached;
  int32_t drawnThisFrame = 0;
  int32_t drawnLastFrame = 0;
};

// Nearly every step of a character's pass reaches the state, many times over: the check that
// it exists is made here, inline, and only its first use goes out to build it.
State* g_spriteState = nullptr;

// The function-local static is built on the first call, so the state is ready even if another
// file's start-up code needs it first. Kept out of line so that S() stays small.
[[gnu::noinline]] State& MakeSpriteState() {
  static State s;
  g_spriteState = &s;
  return s;
}

inline State& S() { return g_spriteState != nullptr ? *g_spriteState : MakeSpriteState(); }

void DefaultSink(uint32_t flags, int32_t x, int32_t y, int32_t shape, int32_t plane, uint32_t level, int32_t zoomX,
                 int32_t zoomY) {
  Gfx_DrawShapeZoomed(flags, x, y, shape, plane, level, 0, zoomX, zoomY);
}

void Queue(uint32_t flags, int32_t x, int32_t y, int32_t shape, int32_t plane, uint32_t level, int32_t zoomX,
           int32_t zoomY) {
  (S().sink ? S().sink : DefaultSink)(flags, x, y, shape, plane, level, zoomX, zoomY);
}

// Returns a snapshot, so after WriteAction or SetAction the record has to be read again to see the
// new action or direction. A null record gives a default SpriteCharacter.
SpriteCharacter Read(const WorldCharacter* record) {
  SpriteCharacter c;
  if (!record) return c;
  // Records sit in byte-packed tables at any address: copied, never read in place.
  if (S().access.read) S().access.read(record, &c);
  else std::memcpy(static_cast<void*>(&c), record, sizeof c);
  return c;
}

// Without a hook, just the two bytes at the SpriteCharacter offsets are changed, so the record
// must share that layout. Both values are cut to 8 bits.
void WriteAction(WorldCharacter* record, int32_t action, int32_t direction) {
  if (!record) return;
  if (S().access.writeAction) {
    S().access.writeAction(record, action, direction);
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  bytes[offsetof(SpriteCharacter, action)] = static_cast<uint8_t>(action);
  bytes[offsetof(SpriteCharacter, direction)] = static_cast<uint8_t>(direction);
}

// 0 means no scaling is known; callers test for it and leave the size alone instead of multiplying
// by it.
int32_t Percent(int32_t code) { return S().access.characterPercent && code ? S().access.characterPercent(code) : 0; }
uint32_t ItemFlags(int32_t code) { return S().access.itemFlags && code ? S().access.itemFlags(code) : 0; }
int32_t ItemFirst(int32_t code, int32_t sex) {
  return S().access.itemLayerShape && code ? S().access.itemLayerShape(code, sex) : 0;
}
int32_t MountHeight(int32_t item) { return S().access.mountHeight && item ? S().access.mountHeight(item) : 0; }
int32_t HighlightOption() { return S().access.highlightOption ? S().access.highlightOption() : 0; }
int32_t CardInfo(int32_t card, int32_t* colour, int32_t* character) {
  *colour = 0;
  *character = 0;
  return S().access.cardInfo && card ? S().access.cardInfo(card, colour, character) : 0;
}

bool Riding(const SpriteCharacter& c) { return c.mountItem != 0; }
// The unsigned cast turns negative ids into very large numbers, so they fail the test.
bool IsPlayerCharacter(const SpriteCharacter& c) { return static_cast<uint32_t>(c.id) <= 7200000u; }
const char* SexLetter(const SpriteCharacter& c) { return c.sex == 2 ? "F" : "M"; }
bool IsPlayersSprite(const SceneObject* sprite) {
  const uint32_t player = PlayerHandle();
  return player != 0 && Obj_GetHandle(sprite) == player;
}

// Answers are cached under both arguments, number in the high half and firstChoice in the low
// half. Failed lookups are cached too, so shapes that become available later are not seen until
// Shape_PrepareStandardSets clears the cache.
int32_t Numbered(int32_t number, int32_t firstChoice) {
  auto& cache = S().sets.numbered;
  const int64_t key = static_cast<int64_t>(number) << 32 | static_cast<uint32_t>(firstChoice);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const int32_t id = Shape_FindNumbered(number, firstChoice);
  cache.emplace(key, id);
  return id;
}

int32_t PatternFirst(int32_t index, std::initializer_list<PatternArg> args, int32_t* count = nullptr) {
  return Shape_FindPattern(Shape_GetDefPattern(index), args, count);
}

// The pool slot of a sprite that is a pool object, else -1 (a sprite made elsewhere may lie at
// any address, also above the pool).
int32_t PoolSlot(const SceneObject* sprite) {
  const int32_t slot = Obj_GetSlotIndex(sprite);
  return slot >= 0 && Obj_GetSlot(slot) == sprite ? slot : -1;
}

// One character's draw context.
struct Context {
  int32_t x, y, plane, zoomX, zoomY;
  // Both are levels on a scale where 16 is opaque: tr is the sprite's own, max is the same after
  // scaling by the world light and caps the computed levels.
  int32_t tr, max;
  uint16_t colour;
  // frameOffset is the current frame's distance from the base of the standard body set. Adding it
  // to an item's first shape picks the item frame that matches the pose.
  int32_t frameOffset, halfOffset, secondOffset;
  int32_t shape, second;
  bool translucentLayer;
  bool shadow;
  uint16_t overlay;
  // The sign matters: a negative glow also halves the level and sets another flag. For the layer
  // glow, values below 50 and from 50 up select different draw flags.
  int32_t bodyGlow, layerGlow;
  bool highlight;
};

// Queues the passes for c.shape, then for c.second when highlighting is on. A light of 0 means
// full light; otherwise it is the sampled level plus one, so 1 stands for level 0 and drops the
// main and second passes while shadow and overlay remain.
void LayerPasses(Context& c, int32_t light) {
  if (c.shape <= 0) return;
  const bool tl = c.translucentLayer;
  const uint32_t h = tl ? 0x28000000u : 0x8000000u;
  const int32_t max = c.max, tr = c.tr;
  auto q = [&](uint32_t flags, int32_t shape, uint32_t level) {
    Queue(flags, c.x, c.y, shape, c.plane, level, c.zoomX, c.zoomY);
  };
  if (light == 0 && c.bodyGlow == 0) {
    q(h, c.shape, static_cast<uint32_t>(tr));
    if (c.shadow) q(0x2C000000u, c.shape, 8);
    if (c.overlay) q(0x48000000u, c.shape, c.overlay);
  } else {
    int32_t l = light == 0 ? 16 : light - 1;
    int32_t mainLevel = 0;
    if (light != 1) {
      if (c.bodyGlow != 0) {
        uint32_t flags = h;
        if (c.bodyGlow < 0) {
          flags |= 0x20000000u;
          if (l > 2) l /= 2;
        } else {
          flags |= 0x4000000u;
        }
        l = std::min(l, max);
        if (tl) {
          // Translucency costs half of the missing opacity: with tr = 8 the level falls by (16 -
          // 8) >> 1 = 4.
          l -= (16 - tr) >> 1;
          l = std::min(l, max);
        } else if (l < 16) {
          flags |= 0x20000000u;
        }
        if (l > 0) q(flags, c.shape, static_cast<uint32_t>(l));
        mainLevel = l;
      } else if (!tl) {
        // Opaque shapes in reduced light carry their level in the upper 16 bits: light 9 sends 8
        // << 16.
        q(0x8001000u, c.shape, static_cast<uint32_t>(light - 1) << 16);
        mainLevel = light - 1;
      } else {
        // Translucent shapes combine light and opacity into one level: light 9 and tr 8 give 8 - 4
        // = 4, then kept between 0 and max.
        l = light - 1 - ((16 - tr) >> 1);
        mainLevel = l < 0 ? 0 : std::min(l, max);
        q(h, c.shape, static_cast<uint32_t>(mainLevel));
      }
    }
    if (c.shadow) q(0x2C000000u, c.shape, 8);
    // Half the main level goes into the upper 16 bits next to the overlay colour. Clearing the low
    // bit first keeps the product out of the colour: level 9 gives 8 * 0x8000 = 4 << 16.
    if (!tl && c.overlay) q(0x68000000u, c.shape, c.overlay + static_cast<uint32_t>(mainLevel & ~1) * 0x8000u);
  }
  if (c.second <= 0 || !c.highlight) return;
  if (c.layerGlow != 0) {
    if (light == 1) return;
    int32_t level = light == 0 ? 16 : light - 1;
    // The two glow bits are cleared here so that the additions below act as setting bits and
    // cannot carry into higher flags.
    uint32_t flags = h & ~0x24000000u;
    if (c.layerGlow < 0) {
      flags += 0x20000000u;
      level /= 2;
    }
    if (c.layerGlow < 50) flags += 0x4000000u;
    else flags |= 0x2000000u;
    level = std::min(level, max);
    if (tl) {
      level -= (16 - tr) >> 1;
      if (level < 0) return;
      level = std::min(level, max);
    }
    if (tl || level <= 15) flags |= 0x20000000u;
    if (level > 0) q(flags, c.second, static_cast<uint32_t>(level));
  } else if (light != 0) {
    if (light == 1) return;
    // The upper bound is held at 0 or more because std::clamp requires its low limit not to exceed
    // its high one.
    const int32_t t = std::clamp(light - 1 - ((16 - tr) >> 1), 0, std::max(max, 0));
    q(0x78000000u, c.second, static_cast<uint32_t>(t) << 16 | c.colour);
  } else {
    q(tl ? 0x78000000u : 0x58000000u, c.second, static_cast<uint32_t>(tr) << 16 | c.colour);
  }
}

// An item's layer at the body's frame offset.
void ItemLayer(Context& c, int32_t item, int32_t sex, int32_t light, int32_t extraFrames = 0) {
  // Items with no layer shape for this sex draw nothing. extraFrames moves to a later run of the
  // item's frames, as mounts need in action 30. The layer fields of the context are overwritten,
  // so each caller must set them again for its next layer.
  const int32_t first = ItemFirst(item, sex);
  if (first <= 0) return;
  const uint32_t flags = ItemFlags(item);
  c.shape = first + c.frameOffset + extraFrames;
  c.second = 0;
  c.translucentLayer = false;
  c.bodyGlow = 0;
  c.layerGlow = (flags & 0x4000000u) ? 16 : (flags & 0x2000000u) ? 66 : 0;
  LayerPasses(c, light);
}

// The bare body under a character: code 0 the plain set, else (bit 31) the code's own.
void BodyLayer(Context& c, uint32_t code, bool soldierOnFoot, int32_t light) {
  const StandardSets& s = S().sets;
  // Bit 31 is a marker, not part of the code: it lets a soldier on foot use set 9602 instead of
  // 4009. It is masked off before the lookup.
  int32_t first;
  if (code & kBit31) first = Numbered(soldierOnFoot ? 9602 : 4009, static_cast<int32_t>(code & ~kBit31));
  else if (code != 0) first = Numbered(4009, static_cast<int32_t>(code));
  else first = soldierOnFoot ? s.bareSoldier : s.bareFoot;
  if (first <= 0) return;
  c.shape = first + c.frameOffset;
  c.second = 0;
  c.translucentLayer = false;
  c.bodyGlow = c.layerGlow = 0;
  LayerPasses(c, light);
}

void CardAura(const Context& c, int32_t colour) {
  static const char kColours[] = "GBPYR";
  // Colours 1 to 5 pick a letter from the table, so 3 gives P; other values use W.
  const char letter = colour >= 1 && colour <= 5 ? kColours[colour - 1] : 'W';
  char name[40];
  std::snprintf(name, sizeof name, "Shape\\Mag\\ks\\hs\\%c0001.SHP", letter);
  const ShapeId first = Shape_LookupName(name);
  if (first < 0) return;
  // Fifteen consecutive shapes, 72 ticks each, repeat every 1080 ticks. At tick 1000 the frame is
  // 1000 / 72 = 13. The clock is shared, so all auras run in step.
  const int32_t frame = static_cast<int32_t>((Plat_GetTicks() / 72) % 15);
  Queue(0x8000000u, c.x, c.y, first + frame, c.plane, 16, c.zoomX, c.zoomY);
}

// Night light sample with the every-second-draw cache in obj_DataE. The light map lies on the
// screen: a figure is sampled where it is drawn (x, y and zoom of its draw), which for a world
// character is its projected place, not its world position.
int32_t CachedSample(SceneObject* o, int32_t width, int32_t x, int32_t y, int32_t zoom) {
  uint32_t e = static_cast<uint32_t>(o->data[13]);
  // The first call on a cleared word takes a sample and sets the toggle; the next call returns the
  // stored value and clears it. A second draw of the same sprite within one frame therefore uses
  // up the cached turn.
  const bool take = (e & kLightToggle) == 0;
  e ^= kLightToggle;
  if (take) {
    const int32_t sample = SampleLight(x, y, width, zoom);
    e = (e & ~0xFFFFu) | (static_cast<uint32_t>(sample) & 0xFFFF);
  }
  o->data[13] = static_cast<int32_t>(e);
  return static_cast<int32_t>(e & 0xFFFF);
}

}  // namespace

void Shape_SetWorldHooks(const CharacterWorldHooks& hooks) { g_world = hooks; }
const CharacterWorldHooks& Shape_GetWorldHooks() { return g_world; }
void Shape_SetCharacterAccess(const CharacterSpriteAccess& access) { S().access = access; }
const CharacterSpriteAccess& Shape_GetCharacterAccess() { return S().access; }
void Shape_SetLayerSink(CharacterLayerSink sink) { S().sink = sink; }

// Scales a level by the world light over 16: level 12 at light 8 gives 6. At full light the level
// is returned untouched, without the clamp to 0 to 16.
int32_t Shape_ScaleByLight(int32_t level) {
  const int32_t light = LightLevel();
  if (light >= 16) return level;
  return std::clamp(level * light / 16, 0, 16);
}

// Finds the first shape of each requested set; null outputs are skipped. With sexed 0 the letter
// is left out of the pattern, so male and female outputs receive the same answer.
void Shape_GetCharacterShapes(int32_t bodyPattern, int32_t secondPattern, int32_t sexed, int32_t code,
                              int32_t alternative, int32_t* maleBody, int32_t* maleSecond, int32_t* femaleBody,
                              int32_t* femaleSecond) {
  auto find = [&](int32_t index, const char* letter) {
    int32_t n = 0;
    int32_t first = sexed ? PatternFirst(index, {letter, code}, &n) : PatternFirst(index, {code}, &n);
    // The match count, not the shape number, decides whether the alternative code is tried.
    if (n == 0 && alternative) first = sexed ? PatternFirst(index, {letter, alternative}) : PatternFirst(index, {alternative});
    return first;
  };
  if (maleBody) *maleBody = find(bodyPattern, "M");
  if (maleSecond) *maleSecond = find(secondPattern, "M");
  if (femaleBody) *femaleBody = find(bodyPattern, "F");
  if (femaleSecond) *femaleSecond = find(secondPattern, "F");
}

// Rebuilds the shared sets from nothing, which also empties the Numbered cache. It must run before
// the first draw or bind that relies on the standard sets, and again if the shape names change.
void Shape_PrepareStandardSets() {
  StandardSets& s = S().sets;
  s = StandardSets{};
  const struct {
    int32_t kind, body, second;
  } pairs[] = {{0, 531, 560}, {1, 507, 508}, {3, 589, 599}, {4, 521, 522},
               {5, 767, 796}, {6, 825, 835}, {7, 845, 846}, {8, 847, 848}};
  for (const auto& p : pairs)
    Shape_GetCharacterShapes(p.body, p.second, 1, 1, 0, &s.maleBody[p.kind], &s.maleSecond[p.kind],
                             &s.femaleBody[p.kind], &s.femaleSecond[p.kind]);
  // The distance between the first shapes of female codes 1 and 2; Shape_DrawCharacterAt adds it
  // to weapon frames for female characters.
  s.femaleWeaponStride = PatternFirst(589, {"F", 2}) - PatternFirst(589, {"F", 1});
  for (int32_t i = 1; i <= 11; ++i) {
    int32_t n = 0;
    const int32_t first = Shape_FindPattern("Shape\\WLight\\L%03d\\W01\\l*.shp", {i}, &n);
    // Stores the fifth shape of the match, so a first shape of 1000 is kept as 1004. 0 marks a
    // light without shapes and makes the draw skip it.
    s.weaponLight[i] = n > 0 ? first + 4 : 0;
  }
  s.bareFoot = Shape_FindNumbered(4009, 0);
  s.bareFootShape = Shape_LookupName("Shape\\GenNude\\N_S.SHP");
  s.bareSoldier = Shape_FindNumbered(9602, 0);
  s.bareSoldierShape = Shape_LookupName("Shape\\GenNude2\\N_S.SHP");
}

int32_t Shape_FindCharacterPattern(int32_t index, const WorldCharacter* record, int32_t* count) {
  const SpriteCharacter c = Read(record);
  return PatternFirst(index, {c.characterCode, SexLetter(c)}, count);
}

// Gives the first shapes of the body and second layer for a kind. Kind 2 searches by the
// character's own code; the others read the prepared tables. An unknown kind gives zeros.
void Shape_GetStandardSet(const WorldCharacter* record, int32_t kind, int32_t* body, int32_t* second) {
  const SpriteCharacter c = Read(record);
  const StandardSets& s = S().sets;
  int32_t b = 0, d = 0;
  if (kind == 2) {
    const int32_t index = Riding(c) ? 629 : 609;
    b = Shape_FindCharacterPattern(index, record, nullptr);
    // The second layer lies 29 patterns after the body for riders and 10 on foot: 629 pairs with
    // 658, and 609 with 619.
    d = Shape_FindCharacterPattern(index + (Riding(c) ? 29 : 10), record, nullptr);
  } else if (kind >= 0 && kind < kKinds) {
    b = c.sex == 2 ? s.femaleBody[kind] : s.maleBody[kind];
    d = c.sex == 2 ? s.femaleSecond[kind] : s.maleSecond[kind];
  }
  if (body) *body = b;
  if (second) *second = d;
}

int32_t Shape_GetMountAction(const WorldCharacter* record) {
  const SpriteCharacter c = Read(record);
  return S().access.mountAction && c.mountItem ? S().access.mountAction(c.mountItem) : 0;
}

// Every pass of a character asks for its record many times: the pool slot is found once.
WorldCharacter* Shape_GetSpriteOwner(SceneObject* sprite) {
  if (!sprite) return nullptr;
  const int32_t slot = PoolSlot(sprite);
  State& s = S();
  if (slot < 0) {
    const auto it = s.detached.find(sprite);
    return it == s.detached.end() ? nullptr : it->second;
  }
  // data[3] must hold slot + 1, as Shape_AttachOwner wrote it. This stops a new object in a reused
  // slot from inheriting the previous record once its data has been reset.
  if (sprite->data[3] != slot + 1 || static_cast<std::size_t>(slot) >= s.owners.size()) return nullptr;
  return s.owners[static_cast<std::size_t>(slot)];
}

int32_t Shape_GetSpriteAction(SceneObject* sprite) {
  WorldCharacter* r = Shape_GetSpriteOwner(sprite);
  return r ? Read(r).action : 0;
}

// Call once per frame, before the characters are drawn. The body limit uses the finished count of
// the previous frame, so it does not change partway through a frame with the drawing order.
void Shape_ResetDrawCounter() {
  S().drawnLastFrame = S().drawnThisFrame;
  S().drawnThisFrame = 0;
}

int32_t Shape_GetDrawCount(int32_t lastFrame) { return lastFrame ? S().drawnLastFrame : S().drawnThisFrame; }

// The order of the tests decides when several flags are set: either bit of 0x1800000 wins over the
// later ones. The result is at least 1, which Shape_SelectWeaponFrames relies on when it subtracts
// 1.
int32_t Shape_WeaponKind(int32_t item) {
  const uint32_t f = ItemFlags(item);
  if (item == 0 || f == 0) return 1;
  if (f & 0x1800000u) return 2;
  if (f & 0x4000000u) return 3;
  if (f & 0x2000000u) return 4;
  return 1;
}

int32_t Shape_FindWeaponShapes(int32_t item, int32_t* first, int32_t* count) {
  if (first) *first = 0;
  if (count) *count = 0;
  if (item == 0) return 0;
  const int32_t word = S().access.itemShapeWord ? S().access.itemShapeWord(item) : 0;
  int32_t n = 0;
  const int32_t f = Shape_FindPattern("Shape\\GenWeapon\\%04d\\z\\f*.shp", {word ? word : item}, &n);
  if (first) *first = f;
  if (count) *count = n;
  return n > 0 ? 1 : 0;
}

// Moves the current animation to the group of four frames for the held weapon; kind 3 shifts by (3
// - 1) * 4 = 8. The shift is added to the present values, so a second call without a new action
// would move it again. Riders and non-officers with their own character code are left alone.
void Shape_SelectWeaponFrames(SceneObject* sprite, WorldCharacter* record) {
  if (!sprite || !record) return;
  const SpriteCharacter c = Read(record);
  if ((c.characterCode && !c.officerCode) || Riding(c)) return;
  const int32_t shift = (Shape_WeaponKind(c.weapon) - 1) * 4;
  sprite->aux = static_cast<uint32_t>(static_cast<int32_t>(sprite->aux) + shift);
  sprite->firstShapeId += shift;
  sprite->framesLeft = 4;
  sprite->frameCount = 4;
}

void Shape_SetupSpriteFrames(SceneObject* sprite, int32_t keepFlags) {
  if (!sprite) return;
  int32_t hx = 0, hy = 0, w = 0, h = 0;
  if (Shape_GetInfo(sprite->shapeId, &hx, &hy, &w, &h)) {
    // The box is relative to the shape's hot spot: a width of 80 with hx = 30 spans -30 to 50.
    sprite->collideX1 = -hx;
    sprite->collideY1 = -hy;
    sprite->collideX2 = w - hx;
    sprite->collideY2 = h - hy;
    if (!keepFlags && h >= 150) sprite->stateFlags |= 0x4000;
  }
  sprite->firstShapeId = sprite->shapeId;
  sprite->aux = static_cast<uint32_t>(sprite->shapeId);
  // The companion frames used by Shape_DrawObject follow the object's own. Shape 500 with 8 frames
  // puts them at 508, and a frame count of 0 counts as 1.
  sprite->data[1] = sprite->shapeId + std::max<int32_t>(sprite->frameCount, 1);
  // From here aux carries the current shape and shapeId is parked at -1. Calling this again
  // without setting shapeId would store -1 as the base.
  sprite->shapeId = -1;
}

// Records the action and direction, then finds the matching frames and starts their script.
// Returns 0 if the sprite has no owner or nothing would change, else 1. A direction of 0 means
// keep the present one.
int32_t Shape_SetCharacterAction(SceneObject* sprite, int32_t action, int32_t direction) {
  WorldCharacter* record = Shape_GetSpriteOwner(sprite);
  if (!record) return 0;
  SpriteCharacter c = Read(record);
  const bool riding = Riding(c);
  // Done before the comparison below, so a rider already in the mount's resting action is
  // recognised as unchanged.
  if (riding && action == 0) action = Shape_GetMountAction(record);
  // A new direction restarts the animation even when the action is the same.
  if (direction != 0 && direction != c.direction) {
    WriteAction(record, action, direction);
  } else {
    if (action == c.action) return 0;
    WriteAction(record, action, c.direction);
  }
  // Read again because c still holds the values from before the write, and the script below needs
  // the stored direction.
  c = Read(record);
  int32_t r;
  if (riding) {
    // Riders use the action number directly as the pattern offset, except that 30 borrows the
    // mount's action. On foot, many actions share ten sets: actions 9 to 24 all use offset 4.
    r = action == 30 ? Shape_GetMountAction(record) : action;
  } else {
    switch (action) {
      case 4: r = 1; break;
      case 5: r = 2; break;
      case 7: r = 3; break;
      case 8: r = 8; break;
      case 25: case 26: r = 5; break;
      case 27: r = 6; break;
      case 30: r = 9; break;
      case 31: r = 7; break;
      default: r = action >= 9 && action <= 24 ? 4 : 0; break;
    }
  }
  // Actions 25 and 26 on foot have their own set 5, but fall back to set 4 when it has no frames.
  const int32_t alternative = (action == 25 || action == 26) && !riding ? 4 : r;
  int32_t index, secondStep = riding ? 29 : 10;
  // The pattern base depends on who is drawn, with r added: action 7 on foot for an ordinary
  // character gives 589 + 3 = 592.
  if (c.characterCode) index = (riding ? 629 : 609) + r;
  else if (c.kind == 5) index = (riding ? 767 : 825) + r;
  else index = (riding ? 531 : 589) + r;
  int32_t count = 0;
  int32_t first = Shape_FindCharacterPattern(index, record, &count);
  if (count == 0) {
    // With no frames under the first pattern, characters without their own code try the general
    // sets for their sex, first at r and then at the alternative. index is updated along the way
    // because the script and second layer below must match the frames in use.
    if (!c.characterCode) {
      index = (riding ? 709 : 689) + r;
      secondStep = riding ? 29 : 10;
      first = PatternFirst(index, {SexLetter(c), 1}, &count);
      if (count == 0 && r != alternative) {
        index = (riding ? 709 : 689) + alternative;
        first = PatternFirst(index, {SexLetter(c), 1}, &count);
      }
    } else if (!c.officerCode || (riding && (c.flags & kTransformed))) {
      // Here the character has its own code. Its alternative set is tried before the general one.
      // Officers skip this fallback unless they are riding and transformed.
      index = (riding ? 629 : 609) + alternative;
      first = Shape_FindCharacterPattern(index, record, &count);
      if (count == 0) {
        index = (riding ? 709 : 689) + alternative;
        first = PatternFirst(index, {SexLetter(c), 1}, &count);
      }
    }
  }
  Shape_StartScript(sprite, index, c.direction);
  sprite->framesLeft = static_cast<int16_t>(count);
  sprite->frameCount = static_cast<uint16_t>(count);
  // aux becomes the current frame. If first is 0, Shape_DrawCharacterAt treats the sprite as
  // having nothing to draw.
  sprite->aux = static_cast<uint32_t>(first);
  sprite->firstShapeId = first;
  sprite->shapeId = -1;
  int32_t secondCount = 0;
  const int32_t second = Shape_FindCharacterPattern(index + secondStep, record, &secondCount);
  // Kept as a distance so that it follows the running frame: body 2000 and second layer 2400 store
  // 400. 0 means there is no second layer.
  sprite->data[2] = secondCount > 0 ? second - first : 0;
  sprite->score = (sprite->data[1] - first) / 2;
  return 1;
}

// Links a sprite to its record without taking ownership; the record must outlive the link. Pool
// sprites are tracked by slot, others by address.
void Shape_AttachOwner(SceneObject* sprite, WorldCharacter* record) {
  if (!sprite) return;
  const int32_t slot = PoolSlot(sprite);
  if (slot < 0) {
    S().detached[sprite] = record;
    sprite->data[3] = 0;
    return;
  }
  State& s = S();
  if (s.owners.size() <= static_cast<std::size_t>(slot)) s.owners.resize(static_cast<std::size_t>(slot) + 1, nullptr);
  s.owners[static_cast<std::size_t>(slot)] = record;
  sprite->data[3] = slot + 1;
}

// Needed for sprites outside the pool before their memory goes away; otherwise a later sprite at
// the same address would find the old record. It does nothing for pool sprites.
void Shape_ReleaseSprite(const SceneObject* sprite) { S().detached.erase(sprite); }

int32_t Shape_BindCharacter(SceneObject* sprite, WorldCharacter* record, int32_t start) {
  if (!sprite) return 0;
  const SpriteCharacter c = Read(record);
  int32_t kind;
  if (c.characterCode) kind = 2;
  else if (c.kind == 5) kind = Riding(c) ? 5 : 6;
  else kind = Riding(c) ? 0 : 3;
  int32_t body = 0;
  Shape_GetStandardSet(record, kind, &body, nullptr);
  // The base from which the draw measures frameOffset, so it must belong to the same standard set
  // that item frames are aligned with.
  sprite->data[1] = body;
  sprite->glideX = 0;
  int32_t hx = 0, hy = 0, w = 0, h = 0;
  if (body > 0 && Shape_GetInfo(body, &hx, &hy, &w, &h)) {
    const int32_t pct = Percent(c.typeCode);
    // Height of the hot spot at the character's size: hy = 120 at 150 percent gives 180.
    sprite->glideX = pct ? hy * pct / 100 : hy;
    sprite->homingTarget = w + 64;
  } else {
    sprite->homingTarget = 256;
  }
  // Attached before any action is set, because Shape_SetCharacterAction finds the record through
  // the sprite. A null record is attached as well, which clears the previous owner.
  Shape_AttachOwner(sprite, record);
  sprite->stateFlags &= ~kTransformed;
  if (!record) return 0;
  if (start == 0) return Shape_SetCharacterAction(sprite, c.action, 0);
  const int32_t remembered = c.action;
  // 255 serves as an action that differs from the 0 set next; without it a character already in
  // action 0 would count as unchanged and get no frames.
  WriteAction(record, 255, c.direction);
  SetAction(sprite, 0, 10, 0);
  if (remembered == 30) SetAction(sprite, 30, 10, 0);
  SpriteCharacter now = Read(record);
  if (now.direction == 0) {
    // A character without a direction gets 1, or by a random bit 5. Types 988 to 990 keep 1 and
    // return their offset, so 989 returns 1; the other paths through here return 0.
    WriteAction(record, now.action, 1);
    if (c.typeCode >= 988 && c.typeCode <= 990) return c.typeCode - 988;
    if (Plat_Random() & 1) WriteAction(record, now.action, 5);
  }
  return 0;
}

// Advances the animation by one step and, when it has run out, decides what follows. Returns the
// step's result: nonzero when the animation reported its end.
int32_t Shape_UpdateCharacterSprite(SceneObject* sprite) {
  if (!sprite) return 0;
  WorldCharacter* record = Shape_GetSpriteOwner(sprite);
  int32_t done;
  if (sprite->aux != 0) {
    // The step function works on shapeId, so the frame is lent to it from aux and taken back
    // afterwards. This must finish before SetAction below, which may put the first frame of a new
    // action into aux.
    sprite->shapeId = static_cast<int32_t>(sprite->aux);
    done = Shape_StepAnimation(sprite);
    sprite->aux = static_cast<uint32_t>(sprite->shapeId);
  } else {
    if ((sprite->processCode & 0xFFFF) != 22) return 0;
    if (sprite->frameCount <= 1) sprite->delayCounter = sprite->delayReload = 6;
    done = Obj_AnimLoopStep(sprite);
  }
  const int32_t action = record ? Read(record).action : 0;
  const bool player = IsPlayersSprite(sprite);
  bool toStep3 = false;
  if (done) {
    // These actions simply go on repeating.
    if ((action >= 0 && action <= 3) || action == 27 || action == 28) {
    } else if (action == 7 || action == 8) {
      if (player && HasOrder()) {
        RunAttackOrder();
        RunCastOrder();
      }
    } else if (action == 30 || action == 31) {
      toStep3 = player && HasOrder();
    } else if (player) {
      toStep3 = true;
    } else {
      // Characters other than the player's return to action 0 when a one-time action ends; the
      // facing of 0 keeps their direction.
      SetAction(sprite, 0, -1, 0);
      sprite->stateFlags &= ~kTransformed;
      sprite->data[0] = 0;
    }
  } else {
    if (player && (action == 7 || action == 8) && HasOrder()) {
      RunAttackOrder();
      RunCastOrder();
    }
    if ((action == 30 || action == 31) && HasOrder()) toStep3 = true;
  }
  if (toStep3) {
    // While an attack action still has a valid target, the delay is raised by one instead of
    // changing the action, so the present animation is kept.
    if (action >= 9 && action <= 24 && AttackTargetValid()) ++sprite->delayCounter;
    else SetAction(sprite, 0, -1, 0);
    sprite->stateFlags &= ~kTransformed;
    sprite->data[0] = 0;
  }
  sprite->shapeId = -1;
  return done;
}

void Shape_DrawCharacter(SceneObject* sprite, int32_t mode, uint32_t extra) {
  if (!sprite) return;
  Shape_DrawCharacterAt(sprite, mode, extra, sprite->x, sprite->y, 0x10000);
}

// Draws all layers of one character at x, y; the order in which they are queued is the stacking
// order. scale is 16.16 fixed point, applied on top of the sprite's zoom. Sprites without frames
// or owner draw nothing and are not counted.
void Shape_DrawCharacterAt(SceneObject* sprite, int32_t mode, uint32_t extra, int32_t x, int32_t y, int32_t scale) {
  if (!sprite || sprite->aux == 0) return;
  WorldCharacter* record = Shape_GetSpriteOwner(sprite);
  if (!record) return;
  State& s = S();
  const SpriteCharacter c = Read(record);
  ++s.drawnThisFrame;
  const bool riding = Riding(c);
  const bool transformed = (c.flags & kTransformed) != 0;
  const bool player = IsPlayerCharacter(c);
  // Visibility is tested at the sprite's own position, not at the x and y passed for drawing.
  const bool inView = PointInView(sprite->x, sprite->y, 0) != 0;
  const bool underLimit = s.drawnLastFrame <= kBareLimit;

  Context ctx{};
  ctx.x = x;
  ctx.y = y;
  ctx.plane = sprite->plane;
  const bool zoomed = (sprite->flags & kDrawZoom) != 0;
  ctx.zoomX = zoomed ? sprite->zoomX : 0x10000;
  ctx.zoomY = zoomed ? sprite->zoomY : 0x10000;
  if (scale != 0x10000) {
    // Multiplied in 64 bits because two 16.16 values overflow 32: 0x10000 times 0x18000 needs 33
    // bits before the shift returns 0x18000.
    ctx.zoomX = static_cast<int32_t>((static_cast<int64_t>(ctx.zoomX) * scale) >> 16);
    ctx.zoomY = static_cast<int32_t>((static_cast<int64_t>(ctx.zoomY) * scale) >> 16);
  }
  const int32_t angle = Shape_DirectionAngle(c.direction);
  // Directions in this range reuse the other side's frames, mirrored by a negative horizontal
  // zoom. Transformed characters are not mirrored.
  if (!transformed && angle >= 65 && angle <= 191) ctx.zoomX = -ctx.zoomX;
  // Size of the type's character, and of the shown card character for players.
  if (const int32_t pct = Percent(c.typeCode)) {
    ctx.zoomX = static_cast<int32_t>(static_cast<int64_t>(ctx.zoomX) * pct / 100);
    ctx.zoomY = static_cast<int32_t>(static_cast<int64_t>(ctx.zoomY) * pct / 100);
  }
  int32_t cardColour = 0, cardCharacter = 0;
  const bool card = CardInfo(c.cardCode, &cardColour, &cardCharacter) != 0;
  // Both percentages multiply: a type at 120 and a card character at 50 give 60 percent.
  if (card && player) {
    if (const int32_t pct = Percent(cardCharacter)) {
      ctx.zoomX = static_cast<int32_t>(static_cast<int64_t>(ctx.zoomX) * pct / 100);
      ctx.zoomY = static_cast<int32_t>(static_cast<int64_t>(ctx.zoomY) * pct / 100);
    }
  }
  const bool translucentSprite = (sprite->flags & kSpriteTranslucent) != 0;
  ctx.tr = translucentSprite ? static_cast<int32_t>(sprite->colour & 0xFFFF) : 16;
  ctx.max = translucentSprite ? Shape_ScaleByLight(ctx.tr) : 16;
  ctx.colour = c.colour;
  // With aux = 1085 and a base of 1000 the offset is 85, which each item layer adds to its own
  // first shape.
  ctx.frameOffset = static_cast<int32_t>(sprite->aux) - sprite->data[1];
  ctx.halfOffset = ctx.frameOffset + sprite->score;
  // Prepared for the sum with data[1] below: that gives aux + data[2], or exactly 0 when there is
  // no second layer.
  ctx.secondOffset = sprite->data[2] != 0 ? sprite->data[2] + ctx.frameOffset : -sprite->data[1];
  ctx.shadow = (extra >> 16) != 0;
  ctx.overlay = static_cast<uint16_t>(extra & 0xFFFF);
  const int32_t option = HighlightOption();
  ctx.highlight = option == 1 || (option == 2 && IsPlayersSprite(sprite));

  // Light values.
  const int32_t level = LightLevel();
  int32_t n = 0;
  if (level < 16) {
    int32_t sample = level;
    if (c.characterCode || (mode & 1))
      sample = CachedSample(sprite, (c.sizeByte ? c.sizeByte : 1) * 64, x, y, ctx.zoomX);
    // Shifted by one so that 0 stays free to mean full light: a sample of 0 becomes 1, and 10
    // becomes 11.
    n = sample + 1;
  }
  const int32_t itemLight = (mode & 1) ? n : 0;

  // Body glow or layer glow of the body animation.
  int32_t glow = 0;
  // A card brings a glow even when the mode asks for none; bit 0x20000 makes it negative. With a
  // card the glow goes to the second layer instead of the body.
  if ((mode & 0x30000) || card) glow = (mode & 0x20000) ? -16 : 16;
  const bool glowAsLayer = (mode & 0x80000) || card;

  if (transformed) {
    // A transformed character is just a body and its animation; the return below skips mount,
    // equipment and weapon.
    if (inView && underLimit) BodyLayer(ctx, (c.sex == 2 ? 2458u : 2457u) | kBit31, false, n);
    ctx.shape = static_cast<int32_t>(sprite->aux);
    ctx.second = 0;
    ctx.translucentLayer = translucentSprite;
    ctx.bodyGlow = glowAsLayer ? 0 : glow;
    ctx.layerGlow = glowAsLayer ? glow : 0;
    LayerPasses(ctx, n);
    return;
  }

  const int32_t baseY = ctx.y;
  const bool soldier = c.kind == 5;
  const int32_t mh = riding ? MountHeight(c.mountItem) : 0;
  // The rider's layers move by the mount height at the current zoom: 40 at 0x18000 gives 60.
  if (riding) ctx.y = baseY + static_cast<int32_t>((static_cast<int64_t>(mh) * ctx.zoomY) >> 16);
  const bool noCardSoldierRider = riding && soldier && !card;
  const bool actionIdleKind = c.action == 27 || c.action == 28;
  const int32_t mountKind = S().access.mountKind && c.mountItem ? S().access.mountKind(c.mountItem) : 0;
  static const int32_t kMountShift[4] = {24, 32, 16, 8};
  // In action 30 the mount uses a later run of frames, chosen by its kind: kind 1 starts 32 frames
  // on. The kind is clamped because it indexes the table.
  const int32_t mountFrames = c.action == 30 ? kMountShift[std::clamp(mountKind, 0, 3)] : 0;

  // 1. Back item.
  if (c.backItem) ItemLayer(ctx, c.backItem, c.sex, itemLight);
  // 2. Card aura.
  if (card) CardAura(ctx, cardColour);
  // 3. Mount and bare body.
  if (riding && !actionIdleKind) {
    if (!noCardSoldierRider) ItemLayer(ctx, c.mountItem, c.sex, n, mountFrames);
    if (inView) {
      const int32_t y = ctx.y;
      // Just the body is drawn without the mount height; y is put back because the later layers
      // need it.
      ctx.y -= mh;
      BodyLayer(ctx, static_cast<uint32_t>(c.mountItem), false, n);
      ctx.y = y;
    }
  } else if (inView) {  // on foot, or a rider in action 27 or 28
    const bool soldierOnFoot = soldier && !riding;
    // Characters without a code, and officers, use the shared bare set whatever the number drawn.
    // Others with a code have their own body, which is dropped in crowded frames.
    if (!c.characterCode || c.officerCode) BodyLayer(ctx, 0, soldierOnFoot, n);
    else if (underLimit) BodyLayer(ctx, static_cast<uint32_t>(c.characterCode) | kBit31, soldierOnFoot, n);
  }
  // 4. Body animation.
  ctx.shape = static_cast<int32_t>(sprite->aux);
  // With aux = 2005 and data[2] = 400 this is 2405; without a second layer it is 0 and LayerPasses
  // stops after the body.
  ctx.second = sprite->data[1] + ctx.secondOffset;
  ctx.translucentLayer = translucentSprite;
  ctx.bodyGlow = glowAsLayer ? 0 : glow;
  ctx.layerGlow = glowAsLayer ? glow : 0;
  LayerPasses(ctx, n);
  // 5. Equipment.
  if (!c.characterCode || !player) {
    if (c.headItem) ItemLayer(ctx, c.headItem, c.sex, itemLight);
    if (c.torsoItem) ItemLayer(ctx, c.torsoItem, c.sex, itemLight);
    if (c.extraItem) ItemLayer(ctx, c.extraItem, c.sex, itemLight);
  }
  if (c.furtherItem && !(player && c.characterCode && !c.officerCode)) ItemLayer(ctx, c.furtherItem, c.sex, itemLight);
  // 6. On foot in action 30: nothing more.
  if (!riding && c.action == 30) return;
  // 7. Weapon and its light.
  if (c.weapon && !actionIdleKind) {
    // The item's own frames, else the numbered weapon set.
    int32_t first = ItemFirst(c.weapon, c.sex), count = 0;
    if (first <= 0) Shape_FindWeaponShapes(c.weapon, &first, &count);
    if (first > 0) {
      const uint32_t f = ItemFlags(c.weapon);
      ctx.shape = first + ctx.frameOffset + (c.sex == 2 ? s.sets.femaleWeaponStride : 0);
      ctx.second = 0;
      ctx.translucentLayer = false;
      ctx.bodyGlow = 0;
      ctx.layerGlow = (f & 0x4000000u) ? 16 : (f & 0x2000000u) ? 66 : 0;
      LayerPasses(ctx, n);
    }
    // The weapon light appears for riders in the attack actions 9 to 24. The index check keeps to
    // the eleven prepared entries, and an entry of 0 has no shapes.
    if (riding && inView && !(sprite->stateFlags & kTransformed) && c.action >= 9 && c.action <= 24) {
      const int32_t light = S().access.weaponLight ? S().access.weaponLight(c.weapon) : 0;
      if (light >= 1 && light <= 11 && s.sets.weaponLight[light] > 0)
        Queue(0x28000000u, ctx.x, ctx.y, s.sets.weaponLight[light] + ctx.frameOffset, ctx.plane, 16, ctx.zoomX,
              ctx.zoomY);
    }
  }
  // 8. Riding soldiers without card: the mount last.
  if (noCardSoldierRider && !actionIdleKind) ItemLayer(ctx, c.mountItem, c.sex, n, mountFrames);
}

// Draws an object set up by Shape_SetupSpriteFrames. In mode, the sign bit mirrors, 0x40000000
// draws at the base position on plane 3, and 0x20000000 selects a single translucent pass; the
// base mode wins if both are set.
void Shape_DrawObject(SceneObject* sprite, int32_t mode) {
  if (!sprite || sprite->aux == 0) return;
  const bool translucent = (sprite->flags & kSpriteTranslucent) != 0;
  const int32_t shape = static_cast<int32_t>(sprite->aux);
  int32_t zoomX = sprite->zoomX, zoomY = sprite->zoomY;
  int32_t x = sprite->x, y = sprite->y, plane = sprite->plane;
  uint32_t flags = sprite->flags & kSpriteTranslucent;
  const bool shadowMode = (mode & 0x40000000) != 0;
  const bool translucentMode = (mode & 0x20000000) != 0 && !shadowMode;
  if (mode < 0) zoomX = -zoomX;
  if (shadowMode) {
    flags = sprite->flags | 0x6000u;
    plane = 3;
    x = sprite->baseX;
    y = sprite->baseY;
  } else if (translucentMode) {
    flags = sprite->flags & 0x24000000u;
    if (zoomX != 0) flags |= kDrawZoom;
  } else if (zoomX != 0) {
    flags |= kDrawZoom;
  }
  const uint32_t colour = sprite->colour;
  const int32_t level = LightLevel();
  // Keeps step with the animation: base 500, companion frames from 508 and current shape 503 give
  // 511.
  const int32_t shadowFrame = sprite->data[1] + shape - sprite->firstShapeId;
  uint32_t lastFlags = 0, lastLevel = 0;
  auto q = [&](uint32_t f, int32_t id, int32_t p, uint32_t lv) {
    lastFlags = f;
    lastLevel = lv;
    Queue(f, x, y, id, p, lv, zoomX, zoomY);
  };
  int32_t n;
  if (level >= 16 || translucentMode) {
    // Clearing the word makes the next draw in reduced light take a fresh sample instead of an old
    // cached one.
    sprite->data[13] = 0;
    q(flags, shape, plane, colour);
    if (!shadowMode && !translucentMode) {
      if (translucent) q(flags | 0x60000000u, shadowFrame, 4, (colour >> 1) << 16);
      else q(flags | 0x40000000u, shadowFrame, 4, 0);
    }
    n = level;
    if (shadowMode || translucentMode) return;
  } else {
    n = CachedSample(sprite, sprite->collideX2 - sprite->collideX1, sprite->x, sprite->y, sprite->zoomX);
    if (shadowMode) {
      if (!(flags & 0x6000000u)) {
        if (translucent) q(flags | 0x20108000u, shape, plane, colour >> 1);
        else q(flags | 0x108000u, shape, plane, colour);
      } else {
        q(flags, shape, plane, colour);
      }
      return;
    }
    if (translucent) {
      const int32_t g = Shape_ScaleByLight(static_cast<int32_t>(colour & 0xFFFF));
      q(flags | 0x20000000u, shape, plane, static_cast<uint32_t>(g));
      // An extra pass when the sample equals the overall level and that level is 12 or less. At
      // level 8 with g = 8 it is 8 - 2 - 4 + 4 = 6. The conditions keep it at 1 or more, so the
      // shift does not see a negative number.
      if (n == level && level <= 12 && g >= level / 2)
        q(flags | 0x60000000u, shape, plane, static_cast<uint32_t>(g - n / 4 - level / 2 + 4) << 16);
      // Half the colour value goes into the upper 16 bits; dropping the low bit first leaves the
      // lower half empty: 13 gives 12 << 15 = 6 << 16.
      q(flags | 0x60000000u, shadowFrame, 4, (colour & ~1u) << 15);
    } else {
      q(flags | 0x1000u, shape, plane, static_cast<uint32_t>(n) << 16);
      q((flags & ~0x1000u) | 0x40000000u, shadowFrame, 4, (colour & ~1u) << 15);
    }
  }
  // Overlay.
  if (sprite->data[10] > 0) {
    uint32_t c = static_cast<uint32_t>(sprite->data[11]) & 0xFFFF;
    if (c == 0) c = CityColour(0) & 0xFFFF;
    const int32_t m = translucent ? static_cast<int32_t>(colour & 0xFFFF) : 16;
    // The overlay has its own frames in the same order as the object's, so the same offset
    // applies.
    const int32_t frame = sprite->data[10] + shape - sprite->firstShapeId;
    if (n == 0) {
      q(0x58000000u, frame, plane, 16u << 16 | c);
    } else if (n >= 2) {
      // Opacity lowers the level as for characters: a sample of 9 gives 8 for an opaque object and
      // 4 at m = 8.
      const int32_t r = std::clamp(n - ((16 - m) >> 1) - 1, 0, m);
      q(0x78000000u, frame, plane, static_cast<uint32_t>(r) << 16 | c);
    } else {
      // A sample of 1 has no overlay level of its own: the pass before it is repeated.
      q(lastFlags, frame, plane, lastLevel);
    }
  }
}

// In full light nothing is queued here and the object's flags stay as they are. In reduced light
// the object is marked with kObjSkipDrawOnce and its lit passes are queued here.
void Shape_DrawObjectEffect(SceneObject* object) {
  if (!object) return;
  const int32_t level = LightLevel();
  if (level >= 16) {
    object->data[13] = 0;
    return;
  }
  object->stateFlags |= kObjSkipDrawOnce;
  const int32_t n = CachedSample(object, 128, object->x, object->y, object->zoomX);
  const int32_t zx = object->zoomX, zy = object->zoomY;
  auto q = [&](uint32_t f, uint32_t lv) { Queue(f, object->x, object->y, object->shapeId, object->plane, lv, zx, zy); };
  const bool translucent = (object->flags & kSpriteTranslucent) != 0;
  if (object->flags & 0x50000000u) {
    q(object->flags | 0x50000000u, object->colour);
    // The second pass carries what is missing from full light: a sample of 10 gives 6. For a
    // translucent object with 8 in the upper half of its colour, l rises to 14 and leaves 2. The
    // cap at 16 keeps the difference from going negative.
    int32_t l = translucent ? n + ((16 - static_cast<int32_t>(object->colour >> 16)) >> 1) : n;
    l = std::min(l, 16);
    q(0x68000000u, static_cast<uint32_t>(16 - l) << 16);
  } else if (translucent) {
    const int32_t g = Shape_ScaleByLight(static_cast<int32_t>(object->colour & 0xFFFF));
    q(object->flags, static_cast<uint32_t>(g));
    // Uses the same conditions and formula as the translucent case of Shape_DrawObject, so the
    // level again stays at 1 or more.
    if (n == level && level <= 12 && g >= level / 2)
      q(object->flags | 0x40000000u, static_cast<uint32_t>(g - n / 4 - level / 2 + 4) << 16);
  } else {
    q(0x8001000u, static_cast<uint32_t>(n) << 16);
  }
}
