#pragma once
// The parameter dictionary of the component windows: an ordered map from a 32-bit key to a blob
// of bytes. A value set by copy owns a private copy (Plat_Alloc) that goes when the value is
// replaced, erased or the dictionary dies; a borrowed value only points at the caller's bytes,
// which must outlive the dictionary's use of them. Integer values are 4-byte blobs.
//
// Typed reads throw CDictionaryException_InvalidType when the stored size does not fit the type,
// and GetData throws CDictionaryException_NotExist for a missing key; callers that build windows
// from outside choices catch them at the boundary that creates the window. Main thread only.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>

#include "engine/platform/platform.h"

namespace KMWnd {

class CDictionaryException_InvalidType : public std::exception {
 public:
  CDictionaryException_InvalidType() noexcept;
  const char* what() const noexcept override;  // "CDictionaryException_InvalidType"
};

class CDictionaryException_NotExist : public std::exception {
 public:
  CDictionaryException_NotExist() noexcept;
  const char* what() const noexcept override;  // "CDictionaryException_NotExist"
};

// A block from Plat_Alloc, given back with Plat_Free.
struct PlatBlockDeleter {
  void operator()(std::uint8_t* block) const noexcept { Plat_Free(block); }
};
using PlatBlock = std::unique_ptr<std::uint8_t[], PlatBlockDeleter>;

// A Plat_Alloc copy of `size` bytes; throws std::bad_alloc when the platform has no memory.
PlatBlock CopyToPlatBlock(const void* data, std::size_t size);

template <typename Key>
class CDictionary {
 public:
  struct Value {
    std::int32_t borrowed = 1;  // 1: `data` is the caller's
    const void* data = nullptr;
    std::int32_t size = 0;
    PlatBlock owned;  // the copy behind `data` when not borrowed
  };

  CDictionary() = default;
  CDictionary(const CDictionary&) = delete;
  CDictionary& operator=(const CDictionary&) = delete;
  CDictionary(CDictionary&&) noexcept = default;
  CDictionary& operator=(CDictionary&&) noexcept = default;
  virtual ~CDictionary() = default;

  // Replaces any value under `key`. Null data or a size below 1 stores an empty borrowed value.
  void Set(Key key, const void* data, std::int32_t size, bool borrowed) {
    Value v;
    if (data != nullptr && size > 0) {
      v.size = size;
      if (borrowed) {
        v.data = data;
      } else {
        v.owned = CopyToPlatBlock(data, static_cast<std::size_t>(size));
        v.data = v.owned.get();
        v.borrowed = 0;
      }
    }
    values_[key] = std::move(v);
  }
  void SetLong(Key key, std::int32_t value) { Set(key, &value, 4, false); }

  // `fallback` when the key is missing; throws CDictionaryException_InvalidType when the value
  // is not 4 bytes.
  std::int32_t GetLong(Key key, std::int32_t fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (it->second.size != 4) throw CDictionaryException_InvalidType();
    std::int32_t v;
    std::memcpy(&v, it->second.data, 4);
    return v;
  }
  // The value's bytes (null for an empty value) and, when asked, its size; throws
  // CDictionaryException_NotExist for a missing key.
  const void* GetData(Key key, std::int32_t* size = nullptr) const {
    const auto it = values_.find(key);
    if (it == values_.end()) throw CDictionaryException_NotExist();
    if (size != nullptr) *size = it->second.size;
    return it->second.data;
  }
  // The value's bytes and size, or null for a missing key (where GetData would throw).
  const void* Find(Key key, std::int32_t* size) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (size != nullptr) *size = it->second.size;
    return it->second.data;
  }
  // A NUL-terminated text with its NUL: borrowed, or an owned copy when `copy` is set. A null
  // text stores an empty value.
  void SetText(Key key, const char* text, bool copy) {
    if (text == nullptr) {
      Set(key, nullptr, 0, true);
      return;
    }
    Set(key, text, static_cast<std::int32_t>(std::strlen(text) + 1), !copy);
  }
  // Copies every value into `out` (owned values as new copies, borrowed ones borrowed again).
  void CopyTo(CDictionary& out) const {
    for (const auto& [key, v] : values_) out.Set(key, v.data, v.size, v.borrowed != 0);
  }
  bool Has(Key key) const { return values_.count(key) != 0; }
  // Removes the value (freeing an owned copy); the number removed, 0 or 1.
  std::size_t Erase(Key key) { return values_.erase(key); }
  void Clear() { values_.clear(); }
  std::size_t Count() const { return values_.size(); }
  // 1 when the value under `key` points at the caller's bytes (or is empty); -1 when missing.
  std::int32_t IsBorrowed(Key key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? -1 : it->second.borrowed;
  }

 private:
  std::map<Key, Value> values_;
};

// The framework's parameter dictionaries use 32-bit keys.
using UIParams = CDictionary<std::int32_t>;

// Parameter keys every object reads.
namespace param_key {
inline constexpr std::int32_t kX = 0;
inline constexpr std::int32_t kY = 1;
inline constexpr std::int32_t kDepth = 2;
inline constexpr std::int32_t kWidth = 3;
inline constexpr std::int32_t kHeight = 4;
inline constexpr std::int32_t kPlane = 5;
}  // namespace param_key

}  // namespace KMWnd
