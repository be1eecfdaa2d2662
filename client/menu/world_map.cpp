// The world map (see world_map.h).

#include "client/menu/world_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "client/itemtext/label_boxes.h"
#include "client/menu/army_cache.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/script/script_host.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/rules.h"
#include "client/tables/state_helpers.h"
#include "client/tables/table_read.h"
#include "client/world/client_files.h"
#include "client/world/drag_state.h"
#include "client/world/game_clock.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "engine/draw/draw.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr int kWorldDataCode = 4091;
constexpr int kCityBlockBytes = 5560;
constexpr std::int32_t kWorldMapWidth = 1024, kWorldMapHeight = 611;
constexpr std::int32_t kViewLeft = 10, kViewRight = 1013, kViewTop = 16, kViewBottom = 595;
constexpr std::int32_t kHomeX = 488, kHomeY = 305;
constexpr std::int32_t kDragKind = 8;
constexpr std::uint32_t kClip = 0x1000000u;
constexpr std::size_t kMaxPages = 64, kPageText = 63;

// A null items means the place table has not been read, so the functions below test it before
// indexing. Page 0 is the overview, page n the n-th fixed page.
struct MapState {
  std::unique_ptr<MapItem[]> items;
  bool pagesRead = false;
  std::vector<std::pair<std::string, std::string>> pages;
  float zoom = 1.0f;
  std::int32_t warMap = 0;
  std::int32_t page = 0;
};
MapState g_world_map;
// The open window, not owned: OnCreate sets it, the destructor clears it, and Map_SetZoom goes
// through it to reach the pictures.
V38::MapMenu* g_map = nullptr;

std::int32_t WorldMapShape(const char* file) { return Shape_LookupName(file); }

void ShapeSize(std::int32_t shape, std::int32_t* w, std::int32_t* h) {
  const ShapeImage* s = shape >= 0 ? Shape_Get(shape) : nullptr;
  *w = s != nullptr ? s->width : 0;
  *h = s != nullptr ? s->height : 0;
}

// Puts each code in slot code - 1. The blank records are allocated before the file is opened, so a
// missing file leaves every place with present 0 and is not tried again. Blocks with a code
// outside 1..3999 or without x or y are skipped; when a code occurs twice, the later block wins.
void LoadItems() {
  g_world_map.items = std::make_unique<MapItem[]>(kMapPlaces);
  DefTextScope text(Win_Util_ResolveDataPath("DATA\\Stage_Info.txt"));
  if (!text.ok()) return;
  for (BlockRef b : text.Blocks("stage")) {
    const std::int32_t code = b.Int("code", -1);
    if (code < 1 || code > kMapPlaces) continue;
    const std::int32_t x = b.Int("x", -1), y = b.Int("y", -1);
    if (x == -1 || y == -1) continue;
    MapItem m;
    m.present = 1;
    m.x = x;
    m.y = y;
    m.w = b.Int("w", 0);
    m.h = b.Int("h", 0);
    m.mapItemType = b.Int("MapItemType", 0);
    m.mapType = b.Int("MapType", 0);
    m.mapPage = b.Int("MapPage", 0);
    m.infoId = b.Int("Info_ID", 0);
    // Up to 64 numbers are read but a record keeps 20, so the count is capped to match the copy.
    // The buffer is zeroed before the second list, or RefForce values would fill the tail of a
    // shorter Neighbour list.
    std::int32_t buffer[64] = {};
    m.refForceCount = std::min(20, b.List("RefForce", std::span<std::int32_t>(buffer, 64), 64));
    std::copy(buffer, buffer + 20, m.refForce);
    std::fill(buffer, buffer + 64, 0);
    m.neighbourCount = std::min(20, b.List("Neighbour", std::span<std::int32_t>(buffer, 64), 64));
    std::copy(buffer, buffer + 20, m.neighbour);
    m.flagFrame = static_cast<std::int32_t>(Plat_Random() % 6);
    // The zoom may have been set before the table is read, so positions are scaled here as well as
    // in Map_SetZoom.
    m.scaledX = static_cast<std::int32_t>(static_cast<float>(x) * g_world_map.zoom);
    m.scaledY = static_cast<std::int32_t>(static_cast<float>(y) * g_world_map.zoom);
    g_world_map.items[static_cast<std::size_t>(code - 1)] = m;
  }
}

