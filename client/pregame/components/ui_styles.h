#pragma once
// The style registry of the component windows: components take their pictures and caption looks
// from numbered styles, kept separately per kind (texts, shapes, buttons, toggles, scroll bars,
// list items, edit boxes). A style holds, for each of 12 entries, a pointer to the look of one
// display state; identical looks are one shared record (interned), so styles never own them.
//
//   const ButtonStyle* s = UI_GetStyles()->GetButtonStyle(1);   // null: keep the built-in look
//   const ShapeState* normal = s->shape[StyleEntry(state)];
//
// The registry is built with fixed contents on the first UI_GetStyles (resolving picture names
// through the shape bank, so the bank must be loaded first) and lives to the process end;
// components keep pointers into it. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "client/pregame/components/kmwnd_dictionary.h"

namespace KMWnd {

#pragma pack(push, 1)
// The look of a shape in one state: shape id (-1 and -2 the built-in black and white shapes; -2
// with a value other than 0xFFFF fills with that RGB565 colour), value, flag (copied, unused).
struct ShapeState {
  std::int32_t shapeId;
  std::int32_t value;
  std::uint8_t flag;
};
// The look of a caption in one state.
struct TextState {
  std::uint32_t drawFlags;
  std::uint8_t fontSizeClass;  // 0..4
  std::int32_t colour;         // colour number for Text_DrawFaded
  std::uint8_t brightness;     // 0..16, 16 full
  std::uint8_t spareA;
  std::uint8_t lineGap;
  std::int32_t xOffset;
  std::int32_t yOffset;
  std::uint8_t spareB;
};
#pragma pack(pop)
static_assert(sizeof(ShapeState) == 9, "ShapeState is 9 bytes");
static_assert(sizeof(TextState) == 21, "TextState is 21 bytes");

using ShapeStateTable = std::array<const ShapeState*, 12>;
using TextStateTable = std::array<const TextState*, 12>;

struct TextStyle {
  TextStateTable text{};
};
struct ShapeStyle {
  ShapeStateTable shape{};
};
struct ButtonStyle {
  ShapeStateTable shape{};
  TextStateTable text{};
};
struct ToggleStyle {
  ShapeStateTable tick{};
  ShapeStateTable box{};
};
struct ScrollBarStyle {
  ButtonStyle up, down;
  ShapeStateTable track{};
  ShapeStateTable thumb{};
};
struct ListItemStyle {
  ShapeStateTable shape{};
  TextStateTable text{};
};
struct EditStyle {
  ShapeStateTable shape{};
  TextStateTable text{};
};

// The entry a display state uses: 1-3 themselves, 20-23 minus 16, 10-13 minus 2, else 0.
std::int32_t StyleEntry(std::int32_t state);

// One state of FillButtonStyle.
struct ButtonStateLook {
  std::uint8_t fontSizeClass = 0;
  std::uint32_t drawFlags = 0;
  std::int32_t shapeId = 0;
  std::int32_t colour = 0;
  std::int32_t shapeValue = 0;
  std::uint8_t brightness = 16;
  std::uint8_t spareA = 0, lineGap = 0, spareB = 0;
  std::int32_t xOffset = 0, yOffset = 0;
};

class UIStyleRegistry {
 public:
  UIStyleRegistry() = default;
  UIStyleRegistry(const UIStyleRegistry&) = delete;
  UIStyleRegistry& operator=(const UIStyleRegistry&) = delete;
  ~UIStyleRegistry();

  // Fills the maps with the fixed styles.
  void BuildStyles();

