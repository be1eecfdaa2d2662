#pragma once
// A window with one control of every kind of the widget kit: animated and plain buttons, a
// label, a check box, two edit boxes and a framed one (one edit group, Tab walks it), a cell grid
// of 4 x 3 cells over 30 rows with its scroll bar, a horizontal scroll bar, and a button that
// opens a pop-up list. Used by the UI probe for screenshots and by the kit's tests; it sends
// nothing and changes no game state.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Control ids of the gallery.
enum : std::int32_t {
  kGalleryButton = 1,
  kGalleryPlain = 2,
  kGalleryPopup = 3,
  kGalleryCheck = 4,
  kGalleryLabel = 5,
  kGalleryName = 11,
  kGalleryPassword = 12,
  kGalleryFramed = 13,
  kGalleryGridList = 7,
};

// What the gallery saw, for tests and dumps.
struct WidgetGalleryState {
  std::int32_t lastPressed = 0;   // last control id handed to the window
  std::int32_t presses = 0;
  std::int32_t checkBits = 0;     // the check box toggles bit 1
  std::int32_t lastCell = -1;     // row value of the last clicked cell
  std::int32_t gridPosition = 0;  // mirrored by the grid's scroll bar
  std::int32_t hPosition = 0;     // mirrored by the horizontal scroll bar
  std::int32_t popupRow = -1;     // last row chosen in the pop-up list
  char name[17] = {};
  char password[13] = {};
  char framed[11] = {};
};

// Opens the gallery at (x, y) (default: centred on a 1024 x 768 design area); null when the
// pool is full. Only one gallery is open at a time: a second call returns the open one.
SceneObject* Menu_OpenWidgetGallery(std::int32_t x = 212, std::int32_t y = 134);
// The open gallery (null when none) and its state (null when none).
SceneObject* Menu_GetWidgetGallery();
WidgetGalleryState* Menu_GetWidgetGalleryState();
