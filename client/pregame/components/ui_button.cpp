/*
 * Turns the mouse callbacks of the component base into a button's look, sound and command, and
 * runs the frame clock of an animated sprite. The button's input handlers go through Look;
 * SetState then calls OnStateChange, which hands the state to the picture and caption made in
 * OnCreate. Either child may be null, so code that uses one checks it first. Sizes travel both
 * ways: OnResize passes them down, and OnNotify brings an auto-size picture's size back up. The
 * sprite's Play sets a countdown and a loop count that OnUpdate uses up.
 */
#include "client/pregame/components/ui_button.h"

#include "client/pregame/components/ui_factory.h"
#include "client/tables/text_tables.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace KMWnd {

const CController* ControllerOf(CUIObject* parent) { return dynamic_cast<const CController*>(parent); }

// ---- CUIButton ----

CUIButton::CUIButton(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  SetController(ControllerOf(parent));
}

void CUIButton::OnCreate(const UIParams&) {
  UIParams none;
  if (CUIObject* made = CreateChild(ui_type::kShape, none, false)) {
    image_ = dynamic_cast<CUIShape*>(made);
    if (image_ != nullptr) {
      image_->SetSize(GetWidth(), GetHeight());
      image_->AddNotifyMask(0x2);
    }
  }
  UIParams empty;
  if (CUIObject* made = CreateChild(ui_type::kText, empty, false)) {
    caption_ = dynamic_cast<CUIText*>(made);
    if (caption_ != nullptr) {
      caption_->SetSize(GetWidth(), GetHeight());
      caption_->SetAlignment(4);
    }
  }
  // The base runs its mouse processing only for a component that has a hit element, which this
  // call makes.
  EnableMouse();
}

// Styles are compared by address, and only the pointer is kept, so the style must outlive its use
// by the button.
void CUIButton::SetStyle(const ButtonStyle* style) {
  if (style == style_) return;
  style_ = style;
  if (image_ != nullptr) image_->SetStateTable(style != nullptr ? &style->shape : nullptr);
  if (caption_ != nullptr) caption_->SetTextStyle(style != nullptr ? &style->text : nullptr);
  Refresh();
}

void CUIButton::SetStyleById(std::int32_t id) { SetStyle(UI_GetStyles()->GetButtonStyle(id)); }

void CUIButton::SetClickSound(const char* fileName) { clickSound_ = Snd_FindEffect(fileName); }

void CUIButton::SetClickSoundById(std::int32_t textId) {
  // A text id without a sound name leaves the earlier click sound in place.
  if (const char* name = Text_GetWave(textId)) SetClickSound(name);
}

void CUIButton::SetImageByName(const char* fileName) {
  if (image_ != nullptr) image_->SetShape(Shape_FindByName(fileName));
}

void CUIButton::SetImage(std::int32_t shapeId) {
  if (image_ != nullptr) image_->SetShape(shapeId);
}

void CUIButton::FitToImage() {
  if (image_ != nullptr) SetSize(image_->GetWidth(), image_->GetHeight());
}

void CUIButton::SetCaption(const std::string& text) {
  if (caption_ != nullptr) caption_->SetText(text);
}

void CUIButton::SetCaptionChar(char character) { SetCaption(std::string(1, character)); }

void CUIButton::SetCaptionFormat(const TextFormatBlock& block) {
  if (caption_ != nullptr) caption_->SetTextFormat(block);
}

void CUIButton::SetCaptionFontSize(std::int32_t fontSizeClass) {
  if (caption_ != nullptr) caption_->SetFontSize(fontSizeClass);
}

void CUIButton::SetCaptionAlignment(std::int32_t alignment) {
  if (caption_ != nullptr) caption_->SetAlignment(alignment);
}

// ---- looks ----

void CUIButton::Look(std::int32_t state, std::int32_t captionOffset) {
  // SetState ignores an unchanged state when not forced, so the hover look can be asked for on
  // each mouse move without a refresh. A negative offset leaves the caption where it is.
  SetState(state, 0);
  if (captionOffset >= 0 && caption_ != nullptr) caption_->SetContentOffsetY(captionOffset);
}

void CUIButton::OnMouseEnter() { Look(ui_state::kHover, -1); }
void CUIButton::OnMouseMove(std::int32_t, std::int32_t) { Look(ui_state::kHover, -1); }
void CUIButton::OnMouseLeave() { Look(ui_state::kNormal, -1); }

void CUIButton::OnPress(std::int32_t, std::int32_t, std::int32_t) {
  Look(ui_state::kPressed, pressOffset_);
  if (clickSound_ != 0) Snd_PlayEffect(clickSound_, 0);
}

void CUIButton::OnReleaseOutside(std::int32_t, std::int32_t, std::int32_t) { Look(ui_state::kNormal, 0); }

