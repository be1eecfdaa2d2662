#pragma once
// The trade-window kit's drop-down picker: a head button and a column of option buttons under
// it. The options are parked off the window at (3000, 0) while the list is closed; opening
// places them under the head (from head y + 18, one every 17 pixels). The head itself can be
// parked far right (x 30000) while the window hides the picker. Each button writes its id into
// the window's pressed word like any trade button; the window asks `EntryOf` which option a
// pressed id is.
//
//   TradeDropDown mode;
//   mode.Build(w, 1200, 320, 10, 3, "Shape\\Menu\\Edit3.shp");   // head 1200, options 1201..1203
//   ... OnPressed: if (id == 1200) mode.Toggle(); else if (int e = mode.EntryOf(id); e >= 0) { ...; mode.Close(); }
//
// Main thread only; the buttons belong to the window.

#include <cstdint>
#include <vector>

class WindowRef;
struct SceneObject;

struct TradeDropDown {
  std::int32_t headId = 0;
  std::int32_t headX = 0, headY = 0;  // the head's place while shown
  SceneObject* head = nullptr;
  std::vector<SceneObject*> entries;
  // Opened upward in columns of at most `columnRows` rows (0: one column down from the head),
  // kept between x `leftLimit` and `rightLimit` of the window.
  std::int32_t columnRows = 0, leftLimit = 0, rightLimit = 0;

  // The head `headId` at (x, y) and `count` options with ids headId + 1 .. headId + count, each
  // a one-frame button of `shapeFile` (click sound 4), the options parked.
  // `callback` (null: the kit's pressed-id callback) sees the buttons' events; a callback that
  // draws captions on the draw event hands the others to Menu_StorePressedId.
  void Build(WindowRef& w, std::int32_t headId, std::int32_t x, std::int32_t y, std::int32_t count,
             const char* shapeFile, void (*callback)(SceneObject*, std::int32_t, std::int32_t) = nullptr);
  bool IsOpen() const;
  void Open();
  void Close();
  // Closes an open list, opens a closed one.
  void Toggle();
  // The head at (x, y) (remembered), or parked at x 30000 with the list closed.
  void Show(std::int32_t x, std::int32_t y);
  void Park();
  // The option index 0.. of a pressed id, -1 for the head and foreign ids.
  std::int32_t EntryOf(std::int32_t id) const;
};
