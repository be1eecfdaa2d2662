/*
 * Turns a text and a Win32 box type into a picture of a message box, with the button rectangles
 * that go with it. Paint asks LoadedFace for the one face kept for the whole process, wraps and
 * measures the text, works out the picture's size from that, and only then draws icon, lines and
 * buttons through Canvas. Measuring and drawing share the face's single glyph slot, so each glyph
 * is used before the next is loaded. Wherever the face or the FreeType headers are missing, the
 * result is false and the caller needs another way to show the text.
 */
#include "engine/platform/os/drawn_box.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if __has_include(<ft2build.h>)
#include <ft2build.h>
#include FT_FREETYPE_H
// The headers supply only types and prototypes; the calls themselves are looked up with dlsym, so
// the program starts on systems without the library.
#define QV_DRAWN_BOX_FREETYPE 1
#endif
#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define QV_DRAWN_BOX_FONTCONFIG 1
#endif

namespace os::drawnbox {

// Only the low nibble counts: 0x34 gives 4, so Yes and No, whatever the icon bits say. A position
// in this list is also what Paint's `focused` and Picture::buttons go by, so the order matters
// beyond the looks.
std::vector<Button> ButtonsOf(std::uint32_t type) {
  switch (type & 0xF) {
    case 1: return {{1, "OK", 0}, {2, "Cancel", 0}};
    case 3: return {{6, "Yes", 'y'}, {7, "No", 'n'}, {2, "Cancel", 0}};
    case 4: return {{6, "Yes", 'y'}, {7, "No", 'n'}};
    case 5: return {{4, "Retry", 'r'}, {2, "Cancel", 0}};
    default: return {{1, "OK", 0}};
  }
}

// Keep this in step with ButtonsOf: each answer here belongs to a button of the same type. Type 3
// has both No and Cancel and answers Cancel; type 4 has no Cancel, so it answers No.
int EscapeAnswerOf(std::uint32_t type) {
  switch (type & 0xF) {
    case 1:
    case 3:
    case 5: return 2;
    case 4: return 7;
    default: return 1;
  }
}

// Decodes by hand and does not stop at bad input. E4 B8 AD: E4 announces two more bytes and leaves
// 4, B8 makes it 0x138, AD makes it 0x4E2D.
std::vector<std::uint32_t> CodePoints(const std::string& utf8) {
  std::vector<std::uint32_t> out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The number of continuation bytes. 0x80 to 0xC1 cannot start a character and get 0; 0xF8 and
    // up would slip into the 0xE0 case, which the next line undoes.
    int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c >= 0xF8) more = 0;
    std::uint32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : more == 1 ? c & 0x1F : c;
    bool good = c < 0x80 || more > 0;
    // The last continuation byte sits at i + more and must lie inside the text. A text cut off
    // after E4 B8 has 0 + 2 >= 2, so nothing is read past its end.
    if (good && i + more >= n) good = false;
    for (int k = 1; good && k <= more; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) good = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!good) {
      // Only one byte is given up, so a good character that starts right after it is still found.
      out.push_back(c);
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<std::size_t>(more) + 1;
    }
  }
  return out;
}

