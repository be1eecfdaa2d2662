#pragma once
// Feeds one fuzz input to a table of message handlers. The input is a run of records: a selector
// byte (its value modulo the table's size picks the row; bit 7 asks for the row's own length, the
// payload padded with zeros), a little-endian u16 length and up to that many payload bytes. Each
// payload reaches its handler followed by the dispatcher's two zero bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_rows {

// `Row` has `handler` (called as handler(payload, length, 0, nullptr)) and `length`.
template <typename Row, std::size_t N>
void Feed(const std::uint8_t* data, std::size_t size, const Row (&rows)[N]) {
  std::size_t at = 0;
  while (at + 3 <= size) {
    const Row& row = rows[data[at] % N];
    std::size_t length = static_cast<std::size_t>(data[at + 1] | data[at + 2] << 8);
    const std::size_t taken = std::min(length, size - at - 3);
    std::vector<std::uint8_t> payload(data + at + 3, data + at + 3 + taken);
    if (data[at] & 0x80) {
      length = static_cast<std::size_t>(row.length);
      payload.resize(length, 0);
    } else {
      length = taken;
    }
    payload.resize(payload.size() + 2);
    row.handler(payload.data(), static_cast<int>(length), 0, nullptr);
    at += 3 + taken;
  }
}

}  // namespace fuzz_rows