void ReadPages() {
  if (g_world_map.pagesRead) return;
  // Set before the open, so a missing file is tried once and leaves the list empty until
  // Map_Reset.
  g_world_map.pagesRead = true;
  const PackFileHandle f = Pak_OpenFile("data\\Stage_MapPage.txt", 0);
  if (f < 0) return;
  const std::uint32_t size = std::min<std::uint32_t>(Pak_GetFileSize(f), 1u << 20);
  std::string text(size, '\0');
  const std::int32_t got = Pak_ReadFile(f, text.data(), size);
  Pak_CloseFile(f);
  if (got > 0) g_world_map.pages = Map_ParsePages(text.data(), static_cast<std::size_t>(got));
}

std::pair<std::int32_t, std::int32_t> Range() { return State_InTempStage() ? std::make_pair(3701, 3999) : std::make_pair(1, 3700); }

bool OnPage(const MapItem& m, std::int32_t code) {
  const auto [lo, hi] = Range();
  return m.present && code >= lo && code <= hi && m.mapPage == g_world_map.page;
}

// Returns the width and gives the height, both before zoom. With no picture size, 1740 x 1004 is
// used so that Scroll still has limits to work with.
std::int32_t MapPictureWidth(const V38::MapMenu* w, std::int32_t* height) {
  std::int32_t mw = 0, mh = 0;
  ShapeSize(w->map.shape, &mw, &mh);
  if (mw <= 0 || mh <= 0) {
    mw = 1740;
    mh = 1004;
  }
  *height = mh;
  return mw;
}

std::int32_t ReadI32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// A line ends at a newline or a zero byte. For "item = A , B , C" the rest is "A , B , C", so
// first becomes "A" and second "B , C", which the next comma cuts to "B".
std::vector<std::pair<std::string, std::string>> Map_ParsePages(const char* text, std::size_t length) {
  std::vector<std::pair<std::string, std::string>> pages;
  if (text == nullptr) return pages;
  std::size_t at = 0;
  while (at < length && pages.size() < kMaxPages) {
    std::size_t end = at;
    while (end < length && text[end] != '\n' && text[end] != '\0') ++end;
    const std::string line(text + at, end - at);
    at = end + 1;
    const std::size_t key = line.find("item = ");
    if (key == std::string::npos) continue;
    std::string rest = line.substr(key + 7);
    const std::size_t comma = rest.find(',');
    if (comma == std::string::npos) continue;
    // Strips blanks at both ends, including the carriage return of a CR LF line; a text of blanks
    // alone becomes empty and its line is dropped below.
    auto trim = [](std::string s) {
      const char* blanks = " \t\r";
      s.erase(0, s.find_first_not_of(blanks) == std::string::npos ? s.size() : s.find_first_not_of(blanks));
      const std::size_t last = s.find_last_not_of(blanks);
      s.erase(last == std::string::npos ? 0 : last + 1);
      if (s.size() > kPageText) s.resize(Text_Big5Prefix(s.data(), kPageText));
      return s;
    };
    std::string first = trim(rest.substr(0, comma)), second = trim(rest.substr(comma + 1));
    const std::size_t more = second.find(',');
    if (more != std::string::npos) second = trim(second.substr(0, more));
    // A dropped line takes no number: a page's number is its position among the accepted entries.
    if (first.empty() || second.empty()) continue;
    pages.emplace_back(std::move(first), std::move(second));
  }
  return pages;
}

const std::vector<std::pair<std::string, std::string>>& Map_GetPages() {
  ReadPages();
  return g_world_map.pages;
}

// A place the file does not define still gives a record, with present 0, so callers test present
// as well as null. The pointer is good until Map_Reset frees the table.
MapItem* Map_FindItem(std::int32_t code) {
  if (code < 1 || code > kMapPlaces) return nullptr;
  if (!g_world_map.items) LoadItems();
  return &g_world_map.items[static_cast<std::size_t>(code - 1)];
}

