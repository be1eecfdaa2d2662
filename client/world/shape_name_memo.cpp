/*
 * Answers repeated shape lookups from a small list matched by text, checks each hit's id against
 * the name table, and refreshes a stale entry in place after a full lookup.
 */
#include "client/world/shape_name_memo.h"

#include <cstring>

#include "engine/resource/shape_names.h"

ShapeNameMemo::Entry* ShapeNameMemo::Remembered(const char* directory, const char* name) {
  const auto same = [&](const Entry& e) {
    return std::strcmp(e.name.c_str(), name) == 0 && std::strcmp(e.directory.c_str(), directory) == 0;
  };
  // Comparing addresses first skips most string compares. The text is still checked, since a
  // buffer may have been refilled with another name.
  for (Entry& e : entries_)
    if (e.nameAt == name && e.dirAt == directory && same(e)) return &e;
  for (Entry& e : entries_) {
    if (same(e)) {
      e.dirAt = directory;
      e.nameAt = name;
      return &e;
    }
  }
  return nullptr;
}

ShapeId ShapeNameMemo::Find(const char* directory, const char* name) {
  // A null directory is not treated as empty in the list: the name goes straight to the table and
  // is not remembered.
  if (name == nullptr || directory == nullptr) return Shape_LookupName(name);
  Entry* entry = Remembered(directory, name);
  if (entry != nullptr) {
    const char* held = Shape_GetName(entry->id);
    if (held != nullptr && std::strcmp(entry->upper.c_str(), held) == 0) return entry->id;
  }
  const std::string whole = std::string(directory) + name;
  const ShapeId id = Shape_LookupName(whole.c_str());
  // A name longer than the table's key is cut by the lookup: not remembered.
  const char* held = Shape_GetName(id);
  if (id < 0 || held == nullptr || whole.size() > static_cast<std::size_t>(kShapeNameMax)) return id;
  if (entry == nullptr) {
    if (entries_.size() >= kMaxEntries) return id;
    entries_.push_back(Entry{directory, name, directory, name, held, id});
  } else {
    entry->id = id;
    entry->upper = held;
  }
  return id;
}