void CUIButton::OnClick(std::int32_t button, std::int32_t, std::int32_t) {
  Look(ui_state::kHover, 0);
  // The look changes even when the controller refuses the click; only the command is held back.
  if (button != 1 || !CControlled::IsActive()) return;
  // An owned command wins even if nothing is bound to it; the plain click command is then not
  // tried.
  if (command_) command_->Run(this);
  else clickCommand_(this);
}

void CUIButton::OnInputEnable(std::uint8_t enabled) {
  if (enabled) Look(ui_state::kNormal, 0);
  else Look(ui_state::kDisabled, pressOffset_);
}

void CUIButton::OnStateChange(std::int32_t state) {
  if (image_ != nullptr) image_->SetState(state, 1);
  if (caption_ != nullptr) caption_->SetState(state, 1);
}

// ---- size ----

bool CUIButton::AdjustSize(std::int32_t& width, std::int32_t& height) {
  // On false the caller's width and height are left untouched.
  if (image_ == nullptr || !image_->IsAutoSize()) return false;
  width = image_->GetWidth();
  height = image_->GetHeight();
  return true;
}

void CUIButton::OnResize(std::int32_t width, std::int32_t height) {
  if (image_ != nullptr && !image_->IsAutoSize()) {
    image_->SetSize(width, height);
    if (caption_ != nullptr) caption_->SetSize(width, height);
  } else if (image_ != nullptr && caption_ != nullptr) {
    // The picture keeps its own size here, so the caption follows it: with an 80x24 picture, a
    // resize to 100x30 still gives the caption 80x24.
    caption_->SetSize(image_->GetWidth(), image_->GetHeight());
  } else if (caption_ != nullptr) {
    caption_->SetSize(width, height);
  }
}

bool CUIButton::OnNotify(const UIEvent& event, CUIObject* source) {
  if (event.code != ui_event::kSize) return false;
  if (source == image_ && image_ != nullptr && image_->IsAutoSize()) SetSize(image_->GetWidth(), image_->GetHeight());
  // Size events count as handled whatever their source, even when the button's own size stays as
  // it was.
  return true;
}

// ---- CUIAnimSprite ----

CUIAnimSprite::CUIAnimSprite(CUIObject* parent, const UIParams& params) : CUIShape(parent, params) {
  SetIgnoreHotSpot(1);
}

void CUIAnimSprite::SetAnimation(const char* namePattern, std::uint8_t play, std::int32_t loops) {
  std::int32_t first = 0, count = 0;
  Shape_FindByPrefix(namePattern, &first, &count);
  if (count <= 0) return;
  if (first != firstFrame_) {
    firstFrame_ = first;
    // Four matches starting at id 500 give the frames 500 to 503.
    lastFrame_ = first + count - 1;
    SetShape(firstFrame_);
  }
  // A sprite already playing keeps its countdown and remaining loops.
  if (play && !playing_) Play(loops);
}

void CUIAnimSprite::Play(std::int32_t loops) {
  if (firstFrame_ == 0 || lastFrame_ == 0) return;
  frameCountdown_ = frameTime_;
  loopsLeft_ = loops;
  SetShape(firstFrame_);
  playing_ = 1;
}

void CUIAnimSprite::Stop() {
  SetShape(firstFrame_);
  frameCountdown_ = frameTime_;
  loopsLeft_ = 0;
  playing_ = 0;
}

void CUIAnimSprite::Resume() {
  // After Pause the loops left carry on; after Stop, which zeroes them, one more pass runs.
  if (firstFrame_ != 0 && lastFrame_ != 0) playing_ = 1;
}

void CUIAnimSprite::SetFrameRate(float framesPerSecond) {
  // The negated test also turns away NaN.
  if (!(framesPerSecond > 0.0f)) return;
  const float ms = 1000.0f / framesPerSecond;
  // 30 frames a second give 33 ms; rates above 1000 are held at 1 ms.
  frameTime_ = ms >= 1.0f ? static_cast<std::int32_t>(ms) : 1;
}

void CUIAnimSprite::OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                             std::int32_t elapsedMs) {
  CUIShape::OnUpdate(effectivelyVisible, screenX, screenY, elapsedMs);
  if (!playing_ || IsDestroyed()) return;
  frameCountdown_ -= elapsedMs;
  // A frame lasts until the countdown drops below zero, and one update advances one frame at most:
  // 50 ms against a frame time of 8 still moves a single frame.
  if (frameCountdown_ >= 0) return;
  frameCountdown_ = frameTime_;
  if (GetShape() < lastFrame_) {
    SetShape(GetShape() + 1);
    return;
  }
  if (loopsLeft_ < 0) {
    SetShape(firstFrame_);
  } else if (loopsLeft_ > 0) {
    // Play(3) counts 2, 1, 0 at the ends of its passes and stops after the third; Play(0) and
    // Play(1) both give one pass.
    --loopsLeft_;
    if (loopsLeft_ > 0) SetShape(firstFrame_);
    else playing_ = 0;
  } else {
    playing_ = 0;
  }
  // Called last, once shape and playing state are settled, so a Play made by the handler takes
  // effect.
  endHandler_(this);
}

}  // namespace KMWnd
