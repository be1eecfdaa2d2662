/*
 * Turns numbered problems into message boxes or fatal stops, writes the log and trace, and runs
 * typed developer commands. Text_LoadErrorCatalogue fills g_rep with one text area and a pointer
 * per id, and the report functions build their messages from those pointers. Dbg_OpenLog has to
 * succeed before Dbg_Log writes anything. Dbg_RunDevCommand tries the local switches in DevFlags
 * first, then walks a byte table of command names and passes the argument to RunSlot, which mostly
 * sends a numbered command over the network.
 */
#include "client/shell/problem_reports.h"

#include "client/tables/item_table.h"
#include "client/shell/crash_report.h"

#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/net/message.h"
#include "client/tables/text_tables.h"
#include "client/tables/table_read.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/shape_names.h"

// Services of the world scene and the tables.
void Win_Chat_ShowSystemMessage(const char* text);
std::int32_t Msg_SendGmCommand(std::int32_t command, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                               const char* text);
std::int32_t Msg_SendGmText(std::int32_t kind, const char* text);
std::uint16_t State_GetGmTextKind();

// One bit per developer switch, changed by Dbg_RunDevCommand, by the watch and follow handler in
// RunSlot and by Dbg_ClearAutoBit.
std::uint32_t DevFlags = 0;
// 1 while the current watch text was typed with a separate leading 0, else 0.
std::uint32_t DevWatchZero = 0;

namespace {

// Ids run from 1 to this value, so the pointer array has one slot more and slot 0 lies outside the
// range that lookups accept.
constexpr std::int32_t kCatalogueSize = 400;
// A catalogue file larger than this is not a catalogue.
constexpr std::int32_t kMaxCatalogueFile = 16 * 1024 * 1024;

struct Reports {
  std::array<const char*, kCatalogueSize + 1> texts{};
  // Holds the characters that texts points into. It must not be resized once pointers are stored,
  // and both have to be cleared together.
  std::vector<char> area;
  bool loaded = false;
  // Non-zero silences Text_ReportProblem and Text_ReportProblemWithId; the message box functions
  // do not look at it.
  std::int32_t muted = 0;
  PlatHandle log = kPlatInvalidHandle;
};
Reports g_rep;

// Frees the loaded definition texts also when a fatal report unwinds through the reader.
struct DefinitionTextsGuard {
  ~DefinitionTextsGuard() { Res_FreeTexts(); }
};

const std::string& ProblemCaption() {
  static const std::string caption = "Problem report";
  return caption;
}

const char* Caption() {
  // When id 200 has no text, this lookup also notes it as missing before the fixed caption is
  // used.
  const char* c = Text_GetErrorMessage(200);
  return c ? c : ProblemCaption().c_str();
}

}  // namespace

// --- the catalogue --------------------------------------------------------------------------

void Text_ConvertEscapes(char* text) {
  // Works in place and keeps the length: each two-character escape is overwritten by a space and
  // one other character. Pointers to later texts in the same area therefore stay right. A
  // backslash before any other character, or at the end of the text, is left alone.
  if (text == nullptr) return;
  for (char* p = text; p[0] != '\0'; ++p) {
    if (p[0] != '\\') continue;
    if (p[1] == 'n') {
      p[0] = ' ';
      p[1] = '\r';
      ++p;
    } else if (p[1] == 'r') {
      p[0] = ' ';
      p[1] = '\n';
      ++p;
    } else if (p[1] == '\\') {
      // The second backslash stays, and the extra step keeps it from opening another escape: two
      // backslashes and an n become a space, a backslash and an n.
      p[0] = ' ';
      ++p;
    }
  }
}

void Text_ClearErrorCatalogue() {
  g_rep.texts.fill(nullptr);
  g_rep.area.clear();
  g_rep.loaded = false;
}

