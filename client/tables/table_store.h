#pragma once
// Storage policies and field schemas of the record tables, on top of the readers of
// table_read.h. A table is a record type, a declared list of its keys (`FieldDesc`), the shape
// of its storage and, where it has one, a small rule run after each block (`post`). A whole
// table reads like this:
//
//   struct PotionRecord { std::uint16_t code; std::int32_t heal; std::int32_t range;
//                         std::uint8_t resist[9]; EffectBlock effect; };
//   const FieldDesc kPotionFields[] = {
//       TBL_INT(PotionRecord, code, "code", 0),     TBL_INT(PotionRecord, heal, "heal", 10),
//       TBL_RANGE(PotionRecord, range, "range", 0),
//       TBL_LIST(PotionRecord, resist, "resist", FieldKind::kKindValue),
//       TBL_EFFECT(PotionRecord, effect)};
//   struct PotionPost { void operator()(PotionRecord& r, BlockRef b, std::int32_t) const {
//       if (r.heal > 100) r.heal = 100; } };
//   IndexedPool<PotionRecord> g_potions;
//   TableShape shape{"potion"}; shape.capacity = 501; shape.requireIni = true;
//   g_potions.Load("DATA\\POTION.TXT", shape, kPotionFields, PotionPost{});
//   g_potions.Load("DATA\\POTION2.TXT", shape, kPotionFields, PotionPost{}, /*extension=*/true);
//   const PotionRecord* p = g_potions.Get(12);   // null when code 12 has no record
//
// Policies:
// - `CodeTable<R>`: records by code; capacity fixed or `[ini] max` + 1 (one record without an
//   `[ini]` block), bounded by a hard cap; code 0 and codes outside the capacity are skipped; a
//   later block with the same code overwrites; an extension file applies to the existing
//   table and adds nothing when there is none.
// - `DenseTable<R>`: records in file order up to a fixed capacity (sequence numbers).
// - `IndexedPool<R>`: records in file order plus an index from code to record.
// - `LevelList`: the values of one repeated key, read back by level with a default outside.
// - `GrowArray<R>`: records by id in an array that grows in steps up to a hard cap.
// - `ClassicPair<T>`: a normal and a "classic" copy; the path names which one a load fills,
//   the server mode which one lookups read.
// A file that cannot be read leaves a table as it was. Lookups return null for codes outside
// the table, for records no block filled and for tables never loaded (`IndexedPool::GetOrEmpty`
// answers an all-zero record for a code no block filled, for tables whose every code is a
// record). Main thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "client/tables/state.h"
#include "client/tables/table_read.h"

// ---- field schema ----------------------------------------------------------------------

enum class FieldKind : std::uint8_t {
  kInt,       // Tbl_ParseValue of the first value, stored in `width` bytes (truncated)
  kRange,     // Tbl_ParseRange
  kRangeLow,  // low half of Tbl_ParseRange
  kOrList,    // Tbl_ParseOrList
  kList,      // Tbl_SplitIntList of the first value into `count` values (209 beyond)
  kRepeated,  // one value per occurrence of the key, up to `count` (209 beyond)
  kText,      // fixed text of `count` bytes, cut on a character boundary, zero-filled
  kListExact, // Tbl_SplitIntListExact of the first value into `count` values (209 when fewer)
  kExactList, // the first value's list only when it holds exactly `count` values, else defaults
  kKindValue, // repeated "kind, value": value `kind` (1..count) goes to element kind - 1
  kStatusBytes, // repeated "status bit, value" into six bytes in the order of bits 2,16,32,4,1,8
  kEffect,    // the `function` and `function2` lines into an EffectBlock (effect_block.h)
};

struct FieldDesc {
  const char* key;
  FieldKind kind;
  std::uint32_t offset;  // in the record
  std::uint8_t width;    // bytes of one value: 1, 2 or 4
  std::uint32_t count;   // values (lists) or bytes (text); 1 otherwise
  std::int32_t def;      // default when the key is missing
};

#define TBL_FIELD(R, member, key, kind, def) \
  FieldDesc { key, kind, offsetof(R, member), sizeof(R::member), 1, def }
#define TBL_INT(R, member, key, def) TBL_FIELD(R, member, key, FieldKind::kInt, def)
#define TBL_RANGE(R, member, key, def) TBL_FIELD(R, member, key, FieldKind::kRange, def)
#define TBL_OR(R, member, key) TBL_FIELD(R, member, key, FieldKind::kOrList, 0)
#define TBL_LIST(R, member, key, kind)                                                     \
  FieldDesc {                                                                              \
    key, kind, offsetof(R, member), sizeof(R::member[0]),                                  \
        static_cast<std::uint32_t>(sizeof(R::member) / sizeof(R::member[0])), 0             \
  }
