#pragma once
// Problem reports: the error catalogue DATA\ERRORMESSAGE.TXT (texts by id 1..400), the
// platform's error callback, fatal reports of broken data and message boxes by id. Also the
// developer chat commands and their flags word, the appending log file and the debug trace.

#include <cstdint>

struct SceneObject;

namespace dev_flags {
inline constexpr std::uint32_t kFps = 0x1;
inline constexpr std::uint32_t kDraw = 0x2;
inline constexpr std::uint32_t kTrace1 = 0x8;
inline constexpr std::uint32_t kWatch = 0x10;
inline constexpr std::uint32_t kTrace2 = 0x20;
inline constexpr std::uint32_t kTrace3 = 0x40;
inline constexpr std::uint32_t kTrace4 = 0x80;
inline constexpr std::uint32_t kHideShop = 0x100;
inline constexpr std::uint32_t kAuto = 0x200;
inline constexpr std::uint32_t kTotalObj = 0x400;
}  // namespace dev_flags

extern std::uint32_t DevFlags;
// The dropped-zero flag of GM handler slots 24 and 25.
extern std::uint32_t DevWatchZero;

// Reads the catalogue from a definition text (empty when the file cannot be loaded).
void Text_LoadErrorCatalogue(const char* path);
void Text_ClearErrorCatalogue();
const char* Text_GetErrorMessage(std::int32_t id);
// 1 when it showed the report, 0 when the catalogue has no text for the code. For codes 12 and
// 13 the shape id is given instead of a text.
std::int32_t Text_ShowProblemReport(std::int32_t code, const char* text, const std::uint32_t* shapeId = nullptr);
// The platform error callback form of Text_ShowProblemReport.
std::int32_t Text_ProblemReportCallback(std::int32_t code, const char* text1, const char* text2);
std::int32_t Text_ShowMessageById(std::int32_t id, std::uint32_t style);
void Text_ReportProblem(std::int32_t id, const char* fileName, const char* text);
void Text_ReportProblemWithId(std::int32_t id, const char* fileName, const char* text, std::int32_t number);
void Text_MuteReports(std::int32_t on);
// a "\n" pair becomes a space and CR, "\r" a space and LF, "\\" a space and a backslash.
void Text_ConvertEscapes(char* text);

std::int32_t Dbg_RunDevCommand(const char* text);
// Developer console: a window object on plane 398 centred on the screen with a 64-character
// edit box; every line entered runs as a developer command, Up and Down bring back the last
// line, and the console closes itself (adding 1 to *closeCounter when given) once the HUD hides
// the interface. One console at a time: a second call answers the open one. Null when the
// window cannot be created.
SceneObject* Dbg_OpenConsole(std::int32_t* closeCounter);
// Numbers separated by single spaces after leading spaces; the count, 0 when malformed or more
// than ten.
std::int32_t Dbg_ParseNumbers(const char* text, std::int32_t out[10]);
void Dbg_OpenLog(const char* path);
void Dbg_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::int32_t Dbg_CloseLog();
std::int32_t Dbg_IsAutoBit();
void Dbg_ClearAutoBit();
void Dbg_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