// Positions are scaled by the zoom but widths and heights are not, and all four edges count as
// inside. Where boxes overlap, the lowest code wins.
std::int32_t Map_ItemAt(std::int32_t x, std::int32_t y) {
  if (!g_world_map.items) LoadItems();
  const auto [lo, hi] = Range();
  for (std::int32_t code = lo; code <= hi; ++code) {
    const MapItem& m = g_world_map.items[static_cast<std::size_t>(code - 1)];
    if (!OnPage(m, code)) continue;
    if (x >= m.scaledX && x <= m.scaledX + m.w && y >= m.scaledY && y <= m.scaledY + m.h) return code;
  }
  return -1;
}

// Scales from the original x and y each time, so rounding does not build up over repeated zooms.
// The zoom is stored first because LoadItems and Scroll read it. It is not limited here; the
// window's own calls keep it within 0.6 to 1.0.
void Map_SetZoom(float zoom) {
  g_world_map.zoom = zoom;
  if (!g_world_map.items) LoadItems();
  for (std::int32_t i = 0; i < kMapPlaces; ++i) {
    MapItem& m = g_world_map.items[static_cast<std::size_t>(i)];
    m.scaledX = static_cast<std::int32_t>(static_cast<float>(m.x) * zoom);
    m.scaledY = static_cast<std::int32_t>(static_cast<float>(m.y) * zoom);
  }
  if (g_map != nullptr) {
    // The pictures take the zoom in 16.16 fixed point: 1.0 becomes 65536, 0.6 becomes 39321. The
    // zero scroll afterwards brings the offsets within the limits of the new size.
    const std::int32_t fixed = static_cast<std::int32_t>(zoom * 65536.0f);
    g_map->map.zoomX = g_map->map.zoomY = fixed;
    g_map->lines.zoomX = g_map->lines.zoomY = fixed;
    g_map->Scroll(0, 0);
  }
}

float Map_GetZoom() { return g_world_map.zoom; }
std::int32_t Map_GetPage() { return g_world_map.page; }
std::int32_t Map_GetWarMap() { return g_world_map.warMap; }
void Map_Reset() { g_world_map = MapState{}; }

