/*
 * Reads and writes ZIP-like archives, plain or with a packed directory and a masked end record,
 * and finds entries by name across the mounted ones. Pak_OpenArchive locates the end record, then
 * checks, parses and indexes the directory; opening an entry copies the indexed fields into a
 * record, from which reads decipher, inflate and copy. Added entries are appended over the old
 * directory, and Pak_CloseArchive writes a new one. A written entry must therefore be closed
 * before its archive, and before another is added to it. Slots, entries and the single search live
 * in gLayer.
 */
#include "engine/resource/pak.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/platform/format_keys.h"
#include "engine/platform/packed_block.h"
#include "engine/platform/platform.h"
#include "engine/platform/zeroed_pages.h"

// The on-disk structs are copied to and from the file byte for byte, with no swapping, so a
// big-endian build would misread their fields.
static_assert(std::endian::native == std::endian::little, "archive records are little-endian");

namespace {

// --- on-disk records -----------------------------------------------------------------------
#pragma pack(push, 1)
struct LocalHeader {
  std::uint32_t signature;
  std::uint16_t versionNeeded;
  std::uint16_t flags;
  std::uint16_t method;
  std::uint32_t dosTime;
  std::uint32_t crc;
  std::uint32_t packedSize;
  std::uint32_t unpackedSize;
  std::uint16_t nameLength;
  std::uint16_t extraLength;
};
// One directory record, followed in the file by the name and the extra bytes. In a plain archive
// offset points at the local header; in a scrambled one it points straight at the entry's data,
// which has no local header there.
struct CentralRecord {
  std::uint32_t signature;
  std::uint16_t versionMadeBy;
  std::uint16_t versionNeeded;
  std::uint16_t flags;
  std::uint16_t method;
  std::uint32_t dosTime;
  std::uint32_t crc;
  std::uint32_t packedSize;
  std::uint32_t unpackedSize;
  std::int16_t nameLength;
  std::uint16_t extraLength;
  std::uint16_t commentLength;
  std::uint16_t diskNumber;
  std::uint16_t internalAttributes;
  std::uint32_t externalAttributes;
  std::uint32_t offset;
};
struct EndRecord {
  std::uint32_t signature;
  std::uint16_t thisDisk;
  std::uint16_t directoryDisk;
  std::uint16_t entriesOnDisk;
  std::uint16_t totalEntries;
  std::uint32_t directorySize;
  std::uint32_t directoryOffset;
  std::uint16_t commentLength;
};
// Same 22 bytes as EndRecord, with 32-bit counts and sizes. Everything after the signature is
// masked in the file. FindEndRecord tests the first two masked bytes, the low half of
// packedDirectorySize, so these must not come out as zero.
struct ScrambledEndRecord {
  std::uint32_t signature;
  std::uint32_t packedDirectorySize;
  std::uint32_t entryCount;
  std::uint32_t unpackedDirectorySize;
  std::uint32_t directoryOffset;
  std::uint16_t zero;
};
struct Zip64EndRecord {
  std::uint32_t signature;
  std::uint64_t recordSize;
  std::uint16_t versionMadeBy;
  std::uint16_t versionNeeded;
  std::uint32_t thisDisk;
  std::uint32_t directoryDisk;
  std::uint64_t entriesOnDisk;
  std::uint64_t totalEntries;
  std::uint64_t directorySize;
  std::uint64_t directoryOffset;
};
struct Zip64Locator {
  std::uint32_t signature;
  std::uint32_t disk;
  std::uint64_t recordOffset;
  std::uint32_t disks;
};
#pragma pack(pop)
static_assert(sizeof(LocalHeader) == 30);
static_assert(offsetof(LocalHeader, crc) == 14 && offsetof(LocalHeader, nameLength) == 26);
static_assert(sizeof(CentralRecord) == 46);
static_assert(offsetof(CentralRecord, method) == 10 && offsetof(CentralRecord, nameLength) == 28);
static_assert(offsetof(CentralRecord, externalAttributes) == 38 && offsetof(CentralRecord, offset) == 42);
static_assert(sizeof(EndRecord) == 22);
static_assert(offsetof(EndRecord, directorySize) == 12 && offsetof(EndRecord, commentLength) == 20);
static_assert(sizeof(ScrambledEndRecord) == 22);
static_assert(offsetof(ScrambledEndRecord, directoryOffset) == 16);
static_assert(sizeof(Zip64EndRecord) == 56);
static_assert(sizeof(Zip64Locator) == 20);

// Packs four bytes in file order for a little-endian read: 'P', 'K', 3, 4 becomes 0x04034B50.
constexpr std::uint32_t Sig(char a, char b, int c, int d) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(d) << 24;
}
constexpr std::uint32_t kSigLocal = Sig('P', 'K', 3, 4);
constexpr std::uint32_t kSigCentral = Sig('P', 'K', 1, 2);
constexpr std::uint32_t kSigCentralBR = Sig('B', 'R', 1, 2);
constexpr std::uint32_t kSigEnd = Sig('P', 'K', 5, 6);
constexpr std::uint32_t kSigEndBR = Sig('B', 'R', 5, 6);
constexpr std::uint32_t kSigZip64End = Sig('P', 'K', 6, 6);
constexpr std::uint32_t kSigZip64Locator = Sig('P', 'K', 6, 7);

constexpr std::uint32_t kTransferSize = 32768;
constexpr std::uint32_t kEndSearchLimit = 65535;
constexpr std::uint32_t kFolderAttribute = 0x10;
// The folder bit 0x10 is clear in this value, so the parser keeps entries written with it as
// files.
constexpr std::uint32_t kWrittenAttributes = 0x81B60020u;
// Hard bounds on what an archive may make us allocate: its directory and a piecewise-read
// entry. Deflate cannot expand more than 1032:1, so a larger stated ratio is a lie.
constexpr std::uint64_t kMaxDirectoryBytes = 256u << 20;
// Applies to the cache made for piecewise reads of packed entries; a read of the whole entry fills
// the caller's buffer and needs no cache.
constexpr std::uint64_t kMaxEntryBytes = 256u << 20;
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Slot flag bits.
constexpr std::uint32_t kArchScrambled = 0x1;
constexpr std::uint32_t kArchRestore = 0x40000000u;
constexpr std::uint32_t kArchModified = 0x80000000u;

// Open-entry flag bits.
constexpr std::uint32_t kEntryReserved = 0x1000;
constexpr std::uint32_t kEntryRead = 0x40000000u;
constexpr std::uint32_t kEntryWrite = 0x80000000u;
// The stored data has passed its CRC, so later reads do not check the whole entry again.
constexpr std::uint32_t kEntryVerified = 0x20000000u;
constexpr std::uint32_t kEntryKeys = 0x1;
constexpr std::uint32_t kEntryEnciphered = 0x2;

// --- CRC-32 --------------------------------------------------------------------------------
struct CrcTables {
  // t[k][b] is the effect of byte b followed by k zero bytes, which lets Pak_Crc32 take four bytes
  // per step.
  std::uint32_t t[4][256];
  constexpr CrcTables() : t{} {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // Eight steps of the reflected CRC-32 polynomial. For i = 128 the first seven only shift it
      // down to 1, and the eighth leaves 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
      // Each table pushes one more zero byte through the one before it, so t[0] must be complete
      // first.
      for (int k = 1; k < 4; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};
constexpr CrcTables kCrc;

inline std::uint32_t CrcByte(std::uint32_t crc, std::uint8_t b) {
  return kCrc.t[0][(crc ^ b) & 0xFF] ^ (crc >> 8);
}

// --- the traditional PKWARE stream cipher ----------------------------------------------------
struct CipherKeys {
  // The starting values that the ZIP cipher fixes for everyone; Start then runs the password
  // through them.
  std::uint32_t k0 = 0x12345678u, k1 = 0x23456789u, k2 = 0x34567890u;
  // Mixes one plain byte into the keys. The order counts: k1 uses the new k0 and k2 uses the new
  // k1.
  void Update(std::uint8_t c) {
    k0 = CrcByte(k0, c);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = CrcByte(k2, static_cast<std::uint8_t>(k1 >> 24));
  }
  // The next mask byte, leaving the keys alone. Sixteen bits times sixteen bits fits in 32, so the
  // product does not wrap. With the initial k2 of 0x34567890, t is 0x7892 and the byte is 0xAB.
  std::uint8_t Stream() const {
    const std::uint32_t t = (k2 | 2) & 0xFFFF;
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
  }
  // Must run before each pass over an entry, because the key state depends on every byte since the
  // start of its cipher header.
  void Start(const char* password) {
    *this = CipherKeys{};
    for (const char* p = password; *p; ++p) Update(static_cast<std::uint8_t>(*p));
  }
  void Decipher(std::uint8_t* data, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
      data[i] ^= Stream();
      Update(data[i]);
    }
  }
  void Encipher(std::uint8_t* data, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t t = Stream();
      // The keys take the plain byte, so this comes before the mask is applied; the other order
      // would not agree with Decipher.
      Update(data[i]);
      data[i] ^= t;
    }
  }
};
// Bytes in front of an enciphered entry's data. They count in the packed size only: a stored entry
// of 100 bytes has a packed size of 112.
constexpr std::uint32_t kCipherHeader = 12;

// --- in-memory directory ---------------------------------------------------------------------
struct DirectoryItem {
  std::uint32_t crc;
  std::int32_t method;
  std::uint32_t packedSize;
  std::uint32_t unpackedSize;
  std::uint64_t dataPosition;  // absolute, archive start included
  std::uint32_t nameOffset;    // 0 = deleted
  std::uint32_t dosTime;
};

// The parsed directory and its name index. Items are appended and never erased: a removed one just
// loses its name offset, so the item numbers kept by open entries stay right. Pointers into names
// last only until the next AddItem, which may move the buffer.
struct ArchiveDirectory {
  std::vector<char> names = std::vector<char>(1, '\0');  // offset 0 reads as "no name"
  std::vector<DirectoryItem> items;
  std::vector<std::uint32_t> sorted;  // live items by name (or data position)
  std::vector<std::uint32_t> sortedNames;  // their name offsets: searches touch only these
  // Exact lookups: open addressing over the live items. A slot is one cache line holding
  // everything a lookup and an open need (the full hash, the item, the fields an open copies
  // and the name's first 31 bytes), so a hit on a name of up to 30 bytes costs that one line,
  // where a binary search takes seventeen misses at 100,000 names. The copied fields are safe
  // because every change to an item marks the directory dirty, which rebuilds the slots before
  // the next lookup.
  static constexpr std::size_t kHeadBytes = 31;
  // Six 4-byte fields, one of 8 bytes, the method byte and 31 name bytes fill the 64 exactly. A
  // method fits in one byte because only 0 and 8 occur.
  struct alignas(64) HashSlot {
    std::uint32_t hash;
    std::uint32_t nameOffset;  // 0 = empty slot
    std::uint32_t item;
    std::uint32_t crc;
    std::uint32_t packedSize;
    std::uint32_t unpackedSize;
    std::uint64_t dataPosition;
    std::uint8_t method;
    char head[kHeadBytes];  // the name's first bytes, zero-padded
  };
  static_assert(sizeof(HashSlot) == 64);
  // A large table (1 MB and more: a game's tens of thousands of names) sits on huge pages where
  // the system gives them: a lookup lands on a random slot of a table of megabytes, and on small
  // pages nearly every lookup also missed the address cache, a page walk that costs more than
  // the slot's own line (most on a virtual machine). A smaller one comes from the heap, whose
  // pages the start-up touches anyway: its building writes slots all over it, and a table of
  // its own took a fault for each of its pages (128 of them for 2,000 names), each a trip to
  // the host on a virtual machine.
  class SlotTable {
   public:
    void clear() {
      block_.Free();
      heap_.reset();
      slots_ = nullptr;
      n_ = 0;
    }
    // `n` empty slots (all bytes zero); false, and no slots, when the memory cannot be had.
    bool assign(std::size_t n) {
      clear();
      // The limit of 1 MB is 16384 slots of 64 bytes. SortDirectory asks for a power of two of at
      // least twice the names, so directories of more than 4096 names get pages of their own.
      if (n * sizeof(HashSlot) < kOwnPagesBytes) {
        // The empty parentheses zero the slots; without them nameOffset would hold leftovers and
        // free slots would look taken.
        heap_.reset(new (std::nothrow) HashSlot[n]());
        slots_ = heap_.get();
      } else {
        slots_ = block_.Allocate(n * sizeof(HashSlot)) ? static_cast<HashSlot*>(block_.data()) : nullptr;
      }
      n_ = slots_ != nullptr ? n : 0;
      return n_ != 0;
    }
    bool empty() const { return n_ == 0; }
    std::size_t size() const { return n_; }
    std::size_t bytes() const { return n_ * sizeof(HashSlot); }
    const HashSlot* data() const { return slots_; }
    HashSlot& operator[](std::size_t i) { return slots_[i]; }

