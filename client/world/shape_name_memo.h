#pragma once
// The ids of the few shape names a screen looks up every frame (its frame, gauges and button
// pictures), remembered so that a frame does not upper-case and search the name table again
// for each of them.
//
// Find gives what Shape_LookupName gives. A remembered id is used only while the table still
// holds the name at that id (a new table makes it look the name up again); a name the table
// lacks is never remembered, so the missing-resource log hears of it as before. Names are
// remembered by their text, whatever buffer they come in. Main thread only.

#include <string>
#include <vector>

#include "engine/resource/shape_image.h"

class ShapeNameMemo {
 public:
  // The id of the name `directory` + `name` (directory may be empty).
  ShapeId Find(const char* directory, const char* name);
  ShapeId Find(const char* name) { return Find("", name); }

 private:
  struct Entry {
    const char* dirAt;  // where the parts were last passed from
    const char* nameAt;
    std::string directory, name;  // as passed
    std::string upper;            // the whole name as the table held it at `id`
    ShapeId id;
  };
  Entry* Remembered(const char* directory, const char* name);
  static constexpr std::size_t kMaxEntries = 64;  // a screen's pictures; others are looked up each time
  std::vector<Entry> entries_;
};
