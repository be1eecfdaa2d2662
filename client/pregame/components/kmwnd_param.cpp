/*
 * Keeps an ordered list of byte blobs addressed by position, and formats text into strings of
 * whatever length is needed. Append either copies the bytes through CopyToPlatBlock or stores the
 * caller's pointer, and GetData and Ownership read an entry back by its index. A full list or a
 * bad index is reported by exception.
 */
#include "client/pregame/components/kmwnd_param.h"

#include <cstdarg>
#include <cstdio>

namespace KMWnd {

CDictionaryException_InvalidType::CDictionaryException_InvalidType() noexcept = default;
const char* CDictionaryException_InvalidType::what() const noexcept { return "CDictionaryException_InvalidType"; }
CDictionaryException_NotExist::CDictionaryException_NotExist() noexcept = default;
const char* CDictionaryException_NotExist::what() const noexcept { return "CDictionaryException_NotExist"; }

CParamException_IndexOutOfRange::CParamException_IndexOutOfRange() noexcept = default;
const char* CParamException_IndexOutOfRange::what() const noexcept { return "CParamException_IndexOutOfRange"; }
CParamException_ParamSizeReachLimit::CParamException_ParamSizeReachLimit() noexcept = default;
const char* CParamException_ParamSizeReachLimit::what() const noexcept {
  return "CParamException_ParamSizeReachLimit";
}

PlatBlock CopyToPlatBlock(const void* data, std::size_t size) {
  auto* block = static_cast<std::uint8_t*>(Plat_Alloc(size));
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, data, size);
  return PlatBlock(block);
}

void CParam::Append(const void* data, std::uint32_t size, bool borrowed) {
  // Checked before anything is copied, so a full list throws unchanged.
  if (entries_.size() >= kMaxEntries) throw CParamException_ParamSizeReachLimit();
  Entry e;
  // Null data or size 0 still adds an entry, so the indexes of later values do not shift.
  if (data != nullptr && size > 0) {
    e.size = size;
    if (borrowed) {
      e.data = data;
    } else {
      e.owned = CopyToPlatBlock(data, size);
      e.data = e.owned.get();
      e.ownership = 0;
    }
  }
  entries_.push_back(std::move(e));
}

const void* CParam::GetData(std::uint8_t index, std::uint32_t* size) const {
  if (index >= entries_.size()) throw CParamException_IndexOutOfRange();
  const Entry& e = entries_[index];
  if (size != nullptr) *size = e.size;
  // For a borrowed entry this is the caller's own pointer, so those bytes must still be alive.
  return e.data;
}

std::uint32_t CParam::Ownership(std::uint8_t index) const {
  if (index >= entries_.size()) throw CParamException_IndexOutOfRange();
  return entries_[index].ownership;
}

std::string StringFormat(const char* format, ...) {
  if (format == nullptr) return {};
  // Twice the format's length first; then exactly what the formatter asked for.
  std::size_t capacity = std::strlen(format) * 2;
  std::vector<char> buffer;
  for (;;) {
    buffer.assign(capacity + 1, 0);
    va_list args;
    // Restarted on each pass because vsnprintf uses up the argument list.
    va_start(args, format);
    const int needed = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // A formatter that cannot format never reports a length: growing would never end.
    if (needed < 0) return {};
    // Example: "%s" gives capacity 4; a 10-character text needs 10, so the second pass runs with
    // capacity 10 and fits.
    if (static_cast<std::size_t>(needed) <= capacity) return std::string(buffer.data(), static_cast<std::size_t>(needed));
    capacity = static_cast<std::size_t>(needed);
  }
}

}  // namespace KMWnd
