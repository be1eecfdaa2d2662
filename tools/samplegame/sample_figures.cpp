#include "tools/samplegame/sample_figures.h"

#include <cstdint>
#include <cstdio>

#include "tools/shapewriter/shape_tables.h"
#include "tools/shapewriter/shape_writer.h"
#include "tools/testpeer/sample_road.h"

namespace samplegame {
namespace {

constexpr int kFrames = 4;  // frames of each action cycle
// Standing shows the cycle of the character's weapon kind (1..4), four frames each.
constexpr int kWeaponKinds = 4;
constexpr std::uint16_t kOutline = 0x1082;
constexpr std::uint16_t kSkin = 0xFD8E;
constexpr std::uint16_t kEye = 0x0841;

// Action rows: the player characters' sets (no body code) start at 589, the body-code sets at
// 609; row + r is the set of action group r, and groups 3 and 8 are the two walks.
constexpr int kPlayerRows = 589;
constexpr int kBodyRows = 609;
constexpr int kGroups = 10;
bool Walking(int group) { return group == 3 || group == 8; }

// A drawing surface with a dark outline added around everything drawn, so that the figures
// stand out on any ground.
struct Canvas {
  shapewriter::Picture p;
  Canvas(int width, int height, int hotX, int hotY) {
    p.width = width;
    p.height = height;
    p.hotX = hotX;
    p.hotY = hotY;
    p.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    p.opaque.assign(static_cast<std::size_t>(width) * height, 0);
  }
  void Set(int x, int y, std::uint16_t colour) {
    if (x < 1 || y < 1 || x >= p.width - 1 || y >= p.height - 1) return;  // the outline's border
    const std::size_t at = static_cast<std::size_t>(y) * p.width + x;
    p.pixels[at] = colour;
    p.opaque[at] = 1;
  }
  void Rect(int x0, int y0, int x1, int y1, std::uint16_t colour) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, colour);
  }
  void Ellipse(int cx, int cy, int rx, int ry, std::uint16_t colour) {
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const long dx = x - cx, dy = y - cy;
        if (dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<long>(rx) * rx * ry * ry) Set(x, y, colour);
      }
  }
  shapewriter::Picture Outlined() const { return OutlinePicture(p, kOutline); }
};

// A person facing right, 40 x 88 with the hot spot between the feet: a head with hair and an
// eye, a tunic, a swinging front arm and two legs. Standing frames breathe (the upper body
// rises a pixel); walking frames stride.
shapewriter::Picture Person(std::uint16_t tunic, std::uint16_t hair, bool longHair, bool walk, int frame) {
  Canvas c(40, 88, 20, 86);
  const int bob = walk ? (frame % 2 == 0 ? 0 : -1) : (frame == 1 || frame == 2 ? -1 : 0);
  // Legs: a stride swings them apart and back together.
  static const int kStride[kFrames] = {6, 0, -6, 0};
  const int s = walk ? kStride[frame] : 0;
  const std::uint16_t trousers = 0x3186;
  c.Rect(14 + s, 56, 18 + s, 82, trousers);
  c.Rect(22 - s, 56, 26 - s, 82, trousers);
  c.Rect(13 + s, 82, 20 + s, 85, kOutline);  // shoes
  c.Rect(21 - s, 82, 28 - s, 85, kOutline);
  // Body and belt.
  c.Rect(12, 24 + bob, 28, 57, tunic);
  c.Rect(12, 46 + bob, 28, 48 + bob, 0x8A22);
  // Head, hair and eye (the face looks right).
  c.Ellipse(21, 13 + bob, 8, 9, kSkin);
  c.Rect(13, 3 + bob, 28, 7 + bob, hair);
  c.Rect(13, 3 + bob, 16, longHair ? 30 + bob : 14 + bob, hair);
  c.Rect(25, 11 + bob, 26, 13 + bob, kEye);
  // Front arm swings opposite the front leg.
  const int a = walk ? -s / 2 : 0;
  c.Rect(24 + a, 26 + bob, 28 + a, 48 + bob, tunic);
  c.Rect(24 + a, 49 + bob, 28 + a, 52 + bob, kSkin);
  return c.Outlined();
}

