#pragma once
// The world map (menu 80): a 1024 x 611 window with the map of every city and place, either
// the overview (scrolled by dragging, zoomed 0.6 to 1.0 with two buttons; the zoom is kept in
// the saved settings) or one of the fixed map pages chosen with buttons on the left. Each place
// of DATA\Stage_Info.txt is drawn at its position with its kind's marker, the flag and colour of
// the force holding it and its name; the home city pulses; the place under the mouse gets an
// information panel (name, level, force, army, leader, holder value, days held). Message 4091
// refreshes the game state's city block the map reads.
//
// The place table and the page list are read once per process; zoom, war-map flag and page
// survive the window. Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/menu/gamble_parts.h"
#include "client/menu/text_items.h"
#include "client/menu/kit/v38_window.h"
#include "client/net/message.h"

inline constexpr std::int32_t kMapPlaces = 3999;

struct MapItem {
  std::int32_t present = 0;
  std::int32_t scaledX = 0, scaledY = 0;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  std::int32_t mapItemType = 0, infoId = 0, mapPage = 0, mapType = 0;
  std::int32_t refForce[20] = {};
  std::int32_t refForceCount = 0;
  std::int32_t neighbour[20] = {};
  std::int32_t neighbourCount = 0;
  std::int32_t pulse = 0, pulseStep = 2, pulseTicks = 0;
  std::int32_t flagFrame = 0, flagTicks = 0;
};

namespace V38 {

class MapMenu : public MenuMsgMapping {
 public:
  MapMenu();
  ~MapMenu() override;
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  void SelectPage(std::int32_t page);
  std::int32_t OnWarMap(std::uint32_t flags = 0);
  std::int32_t OnZoomIn(std::uint32_t flags = 0);
  std::int32_t OnZoomOut(std::uint32_t flags = 0);
  void Scroll(std::int32_t dx, std::int32_t dy);
  void CentreOnHome();
  void ShowOverview();

  SceneObject* pageButton = nullptr;
  MouseTracker mouse;
  MenuPicture frame, map, lines, panel;
  std::int32_t scrollX = 0, scrollY = 0;
  std::int32_t panelX = 0, panelY = 0;
  MenuLabel panelLabel, titleLabel;
  std::int32_t zoomable = 1;
  SceneObject* plusButton = nullptr;
  SceneObject* minusButton = nullptr;
  SceneObject* warButton = nullptr;
  std::vector<SceneObject*> pageButtons;
  float zoomStep = 0.1f;
};

}  // namespace V38

void* Menu_OpenMapMenu(void* argument);
void Menu_CloseMapMenu(void* menu);
V38::MapMenu* Map_Window();
// The place of a code 1..3999 (the table is read on first use); null for other codes.
MapItem* Map_FindItem(std::int32_t code);
// The code of the first present place of the current page and range holding the point (window
// coordinates of the map, before scrolling), -1 for none.
std::int32_t Map_ItemAt(std::int32_t x, std::int32_t y);
void Map_SetZoom(float zoom);
float Map_GetZoom();
std::int32_t Map_GetPage();
std::int32_t Map_GetWarMap();
int Map_OnWorldData(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
void Map_RegisterHandlers();
// The page entries of a page list text: each line holding "item = " and two comma-separated
// texts gives (first, second). Bounded: at most 64 pages, texts cut to 63 bytes.
std::vector<std::pair<std::string, std::string>> Map_ParsePages(const char* text, std::size_t length);
const std::vector<std::pair<std::string, std::string>>& Map_GetPages();
// Forgets the place table, the pages and the module state (tests).
void Map_Reset();
