/*
 * Turns text keys into bucket indexes and keeps the entries of each bucket in insertion order.
 * Insertion and lookup share one hash, so equal bytes lead to the same chain, where a full
 * comparison settles collisions. Clearing drops the buckets themselves, after which inserts and
 * lookups fail.
 */
#include "client/script/string_hash.h"

#include <cstdio>
#include <cstring>

CStringHashTable::CStringHashTable(int32_t bucketCount) : bucketCount_(bucketCount > 0 ? bucketCount : 0) {
  buckets_.resize(static_cast<size_t>(bucketCount_));
}

CStringHashTable::~CStringHashTable() { Clear(); }

int32_t CStringHashTable::Hash(const char* key) const {
  if (key == nullptr) return -1;
  if (bucketCount_ <= 0) return 0;
  static constexpr uint32_t kWeight[4] = {1, 10, 100, 1000};
  // Signed 32-bit sum with wrap-around; computed unsigned so the wrap is defined.
  uint32_t sum = 0;
  // The weights repeat every four characters: "AB12" gives 65 + 660 + 4900 + 50000 = 55625, bucket
  // 25 of 100.
  for (size_t i = 0; key[i] != '\0'; ++i) {
    // Bytes from 0x80 up count as negative whatever the platform's char sign.
    int32_t c = static_cast<int8_t>(key[i]);
    sum += static_cast<uint32_t>(c) * kWeight[i & 3];
  }
  // The absolute value of the most negative sum does not fit in 32 bits; take it in 64.
  int64_t s = static_cast<int32_t>(sum);
  uint64_t magnitude = static_cast<uint64_t>(s < 0 ? -s : s);
  return static_cast<int32_t>(magnitude % static_cast<uint64_t>(bucketCount_));
}

bool CStringHashTable::InsertData(const char* key, int32_t value) {
  if (buckets_.empty()) {
    std::fputs("ERROR CStringHashTable::InsertData() m_pHashTable is NULL!\n", stdout);
    return false;
  }
  if (key == nullptr) return false;
  // Duplicates are appended, so the earliest value keeps winning in Find.
  buckets_[static_cast<size_t>(Hash(key))].push_back(Entry{key, value});
  return true;
}

bool CStringHashTable::Find(const char* key, int32_t* value) {
  if (buckets_.empty()) {
    std::fputs("ERROR CStringHashTable::GetAllEqualStringTable() m_pHashTable is NULL!\n", stdout);
    return false;
  }
  if (key == nullptr) return false;
  auto& bucket = buckets_[static_cast<size_t>(Hash(key))];
  for (cursor_ = bucket.begin(); cursor_ != bucket.end(); ++cursor_) {
    if (std::strcmp(cursor_->key.c_str(), key) == 0) {
      if (value) *value = cursor_->value;
      return true;
    }
  }
  return false;
}

int32_t CStringHashTable::GetAllEqualStringTable(const char* key) {
  int32_t value = 0;
  return Find(key, &value) ? value : 0;
}

bool CStringHashTable::Clear() {
  if (buckets_.empty()) return false;
  buckets_.clear();
  buckets_.shrink_to_fit();
  // The old iterator pointed into a destroyed list.
  cursor_ = {};
  return true;
}