// The passer-by: a round green creature facing right, 48 x 60, with big eyes and hopping feet.
shapewriter::Picture Creature(bool walk, int frame) {
  Canvas c(48, 60, 24, 58);
  const int hop = walk ? (frame % 2 == 0 ? 0 : -3) : (frame == 1 || frame == 2 ? -1 : 0);
  static const int kStep[kFrames] = {3, 0, -3, 0};
  const int s = walk ? kStep[frame] : 0;
  c.Rect(12 + s, 50, 20 + s, 56, 0x2A04);
  c.Rect(27 - s, 50, 35 - s, 56, 0x2A04);
  c.Ellipse(24, 30 + hop, 19, 20, 0x3E68);
  c.Ellipse(24, 38 + hop, 11, 9, 0x9FD3);  // belly
  c.Ellipse(30, 22 + hop, 5, 6, 0xFFFF);
  c.Ellipse(40, 22 + hop, 4, 5, 0xFFFF);
  c.Rect(32, 21 + hop, 34, 24 + hop, kEye);
  c.Rect(41, 21 + hop, 42, 24 + hop, kEye);
  c.Rect(12, 6 + hop, 14, 12 + hop, 0xC618);  // horns
  c.Rect(32, 6 + hop, 34, 12 + hop, 0xC618);
  return c.Outlined();
}

struct FigureSet {
  const char* folder;  // the set's folder under SHAPE\ (upper case, as the name table stores it)
  shapewriter::Picture (*draw)(bool walk, int frame);
};

// The gambling house's dealer: a person in a deep red coat with black hair.
shapewriter::Picture Dealer(bool walk, int frame) { return Person(0x9004, 0x0841, false, walk, frame); }

shapewriter::Picture Male(bool walk, int frame) { return Person(0x2B7C, 0x4A22, false, walk, frame); }
shapewriter::Picture Female(bool walk, int frame) { return Person(0xC24C, 0x8222, true, walk, frame); }

}  // namespace

shapewriter::Picture OutlinePicture(const shapewriter::Picture& p, std::uint16_t outline) {
  shapewriter::Picture out = p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (p.opaque[static_cast<std::size_t>(y) * p.width + x]) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          const int nx = x + dx, ny = y + dy;
          edge = nx >= 0 && ny >= 0 && nx < p.width && ny < p.height &&
                 p.opaque[static_cast<std::size_t>(ny) * p.width + nx] != 0;
        }
      if (edge) {
        out.pixels[static_cast<std::size_t>(y) * p.width + x] = outline;
        out.opaque[static_cast<std::size_t>(y) * p.width + x] = 1;
      }
    }
  return out;
}

std::string SampleFigures(std::vector<paktool::Entry>* entries, std::vector<std::string>* names) {
  char body[8];
  std::snprintf(body, sizeof body, "%04d", kFigureBodyCode);
  const std::string creatureFolder = std::string("NPCBODY\\") + body;
  char dealer[8];
  std::snprintf(dealer, sizeof dealer, "%04d", testpeer::kRoadDealerBody);
  const std::string dealerFolder = std::string("NPCBODY\\") + dealer;
  const FigureSet sets[] = {{"GENM", Male}, {"GENF", Female}, {creatureFolder.c_str(), Creature},
                            {dealerFolder.c_str(), Dealer}};
  for (const FigureSet& set : sets)
    for (const bool walk : {false, true})
      for (int frame = 0; frame < (walk ? kFrames : kFrames * kWeaponKinds); ++frame) {
        char name[64];
        std::snprintf(name, sizeof name, "SHAPE\\%s\\%s\\%c%03d.SHP", set.folder, walk ? "WALK" : "STAND",
                      walk ? 'W' : 'S', frame);
        std::vector<std::uint8_t> bytes = shapewriter::EncodeShape(set.draw(walk, frame % kFrames), shapewriter::Options{});
        if (bytes.empty()) return std::string("a figure could not be encoded: ") + name;
        entries->push_back({name, std::string(bytes.begin(), bytes.end())});
        names->push_back(name);
      }

  // Scripts: the set's frames at their pace (the sprites take the frames from the definitions;
  // the script gives the delay). Definitions: the player sets by sex letter, the body-code sets
  // by code.
  std::vector<shapewriter::TableRow> scripts, defs;
  const std::string creature = "\\Shape\\NPCBody\\" + std::string(body);
  for (int r = 0; r < kGroups; ++r) {
    const bool walk = Walking(r);
    const char* action = walk ? "Walk\\w*.shp" : "Stand\\s*.shp";
    const char* pace = walk ? "#5" : "#9";
    scripts.push_back({kPlayerRows + r, std::string("\\Shape\\GenM\\") + action + "," + pace});
    scripts.push_back({kBodyRows + r, creature + "\\" + action + "," + pace});
    defs.push_back({kPlayerRows + r, std::string("\\Shape\\Gen%s\\") + action});
    defs.push_back({kBodyRows + r, std::string("\\Shape\\NPCBody\\%04d\\") + action});
  }
  entries->push_back({"DATA\\SHAPETABLE.TXT", shapewriter::ShapeTableText(scripts, 900)});
  entries->push_back({"DATA\\ShapeAutoSet.txt", shapewriter::ShapeDefsText(defs, 900)});
  return {};
}

}  // namespace samplegame