void Text_LoadErrorCatalogue(const char* path) {
  Text_ClearErrorCatalogue();
  // The old catalogue is already gone here, so after a failed load each lookup answers null, and
  // Text_ShowProblemReport falls back on its built-in text for code 203.
  if (path == nullptr || Res_LoadText(path) == 0) return;
  DefinitionTextsGuard guard;
  // Puts the caller's mute setting back on every way out, including an exception from the reader.
  struct MuteRestore {
    std::int32_t saved;
    ~MuteRestore() { g_rep.muted = saved; }
  } restore{g_rep.muted};
  const DefinitionBlock block = Res_FindBlock("error_message_chinese", 0);
  // The texts are the values' tails: their total is bounded by the values themselves.
  std::size_t total = 0;
  // This first pass only measures, because the area must have its final size before pointers into
  // it are stored. It ends at the first missing number.
  for (std::int32_t i = 1; block != 0; ++i) {
    const char* value = Res_GetValue("err_msg", i, block);
    if (value == nullptr) break;
    total += std::strlen(value) + 1;
    if (total > static_cast<std::size_t>(kMaxCatalogueFile)) break;
  }
  // Values of 5 and 7 characters need 6 + 8 bytes with their terminators, plus the leading empty
  // text: 15 bytes.
  g_rep.area.assign(total + 1, '\0');
  // The catalogue reader is never muted: broken catalogues always stop the boot.
  g_rep.muted = 0;
  char* const area = g_rep.area.data() + 1;  // the first byte stays an empty text
  // The first callback tells whether an id already has a text, the second stores the pointer.
  // Neither checks the id, so it must lie within 0 to kCatalogueSize.
  Tbl_LoadIdTextPairs(
      "error_message_chinese", "err_msg", IdLineRules{kCatalogueSize, false}, area,
      g_rep.area.data() + g_rep.area.size(),
      [](std::int32_t id) { return g_rep.texts[static_cast<std::size_t>(id)] != nullptr; },
      [](std::int32_t id, char* text) { g_rep.texts[static_cast<std::size_t>(id)] = text; }, Text_ConvertEscapes);
  g_rep.loaded = true;
}

const char* Text_GetErrorMessage(std::int32_t id) {
  // An id out of range is treated like one without text: null, and noted as missing. A pointer
  // that is returned lives until the catalogue is cleared or loaded again.
  const char* text = id >= 1 && id <= kCatalogueSize ? g_rep.texts[static_cast<std::size_t>(id)] : nullptr;
  if (text == nullptr) Res_NoteMissingId(MissingKind::kMessage, id);
  return text;
}

// --- reports --------------------------------------------------------------------------------

std::int32_t Text_ShowProblemReport(std::int32_t code, const char* data, const std::uint32_t* shapeId) {
  // Looks at the pointers directly, so this test notes no missing ids.
  bool empty = true;
  for (const char* t : g_rep.texts) empty = empty && t == nullptr;
  if (empty && code == 203) {
    static const std::string text = os::Big5("遊戲資料檔案不存在 !\n(Game file not found !)");
    Plat_MessageBox(text.c_str(), ProblemCaption().c_str(), mb::kIconWarning);
    return 1;
  }
  const char* base = Text_GetErrorMessage(code);
  // Without a text for the code no box appears, and the 0 tells the caller so.
  if (base == nullptr) return 0;
  // A copy, because details are appended and the catalogue text must stay as it is.
  std::string text = base;
  if (code == 11 && data != nullptr) {
    text += ": ";
    text += data;
  } else if ((code == 12 || code == 13) && shapeId != nullptr) {
    // The file path says more than the number; without one the id itself is added, so 500 gives "
    // 0x1f4".
    const char* path = Shape_GetFilePath(static_cast<ShapeId>(*shapeId));
    if (path != nullptr && path[0] != '\0') {
      text += ": ";
      text += path;
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, " 0x%x", static_cast<unsigned>(*shapeId));
      text += hex;
    }
  } else if ((code == 206 || code == 212) && data != nullptr) {
    text += "\n\n";
    text += data;
  }
  Text_SetWorkText(text.c_str());
  Plat_MessageBox(text.c_str(), Caption(), mb::kIconWarning);
  return 1;
}

std::int32_t Text_ProblemReportCallback(std::int32_t code, const char* text1, const char* /*text2*/) {
  // No shape id is passed on, so codes 12 and 13 show their plain text here.
  return Text_ShowProblemReport(code, text1);
}