   private:
    static constexpr std::size_t kOwnPagesBytes = std::size_t{1} << 20;
    plat::ZeroedPages block_;
    std::unique_ptr<HashSlot[]> heap_;
    HashSlot* slots_ = nullptr;
    std::size_t n_ = 0;
  };
  SlotTable hashSlots;
  bool dirty = true;                  // items added or removed since the index was built
  // What sorted is ordered by: 0 for name, 1 for data position, -1 before the first sort.
  int sortKey = -1;

  const char* Name(const DirectoryItem& item) const { return names.data() + item.nameOffset; }
  const char* NameAt(std::uint32_t sortedIndex) const { return names.data() + sortedNames[sortedIndex]; }
};

// The archive's file. Open entries share it, so an archive closed under an entry that is still
// being read (the music stream) keeps its file until the entry closes too.
struct ArchiveFile {
  PlatHandle handle = kPlatInvalidHandle;
  explicit ArchiveFile(PlatHandle h) : handle(h) {}
  ~ArchiveFile() {
    if (handle != kPlatInvalidHandle) Plat_CloseFile(handle);
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
};

// One mount slot. directory and file are set while it is used; positions are absolute in the file,
// whereas the offsets stored in the archive count from start.
struct PackArchive {
  bool used = false;
  std::uint32_t flags = 0;
  std::unique_ptr<ArchiveDirectory> directory;
  std::shared_ptr<ArchiveFile> file;
  bool writable = false;
  std::uint64_t start = 0;
  std::uint64_t directoryPosition = 0;
  std::uint32_t unpackedDirectorySize = 0;
  std::vector<std::uint8_t> rawDirectory;  // kept only when mounted for writing
  // Where the next added bytes go. It begins at the old directory, so the first added entry
  // overwrites that directory and the file is complete again only after Pak_CloseArchive.
  std::uint64_t appendPosition = 0;
  std::uint32_t entryCount = 0;
  char password[24] = {};
  std::string path;
};

// One open entry, for reading or for writing. A record is claimed by an atomic change of flags,
// filled in, then published by storing its read or write bit, so another thread does not take a
// half-filled record for an open one.
struct OpenEntry {
  std::atomic<std::uint32_t> flags{0};
  std::uint32_t unpackedSize = 0;
  std::uint32_t packedSize = 0;
  std::uint64_t dataPosition = 0;
  std::int32_t method = 0;
  std::uint32_t position = 0;
  std::uint32_t crc = 0;
  int slot = 0;
  std::uint32_t dosTime = 0;
  std::uint32_t item = 0;  // item number in the slot's directory
  std::shared_ptr<ArchiveFile> file;
  std::unique_ptr<std::uint8_t[]> cache;  // whole unpacked entry for piecewise reads
  // Reading an enciphered stored entry piecewise: keys and how far they have run.
  CipherKeys keys;
  // Unpacked bytes the keys have passed, the 12 header bytes not counted.
  std::uint32_t cipherPosition = 0;
  std::string password;
  // Writing.
  std::unique_ptr<z_stream> stream;
  std::unique_ptr<std::uint8_t[]> outBuffer;
  // Once set, further writes are refused and closing does not record the entry.
  bool writeFailed = false;
  std::uint32_t nameLength = 0;

  // Brings the record back to its free state except for flags, which ReleaseEntry clears
  // afterwards. The deflate state must be ended before its z_stream is destroyed, or zlib's memory
  // would leak.
  void Reset() {
    unpackedSize = packedSize = 0;
    dataPosition = 0;
    method = 0;
    position = 0;
    crc = 0;
    slot = 0;
    dosTime = 0;
    item = 0;
    file.reset();
    cache.reset();
    keys = CipherKeys{};
    cipherPosition = 0;
    password.clear();
    if (stream) deflateEnd(stream.get());
    stream.reset();
    outBuffer.reset();
    writeFailed = false;
    nameLength = 0;
  }
};

// The one search of the layer: starting another, whichever archive it is for, ends the one in
// progress.
struct SearchState {
  bool active = false;
  std::string pattern;       // upper-cased
  std::size_t prefixLength = 0;
  std::size_t dirLength = 0;  // characters up to and including the pattern's last "\"
  bool exact = false;
  int slot = 0;
  int onlySlot = -1;
  std::size_t next = 0;  // next sorted position to try in `slot`
};

struct Layer {
  bool initialised = false;
  PackArchive slots[kPakMaxArchives + 1];
  OpenEntry entries[kPakMaxOpenEntries];
  std::atomic<bool> verifyCrc{false};  // read by the sound thread too
  SearchState search;
  bool randomSeeded = false;
  // A bit for each slot whose archive is mounted: the lookups visit only these.
  std::uint32_t mounted = 0;
  static_assert(kPakMaxArchives < 32);
};

// At namespace scope, so a call reaches it without a first-use check.
Layer gLayer;
inline Layer& L() { return gLayer; }

void Initialise() { L().initialised = true; }

// --- small helpers ---------------------------------------------------------------------------
inline std::uint32_t ReadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// All n bytes or false; a short read counts as a failure. An empty read succeeds without asking
// the file.
bool ReadAt(const ArchiveFile& f, std::uint64_t pos, void* out, std::uint32_t n) {
  if (n == 0) return true;
  return Plat_ReadFileAt(f.handle, pos, out, n) == static_cast<std::int32_t>(n);
}

bool WriteAt(PlatHandle h, std::uint64_t pos, const void* data, std::uint32_t n) {
  // Plat_SeekFile takes a signed 32-bit position, so a write cannot begin at 2 GB or beyond.
  if (pos > 0x7FFFFFFFu) return false;
  if (Plat_SeekFile(h, static_cast<std::int32_t>(pos), 0) != pos) return false;
  return n == 0 || Plat_WriteFile(h, data, n) == static_cast<std::int32_t>(n);
}

// Copies and upper-cases a wanted name; false when it is too long to be any stored name.
bool UpperName(const char* name, char* out, bool normaliseSeparators) {
  const std::size_t n = std::strlen(name);
  if (n > static_cast<std::size_t>(kPakMaxNameLength)) return false;
  std::memcpy(out, name, n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint8_t>(out[i]);
    // The trail byte of a double-byte character can have the value of a letter or a slash, so both
    // bytes are stepped over unchanged.
    if (c > 0x80 && i + 1 < n) {
      ++i;  // a double-byte character: its trail byte is no letter
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 32);
    } else if (normaliseSeparators && c == '/') {
      out[i] = '\\';
    }
  }
  return true;
}

// A handle is the tag in the upper 16 bits and the slot number in the lower ones; it holds while
// that slot is mounted. slotOut is written only on success.
bool ValidArchive(std::int32_t handle, int* slotOut) {
  if (!L().initialised) return false;
  if (((static_cast<std::uint32_t>(handle) >> 16) & 0xFFFF) != static_cast<std::uint32_t>(kPakArchiveTag)) return false;
  const int slot = handle & 0xFFFF;
  if (slot < 1 || slot > kPakMaxArchives || !L().slots[slot].used) return false;
  *slotOut = slot;
  return true;
}

std::int32_t ArchiveHandle(int slot) { return (kPakArchiveTag << 16) | slot; }

// needFlag 0 takes an entry open either way. The acquire load pairs with the release store that
// published the entry, so its fields are seen filled in.
OpenEntry* EntryOf(std::int32_t handle, std::uint32_t needFlag) {
  if (!Pak_IsEntryHandle(handle) || !L().initialised) return nullptr;
  OpenEntry& e = L().entries[(handle & ~kPakEntryFlag) - kPakEntryBase];
  const std::uint32_t f = e.flags.load(std::memory_order_acquire);
  if ((f & (kEntryRead | kEntryWrite)) == 0) return nullptr;
  if (needFlag != 0 && (f & needFlag) == 0) return nullptr;
  return &e;
}

int ReserveEntry() {
  for (int i = 0; i < kPakMaxOpenEntries; ++i) {
    std::uint32_t expected = 0;
    if (L().entries[i].flags.compare_exchange_strong(expected, kEntryReserved)) return i;
  }
  return -1;
}

// The reset comes first: once flags are 0 another thread may claim the record.
void ReleaseEntry(OpenEntry& e) {
  e.Reset();
  e.flags.store(0, std::memory_order_release);
}

// --- directory ----------------------------------------------------------------------------
// A wanted or stored name, upper-cased, NUL-terminated and zero-padded to whole 8-byte words,
// with its length and hash.
struct NameKey {
  alignas(8) char text[kPakNameBuffer + 16];  // room for the padding word after a full last word
  std::size_t length = 0;
  std::uint32_t hash = 0;
};

inline std::uint64_t LoadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Hash of the padded words of a key: one multiply per 8 bytes, the length folded in last so a
// name can be hashed while it is read.
constexpr std::uint64_t kHashStart = 0x9E3779B97F4A7C15ull;
inline std::uint64_t HashWord(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}
inline std::uint32_t HashEnd(std::uint64_t h, std::size_t length) {
  h = (h ^ length) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<std::uint32_t>(h ^ (h >> 29));
}
// The text must be zero-padded to a whole word. A length of 9 takes two words, the second with one
// character and seven zeros; a length of 8 takes just one. WantedKey has to hash in exactly this
// way, or its keys would miss the slots.
std::uint32_t KeyHash(const char* text, std::size_t length) {
  std::uint64_t h = kHashStart;
  for (std::size_t i = 0; i < length; i += 8) h = HashWord(h, LoadWord(text + i));
  return HashEnd(h, length);
}

// The eight bytes of a wanted name from `p` on. A word that would cross into the next page is
// read byte by byte up to the terminator, so reading past the terminator never leaves the page
// it lies on; the bytes past it are the caller's to ignore.
// (A plain load of its own, not a memcpy, so that the sanitizers leave it alone too.)
using LooseWord [[gnu::may_alias, gnu::aligned(1)]] = std::uint64_t;
[[gnu::no_sanitize_address]] inline std::uint64_t LoadNameWord(const char* p) {
  // From offset 4090 of a page only six bytes remain, so that word goes through the loop below,
  // which builds the same little-endian value.
  if ((reinterpret_cast<std::uintptr_t>(p) & 4095) <= 4096 - 8) return *reinterpret_cast<const LooseWord*>(p);
  std::uint64_t w = 0;
  for (int i = 0; i < 8 && p[i] != '\0'; ++i) w |= std::uint64_t{static_cast<std::uint8_t>(p[i])} << (8 * i);
  return w;
}

// Copies `name` into the key and pads it; false when it is too long to be any stored name.
bool CopyKey(const char* name, NameKey* key) {
  const std::size_t n = std::strlen(name);
  if (n > static_cast<std::size_t>(kPakMaxNameLength)) return false;
  std::memcpy(key->text, name, n);
  std::memset(key->text + n, 0, 8);
  key->length = n;
  return true;
}