#define TBL_TEXT(R, member, key) \
  FieldDesc { key, FieldKind::kText, offsetof(R, member), 1, sizeof(R::member), 0 }
#define TBL_EFFECT(R, member) \
  FieldDesc { "function", FieldKind::kEffect, offsetof(R, member), 1, sizeof(R::member), 0 }

// Reads every field of the schema from the block into the record (recordSize bytes). Fields
// that do not fit the record are ignored.
void Tbl_ApplyFields(BlockRef block, std::span<const FieldDesc> fields, void* record, std::size_t recordSize);
// One line "key=value ..." of the record's fields, for dumps and tests.
std::string Tbl_FormatFields(std::span<const FieldDesc> fields, const void* record, std::size_t recordSize);

// ---- table shape -----------------------------------------------------------------------

// The largest table any file may ask for; larger `[ini] max` values are cut to it.
inline constexpr std::int32_t kTblMaxCapacity = 100000;

struct TableShape {
  const char* block;                  // block name of the records
  const char* codeKey = "code";       // key holding the record's code
  std::int32_t capacity = 0;          // codes 0..capacity-1 when fixed (fromIni false)
  bool fromIni = false;               // capacity = [ini] max + 1, one record without [ini]
  std::int32_t iniCap = 0;            // bound on the ini capacity (0: kTblMaxCapacity)
  bool requireIni = false;            // without an [ini] block the table is left as it was
                                      // (also for a fixed capacity)
  bool codeZeroValid = false;         // code 0 is a record (else skipped)
  std::int32_t codeDefault = 0;       // code of a block without the code key (negative: skipped)
};

// The capacity a shape asks for in the loaded text; 0 when it needs [ini] and has none.
std::int32_t Tbl_ShapeCapacity(const TableShape& shape);

struct NoPostRead {
  template <class R>
  void operator()(R&, BlockRef, std::int32_t) const {}
};

// ---- CodeTable -------------------------------------------------------------------------

template <class R>
class CodeTable {
  static_assert(std::is_trivially_copyable_v<R>);

 public:
  bool loaded() const { return loaded_; }
  std::int32_t capacity() const { return capacity_; }
  std::int32_t count() const {
    std::int32_t n = 0;
    for (bool p : present_) n += p ? 1 : 0;
    return n;
  }
  const R* Get(std::int32_t code) const {
    if (code < 0 || code >= static_cast<std::int32_t>(present_.size()) || !present_[static_cast<std::size_t>(code)])
      return nullptr;
    return &records_[static_cast<std::size_t>(code)];
  }
  R* Mutable(std::int32_t code) { return const_cast<R*>(static_cast<const CodeTable*>(this)->Get(code)); }
  // Puts a record under a code, loading an empty table first (fixtures, records made in code);
  // false for a code outside 0..kTblMaxCapacity-1.
  bool Put(std::int32_t code, const R& record) {
    if (code < 0 || code >= kTblMaxCapacity) return false;
    loaded_ = true;
    capacity_ = std::max(capacity_, code + 1);
    if (code >= static_cast<std::int32_t>(records_.size())) {
      records_.resize(static_cast<std::size_t>(code) + 1, R{});
      present_.resize(records_.size(), false);
    }
    records_[static_cast<std::size_t>(code)] = record;
    present_[static_cast<std::size_t>(code)] = true;
    return true;
  }
  void Clear() {
    records_.clear();
    present_.clear();
    capacity_ = 0;
    loaded_ = false;
  }

  // The loader walk. `extension`: apply to the existing table without rebuilding it. Returns
  // the number of blocks applied; -1 when the file could not be read (the table is kept).
  template <class Post = NoPostRead>
  std::int32_t Load(const char* path, const TableShape& shape, std::span<const FieldDesc> fields,
                    Post post = Post{}, bool extension = false) {
    DefTextScope text(path);
    return Apply(text, shape, fields, post, extension);
  }
  template <class Post = NoPostRead>
  std::int32_t Apply(const DefTextScope& text, const TableShape& shape, std::span<const FieldDesc> fields,
                     Post post = Post{}, bool extension = false) {
    if (!text.ok()) return -1;
    if (extension) {
      if (!loaded_) return 0;
    } else {
      const std::int32_t cap = Tbl_ShapeCapacity(shape);
      if (cap <= 0) return 0;
      // The storage follows the highest code the files use, not the capacity: a table sized
      // for tens of thousands of codes would otherwise cost its whole size at every boot.
      records_.clear();
      present_.clear();
      capacity_ = cap;
      loaded_ = true;
    }
    std::int32_t applied = 0;
    for (BlockRef block : text.Blocks(shape.block)) {
      const std::int32_t code = block.Int(shape.codeKey, shape.codeDefault);
      if ((code == 0 && !shape.codeZeroValid) || code < 0 || code >= capacity()) continue;
      if (code >= static_cast<std::int32_t>(records_.size())) {
        records_.resize(static_cast<std::size_t>(code) + 1, R{});
        present_.resize(records_.size(), false);
      }
      R& record = records_[static_cast<std::size_t>(code)];
      record = R{};
      Tbl_ApplyFields(block, fields, &record, sizeof(R));
      post(record, block, code);
      present_[static_cast<std::size_t>(code)] = true;
      ++applied;
    }
    return applied;
  }

