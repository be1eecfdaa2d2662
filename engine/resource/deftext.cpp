/*
 * Parses bracketed blocks and key/value lines into one in-memory database and answers lookups on
 * it by handle. Loading appends the raw bytes to a text store; Parser ends names and values there
 * with NULs, and AddNode links their offsets into a chain of blocks, each heading a chain of keys.
 * Included files go to a second store and yield only defines, sorted after the parse for binary
 * search. Lookups read gDb alone, which saving moves aside to gSaved and restoring brings back.
 * Handles are table positions, so they outlive further loads but not a free, save or restore.
 */
#include "engine/resource/deftext.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"

namespace {

// Only the spacing of handle values: nodes are reached by index, never by byte position, so this
// need not equal sizeof(DefinitionNode).
constexpr std::int32_t kNodeBytes = 16;  // a node's size in the table: handles count in it
constexpr std::size_t kNumberText = 128;
constexpr std::size_t kDefineText = 512;
constexpr std::uint64_t kMaxTextFile = 64u << 20;  // far above any table of the game

// Texts are kept as offsets and links as index + 1, not as pointers, because both vectors may move
// their contents when they grow.
struct DefinitionNode {
  std::int32_t name;       // offset in the text store
  std::int32_t value;      // 0 = no value
  std::int32_t nextBlock;  // node index + 1, 0 = none
  std::int32_t nextKey;    // node index + 1, 0 = none
  bool block;
};

// Both offsets count in the define store, not in the text store that the nodes use.
struct DefineEntry {
  std::int32_t name;
  std::int32_t value;
};

struct Database {
  // Offset 0 of each store is a reserved NUL, so offset 0 reads as the empty text and the
  // first byte of the first text is kept.
  std::vector<char> text;
  std::vector<DefinitionNode> nodes;
  std::vector<char> defineText;
  std::vector<DefineEntry> defines;
  std::int32_t lastBlock = -1;  // node index of the last block (keys of later texts join it)
  std::int32_t lastKey = -1;    // tail of the key chain that new keys join
  std::int32_t valueMode = 0;
  // Where the last key search ended. Tables read a block's keys in turn ("item" 1, 2, 3, ...),
  // and each search starting over at the block's first key made reading a block of k keys cost
  // k squared name comparisons. Key chains only grow at their tail, so a cursor stays true
  // while the texts it was found in are loaded.
  struct KeyCursor {
    DefinitionBlock block = 0;
    std::string name;
    bool anyName = false;
    std::int32_t n = 0;     // the cursor's key is the n-th of its name in the block
    std::int32_t link = 0;  // that key's node index + 1
  } cursor;
};

Database gDb;
Database gSaved;
bool gHaveSaved = false;
std::string gIncludeDir;
std::string gLoadDir;

inline bool Blank(char c) { return c == ' ' || c == '\t'; }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Returns at the first difference, so the NUL of the shorter name ends the loop before either text
// is read past its end.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (Upper(*a) != Upper(*b)) return false;
    if (*a == '\0') return true;
  }
}

// SortDefines and FindDefine must share this order or the binary search misses entries. Bytes
// compare unsigned, so those from 0x80 up come after ASCII.
int CompareNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const auto x = static_cast<unsigned char>(Upper(*a));
    const auto y = static_cast<unsigned char>(Upper(*b));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

void EnsureStore(std::vector<char>& store) {
  if (store.empty()) store.push_back('\0');
}

// Copies at most size - 1 bytes and a terminator, never splitting a double-byte character.
void CopyBounded(char* out, std::size_t size, const char* text) {
  if (out == nullptr || size == 0) return;
  std::size_t n = std::strlen(text);
  if (n >= size) {
    // A byte from 0x81 up takes the next byte with it. With size 3 and the text 'a', 0xA4, 0x40, n
    // reaches 1; the pair would bring it to 3 where only 2 bytes fit before the terminator, so
    // just 'a' is copied.
    n = 0;
    while (n < size - 1) {
      const bool lead = static_cast<unsigned char>(text[n]) >= 0x81 && text[n + 1] != '\0';
      const std::size_t step = lead ? 2 : 1;
      if (n + step > size - 1) break;
      n += step;
    }
  }
  // memmove, so the buffer may overlap the text it is filled from.
  std::memmove(out, text, n);
  out[n] = '\0';
}

