#pragma once
// What the card windows share with later windows on the trade-window kit (the mall's card draw,
// the job buttons): the card face painter, the sparkle particles around a button and the rules
// popup (a scrollable text with a title, opened by the card window and the mall's draw panel).
// Main thread only.

#include <array>
#include <cstdint>

struct CardCollectionRecord;
struct SceneObject;

// Draws a card in a cell at (cell x + x, cell y + y): the frame of its rank ("Shape\Menu\KS05_2"
// .. "KS05_5" for ranks 1..4, "KS05_1" otherwise) and its face in colour when `owned`, else
// "Shape\Menu\KS05_6_1.shp" and the face grey; the face is "Shape\Face\%03d.shp" of the icon, or
// "Shape\Face\NPC\%03d.shp" of the npc id when the first is no known shape, at (17, 10); the
// name below at (0, 69), 82 x 22. Nothing for a null card.
void Trade_PaintCardFace(SceneObject* cell, const CardCollectionRecord* card, bool owned, std::int32_t x = 0,
                         std::int32_t y = 0);
// The face shape name of a card into out (size bytes): the icon's face, or the NPC face when the
// icon's is not a known shape.
void Trade_CardFaceName(const CardCollectionRecord* card, char* out, std::size_t size);
// The frame of a card rank on the collection page.
const char* Trade_CardRankFrame(std::int32_t rank);

// Sparkles: particles flying out of a button and drawn on its window's plane.
struct SparkleParticle {
  float x = 0, y = 0;            // travelled distance
  float offsetX = 0, offsetY = 0;
  float stepX = 0, stepY = 0;
  float screenX = 0, screenY = 0;
  float angle = 0;               // degrees
  std::int32_t life = 0;         // frames left
  const char* shape = nullptr;
};
struct TradeSparkles {
  std::array<SparkleParticle, 30> dots{};
  // Each dot gets a random direction and speed (0.3..0.99 per frame), a dot picture, and a reset.
  void Init();
  static void Reset(SparkleParticle& p);
  // Moves every dot by its step around the centre (cx, cy) of the anchor (screen coordinates).
  void Move(std::int32_t cx, std::int32_t cy);
  // Ages every dot: one whose life ends starts again, the others are drawn on `plane`, those
  // within the rectangle (x1, y1)-(x2, y2) only (the page they sparkle on; the dots fly up to
  // 140 pixels from the button, past the bottom of a page shorter than the screen).
  void Draw(std::int32_t plane, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
};
