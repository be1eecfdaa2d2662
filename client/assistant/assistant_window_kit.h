#pragma once
// The assistant window's generic controls, for its page builders: check boxes bound to one bit
// of a settings word, value selectors with their pop-up choices, labels, text buttons, edits of
// the page's edit group and list grids. Each reports its width, so a page places the next control
// after it. The page state and the edit texts live once, in the window (assistant_window.cpp),
// and are reset when a page is built. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "engine/objects/scene_object.h"

struct SceneObject;
struct ListOptionRecord;

// List ids of the grids.
enum : std::int32_t {
  kAssistListBoss = 1,
  kAssistListNearby = 2,
  kAssistListInvite = 3,
  kAssistListFriends = 4,
  kAssistListBuy = 5,
  kAssistListSell = 6,
};

struct AssistPageState {
  std::int32_t number = 0;
  ObjectHandle handle = 0;
  std::int32_t first = -1;   // selected row of the page's first list
  std::int32_t second = -1;  // of its second list
  std::int32_t sellFilter = 0;
  EditGroup* group = nullptr;
  ListOptionRecord* buyGrid = nullptr;
  ListOptionRecord* sellGrid = nullptr;
  std::vector<std::int32_t> buyRows;   // buy-list places shown, row by row
  std::vector<std::int32_t> sellRows;  // sell-list places under the filter
};

// The edits' texts (each with room for its characters) and their "changed" flags by edit id.
struct AssistEditTexts {
  char name[15] = {};
  char inviteName[15] = {};
  char wantedLine[11] = {};
  char bagReserve[11] = {};
  char keepCount[11] = {};
  char value67[11] = {};
  char search[21] = {};
  char thresholds[8][11] = {};
  char value1258[11] = {};
  bool changed[17] = {};
};

AssistPageState& Win_Assistant_Page();
AssistEditTexts& Win_Assistant_Edits();
char (*Win_Assistant_NearbyNames())[15];

SceneObject* Win_Assistant_AddCheck(std::int32_t x, std::int32_t y, SceneObject* parent, std::size_t offset,
                                    std::uint32_t bit, std::int32_t label, std::int32_t* outWidth);
SceneObject* Win_Assistant_AddSelector(std::int32_t kind, std::int32_t x, std::int32_t y, SceneObject* parent,
                                       std::size_t offset, std::int32_t label, std::int32_t* outWidth);
SceneObject* Win_Assistant_AddLabel(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t textId,
                                    std::int32_t* outWidth);
SceneObject* Win_Assistant_AddTextButton(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t id,
                                         std::int32_t textId, std::int32_t* outWidth);
SceneObject* Win_Assistant_AddEdit(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t id,
                                   std::int32_t characters, char* buffer, std::int32_t* outWidth);
// A grid of `columns` cells of cellWidth x 12, five rows visible, with a scroll bar.
ListOptionRecord* Win_Assistant_AddGrid(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t list,
                                        std::int32_t columns, std::int32_t cellWidth, std::int32_t rowCount,
                                        std::int32_t* outWidth, std::int32_t* outHeight);
// A tab of the main window (height 30) showing the page `build` makes; null for a builder that is
// not one of the five pages'.
SceneObject* Win_Assistant_AddTab(SceneObject* main, std::int32_t x, std::int32_t y, std::int32_t unused,
                                  std::int32_t label, std::int32_t width, SceneObject* (*build)(SceneObject*));
// The sell list's search text (the page 3 search edit's buffer).
const char* Win_Assistant_SellListFilter();
// Refills the sell grid with the page's filter (and clears its selection when asked).
void Win_Assistant_RefillSell(bool clearSelection);
void Win_Assistant_RefreshNearby();
// A new page window (the main window's controls first moved to the front) with its edit group;
// the page state is reset. Null when the window cannot be made.
SceneObject* Win_Assistant_NewPage(SceneObject* main, std::int32_t number, EditKeyCallback keys);
// Adds the page's layout class (a missing class leaves the code-built controls and a log line).
void Win_Assistant_FinishPage(SceneObject* page, std::int32_t number);