namespace V38 {

MapMenu::MapMenu() {
  panelLabel.Init();
  titleLabel.Init();
}

MapMenu::~MapMenu() {
  // Tested because a newer window may already have put itself here.
  if (g_map == this) g_map = nullptr;
}

// The page list is read before the buttons are built from it, and the page is chosen before the
// zoom, since only the overview uses the saved zoom. While State_InTempStage holds, there are no
// war-map or page buttons and no page is selected.
std::int32_t MapMenu::OnCreate() {
  g_map = this;
  ReadPages();
  SetSize(kWorldMapWidth, kWorldMapHeight);
  const bool temp = State_InTempStage() != 0;
  map.flags = lines.flags = 0x9000000u;
  map.shape = WorldMapShape(g_world_map.warMap ? "Shape\\Menu\\V38\\055_MapContext_War.SHP" : "Shape\\Menu\\V38\\055_MapContext.SHP");
  lines.shape = WorldMapShape(temp ? "Shape\\Menu\\V38\\055_MapContextLine_ks.SHP" : "Shape\\Menu\\V38\\055_MapContextLine.SHP");
  frame.shape = WorldMapShape("Shape\\Menu\\V38\\055_MapFrame.SHP");
  ButtonDesc d;
  d.soundId = 4;
  d.frames = 2;
  // All buttons share d, so the size goes back to 0 each time; otherwise the 48 x 24 given to a
  // button without a sprite would carry over to the next.
  auto button = [&](const char* file, std::int32_t x, std::int32_t y, std::int32_t id) {
    d.shape = WorldMapShape(file);
    d.x = x;
    d.y = y;
    d.id = id;
    d.width = d.height = 0;
    if (d.shape < 0) {
      d.width = 48;
      d.height = 24;
    }
    return AddButton(d);
  };
  SceneObject* close = button("Shape\\Menu\\Btn06_1.SHP", 992, 16, 1);
  RegisterChild(close, [this](std::uint32_t) { return CloseHandler(); });
  minusButton = button("Shape\\Menu\\BtnMinus01_1.SHP", 10, 15, 2);
  RegisterChild(minusButton, Click(&MapMenu::OnZoomOut));
  plusButton = button("Shape\\Menu\\BtnPlus01_1.SHP", 62, 15, 3);
  RegisterChild(plusButton, Click(&MapMenu::OnZoomIn));
  if (!temp) {
    warButton = button("Shape\\Menu\\Btn04_1.SHP", 915, 555, 4);
    AddLabel(warButton, 5000131, 0, 0, 80, 24, 1, 9);
    RegisterChild(warButton, Click(&MapMenu::OnWarMap), DrawHandler(&V38::Gamble_DrawButtonCaption));
    std::int32_t homePage = 0;
    if (const MapItem* home = Map_FindItem(World_GetPlayerCityId()); home != nullptr && home->present)
      homePage = home->mapPage;
    // The buttons stack upwards, 29 apart: page 0 is at y 555 with id 10, page 3 at y 468 with id
    // 13.
    for (std::size_t i = 0; i < g_world_map.pages.size(); ++i) {
      SceneObject* b = button("Shape\\Menu\\Btn04_1.SHP", 17, 555 - 29 * static_cast<std::int32_t>(i),
                              10 + static_cast<std::int32_t>(i));
      const std::int32_t page = static_cast<std::int32_t>(i);
      pageButtons.push_back(b);
      if (page == homePage) pageButton = b;
      RegisterChild(
          b, [this, page](std::uint32_t) { SelectPage(page); return 1; },
          [page](SceneObject* e, std::int32_t, std::int32_t) {
            // The name is looked up at each draw, and Map_Reset may have emptied the list while
            // the button lives.
            if (static_cast<std::size_t>(page) < g_world_map.pages.size())
              Menu_DrawText(e, g_world_map.pages[static_cast<std::size_t>(page)].second.c_str(), 0, 0, 80, 24, 1, 0,
                            Menu_IsHot(e) ? 2u : 9u, 2, 1, 4, 16);
            return 1;
          });
    }
    SelectPage(homePage);
  }
  panel.shape = WorldMapShape("Shape\\Menu\\numFrm2.SHP");
  titleLabel.textId = 20637;
  titleLabel.x = titleLabel.homeX = 452;
  titleLabel.y = titleLabel.homeY = 8;
  titleLabel.width = 136;
  titleLabel.height = 27;
  titleLabel.colour = 9;
  titleLabel.horizontal = 1;
  float zoom = Cfg_GetMapZoom();
  // Written as a negated range test so that a NaN also falls back to 1.0.
  if (!(zoom >= 0.6f && zoom <= 1.0f)) zoom = 1.0f;
  if (g_world_map.page != 0) zoom = 1.0f;
  Map_SetZoom(zoom);
  // SelectPage centred with the earlier zoom; the places have been rescaled since.
  if (g_world_map.page == 0) CentreOnHome();
  return 1;
}

// Scroll takes a move, not a position, so the current offset is taken out. With scaledX 900 and
// scrollX 0 the move is 488 - 900 = -412. Near the map's edge Scroll's limits win and home ends up
// off this point.
void MapMenu::CentreOnHome() {
  const MapItem* home = Map_FindItem(World_GetPlayerCityId());
  if (home == nullptr || !home->present) return;
  Scroll(kHomeX - (home->scaledX + scrollX), kHomeY - (home->scaledY + scrollY));
}

void MapMenu::ShowOverview() {
  map.shape = WorldMapShape(g_world_map.warMap ? "Shape\\Menu\\V38\\055_MapContext_War.SHP" : "Shape\\Menu\\V38\\055_MapContext.SHP");
  lines.shape = WorldMapShape("Shape\\Menu\\V38\\055_MapContextLine.SHP");
  zoomable = 1;
}

// Page 0 keeps the current zoom. A fixed page is shown at 1.0, and as that is also saved, going
// back to the overview does not bring the earlier zoom back.
void MapMenu::SelectPage(std::int32_t page) {
  SetEnabled(true);
  g_world_map.page = page;
  if (page == 0) {
    ShowOverview();
  } else {
    map.shape = WorldMapShape("Shape\\Menu\\MapPage\\01.SHP");
    lines.shape = WorldMapShape("Shape\\Menu\\MapPage\\line01.SHP");
    // Page pictures have consecutive shape numbers: page 1 uses the base, page 3 the base plus 2.
    // A failed lookup must stay negative, or the sum could name an unrelated shape.
    if (map.shape >= 0) map.shape += page - 1;
    if (lines.shape >= 0) lines.shape += page - 1;
    zoomable = 0;
    Map_SetZoom(1.0f);
    Cfg_SetMapZoom(1.0f);
  }
  scrollX = scrollY = 0;
  if (page == 0) CentreOnHome();
}

// Works on the overview alone and leaves zoom and offset as they are, so the same region stays in
// view when the picture changes.
std::int32_t MapMenu::OnWarMap(std::uint32_t) {
  if (g_world_map.page != 0) return 1;
  g_world_map.warMap = g_world_map.warMap ? 0 : 1;
  g_world_map.page = 0;
  ShowOverview();
  return 1;
}

std::int32_t MapMenu::OnZoomIn(std::uint32_t) {
  if (!zoomable || g_world_map.page != 0 || g_world_map.zoom >= 1.0f) return 1;
  // Rounding to a tenth stops float error from building up over clicks: 0.7 + 0.1 becomes 8
  // tenths, then 0.8.
  const float z = std::min(1.0f, std::round((g_world_map.zoom + zoomStep) * 10.0f) / 10.0f);
  Map_SetZoom(z);
  Cfg_SetMapZoom(z);
  return 1;
}

std::int32_t MapMenu::OnZoomOut(std::uint32_t) {
  if (!zoomable || g_world_map.page != 0 || g_world_map.zoom <= 0.6f) return 1;
  const float z = std::max(0.6f, std::round((g_world_map.zoom - zoomStep) * 10.0f) / 10.0f);
  Map_SetZoom(z);
  Cfg_SetMapZoom(z);
  return 1;
}

// The limits follow the scaled picture. At zoom 1.0 a map 1740 wide against the view's 1003 gives
// -717 to 0; at 0.6 it is 1044 wide and gives -21 to 0. A picture no larger than the view stays at
// 0. The extra 20 is there because the map starts at window x 0, not at kViewLeft.
void MapMenu::Scroll(std::int32_t dx, std::int32_t dy) {
  scrollX += dx;
  scrollY += dy;
  std::int32_t mh = 0;
  const std::int32_t mw = MapPictureWidth(this, &mh);
  const std::int32_t sw = static_cast<std::int32_t>(static_cast<float>(mw) * g_world_map.zoom);
  const std::int32_t sh = static_cast<std::int32_t>(static_cast<float>(mh) * g_world_map.zoom);
  const std::int32_t vw = kViewRight - kViewLeft, vh = kViewBottom - kViewTop;
  scrollX = sw > vw ? std::clamp(scrollX, vw + 20 - sw, 0) : 0;
  scrollY = sh > vh ? std::clamp(scrollY, vh + 20 - sh, 0) : 0;
}

std::int32_t MapMenu::OnFrame(std::uint32_t) {
  if (!g_world_map.items) LoadItems();
  for (std::int32_t i = 0; i < kMapPlaces; ++i) {
    MapItem& m = g_world_map.items[static_cast<std::size_t>(i)];
    if (!m.present) continue;
    // Every fourth call moves pulse by 2, so it climbs from 0 to 16 in 32 calls and falls back in
    // 32 more. Places on hidden pages are animated too.
    if (++m.pulseTicks >= 4) {
      m.pulseTicks = 0;
      m.pulse += m.pulseStep;
      if (m.pulse >= 16 || m.pulse <= 0) m.pulseStep = -m.pulseStep;
      m.pulse = std::clamp(m.pulse, 0, 16);
    }
    if (++m.flagTicks >= 9) {
      m.flagTicks = 0;
      // Runs through 1 to 5, as 5 % 5 + 1 is 1 again; a random start at 0 is not returned to.
      m.flagFrame = m.flagFrame % 5 + 1;
    }
  }
  mouse.Update();
  // The map's drag is ended on each frame and begun again below only while the button is held over
  // the window, so letting go ends it without a release event.
  if (Hud_GetDragKind() == kDragKind) Hud_BeginDrag(0, 0, 0, 0, 0);
  std::uint32_t buttons = 0;
  Plat_GetMouseState(&buttons, nullptr, nullptr, nullptr);
  if (IsMouseOverTree() && (buttons & 1u) != 0) {
    Hud_BeginDrag(kDragKind, 0, 0, WorldMapShape("Shape\\Menu\\V38\\055_MouseDrag.SHP"), 0);
    // Uses the movement mouse.Update worked out above. A fixed page shows the drag picture but
    // does not move.
    if (g_world_map.page == 0) Scroll(mouse.diffX, mouse.diffY);
  }
  return 1;
}

// Draws from back to front: pictures, places, the frame over their edges, title and zoom number,
// and last the panel of the place under the mouse. Sprites take screen coordinates; texts and
// labels take coordinates relative to the window.
std::int32_t MapMenu::Draw(std::uint32_t) {
  SceneObject* o = object();
  if (o == nullptr) return 1;
  if (!g_world_map.items) LoadItems();
  const std::int32_t ox = o->x, oy = o->y;
  const std::int32_t cx1 = ox + kViewLeft, cy1 = oy + kViewTop, cx2 = ox + kViewRight, cy2 = oy + kViewBottom;
  for (MenuPicture* p : {&map, &lines}) {
    // A copy, so offset and clip do not stay in the member; next is cleared so that just this
    // picture is drawn.
    MenuPicture q = *p;
    q.x = scrollX;
    q.y = scrollY;
    q.clipX1 = cx1;
    q.clipY1 = cy1;
    q.clipX2 = cx2;
    q.clipY2 = cy2;
    q.next = nullptr;
    MenuPicture::DrawChain(&q, o);
  }
  const std::int32_t home = World_GetPlayerCityId();
  const std::int32_t marker0 = WorldMapShape("Shape\\Menu\\V38\\MapItem\\MapItem01.SHP");
  const std::int32_t flag0 = WorldMapShape("Shape\\Menu\\V38\\MapItem\\000021.SHP");
  const std::int32_t box = WorldMapShape("Shape\\Menu\\V38\\055_MapBoxSmall.SHP");
  const auto [lo, hi] = Range();
  for (std::int32_t code = lo; code <= hi; ++code) {
    const MapItem& m = g_world_map.items[static_cast<std::size_t>(code - 1)];
    if (!OnPage(m, code)) continue;
    const std::int32_t x = ox + m.scaledX + scrollX, y = oy + m.scaledY + scrollY;
    const std::int32_t cx = x + m.w / 2, cy = y + m.h / 2;
    const std::uint8_t* city = State_GetCityEntry(code);
    const std::int32_t force = city != nullptr ? city[4] : 4;
    const std::uint32_t colour = Tbl_GetCountryColor(force);
    if (m.mapItemType > 0) {
      // Kinds count from 1: kind 1 is the base shape, kind 3 the base plus 2.
      const std::int32_t marker = marker0 >= 0 ? marker0 + m.mapItemType - 1 : -1;
      std::int32_t sw = 0, sh = 0;
      ShapeSize(marker, &sw, &sh);
      Native_DrawSprite(kClip, cx - sw / 2, cy - sh / 2, marker, o->plane, 0, 0, 0, cx1, cy1, cx2, cy2);
      if (code == home)
        Native_DrawSprite(0x25000000u, cx - sw / 2, cy - sh / 2, marker, o->plane, static_cast<std::uint32_t>(m.pulse), 0, 0,
                          cx1, cy1, cx2, cy2);
      const std::int32_t flag = flag0 >= 0 ? flag0 + m.flagFrame : -1;
      std::int32_t fw = 0, fh = 0;
      ShapeSize(flag, &fw, &fh);
      const std::int32_t fx = cx - 12 - fw / 4, fy = y - 30;
      Native_DrawSprite(0x51000000u, fx, fy, flag, o->plane, colour, 0, 0, cx1, cy1, cx2, cy2);
      const char* forceName = World_GetForceName(force);
      if (forceName == nullptr || forceName[0] == '\0') forceName = Text_GetName(24087);
      // White, as the stage names held by the player's force: the map under it is dark land and
      // water.
      Menu_DrawText(o, forceName, fx - ox + fw, fy - oy, 80, 20, 1, 0, 1, 2, 0, 4, 16);
    } else {
      Native_DrawSprite(0x51000000u, x, y, box, o->plane, colour, 0, 0, cx1, cy1, cx2, cy2);
      if (code == home)
        Native_DrawSprite(0x25000000u, x, y, box, o->plane, static_cast<std::uint32_t>(m.pulse), 0, 0, cx1, cy1, cx2, cy2);
    }
    // Places of kind 0 show their names only from zoom 0.9, which keeps 0.6 to 0.8 less crowded.
    if (m.mapItemType > 0 || g_world_map.zoom >= 0.9f) {
      const char* name = World_GetStageName(code);
      const bool held = State_GetCityHolder(code) != nullptr;
      // Menu_DrawText gets no clip rectangle, so this test stands in for one: the 16 high line
      // must fit between top and bottom, while sideways only its middle is tested.
      if (name != nullptr && name[0] != '\0' && y + m.h + 16 <= cy2 && y + m.h >= cy1 && cx >= cx1 && cx <= cx2)
        Menu_DrawText(o, name, cx - ox - 60, y - oy + m.h, 120, 16, 1, 0, held ? 1u : 2u, 2, 1, 3, 16);
    }
  }
  MenuPicture::DrawChain(&frame, o);
  titleLabel.DrawText(o, Text_GetName(titleLabel.textId));
  Menu_DrawShapeFile(o, "Shape\\Menu\\checkBG.SHP", 41, 20, 0);
  char digit[16];
  // Shows 1 to 5: 0.6 gives 1 + int(0.1) = 1 and 1.0 gives 1 + int(4.1) = 5. Taking off 0.59
  // rather than 0.6 keeps a slightly low float from falling to the number below.
  std::snprintf(digit, sizeof digit, "%d", 1 + static_cast<std::int32_t>((g_world_map.zoom - 0.59f) * 10.0f));
  // White in the dark zoom box.
  Menu_DrawText(o, digit, 47, 23, 12, 16, 1, 0, 1, 2, 0, 3, 16);
  if (!IsMouseOverTree()) return 1;
  // Window origin and scroll are taken off to reach the map's own coordinates. A result of -1
  // makes Map_FindItem return null, which ends the drawing without a panel.
  const std::int32_t code = Map_ItemAt(mouse.curX - ox - scrollX, mouse.curY - oy - scrollY);
  const MapItem* m = Map_FindItem(code);
  if (m == nullptr) return 1;
  std::int32_t pw = 0, ph = 0;
  ShapeSize(panel.shape, &pw, &ph);
  if (pw <= 0 || ph <= 0) {
    pw = 200;
    ph = 140;
  }
  // Centred over the place, its lower edge 10 above the place's middle, then pushed back onto the
  // screen. The inner max keeps the upper limit from falling below 0 for a panel wider than the
  // screen, as std::clamp needs ordered limits.
  const std::int32_t px = std::clamp(ox + m->scaledX + scrollX + m->w / 2 - pw / 2, 0, std::max(0, Gfx_GetScreenWidth() - pw));
  const std::int32_t py =
      std::clamp(oy + m->scaledY + scrollY + m->h / 2 - 10 - ph, 0, std::max(0, Gfx_GetScreenHeight() - ph));
  panelX = px;
  panelY = py;
  Native_DrawSprite(0, px, py, panel.shape, o->plane, 0, 0, 0, 0, 0, 0, 0);
  if (m->infoId != 0) ItemText_DrawInfoText(m->infoId, px, py, pw, ph, o->plane);
  const std::uint8_t* city = State_GetCityEntry(code);
  const std::uint8_t* holder = State_GetCityHolder(code);
  const std::int32_t force = city != nullptr ? city[4] : 0;
  // Hides the member of the same name, the picture drawn above, for the rest of the method.
  char lines[7][160] = {};
  const char* stage = World_GetStageName(code);
  if (stage != nullptr && stage[0] != '\0') {
    std::snprintf(lines[0], sizeof lines[0], "%s", stage);
    if (force != 0 && Tbl_GetForceCapital(force, World_GetForceNameTable()) == code) {
      const std::size_t n = std::strlen(lines[0]);
      Text_FormatSafe(lines[0] + n, sizeof lines[0] - n, "(%s)", {Text_GetName(20288)});
    }
  } else {
    std::snprintf(lines[0], sizeof lines[0], "%s", Text_GetName(20299));
  }
  const char* forceName = force != 0 ? World_GetForceName(force) : nullptr;
  Text_FormatSafe(lines[1], sizeof lines[1], Text_GetName(20738), {holder != nullptr ? holder[0] + 1 : 1});
  Text_FormatSafe(lines[2], sizeof lines[2], Text_GetName(20249),
                  {forceName != nullptr && forceName[0] != '\0' ? forceName : "---"});
  Text_FormatSafe(lines[3], sizeof lines[3], Text_GetName(20552), {Map_GetCityArmySecondName(code, "---")});
  Text_FormatSafe(lines[4], sizeof lines[4], Text_GetName(20550), {Map_GetCityArmyName(code, "---")});
  Text_FormatSafe(lines[5], sizeof lines[5], Text_GetName(20608), {holder != nullptr ? holder[6] : 0});
  std::int32_t days = 0;
  if (city != nullptr && ReadI32(city) != 0) {
    const std::int32_t since = ReadI32(city + 8), now = Win_Util_GetGameClock();
    // Rounds up to started days: 1 second gives 86400 / 86400 = 1, 86401 seconds give 2. A start
    // of 0 or one ahead of the clock leaves 0.
    if (since > 0 && now >= since) days = (now - since + 86399) / 86400;
  }
  Text_FormatSafe(lines[6], sizeof lines[6], Text_GetName(21401), {days});
  const std::int32_t offsets[7] = {3, 23, 42, 61, 80, 99, 118};
  for (int i = 0; i < 7; ++i) {
    MenuLabel l = panelLabel;
    l.x = px - ox + 11;
    l.y = py - oy + offsets[i];
    l.width = pw - 15;
    l.height = 18;
    l.colour = i == 0 ? 31u : 9u;
    l.font = i == 0 ? 0 : 1;
    l.horizontal = i == 0 ? 1 : 0;
    l.DrawText(o, lines[i]);
  }
  return 1;
}

}  // namespace V38

