#pragma once
// The character widgets of the pre-game windows. CUIModel (type 121) draws a character's whole
// animated figure with the engine's character sprites, its feet 96 pixels below the middle of
// the widget; the figure animates only while it is drawn. CUIHead (type 131) draws a
// character's 50 x 60 portrait from the portrait service, optionally scaled, and rebuilds it
// after InvalidateAllPortraits (the portrait images were replaced):
//
//   CUIModel* figure = panel->AddModel();
//   figure->SetSize(80, 120);
//   figure->SetCharacter(&slot.character, 1);       // with the weapon frames
//   CUIHead* face = panel->AddHead();
//   face->SetPortrait(Login_GetServerId(), &slot.character);
//
// The model's sprite is a scene object of its own, never entered into the engine's object
// pool (so a pool reset cannot take it away). Main thread only.

#include <cstdint>

#include "client/pregame/components/ui_component.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"

struct PortraitSlot;

namespace KMWnd {

// A scene object from Plat_Alloc, released from the character sprites before it is freed.
struct ModelSpriteDeleter {
  void operator()(SceneObject* sprite) const noexcept;
};
using ModelSprite = std::unique_ptr<SceneObject, ModelSpriteDeleter>;

class CUIModel : public CUIObject {
 public:
  CUIModel(CUIObject* parent, const UIParams& params);
  ~CUIModel() override;

  void OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                std::int32_t elapsedMs) override;
  void OnCreate(const UIParams& params) override;
  void OnDraw(std::int32_t plane, std::int32_t screenX, std::int32_t screenY) override;

  // Binds `record` (which must outlive the binding) to the figure; showWeapon 0 stands it in
  // action 30, else it holds its weapon. Nothing for a null record.
  void SetCharacter(WorldCharacter* record, std::int32_t showWeapon);
  SceneObject* GetSprite() const { return sprite_.get(); }

 private:
  ModelSprite sprite_;
};

class CUIHead : public CUIComponentBase, public CControlled {
 public:
  static constexpr std::uint32_t kDisabledLook = 0x10000000u;
  static constexpr std::uint32_t kScaledDraw = 0x8000000u;

  CUIHead(CUIObject* parent, const UIParams& params);
  ~CUIHead() override;

  void OnDraw(std::int32_t plane, std::int32_t screenX, std::int32_t screenY) override;

  // Only when `record` is given and no portrait is held yet.
  void SetPortrait(std::int32_t kind, const WorldCharacter* record);
  void ReplacePortrait(std::int32_t kind, const WorldCharacter* record);
  void SetDisabledLook(std::uint8_t on);
  void SetScale(std::int32_t scaleX, std::int32_t scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
  }
  void SetDrawValue(std::int32_t value) { drawValue_ = value; }
  // Every head rebuilds its portrait at its next draw.
  static void InvalidateAllPortraits();
  static std::int32_t PortraitGeneration();

  PortraitSlot* GetPortrait() const { return portrait_; }
  std::int32_t GetPortraitStamp() const { return portraitStamp_; }
  std::int32_t GetPortraitKind() const { return portraitKind_; }
  std::uint32_t GetDrawFlags() const { return drawFlags_; }
  const WorldCharacter& GetCharacter() const { return character_; }

 private:
  std::int32_t portraitStamp_ = 0;
  std::uint32_t drawFlags_ = 0;
  std::int32_t drawValue_ = 0;
  PortraitSlot* portrait_ = nullptr;
  std::int32_t scaleX_ = 0x10000, scaleY_ = 0x10000;
  std::int32_t portraitKind_ = 0;
  WorldCharacter character_{};
};

}  // namespace KMWnd