  // Null for an id the kind has no style for.
  const TextStyle* GetTextStyle(std::int32_t id) const { return Find(textStyles_, id); }
  const ShapeStyle* GetShapeStyle(std::int32_t id) const { return Find(shapeStyles_, id); }
  const ButtonStyle* GetButtonStyle(std::int32_t id) const { return Find(buttonStyles_, id); }
  const ToggleStyle* GetToggleStyle(std::int32_t id) const { return Find(toggleStyles_, id); }
  const ScrollBarStyle* GetScrollBarStyle(std::int32_t id) const { return Find(scrollBarStyles_, id); }
  const ListItemStyle* GetListItemStyle(std::int32_t id) const { return Find(listItemStyles_, id); }
  const EditStyle* GetEditStyle(std::int32_t id) const { return Find(editStyles_, id); }

  // The shared record with exactly these bytes, made when none exists.
  const ShapeState* InternShapeState(std::int32_t shapeId, std::int32_t value, std::uint8_t flag);
  const TextState* InternTextState(std::uint8_t fontSizeClass, std::uint32_t drawFlags, std::int32_t colour,
                                   std::uint8_t brightness, std::uint8_t spareA, std::uint8_t lineGap,
                                   std::uint8_t spareB, std::int32_t xOffset, std::int32_t yOffset);

  // Fill operations (each interns the looks it needs).
  void FillButtonStyle(ButtonStyle& style, const ButtonStateLook (&looks)[4]);
  // Tick and box shapes and values for states 0..3 then 10..13; entries 4 to 7 stay empty.
  void FillToggleStyle(ToggleStyle& style, const std::int32_t (&tickShapes)[8], const std::int32_t (&boxShapes)[8],
                       const std::int32_t (&tickValues)[8], const std::int32_t (&boxValues)[8]);
  // Per state 0..3 then 20..23; brightness 16.
  void FillListItemStyle(ListItemStyle& style, const std::uint8_t (&fontSizeClass)[8],
                         const std::uint32_t (&drawFlags)[8], const std::int32_t (&shapeIds)[8],
                         const std::int32_t (&colours)[8], const std::int32_t (&shapeValues)[8]);
  void FillScrollBarStyle(ScrollBarStyle& style, std::int32_t upShape, std::int32_t downShape,
                          std::int32_t trackShape, std::int32_t thumbShape);
  // Per state 0..3; brightness 16.
  void FillEditStyle(EditStyle& style, const std::int32_t (&shapeIds)[4], const std::uint8_t (&fontSizeClass)[4],
                     const std::uint32_t (&drawFlags)[4], const std::int32_t (&colours)[4]);

  // Distinct records in the two pools (tests).
  std::size_t ShapeStateCount() const;
  std::size_t TextStateCount() const;

 private:
  template <typename T>
  struct PlatDeleter {
    void operator()(T* p) const noexcept;
  };
  template <typename T>
  using PlatOwned = std::unique_ptr<T, PlatDeleter<T>>;

  template <typename M>
  static const typename M::mapped_type::element_type* Find(const M& map, std::int32_t id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
  }

  std::map<std::int32_t, std::vector<PlatOwned<ShapeState>>> shapePool_;  // by shape id
  std::map<std::int32_t, std::vector<PlatOwned<TextState>>> textPool_;    // by colour
  std::map<std::int32_t, std::unique_ptr<TextStyle>> textStyles_;
  std::map<std::int32_t, std::unique_ptr<ShapeStyle>> shapeStyles_;
  std::map<std::int32_t, std::unique_ptr<ButtonStyle>> buttonStyles_;
  std::map<std::int32_t, std::unique_ptr<ToggleStyle>> toggleStyles_;
  std::map<std::int32_t, std::unique_ptr<ScrollBarStyle>> scrollBarStyles_;
  std::map<std::int32_t, std::unique_ptr<ListItemStyle>> listItemStyles_;
  std::map<std::int32_t, std::unique_ptr<EditStyle>> editStyles_;
};

// The registry, built on the first call (a build that throws is tried again on the next call).
UIStyleRegistry* UI_GetStyles();
// Drops the registry so that the next UI_GetStyles builds it again from the shape bank loaded
// then (tests that load banks of their own). No component may still point into it.
void UI_ResetStyles();

}  // namespace KMWnd
