#pragma once
// What the lower folders of the client (shell, world, menu) call of the folders above them: the
// menu's shop entrance, the pre-game screens, the assistant, the trade and character windows and the forms. A lower folder includes no header
// of an upper one; it calls through these rows, each filled with its owner's function by the
// program's start-up (client/startup/upper_hooks.cpp), as the handler table does for the message
// handlers. Every row is set; main thread only.

#include <cstdint>

#include "client/shell/auto_login_entry.h"

struct CarriedItem;
struct LayoutControl;
struct PortraitSlot;
struct SceneObject;

struct UpperHooks {
  // ---- the pre-game screens ----
  // The server row and line chosen at the login, the re-login ticket a server hands out, the
  // character slot chosen, the server group's id.
  const char* (*chosenServerName)();
  std::int32_t (*loginLine)();
  void (*setReloginTicket)(std::uint32_t ticketA, std::uint32_t ticketB);
  std::int32_t (*selectedCharSlot)();
  std::int32_t (*loginServerId)();
  // Stores a server status reply (the login's probe of a server row).
  std::int32_t (*onServerStatus)(const std::uint8_t* status, std::int32_t length);
  // The user agreement's window: shown with its text (the answer written to *result) and
  // destroyed.
  SceneObject* (*showLawWindow)(std::int32_t* result, const char* text);
  void (*destroyLawWindow)(SceneObject* window);
  // The component windows by id (WndMgr_Show, WndMgr_Hide).
  std::int32_t (*showComponentWindow)(std::int32_t id, std::int32_t create);
  void (*hideComponentWindow)(std::int32_t id, std::int32_t destroy);
  // The login window, which the automatic login drives as a player would: its state (one of
  // the three states below), the line popup, the typed account and password, and its buttons'
  // callbacks (event, id).
  SceneObject* (*showLoginWindow)();
  std::int32_t (*loginWindowState)(SceneObject* window);
  void (*setLoginWindowState)(SceneObject* window, std::int32_t state);
  SceneObject* (*loginLinePopup)(SceneObject* window);
  void (*setLoginAccountAndPassword)(SceneObject* window, const char* account, const char* password);
  void (*loginPopupButton)(SceneObject* element, std::int32_t event, std::int32_t id);
  void (*loginWindowButton)(SceneObject* element, std::int32_t event, std::int32_t id);
  std::int32_t loginWaitingForInput;
  std::int32_t loginWaitingForLine;
  std::int32_t loginShowingMessage;

  // ---- the assistant ----
  // Non-zero when any of `bits` is on in the assistant's first (second) option word.
  std::int32_t (*assistOptionOn)(std::uint32_t bits);
  std::int32_t (*assistOptionOn2)(std::uint32_t bits);
  // The id of the character the assistant is fighting (0 = none).
  std::int32_t (*assistTargetId)();
  // The assistant settings record's bytes (never null).
  std::uint8_t* (*assistSettings)();
  // The client's auto-login entry (never null; all zero when none was taken).
  QvConfigEntry* (*autoLoginEntry)();
  // Gives the pages the run no longer touches back to the system (a long idle run).
  void (*assistTrimWorkingSet)();
  // The name of the character whose profile the assistant has loaded (a buffer the caller may
  // empty), the profile's save under a name, the reset of the run, the start-up read of
  // qvconfig.ini.
  char* (*assistCharacterName)();
  void (*assistSaveProfile)(const char* characterName);
  void (*assistResetState)();
  void (*assistReadQvConfig)();
  // Loads the character's profile into the settings record; names the window after it.
  void (*assistLoadProfile)(const char* characterName);
  void (*assistSetWindowTitle)();
  // The automatic stall's switch, and the clearing of option bits the windows turn off.
  bool (*assistAutoStallOn)();
  void (*assistClearOptionBits)(std::uint32_t bits);
  // An item's name as the assistant's pages write it.
  const char* (*assistItemNameText)(std::int32_t item);
  // The assistant's window step and its pages' callbacks that a layout file names (pages 1..5).
  void (*assistantMenu)(SceneObject* window, std::int32_t flags);
  void (*assistantPageCreate[5])(LayoutControl* control);
  void (*assistantPageClick[5])(LayoutControl* control);

  // ---- the trade and character windows ----
  void (*toggleBossInfo)();
  // True while the NPC shop is the exchange cart; the reset forgets the shop kind.
  bool (*npcShopIsCart)();
  void (*resetNpcShopKind)();
  // Empties the windows' records that belong to the character left (before a scene entry).
  void (*resetWindowsBeforeEnter)();
  // The NPC shop (kind, mode, shop code), with tabs, its talk NPC and lists.
  SceneObject* (*showNpcShop)(std::int32_t kind, std::int32_t mode, std::int32_t code);
  SceneObject* (*showNpcShopWithTabs)(std::int32_t kind, std::int32_t mode, std::int32_t code);
  void (*setShopTalkNpc)(std::int32_t talkObject, std::int32_t npcId);
  void (*resetNpcShopLists)();
  // A shop visit (the entrance put the shop's backdrop up) and its end on Esc: whatever window
  // of the visit is open closes with the backdrop.
  bool (*inNpcShopVisit)();
  void (*escapeNpcShop)();
  // The NPC services, each opened for the shop code of the NPC talked to.
  void (*openPickList)(std::int32_t shopCode);
  void (*openNpcService25)(std::int32_t npc);
  void (*openNpcService26)(std::int32_t npc);
  void (*openNpcService27)(std::int32_t npc);
  void (*openNpcService28)(std::int32_t npc);
  void (*openNpcService29)(std::int32_t npc);
  void (*openNpcService38)(std::int32_t npc);
  void (*openNpcServiceHub)(std::int32_t npc);

  // The portraits: a picture file the player picks, a custom portrait kept for a character,
  // a portrait drawn scaled and clipped.
  const void* (*pickPortraitFile)();
  void (*storeCustomPortrait)(const void* image, std::int32_t serverId, std::uint32_t stamp, const void* characterRecord);
  void (*drawPortraitEx)(PortraitSlot* slot, std::int32_t x, std::int32_t y, std::uint32_t flags, std::int32_t level,
                         std::int32_t plane, std::int32_t zoomX, std::int32_t zoomY, std::int32_t clipX1,
                         std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2);

  // ---- the forms ----
  // The notice buttons of the character creation: their state, their making, the two buttons.
  std::int32_t (*noticeButtonState)();
  void (*addNoticeButtons)(SceneObject* window);
  SceneObject* (*noticeButton1)();
  SceneObject* (*noticeButton2)();
  // The mail forms: a new mail (no reply) and the received list.
  SceneObject* (*openSendMail)();
  SceneObject* (*openRecvMail)();
  // The chat log and its tab.
  std::int32_t (*addChatLine)(const char* text, std::int32_t colour, SceneObject* chatScroll);
  std::int32_t (*layoutChatLines)(SceneObject* element, std::int32_t x, std::int32_t y, std::int32_t width);
  void (*setChatTabBlink)();
  // Item links in chat lines.
  std::int32_t (*encodeItemLink)(char* field, std::int32_t size);
  const char* (*itemLinkDisplayText)(const char* text);
  std::int32_t (*hasItemLink)(const char* text);
  const CarriedItem* (*pendingItemLink)(const char* text);
  void (*itemLinkTooltip)(std::int32_t x, std::int32_t y, const char* text);
};

extern const UpperHooks g_UpperHooks;
