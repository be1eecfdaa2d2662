/*
 * Builds and shares the numbered looks the component windows draw with. BuildStyles turns fixed
 * tables of picture names, colours and font classes into styles; the Fill methods set a style's
 * twelve entries, pointing them at pooled records that the Intern methods find or create.
 * StyleEntry serves the reading side, turning a display state into an entry index. The pools own
 * the records and the maps own the styles, so pointers to either die with the registry, which
 * UI_GetStyles builds on demand and UI_ResetStyles drops.
 */
#include "client/pregame/components/ui_styles.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace KMWnd {

namespace {

std::int32_t ShapeByName(const std::string& name) { return Shape_FindByName(("Shape\\Menu\\" + name).c_str()); }

std::string Numbered(const char* format, std::int32_t n) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<int>(n));
  return text;
}

// Copies a value into Plat_Alloc memory, so it must be released through Plat_Free, as PlatDeleter
// does; plain delete would not match. A failed allocation becomes std::bad_alloc, which ends
// BuildStyles early.
template <typename T>
T* PlatNew(const T& value) {
  void* memory = Plat_Alloc(sizeof(T));
  if (memory == nullptr) throw std::bad_alloc();
  return new (memory) T(value);
}

// Entries 4 to 7 and 8 to 11 repeat entries 0 to 3.
template <typename Table>
void RepeatFour(Table& t) {
  // Copies pointers, not records: t[6] and t[10] both become t[2], so states 22 and 12 look like
  // state 2. Entries 0 to 3 must be filled before the call.
  for (int i = 4; i < 12; ++i) t[i] = t[i % 4];
}

}  // namespace

template <typename T>
void UIStyleRegistry::PlatDeleter<T>::operator()(T* p) const noexcept {
  p->~T();
  Plat_Free(p);
}

// State 21 gives entry 5 and state 12 gives entry 10. Anything outside the three ranges, negative
// values and 4 to 9 included, falls to entry 0, so the result stays within 0 to 11 and can index a
// 12-entry table directly.
std::int32_t StyleEntry(std::int32_t state) {
  if (state >= 1 && state <= 3) return state;
  if (state >= 20 && state <= 23) return state - 16;
  if (state >= 10 && state <= 13) return state - 2;
  return 0;
}

UIStyleRegistry::~UIStyleRegistry() {
  // The pools go first although the styles still point into them. That works because the style
  // tables hold plain pointers, which are dropped without being read.
  shapePool_.clear();
  textPool_.clear();
  textStyles_.clear();
  shapeStyles_.clear();
  buttonStyles_.clear();
  toggleStyles_.clear();
  scrollBarStyles_.clear();
  listItemStyles_.clear();
  editStyles_.clear();
}

// Searches the list kept for this shape id and adds a record if no equal one is there. The list
// holds owning pointers, so the records stay in place when it grows and pointers already stored in
// styles remain valid.
const ShapeState* UIStyleRegistry::InternShapeState(std::int32_t shapeId, std::int32_t value, std::uint8_t flag) {
  const ShapeState wanted{shapeId, value, flag};
  auto& list = shapePool_[shapeId];
  // Comparing raw bytes is exact because the struct is packed: 9 bytes with no padding of unknown
  // content.
  for (const auto& r : list)
    if (std::memcmp(r.get(), &wanted, sizeof wanted) == 0) return r.get();
  list.emplace_back(PlatNew(wanted));
  return list.back().get();
}

const TextState* UIStyleRegistry::InternTextState(std::uint8_t fontSizeClass, std::uint32_t drawFlags,
                                                  std::int32_t colour, std::uint8_t brightness, std::uint8_t spareA,
                                                  std::uint8_t lineGap, std::uint8_t spareB, std::int32_t xOffset,
                                                  std::int32_t yOffset) {
  // The values follow the field order of TextState, not the parameter order: drawFlags comes first
  // and spareB last. Reordering the struct means reordering this line.
  const TextState wanted{drawFlags, fontSizeClass, colour, brightness, spareA, lineGap, xOffset, yOffset, spareB};
  auto& list = textPool_[colour];
  for (const auto& r : list)
    if (std::memcmp(r.get(), &wanted, sizeof wanted) == 0) return r.get();
  list.emplace_back(PlatNew(wanted));
  return list.back().get();
}