#ifdef QV_DRAWN_BOX_FREETYPE
namespace {

// FreeType's calls, from the library opened at run time.
struct FreeTypeCalls {
  decltype(&FT_Init_FreeType) init = nullptr;
  decltype(&FT_New_Face) newFace = nullptr;
  decltype(&FT_Done_Face) doneFace = nullptr;
  decltype(&FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
  decltype(&FT_Get_Char_Index) charIndex = nullptr;
  decltype(&FT_Load_Glyph) loadGlyph = nullptr;
};

// `tried` with a null `face` means that the search failed for good. `path` and `index` describe
// `face` and mean nothing without it.
struct BoxFace {
  bool tried = false;
  FreeTypeCalls ft;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  std::string path;
  int index = 0;
};

BoxFace& TheBoxFace() {
  static BoxFace f;
  return f;
}

template <class F>
bool BoxSymbol(void* lib, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(lib, name));
  return *out != nullptr;
}

bool OpenFreeType(FreeTypeCalls* ft) {
  // The versioned name comes first, since the bare one is usually installed only with development
  // packages. The handle is not closed, because the pointers in `ft` lead into the library.
  void* lib = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) lib = dlopen("libfreetype.so", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  // Stops at the first missing call and leaves the later pointers null, so `ft` may be used only
  // after true.
  return BoxSymbol(lib, "FT_Init_FreeType", &ft->init) && BoxSymbol(lib, "FT_New_Face", &ft->newFace) &&
         BoxSymbol(lib, "FT_Done_Face", &ft->doneFace) && BoxSymbol(lib, "FT_Set_Pixel_Sizes", &ft->setPixelSizes) &&
         BoxSymbol(lib, "FT_Get_Char_Index", &ft->charIndex) && BoxSymbol(lib, "FT_Load_Glyph", &ft->loadGlyph);
}

// Opens the face of a file that draws Chinese: the Traditional Chinese face of a collection
// where it has one ("... TW", "... TC"), else its first. Null when the file has none.
FT_Face OpenChineseFace(BoxFace& f, const std::string& path, int wantedIndex, int* index) {
  FT_Face face = nullptr;
  if (f.ft.newFace(f.lib, path.c_str(), wantedIndex, &face) != 0) return nullptr;
  // Index 0 is read as "no particular face", and only then is the collection searched. Any other
  // index, as fontconfig may give, is taken as it is.
  if (wantedIndex == 0 && face->num_faces > 1) {
    for (FT_Long i = 0; i < face->num_faces; ++i) {
      FT_Face other = nullptr;
      if (f.ft.newFace(f.lib, path.c_str(), i, &other) != 0) continue;
      const std::string family = other->family_name ? other->family_name : "";
      // Only the end of the family name counts: "Noto Sans CJK TC" matches. The size check keeps
      // size() - 3 from wrapping round on a shorter name.
      const bool traditional = family.size() >= 3 && (family.compare(family.size() - 3, 3, " TW") == 0 ||
                                                      family.compare(family.size() - 3, 3, " TC") == 0);
      if (traditional) {
        // The face opened first is released before it is replaced, so one face stays open, and the
        // caller owns it.
        f.ft.doneFace(face);
        face = other;
        wantedIndex = static_cast<int>(i);
        break;
      }
      f.ft.doneFace(other);
    }
  }
  // 中 and A: a face without them is not one to write Chinese boxes with.
  if (f.ft.charIndex(face, 0x4E2D) == 0 || f.ft.charIndex(face, 'A') == 0) {
    f.ft.doneFace(face);
    return nullptr;
  }
  *index = wantedIndex;
  return face;
}

#ifdef QV_DRAWN_BOX_FONTCONFIG
// fontconfig's answer for a Traditional Chinese face, from the library opened at run time.
bool AskFontconfig(std::string* path, int* index) {
  void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  decltype(&FcNameParse) parse;
  decltype(&FcConfigSubstitute) substitute;
  decltype(&FcDefaultSubstitute) defaults;
  decltype(&FcFontMatch) match;
  decltype(&FcPatternGetString) getString;
  decltype(&FcPatternGetInteger) getInteger;
  decltype(&FcPatternDestroy) destroy;
  if (!BoxSymbol(lib, "FcNameParse", &parse) || !BoxSymbol(lib, "FcConfigSubstitute", &substitute) ||
      !BoxSymbol(lib, "FcDefaultSubstitute", &defaults) || !BoxSymbol(lib, "FcFontMatch", &match) ||
      !BoxSymbol(lib, "FcPatternGetString", &getString) || !BoxSymbol(lib, "FcPatternGetInteger", &getInteger) ||
      !BoxSymbol(lib, "FcPatternDestroy", &destroy))
    return false;
  FcPattern* pattern = parse(reinterpret_cast<const FcChar8*>(":lang=zh-tw"));
  if (!pattern) return false;
  // fontconfig expects both substitutions before a match; a null configuration means the current
  // one.
  substitute(nullptr, pattern, FcMatchPattern);
  defaults(pattern);
  FcResult result = FcResultNoMatch;
  // The match is the closest font installed, which need not have Chinese at all. OpenChineseFace
  // therefore still checks the glyphs of what comes back.
  FcPattern* found = match(nullptr, pattern, &result);
  bool ok = false;
  if (found) {
    // The string belongs to `found`, so it has to be copied into `path` before that pattern is
    // destroyed.
    FcChar8* file = nullptr;
    int i = 0;
    if (getString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
      *path = reinterpret_cast<const char*>(file);
      *index = getInteger(found, FC_INDEX, 0, &i) == FcResultMatch ? i : 0;
      ok = true;
    }
    destroy(found);
  }
  destroy(pattern);
  return ok;
}
#endif

BoxFace* LoadedFace() {
  BoxFace& f = TheBoxFace();
  if (f.tried) return f.face ? &f : nullptr;
  // Set before the attempt, so a failure is remembered too and later boxes do not search the disk
  // again.
  f.tried = true;
  if (!OpenFreeType(&f.ft) || f.ft.init(&f.lib) != 0) return nullptr;
  // Where Debian, Ubuntu and Fedora put the common CJK faces; the first is the one the
  // project's set-up installs.
  static const char* const kPlaces[] = {
      "/usr/share/fonts/truetype/arphic/uming.ttc",
      "/usr/share/fonts/truetype/arphic/ukai.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
      "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
  };
  for (const char* place : kPlaces) {
    if (access(place, R_OK) != 0) continue;
    int index = 0;
    if (FT_Face face = OpenChineseFace(f, place, 0, &index)) {
      f.face = face;
      f.path = place;
      f.index = index;
      break;
    }
  }
#ifdef QV_DRAWN_BOX_FONTCONFIG
  if (!f.face) {
    std::string path;
    int index = 0;
    if (AskFontconfig(&path, &index)) {
      if (FT_Face face = OpenChineseFace(f, path, index, &index)) {
        f.face = face;
        f.path = path;
        f.index = index;
      }
    }
  }
#endif
  // Width 0 means the same as the height. A face that cannot be set to this size, as can happen
  // with one made of fixed bitmaps, is dropped, and the box counts as having no face.
  if (f.face && f.ft.setPixelSizes(f.face, 0, kTextPixels) != 0) {
    f.ft.doneFace(f.face);
    f.face = nullptr;
  }
  return f.face ? &f : nullptr;
}

// The box's colours (0xRRGGBB).
constexpr std::uint32_t kPanel = 0xFFFFFF;       // behind the text
constexpr std::uint32_t kStrip = 0xF0F0F0;       // behind the buttons
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xADADAD;
constexpr std::uint32_t kFocusEdge = 0x0078D7;

// Layout, in pixels.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 520;
constexpr int kMinWidth = 300;
// 16 + 8 = 24 pixels from one line to the next; Paint puts half of the extra 8 above the text.
constexpr int kLineHeight = kTextPixels + 8;
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 84;
constexpr int kButtonGap = 10;
constexpr int kStripHeight = kButtonHeight + 2 * 12;

// Draws into a Picture it does not own, whose `px` must already have w * h entries. Fill and Blend
// clip to the picture, so shapes may reach over its edge.
class Canvas {
 public:
  explicit Canvas(Picture* p) : p_(p) {}
  void Fill(int x, int y, int w, int h, std::uint32_t c) {
    for (int yy = std::max(0, y); yy < std::min(p_->h, y + h); ++yy)
      for (int xx = std::max(0, x); xx < std::min(p_->w, x + w); ++xx) p_->px[static_cast<std::size_t>(yy) * p_->w + xx] = c;
  }
  // The frame lies inside the rectangle, so a thicker one does not make the button larger.
  void Frame(int x, int y, int w, int h, int thick, std::uint32_t c) {
    Fill(x, y, w, thick, c);
    Fill(x, y + h - thick, w, thick, c);
    Fill(x, y, thick, h, c);
    Fill(x + w - thick, y, thick, h, c);
  }
  // Mixes `c` over the pixel by `a` (0..255).
  void Blend(int x, int y, std::uint32_t c, int a) {
    if (x < 0 || y < 0 || x >= p_->w || y >= p_->h || a <= 0) return;
    std::uint32_t& d = p_->px[static_cast<std::size_t>(y) * p_->w + x];
    if (a >= 255) {
      d = c;
      return;
    }
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int from = static_cast<int>((d >> shift) & 0xFF), to = static_cast<int>((c >> shift) & 0xFF);
      // Adding 127 rounds to the nearest value: 200 mixed towards 0 with a = 100 is 31000 / 255 =
      // 121.6 and becomes 122, not 121.
      out |= static_cast<std::uint32_t>((from * (255 - a) + to * a + 127) / 255) << shift;
    }
    d = out;
  }

