/*
 * Draws a character in two forms: a full figure through a sprite, and a small portrait through a
 * shape obtained from the face code. CUIModel keeps one sprite, set up again by each SetCharacter
 * with a record and positioned at each draw. CUIHead keeps its own copy of the record and a
 * generation stamp. InvalidateAllPortraits raises the shared generation, and a head with an older
 * stamp fetches its portrait again when it is next drawn.
 */
#include "client/pregame/components/ui_model.h"

#include <cstring>
#include <new>

#include "client/shell/upper_hooks.h"
#include "client/world/character_actions.h"
#include "client/world/chat_neighbours.h"
#include "engine/objects/character_sprites.h"
#include "engine/platform/platform.h"

namespace KMWnd {

namespace {

constexpr std::int32_t kFootOffset = 96;
constexpr std::int32_t kStandAction = 30;
constexpr std::int32_t kPortraitWidth = 50, kPortraitHeight = 60;

// The generation under which portraits are current; InvalidateAllPortraits retires them all.
std::int32_t g_portraitGeneration = 1;

}  // namespace

// The sprite is built by placement new in memory from Plat_Alloc, so a plain delete would not
// match. What it holds is released first, while the object still exists.
void ModelSpriteDeleter::operator()(SceneObject* sprite) const noexcept {
  Shape_ReleaseSprite(sprite);
  sprite->~SceneObject();
  Plat_Free(sprite);
}

// ---- CUIModel ----

CUIModel::CUIModel(CUIObject* parent, const UIParams& params) : CUIObject(parent, params) {
  SetContentOffset(0, kFootOffset);
}

CUIModel::~CUIModel() = default;

void CUIModel::OnUpdate(std::uint8_t, std::int32_t, std::int32_t, std::int32_t) {}
void CUIModel::OnCreate(const UIParams&) {}

void CUIModel::SetCharacter(WorldCharacter* record, std::int32_t showWeapon) {
  // A null record leaves the current figure as it is.
  if (record == nullptr) return;
  if (!sprite_) {
    void* memory = Plat_Alloc(sizeof(SceneObject));
    if (memory == nullptr) throw std::bad_alloc();
    sprite_.reset(new (memory) SceneObject());
  }
  SceneObject* s = sprite_.get();
  // The release has to come before the memset, which wipes the fields that refer to what the
  // sprite holds. Zoom and plane are set afterwards for the same reason.
  Shape_ReleaseSprite(s);
  std::memset(static_cast<void*>(s), 0, sizeof(SceneObject));
  s->zoomX = s->zoomY = 0x10000;
  s->plane = GetPlane();
  // The figure reads its record through the world's layout (it may be the first character
  // bound in a run).
  if (!World_IsCharacterSpriteAccessInstalled()) World_InstallCharacterSpriteAccess();
  Shape_BindCharacter(s, record, 1);
  State_ApplyCharacterFlags(record);
  if (showWeapon == 0) Shape_SetCharacterAction(s, kStandAction, 0);
  else Shape_SelectWeaponFrames(s, record);
}

void CUIModel::OnDraw(std::int32_t, std::int32_t screenX, std::int32_t screenY) {
  SceneObject* s = sprite_.get();
  if (s == nullptr) return;
  // Zoom is 16.16 fixed point, so 0x10000 is full size. The foot offset of 96 stays 96 at full
  // zoom and becomes 48 at 0x8000. The product is made in 64 bits to avoid overflow.
  const std::int64_t dx = static_cast<std::int64_t>(s->zoomX) * GetContentOffsetX() / 65536;
  const std::int64_t dy = static_cast<std::int64_t>(s->zoomY) * GetContentOffsetY() / 65536;
  s->x = static_cast<std::int32_t>(screenX + GetWidth() / 2 + dx);
  s->y = static_cast<std::int32_t>(screenY + GetHeight() / 2 + dy);
  Shape_DrawCharacter(s, static_cast<std::int32_t>(s->colour), 0);
  Shape_UpdateCharacterSprite(s);
}

// ---- CUIHead ----

CUIHead::CUIHead(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  SetSize(kPortraitWidth, kPortraitHeight);
}

CUIHead::~CUIHead() {
  // A portrait with an older stamp was already retired with its generation, so only a current one
  // is released.
  if (portrait_ != nullptr && portraitStamp_ == g_portraitGeneration) Win_Face_ReleasePortrait(portrait_);
  portrait_ = nullptr;
  portraitStamp_ = 0;
}

// Touches no head directly: the stamps simply stop matching.
void CUIHead::InvalidateAllPortraits() { ++g_portraitGeneration; }
std::int32_t CUIHead::PortraitGeneration() { return g_portraitGeneration; }

void CUIHead::SetPortrait(std::int32_t kind, const WorldCharacter* record) {
  // Sets a portrait only while there is none; changing an existing one takes ReplacePortrait.
  if (record == nullptr || portrait_ != nullptr) return;
  portraitStamp_ = g_portraitGeneration;
  portraitKind_ = kind;
  // The copy lets OnDraw build the portrait again later, when the caller's record may have changed
  // or gone.
  character_ = *record;
  portrait_ = Win_Face_GetPortraitShape(kind, &character_);
}

void CUIHead::ReplacePortrait(std::int32_t kind, const WorldCharacter* record) {
  if (record == nullptr) return;
  if (portrait_ != nullptr) {
    // One built under an older generation was retired with it: it is not released again.
    if (portraitStamp_ == g_portraitGeneration) Win_Face_ReleasePortrait(portrait_);
    portrait_ = nullptr;
  }
  portraitStamp_ = g_portraitGeneration;
  portraitKind_ = kind;
  character_ = *record;
  portrait_ = Win_Face_GetPortraitShape(kind, &character_);
}

void CUIHead::SetDisabledLook(std::uint8_t on) {
  if (on) drawFlags_ |= kDisabledLook;
  else drawFlags_ &= ~kDisabledLook;
}

void CUIHead::OnDraw(std::int32_t plane, std::int32_t screenX, std::int32_t screenY) {
  if (portrait_ == nullptr) return;
  if (portraitStamp_ != g_portraitGeneration) {
    portraitStamp_ = g_portraitGeneration;
    // The old pointer is overwritten without a release, because its generation was retired. If no
    // new shape comes back, the head stays blank until a portrait is set again.
    portrait_ = Win_Face_GetPortraitShape(portraitKind_, &character_);
    if (portrait_ == nullptr) return;
  }
  if (scaleX_ == 0x10000 && scaleY_ == 0x10000) {
    g_UpperHooks.drawPortraitEx(portrait_, screenX, screenY, drawFlags_, drawValue_, plane, 0x10000, 0x10000, screenX,
                            screenY, screenX + kPortraitWidth, screenY + kPortraitHeight);
    return;
  }
  // Scale is 16.16 as well: at 0x8000 the width of 50 becomes 25, so right is screenX + 25.
  const auto right = static_cast<std::int32_t>(screenX + static_cast<std::int64_t>(kPortraitWidth) * scaleX_ / 65536);
  const auto bottom = static_cast<std::int32_t>(screenY + static_cast<std::int64_t>(kPortraitHeight) * scaleY_ / 65536);
  // kScaledDraw is added for this call only and is not stored in drawFlags_, so a return to full
  // scale needs no reset.
  g_UpperHooks.drawPortraitEx(portrait_, screenX, screenY, drawFlags_ | kScaledDraw, drawValue_, plane, scaleX_, scaleY_,
                          screenX, screenY, right, bottom);
}

}  // namespace KMWnd
