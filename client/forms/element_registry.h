#pragma once
// The one registry shape of the form toolkit: a map from an engine element's address to the
// widget that made it. The engine calls plain callbacks with the element; the callback finds its
// widget here. Forms, buttons, texts, edit lines and scroll bars each keep one registry of this
// template, and every widget takes its entry out in its destructor, so an event for a freed
// element finds nothing. Walks go over a copy (`Snapshot`), ordered by address. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

template <class T>
class ElementRegistry {
 public:
  void Add(const void* element, T* widget) {
    if (element != nullptr && widget != nullptr) entries_[Key(element)] = widget;
  }
  void Remove(const void* element) { entries_.erase(Key(element)); }
  // Drops every entry that names this widget (a widget of several elements).
  void RemoveWidget(const T* widget) {
    for (auto it = entries_.begin(); it != entries_.end();) it = it->second == widget ? entries_.erase(it) : ++it;
  }
  T* Find(const void* element) const {
    const auto it = entries_.find(Key(element));
    return it == entries_.end() ? nullptr : it->second;
  }
  std::vector<std::pair<std::int64_t, T*>> Snapshot() const { return {entries_.begin(), entries_.end()}; }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  static std::int64_t Key(const void* element) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(element));
  }
  std::map<std::int64_t, T*> entries_;
};