void* Menu_OpenMapMenu(void*) {
  // Centres a 1024 x 768 area, not the 611 high window: a 1280 x 1024 screen gives 128, 128.
  // Smaller screens give 0.
  const std::int32_t x = std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  const std::int32_t y = std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  return V38::Open<V38::MapMenu>(x, y);
}

void Menu_CloseMapMenu(void* menu) {
  // OnFrame will not run again for this window to end the drag.
  if (Hud_GetDragKind() == kDragKind) Hud_BeginDrag(0, 0, 0, 0, 0);
  Menu_CloseV38Window(menu);
}

V38::MapMenu* Map_Window() { return Menu_GetInstance(MenuId_Map) != nullptr ? g_map : nullptr; }

// Takes the block whole or not at all: a wrong length changes nothing and returns 0. An open
// window needs no notice, as Draw asks for the entries each time.
int Map_OnWorldData(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (length != kCityBlockBytes || payload == nullptr) return 0;
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  // Ties the tested length to the two copies: resizing either array stops the build instead of
  // shifting the holders.
  static_assert(sizeof gs->cities + sizeof gs->holders == kCityBlockBytes);
  std::memcpy(gs->cities, payload, sizeof gs->cities);
  std::memcpy(gs->holders, payload + sizeof gs->cities, sizeof gs->holders);
  return 1;
}

// Has to run after Net_Init, which makes the handler table and drops earlier registrations. The
// flag byte 1 lets the dispatcher's pre-filter see the message.
void Map_RegisterHandlers() {
  Menu_SetWindowFunctions(MenuId_Map, &Menu_OpenMapMenu, &Menu_CloseMapMenu);
  Net_RegisterHandler(kWorldDataCode, &Map_OnWorldData, 1);
}
