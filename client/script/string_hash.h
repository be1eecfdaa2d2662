#pragma once
// Text keys to 32-bit values with separate chaining; each loaded script file keeps one of
// these to find its functions by name.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CStringHashTable {
 public:
  explicit CStringHashTable(int32_t bucketCount);
  virtual ~CStringHashTable();
  CStringHashTable(const CStringHashTable&) = delete;
  CStringHashTable& operator=(const CStringHashTable&) = delete;

  // Bucket index 0..n-1, -1 for a null key.
  int32_t Hash(const char* key) const;
  bool InsertData(const char* key, int32_t value);
  // Value of the first entry of the key's bucket whose key is byte-for-byte equal; 0 if none.
  int32_t GetAllEqualStringTable(const char* key);
  // As GetAllEqualStringTable, but tells a stored 0 apart from "absent".
  bool Find(const char* key, int32_t* value);
  bool Clear();
  bool HasBuckets() const { return !buckets_.empty(); }
  int32_t BucketCount() const { return bucketCount_; }

 private:
  struct Entry {
    std::string key;
    int32_t value;
  };
  std::vector<std::list<Entry>> buckets_;
  std::list<Entry>::iterator cursor_{};
  int32_t bucketCount_ = 0;
};
