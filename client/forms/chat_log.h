#pragma once
// The chat log: every line the chat frame shows is also kept, wrapped, in nine log channels and
// one list of all lines, twice (wrapped at the chat frame's width and at the wide subtitle's),
// at most 250 entries a list. The filter form (menu 89) is a row of ten tabs along the chat
// frame that chooses the channel the frame shows (tab 9: the frame's own lines), a tab whose
// channel gets a line while another is shown pulses; the wide subtitle (menu 92) is a tall,
// scrolling view of the chosen channel on the right of the screen, pinned out or folded to a
// strip. The chat frame adds its lines here, lets the log lay out its rows while a channel is
// chosen, and asks for the line and item link under the mouse.
//
// The stores and the filter state live for the whole process. Main thread only.

#include <cstdint>
#include <string>

struct SceneObject;

inline constexpr std::int32_t kChatLogLists = 10;   // channels 0-8 and 9 for every line
inline constexpr std::int32_t kChatLogLimit = 250;  // entries a list keeps
inline constexpr std::int32_t kChatLogVisible = 7;  // rows the chat frame shows
inline constexpr std::int32_t kChatLogAllTab = 9;

// The log channel of a line of this colour whose text is `text`.
std::int32_t Form_ChatLogChannel(std::int32_t colour, const char* text);
// Logs a line (null: only re-applies the chat frame's scroll bar for the current tab); answers
// whether a channel tab other than 9 is chosen (the frame then leaves its rows to the log).
std::int32_t Form_AddChatLine(const char* text, std::int32_t colour, SceneObject* chatScroll);
// Draws the chosen channel's rows on the chat frame's window `element` at (x, y) relative to
// it, `width` pixels wide; 0 (nothing drawn) on tab 9.
std::int32_t Form_LayoutChatLines(SceneObject* element, std::int32_t x, std::int32_t y, std::int32_t width);
// The shown form of the laid-out row under the mouse ("" none); null on tab 9.
const char* Form_ChatLineAtMouse();
// Shows the item tooltip of the laid-out row under the mouse; 0 on tab 9, else 1.
std::int32_t Form_ChatItemLinkAtMouse(std::int32_t x, std::int32_t y);
// Asks the filter form to choose the next tab (after 9 comes 0).
void Form_SetChatTabBlink();
// Entries of a list of the wide (1) or narrow (0) store.
std::int32_t Form_ChatLogCount(std::int32_t channel, std::int32_t wide);
// An entry of a list ("" past the end) and its colour (tests, the probe).
std::string Form_ChatLogEntry(std::int32_t channel, std::int32_t wide, std::int32_t index, std::int32_t* colour = nullptr);
// The chosen tab; choosing one as its button does.
std::int32_t Form_ChatLogTab();
void Form_ChooseChatTab(std::int32_t tab);
// The frames a tab has been blinking (0: not blinking).
std::int32_t Form_ChatTabBlink(std::int32_t tab);
// The wide store's width in characters.
std::int32_t Form_ChatLogWideWidth();
// Open functions of menus 89 and 92, and their registration (the menu registry's start-up).
void* Form_OpenFilterMsg(void* chatScroll);
void* Form_OpenWideSubtitle(void*);
void Form_RegisterWindows();
// Whether the subtitle is open (tests, the probe).
bool Form_WideSubtitleOpen();
// Tests: the stores and the filter state back to their start.
void Form_ResetChatLog();
