/*
 * Checks two start screen helpers that work on their arguments alone: the placement of a splash
 * picture, centred or zoomed, and the in-place clean-up of the law text.
 */
#include "client/world/start_screen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StartScreen, PicturesAreCentredOrZoomedToTheScreen) {
  struct Case {
    const char* name;
    std::int32_t w, h, sw, sh;
    bool agreement;
    bool zoomed;
    std::int32_t x, y, zoomX, zoomY;
  };
  // Zoom is 16.16 fixed point of screen size plus one over picture size, as 1601 / 1024. Centring
  // halves the spare width: (1280 - 1024) / 2 = 128.
  const Case cases[] = {
      {"logo on a larger screen: zoomed", 1024, 768, 1600, 1200, false, true, 0, 0, (1601 * 65536) / 1024,
       (1201 * 65536) / 768},
      {"logo on 1280 x 768: centred", 1024, 768, 1280, 768, false, false, 128, 0, 0x10000, 0x10000},
      {"logo of the screen's size", 1600, 1200, 1600, 1200, false, false, 0, 0, 0x10000, 0x10000},
      {"agreement on 1280 x 768: zoomed", 1024, 768, 1280, 768, true, true, 0, 0, (1281 * 65536) / 1024,
       (769 * 65536) / 768},
      {"agreement of the screen's size", 1024, 768, 1024, 768, true, false, 0, 0, 0x10000, 0x10000},
      {"agreement of zero width counts 1", 0, 768, 1024, 700, true, true, 0, 0, 1025 * 65536, (701 * 65536) / 768},
  };
  for (const Case& c : cases) {
    const SplashPlacement p = World_PlaceSplash(c.w, c.h, c.sw, c.sh, c.agreement);
    EXPECT_EQ(p.zoomed, c.zoomed) << c.name;
    EXPECT_EQ(p.x, c.x) << c.name;
    EXPECT_EQ(p.y, c.y) << c.name;
    EXPECT_EQ(p.zoomX, c.zoomX) << c.name;
    EXPECT_EQ(p.zoomY, c.zoomY) << c.name;
  }
}

TEST(StartScreen, LawTextKeepsDoubleByteCharactersAndTurnsLineEndsIntoBreaks) {
  // The literal is split because "b" is a hex digit and would join the escape \x0A. The final 0xA4
  // at index 8 becomes the terminator, which the nine-byte comparison includes.
  char text[] = "a\r\n\xA4\x0D\xA5\x0A" "b\xA4";
  World_CleanLawText(text);
  // CR is a blank, LF "#"; the trail bytes 0x0D and 0x0A stay with their lead bytes; a lead
  // byte with nothing after it ends the text.
  EXPECT_EQ(std::memcmp(text, "a #\xA4\x0D\xA5\x0A" "b", 9), 0);
  EXPECT_EQ(text[8], '\0');
}

}  // namespace
