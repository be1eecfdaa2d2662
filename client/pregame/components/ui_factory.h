#pragma once
// The component factory: the one place that maps a numeric type id to a component class.
// CreateChild asks it for children, the window manager for windows (parent null).
//
//   UIParams p;                                   // position, size, plane; kind-specific keys
//   std::unique_ptr<CUIObject> c = UI_CreateComponent(ui_type::kText, &panel, p);
//   // constructed, and its OnCreate has run: it has built its own children
//
// The factory registers the object nowhere: CreateChild enters it in its parent. Unknown ids
// give null at once. A dictionary or argument-list exception raised while the component is built
// (a bad parameter) is logged and gives null, so a bad parameter cannot end the frame loop; an
// allocation failure goes on to the caller. Main thread only.

#include <cstdint>
#include <memory>

#include "client/pregame/components/ui_component.h"

namespace KMWnd {

// Type ids: component kinds are a decade plus one, list items 9100 + n, top-level windows
// 10000 + n, a window's sub-windows and panels the window's id x 100 + n.
namespace ui_type {
inline constexpr std::int32_t kText = 11;
inline constexpr std::int32_t kShape = 21;
inline constexpr std::int32_t kButton = 31;
inline constexpr std::int32_t kToggleButton = 32;
inline constexpr std::int32_t kEditBox = 61;
inline constexpr std::int32_t kScrollBar = 81;
inline constexpr std::int32_t kListBox = 91;
inline constexpr std::int32_t kMiniKeyboard = 101;
inline constexpr std::int32_t kShapeNumber = 111;
inline constexpr std::int32_t kModel = 121;
inline constexpr std::int32_t kHead = 131;
inline constexpr std::int32_t kAnimSprite = 141;
}  // namespace ui_type

// The new object (a component, a character model, a window) or null.
std::unique_ptr<CUIObject> UI_CreateComponent(std::int32_t typeId, CUIObject* parent, const UIParams& params);

}  // namespace KMWnd
