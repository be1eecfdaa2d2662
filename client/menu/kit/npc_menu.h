#pragma once
// The NPC dialogue window (menu 79): one step of a conversation with an NPC. The title is the
// NPC's name; beside an optional portrait stand the speaker's name and the wrapped text; up to
// eight answer options stand in one column (up to four) or two, and a close option stays at the
// bottom. The talk runner drives it:
//
//   std::int32_t chosen = 0;
//   V38::NPCMenu* m = Menu_OpenNpcMenu(name, face, name, text, &chosen);
//   Menu_AddNpcOption(m, Text_GetName(30110), 13);      // a click writes 13 into `chosen`
//
// The result word is written once: by the first answer chosen, or -1 when the window closes
// without one (close option, close button, Esc, another Menu_OpenNpcMenu, the scene's end).
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "client/menu/kit/framed_menus.h"

namespace V38 {

// The option sprite of the talk windows (the dialogue and the shop entrance).
inline constexpr const char* kTalkOptionSprite = "Shape\\Menu\\NpcBar_1.SHP";

// The layout the talk windows share: the face frame's sprite at (43, 71) and the portrait's
// place at (45, 73) (its shape is left as it is), the name label at (10, 73), 100 x 30, and the
// text label at (115, 73), 300 x 300, both from their top left, the option captions 2 pixels in,
// font 1. Returns the option sprite's shape id.
std::int32_t LayOutTalkWindow(MenuPicture& faceFrame, MenuPicture& portrait, MenuLabel& nameLabel,
                              MenuLabel& textLabel, MenuLabel& optionStyle);

class NPCMenu : public SmallBaseMenu {
 public:
  static constexpr std::int32_t kSlots = 9;  // eight answers and the close option
  using Action = std::function<void(std::int32_t value)>;
  struct OptionSlot {
    std::string caption;
    SceneObject* button = nullptr;
    bool used = false;  // an answer option (the close option is not)
    bool oneShot = false;
    std::int32_t width = 0, height = 0;
    Action action;
    std::int32_t value = 0;
  };

  NPCMenu();
  ~NPCMenu() override;
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;
  std::int32_t OnClose() override;

  // Title, portrait (face > 0 a face shape, 0 the player's own portrait, < 0 none), speaker and
  // text; lays the texts out.
  void SetTexts(const char* npcName, std::int32_t face, const char* speakerName, const char* text);
  // A new option in the first free slot; null when the nine slots are taken.
  OptionSlot* AddOption(const char* caption, const char* spriteFile, std::int32_t frames, bool oneShot,
                        Action action, std::int32_t value);
  void LayoutOptions();
  std::int32_t CountAnswers() const;
  const OptionSlot& slot(std::int32_t i) const { return slots_[i]; }

  std::string npcName, speakerText, dialogueText;
  MenuPicture faceFrame, portrait;
  MenuLabel speakerLabel, dialogueLabel, optionStyle;
  std::int32_t optionShape = -1, optionFrames = 2;
  std::int32_t ownPortrait = 0;
  std::int32_t textBottom = 20;
  bool chosen = false;  // a one-shot option has acted

 private:
  std::int32_t OnOption(std::int32_t slot);
  std::int32_t DrawOption(std::int32_t slot, SceneObject* element);
  OptionSlot slots_[kSlots];
};

}  // namespace V38

void* Menu_OpenNpcMenuWindow(void* argument);
void Menu_CloseNpcMenuWindow(void* menu);
// Null when the registry refuses the window (no result word is kept then).
V38::NPCMenu* Menu_OpenNpcMenu(const char* npcName, std::int32_t face, const char* speakerName, const char* text,
                               std::int32_t* result);
// 0 for a null window or when no slot is left; 1 when the option was added.
std::int32_t Menu_AddNpcOption(V38::NPCMenu* menu, const char* caption, std::int32_t value);
void Menu_CloseNpcMenu();
std::int32_t Menu_FaceShape(std::int32_t n);
// Hands the open and close functions of menus 73 and 79 to the registry.
void Menu_RegisterTalkWindows();
