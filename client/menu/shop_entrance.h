#pragma once
// The NPC shop entrance (menu 16). When the player talks to a service NPC the server answers
// with one of ten entrance messages, each carrying {service type, shop code}; the client shows
// the shop's backdrop (menu 77) with the shopkeeper figure, starts the service's music and opens
// this window: the shopkeeper's portrait, name and greeting and a column of the service's
// options. An option opens the service's window (the NPC shop, the gambling machines, the bank
// and the city windows ...), sends a request, or asks a confirmation first; while a request or
// a confirmation is pending ("waiting") the window takes no input. Leaving (the close option,
// the close button, Esc) closes the backdrop, brings the stage's music back and sends 3072.
//
// The service pair of the current kind is what a service window is opened with (the gambling
// windows read the shop code as their house id). Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/menu/kit/framed_menus.h"
#include "client/net/message.h"

inline constexpr std::int32_t kShopEntranceKinds = 10;

namespace V38 {

class EnterBaseShopMenu : public SmallBaseMenu {
 public:
  struct Option {
    std::int32_t textId = 0;
    std::function<void()> action;  // or
    std::int32_t menuId = -1;      // closes menu 16, opens this menu with the current pair
    SceneObject* button = nullptr;
  };

  EnterBaseShopMenu();
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnClose() override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  void AddOption(std::int32_t textId, std::function<void()> action);
  void AddMenuOption(std::int32_t textId, std::int32_t menuId);
  const std::vector<Option>& options() const { return options_; }
  // Clicks option i as the mouse does (tests and the probe); false when there is none.
  bool Choose(std::size_t i);

  std::int32_t waiting = 0;
  // 1 while a mail form stands in for the entrance: the window is out of sight and takes no
  // input, the visit (backdrop, music) goes on; 0 shows it again where it was.
  std::int32_t hidden = 0;
  MenuPicture faceFrame, portrait;
  MenuLabel nameLabel, greetingLabel, optionStyle;
  std::string nameText, greetingText;
  std::int32_t optionShape = -1, optionWidth = 0, optionHeight = 0;

 private:
  void BuildOptions();
  std::int32_t OnOption(std::size_t i);
  std::int32_t DrawOption(std::size_t i, SceneObject* element);
  std::vector<Option> options_;
};

}  // namespace V38

void* Menu_OpenShopEntrance(void* argument);
void Menu_CloseShopEntrance(void* menu);
// The open entrance, null when closed.
V38::EnterBaseShopMenu* Menu_GetShopEntrance();
void Menu_ClearShopEntrance();
// Sets the open entrance's waiting flag (the bank store's refusal waits on it).
void Menu_SetShopEntranceWaiting(std::int32_t on);
// Sets the open entrance's hidden word (the mail forms hide it while they are open); nothing
// when no entrance is open.
void Menu_SetShopEntranceHidden(std::int32_t on);
void Menu_LeaveNpcShop();
// Whether a shop visit runs: an entrance message put the shop's backdrop up and no leave ended
// the visit since.
bool Menu_InNpcShopVisit();
// Esc during a shop visit: whatever window of the visit is open (the entrance, the service
// window the entrance opened, a number entry over it) closes with the backdrop, and the visit
// ends as the close option ends it (the stage's music back, 3072 to the server).
void Menu_EscapeNpcShop();
// Fades back to the current stage's music from where the resume record left it.
struct MusicResumeRecord;
void Menu_RestoreMusic(const MusicResumeRecord* record);
void Menu_SendShopEntranceOn();
void Menu_SendShopEntranceOff();
void Menu_SendBankStoreClose();
// Fills the open window from the shop record (1), or with the defaults when the code has none (0).
std::int32_t ShopEntrance_SetShop(std::int32_t code);
void ShopEntrance_ShowBackdrop(std::int32_t code);
void ShopEntrance_RegisterHandlers();
// The current entrance kind (1..10, 0 before the first) and the pair of a kind (null outside).
std::int32_t ShopEntrance_CurrentKind();
const std::uint32_t* ShopEntrance_Pair(std::int32_t kind);
// The entrance messages and the price question, as registered.
int ShopEntrance_OnEntrance(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
int ShopEntrance_OnInfo(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
// Forgets the pairs and the kind (tests).
void ShopEntrance_Reset();