 private:
  Picture* p_;
};

// The advance of one character in whole pixels (0 when the face has no glyph for it).
int GlyphAdvance(BoxFace& f, std::uint32_t cp) {
  const FT_UInt g = f.ft.charIndex(f.face, cp);
  if (g == 0 && cp != ' ') return 0;
  if (f.ft.loadGlyph(f.face, g, FT_LOAD_DEFAULT) != 0) return 0;
  // Advances are in 1/64 pixel, and 32 rounds to the nearest: 1056 (16.5 pixels) gives 17.
  // DrawLine rounds the same way, so measured widths agree with where the pen ends.
  return static_cast<int>((f.face->glyph->advance.x + 32) >> 6);
}

int TextWidth(BoxFace& f, const std::vector<std::uint32_t>& cps) {
  int w = 0;
  for (std::uint32_t cp : cps) w += GlyphAdvance(f, cp);
  return w;
}

// Draws one line with its pen starting at (x, baseline).
void DrawLine(BoxFace& f, Canvas& canvas, int x, int baseline, const std::vector<std::uint32_t>& cps, std::uint32_t ink) {
  for (std::uint32_t cp : cps) {
    const FT_UInt g = f.ft.charIndex(f.face, cp);
    // Skipped without moving the pen, just as GlyphAdvance counts 0 for it.
    if (g == 0 && cp != ' ') continue;
    if (f.ft.loadGlyph(f.face, g, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      // Rows are `pitch` bytes apart, which can be more than the width. The cast keeps the product
      // signed, as `pitch` may be negative.
      const unsigned char* line = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        int a = 0;
        // Faces with built-in bitmaps can deliver one bit a pixel, leftmost in the high bit:
        // column 10 is byte 1, mask 0x20. Pixel modes other than these two leave a at 0 and draw
        // nothing.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) a = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
        else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) a = line[col] * 255 / std::max(1, bm.num_grays - 1);
        canvas.Blend(x + slot->bitmap_left + static_cast<int>(col), baseline - slot->bitmap_top + static_cast<int>(row),
                     ink, a);
      }
    }
    x += static_cast<int>((slot->advance.x + 32) >> 6);
  }
}