// --- the tokenizer --------------------------------------------------------------------------
struct KeyLine {
  std::int32_t name = 0;
  // Stays 0 when the line has no value, which reads back as the empty text at offset 0.
  std::int32_t value = 0;
};

// Splits a text in place: each delimiter is overwritten with a NUL, so the offsets it returns lead
// to finished strings in the store. It holds a raw pointer to the store, which therefore must not
// grow while a parser is at work on it.
class Parser {
 public:
  Parser(std::vector<char>& store, std::size_t begin, std::size_t end, std::int32_t valueMode)
      : t_(store.data()), pos_(begin), end_(end), valueMode_(valueMode) {}

  enum class Token { End, Block, Key, Directive };

  // Reads the next token. Block: `line.name` is the block name. Key: a key line. Directive:
  // `word` is the directive word's offset and `line` the line read after it.
  Token Next(KeyLine& line, std::int32_t& word, bool& isDefine) {
    for (;;) {
      while (pos_ < end_ && (Blank(t_[pos_]) || t_[pos_] == '\r' || t_[pos_] == '\n' || t_[pos_] == '\0')) ++pos_;
      if (pos_ >= end_) return Token::End;
      const char c = t_[pos_];
      if (c == ';' || (c == '/' && At(pos_ + 1) == '/')) {
        SkipLine();
        continue;
      }
      if (c == '[') {
        const std::size_t start = ++pos_;
        while (pos_ < end_) {
          const char d = t_[pos_];
          if (d == ']' || d == '=' || d == ';' || d == '\r' || d == '\n' || (d == '/' && At(pos_ + 1) == '/')) break;
          ++pos_;
        }
        // The rest of the line is dropped with the delimiter: "[A] k = 1" gives block A and no
        // key.
        Terminate();
        line = KeyLine{};
        line.name = static_cast<std::int32_t>(start);
        return Token::Block;
      }
      if (c == '#') {
        isDefine = false;
        const std::size_t w = pos_ + 1;
        // The length test keeps the six reads of SameWord inside the text.
        if (w + 6 <= end_ && SameWord(w, "DEFINE")) {
          isDefine = true;
          pos_ = w;
          while (pos_ < end_ && !Blank(t_[pos_]) && t_[pos_] != '\r' && t_[pos_] != '\n') ++pos_;
          while (pos_ < end_ && Blank(t_[pos_])) ++pos_;
          if (pos_ >= end_ || t_[pos_] == '\r' || t_[pos_] == '\n') {
            SkipLine();  // "#define" alone on its line
            continue;
          }
          ReadKeyLine(line);
          // The directive word gets no terminator of its own here, so a caller must test isDefine
          // before it reads `word` as a name.
          word = static_cast<std::int32_t>(w);
          return Token::Directive;
        }
        // Past the "#" the line reads like any key line: for "#include file" the key is "include"
        // and the value "file".
        pos_ = w;
        ReadKeyLine(line);
        word = line.name;
        return Token::Directive;
      }
      ReadKeyLine(line);
      return Token::Key;
    }
  }

 private:
  // Past the end this gives NUL, so looking ahead for the second slash of "//" needs no bounds
  // test at the call.
  char At(std::size_t i) const { return i < end_ ? t_[i] : '\0'; }

  bool SameWord(std::size_t at, const char* word) const {
    for (std::size_t i = 0; word[i]; ++i) {
      if (Upper(t_[at + i]) != word[i]) return false;
    }
    return true;
  }

  void SkipLine() {
    while (pos_ < end_ && t_[pos_] != '\n') ++pos_;
  }

  // Writes the terminator at pos_ and moves on to the end of the line.
  void Terminate() {
    if (pos_ < end_) {
      const char ended = t_[pos_];
      t_[pos_] = '\0';
      // If the delimiter was the line feed itself, it is now a NUL, and skipping on would swallow
      // the whole next line. Next steps over that NUL as it does over blanks.
      if (ended != '\n') {
        ++pos_;
        SkipLine();
      }
    }
  }