// The wanted name as the lookups compare it: letters upper-cased (the trail byte of a
// double-byte character left alone), separators as given. A name of plain ASCII is read,
// upper-cased and hashed eight bytes at a time in one pass; one with a byte of 0x80 or more
// goes byte by byte.
bool WantedKeyByBytes(const char* name, NameKey* key) {
  if (!CopyKey(name, key)) return false;
  const std::size_t n = key->length;
  for (std::size_t j = 0; j < n; ++j) {
    const auto c = static_cast<std::uint8_t>(key->text[j]);
    // The byte path must treat double-byte characters as Pak_NormaliseName does, or a name would
    // be stored one way and looked up another.
    if (c > 0x80 && j + 1 < n) {
      ++j;
    } else if (c >= 'a' && c <= 'z') {
      key->text[j] = static_cast<char>(c - 32);
    }
  }
  key->hash = KeyHash(key->text, n);
  return true;
}

// Per word: find the terminator, blank what lies behind it, upper-case, store and hash. The result
// equals CopyKey, upper-casing and KeyHash done one after the other; false means that no stored
// name can be this long.
[[gnu::always_inline]] inline bool WantedKey(const char* name, NameKey* key) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::uint64_t h = kHashStart;
  for (std::size_t i = 0;; i += 8) {
    if (i > static_cast<std::size_t>(kPakMaxNameLength)) return false;
    std::uint64_t w = LoadNameWord(name + i);
    // The lowest set bit marks the terminator exactly (borrows only run upwards from it).
    const std::uint64_t zeros = (w - kOnes) & ~w & kHigh;
    // For "ABC" the terminator is byte 3, its mark is bit 31, and 31 / 8 gives 3. No mark means
    // that all eight bytes belong to the name.
    const std::size_t used = zeros != 0 ? static_cast<std::size_t>(__builtin_ctzll(zeros)) / 8 : 8;
    // Clears what was read past the terminator: with 3 used bytes the mask is 0xFFFFFF. Zero used
    // bytes need their own case, as a shift by 64 is undefined.
    if (used < 8) w &= used == 0 ? 0 : ~0ull >> (64 - 8 * used);
    // With every byte below 0x80 the additions that follow cannot carry into the neighbouring
    // byte.
    if (w & kHigh) return WantedKeyByBytes(name, key);
    // Bytes 'a'..'z' get bit 7 of (b + 0x80 - 'a') without that of (b + 0x80 - 'z' - 1).
    const std::uint64_t geA = w + kOnes * (0x80 - 'a');
    const std::uint64_t gtZ = w + kOnes * (0x80 - 'z' - 1);
    // Bit 7 moved down by two is 0x20, the distance between the cases: 'a' is 0x61, gets its mark
    // and becomes 0x41. Other bytes lose nothing, so no borrow arises.
    const std::uint64_t upper = w - ((geA & ~gtZ & kHigh) >> 2);
    std::memcpy(key->text + i, &upper, 8);
    if (used == 8) {
      h = HashWord(h, upper);
      continue;
    }
    const std::size_t n = i + used;
    if (n > static_cast<std::size_t>(kPakMaxNameLength)) return false;
    // An empty last word is not hashed, in step with KeyHash, whose loop stops at the length.
    if (used != 0) h = HashWord(h, upper);
    std::memset(key->text + i + 8, 0, 8);  // keys are zero-padded a whole word past the terminator
    key->length = n;
    key->hash = HashEnd(h, n);
    return true;
  }
}

// Rebuilds everything derived from items: the order of the live ones, their name offsets and, for
// key 0, the hash table. Earlier positions in sorted and pointers to slots are void afterwards.
void SortDirectory(ArchiveDirectory& d, int key) {
  d.sortKey = key;
  d.sorted.clear();
  d.sorted.reserve(d.items.size());
  for (std::uint32_t i = 0; i < d.items.size(); ++i) {
    if (d.items[i].nameOffset != 0) d.sorted.push_back(i);
  }
  if (key == 1) {
    std::stable_sort(d.sorted.begin(), d.sorted.end(), [&d](std::uint32_t a, std::uint32_t b) {
      return d.items[a].dataPosition < d.items[b].dataPosition;
    });
  } else {
    // The sort is stable, so among equal names the one listed first in the directory comes first
    // and is the one the hash table gets.
    std::stable_sort(d.sorted.begin(), d.sorted.end(), [&d](std::uint32_t a, std::uint32_t b) {
      return std::strcmp(d.Name(d.items[a]), d.Name(d.items[b])) < 0;
    });
  }
  d.sortedNames.resize(d.sorted.size());
  for (std::size_t i = 0; i < d.sorted.size(); ++i) d.sortedNames[i] = d.items[d.sorted[i]].nameOffset;
  d.hashSlots.clear();
  if (key == 0 && !d.sorted.empty()) {
    // A power of two lets a mask replace the division, and at most half the slots are filled, so
    // each probe meets an empty one. Ten names need 20 slots and get 32.
    std::size_t size = 16;
    while (size < d.sorted.size() * 2) size <<= 1;
    // Without the memory for the index, lookups take the binary search.
    if (!d.hashSlots.assign(size)) {
      // Marked clean all the same, or each lookup would sort again and retry the allocation.
      d.dirty = false;
      return;
    }
    NameKey k;
    for (std::size_t i = 0; i < d.sorted.size(); ++i) {
      const char* name = d.NameAt(static_cast<std::uint32_t>(i));
      if (!CopyKey(name, &k)) continue;  // stored names are never that long
      const std::uint32_t h = KeyHash(k.text, k.length);
      std::size_t slot = h & (size - 1);
      bool duplicate = false;
      for (; d.hashSlots[slot].nameOffset != 0; slot = (slot + 1) & (size - 1)) {
        const ArchiveDirectory::HashSlot& o = d.hashSlots[slot];
        if (o.hash == h && std::strcmp(d.names.data() + o.nameOffset, name) == 0) {
          duplicate = true;  // the first in name order is the one found
          break;
        }
      }
      if (!duplicate) {
        ArchiveDirectory::HashSlot& o = d.hashSlots[slot];
        const DirectoryItem& it = d.items[d.sorted[i]];
        o = {h, d.sortedNames[i], d.sorted[i], it.crc, it.packedSize, it.unpackedSize, it.dataPosition,
             static_cast<std::uint8_t>(it.method), {}};
        // Up to 30 characters the terminator is copied too; longer names fill the head and are
        // finished by comparing in names. The rest of the slot is already zero.
        std::memcpy(o.head, k.text, std::min(k.length + 1, ArchiveDirectory::kHeadBytes));
      }
    }
  }
  d.dirty = false;
}

// Lookups need the name order; a directory changed by the write side is re-sorted on demand.
void EnsureSortedByName(ArchiveDirectory& d) {
  // Adding, finishing or removing entries only sets dirty, so many changes in a row cost one sort
  // at the next lookup.
  if (d.dirty || d.sortKey != 0) SortDirectory(d, 0);
}

// Appends a copy of the name and an item pointing to it, without looking for an equal name. The
// new item cannot be found until the next sort, which the dirty flag asks for.
bool AddItem(ArchiveDirectory& d, const char* name, std::size_t nameLength, const DirectoryItem& proto,
             std::uint32_t* itemOut) {
  if (nameLength == 0 || nameLength > static_cast<std::size_t>(kPakMaxNameLength)) return false;
  const std::size_t offset = d.names.size();
  if (offset + nameLength + 1 > 0x7FFFFFFFu) return false;
  d.names.insert(d.names.end(), name, name + nameLength);
  d.names.push_back('\0');
  Pak_NormaliseName(d.names.data() + offset);
  DirectoryItem item = proto;
  item.nameOffset = static_cast<std::uint32_t>(offset);
  d.items.push_back(item);
  d.dirty = true;
  if (itemOut) *itemOut = static_cast<std::uint32_t>(d.items.size() - 1);
  return true;
}

// Whether a slot's name is the key's. Both are zero-padded past their terminator, so whole
// words compare (the last of the head's words overlaps the one before it); only a name longer
// than the head reads its tail from the name bytes.
bool SlotHoldsKey(const ArchiveDirectory& d, const ArchiveDirectory::HashSlot& o, const NameKey& key) {
  constexpr std::size_t kHead = ArchiveDirectory::kHeadBytes;
  static_assert(kHead > 24 && kHead < 32);
  const std::size_t n = key.length;
  // Counts enough words to take in the terminator: 7 characters need one word, 8 need a second
  // that is all zeros, so a longer name with the same start does not pass.
  const std::size_t words = n < 24 ? n / 8 + 1 : 3;
  for (std::size_t i = 0; i < words; ++i)
    if (LoadWord(o.head + 8 * i) != LoadWord(key.text + 8 * i)) return false;
  if (n < 24) return true;
  // Compares bytes 23 to 30, overlapping the third word by one byte so as not to read past the
  // 31-byte head.
  if (LoadWord(o.head + kHead - 8) != LoadWord(key.text + kHead - 8)) return false;
  if (n < kHead) return true;
  return std::strcmp(d.names.data() + o.nameOffset + kHead, key.text + kHead) == 0;
}

// What an exact lookup finds: the item, its name and the fields an open copies.
struct FoundItem {
  std::uint32_t item = 0;
  std::uint32_t nameOffset = 0;
  std::uint32_t crc = 0;
  std::uint32_t packedSize = 0;
  std::uint32_t unpackedSize = 0;
  std::uint64_t dataPosition = 0;
  std::int32_t method = 0;
};

// Whether an item is named exactly as the key; `found` gets it.
[[gnu::always_inline]] inline bool FindInDirectory(ArchiveDirectory& d, const NameKey& key, FoundItem* found) {
  EnsureSortedByName(d);
  if (!d.hashSlots.empty()) {
    const std::size_t mask = d.hashSlots.size() - 1;
    const ArchiveDirectory::HashSlot* slots = d.hashSlots.data();
    for (std::size_t slot = key.hash & mask; slots[slot].nameOffset != 0; slot = (slot + 1) & mask) {
      const ArchiveDirectory::HashSlot& o = slots[slot];
      if (o.hash != key.hash || !SlotHoldsKey(d, o, key)) continue;
      *found = {o.item, o.nameOffset, o.crc, o.packedSize, o.unpackedSize, o.dataPosition, o.method};
      return true;
    }
    return false;
  }
  // Taken when there is no hash table, because the directory is empty or its memory could not be
  // had.
  std::size_t lo = 0, hi = d.sorted.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = std::strcmp(d.NameAt(static_cast<std::uint32_t>(mid)), key.text);
    if (c == 0) {
      const DirectoryItem& it = d.items[d.sorted[mid]];
      *found = {d.sorted[mid], it.nameOffset, it.crc, it.packedSize, it.unpackedSize, it.dataPosition, it.method};
      return true;
    }
    if (c < 0) lo = mid + 1; else hi = mid;
  }
  return false;
}

// Lookup across the mounted archives, the one mounted last first.
[[gnu::always_inline]] inline bool FindName(const char* name, int onlySlot, int* slotOut, FoundItem* found) {
  NameKey key;
  if (name == nullptr || !WantedKey(name, &key)) return false;
  Layer& l = L();
  std::uint32_t mounted = l.mounted;
  if (onlySlot >= 0) mounted &= onlySlot <= kPakMaxArchives ? 1u << onlySlot : 0u;
  while (mounted != 0) {
    // The highest set bit first: with slots 1 and 3 mounted the mask is 0b1010 and slot 3 is tried
    // before slot 1.
    const int slot = 31 - __builtin_clz(mounted);
    mounted &= ~(1u << slot);
    PackArchive& a = l.slots[slot];
    if (!a.directory) continue;
    if (FindInDirectory(*a.directory, key, found)) {
      *slotOut = slot;
      return true;
    }
  }
  return false;
}

