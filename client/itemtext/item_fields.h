#pragma once
// Typed reads and writes of a carried item's packed record, at a byte offset: the tips and the
// cards read the same fields of the same 138 bytes.

#include <cstddef>
#include <cstring>

#include "client/tables/game_state.h"

template <typename T>
T ItemField(const CarriedItem* item, std::size_t at) {
  T v{};
  std::memcpy(&v, item->raw + at, sizeof v);
  return v;
}

template <typename T>
void SetItemField(CarriedItem* item, std::size_t at, T v) {
  std::memcpy(item->raw + at, &v, sizeof v);
}
