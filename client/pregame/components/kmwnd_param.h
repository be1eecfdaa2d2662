#pragma once
// The argument list that component controls hand to the handlers they call (a button's command
// carries one): an ordered list of at most 255 small typed values read back by an 8-bit index.
// An appended value is copied into a block the list owns (Plat_Alloc), or, appended as
// borrowed, points at the caller's bytes and so follows later changes of them.
//
//   CParam args;
//   args.AppendUInt8(slot);              // the handler reads args.GetUInt8(0)
//   if (args.Count() != 0) ...
//
// Misuse throws: CParamException_IndexOutOfRange for an index at or beyond Count(),
// CParamException_ParamSizeReachLimit for a 256th value; neither changes the list. A typed
// getter on an entry shorter than its type reads the bytes there are and zeros for the rest.
//
// StringFormat formats printf-style into a new string; its format is always the program's own
// text, never one read from outside. Main thread only.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "client/pregame/components/kmwnd_dictionary.h"

namespace KMWnd {

class CParamException_IndexOutOfRange : public std::exception {
 public:
  CParamException_IndexOutOfRange() noexcept;
  const char* what() const noexcept override;  // "CParamException_IndexOutOfRange"
};

class CParamException_ParamSizeReachLimit : public std::exception {
 public:
  CParamException_ParamSizeReachLimit() noexcept;
  const char* what() const noexcept override;  // "CParamException_ParamSizeReachLimit"
};

class CParam {
 public:
  static constexpr std::size_t kMaxEntries = 255;

  CParam() = default;
  CParam(const CParam&) = delete;
  CParam& operator=(const CParam&) = delete;
  CParam(CParam&&) noexcept = default;
  CParam& operator=(CParam&&) noexcept = default;
  ~CParam() = default;

  // Appends a value: copied (borrowed false) or referenced; no data or size 0 appends an empty
  // borrowed entry. Throws CParamException_ParamSizeReachLimit when 255 entries are held.
  void Append(const void* data, std::uint32_t size, bool borrowed);
  void AppendInt8(std::int8_t v) { AppendValue(v); }
  void AppendUInt8(std::uint8_t v) { AppendValue(v); }
  void AppendInt16(std::int16_t v) { AppendValue(v); }
  void AppendUInt16(std::uint16_t v) { AppendValue(v); }
  void AppendInt32(std::int32_t v) { AppendValue(v); }
  void AppendUInt32(std::uint32_t v) { AppendValue(v); }
  void AppendInt64(std::int64_t v) { AppendValue(v); }
  void AppendUInt64(std::uint64_t v) { AppendValue(v); }
  void AppendFloat(float v) { AppendValue(v); }
  void AppendDouble(double v) { AppendValue(v); }

  // The entry's bytes (null for an empty entry) and, when `size` is given, their count.
  const void* GetData(std::uint8_t index, std::uint32_t* size = nullptr) const;
  std::int8_t GetInt8(std::uint8_t index) const { return Read<std::int8_t>(index); }
  std::uint8_t GetUInt8(std::uint8_t index) const { return Read<std::uint8_t>(index); }
  std::int16_t GetInt16(std::uint8_t index) const { return Read<std::int16_t>(index); }
  std::uint16_t GetUInt16(std::uint8_t index) const { return Read<std::uint16_t>(index); }
  std::int32_t GetInt32(std::uint8_t index) const { return Read<std::int32_t>(index); }
  std::uint32_t GetUInt32(std::uint8_t index) const { return Read<std::uint32_t>(index); }
  std::int64_t GetInt64(std::uint8_t index) const { return Read<std::int64_t>(index); }
  std::uint64_t GetUInt64(std::uint8_t index) const { return Read<std::uint64_t>(index); }
  float GetFloat(std::uint8_t index) const { return Read<float>(index); }
  double GetDouble(std::uint8_t index) const { return Read<double>(index); }

  std::size_t Count() const { return entries_.size(); }
  // 0 when the entry owns a copy, else non-zero (1 for an empty entry).
  std::uint32_t Ownership(std::uint8_t index) const;
  // Frees every owned copy and empties the list.
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::uint32_t ownership = 1;
    const void* data = nullptr;
    std::uint32_t size = 0;
    PlatBlock owned;
  };

  template <typename T>
  void AppendValue(T v) {
    Append(&v, sizeof v, false);
  }
  template <typename T>
  T Read(std::uint8_t index) const {
    std::uint32_t size = 0;
    const void* p = GetData(index, &size);
    unsigned char bytes[sizeof(T)] = {};
    if (p != nullptr) std::memcpy(bytes, p, size < sizeof(T) ? size : sizeof(T));
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }

  std::vector<Entry> entries_;
};

// printf-style formatting into a new string. A format the C library cannot format (an encoding
// error) gives an empty string.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace KMWnd