// Walks the records of a plain directory image, adding items. False for an invalid directory.
bool ParseDirectory(PackArchive& a, const std::uint8_t* raw, std::size_t size, bool scrambled,
                    std::uint64_t archiveLength) {
  ArchiveDirectory& d = *a.directory;
  // The stated count is not taken at its word: the reservation stops at what the directory's size
  // could hold, at 46 bytes a record.
  d.items.reserve(std::min<std::size_t>(a.entryCount, size / sizeof(CentralRecord)));
  std::size_t at = 0;
  while (at < size) {
    if (size - at < sizeof(CentralRecord)) return false;
    CentralRecord r;
    std::memcpy(&r, raw + at, sizeof r);
    if (r.signature != kSigCentral && r.signature != kSigCentralBR) return false;
    if (r.method != 0 && r.method != 8) return false;
    if (r.nameLength < 1 || r.nameLength > kPakMaxNameLength) return false;
    if (r.commentLength != 0) return false;
    const std::size_t length = sizeof r + static_cast<std::size_t>(r.nameLength) + r.extraLength;
    if (length > size - at) return false;
    const char* name = reinterpret_cast<const char*>(raw + at + sizeof r);
    at += length;
    // Folders get no item, though their records stay in the raw bytes; Pak_RebuildArchive has to
    // skip them in the same way.
    if (r.externalAttributes & kFolderAttribute) continue;

    // A plain offset leads to the local header, so the data follows 30 bytes and the name later:
    // offset 0 with a name of 8 gives 38. The 64-bit sums cannot wrap.
    const std::uint64_t relative = scrambled ? std::uint64_t{r.offset}
                                             : std::uint64_t{r.offset} + sizeof(LocalHeader) +
                                                   static_cast<std::uint64_t>(r.nameLength);
    // Entry data must lie inside the archive and its sizes must be possible.
    if (relative + r.packedSize > archiveLength) return false;
    if (r.method == 0) {
      // Bit 0 of the flags marks an enciphered entry, whose packed size includes the 12 header
      // bytes.
      const std::uint64_t expected = std::uint64_t{r.unpackedSize} + ((r.flags & 1) ? kCipherHeader : 0);
      if (r.packedSize != expected) return false;
    } else if (std::uint64_t{r.unpackedSize} > std::uint64_t{r.packedSize} * kMaxDeflateRatio) {
      return false;
    }
    // Names are kept NUL-terminated, so one with a NUL inside would be cut short and found under
    // another name.
    if (std::memchr(name, '\0', static_cast<std::size_t>(r.nameLength)) != nullptr) return false;
    DirectoryItem item{};
    item.crc = r.crc;
    item.method = r.method;
    item.packedSize = r.packedSize;
    item.unpackedSize = r.unpackedSize;
    item.dosTime = r.dosTime;
    item.dataPosition = a.start + relative;
    if (!AddItem(d, name, static_cast<std::size_t>(r.nameLength), item, nullptr)) return false;
  }
  return true;
}

// UTC packed as ZIP stores it: the year counts from 1980 and seconds go in steps of two. A time of
// 03:04:06 gives 3 << 11 | 4 << 5 | 3, which is 0x1883 in the low half.
std::uint32_t DosTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  if (tm.tm_year < 80) return (1u << 21) | (1u << 16);  // 1980-01-01
  const std::uint32_t date = static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const std::uint32_t time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

// --- mounting -----------------------------------------------------------------------------
struct EndInfo {
  bool scrambled = false;
  std::uint64_t position = 0;  // of the end record, relative to the archive start
  std::uint32_t directorySize = 0;  // plain: bytes; scrambled: packed bytes
  std::uint32_t unpackedSize = 0;
  std::uint32_t directoryOffset = 0;
  std::uint32_t entryCount = 0;
};

// Reads the tail and walks it backwards, so the last signature in the file decides; if the record
// there is not acceptable the archive is refused rather than an earlier one tried.
bool FindEndRecord(const ArchiveFile& f, std::uint64_t start, std::uint64_t length, EndInfo* info) {
  if (length < 5) return false;
  const std::uint64_t window = std::min<std::uint64_t>(length, kEndSearchLimit);
  const std::uint64_t base = length - window;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(window));
  if (!ReadAt(f, start + base, tail.data(), static_cast<std::uint32_t>(window))) return false;
  // From the end towards the start; a record needs all of its 22 bytes.
  if (window < sizeof(EndRecord)) return false;
  for (std::size_t i = static_cast<std::size_t>(window - sizeof(EndRecord)) + 1; i-- > 0;) {
    const std::uint32_t sig = ReadU32(&tail[i]);
    if (sig != kSigEnd && sig != kSigEndBR) continue;
    std::uint8_t rec[sizeof(EndRecord)];
    std::memcpy(rec, &tail[i], sizeof rec);
    info->position = base + i;
    // Bytes 4 and 5 are the disk number in a plain record and have to be zero there; when they are
    // not, the record is the scrambled kind.
    if (sig == kSigEndBR && (rec[4] | rec[5]) != 0) {
      Pak_ScrambleEndRecord(rec);
      ScrambledEndRecord s;
      std::memcpy(&s, rec, sizeof s);
      info->scrambled = true;
      info->directorySize = s.packedDirectorySize;
      info->unpackedSize = s.unpackedDirectorySize;
      info->directoryOffset = s.directoryOffset;
      info->entryCount = s.entryCount;
      return true;
    }
    EndRecord e;
    std::memcpy(&e, rec, sizeof e);
    if (e.thisDisk != 0 || e.directoryDisk != 0 || e.entriesOnDisk != e.totalEntries) return false;
    info->scrambled = false;
    info->directorySize = e.directorySize;
    info->unpackedSize = e.directorySize;
    info->directoryOffset = e.directoryOffset;
    info->entryCount = e.totalEntries;
    return true;
  }
  return false;
}

// Loads the directory image and parses it. The slot's file, start, directoryPosition, entryCount
// and writable must be set before. archiveLength is where the end record stands, which no entry's
// data may pass.
bool ReadDirectory(PackArchive& a, const EndInfo& end, std::uint64_t archiveLength) {
  a.directory = std::make_unique<ArchiveDirectory>();
  if (end.unpackedSize == 0) {
    a.rawDirectory.clear();
    return true;  // an empty archive
  }
  // Sizes are checked against the file before anything is allocated for them.
  if (end.unpackedSize > kMaxDirectoryBytes) return false;
  if (!end.scrambled) {
    if (std::uint64_t{end.directoryOffset} + end.directorySize > end.position) return false;
  } else {
    if (end.directorySize == 0 || std::uint64_t{end.directoryOffset} + 4 + end.directorySize > end.position)
      return false;
    if (std::uint64_t{end.unpackedSize} > std::uint64_t{end.directorySize} * kMaxDeflateRatio) return false;
  }
  std::vector<std::uint8_t> raw(end.unpackedSize);
  if (!end.scrambled) {
    if (!ReadAt(*a.file, a.directoryPosition, raw.data(), end.directorySize)) return false;
  } else {
    std::uint8_t tag[4];
    if (!ReadAt(*a.file, a.directoryPosition, tag, 4) || ReadU32(tag) != kSigEndBR) return false;
    std::vector<std::uint8_t> packed(end.directorySize);
    if (!ReadAt(*a.file, a.directoryPosition + 4, packed.data(), end.directorySize)) return false;
    if (Data_Unpack(raw.data(), packed.data(), end.directorySize, end.unpackedSize) != end.unpackedSize)
      return false;
  }
  if (!ParseDirectory(a, raw.data(), raw.size(), end.scrambled, archiveLength)) return false;
  if (a.writable) a.rawDirectory = std::move(raw);
  return true;
}

// --- reading ------------------------------------------------------------------------------
thread_local std::uint8_t tTransfer[kTransferSize];

// Runs fresh keys over the 12 header bytes so that they stand ready for the first data byte. The
// deciphered header itself is not looked at.
bool StartCipher(OpenEntry& e, std::uint64_t* readPos) {
  std::uint8_t header[kCipherHeader];
  if (!ReadAt(*e.file, e.dataPosition, header, kCipherHeader)) return false;
  e.keys.Start(e.password.c_str());
  e.keys.Decipher(header, kCipherHeader);
  *readPos = e.dataPosition + kCipherHeader;
  e.cipherPosition = 0;
  return true;
}

std::uint32_t InflateStream(OpenEntry& e, std::uint8_t* out, std::uint32_t outSize);

// One whole-buffer decompressor per thread, made on first use (the sound thread only copies
// from buffers the main thread inflated, so in practice there is one).
struct WholeInflater {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  ~WholeInflater() {
    if (d != nullptr) libdeflate_free_decompressor(d);
  }
};

// Packed entries up to this size are read whole and inflated in one call, which is well over
// twice zlib's speed; larger ones stream through zlib in transfer-buffer chunks.
constexpr std::uint32_t kWholeInflateMaxPacked = 64u << 20;

// The whole entry in one call, when its packed stream ends within its packed bytes and its
// unpacked bytes fit `outSize`. False sends the caller to the streaming inflater, which then
// gives exactly what it always gave (a stream longer than the output is cut to the output,
// damaged data fails): this path only takes the streams on which both agree.
bool InflateWhole(OpenEntry& e, std::uint8_t* out, std::uint32_t outSize, std::uint32_t* produced) {
  std::uint64_t readPos = e.dataPosition;
  std::uint32_t packed = e.packedSize;
  const bool enciphered = !e.password.empty();
  if (packed > kWholeInflateMaxPacked) return false;
  if (enciphered) {
    if (packed < kCipherHeader || !StartCipher(e, &readPos)) return false;
    packed -= kCipherHeader;
  }
  thread_local WholeInflater inflater;
  if (inflater.d == nullptr) return false;
  std::unique_ptr<std::uint8_t[]> in(new (std::nothrow) std::uint8_t[packed ? packed : 1]);
  if (!in || !ReadAt(*e.file, readPos, in.get(), packed)) return false;
  if (enciphered) e.keys.Decipher(in.get(), packed);
  std::size_t outBytes = 0;
  // Passing outBytes makes a stream shorter than the output a success; one that needs more room
  // than outSize is an error here.
  const libdeflate_result rc =
      libdeflate_deflate_decompress_ex(inflater.d, in.get(), packed, out, outSize, nullptr, &outBytes);
  if (rc != LIBDEFLATE_SUCCESS) return false;
  *produced = static_cast<std::uint32_t>(outBytes);
  return true;
}

// Inflates the entry from its start into `out`; the bytes produced, 0 on failure.
std::uint32_t InflateEntry(OpenEntry& e, std::uint8_t* out, std::uint32_t outSize) {
  std::uint32_t whole = 0;
  if (InflateWhole(e, out, outSize, &whole)) {
    // A CRC mismatch ends here without a second try; streaming would inflate the same bytes again.
    if (L().verifyCrc && Pak_Crc32(0, out, whole) != e.crc) return 0;
    return whole;
  }
  // Starts over from the first packed byte with fresh keys and overwrites whatever the attempt
  // above left in out.
  return InflateStream(e, out, outSize);
}

// The same through zlib, a transfer buffer at a time.
std::uint32_t InflateStream(OpenEntry& e, std::uint8_t* out, std::uint32_t outSize) {
  std::uint64_t readPos = e.dataPosition;
  std::uint32_t remaining = e.packedSize;
  const bool enciphered = !e.password.empty();
  if (enciphered) {
    if (remaining < kCipherHeader || !StartCipher(e, &readPos)) return 0;
    remaining -= kCipherHeader;
  }
  z_stream zs{};
  // Negative window bits mean raw deflate: ZIP entries carry no zlib header or checksum.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return 0;
  zs.next_out = out;
  zs.avail_out = outSize;
  bool ok = true;
  while (zs.avail_out > 0) {
    if (zs.avail_in == 0) {
      // The packed bytes ran out before the stream ended: the entry is cut short.
      if (remaining == 0) { ok = false; break; }
      const std::uint32_t n = std::min(remaining, kTransferSize);
      if (!ReadAt(*e.file, readPos, tTransfer, n)) { ok = false; break; }
      if (enciphered) e.keys.Decipher(tTransfer, n);
      readPos += n;
      remaining -= n;
      zs.next_in = tTransfer;
      zs.avail_in = n;
    }
    const int rc = inflate(&zs, Z_SYNC_FLUSH);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) { ok = false; break; }
  }
  const std::uint32_t produced = static_cast<std::uint32_t>(zs.total_out);
  inflateEnd(&zs);
  if (!ok) return 0;
  if (L().verifyCrc && Pak_Crc32(0, out, produced) != e.crc) return 0;
  return produced;
}

