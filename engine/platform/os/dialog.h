#pragma once
// Modal boxes at the OS boundary. Texts are Big5; they are turned into UTF-8 here.
// With a display: the desktop's zenity box where it is installed, else the box the game draws
// itself with a CJK face (drawn_box.h), else, for a text of plain ASCII only, SDL's own box
// (its X11 box draws with the X server's core fonts, which seldom have Chinese). Without a
// display, or when no box could be shown, the text goes to stderr and the first button is the
// answer. Headless: recorded, echoed to stderr and answered from a queue (default: the first
// button), never blocking.

#include <cstdint>
#include <string>
#include <vector>

namespace os {

// type: Win32 MB_* bits (buttons in the low nibble, icon in 0xF0). Answers IDOK (1),
// IDCANCEL (2), IDYES (6), IDNO (7) or IDRETRY (4).
int MessageBox(const char* textBig5, const char* captionBig5, std::uint32_t type);

// File and folder choosers. Paths are game paths ("\" separators).
enum class FileDialogKind { Open, Save, OpenMultiple, Folder };
struct FileDialogSpec {
  FileDialogKind kind;
  std::string titleBig5;
  std::string pattern;     // e.g. "*.bmp"; empty = all files
  std::string initialDir;  // game path
  std::string initialName;
};
// The chosen paths (one, or several for OpenMultiple); empty when cancelled or when no
// chooser is available.
std::vector<std::string> FileDialog(const FileDialogSpec& desc);

namespace headless {
// Answers for the next file dialogs, in order (an empty list is a cancel); without a queued
// answer a dialog is cancelled. Each dialog's request is recorded.
void QueueDialogAnswer(const std::vector<std::string>& paths);
const std::vector<FileDialogSpec>& Dialogs();
void ClearDialogs();

struct BoxRecord {
  std::string text;     // Big5, as given
  std::string caption;  // Big5, as given
  std::uint32_t type;
  int answer;
};
// Answers for the next boxes, in order; when the queue is empty a box answers with its
// first button (IDOK, IDYES or IDRETRY).
void QueueBoxAnswers(const std::vector<int>& answers);
const std::vector<BoxRecord>& Boxes();
void ClearBoxes();
// How long a headless box "stays open" on the virtual clock (default 0).
void SetBoxOpenTime(std::uint32_t ms);
// Whether boxes are echoed to stderr as "[box] <caption>: <text>" (default on).
void SetBoxEcho(bool on);
}  // namespace headless

namespace desktop {
// The desktop's chooser (zenity, started without a shell); empty when cancelled or missing.
std::vector<std::string> RunChooser(const FileDialogSpec& desc);
// The desktop's message box (zenity, started without a shell, waited for): it draws Chinese
// with the desktop's fonts. Answers as os::MessageBox; false when zenity is not there.
bool RunMessageBox(const std::string& textUtf8, const std::string& captionUtf8, std::uint32_t type, int* answer);
}  // namespace desktop

namespace sdl2 {
// SDL's own box; false when no box could be shown (no display).
bool ShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                    std::uint32_t type, int* answer);
// The drawn box (drawn_box.h) in a window of its own, waited for; false when it could not be
// shown (no display, no CJK face).
bool ShowDrawnBox(const std::string& textUtf8, const std::string& captionUtf8, std::uint32_t type, int* answer);
}  // namespace sdl2

// Whether a box may be shown at all: an X11 or Wayland display is named in the environment.
bool HaveDisplay();
// Whether SDL's own box can show the text: plain ASCII only (see above).
bool SdlBoxCanDraw(const std::string& textUtf8, const std::string& captionUtf8);

}  // namespace os