// Characters from 0x1100 up allow a line break on either side, as Chinese does. Latin, Greek and
// Cyrillic letters lie below and are kept together as words.
bool IsWideChar(std::uint32_t cp) { return cp >= 0x1100; }

// Splits the text into lines: at each "\n", and where a line would be wider than `width`:
// before the character that does not fit, or at the last blank of a run of Latin words.
std::vector<std::vector<std::uint32_t>> WrapText(BoxFace& f, const std::vector<std::uint32_t>& cps, int width) {
  // Starts with one empty line, so lines.back() is valid at once and an empty text still takes up
  // one line.
  std::vector<std::vector<std::uint32_t>> lines(1);
  int w = 0;
  for (std::uint32_t cp : cps) {
    if (cp == '\r') continue;
    if (cp == '\n') {
      lines.emplace_back();
      w = 0;
      continue;
    }
    if (cp == '\t') cp = ' ';
    const int adv = GlyphAdvance(f, cp);
    std::vector<std::uint32_t>& line = lines.back();
    // The check for an empty line lets a character wider than the whole width stand on a line of
    // its own instead of leaving an empty one before it.
    if (w + adv > width && !line.empty()) {
      if (cp == ' ') {  // the blank itself is the break
        lines.emplace_back();
        w = 0;
        continue;
      }
      std::vector<std::uint32_t> carried;
      if (!IsWideChar(cp)) {
        // Carry the word being written over to the next line when a blank comes before it.
        std::size_t blank = line.size();
        while (blank > 0 && line[blank - 1] != ' ' && !IsWideChar(line[blank - 1])) --blank;
        // With "see the wor" full and "d" next, "wor" moves down and "see the" stays. At blank ==
        // 0 a single word fills the line and is split where it is; at line.size() there is nothing
        // to carry.
        if (blank > 0 && blank < line.size()) {
          carried.assign(line.begin() + static_cast<std::ptrdiff_t>(blank), line.end());
          line.resize(blank);
        }
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      // This may move the vectors, after which `line` is no longer valid; the code below goes
      // through lines.back().
      lines.emplace_back(std::move(carried));
      w = TextWidth(f, lines.back());
    }
    lines.back().push_back(cp);
    w += adv;
  }
  return lines;
}

// The icon of the box type: a red disc with a cross (error), a yellow triangle with "!"
// (warning), a blue disc with "?" (question) or "i" (information); nothing for none.
void DrawIcon(Canvas& canvas, int x0, int y0, std::uint32_t type) {
  const std::uint32_t kind = type & 0xF0;
  if (kind == 0) return;
  const float r = kIconSize / 2.0f, cx = x0 + r, cy = y0 + r;
  auto inDisc = [&](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= (r - 0.5f) * (r - 0.5f); };
  auto inTriangle = [&](float px, float py) {
    // The half width grows from 0 at the tip to 15 at the base, 29 pixels lower.
    const float top = static_cast<float>(y0) + 1, bottom = static_cast<float>(y0 + kIconSize) - 2;
    if (py < top || py > bottom) return false;
    const float half = (py - top) / (bottom - top) * (r - 1);
    return std::fabs(px - cx) <= half;
  };
  std::uint32_t body = 0x0078D7, mark = 0xFFFFFF;
  if (kind == 0x10) body = 0xE81123;
  if (kind == 0x30) body = 0xFFB900, mark = 0x000000;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // Four samples a pixel for smooth edges.
      int hits = 0;
      for (int s = 0; s < 4; ++s) {
        // The samples sit at 0.25 and 0.75 in both directions. Two hits out of four give 2 * 255 /
        // 4 = 127, about half the body colour.
        const float px = x0 + x + 0.25f + 0.5f * (s & 1), py = y0 + y + 0.25f + 0.5f * (s >> 1);
        hits += kind == 0x30 ? inTriangle(px, py) : inDisc(px, py);
      }
      canvas.Blend(x0 + x, y0 + y, body, hits * 255 / 4);
    }
  }
  const int c = x0 + kIconSize / 2;
  switch (kind) {
    case 0x10:  // a cross
      for (int i = 9; i <= 22; ++i)
        for (int t = -1; t <= 1; ++t) {
          // Each step paints three pixels side by side; the second stroke mirrors the first,
          // running from column 22 to 9 as the rows go from 9 to 22.
          canvas.Blend(x0 + i + t, y0 + i, mark, 255);
          canvas.Blend(x0 + kIconSize - 1 - i + t, y0 + i, mark, 255);
        }
      break;
    case 0x30:  // "!"
      canvas.Fill(c - 2, y0 + 10, 4, 12, mark);
      canvas.Fill(c - 2, y0 + 24, 4, 4, mark);
      break;
    case 0x20:  // "?": an arc, a stem and a dot
      canvas.Fill(c - 6, y0 + 7, 12, 3, mark);
      canvas.Fill(c - 7, y0 + 9, 3, 4, mark);
      canvas.Fill(c + 4, y0 + 9, 3, 7, mark);
      canvas.Fill(c - 1, y0 + 15, 5, 3, mark);
      canvas.Fill(c - 1, y0 + 17, 3, 4, mark);
      canvas.Fill(c - 1, y0 + 23, 3, 3, mark);
      break;
    default:  // "i"
      canvas.Fill(c - 2, y0 + 7, 4, 4, mark);
      canvas.Fill(c - 2, y0 + 13, 4, 13, mark);
      break;
  }
}

}  // namespace