// Reads stored bytes at the entry position into `out`.
bool ReadStored(OpenEntry& e, std::uint8_t* out, std::uint32_t count) {
  // count must fit between position and the end of the entry, which Pak_ReadEntry sees to; it also
  // advances position.
  if (e.password.empty()) return ReadAt(*e.file, e.dataPosition + e.position, out, count);
  // Enciphered: the keys run sequentially; catch up from where they stand (or from the start).
  if ((e.flags.load() & kEntryKeys) == 0 || e.position < e.cipherPosition) {
    // Reached on the first read or after a seek backwards: the cipher cannot run in reverse, so it
    // starts again from the header.
    std::uint64_t ignored;
    if (!StartCipher(e, &ignored)) return false;
    e.flags.fetch_or(kEntryKeys);
  }
  // Deciphers and discards the bytes in between. From 0 to 40000 that is one step of 32768 and one
  // of 7232.
  while (e.cipherPosition < e.position) {
    const std::uint32_t n = std::min(e.position - e.cipherPosition, kTransferSize);
    if (!ReadAt(*e.file, e.dataPosition + kCipherHeader + e.cipherPosition, tTransfer, n)) return false;
    e.keys.Decipher(tTransfer, n);
    e.cipherPosition += n;
  }
  if (!ReadAt(*e.file, e.dataPosition + kCipherHeader + e.position, out, count)) return false;
  e.keys.Decipher(out, count);
  e.cipherPosition += count;
  return true;
}

bool VerifyStored(OpenEntry& e) {
  // Has its own keys, so e.keys and cipherPosition still describe the reader's place afterwards.
  std::uint32_t crc = 0;
  CipherKeys keys;
  std::uint64_t pos = e.dataPosition;
  const bool enciphered = !e.password.empty();
  if (enciphered) {
    std::uint8_t header[kCipherHeader];
    if (!ReadAt(*e.file, pos, header, kCipherHeader)) return false;
    keys.Start(e.password.c_str());
    keys.Decipher(header, kCipherHeader);
    pos += kCipherHeader;
  }
  for (std::uint32_t done = 0; done < e.unpackedSize;) {
    const std::uint32_t n = std::min(e.unpackedSize - done, kTransferSize);
    if (!ReadAt(*e.file, pos + done, tTransfer, n)) return false;
    if (enciphered) keys.Decipher(tTransfer, n);
    crc = Pak_Crc32(crc, tTransfer, n);
    done += n;
  }
  return crc == e.crc;
}

std::int32_t OpenEntryIn(const char* name, std::int32_t mode, int onlySlot) {
  if (mode != 0 || !L().initialised) return -1;
  int slot;
  FoundItem item;
  if (!FindName(name, onlySlot, &slot, &item)) return -1;
  const int rec = ReserveEntry();
  if (rec < 0) return -1;
  OpenEntry& e = L().entries[rec];
  PackArchive& a = L().slots[slot];
  // A free entry is always in its reset state: every release resets it. (Its time is only
  // written, by an entry being written.)
  e.unpackedSize = item.unpackedSize;
  e.packedSize = item.packedSize;
  e.dataPosition = item.dataPosition;
  e.method = item.method;
  e.crc = item.crc;
  e.slot = slot;
  e.item = item.item;
  // Shares the file, so the entry can outlive the closing of its archive.
  e.file = a.file;
  // Copied at this point: a password set later affects entries opened after that, not this one.
  if (a.password[0] != '\0') e.password = a.password;
  e.flags.store(kEntryRead | (e.password.empty() ? 0 : kEntryEnciphered), std::memory_order_release);
  return (kPakEntryBase + rec) | kPakEntryFlag;
}

// --- searching ----------------------------------------------------------------------------
bool HasPrefix(const char* name, const std::string& prefix, std::size_t n) {
  return std::strncmp(name, prefix.c_str(), n) == 0;
}

// The next match in the search, or false at its end.
bool SearchNext(char* outName) {
  // Resumes where the last call stopped: slots from the highest down, and within a slot the names
  // in order. A name present in two archives is reported for each. outName must hold the longest
  // stored name.
  SearchState& s = L().search;
  if (!s.active) return false;
  while (s.slot >= 1) {
    PackArchive& a = L().slots[s.slot];
    if ((s.onlySlot < 0 || s.onlySlot == s.slot) && a.used && a.directory) {
      ArchiveDirectory& d = *a.directory;
      EnsureSortedByName(d);
      const char* found = nullptr;
      if (s.exact) {
        if (s.next == 0) {
          NameKey key;
          FoundItem item;
          if (WantedKey(s.pattern.c_str(), &key) && FindInDirectory(d, key, &item)) found = d.names.data() + item.nameOffset;
          s.next = 1;
        }
      } else {
        if (s.next == static_cast<std::size_t>(-1)) {
          // First candidate: the first name with the prefix.
          const std::string& prefix = s.pattern;
          const std::size_t n = s.prefixLength;
          auto it = std::lower_bound(d.sortedNames.begin(), d.sortedNames.end(), 0u,
                                     [&](std::uint32_t nameOffset, std::uint32_t) {
                                       return std::strncmp(d.names.data() + nameOffset, prefix.c_str(), n) < 0;
                                     });
          s.next = static_cast<std::size_t>(it - d.sortedNames.begin());
        }
        while (s.next < d.sorted.size()) {
          const char* name = d.NameAt(static_cast<std::uint32_t>(s.next));
          // In name order the names with a common prefix stand together, so the first without it
          // ends this slot.
          if (!HasPrefix(name, s.pattern, s.prefixLength)) { s.next = d.sorted.size(); break; }
          // Advanced before the match is tested, so the next call goes on behind a name that was
          // returned.
          ++s.next;
          if (Pak_MatchPattern(s.pattern.c_str(), name)) { found = name; break; }
        }
      }
      if (found) {
        const std::size_t len = std::strlen(found);
        const std::size_t skip = std::min(len, s.dirLength);
        // The directory part of the pattern is cut off: SHAPE\MENU\*.SHP has a dirLength of 11, so
        // SHAPE\MENU\X.SHP comes out as X.SHP. The extra byte is the terminator.
        std::memcpy(outName, found + skip, len - skip + 1);
        return true;
      }
    }
    --s.slot;
    s.next = s.exact ? 0 : static_cast<std::size_t>(-1);
  }
  s.active = false;
  return false;
}

std::int32_t FindFirstIn(int onlySlot, const char* pattern, std::uint32_t mask, char* outName) {
  SearchState& s = L().search;
  s.active = false;
  if (pattern == nullptr || outName == nullptr || (mask & kFolderAttribute) != 0 || !L().initialised)
    return -1;
  char upper[kPakNameBuffer];
  if (!UpperName(pattern, upper, false)) return -1;
  s.pattern = upper;
  const std::size_t star = s.pattern.find('*');
  s.exact = star == std::string::npos;
  // Candidates share the text before the first wildcard ("?" included: it matches any one
  // character, so it cannot be part of a literal prefix).
  s.prefixLength = std::min(star, s.pattern.find('?'));
  if (s.prefixLength == std::string::npos) s.prefixLength = s.pattern.size();
  const std::size_t slash = s.pattern.rfind('\\');
  s.dirLength = slash == std::string::npos ? 0 : slash + 1;
  s.onlySlot = onlySlot;
  s.slot = kPakMaxArchives;
  s.next = s.exact ? 0 : static_cast<std::size_t>(-1);
  s.active = true;
  return SearchNext(outName) ? 1 : -1;
}

// --- writing ------------------------------------------------------------------------------
bool FlushDeflate(OpenEntry& e, PackArchive& a, std::uint32_t bytes) {
  // Sends the first bytes of outBuffer to the file, enciphering them in place when there is a
  // password. Stored enciphered data comes this way too. Sizes move on only after the write has
  // succeeded.
  if (bytes == 0) return true;
  if (!e.password.empty()) e.keys.Encipher(e.outBuffer.get(), bytes);
  if (!WriteAt(a.file->handle, a.appendPosition, e.outBuffer.get(), bytes)) return false;
  a.appendPosition += bytes;
  e.packedSize += bytes;
  return true;
}

bool WriteDirectory(PackArchive& a) {
  // Rebuilds the directory from the live items and puts it behind the last entry. Folder records
  // and extra fields read at mounting have no item to come from and are not carried over.
  ArchiveDirectory& d = *a.directory;
  EnsureSortedByName(d);
  const bool scrambled = (a.flags & kArchScrambled) != 0;
  const PlatHandle h = a.file->handle;
  if (a.appendPosition > 0xFFFFFFFFu) return false;
  // Cuts off what remains of the old directory, so that no old end record can be found behind the
  // new one.
  if (Plat_TruncateFile(h, static_cast<std::uint32_t>(a.appendPosition)) != 0) return false;

  std::vector<std::uint8_t> records;
  for (std::uint32_t idx : d.sorted) {
    const DirectoryItem& it = d.items[idx];
    const char* name = d.Name(it);
    const std::size_t nameLength = std::strlen(name);
    CentralRecord r{};
    r.signature = scrambled ? kSigCentralBR : kSigCentral;
    r.versionMadeBy = 20;
    r.versionNeeded = 20;
    r.flags = a.password[0] ? 1 : 0;
    r.method = static_cast<std::uint16_t>(it.method);
    r.dosTime = it.dosTime;
    r.crc = it.crc;
    r.packedSize = it.packedSize;
    r.unpackedSize = it.unpackedSize;
    r.nameLength = static_cast<std::int16_t>(nameLength);
    r.externalAttributes = kWrittenAttributes;
    const std::uint64_t rel = it.dataPosition - a.start;
    // The reverse of the parser's sum: data at 38 with a name of 8 goes back to offset 0 in a
    // plain archive.
    r.offset = static_cast<std::uint32_t>(scrambled ? rel : rel - sizeof(LocalHeader) - nameLength);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    records.insert(records.end(), p, p + sizeof r);
    records.insert(records.end(), name, name + nameLength);
  }
  const std::uint64_t dirOffset = a.appendPosition - a.start;
  if (records.size() > 0xFFFFFFFFu || dirOffset > 0xFFFFFFFFu) return false;
  std::uint64_t pos = a.appendPosition;
  if (scrambled) {
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(records.size())) + 64);
    std::uint32_t n = 0;
    if (!records.empty()) {
      n = Data_Pack(packed.data(), records.data(), static_cast<std::uint32_t>(records.size()),
                    static_cast<std::uint32_t>(packed.size()));
      if (n == 0) return false;
    } else {
      n = 1;  // the empty directory is written as one byte, like a new empty archive
      packed[0] = 0;
    }
    // A packed size whose low 16 bits scramble to zero would read back as a plain record;
    // one byte of padding behind the block (ignored by the unpacker) avoids it.
    if ((n & 0xFFFF) == (qv::keys::kArchiveEndMask[0] | (qv::keys::kArchiveEndMask[1] << 8))) packed[n++] = 0;
    const std::uint32_t tag = kSigEndBR;
    if (!WriteAt(h, pos, &tag, 4) || !WriteAt(h, pos + 4, packed.data(), n)) return false;
    pos += 4 + n;
    ScrambledEndRecord e{};
    e.signature = kSigEndBR;
    e.packedDirectorySize = n;
    e.entryCount = static_cast<std::uint32_t>(d.sorted.size());
    e.unpackedDirectorySize = static_cast<std::uint32_t>(records.size());
    e.directoryOffset = static_cast<std::uint32_t>(dirOffset);
    std::uint8_t rec[sizeof e];
    std::memcpy(rec, &e, sizeof e);
    Pak_ScrambleEndRecord(rec);
    if (!WriteAt(h, pos, rec, sizeof rec)) return false;
  } else {
    if (!records.empty() && !WriteAt(h, pos, records.data(), static_cast<std::uint32_t>(records.size())))
      return false;
    pos += records.size();
    const std::uint64_t count = d.sorted.size();
    // The end record's 16-bit count stops at 0xFFFF, so from there on a Zip64 record and its
    // locator go first with the real count.
    if (count >= 0xFFFF) {
      Zip64EndRecord z{};
      z.signature = kSigZip64End;
      // The record without its signature and this field: 56 - 12.
      z.recordSize = 44;
      z.versionMadeBy = 45;
      z.versionNeeded = 45;
      z.entriesOnDisk = z.totalEntries = count;
      z.directorySize = records.size();
      z.directoryOffset = dirOffset;
      Zip64Locator loc{};
      loc.signature = kSigZip64Locator;
      loc.recordOffset = pos - a.start;
      loc.disks = 1;
      if (!WriteAt(h, pos, &z, sizeof z) || !WriteAt(h, pos + sizeof z, &loc, sizeof loc)) return false;
      pos += sizeof z + sizeof loc;
    }
    EndRecord e{};
    e.signature = kSigEnd;
    // With 70000 entries both fields read 65535; ParseDirectory still finds all, as it goes by the
    // directory's size.
    e.entriesOnDisk = e.totalEntries = static_cast<std::uint16_t>(std::min<std::uint64_t>(count, 0xFFFF));
    e.directorySize = static_cast<std::uint32_t>(records.size());
    e.directoryOffset = static_cast<std::uint32_t>(dirOffset);
    if (!WriteAt(h, pos, &e, sizeof e)) return false;
  }
  return true;
}