  void ReadKeyLine(KeyLine& line) {
    line = KeyLine{};
    const std::size_t start = pos_;
    while (pos_ < end_) {
      const char d = t_[pos_];
      if (Blank(d) || d == '=' || d == ';' || d == '\r' || d == '\n' || (d == '/' && At(pos_ + 1) == '/')) break;
      ++pos_;
    }
    line.name = static_cast<std::int32_t>(start);
    if (pos_ >= end_) return;
    // Kept before the NUL replaces it, because it decides whether a value can still follow on this
    // line.
    char stop = t_[pos_];
    const bool comment = stop == ';' || stop == '/';
    t_[pos_] = '\0';
    if (stop == '\n') return;
    ++pos_;
    if (comment || stop == '\r') {
      SkipLine();
      return;
    }
    while (pos_ < end_ && (Blank(t_[pos_]) || t_[pos_] == '=')) ++pos_;
    if (pos_ >= end_ || t_[pos_] == ';' || t_[pos_] == '\r' || t_[pos_] == '\n') {
      SkipLine();
      return;
    }
    // The first character is taken without a test, so the value is never shorter than one byte and
    // the look back at pos_ - 1 below stays inside it.
    const std::size_t v = pos_++;
    while (pos_ < end_) {
      const char d = t_[pos_];
      if (d == '\r' || d == '\n' || (d == ';' && valueMode_ == 0)) break;
      if (d == '/' && At(pos_ + 1) == '/' && t_[pos_ - 1] != ':') break;
      ++pos_;
    }
    std::size_t e = pos_;
    while (e > v + 1 && Blank(t_[e - 1])) --e;
    // Noted before the terminator is written, which may land on this line feed. In that case the
    // line is already used up and SkipLine would eat the next one; if blanks were trimmed, the
    // line feed is still there and SkipLine stops at it.
    const bool atLineEnd = pos_ < end_ && t_[pos_] == '\n';
    if (e < end_) t_[e] = '\0';
    line.value = static_cast<std::int32_t>(v);
    if (!atLineEnd || e != pos_) SkipLine();
  }

  char* t_;
  std::size_t pos_;
  std::size_t end_;
  std::int32_t valueMode_;
};

// Appends one node and links it by file order. For "[A]", "k = 1", "[B]" the nodes are 0, 1 and 2:
// node 0 gets nextKey 2 and nextBlock 3, both index + 1. A block also becomes the tail of its own
// key chain, so the next key hangs on it.
void AddNode(Database& db, bool block, const KeyLine& line) {
  const auto index = static_cast<std::int32_t>(db.nodes.size());
  db.nodes.push_back(DefinitionNode{line.name, line.value, 0, 0, block});
  if (block) {
    if (db.lastBlock >= 0) {
      db.nodes[static_cast<std::size_t>(db.lastBlock)].nextBlock = index + 1;
    } else if (index > 0) {
      db.nodes[0].nextBlock = index + 1;  // keys came first: the chain starts at node 0
    }
    db.lastBlock = index;
    db.lastKey = index;
  } else {
    if (db.lastKey >= 0) db.nodes[static_cast<std::size_t>(db.lastKey)].nextKey = index + 1;
    db.lastKey = index;
  }
}

void LoadInclude(Database& db, const char* name);

// Parses the text store from `begin` on, adding nodes.
void ParseText(Database& db, std::size_t begin) {
  const std::size_t end = db.text.size();
  Parser parser(db.text, begin, end, db.valueMode);
  // The names are copied out and loaded after the parse, in the order met. That order matters,
  // since the first of several equal defines wins.
  std::vector<std::string> includes;
  KeyLine line;
  std::int32_t word = 0;
  bool isDefine = false;
  for (;;) {
    const Parser::Token tok = parser.Next(line, word, isDefine);
    if (tok == Parser::Token::End) break;
    if (tok == Parser::Token::Block) {
      AddNode(db, true, line);
    } else {
      // Directives become key nodes too, so the "#include" and "#define" lines of a loaded text
      // can be found like other keys.
      AddNode(db, false, line);
      if (tok == Parser::Token::Directive && !isDefine && SameName(db.text.data() + word, "include") && line.value != 0)
        includes.emplace_back(db.text.data() + line.value);
    }
  }
  for (const std::string& inc : includes) LoadInclude(db, inc.c_str());
}

// Parses the define store from `begin` on: every key line is a define.
void ParseDefines(Database& db, std::size_t begin) {
  Parser parser(db.defineText, begin, db.defineText.size(), db.valueMode);
  KeyLine line;
  std::int32_t word = 0;
  bool isDefine = false;
  for (;;) {
    const Parser::Token tok = parser.Next(line, word, isDefine);
    if (tok == Parser::Token::End) break;
    // An "#include" inside an included file matches neither case, so includes do not nest. Block
    // lines are passed over, but the keys below them still count as defines.
    if (tok == Parser::Token::Key || (tok == Parser::Token::Directive && isDefine))
      db.defines.push_back(DefineEntry{line.name, line.value});
  }
}

