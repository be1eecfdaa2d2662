// Card faces, sparkles (see incarnation_parts.h).

#include "client/windows/trade/incarnation_parts.h"

#include <cmath>
#include <cstdio>

#include "client/menu/kit/menu_draw.h"
#include "client/tables/text_tables.h"
#include "client/tables/card_table.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Builds the face picture name of a card, paints the card in a window cell and runs a small set of
// flying dots around a button. The painter picks frame and face from the card record, in colour or
// grey by ownership. For the dots, Init has to run once, then Move and Draw once per frame in that
// order: Move works out the screen places that Draw tests and queues. A dot is reused when its
// life ends, so nothing is allocated.
constexpr std::uint32_t kCardGreyFlags = 0x50000000u, kCardGreyColour = 0xFFFF;
constexpr std::uint32_t kSparkleFlags = 0x4000000u;
constexpr float kSparkleDegree = 0.017453288f;

// A negative id means the name is unknown and gives null; Draw counts such a picture as 0 by 0.
const ShapeImage* CardPartsShape(const char* name) {
  const ShapeId id = Shape_LookupName(name);
  return id < 0 ? nullptr : Shape_GetData(id);
}

}  // namespace

const char* Trade_CardRankFrame(std::int32_t rank) {
  switch (rank) {
    case 1: return "Shape\\Menu\\KS05_2.shp";
    case 2: return "Shape\\Menu\\KS05_3.shp";
    case 3: return "Shape\\Menu\\KS05_4.shp";
    case 4: return "Shape\\Menu\\KS05_5.shp";
    default: return "Shape\\Menu\\KS05_1.shp";
  }
}

void Trade_CardFaceName(const CardCollectionRecord* card, char* out, std::size_t size) {
  // The buffer is emptied before the card is tested, so a null card leaves an empty string instead
  // of old bytes.
  if (out == nullptr || size == 0) return;
  out[0] = '\0';
  if (card == nullptr) return;
  std::snprintf(out, size, "Shape\\Face\\%03d.shp", card->icon);
  if (!Shape_HasName(out)) std::snprintf(out, size, "Shape\\Face\\NPC\\%03d.shp", card->npcId);
}

void Trade_PaintCardFace(SceneObject* cell, const CardCollectionRecord* card, bool owned, std::int32_t x,
                         std::int32_t y) {
  if (cell == nullptr || card == nullptr) return;
  char face[48];
  Trade_CardFaceName(card, face, sizeof face);
  if (owned) {
    Menu_DrawShapeFile(cell, Trade_CardRankFrame(card->rank), x, y, 0);
    Menu_DrawShapeFile(cell, face, x + 17, y + 10, 0);
  } else {
    // Menu_DrawShapeFile takes places inside the cell, Menu_QueueShape takes screen places, so the
    // grey face adds the cell's own x and y.
    Menu_DrawShapeFile(cell, "Shape\\Menu\\KS05_6_1.shp", x, y, 0);
    Menu_QueueShape(CardPartsShape(face), kCardGreyFlags, cell->x + x + 17, cell->y + y + 10, cell->plane, 0, 0, 0, 0,
                    kCardGreyColour);
  }
  const char* name = Text_GetName(card->name);
  // The name in the frame's foot (78..96 of its 97 rows): where the swap page draws the card
  // over its 20-pixel bonus rows, the name then lies inside one row instead of across two.
  Menu_DrawTextDefault(cell, name != nullptr ? name : "", x, y + 78, 82, 18, 2, 0, 9, 2, 1, 0);
}

void TradeSparkles::Init() {
  for (SparkleParticle& p : dots) {
    p.angle = static_cast<float>(Plat_Random() % 360);
    // 0 to 69 hundredths plus 0.3. Step and picture stay for good; Reset renews the start offset
    // and life.
    const float speed = static_cast<float>(Plat_Random() % 70) / 100.0f + 0.3f;
    p.stepX = speed * std::sin(p.angle * kSparkleDegree);
    p.stepY = speed * std::cos(p.angle * kSparkleDegree);
    p.shape = Plat_Random() % 2 == 0 ? "Shape\\Mag\\Effect\\Dot\\E0001.SHP" : "Shape\\Mag\\Effect\\Dot\\A0001.SHP";
    Reset(p);
  }
}

void TradeSparkles::Reset(SparkleParticle& p) {
  // The cast comes before the subtraction, so the offset can go below zero: -20 to 19 across, -10
  // to 9 down.
  p.offsetX = static_cast<float>(static_cast<std::int32_t>(Plat_Random() % 40) - 20);
  p.offsetY = static_cast<float>(static_cast<std::int32_t>(Plat_Random() % 20) - 10);
  p.x = p.y = p.screenX = p.screenY = 0;
  p.life = static_cast<std::int32_t>(Plat_Random() % 80) + 60;
}

void TradeSparkles::Move(std::int32_t cx, std::int32_t cy) {
  for (SparkleParticle& p : dots) {
    p.x += p.stepX;
    p.y += p.stepY;
    p.screenX = p.x + p.offsetX + static_cast<float>(cx);
    p.screenY = p.y + p.offsetY + static_cast<float>(cy);
  }
}

void TradeSparkles::Draw(std::int32_t plane, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  for (SparkleParticle& p : dots) {
    // Tests the old value: a life of 60 gives 59 calls that may draw, and the 60th restarts the
    // dot undrawn, until Move has placed it again.
    if (p.life-- == 1) {
      Reset(p);
      continue;
    }
    const ShapeImage* shape = CardPartsShape(p.shape);
    const std::int32_t x = static_cast<std::int32_t>(p.screenX), y = static_cast<std::int32_t>(p.screenY);
    const std::int32_t w = shape != nullptr ? shape->width : 0, h = shape != nullptr ? shape->height : 0;
    // The whole picture must fit; touching the right or bottom edge still counts as inside. A dot
    // left out has aged all the same.
    if (x < x1 || y < y1 || x + w > x2 || y + h > y2) continue;
    Menu_QueueShape(shape, kSparkleFlags, x, y, plane, 0, 0, 0, 0, 0);
  }
}