 private:
  std::vector<R> records_;  // codes 0..highest filled
  std::vector<bool> present_;
  std::int32_t capacity_ = 0;
  bool loaded_ = false;
};

// ---- DenseTable ------------------------------------------------------------------------

template <class R>
class DenseTable {
  static_assert(std::is_trivially_copyable_v<R>);

 public:
  bool loaded() const { return loaded_; }
  std::int32_t count() const { return static_cast<std::int32_t>(records_.size()); }
  const R* At(std::int32_t index) const {
    return index < 0 || index >= count() ? nullptr : &records_[static_cast<std::size_t>(index)];
  }
  // Blocks in file order, at most `capacity`; the post rule may refuse a block (returns false),
  // which still uses up its sequence number when `skippedTakeNumber`.
  template <class Post = NoPostRead>
  std::int32_t Load(const char* path, const char* blockName, std::int32_t capacity, std::span<const FieldDesc> fields,
                    Post post = Post{}) {
    DefTextScope text(path);
    if (!text.ok()) return -1;
    records_.clear();
    loaded_ = true;
    const std::size_t cap = static_cast<std::size_t>(std::max(0, std::min(capacity, kTblMaxCapacity)));
    std::int32_t seq = 0;
    for (BlockRef block : text.Blocks(blockName)) {
      if (records_.size() >= cap) break;
      R record{};
      Tbl_ApplyFields(block, fields, &record, sizeof(R));
      post(record, block, seq++);
      records_.push_back(record);
    }
    return count();
  }

 private:
  std::vector<R> records_;
  bool loaded_ = false;
};

// ---- IndexedPool -----------------------------------------------------------------------

template <class R>
class IndexedPool {
  static_assert(std::is_trivially_copyable_v<R>);

 public:
  bool loaded() const { return loaded_; }
  std::int32_t count() const { return static_cast<std::int32_t>(records_.size()); }
  const R* Get(std::int32_t code) const {
    if (code < 0 || code >= static_cast<std::int32_t>(index_.size())) return nullptr;
    const std::int32_t at = index_[static_cast<std::size_t>(code)];
    return at < 0 ? nullptr : &records_[static_cast<std::size_t>(at)];
  }
  const R* At(std::int32_t position) const {
    return position < 0 || position >= count() ? nullptr : &records_[static_cast<std::size_t>(position)];
  }
  // Puts a record under a code of a loaded table (a later loader's own records); false for a
  // code outside the index.
  bool Put(std::int32_t code, const R& record) {
    if (code < 0 || code >= static_cast<std::int32_t>(index_.size())) return false;
    std::int32_t& at = index_[static_cast<std::size_t>(code)];
    if (at < 0) {
      at = count();
      records_.push_back(record);
    } else {
      records_[static_cast<std::size_t>(at)] = record;
    }
    return true;
  }
  R* Mutable(std::int32_t code) { return const_cast<R*>(static_cast<const IndexedPool*>(this)->Get(code)); }
  // For tables that are zero-filled arrays of every code of their index: the record of a code,
  // an all-zero record for a code no block filled; null outside the index or without a table.
  const R* GetOrEmpty(std::int32_t code) const {
    if (code < 0 || code >= static_cast<std::int32_t>(index_.size())) return nullptr;
    const R* r = Get(code);
    return r != nullptr ? r : &kEmpty;
  }
  // The same for writing: a code no block filled gets its zero record stored first.
  R* MutableOrEmpty(std::int32_t code) {
    if (code < 0 || code >= static_cast<std::int32_t>(index_.size())) return nullptr;
    std::int32_t& at = index_[static_cast<std::size_t>(code)];
    if (at < 0) {
      at = count();
      records_.push_back(R{});
    }
    return &records_[static_cast<std::size_t>(at)];
  }
  // An empty loaded table with an index of `indexSize` codes.
  void Reset(std::int32_t indexSize) {
    index_.assign(static_cast<std::size_t>(std::max(indexSize, 0)), -1);
    records_.clear();
    loaded_ = true;
  }
  void Clear() {
    index_.clear();
    records_.clear();
    loaded_ = false;
  }
  // Codes 0..indexSize-1 (code 0 too when codeZeroValid); a later block of a code overwrites
  // its record in place. `extension`: apply to the existing table (nothing without one). A
  // shape that needs [ini] and finds none leaves the table as it was (result 0). -1 when the
  // file cannot be read.
  template <class Post = NoPostRead>
  std::int32_t Load(const char* path, const TableShape& shape, std::span<const FieldDesc> fields, Post post = Post{},
                    bool extension = false) {
    DefTextScope text(path);
    return Apply(text, shape, fields, post, extension);
  }
  template <class Post = NoPostRead>
  std::int32_t Apply(const DefTextScope& text, const TableShape& shape, std::span<const FieldDesc> fields,
                     Post post = Post{}, bool extension = false) {
    if (!text.ok()) return -1;
    if (extension) {
      if (!loaded_) return 0;
    } else {
      const std::int32_t cap = Tbl_ShapeCapacity(shape);
      if (cap <= 0 && shape.requireIni) return 0;
      index_.assign(static_cast<std::size_t>(std::max(cap, 0)), -1);
      records_.clear();
      loaded_ = true;
    }
    for (BlockRef block : text.Blocks(shape.block)) {
      const std::int32_t code = block.Int(shape.codeKey, shape.codeDefault);
      if ((code == 0 && !shape.codeZeroValid) || code < 0 || code >= static_cast<std::int32_t>(index_.size()))
        continue;
      std::int32_t& at = index_[static_cast<std::size_t>(code)];
      if (at < 0) {
        at = count();
        records_.push_back(R{});
      }
      R& record = records_[static_cast<std::size_t>(at)];
      record = R{};
      Tbl_ApplyFields(block, fields, &record, sizeof(R));
      post(record, block, code);
    }
    return count();
  }