// Writes the directory exactly as it was read (the restore variant of closing).
bool RestoreDirectory(PackArchive& a) {
  // Puts the original directory back at its old place and drops the bytes added since. It relies
  // on rawDirectory, which only a writable mount keeps.
  const PlatHandle h = a.file->handle;
  const bool scrambled = (a.flags & kArchScrambled) != 0;
  if (a.directoryPosition > 0xFFFFFFFFu) return false;
  if (Plat_TruncateFile(h, static_cast<std::uint32_t>(a.directoryPosition)) != 0) return false;
  const std::uint32_t rawSize = static_cast<std::uint32_t>(a.rawDirectory.size());
  const std::uint64_t dirOffset = a.directoryPosition - a.start;
  if (scrambled) {
    std::vector<std::uint8_t> packed(compressBound(rawSize) + 64);
    // An empty directory skips packing and is written as the single zero byte that packed begins
    // with.
    std::uint32_t n = rawSize ? Data_Pack(packed.data(), a.rawDirectory.data(), rawSize,
                                          static_cast<std::uint32_t>(packed.size()))
                              : 1;
    if (n == 0) return false;
    if ((n & 0xFFFF) == (qv::keys::kArchiveEndMask[0] | (qv::keys::kArchiveEndMask[1] << 8))) packed[n++] = 0;
    const std::uint32_t tag = kSigEndBR;
    if (!WriteAt(h, a.directoryPosition, &tag, 4) || !WriteAt(h, a.directoryPosition + 4, packed.data(), n))
      return false;
    ScrambledEndRecord e{kSigEndBR, n, a.entryCount, rawSize, static_cast<std::uint32_t>(dirOffset), 0};
    std::uint8_t rec[sizeof e];
    std::memcpy(rec, &e, sizeof e);
    Pak_ScrambleEndRecord(rec);
    return WriteAt(h, a.directoryPosition + 4 + n, rec, sizeof rec);
  }
  if (!WriteAt(h, a.directoryPosition, a.rawDirectory.data(), rawSize)) return false;
  EndRecord e{};
  e.signature = kSigEnd;
  e.entriesOnDisk = e.totalEntries = static_cast<std::uint16_t>(std::min<std::uint32_t>(a.entryCount, 0xFFFF));
  e.directorySize = rawSize;
  e.directoryOffset = static_cast<std::uint32_t>(dirOffset);
  return WriteAt(h, a.directoryPosition + rawSize, &e, sizeof e);
}

// Empties the slot without writing anything. Entries still open hold their own share of the file,
// so the handle closes with the last of them.
void FreeSlot(PackArchive& a) {
  a.used = false;
  L().mounted &= ~(1u << (&a - L().slots));
  a.flags = 0;
  a.directory.reset();
  a.file.reset();
  a.writable = false;
  a.rawDirectory.clear();
  a.rawDirectory.shrink_to_fit();
  std::memset(a.password, 0, sizeof a.password);
  a.path.clear();
}

bool WriteEmptyArchive(const char* path, bool scrambled) {
  const PlatHandle h = Plat_CreateFileAlways(path, 0);
  if (h == kPlatInvalidHandle) return false;
  std::uint8_t rec[22] = {};
  if (scrambled) {
    // A packed size of 1 with an unpacked size of 0; ReadDirectory stops at the 0 and does not
    // look for the packed byte.
    ScrambledEndRecord e{kSigEndBR, 1, 0, 0, 0, 0};
    std::memcpy(rec, &e, sizeof e);
    Pak_ScrambleEndRecord(rec);
  } else {
    const std::uint32_t sig = kSigEnd;
    std::memcpy(rec, &sig, 4);
  }
  const bool ok = Plat_WriteFile(h, rec, sizeof rec) == static_cast<std::int32_t>(sizeof rec);
  Plat_CloseFile(h);
  return ok;
}

}  // namespace

// === public interface =========================================================================

std::uint32_t Pak_Crc32(std::uint32_t crc, const void* data, std::uint32_t length) {
  // Undoing the final inversion lets calls be chained: passing the result for one block as crc for
  // the next gives the CRC of both together. A first call passes 0.
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t c = ~crc;
  while (length >= 4) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    c ^= w;
    // The first of the four bytes in memory still has three behind it, hence t[3]; the last uses
    // t[0].
    c = kCrc.t[3][c & 0xFF] ^ kCrc.t[2][(c >> 8) & 0xFF] ^ kCrc.t[1][(c >> 16) & 0xFF] ^ kCrc.t[0][c >> 24];
    p += 4;
    length -= 4;
  }
  while (length-- > 0) c = CrcByte(c, *p++);
  return ~c;
}

// Gives a stored name its one form, in place: letters upper-cased, / turned into \. Lookups leave
// the slashes of a wanted name as given, so callers must use the backslash to find an entry in a
// folder.
void Pak_NormaliseName(char* name) {
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    const auto c = static_cast<std::uint8_t>(name[i]);
    if (c > 0x80 && name[i + 1] != '\0') {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      name[i] = static_cast<char>(c - 32);
    } else if (c == '/') {
      name[i] = '\\';
    }
  }
}

// XOR with a fixed mask, so the same call scrambles and restores. The signature in bytes 0 to 3
// stays readable; bytes 4 to 21 are masked.
void Pak_ScrambleEndRecord(std::uint8_t* record) {
  for (int i = 0; i < 18; ++i) record[4 + i] ^= qv::keys::kArchiveEndMask[i];
}

// Tests the number only, not whether the entry is open; EntryOf does that.
bool Pak_IsEntryHandle(std::int32_t handle) {
  if ((handle & kPakEntryFlag) == 0 || handle < 0) return false;
  const std::int32_t n = handle & ~kPakEntryFlag;
  return n >= kPakEntryBase && n < kPakEntryBase + kPakMaxOpenEntries;
}

bool Pak_IsArchiveHandle(std::int32_t archive) {
  int slot;
  return ValidArchive(archive, &slot);
}

bool Pak_IsScrambledArchive(std::int32_t archive) {
  int slot;
  return ValidArchive(archive, &slot) && (L().slots[slot].flags & kArchScrambled) != 0;
}

std::int32_t Pak_GetArchiveEntryCount(std::int32_t archive) {
  int slot;
  if (!ValidArchive(archive, &slot)) return -1;
  ArchiveDirectory& d = *L().slots[slot].directory;
  EnsureSortedByName(d);
  return static_cast<std::int32_t>(d.sorted.size());
}

// Finds the archive inside the file, reads its directory and only then marks the slot used.
// Returns the handle, or 0 on failure with the file closed and the slot free again.
std::int32_t Pak_OpenArchive(const char* path, std::uint32_t mode) {
  if (!L().initialised) Initialise();
  if (path == nullptr) return 0;
  int slot = 0;
  for (int i = 1; i <= kPakMaxArchives; ++i) {
    if (!L().slots[i].used) { slot = i; break; }
  }
  if (slot == 0) return 0;
  PackArchive& a = L().slots[slot];
  FreeSlot(a);

  const std::uint32_t access = mode & 0xF;
  const PlatHandle h = Plat_CreateFile(path, static_cast<std::int32_t>(access));
  if (h == kPlatInvalidHandle) return 0;
  a.file = std::make_shared<ArchiveFile>(h);
  a.writable = access == 1 || access == 2;

  auto fail = [&a]() {
    FreeSlot(a);
    return 0;
  };
  const std::uint64_t size = Plat_GetFileSize(h);
  std::uint8_t head[64] = {};
  const std::uint32_t headBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, sizeof head));
  if (!ReadAt(*a.file, 0, head, headBytes)) return fail();
  bool executable = false;
  // An executable may carry an archive behind its code. The 32-bit value at offset 60 leads to the
  // PE signature, which tells a real one from a file that merely begins with MZ.
  if (headBytes >= 64 && head[0] == 'M' && head[1] == 'Z') {
    const std::uint32_t pe = ReadU32(head + 60);
    std::uint8_t sig[2];
    if (std::uint64_t{pe} + 2 <= size && ReadAt(*a.file, pe, sig, 2) && sig[0] == 'P' && sig[1] == 'E')
      executable = true;
  }
  std::uint64_t start = 0;
  std::uint64_t length = size;
  if (executable) {
    if (access != 0) return fail();
    std::uint8_t trailer[4];
    if (size < 4 || !ReadAt(*a.file, size - 4, trailer, 4)) return fail();
    // The last 4 bytes of the file say where the archive starts: a file of 1000 bytes naming 600
    // leaves 1000 - 600 - 4 = 396 for it.
    start = ReadU32(trailer);
    if (start + 4 > size) return fail();
    length = size - start - 4;
  }
  a.start = start;

  EndInfo end;
  if (!FindEndRecord(*a.file, start, length, &end)) return fail();
  if (end.scrambled) a.flags |= kArchScrambled;
  if ((mode & kPakModeScrambledOnly) != 0 && !end.scrambled) return fail();
  // ReadDirectory works from these fields, so they are set before it runs.
  a.directoryPosition = end.directoryOffset + start;
  a.unpackedDirectorySize = end.unpackedSize;
  a.appendPosition = a.directoryPosition;
  a.entryCount = end.entryCount;
  if (std::uint64_t{end.directoryOffset} > end.position) return fail();
  if (!ReadDirectory(a, end, end.position)) return fail();
  SortDirectory(*a.directory, 0);
  a.used = true;
  L().mounted |= 1u << slot;
  a.path = path;
  return ArchiveHandle(slot);
}

std::int32_t Pak_MountArchive(const char* path, std::uint32_t mode) {
  const std::int32_t h = Pak_OpenArchive(path, mode);
  return h == 0 ? -1 : h;
}

// Closing an unknown handle counts as success. The slot is freed even when the directory could not
// be written, which then returns 0.
std::int32_t Pak_CloseArchive(std::int32_t archive) {
  int slot;
  if (!ValidArchive(archive, &slot)) return 1;
  PackArchive& a = L().slots[slot];
  bool ok = true;
  if ((a.flags & kArchModified) != 0 && a.writable) {
    ok = (a.flags & kArchRestore) ? RestoreDirectory(a) : WriteDirectory(a);
  }
  FreeSlot(a);
  return ok ? 1 : 0;
}