void UIStyleRegistry::FillButtonStyle(ButtonStyle& style, const ButtonStateLook (&looks)[4]) {
  for (int s = 0; s < 4; ++s) {
    const ButtonStateLook& l = looks[s];
    style.shape[s] = InternShapeState(l.shapeId, l.shapeValue, 0);
    style.text[s] = InternTextState(l.fontSizeClass, l.drawFlags, l.colour, l.brightness, l.spareA, l.lineGap,
                                    l.spareB, l.xOffset, l.yOffset);
  }
  RepeatFour(style.shape);
  RepeatFour(style.text);
}

void UIStyleRegistry::FillToggleStyle(ToggleStyle& style, const std::int32_t (&tickShapes)[8],
                                      const std::int32_t (&boxShapes)[8], const std::int32_t (&tickValues)[8],
                                      const std::int32_t (&boxValues)[8]) {
  // Clearing first leaves entries 4 to 7 null even when a used style is passed in. States 20 to 23
  // map there, so a reader must accept a null look.
  style.tick.fill(nullptr);
  style.box.fill(nullptr);
  for (int i = 0; i < 8; ++i) {
    const int entry = i < 4 ? i : i + 4;  // states 10..13 use entries 8..11
    style.tick[entry] = InternShapeState(tickShapes[i], tickValues[i], 0);
    style.box[entry] = InternShapeState(boxShapes[i], boxValues[i], 0);
  }
}

void UIStyleRegistry::FillListItemStyle(ListItemStyle& style, const std::uint8_t (&fontSizeClass)[8],
                                        const std::uint32_t (&drawFlags)[8], const std::int32_t (&shapeIds)[8],
                                        const std::int32_t (&colours)[8], const std::int32_t (&shapeValues)[8]) {
  for (int i = 0; i < 8; ++i) {
    style.shape[i] = InternShapeState(shapeIds[i], shapeValues[i], 0);
    style.text[i] = InternTextState(fontSizeClass[i], drawFlags[i], colours[i], 16, 0, 0, 0, 0, 0);
  }
  // Unlike RepeatFour, this repeats the second group: entry 9 copies entry 5, so state 11 looks
  // like state 21 and not like state 1.
  for (int i = 8; i < 12; ++i) {
    style.shape[i] = style.shape[i - 4];
    style.text[i] = style.text[i - 4];
  }
}

void UIStyleRegistry::FillScrollBarStyle(ScrollBarStyle& style, std::int32_t upShape, std::int32_t downShape,
                                         std::int32_t trackShape, std::int32_t thumbShape) {
  ButtonStateLook up[4], down[4];
  for (int s = 0; s < 4; ++s) {
    up[s].shapeId = upShape;
    down[s].shapeId = downShape;
  }
  FillButtonStyle(style.up, up);
  FillButtonStyle(style.down, down);
  // One interned record serves all twelve entries, so the track does not change with the state;
  // the thumb is done the same way.
  style.track.fill(InternShapeState(trackShape, 0, 0));
  style.thumb.fill(InternShapeState(thumbShape, 0, 0));
}

void UIStyleRegistry::FillEditStyle(EditStyle& style, const std::int32_t (&shapeIds)[4],
                                    const std::uint8_t (&fontSizeClass)[4], const std::uint32_t (&drawFlags)[4],
                                    const std::int32_t (&colours)[4]) {
  for (int s = 0; s < 4; ++s) {
    style.shape[s] = InternShapeState(shapeIds[s], 0, 0);
    style.text[s] = InternTextState(fontSizeClass[s], drawFlags[s], colours[s], 16, 0, 0, 0, 0, 0);
  }
  RepeatFour(style.shape);
  RepeatFour(style.text);
}