// The sort is stable and new defines are appended behind the old, so equal names keep their load
// order and FindDefine returns the earliest: "A 1" followed later by "A 2" gives 1.
void SortDefines(Database& db) {
  const char* base = db.defineText.data();
  std::stable_sort(db.defines.begin(), db.defines.end(), [base](const DefineEntry& a, const DefineEntry& b) {
    return CompareNames(base + a.name, base + b.name) < 0;
  });
}

std::string JoinDir(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  if (dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

// Reads a whole file through the file layer. 1 read (possibly empty), 0 open failure,
// -1 read failure.
int ReadWhole(const char* name, std::vector<char>& out) {
  out.clear();
  const PackFileHandle h = Pak_OpenFile(name, 0);
  if (h == -1) return 0;
  const std::uint32_t size = Pak_GetFileSize(h);
  int result = 1;
  if (size == 0xFFFFFFFFu || size > kMaxTextFile) {
    result = -1;
  } else if (size > 0) {
    // Caught here rather than further up because the handle must be closed first.
    try {
      out.resize(size);
    } catch (const std::bad_alloc&) {
      Pak_CloseFile(h);
      return -1;
    }
    if (Pak_ReadFile(h, out.data(), size) != static_cast<std::int32_t>(size)) {
      out.clear();
      result = -1;
    }
  }
  Pak_CloseFile(h);
  return result;
}

// Tries the name as given, then beside the file loaded last, then in the include directory. Only
// an open failure moves on to the next place; a read failure ends the search. A missing or empty
// include is passed over and the load still succeeds.
void LoadInclude(Database& db, const char* name) {
  std::vector<char> bytes;
  int r = ReadWhole(name, bytes);
  if (r == 0 && !gLoadDir.empty()) r = ReadWhole(JoinDir(gLoadDir, name).c_str(), bytes);
  if (r == 0 && !gIncludeDir.empty()) r = ReadWhole(JoinDir(gIncludeDir, name).c_str(), bytes);
  if (r != 1 || bytes.empty()) return;
  EnsureStore(db.defineText);
  const std::size_t begin = db.defineText.size();
  db.defineText.insert(db.defineText.end(), bytes.begin(), bytes.end());
  db.defineText.push_back('\r');
  db.defineText.push_back('\n');
  ParseDefines(db, begin);
}

// Adds a text behind those already loaded, so its leading keys join the last block. The bytes must
// not lie in the text store itself, because the insert may move it.
std::int32_t AppendAndParse(const char* bytes, std::size_t length) {
  Database& db = gDb;
  try {
    EnsureStore(db.text);
    const std::size_t begin = db.text.size();
    const std::size_t defineCount = db.defines.size();
    db.text.insert(db.text.end(), bytes, bytes + length);
    // The added line end gives the parser a byte to overwrite when the last name or value runs to
    // the end of the text, so it too is terminated.
    db.text.push_back('\r');
    db.text.push_back('\n');
    ParseText(db, begin);
    if (db.defines.size() != defineCount) SortDefines(db);
    db.text[0] = '\0';
  } catch (const std::bad_alloc&) {
    // A half-parsed text cannot be taken back out, so running out of memory drops every loaded
    // text, not just this one.
    Res_FreeTexts();
    return 0;
  }
  return 1;
}

// Refuses zero, negative values, values between two nodes and indexes past the table. The pointer
// holds only until the node table next grows.
const DefinitionNode* NodeOf(DefinitionBlock handle, std::int32_t* indexOut = nullptr) {
  if (handle <= 0 || (handle - 1) % kNodeBytes != 0) return nullptr;
  const std::int32_t index = (handle - 1) / kNodeBytes;
  if (static_cast<std::size_t>(index) >= gDb.nodes.size()) return nullptr;
  if (indexOut) *indexOut = index;
  return &gDb.nodes[static_cast<std::size_t>(index)];
}

// Node 0 gets handle 1 and node 3 gets 49; NodeOf turns 49 back into 48 / 16 = 3 and refuses 50.
inline DefinitionBlock HandleOf(std::int32_t index) { return index * kNodeBytes + 1; }
inline const char* TextAt(std::int32_t offset) { return gDb.text.data() + offset; }

// The n-th key node (index) of that name in a block, or -1.
std::int32_t FindKey(const char* keyName, std::int32_t n, DefinitionBlock block) {
  const DefinitionNode* node = NodeOf(block);
  if (node == nullptr) return -1;
  if (n < 1) n = 1;
  Database::KeyCursor& c = gDb.cursor;
  std::int32_t link = node->nextKey;
  std::int32_t left = n;
  // The cursor helps only for the same block and name and for an n at or past its own; a smaller n
  // starts again at the block's first key. A null name is matched through anyName, because it is
  // stored as an empty string.
  if (c.link != 0 && c.block == block && c.n <= n && c.anyName == (keyName == nullptr) &&
      (keyName == nullptr || SameName(c.name.c_str(), keyName))) {
    if (c.n == n) return c.link - 1;
    link = gDb.nodes[static_cast<std::size_t>(c.link - 1)].nextKey;
    // With the cursor on the 2nd "item" and the 5th wanted, the walk goes on behind the cursor and
    // counts 3 more.
    left = n - c.n;
  }
  for (; link != 0;) {
    const DefinitionNode& k = gDb.nodes[static_cast<std::size_t>(link - 1)];
    if (keyName == nullptr || SameName(TextAt(k.name), keyName)) {
      if (--left == 0) {
        // Only a hit moves the cursor; a failed search leaves it where it was.
        c.block = block;
        c.anyName = keyName == nullptr;
        c.name = keyName == nullptr ? "" : keyName;
        c.n = n;
        c.link = link;
        return link - 1;
      }
    }
    link = k.nextKey;
  }
  return -1;
}

// Needs the defines sorted by CompareNames, which AppendAndParse sees to after any load that added
// some.
const DefineEntry* FindDefine(const char* name) {
  const char* base = gDb.defineText.data();
  auto it = std::lower_bound(gDb.defines.begin(), gDb.defines.end(), name,
                             [base](const DefineEntry& e, const char* n) { return CompareNames(base + e.name, n) < 0; });
  if (it == gDb.defines.end() || CompareNames(base + it->name, name) != 0) return nullptr;
  return &*it;
}

}  // namespace

std::int32_t Res_LoadText(const char* fileName) {
  if (fileName == nullptr) return 0;
  char dir[kPlatMaxPath] = {};
  Plat_GetFileDir(dir, fileName);
  // A directory with neither a drive letter nor a leading backslash is put behind the start
  // directory. gLoadDir is set even if the load then fails, and later includes of Res_AddText use
  // it as well.
  if (!(dir[0] != '\0' && dir[1] == ':') && dir[0] != '\\') {
    gLoadDir = std::string(Plat_GetStartDir()) + dir;
  } else {
    gLoadDir = dir;
  }
  std::vector<char> bytes;
  int r = ReadWhole(fileName, bytes);
  if (r == 0) r = ReadWhole(JoinDir(gLoadDir, fileName).c_str(), bytes);
  if (r != 1) return 0;
  // A main text of fewer than two bytes holds nothing to load (an included text is taken whole).
  if (bytes.size() < 2) return 1;
  return AppendAndParse(bytes.data(), bytes.size());
}

std::int32_t Res_AddText(const char* text, std::int32_t length) {
  if (length <= 0 || text == nullptr) return 1;
  return AppendAndParse(text, static_cast<std::size_t>(length));
}

// The value mode is a setting, not content, so it outlives the texts.
void Res_FreeTexts() {
  const std::int32_t mode = gDb.valueMode;
  gDb = Database{};
  gDb.valueMode = mode;
}

// There is one save slot: a second save before a restore discards the first. The new empty
// database keeps the value mode in force.
void Res_SaveTexts() {
  gSaved = std::move(gDb);
  gHaveSaved = true;
  const std::int32_t mode = gSaved.valueMode;
  gDb = Database{};
  gDb.valueMode = mode;
}

// The texts loaded since the save are dropped, and the value mode returns to the one saved.
// Without a save this only frees the texts.
void Res_RestoreTexts() {
  if (gHaveSaved) {
    gDb = std::move(gSaved);
  } else {
    Res_FreeTexts();
  }
  gSaved = Database{};
  gHaveSaved = false;
}

// The result counts the terminator: "inc" gives 4, a null directory 1.
std::int32_t Res_SetIncludeDir(const char* directory) {
  gIncludeDir = directory ? directory : "";
  return static_cast<std::int32_t>(gIncludeDir.size() + 1);
}

// Read when a text is parsed, so texts already loaded do not change. Values other than 1 mean 0.
void Res_SetValueMode(std::int32_t mode) { gDb.valueMode = mode == 1 ? 1 : 0; }

// Walks the block chain from node 0 and counts n down on each match; an n below 1 means the first.
DefinitionBlock Res_FindBlock(const char* blockName, std::int32_t n) {
  if (gDb.nodes.empty() || blockName == nullptr) return 0;
  if (n < 1) n = 1;
  std::int32_t index = 0;
  for (;;) {
    const DefinitionNode& node = gDb.nodes[static_cast<std::size_t>(index)];
    if (SameName(TextAt(node.name), blockName) && --n == 0) return HandleOf(index);
    if (node.nextBlock == 0) return 0;
    index = node.nextBlock - 1;
  }
}

// The search begins behind the given block. Handle 0 stands for node 0, so that node itself is not
// returned.
DefinitionBlock Res_NextBlock(const char* blockName, DefinitionBlock block) {
  if (gDb.nodes.empty()) return 0;
  const DefinitionNode* node = block == 0 ? &gDb.nodes[0] : NodeOf(block);
  if (node == nullptr) return 0;
  for (std::int32_t link = node->nextBlock; link != 0;) {
    const DefinitionNode& b = gDb.nodes[static_cast<std::size_t>(link - 1)];
    if (blockName == nullptr || SameName(TextAt(b.name), blockName)) return HandleOf(link - 1);
    link = b.nextBlock;
  }
  return 0;
}

// Unlike Res_NextBlock, the count includes the block it starts from; 0 counts from node 0.
std::int32_t Res_CountBlocks(const char* blockName, DefinitionBlock block) {
  if (gDb.nodes.empty()) return 0;
  std::int32_t index = 0;
  if (block != 0 && NodeOf(block, &index) == nullptr) return 0;
  std::int32_t count = 0;
  for (;;) {
    const DefinitionNode& node = gDb.nodes[static_cast<std::size_t>(index)];
    if (blockName == nullptr || SameName(TextAt(node.name), blockName)) ++count;
    if (node.nextBlock == 0) break;
    index = node.nextBlock - 1;
  }
  return count;
}

// Walks the whole chain without the cursor. Given a key's handle, it counts the keys after that
// one.
std::int32_t Res_CountKeys(const char* keyName, DefinitionBlock block) {
  const DefinitionNode* node = NodeOf(block);
  if (node == nullptr) return 0;
  std::int32_t count = 0;
  for (std::int32_t link = node->nextKey; link != 0;) {
    const DefinitionNode& k = gDb.nodes[static_cast<std::size_t>(link - 1)];
    if (keyName == nullptr || SameName(TextAt(k.name), keyName)) ++count;
    link = k.nextKey;
  }
  return count;
}

const char* Res_GetValue(const char* keyName, std::int32_t n, DefinitionBlock block) {
  const std::int32_t k = FindKey(keyName, n, block);
  if (k < 0) return nullptr;
  // A key without a value gives "", not null, so a caller can tell it from a missing key.
  return TextAt(gDb.nodes[static_cast<std::size_t>(k)].value);
}

// A missing key leaves the buffer untouched. The returned pointer leads to the whole value in the
// store, even where the copy was cut.
const char* Res_GetValue(const char* keyName, std::int32_t n, DefinitionBlock block, char* buffer,
                         std::size_t bufferSize) {
  const char* value = Res_GetValue(keyName, n, block);
  if (value != nullptr && buffer != nullptr) CopyBounded(buffer, bufferSize, value);
  return value;
}

// Reads decimal or 0x hex, with an optional "~" and then "-" in front. Empty text counts as 0 and
// succeeds; on failure `out` is left alone. A leading zero does not mean octal: "010" is 10.
std::int32_t Res_ParseNumber(const char* text, std::int32_t* out) {
  if (text == nullptr) return 0;
  const char* p = text;
  const bool invert = *p == '~';
  if (invert) ++p;
  const bool negate = *p == '-';
  if (negate) ++p;
  std::uint32_t value = 0;
  if (*p != '\0') {
    const int base = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? 16 : 10;
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would otherwise be
    // taken for this number's.
    errno = 0;
    const unsigned long long v = std::strtoull(p, &end, base);
    if (end == p || *end != '\0') return 0;
    // The 32-bit conversion saturates on overflow; a sign it read itself wraps.
    const bool minus = std::strchr(p, '-') != nullptr && std::strchr(p, '-') < end;
    if (errno == ERANGE) {
      value = 0xFFFFFFFFu;
    } else if (minus) {
      // For a sign it reads itself, strtoull returns the number wrapped in 64 bits; subtracting
      // from 0 gives the magnitude back for the range test. "--5" comes here as "-5" and ends as 5
      // after the negation below.
      const unsigned long long magnitude = 0ull - v;
      value = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
    } else {
      value = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
    }
  }
  // Inversion comes before negation: "~5" is -6, and "~-5" is 6.
  if (invert) value = ~value;
  if (negate) value = 0u - value;
  if (out) *out = static_cast<std::int32_t>(value);
  return 1;
}

std::int32_t Res_LookupDefine(char* buffer, std::size_t bufferSize, const char* name) {
  if (name == nullptr || gDb.defines.empty()) return 0;
  const DefineEntry* d = FindDefine(name);
  if (d == nullptr) return 0;
  CopyBounded(buffer, bufferSize, gDb.defineText.data() + d->value);
  return 1;
}

// A number is tried first, so a define whose name reads as a number is never reached. The define's
// value must itself be a number; it is not looked up again.
std::int32_t Res_EvalNumber(const char* text, std::int32_t* out) {
  if (text == nullptr) return 0;
  if (Res_ParseNumber(text, out)) return 1;
  if (gDb.defines.empty()) return 0;
  const DefineEntry* d = FindDefine(text);
  if (d == nullptr) return 0;
  const char* value = gDb.defineText.data() + d->value;
  if (std::strlen(value) >= kDefineText) return 0;  // too long to be a number
  return Res_ParseNumber(value, out);
}

// Returns 0 without touching `out` when the key is missing, so a default set beforehand survives.
// A key with an empty value succeeds with 0.
std::int32_t Res_GetNumber(const char* keyName, std::int32_t n, DefinitionBlock block, std::int32_t* out) {
  const char* value = Res_GetValue(keyName, n, block);
  if (value == nullptr || std::strlen(value) >= kNumberText) return 0;
  return Res_EvalNumber(value, out);
}

const char* Res_EmptyString() { return ""; }

// Handle 0 is no starting point here: it returns 0, so a walk needs the handle of a real block.
DefinitionBlock Res_NextBlockName(DefinitionBlock block, char* nameBuffer, std::size_t nameSize) {
  const DefinitionNode* node = NodeOf(block);
  if (node == nullptr || node->nextBlock == 0) return 0;
  const DefinitionNode& next = gDb.nodes[static_cast<std::size_t>(node->nextBlock - 1)];
  CopyBounded(nameBuffer, nameSize, TextAt(next.name));
  return HandleOf(node->nextBlock - 1);
}

// Takes a block to reach its first key and a key to reach the next, and ends with the block's last
// key.
DefinitionBlock Res_NextKey(DefinitionBlock node, char* nameBuffer, std::size_t nameSize, char* valueBuffer,
                            std::size_t valueSize) {
  const DefinitionNode* n = NodeOf(node);
  if (n == nullptr || n->nextKey == 0) return 0;
  const DefinitionNode& k = gDb.nodes[static_cast<std::size_t>(n->nextKey - 1)];
  CopyBounded(nameBuffer, nameSize, TextAt(k.name));
  CopyBounded(valueBuffer, valueSize, TextAt(k.value));
  return HandleOf(n->nextKey - 1);
}

const char* Res_GetBlockName(DefinitionBlock block) {
  const DefinitionNode* node = NodeOf(block);
  return node ? TextAt(node->name) : nullptr;
}

// Worth asking of handle 1: node 0 heads the block chain even if the first text began with a key
// line.
bool Res_IsBlockNode(DefinitionBlock node) {
  const DefinitionNode* n = NodeOf(node);
  return n != nullptr && n->block;
}

const char* Res_GetNodeValue(DefinitionBlock node) {
  const DefinitionNode* n = NodeOf(node);
  return n ? TextAt(n->value) : nullptr;
}