std::int32_t Pak_CloseAllArchives() {
  if (!L().initialised) return 0;
  std::int32_t result = 1;
  for (int slot = 1; slot <= kPakMaxArchives; ++slot) {
    if (L().slots[slot].used && Pak_CloseArchive(ArchiveHandle(slot)) != 1) result = 0;
  }
  return result;
}

std::int32_t Pak_OpenEntry(const char* name, std::int32_t mode) { return OpenEntryIn(name, mode, -1); }

std::int32_t Pak_OpenArchiveEntry(std::int32_t archive, const char* name, std::int32_t mode) {
  int slot;
  if (!ValidArchive(archive, &slot)) return -1;
  return OpenEntryIn(name, mode, slot);
}

// Returns the bytes delivered, 0 at the end or on failure. Three ways lead there: a whole entry
// goes straight into the buffer, a packed one read in pieces is served from a cache, and a stored
// one is read from the file as asked.
std::int32_t Pak_ReadEntry(std::int32_t entry, void* buffer, std::int32_t count) {
  OpenEntry* e = EntryOf(entry, kEntryRead);
  if (e == nullptr || buffer == nullptr || count <= 0) return 0;
  if (e->position >= e->unpackedSize) return 0;
  const std::uint32_t want = std::min(static_cast<std::uint32_t>(count), e->unpackedSize - e->position);
  auto* out = static_cast<std::uint8_t*>(buffer);

  // want equals the full size only at position 0, so this is a read from the start.
  if (!e->cache && want == e->unpackedSize) {
    // The whole entry in one call: straight into the caller's buffer.
    if (e->method == 8) {
      const std::uint32_t produced = InflateEntry(*e, out, want);
      e->position = produced;
      return static_cast<std::int32_t>(produced);
    }
    if (L().verifyCrc && (e->flags.load() & kEntryVerified) == 0) {
      if (!VerifyStored(*e)) { e->position = 0; return 0; }
      e->flags.fetch_or(kEntryVerified);
    }
    if (!ReadStored(*e, out, want)) return 0;
    e->position = want;
    return static_cast<std::int32_t>(want);
  }

  if (e->method == 8) {
    // Packed data cannot be entered in the middle, so the first piece inflates all of it once and
    // later pieces are plain copies.
    if (!e->cache) {
      if (e->unpackedSize > kMaxEntryBytes) return 0;
      std::unique_ptr<std::uint8_t[]> cache(new (std::nothrow) std::uint8_t[e->unpackedSize ? e->unpackedSize : 1]);
      if (!cache) return 0;
      // Here the entry must unpack to its full size, because later reads copy from any position in
      // the cache.
      if (InflateEntry(*e, cache.get(), e->unpackedSize) != e->unpackedSize) return 0;
      e->cache = std::move(cache);
    }
    std::memcpy(out, e->cache.get() + e->position, want);
    e->position += want;
    return static_cast<std::int32_t>(want);
  }

  // The CRC covers the whole entry, so with checking on even a small first piece reads all of it
  // through once.
  if (L().verifyCrc && (e->flags.load() & kEntryVerified) == 0) {
    if (!VerifyStored(*e)) return 0;
    e->flags.fetch_or(kEntryVerified);
  }
  if (!ReadStored(*e, out, want)) return 0;
  e->position += want;
  return static_cast<std::int32_t>(want);
}

// Positions outside the entry are pulled to its ends, not refused: with 100 bytes, whence 2 and
// offset 10 give 100, and offset -10 gives 90. Nothing is read here; the cipher catches up at the
// next read.
std::int32_t Pak_SeekEntry(std::int32_t entry, std::int32_t offset, std::int32_t whence) {
  OpenEntry* e = EntryOf(entry, 0);
  if (e == nullptr) return -1;
  std::int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = e->position; break;
    case 2: base = e->unpackedSize; break;
    default: return -1;
  }
  const std::int64_t target = std::clamp<std::int64_t>(base + offset, 0, e->unpackedSize);
  e->position = static_cast<std::uint32_t>(target);
  return static_cast<std::int32_t>(target);
}

std::int32_t Pak_GetEntrySize(std::int32_t entry) {
  OpenEntry* e = EntryOf(entry, 0);
  return e ? static_cast<std::int32_t>(e->unpackedSize) : -1;
}

std::int32_t Pak_GetEntryPackedSize(std::int32_t entry) {
  OpenEntry* e = EntryOf(entry, 0);
  return e ? static_cast<std::int32_t>(e->packedSize) : -1;
}

// Returns 0 only for a written entry that was completed; closing one that was read gives -1, like
// an unknown handle.
std::int32_t Pak_CloseEntry(std::int32_t entry) {
  OpenEntry* e = EntryOf(entry, 0);
  if (e == nullptr) return -1;
  if ((e->flags.load() & kEntryWrite) == 0) {
    ReleaseEntry(*e);
    return -1;
  }
  // Completing a written entry.
  PackArchive& a = L().slots[e->slot];
  // The archive may have been closed meanwhile, or its slot taken by another; comparing the files
  // tells.
  bool ok = !e->writeFailed && a.used && a.file == e->file;
  if (ok && e->stream) {
    z_stream& zs = *e->stream;
    zs.next_in = nullptr;
    zs.avail_in = 0;
    // Draws out what deflate still holds, one buffer after another, until it reports the stream's
    // end.
    for (;;) {
      zs.next_out = e->outBuffer.get();
      zs.avail_out = kTransferSize;
      const int rc = deflate(&zs, Z_FINISH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) { ok = false; break; }
      if (!FlushDeflate(*e, a, kTransferSize - zs.avail_out)) { ok = false; break; }
      if (rc == Z_STREAM_END) break;
    }
  }
  if (ok) {
    DirectoryItem& it = a.directory->items[e->item];
    it.crc = e->crc;
    it.dosTime = e->dosTime;
    it.packedSize = e->packedSize;
    it.unpackedSize = e->unpackedSize;
    it.method = e->method;
    it.dataPosition = e->dataPosition;
    if ((a.flags & kArchScrambled) == 0) {
      // Pak_AddEntry left zeros in this place, as the sizes and the CRC were not known yet.
      LocalHeader h{};
      h.signature = kSigLocal;
      h.versionNeeded = 20;
      h.flags = a.password[0] ? 1 : 0;
      h.method = static_cast<std::uint16_t>(e->method);
      h.dosTime = e->dosTime;
      h.crc = e->crc;
      h.packedSize = e->packedSize;
      h.unpackedSize = e->unpackedSize;
      h.nameLength = static_cast<std::uint16_t>(e->nameLength);
      ok = WriteAt(a.file->handle, e->dataPosition - sizeof h - e->nameLength, &h, sizeof h);
    }
    // Hash slots hold copies of these fields and must be rebuilt before the next lookup.
    a.directory->dirty = true;
  }
  ReleaseEntry(*e);
  return ok ? 0 : -1;
}

// Compares byte by byte without regard to case, from left to right and without backtracking. A
// star takes everything up to the next dot of the name, backslashes included, so SHAPE\*.SHP also
// matches SHAPE\MENU\X.SHP.
bool Pak_MatchPattern(const char* pattern, const char* name) {
  const auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
  const char* p = pattern;
  const char* n = name;
  for (;;) {
    if (*p == '*') {
      const char* dot = std::strchr(p, '.');
      if (dot == nullptr) return true;  // a "*" with no "." behind it takes the rest
      p = dot + 1;
      while (*n != '\0' && *n != '.') n += (static_cast<unsigned char>(*n) > 128 && n[1] != '\0') ? 2 : 1;
      // The name has no dot left: the pattern *.* still matches README, but *.SHP does not.
      if (*n == '\0') return *p == '*';
      ++n;
      if (*p == '*') return true;
      continue;
    }
    if (*p == '\0') return *n == '\0';
    if (*n == '\0') return false;
    if (*p != '?' && up(static_cast<unsigned char>(*p)) != up(static_cast<unsigned char>(*n))) return false;
    ++p;
    ++n;
  }
}

std::int32_t Pak_FindFirstEntry(const char* pattern, std::uint32_t mask, char* outName) {
  return FindFirstIn(-1, pattern, mask, outName);
}

std::int32_t Pak_FindNextEntry(char* outName) {
  if (outName == nullptr) return -1;
  return SearchNext(outName) ? 1 : -1;
}

std::int32_t Pak_FindFirstArchiveEntry(std::int32_t archive, const char* pattern, std::uint32_t mask,
                                       char* outName) {
  int slot;
  if (!ValidArchive(archive, &slot)) return -1;
  return FindFirstIn(slot, pattern, mask, outName);
}

std::int32_t Pak_FindNextArchiveEntry(std::int32_t archive, char* outName) {
  int slot;
  if (!ValidArchive(archive, &slot) || L().search.onlySlot != slot) return -1;
  return Pak_FindNextEntry(outName);
}