 private:
  static inline const R kEmpty{};
  std::vector<std::int32_t> index_;
  std::vector<R> records_;
  bool loaded_ = false;
};

// ---- LevelList -------------------------------------------------------------------------

class LevelList {
 public:
  // Values of every occurrence of `key` in the first block of `blockName` of the loaded text,
  // in order, at most `capacity` (209 for the rest).
  std::int32_t Read(const DefTextScope& text, const char* blockName, const char* key, std::int32_t capacity);
  std::int32_t count() const { return static_cast<std::int32_t>(values_.size()); }
  // The value of a level; `outside` for levels outside 0..count-1 or an unloaded list.
  std::int32_t Get(std::int32_t level, std::int32_t outside) const {
    return level < 0 || level >= count() ? outside : values_[static_cast<std::size_t>(level)];
  }

 private:
  std::vector<std::int32_t> values_;
};

// ---- GrowArray -------------------------------------------------------------------------

template <class R>
class GrowArray {
  static_assert(std::is_trivially_copyable_v<R>);

 public:
  GrowArray(std::int32_t initial, std::int32_t step, std::int32_t hardCap)
      : initial_(initial), step_(step), cap_(std::min(hardCap, kTblMaxCapacity)) {}
  std::int32_t size() const { return static_cast<std::int32_t>(records_.size()); }
  const R* Get(std::int32_t id) const {
    return id < 0 || id >= size() ? nullptr : &records_[static_cast<std::size_t>(id)];
  }
  void Reset() { records_.assign(static_cast<std::size_t>(std::max(initial_, 0)), R{}); }
  // The record of an id, growing to id + step when it lies beyond; null past the hard cap.
  R* Slot(std::int32_t id) {
    if (id < 0 || id >= cap_) return nullptr;
    if (id >= size()) records_.resize(static_cast<std::size_t>(std::min(cap_, id + std::max(step_, 1))), R{});
    return &records_[static_cast<std::size_t>(id)];
  }

 private:
  std::vector<R> records_;
  std::int32_t initial_, step_, cap_;
};

// ---- classic twins ---------------------------------------------------------------------

template <class T>
class ClassicPair {
 public:
  explicit ClassicPair(const char* classicName) : classicName_(classicName) {}
  // The copy a load of `path` fills: the classic one when the path holds the classic name
  // (case-sensitive substring), else the normal one.
  T& For(const char* path) {
    return path != nullptr && std::strstr(path, classicName_) != nullptr ? classic_ : normal_;
  }
  // The copy lookups read: the classic one in server mode 4 when it is loaded.
  const T& Current() const { return State_GetServerMode() == 4 && classic_.loaded() ? classic_ : normal_; }
  T& normal() { return normal_; }
  T& classic() { return classic_; }

 private:
  const char* classicName_;
  T normal_;
  T classic_;
};