std::int32_t Text_ShowMessageById(std::int32_t id, std::uint32_t style) {
  const char* found = Text_GetErrorMessage(id);
  char fallback[40];
  if (found == nullptr) {
    // An id without text still gives a box, for example "Message ID = 57"; the longest such text
    // needs 25 bytes.
    std::snprintf(fallback, sizeof fallback, "Message ID = %d", static_cast<int>(id));
    found = fallback;
  }
  return Plat_MessageBox(found, Caption(), style == 0 ? mb::kIconWarning : style);
}

void Text_MuteReports(std::int32_t on) { g_rep.muted = on; }

void Text_ReportProblem(std::int32_t id, const char* fileName, const char* text) {
  if (g_rep.muted) return;
  std::string report;
  // For a known id 5 and the file a.txt the report starts "(5)", the catalogue text, a line break
  // and "Filename: a.txt"; for an unknown id it starts at the line break.
  if (const char* known = Text_GetErrorMessage(id)) {
    report = "(" + std::to_string(id) + ")" + known;
  }
  report += "\r\nFilename: ";
  report += fileName ? fileName : Res_EmptyString();
  report += "\r\n";
  if (text != nullptr) {
    report += "String: ";
    report += text;
  }
  // Handed over before the fatal call, since control may not come back from that.
  Text_SetWorkText(report.c_str());
  Plat_FatalError(report.c_str());
}

void Text_ReportProblemWithId(std::int32_t id, const char* fileName, const char* text, std::int32_t number) {
  if (g_rep.muted) return;
  std::string withId;
  if (text != nullptr) {
    char digits[40];
    Plat_FormatInteger(static_cast<std::uint32_t>(number), digits, 10, 6, 0);
    withId = std::string(text) + "  ID: " + digits;
  }
  // With a null text this passes an empty string instead of null, so the report still has its
  // "String: " part.
  Text_ReportProblem(id, fileName, withId.c_str());
}

// --- the log and the trace ------------------------------------------------------------------

void Dbg_OpenLog(const char* path) {
  // A log that is already open stays in use; a second path is ignored until Dbg_CloseLog.
  if (g_rep.log != kPlatInvalidHandle || path == nullptr) return;
  char dir[kPlatMaxPath + 1] = {};
  // Only a path that fits the folder buffer gets its folders created; a longer one goes straight
  // to the open calls.
  if (std::strlen(path) < kPlatMaxPath) {
    Plat_GetFileDir(dir, path);
    std::string folders = dir;
    for (char& c : folders) {
      if (c == '/') c = '\\';
    }
    if (!folders.empty()) Plat_CreatePath("", (folders + "\\").c_str());
  }
  // Opening comes first and Plat_CreateFileAlways runs only if it fails, so a log that can be
  // opened is continued by the seek.
  PlatHandle h = Plat_CreateFile(path, 2);
  if (h != kPlatInvalidHandle) {
    Plat_SeekFile(h, 0, 2);
  } else {
    h = Plat_CreateFileAlways(path, 0);
  }
  // If both calls failed this is still the invalid handle: Dbg_Log stays silent and a later
  // Dbg_OpenLog may try again.
  g_rep.log = h;
}

void Dbg_Log(const char* format, ...) {
  if (g_rep.log == kPlatInvalidHandle || format == nullptr) return;
  char text[20480];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf answers the length it wanted, not what it stored, so the length is limited: a
  // 30000-byte message is written as 20479 bytes and the line end.
  std::string line(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
  line += "\r\n";
  Plat_WriteFile(g_rep.log, line.data(), static_cast<std::uint32_t>(line.size()));
}

std::int32_t Dbg_CloseLog() {
  if (g_rep.log == kPlatInvalidHandle) return -1;
  const std::int32_t r = Plat_CloseFile(g_rep.log);
  // Resetting the handle lets Dbg_OpenLog work again and stops a second close.
  g_rep.log = kPlatInvalidHandle;
  return r;
}

void Dbg_Trace(const char* format, ...) {
  if (format == nullptr) return;
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Goes to stderr whether or not a log is open. No line end is added, and a message is cut at
  // 4095 bytes.
  std::fputs(text, stderr);
}

// The typed "auto" command only sets this bit; Dbg_ClearAutoBit is the way to turn it off.
std::int32_t Dbg_IsAutoBit() { return (DevFlags & dev_flags::kAuto) ? 1 : 0; }
void Dbg_ClearAutoBit() { DevFlags &= ~dev_flags::kAuto; }

// --- developer commands ---------------------------------------------------------------------

std::int32_t Dbg_ParseNumbers(const char* text, std::int32_t out[10]) {
  // Answers how many decimal numbers the text holds, at most ten. One bad character, an eleventh
  // number or a value out of range makes the whole result 0, the same as for an empty text, though
  // out may then be partly filled. Callers must go by the count.
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  std::int32_t count = 0;
  while (*p != '\0') {
    if (count == 10) return 0;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    std::int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
      v = v * 10 + (*p - '0');
      // Tested after each digit, so v cannot overflow however many digits follow. The limit is one
      // above the largest positive value to let -2147483648 through.
      if (v > 0x80000000LL) return 0;
    }
    if (negative) v = -v;
    // Refuses +2147483648, which passed the test in the loop.
    if (v > 0x7FFFFFFFLL) return 0;
    out[count++] = static_cast<std::int32_t>(v);
    if (*p == '\0') break;
    // Exactly one space may separate numbers: "5 6" gives two, while "5 " and "5  6" give 0.
    if (*p != ' ' || p[1] == '\0') return 0;
    ++p;
  }
  return count;
}