std::size_t UIStyleRegistry::ShapeStateCount() const {
  std::size_t n = 0;
  for (const auto& [id, list] : shapePool_) n += list.size();
  return n;
}

std::size_t UIStyleRegistry::TextStateCount() const {
  std::size_t n = 0;
  for (const auto& [colour, list] : textPool_) n += list.size();
  return n;
}

// Storing a style under an id frees any earlier style of that id, so running this again on a
// registry in use would leave components with dead pointers.
void UIStyleRegistry::BuildStyles() {
  // Text styles: font size class, colours normal / hover / pressed / disabled, line gap.
  struct TextRow {
    std::int32_t id;
    std::uint8_t fontClass;
    std::int32_t colours[4];
    std::uint8_t lineGap;
  };
  for (const TextRow& r : {TextRow{1, 0, {9, 2, 3, 0}, 0}, TextRow{2, 1, {9, 9, 9, 0}, 2}}) {
    auto style = std::make_unique<TextStyle>();
    for (int s = 0; s < 4; ++s) style->text[s] = InternTextState(r.fontClass, 0, r.colours[s], 16, 0, r.lineGap, 0, 0, 0);
    RepeatFour(style->text);
    textStyles_[r.id] = std::move(style);
  }

  // Button styles: four shapes, caption font size class, colours and brightness per state.
  const auto button = [this](std::int32_t id, const std::string (&names)[4], std::uint8_t fontClass,
                             const std::int32_t (&colours)[4]) {
    // Index 2 is the pressed state: its caption is drawn at 8 of 16, half brightness.
    static constexpr std::uint8_t kBrightness[4] = {16, 16, 8, 16};
    ButtonStateLook looks[4];
    for (int s = 0; s < 4; ++s) {
      looks[s].shapeId = ShapeByName(names[s]);
      looks[s].fontSizeClass = fontClass;
      looks[s].colour = colours[s];
      looks[s].brightness = kBrightness[s];
    }
    auto style = std::make_unique<ButtonStyle>();
    FillButtonStyle(*style, looks);
    buttonStyles_[id] = std::move(style);
  };
  // The down picture also serves the disabled state: numbered(1) gives Btn01_1.SHP for states 0
  // and 1 and Btn01_2.SHP for 2 and 3.
  const auto pair = [](const std::string& up, const std::string& down) {
    return std::array<std::string, 4>{up, up, down, down};
  };
  const auto same = [](const std::string& n) { return std::array<std::string, 4>{n, n, n, n}; };
  const auto numbered = [&](std::int32_t n) {
    return pair(Numbered("Btn%02d_1.SHP", n), Numbered("Btn%02d_2.SHP", n));
  };
  const auto add = [&](std::int32_t id, const std::array<std::string, 4>& names, std::uint8_t fontClass,
                       const std::int32_t (&colours)[4]) {
    const std::string n[4] = {names[0], names[1], names[2], names[3]};
    button(id, n, fontClass, colours);
  };
  static constexpr std::int32_t kCaption[4] = {9, 2, 2, 9};
  static constexpr std::int32_t kNoColour[4] = {0, 0, 0, 0};
  add(1, numbered(1), 1, kCaption);
  // Same pictures as style 1 but font class 0, so the two styles share their shape records.
  add(51, numbered(1), 0, kCaption);
  add(2, numbered(2), 1, kCaption);
  add(3, numbered(3), 0, kCaption);
  for (std::int32_t id = 4; id <= 8; ++id) add(id, numbered(id), 1, kCaption);
  // Picture numbers run two ahead of the ids: style 9 uses Btn11 and style 13 uses Btn15. Numbers
  // 9 and 10 go to styles 301 and 401 below.
  for (std::int32_t id = 9; id <= 13; ++id) add(id, numbered(id + 2), 1, kCaption);
  add(20, pair(Numbered("Btn%02d_0.SHP", 20), Numbered("Btn%02d_1.SHP", 20)), 1, kCaption);
  add(101, same("004plus.SHP"), 0, kNoColour);
  add(102, pair("BtnPlus01_1.SHP", "BtnPlus01_2.SHP"), 0, kNoColour);
  add(103, same("NumPlus.SHP"), 0, kNoColour);
  add(201, same("004minus.SHP"), 0, kNoColour);
  add(202, pair("BtnMinus01_1.SHP", "BtnMinus01_2.SHP"), 0, kNoColour);
  add(203, same("NumMinus.SHP"), 0, kNoColour);
  add(301, numbered(9), 0, kNoColour);
  add(401, numbered(10), 0, kNoColour);

  // Toggle style 1: the tick picture over the built-in black box.
  {
    const std::int32_t tick = ShapeByName("check.SHP");
    std::int32_t ticks[8], boxes[8], zeros[8] = {};
    for (int i = 0; i < 8; ++i) {
      ticks[i] = tick;
      boxes[i] = -1;
    }
    auto style = std::make_unique<ToggleStyle>();
    FillToggleStyle(*style, ticks, boxes, zeros, zeros);
    toggleStyles_[1] = std::move(style);
  }

  // Scroll-bar style 1.
  {
    auto style = std::make_unique<ScrollBarStyle>();
    FillScrollBarStyle(*style, ShapeByName("ScrollUp01.SHP"), ShapeByName("ScrollDn01.SHP"),
                       ShapeByName("ScrollBlk01_2.SHP"), ShapeByName("ScrollBlk01_1.SHP"));
    scrollBarStyles_[1] = std::move(style);
  }

  // List-item style 1: no picture normally, a solid fill while selected.
  {
    const std::uint8_t fontClass[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const std::uint32_t flags[8] = {};
    const std::int32_t shapes[8] = {-1, -1, -1, -1, -2, -2, -2, -2};
    const std::int32_t colours[8] = {1, 5, 5, 0, 1, 5, 5, 0};
    // Value 15 goes with shape -2 as an RGB565 colour: it sits in the low five bits, a roughly
    // half-strength blue.
    const std::int32_t values[8] = {0, 0, 0, 0, 15, 15, 15, 15};
    auto style = std::make_unique<ListItemStyle>();
    FillListItemStyle(*style, fontClass, flags, shapes, colours, values);
    listItemStyles_[1] = std::move(style);
  }

  // Edit styles 1 to 12.
  for (std::int32_t id = 1; id <= 12; ++id) {
    // The names break the pattern at both ends: style 1 takes Edit12.shp and style 12 takes
    // Edit.shp, while 2 to 11 use their own number unpadded, such as Edit2.shp.
    std::string name = id == 1 ? "Edit12.shp" : id == 12 ? "Edit.shp" : Numbered("Edit%d.shp", id);
    const std::int32_t shape = ShapeByName(name);
    const std::int32_t shapes[4] = {shape, shape, shape, shape};
    const std::uint8_t fontClass[4] = {1, 1, 1, 1};
    const std::uint32_t flags[4] = {};
    const std::int32_t colours[4] = {1, 1, 1, 1};
    auto style = std::make_unique<EditStyle>();
    FillEditStyle(*style, shapes, fontClass, flags, colours);
    editStyles_[id] = std::move(style);
  }
}

namespace {
std::unique_ptr<UIStyleRegistry>& SharedRegistry() {
  static std::unique_ptr<UIStyleRegistry> registry;
  return registry;
}
}  // namespace

void UI_ResetStyles() { SharedRegistry().reset(); }

UIStyleRegistry* UI_GetStyles() {
  std::unique_ptr<UIStyleRegistry>& registry = SharedRegistry();
  if (!registry) {
    // Built in a local first, because a non-null shared pointer is what marks the registry as
    // complete.
    auto built = std::make_unique<UIStyleRegistry>();
    built->BuildStyles();  // a throw leaves the registry unbuilt for the next call
    registry = std::move(built);
  }
  return registry.get();
}

}  // namespace KMWnd
