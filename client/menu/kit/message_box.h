#pragma once
// The message box, menus 75 and 76: a centred frame with up to four lines of text and one or two
// buttons (OK answers 1, Cancel answers 2), opened by one of the small openers below. The answer
// goes through the caller's result word, its callback, or both; a box can follow an owner menu
// (it closes when the owner is gone) and can stop while the game-server connection is down.
//
// One box per menu id: an opener closes the open box first, so a new question replaces the old
// one without answering it. The answer closes menu 75 whichever id the box was opened under, so
// a box opened as 76 (the connection-lost notice) stays until the scene change takes it.
// Main thread only.

#include <cstdint>

struct SceneObject;

// Called with the button that answered the box (1 OK, 2 Cancel).
using MessageBoxCallback = void (*)(void* context, std::int32_t button);

enum MessageBoxKind : std::int32_t {
  MsgBox_NoButton = 0,   // a notice the caller closes itself
  MsgBox_Ok = 1,
  MsgBox_Cancel = 2,
  MsgBox_OkCancel = 3,
  MsgBox_OkCancelNoEnter = 4,  // Enter does not answer
  MsgBox_Number = 5,           // OK and Cancel plus a three-digit number field
};
enum : std::int32_t { kMsgBoxOk = 1, kMsgBoxCancel = 2 };
// Text flag: colour codes in the text are shown as they stand.
inline constexpr std::uint32_t kMsgTextRaw = 0x40000000u;
inline constexpr std::int32_t kMsgLines = 4, kMsgLineBytes = 32, kMsgColumns = 30;

// What an opener hands to the open function (read at once: it may live on the caller's stack).
struct MessageBoxRequest {
  std::int32_t kind = MsgBox_Ok;
  std::uint32_t colour = 1;
  std::uint32_t textFlags = 0;
  std::int32_t needsConnection = 1;   // inactive and deaf while the game server is not connected
  const char* text = nullptr;         // lines separated by '\n'
  std::int32_t ownerMenu = -1;        // the box closes itself once this menu is no longer open
  std::int32_t* result = nullptr;     // -1 at open, the button once answered
  void* context = nullptr;
  MessageBoxCallback callback = nullptr;
};

// Menu 75 with a callback (needs the connection).
SceneObject* Dlg_ShowMessage(std::int32_t kind, std::int32_t colour, const char* text, void* context,
                             MessageBoxCallback callback, std::int32_t ownerMenu);
// Menu 75 answering through a result word: needing the connection, without it (the pre-game
// screens), and with raw text.
SceneObject* Dlg_ShowMessageOwned(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                  std::int32_t ownerMenu);
SceneObject* Dlg_ShowMessageOffline(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                    std::int32_t ownerMenu);
SceneObject* Dlg_ShowMessageRaw(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                std::int32_t ownerMenu);
// Menu 76: one OK button, colour 1, no connection needed, no owner.
SceneObject* Dlg_ShowMessage76(const char* text, std::int32_t* answer);
// Closes the box `menuId` (75 or 76) if open and opens it with the request; the box or null.
SceneObject* Dlg_OpenMessageBox(std::int32_t menuId, const MessageBoxRequest& request);

// The four lines the box draws: a new text for the open box (or the next one).
void Dlg_SetMessageText(const char* text);
// Splits `text` into lines first..last (clamped to 0..3) of at most `columns` (<= 30) font-0
// columns, a longer line continuing on the next; returns the bytes of the text used.
std::int32_t Dlg_SplitMessageLines(std::int32_t first, std::int32_t last, std::int32_t columns, const char* text);
// Line 0..3 of the box ("" beyond).
const char* Dlg_GetMessageLine(std::int32_t line);
// The number field of a kind-5 box: its text when it starts with a digit, else "1".
const char* Dlg_GetMessageNumber();

// Kind of the open box `menuId`, -1 when it is not open (tools and tests).
std::int32_t Dlg_GetMessageKind(std::int32_t menuId);
// The button of the open box `menuId` that answers `button`, or null.
SceneObject* Dlg_GetMessageButton(std::int32_t menuId, std::int32_t button);
// Clicks that button the way the mouse does; false when the box is not open, has no such button
// or does not take input yet (it does from its second frame on).
bool Dlg_PressMessageButton(std::int32_t menuId, std::int32_t button);
