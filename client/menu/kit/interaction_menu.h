#pragma once
// The interaction menu (menu 73): the client's pop-up context menu, a framed translucent column
// of text options with thin separators, opened at the mouse. One window serves five callers: the
// character menu on another player, the party-member menu, the chat-sender menu, the recent-chat
// menu and a generic pop-up list other windows fill:
//
//   V38::InteractionMenu* m = Menu_OpenInteractionMenu(x, y, 120, 24, 0);
//   Menu_AddInteractionOption(m, "Level 3", &UseLevel, 3);   // a click closes 73, then UseLevel(3)
//
// A press anywhere outside the menu closes it. The interaction target (a name and three values)
// and the list of the last 20 chat partners live for the whole process. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "client/menu/kit/v38_window.h"

using InteractionCallback = void (*)(std::int32_t value);
using InteractionDrawHook = void (*)(SceneObject* element, std::int32_t value);

namespace V38 {

class InteractionMenu : public MenuMsgMapping {
 public:
  struct Option {
    std::int32_t textId = 0;
    std::string text;
    InteractionCallback callback = nullptr;
    std::int32_t value = 0;
    std::int32_t menuId = -1;
    void* menuArgument = nullptr;
    InteractionDrawHook hook = nullptr;
    SceneObject* button = nullptr;
  };

  InteractionMenu();
  std::int32_t OnCreate() override { return 1; }
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  void SetSkin(std::int32_t skin);
  void AddOptionById(std::int32_t textId, InteractionCallback callback, std::int32_t value);
  void AddOptionText(const char* text, InteractionCallback callback, std::int32_t value);
  void AddOptionTextEx(const char* text, InteractionCallback callback, std::int32_t value, InteractionDrawHook hook);
  void AddSeparator();
  void Layout();
  // Left of and centred on the point, then moved onto the screen.
  void PlaceAt(std::int32_t x, std::int32_t y);
  // Moved onto the screen from (x, y).
  void ClampAt(std::int32_t x, std::int32_t y);
  std::int32_t OptionCount() const;
  std::int32_t SeparatorCount() const;
  const std::vector<Option*>& rows() const { return rowPointers_; }

  MenuLabel captionStyle;
  std::int32_t width = 130, height = 0, rowHeight = 30, separatorHeight = 8;
  std::int32_t backgroundLevel = 0xA0000, alternativeLevel = 8, minimumSize = 24;
  std::int32_t frame[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::int32_t skin = 0;

 private:
  void AddRow(Option option);
  std::int32_t OnOption(Option* option);
  std::int32_t DrawOption(Option* option, SceneObject* element);
  std::vector<std::unique_ptr<Option>> options_;
  std::vector<Option*> rowPointers_;  // in order; null for a separator
};

}  // namespace V38

// Registry functions of menu 73 (the context, when given, is an InteractionContext).
struct InteractionContext {
  std::int32_t x, y, targetId, kind;
};
void* Menu_OpenInteractionMenuWindow(void* context);
void Menu_CloseInteractionMenuWindow(void* menu);

std::int32_t Menu_OpenTargetMenu(std::int32_t x, std::int32_t y, std::int32_t targetId, std::int32_t kind);
std::int32_t Menu_OpenPartyMemberMenu(std::int32_t x, std::int32_t y, std::int32_t memberId, std::int32_t isLeader,
                                      const char* memberName);
void Menu_OpenChatSenderMenu(std::int32_t x, std::int32_t y, std::int32_t senderId, const char* senderName);
void Menu_OpenRecentChatMenu();
void Menu_AddRecentChatPartner(std::int32_t id, const char* name);
V38::InteractionMenu* Menu_OpenInteractionMenu(std::int32_t x, std::int32_t y, std::int32_t width,
                                               std::int32_t rowHeight, std::int32_t skin);
std::int32_t Menu_AddInteractionOption(V38::InteractionMenu* menu, const char* caption, InteractionCallback callback,
                                       std::int32_t value);
std::int32_t Menu_AddInteractionOptionEx(V38::InteractionMenu* menu, const char* caption,
                                         InteractionCallback callback, std::int32_t value, InteractionDrawHook hook);
void Menu_CloseInteractionMenu();
std::int32_t Menu_CloseInteractionMenuNow();
V38::InteractionMenu* Menu_GetInteractionMenu();

void Menu_SetInteractionTarget(const char* name, std::int32_t a, std::int32_t b, std::int32_t c);
const char* Menu_GetInteractionTargetName();
std::int32_t Menu_StartWhisper(std::int32_t id, const char* name);

// The recent chat partners (entry 0 the most recent).
#pragma pack(push, 1)
struct ChatPartnerEntry {
  std::uint32_t id;
  char name[15];
};
struct ChatPartnerList {
  std::int32_t count;
  ChatPartnerEntry entries[20];
};
#pragma pack(pop)
static_assert(sizeof(ChatPartnerEntry) == 19 && sizeof(ChatPartnerList) == 384);
const ChatPartnerList& Menu_GetChatPartners();
void Menu_ClearChatPartners();