namespace {

// The names of the further commands are kept scrambled in the program.
constexpr std::uint8_t kDevKey = 0x6D;
// The two marker values cannot occur in a name, which consists of capital letters.
constexpr std::uint8_t kEndByte = 0x00;
constexpr std::uint8_t kArgByte = 0x01;

// One command: its name in capitals, whether an argument must follow, and the case number used in
// RunSlot.
struct DevName {
  const char* name;
  bool argument;
  std::uint8_t slot;
};
constexpr DevName kDevNames[48] = {
    {"GMNOP", false, 0},    {"GOTO", true, 1},       {"GMNOPB", false, 2},   {"WARP", true, 3},
    {"MONEY", true, 4},     {"ITEM", true, 5},       {"SUMMON", true, 6},    {"KILLALL", false, 7},
    {"NOTICE", true, 8},    {"SETVAL", true, 9},     {"MOVETO", true, 10},   {"KICK", true, 11},
    {"HIDE", false, 12},    {"SHOW", false, 13},     {"FIND", true, 14},     {"LEVEL", true, 15},
    {"SKILL", true, 16},    {"GMNOPC", false, 17},   {"SPEED", true, 18},    {"SIGN", true, 19},
    {"PUT", true, 20},      {"SETVAR", true, 21},    {"MUTE", true, 22},     {"WEATHER", true, 23},
    {"WATCH", true, 24},    {"FOLLOW", true, 25},    {"SAY", true, 26},      {"MISSION", true, 27},
    {"GMNOPD", false, 28},  {"GMNOPE", false, 29},   {"RELOAD", false, 30},  {"SAVE", false, 31},
    {"ATTR", true, 32},     {"HEAL", true, 33},      {"MAIL", true, 34},     {"BROADCAST", true, 35},
    {"CLEAR", false, 36},   {"BUFF", true, 37},      {"ONLINE", false, 38},  {"EVENT", true, 39},
    {"TIMER", true, 40},    {"CLOCK", true, 41},     {"STATS", false, 42},   {"PETS", true, 43},
    {"STAGE", true, 44},    {"RESET", false, 45},    {"DUMP", false, 46},    {"SYNC", false, 47},
};

constexpr std::size_t ScrambledSize() {
  std::size_t n = 0;
  // Counts what Scrambled writes, so the array fits exactly: GMNOP takes 5 + 2 = 7 bytes, GOTO
  // takes 4 + 1 + 2 = 7.
  for (const DevName& d : kDevNames) n += std::char_traits<char>::length(d.name) + (d.argument ? 1 : 0) + 2;
  return n;
}

// Name bytes, [argument byte], end byte, slot: all XORed with the key.
constexpr std::array<std::uint8_t, ScrambledSize()> Scrambled() {
  std::array<std::uint8_t, ScrambledSize()> out{};
  std::size_t at = 0;
  for (const DevName& d : kDevNames) {
    for (const char* p = d.name; *p; ++p) out[at++] = static_cast<std::uint8_t>(*p) ^ kDevKey;
    if (d.argument) out[at++] = kArgByte ^ kDevKey;
    out[at++] = kEndByte ^ kDevKey;
    // Slots 0 and 1 equal the marker values, so a reader must take this byte by its place after
    // the end byte and not scan it.
    out[at++] = d.slot ^ kDevKey;
  }
  return out;
}
constexpr auto kScrambledNames = Scrambled();

const char* SkipSpaces(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

std::int32_t Send(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0,
                  std::int32_t d = 0, const char* text = nullptr) {
  return Msg_SendGmCommand(command, a, b, c, d, text);
}

// A word, then the rest after one space.
bool SplitWord(const char* arg, std::string* word, const char** rest) {
  // " Bob 12" gives the word "Bob" and the rest "12". Only one space is skipped after the word, so
  // a second one stays at the start of the rest. False means there was no word.
  const char* p = SkipSpaces(arg);
  const char* start = p;
  while (*p != '\0' && *p != ' ') ++p;
  *word = std::string(start, static_cast<std::size_t>(p - start));
  *rest = *p == ' ' ? p + 1 : p;
  return !word->empty();
}

std::int32_t SendSignMessage(const std::int32_t* v, std::int32_t n) {
  std::uint8_t payload[9] = {};
  std::uint8_t kind = 2;
  std::uint32_t magnitude = 0;
  if (n >= 1 && v[0] != 0) {
    // Sign and size travel apart: kind is 0 for positive, 1 for negative and 2 for zero or no
    // number. For -300 the kind is 1 and the size bytes are 0x2C, 0x01.
    kind = v[0] < 0 ? 1 : 0;
    // Negated as unsigned, because the smallest 32-bit integer has no positive counterpart and
    // negating it as signed would overflow.
    magnitude = v[0] < 0 ? 0u - static_cast<std::uint32_t>(v[0]) : static_cast<std::uint32_t>(v[0]);
  }
  const std::uint16_t second = n >= 2 ? static_cast<std::uint16_t>(v[1]) : 0;
  payload[4] = kind;
  payload[5] = static_cast<std::uint8_t>(magnitude);
  payload[6] = static_cast<std::uint8_t>(magnitude >> 8);
  payload[7] = static_cast<std::uint8_t>(second);
  payload[8] = static_cast<std::uint8_t>(second >> 8);
  Net_SendMessage(0, 0, 3147, payload, sizeof payload, 2);
  return 1;
}

// Carries out one command. A non-zero result ends the search in Dbg_RunDevCommand; 0 lets it go on
// to the later names.
std::int32_t RunSlot(std::int32_t slot, const char* arg) {
  std::int32_t v[10] = {};
  // n is 0 both for no numbers and for a malformed list, so the cases test n before they trust a
  // value.
  const std::int32_t n = Dbg_ParseNumbers(arg, v);
  const char* text = SkipSpaces(arg);
  const std::int32_t A = v[0], B = v[1], C = v[2], D = v[3];
  switch (slot) {
    case 1:
      // Three numbers are refused, as the last two belong together. They are scaled by 64, and 640
      // stands in when they are absent: "5 1 3 4" sends 5, 1, 192, 256.
      if ((n == 1 || n == 2 || n == 4) && A > 0 && A <= 9999) {
        Send(1, A, n >= 2 ? B : 0, n >= 3 ? C * 64 : 640, n >= 4 ? D * 64 : 640);
      }
      return 0;
    case 3: return n == 2 ? (Send(7, A, B), 1) : 0;
    // Held within 0 to 2000000000, so -5 is sent as 0.
    case 4: return n == 1 ? (Send(8, A < 0 ? 0 : (A > 2000000000 ? 2000000000 : A)), 1) : 0;
    case 5: {
      // The first number must name an existing item record, otherwise nothing is sent.
      if (n < 1 || n > 3 || Tbl_GetItemRecord(A) == nullptr) return 0;
      std::int32_t count = 1;
      // A count of 0 is sent as 1 and 12000 as 9999; a count left out is 1.
      if (n >= 2) count = B == 0 ? 1 : (B >= 10000 ? 9999 : B);
      Send(9, A, count, n >= 3 ? C : 0);
      return 1;
    }
    case 6: return (n == 1 || n == 2) ? (Send(3, A, n >= 2 ? B : 0), 1) : 0;
    case 7: Send(5); return 1;
    case 8: Msg_SendGmText(0, text); return 1;
    case 9: return n == 2 ? (Send(10, A, B), 1) : 0;
    case 10: {
      std::string word;
      const char* rest = arg;
      if (!SplitWord(arg, &word, &rest)) return 0;
      std::int32_t number = 0;
      if (*rest != '\0') {
        std::int32_t w[10];
        // The number after the word is optional, but if present it must be a single one after a
        // single space. The test for a space is needed because Dbg_ParseNumbers skips leading
        // ones.
        if (Dbg_ParseNumbers(rest, w) != 1 || *rest == ' ') return 0;
        number = w[0];
      }
      Send(2, number, 0, 0, 0, word.c_str());
      return 1;
    }
    case 11: return *text ? (Send(12, 0, 0, 0, 0, text), 1) : 0;
    case 12: Send(11); return 1;
    case 13: Send(13); return 1;
    case 14: return *text ? (Send(14, 0, 0, 0, 0, text), 1) : 0;
    case 15: return n == 1 ? (Send(15, A), 1) : 0;
    case 16: return n == 1 ? (Send(16, A), 1) : 0;
    case 18: return n == 1 ? (Send(6, A), 1) : 0;
    case 19: return SendSignMessage(v, n);
    case 20:
    case 21: {
      std::string word;
      const char* rest = arg;
      if (!SplitWord(arg, &word, &rest)) return 0;
      std::int32_t w[10] = {};
      const std::int32_t m = Dbg_ParseNumbers(rest, w);
      // Slot 20 takes two or more numbers, a missing third being sent as 0; slot 21 takes exactly
      // two. The comma makes the answer 1 whatever Send returns.
      if (slot == 20 && m >= 2) return Send(17, w[0], w[1], w[2], 0, word.c_str()), 1;
      if (slot == 21 && m == 2) return Send(18, w[0], w[1], 0, 0, word.c_str()), 1;
      return 0;
    }
    case 22: return *text ? (Send(19, 0, 0, 0, 0, text), 1) : 0;
    case 23: return (n == 1 || n == 2) ? (Send(20, A, n >= 2 ? B : 0), 1) : 0;
    case 24:
    case 25: {
      const char* p = arg;
      while (*p == ' ' || *p == '+') ++p;
      std::uint32_t zero = 0;
      // A 0 counts as the mark only when a space or plus sign follows: "0 Bob" sends "Bob" with
      // the mark set, "0Bob" is sent whole.
      if (p[0] == '0' && (p[1] == ' ' || p[1] == '+')) {
        zero = 1;
        ++p;
        while (*p == ' ' || *p == '+') ++p;
      }
      Send(21, 0, 0, 0, 0, p);
      // An empty text is sent too and ends the watch. Typing the name with a trailing space gets
      // here; the bare name does not match, because these commands need an argument.
      if (*p != '\0') {
        DevFlags |= dev_flags::kWatch;
        DevWatchZero = zero;
      } else {
        DevFlags &= ~dev_flags::kWatch;
        DevWatchZero = 0;
      }
      return 1;
    }
    case 26: {
      const std::uint16_t kind = State_GetGmTextKind();
      // With kind 0 nothing is sent, yet the command counts as handled.
      if (kind != 0) Msg_SendGmText(kind, text);
      return 1;
    }
    // From here to slot 47 the answer is 1 even if the arguments do not fit and nothing is sent.
    case 27: if (n >= 1) Send(22, A); return 1;
    case 30: Send(25); return 1;
    case 31: Send(26); return 1;
    case 32: if (n == 2) Send(27, A, B); return 1;
    case 33: if (n == 1) Send(28, A); return 1;
    case 34: {
      const char* p = SkipSpaces(arg);
      const char* space = std::strchr(p, ' ');
      if (space != nullptr) {
        std::string number(p, static_cast<std::size_t>(space - p));
        std::int32_t w[10];
        // "12 hello there" sends the number 12 and the text "hello there"; without a space, or
        // with a bad number, nothing goes out.
        if (Dbg_ParseNumbers(number.c_str(), w) == 1) Send(29, w[0], 0, 0, 0, space + 1);
      }
      return 1;
    }
    case 35: if (*text) Send(30, 0, 0, 0, 0, text); return 1;
    case 36: Send(31); return 1;
    case 37: if (n == 1) Send(32, A); return 1;
    case 38: Send(33); return 1;
    case 39: if (n <= 2) Send(35, A, B); return 1;
    case 40: if (n <= 1) Send(36, A); return 1;
    case 41: if (n <= 1) Send(37, A); return 1;
    case 42: Send(38); return 1;
    case 43: if (n == 1) Send(39, A); return 1;
    // Sent only for a first number from 1 to 6 and a second above 0.
    case 44: if (n == 2 && A >= 1 && A <= 6 && B > 0) Send(40, A, B); return 1;
    case 45: Send(41); return 1;
    case 46: Send(42); return 1;
    case 47: Send(43); return 1;
    default: return 0;  // 0, 2, 17, 28 and 29 do nothing
  }
}

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  // Equal only if both texts ended together: "fp" against "fps" compares the terminator with 's'
  // and fails.
  return *a == *b;
}

void ShowHelp() {
  const char* help = Text_GetName(24299);
  if (help == nullptr) return;
  std::string part;
  for (const char* p = help;; ++p) {
    // '#' separates the lines of the help text, each shown as its own message. The terminator is
    // handled here as well, so the last line is not lost.
    if (*p == '#' || *p == '\0') {
      Win_Chat_ShowSystemMessage(part.c_str());
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
}

}  // namespace

// Runs one typed line and answers 1 when it was handled. The switches and help must match the
// whole line, ignoring case; only the names in the byte table can take an argument.
std::int32_t Dbg_RunDevCommand(const char* text) {
  if (text == nullptr) return 0;
  static const struct {
    const char* name;
    std::uint32_t bit;
  } kToggles[] = {{"fps", dev_flags::kFps},       {"draw", dev_flags::kDraw},         {"trace1", dev_flags::kTrace1},
                  {"trace2", dev_flags::kTrace2}, {"trace3", dev_flags::kTrace3},     {"trace4", dev_flags::kTrace4},
                  {"hideshop", dev_flags::kHideShop}};
  for (const auto& t : kToggles) {
    if (EqualsNoCase(text, t.name)) {
      // Typing the same name again switches the bit back.
      DevFlags ^= t.bit;
      return 1;
    }
  }
  if (EqualsNoCase(text, "auto")) {
    DevFlags |= dev_flags::kAuto;
    return 1;
  }
  if (EqualsNoCase(text, "totalobj")) {
    DevFlags ^= dev_flags::kTotalObj;
    return 1;
  }
  if (EqualsNoCase(text, "?") || EqualsNoCase(text, "h") || EqualsNoCase(text, "help")) {
    ShowHelp();
    return 1;
  }
  std::size_t at = 0;
  // at stands on the first byte of an entry at each turn.
  while (at < kScrambledNames.size()) {
    const char* typed = text;
    bool match = true;
    const char* argument = nullptr;
    std::size_t i = at;
    for (;; ++i) {
      const std::uint8_t b = kScrambledNames[i] ^ kDevKey;
      if (b == kEndByte) {
        // A command without argument must use up the whole line, so "SAVEX" is not SAVE.
        if (argument == nullptr && *typed != '\0') match = false;
        break;
      }
      // After a mismatch the bytes are still read up to the end byte, the only way to find where
      // the next entry starts.
      if (!match) continue;
      if (b == kArgByte) {
        // At least one character must follow the name. The argument keeps its leading space: "goto
        // 5" passes " 5".
        if (*typed == '\0') match = false;
        else argument = typed;
        continue;
      }
      // At the end of the typed text the terminator differs from any letter, so typed never moves
      // past it.
      if (std::toupper(static_cast<unsigned char>(*typed)) != b) {
        match = false;
      } else {
        ++typed;
      }
    }
    const std::int32_t slot = kScrambledNames[i + 1] ^ kDevKey;
    // Steps over the end byte and the slot: for the first entry i is 5, the slot is at 6 and the
    // next entry starts at 7.
    at = i + 2;
    if (!match) continue;
    // Handlers work on their own copy of the argument.
    const std::string work = argument ? argument : "";
    if (RunSlot(slot, work.c_str()) != 0) return 1;
  }
  return 0;
}