// Begins an entry: picks the slot and item, writes a zeroed local header in a plain archive and a
// cipher header if there is a password, and hands out a write handle. Sizes and CRC are known only
// when Pak_CloseEntry completes it. Without a valid archive handle the choice falls on the archive
// already holding the name, else on a writable one.
std::int32_t Pak_AddEntry(const char* name, std::uint32_t flags, std::uint32_t checkValue,
                          std::int32_t archive) {
  if (name == nullptr || !L().initialised) return -1;
  char upper[kPakNameBuffer];
  if (!UpperName(name, upper, true) || upper[0] == '\0') return -1;
  const std::uint32_t nameLength = static_cast<std::uint32_t>(std::strlen(upper));

  int slot = 0;
  std::uint32_t itemNo = 0;
  bool reuse = false;
  int given = 0;
  const bool haveGiven = ValidArchive(archive, &given);
  FoundItem existing;
  // Replacing keeps the item and points it at new data; the old bytes stay in the file until
  // Pak_RebuildArchive closes the gap. kPakAddNewItem skips this and may leave two items of one
  // name.
  if ((flags & kPakAddNewItem) == 0 && FindName(upper, haveGiven ? given : -1, &slot, &existing)) {
    itemNo = existing.item;
    reuse = true;
  } else if (haveGiven) {
    slot = given;
  } else {
    slot = 0;
    for (int i = kPakMaxArchives; i >= 1; --i) {
      if (L().slots[i].used && L().slots[i].writable) { slot = i; break; }
    }
  }
  if (slot == 0) return -1;
  PackArchive& a = L().slots[slot];
  if (!a.writable) return -1;

  const int rec = ReserveEntry();
  if (rec < 0) return -1;
  OpenEntry& e = L().entries[rec];
  e.Reset();
  e.slot = slot;
  e.file = a.file;
  e.password = a.password;
  e.outBuffer.reset(new std::uint8_t[kTransferSize]);
  e.method = (flags & kPakAddStore) ? 0 : 8;
  if (e.method == 8) {
    e.stream = std::make_unique<z_stream>();
    *e.stream = z_stream{};
    const int level = (flags & kPakAddBest) ? 9 : Z_DEFAULT_COMPRESSION;
    if (deflateInit2(e.stream.get(), level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      // Dropped before the release, so Reset does not end a stream that was never begun.
      e.stream.reset();
      ReleaseEntry(e);
      return -1;
    }
  }
  e.dosTime = DosTimeNow();
  e.nameLength = nameLength;

  const bool plain = (a.flags & kArchScrambled) == 0;
  if (plain) {
    std::vector<std::uint8_t> header(sizeof(LocalHeader) + nameLength, 0);
    std::memcpy(header.data() + sizeof(LocalHeader), upper, nameLength);
    if (!WriteAt(a.file->handle, a.appendPosition, header.data(), static_cast<std::uint32_t>(header.size()))) {
      ReleaseEntry(e);
      return -1;
    }
    a.appendPosition += header.size();
  }
  // Taken before the cipher header is written, since readers expect that header at dataPosition.
  e.dataPosition = a.appendPosition;
  if (!e.password.empty()) {
    if (!L().randomSeeded) {
      std::srand(static_cast<unsigned>(std::time(nullptr)));
      L().randomSeeded = true;
    }
    std::uint8_t header[kCipherHeader];
    for (int i = 0; i < 10; ++i) header[i] = static_cast<std::uint8_t>(std::rand() >> 7);
    // checkValue supplies the last two header bytes from its upper half: 0x12345678 gives 0x34 and
    // 0x12.
    header[10] = static_cast<std::uint8_t>(checkValue >> 16);
    header[11] = static_cast<std::uint8_t>(checkValue >> 24);
    e.keys.Start(e.password.c_str());
    e.keys.Encipher(header, kCipherHeader);
    if (!WriteAt(a.file->handle, a.appendPosition, header, kCipherHeader)) {
      ReleaseEntry(e);
      return -1;
    }
    a.appendPosition += kCipherHeader;
    e.packedSize = kCipherHeader;
  }
  if (reuse) {
    e.item = itemNo;
  } else {
    DirectoryItem proto{};
    proto.method = e.method;
    proto.dataPosition = e.dataPosition;
    proto.dosTime = e.dosTime;
    if (!AddItem(*a.directory, upper, nameLength, proto, &e.item)) {
      ReleaseEntry(e);
      return -1;
    }
  }
  a.flags |= kArchModified;
  e.flags.store(kEntryWrite | (e.password.empty() ? 0 : kEntryEnciphered), std::memory_order_release);
  return (kPakEntryBase + rec) | kPakEntryFlag;
}

// Returns count or 0. After a failure the entry stays failed and later writes return 0; a count of
// 0 returns 0 as well.
std::int32_t Pak_WriteEntry(std::int32_t entry, const void* data, std::int32_t count) {
  OpenEntry* e = EntryOf(entry, kEntryWrite);
  if (e == nullptr || count < 0 || (data == nullptr && count > 0) || e->writeFailed) return 0;
  PackArchive& a = L().slots[e->slot];
  // The slot may hold another archive by now; its file must not receive these bytes.
  if (!a.used || a.file != e->file) return 0;
  const auto* in = static_cast<const std::uint8_t*>(data);
  const std::uint32_t n = static_cast<std::uint32_t>(count);
  if (std::uint64_t{e->unpackedSize} + n > 0xFFFFFFFFu) { e->writeFailed = true; return 0; }
  // Over the plain bytes, before packing and enciphering, as the readers check it.
  e->crc = Pak_Crc32(e->crc, in, n);
  if (e->stream) {
    z_stream& zs = *e->stream;
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = n;
    // Deflate may take input without giving output; FlushDeflate then has 0 bytes to write and
    // succeeds.
    while (zs.avail_in > 0) {
      zs.next_out = e->outBuffer.get();
      zs.avail_out = kTransferSize;
      if (deflate(&zs, Z_NO_FLUSH) == Z_STREAM_ERROR ||
          !FlushDeflate(*e, a, kTransferSize - zs.avail_out)) {
        e->writeFailed = true;
        return 0;
      }
    }
  } else if (e->password.empty()) {
    if (!WriteAt(a.file->handle, a.appendPosition, in, n)) { e->writeFailed = true; return 0; }
    a.appendPosition += n;
    e->packedSize += n;
  } else {
    for (std::uint32_t done = 0; done < n;) {
      const std::uint32_t k = std::min(n - done, kTransferSize);
      // Copied because FlushDeflate enciphers in place and the caller's data must stay as it is.
      std::memcpy(e->outBuffer.get(), in + done, k);
      if (!FlushDeflate(*e, a, k)) { e->writeFailed = true; return 0; }
      done += k;
    }
  }
  e->unpackedSize += n;
  return count;
}

// Looks in the first archive that has the name, and gives up if that one is not writable. The data
// stays in the file; the item only loses its name, and closing the archive leaves its record out
// of the new directory.
std::int32_t Pak_RemoveEntry(const char* name) {
  int slot;
  FoundItem item;
  if (!L().initialised || !FindName(name, -1, &slot, &item)) return -1;
  PackArchive& a = L().slots[slot];
  if (!a.writable) return -1;
  a.directory->items[item.item].nameOffset = 0;
  a.directory->dirty = true;
  a.flags |= kArchModified;
  return 0;
}

std::int32_t Pak_CreateEmptyArchive(const char* path, std::int32_t scrambled) {
  if (path == nullptr) return 0;
  return WriteEmptyArchive(path, scrambled != 0) ? 1 : 0;
}

// Returns the length plus 1, so 1 for an empty or null text, which switches enciphering off, and 0
// for failure. It counts for entries opened or added afterwards.
std::int32_t Pak_SetArchivePassword(std::int32_t archive, const char* text) {
  int slot;
  if (!ValidArchive(archive, &slot)) return 0;
  const char* t = text ? text : "";
  const std::size_t n = std::strlen(t);
  if (n > 23) return 0;
  std::memset(L().slots[slot].password, 0, sizeof L().slots[slot].password);
  std::memcpy(L().slots[slot].password, t, n);
  return static_cast<std::int32_t>(n + 1);
}

void Pak_SetVerifyCrc(std::int32_t on) { L().verifyCrc = on != 0; }

// Adds up the bytes reserved for the index, not only those filled, of one archive, or of all for
// handle 0.
std::int32_t Pak_GetArchiveMemory(std::int32_t archive) {
  std::uint64_t total = 0;
  for (int slot = 1; slot <= kPakMaxArchives; ++slot) {
    const PackArchive& a = L().slots[slot];
    if (!a.used || !a.directory) continue;
    if (archive != 0 && ArchiveHandle(slot) != archive) continue;
    const ArchiveDirectory& d = *a.directory;
    total += d.names.capacity() + d.items.capacity() * sizeof(DirectoryItem) +
             (d.sorted.capacity() + d.sortedNames.capacity()) * sizeof(std::uint32_t) +
             d.hashSlots.bytes() + a.rawDirectory.capacity();
  }
  return static_cast<std::int32_t>(std::min<std::uint64_t>(total, 0x7FFFFFFF));
}

// Closes the gaps that replaced and removed entries leave. The result is built in a temporary file
// beside the archive, which takes its place only when complete. Returns 1 also when there was
// nothing to do.
std::int32_t Pak_RebuildArchive(const char* path) {
  if (path == nullptr) return 0;
  const std::int32_t handle = Pak_OpenArchive(path, kPakModeReadWrite);
  if (handle == 0) return 0;
  PackArchive& a = L().slots[handle & 0xFFFF];
  const bool scrambled = (a.flags & kArchScrambled) != 0;
  ArchiveDirectory& d = *a.directory;
  // Items in directory order pair up with the raw records that are not folders.
  std::vector<std::uint32_t> byPosition(d.items.size());
  for (std::uint32_t i = 0; i < byPosition.size(); ++i) byPosition[i] = i;
  // Copying goes in file order, while newData is filled by item number, because the records below
  // are in directory order.
  std::stable_sort(byPosition.begin(), byPosition.end(), [&d](std::uint32_t x, std::uint32_t y) {
    return d.items[x].dataPosition < d.items[y].dataPosition;
  });
  // What precedes an entry's data: 30 bytes and the name in a plain archive, nothing in a
  // scrambled one.
  auto headerBytes = [&](const DirectoryItem& it) -> std::uint64_t {
    return scrambled ? 0 : sizeof(LocalHeader) + std::strlen(d.Name(it));
  };
  // An archive is compact when each entry begins where the one before it ends. With a name of 8
  // and 100 packed bytes at the start, the next must begin at 138.
  std::uint64_t expect = 0;
  bool packed = true;
  for (std::uint32_t i : byPosition) {
    const DirectoryItem& it = d.items[i];
    if (it.dataPosition - a.start - headerBytes(it) != expect) { packed = false; break; }
    expect = it.dataPosition - a.start + it.packedSize;
  }
  if (packed && expect == a.directoryPosition - a.start) {
    // Nothing was changed, so the slot is freed without writing a directory.
    FreeSlot(a);
    return 1;
  }
  if (a.start != 0) {  // an executable is never rewritten
    FreeSlot(a);
    return 0;
  }

  const std::string temp = std::string(path) + "__UPD__.TMP";
  const PlatHandle out = Plat_CreateFileAlways(temp.c_str(), 0);
  bool ok = out != kPlatInvalidHandle;
  std::vector<std::uint64_t> newData(d.items.size(), 0);
  std::vector<std::uint8_t> chunk(512000);
  std::uint64_t pos = 0;
  for (std::uint32_t i : byPosition) {
    if (!ok) break;
    const DirectoryItem& it = d.items[i];
    const std::uint64_t from = it.dataPosition - headerBytes(it);
    std::uint64_t left = headerBytes(it) + it.packedSize;
    newData[i] = pos + headerBytes(it);
    std::uint64_t at = from;
    while (ok && left > 0) {
      const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, chunk.size()));
      ok = ReadAt(*a.file, at, chunk.data(), n) && WriteAt(out, pos, chunk.data(), n);
      at += n;
      pos += n;
      left -= n;
    }
  }
  // The directory: the records as read, with their offsets patched.
  std::vector<std::uint8_t> records = a.rawDirectory;
  std::size_t recAt = 0;
  std::uint32_t itemNo = 0;
  while (ok && recAt + sizeof(CentralRecord) <= records.size()) {
    CentralRecord r;
    std::memcpy(&r, &records[recAt], sizeof r);
    // itemNo advances on file records only, as folders got no item when parsed.
    if ((r.externalAttributes & kFolderAttribute) == 0 && itemNo < d.items.size()) {
      const std::uint64_t off = scrambled ? newData[itemNo] : newData[itemNo] - sizeof(LocalHeader) - r.nameLength;
      r.offset = static_cast<std::uint32_t>(off);
      std::memcpy(&records[recAt], &r, sizeof r);
      ++itemNo;
    }
    recAt += sizeof r + static_cast<std::size_t>(r.nameLength) + r.extraLength + r.commentLength;
  }
  if (ok && pos > 0xFFFFFFFFu) ok = false;
  if (ok) {
    const std::uint32_t rawSize = static_cast<std::uint32_t>(records.size());
    if (scrambled) {
      std::vector<std::uint8_t> packedDir(compressBound(rawSize) + 64);
      std::uint32_t n = rawSize ? Data_Pack(packedDir.data(), records.data(), rawSize,
                                            static_cast<std::uint32_t>(packedDir.size()))
                                : 1;
      ok = n != 0;
      if (ok && (n & 0xFFFF) == (qv::keys::kArchiveEndMask[0] | (qv::keys::kArchiveEndMask[1] << 8)))
        packedDir[n++] = 0;
      const std::uint32_t tag = kSigEndBR;
      ok = ok && WriteAt(out, pos, &tag, 4) && WriteAt(out, pos + 4, packedDir.data(), n);
      ScrambledEndRecord e{kSigEndBR, n, a.entryCount, rawSize, static_cast<std::uint32_t>(pos), 0};
      std::uint8_t rec[sizeof e];
      std::memcpy(rec, &e, sizeof e);
      Pak_ScrambleEndRecord(rec);
      ok = ok && WriteAt(out, pos + 4 + n, rec, sizeof rec);
    } else {
      EndRecord e{};
      e.signature = kSigEnd;
      e.entriesOnDisk = e.totalEntries = static_cast<std::uint16_t>(std::min<std::uint32_t>(a.entryCount, 0xFFFF));
      e.directorySize = rawSize;
      e.directoryOffset = static_cast<std::uint32_t>(pos);
      ok = WriteAt(out, pos, records.data(), rawSize) && WriteAt(out, pos + rawSize, &e, sizeof e);
    }
  }
  if (out != kPlatInvalidHandle) Plat_CloseFile(out);
  // Ends the last use of a and d, and closes the old file before it is replaced.
  FreeSlot(a);
  if (ok) ok = Plat_ReplaceFile(temp.c_str(), path) == 0;
  Plat_DeleteFile(temp.c_str());
  return ok ? 1 : 0;
}