// Goes through the same cached face as Paint, so it names the file the box is really drawn with.
// The outputs are left alone on false.
bool FindFace(std::string* path, int* index) {
  BoxFace* f = LoadedFace();
  if (!f) return false;
  *path = f->path;
  *index = f->index;
  return true;
}

bool Paint(const std::string& textUtf8, std::uint32_t type, int focused, Picture* out) {
  BoxFace* face = LoadedFace();
  // Leaves before `out` is touched, so a failed call keeps the caller's picture as it was.
  if (!face) return false;
  BoxFace& f = *face;
  const auto lines = WrapText(f, CodePoints(textUtf8), kMaxTextWidth);
  int textWidth = 0;
  for (const auto& line : lines) textWidth = std::max(textWidth, TextWidth(f, line));
  const bool icon = (type & 0xF0) != 0;
  const int textLeft = kMargin + (icon ? kIconSize + 12 : 4);
  const int textHeight = static_cast<int>(lines.size()) * kLineHeight;
  const int contentHeight = std::max(textHeight, icon ? kIconSize : 0);

  const std::vector<Button> buttons = ButtonsOf(type);
  std::vector<int> buttonWidths;
  int buttonsWidth = 0;
  for (const Button& b : buttons) {
    const int w = std::max(kButtonMinWidth, TextWidth(f, CodePoints(b.label)) + 24);
    buttonWidths.push_back(w);
    // The gap is added before every button but the first: three of the least width take 84 + 94 +
    // 94 = 272.
    buttonsWidth += w + (buttonsWidth ? kButtonGap : 0);
  }

  Picture& p = *out;
  // The widest need wins. Three buttons of the least width need 272 + 32 = 304, already more than
  // kMinWidth.
  p.w = std::max({kMinWidth, textLeft + textWidth + kMargin + 4, buttonsWidth + 2 * kMargin});
  p.h = kMargin + 8 + contentHeight + kMargin + 8 + kStripHeight;
  // A Picture may be used again for a repaint, for instance with another button focused, so old
  // pixels and rectangles are replaced, not added to.
  p.px.assign(static_cast<std::size_t>(p.w) * p.h, kPanel);
  p.buttons.clear();
  Canvas canvas(&p);
  const int stripTop = p.h - kStripHeight;
  canvas.Fill(0, stripTop, p.w, kStripHeight, kStrip);

  const int contentTop = kMargin + 8;
  if (icon) DrawIcon(canvas, kMargin, contentTop, type);
  // A text lower than the icon sits level with its middle.
  const int textTop = contentTop + (contentHeight - textHeight) / 2;
  // Held to 12..18 pixels, since some CJK faces report a very tall ascender that would push the
  // text out of its 24-pixel line.
  const int ascent = std::clamp(static_cast<int>(f.face->size->metrics.ascender >> 6), kTextPixels * 3 / 4, kTextPixels + 2);
  const int lead = (kLineHeight - kTextPixels) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i)
    DrawLine(f, canvas, textLeft, textTop + static_cast<int>(i) * kLineHeight + lead + ascent, lines[i], kInk);
  p.textLeft = textLeft;
  p.textTop = textTop;
  p.lineHeight = kLineHeight;

  // The row of buttons ends at the right margin but is laid out left to right, in the order of
  // ButtonsOf.
  int x = p.w - kMargin - buttonsWidth;
  const int y = stripTop + (kStripHeight - kButtonHeight) / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const int w = buttonWidths[i];
    canvas.Fill(x, y, w, kButtonHeight, kButtonFace);
    // An index outside the list marks no button.
    const bool hasFocus = static_cast<int>(i) == focused;
    canvas.Frame(x, y, w, kButtonHeight, hasFocus ? 2 : 1, hasFocus ? kFocusEdge : kButtonEdge);
    const auto label = CodePoints(buttons[i].label);
    const int lw = TextWidth(f, label);
    DrawLine(f, canvas, x + (w - lw) / 2, y + (kButtonHeight - kTextPixels) / 2 + ascent, label, kInk);
    // The very rectangle that was painted, so a click tested against it agrees with what is seen.
    p.buttons.push_back(Rect{x, y, w, kButtonHeight});
    x += w + kButtonGap;
  }
  return true;
}

#else  // built without FreeType's headers: no face, no drawn box

// Same signatures and the same false as with no usable face, so callers need no build switch of
// their own.
bool FindFace(std::string*, int*) { return false; }
bool Paint(const std::string&, std::uint32_t, int, Picture*) { return false; }

#endif

}  // namespace os::drawnbox
