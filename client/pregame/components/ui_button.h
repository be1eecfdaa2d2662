#pragma once
// The push button (type 31) and the animated sprite (type 141).
//
// A button is a picture (CUIShape) with a caption (CUIText) on top; both follow the button's
// display state (0 normal, 1 hover, 2 pressed, 3 disabled) through the button style, a sound
// plays on press, and a left click runs the button's command while the owning window's current
// step allows it (the CControlled part: no controller, or the controller enabled and its step
// among the button's steps). A command with arguments wins over the plain click command:
//
//   CUIButton* ok = panel->AddButton(1, "OK", this, &LoginWindow::OnOk, 0);
//   auto cmd = std::make_unique<UICommand>();
//   cmd->Bind(this, &CharSelect::OnSlot);       // called as OnSlot(sender, &cmd->params)
//   cmd->params.AppendUInt8(2);
//   slotButton->SetCommand(std::move(cmd));      // the button owns it
//
// An animated sprite is a shape that plays the consecutive shape ids whose names match a
// pattern, frameTime milliseconds a frame, a number of passes (negative: for ever), calling its
// end handler after each pass. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/pregame/components/kmwnd_param.h"
#include "client/pregame/components/ui_shape.h"
#include "client/pregame/components/ui_text.h"
#include "client/tables/client_flags.h"

namespace KMWnd {

// A command a control runs with its argument list: method(sender, &params).
class UICommand {
 public:
  template <class T>
  void Bind(T* object, void (T::*method)(CUIComponentBase*, CParam*)) {
    if (object == nullptr || method == nullptr) {
      call_ = nullptr;
      return;
    }
    call_ = [object, method](CUIComponentBase* sender, CParam* args) { (object->*method)(sender, args); };
  }
  bool IsBound() const { return static_cast<bool>(call_); }
  void Run(CUIComponentBase* sender) {
    if (call_) call_(sender, &params);
  }

  CParam params;

 private:
  std::function<void(CUIComponentBase*, CParam*)> call_;
};

// The controller of a control made under `parent`: the parent when it is a window's step
// controller, else none.
const CController* ControllerOf(CUIObject* parent);

class CUIButton : public CUIComponentBase, public CControlled {
 public:
  CUIButton(CUIObject* parent, const UIParams& params);

  void OnCreate(const UIParams& params) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  bool OnNotify(const UIEvent& event, CUIObject* source) override;
  bool AdjustSize(std::int32_t& width, std::int32_t& height) override;
  void OnMouseEnter() override;
  void OnMouseMove(std::int32_t x, std::int32_t y) override;
  void OnMouseLeave() override;
  void OnPress(std::int32_t button, std::int32_t x, std::int32_t y) override;
  void OnReleaseOutside(std::int32_t button, std::int32_t x, std::int32_t y) override;
  void OnClick(std::int32_t button, std::int32_t x, std::int32_t y) override;
  void OnInputEnable(std::uint8_t enabled) override;
  void OnStateChange(std::int32_t state) override;

  void SetStyle(const ButtonStyle* style);
  void SetStyleById(std::int32_t id);
  void SetClickSound(const char* fileName);
  void SetClickSoundById(std::int32_t textId);
  void SetImageByName(const char* fileName);
  void SetImage(std::int32_t shapeId);
  void FitToImage();
  void SetCaption(const std::string& text);
  void SetCaptionChar(char character);
  void SetCaptionFormat(const TextFormatBlock& block);
  void SetCaptionFontSize(std::int32_t fontSizeClass);
  void SetCaptionAlignment(std::int32_t alignment);
  void SetPressOffset(std::int32_t offset) { pressOffset_ = offset; }

  template <class T>
  void SetClickCommand(T* object, void (T::*method)(CUIComponentBase*)) {
    clickCommand_.Bind(object, method);
  }
  // The button owns the command (and its argument list) from now on.
  void SetCommand(std::unique_ptr<UICommand> command) { command_ = std::move(command); }
  UICommand* GetCommand() const { return command_.get(); }

  CUIShape* GetImage() const { return image_; }
  CUIText* GetCaption() const { return caption_; }
  const ButtonStyle* GetStyle() const { return style_; }
  std::int32_t GetClickSound() const { return clickSound_; }

 private:
  void Look(std::int32_t state, std::int32_t captionOffset);

  std::int32_t clickSound_ = 0;
  CUIShape* image_ = nullptr;
  CUIText* caption_ = nullptr;
  const ButtonStyle* style_ = nullptr;
  std::int32_t pressOffset_ = 2;
  UIPlainDelegate clickCommand_;
  std::unique_ptr<UICommand> command_;
};

class CUIAnimSprite : public CUIShape {
 public:
  CUIAnimSprite(CUIObject* parent, const UIParams& params);

  void OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                std::int32_t elapsedMs) override;

  // The shapes whose names match `namePattern` (a "*" pattern of the shape bank) become the
  // frames; a pattern that matches nothing changes nothing.
  void SetAnimation(const char* namePattern, std::uint8_t play, std::int32_t loops);
  void Play(std::int32_t loops);
  void Stop();
  void Pause() { playing_ = 0; }
  void Resume();
  void SetFrameRate(float framesPerSecond);
  template <class T>
  void SetEndHandler(T* object, void (T::*method)(CUIComponentBase*)) {
    endHandler_.Bind(object, method);
  }

  std::uint8_t IsPlaying() const { return playing_; }
  std::int32_t GetFrameTime() const { return frameTime_; }
  std::int32_t GetLoopsLeft() const { return loopsLeft_; }
  std::int32_t GetFirstFrame() const { return firstFrame_; }
  std::int32_t GetLastFrame() const { return lastFrame_; }

 private:
  std::uint8_t playing_ = 0;
  std::int32_t frameTime_ = 8;
  std::int32_t frameCountdown_ = 8;
  std::int32_t loopsLeft_ = 1;
  std::int32_t firstFrame_ = 0, lastFrame_ = 0;
  UIPlainDelegate endHandler_;
};

}  // namespace KMWnd
