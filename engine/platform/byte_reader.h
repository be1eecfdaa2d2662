#pragma once
// Little-endian loads and stores, and a bounded read cursor for payloads and files that come
// from outside.
//
// ByteReader reads forward through a byte range it does not own. A read past the end yields
// zero (or an empty field) and sets the overflow flag instead of touching memory beyond the
// range, so a decoder reads every field it needs and checks `ok()` once at the end.
// Header-only; no allocation; not shared between threads.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint16_t LoadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

class ByteReader {
 public:
  ByteReader(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}

  std::uint8_t U8() { return Has(1) ? data_[pos_++] : 0; }
  std::uint16_t U16() {
    if (!Has(2)) return 0;
    const std::uint16_t v = LoadLe16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Has(4)) return 0;
    const std::uint32_t v = LoadLe32(data_ + pos_);
    pos_ += 4;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  // Copies n bytes; on overflow the destination is zero-filled.
  void Bytes(void* out, std::size_t n) {
    if (!Has(n)) {
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }
  void Skip(std::size_t n) {
    if (Has(n)) pos_ += n;
  }
  // Pointer to the next n bytes, or null (and overflow) when fewer remain.
  const std::uint8_t* Span(std::size_t n) {
    if (!Has(n)) return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  bool ok() const { return !overflow_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  std::size_t size() const { return size_; }

 private:
  bool Has(std::size_t n) {
    if (overflow_ || n > size_ - pos_) {
      overflow_ = true;
      return false;
    }
    return true;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool overflow_ = false;
};
