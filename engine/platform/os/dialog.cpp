#include "engine/platform/os/dialog.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "engine/platform/os/backend.h"
#include "engine/platform/os/crash.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"

namespace os {
namespace {

struct HeadlessBoxes {
  std::deque<std::vector<std::string>> dialogAnswers;
  std::vector<FileDialogSpec> dialogs;
  std::deque<int> answers;
  std::vector<headless::BoxRecord> records;
  std::uint32_t openTime = 0;
  bool echo = true;
};

HeadlessBoxes& BoxState() {
  static HeadlessBoxes b;
  return b;
}

int FirstButton(std::uint32_t type) {
  switch (type & 0xF) {
    case 3:
    case 4: return 6;  // yes
    case 5: return 4;  // retry
    default: return 1; // ok
  }
}

}  // namespace

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

bool SdlBoxCanDraw(const std::string& textUtf8, const std::string& captionUtf8) {
  for (const std::string* s : {&textUtf8, &captionUtf8})
    for (unsigned char c : *s)
      if (c >= 0x80) return false;
  return true;
}

int MessageBox(const char* textBig5, const char* captionBig5, std::uint32_t type) {
  std::string text = textBig5 ? textBig5 : "";
  std::string caption = captionBig5 ? captionBig5 : "";
  if (!IsHeadless()) {
    const std::string textUtf8 = Big5ToUtf8(text), captionUtf8 = Big5ToUtf8(caption);
    int answer = 0;
    if (HaveDisplay()) {
      // The desktop's own box first: it looks like the player's other boxes.
      if (desktop::RunMessageBox(textUtf8, captionUtf8, type, &answer)) return answer;
      // A program that answers "--message-box" shows the box from a fresh process of its own:
      // SDL's X11 box is drawn in a forked copy of the process that asks, whose other threads'
      // locks the copy would inherit. Other programs show it in place.
      if (BoxHelperEnabled()) {
        if (ShowBoxExternally(textUtf8, captionUtf8, type, &answer)) return answer;
      } else {
#ifdef QV_WITH_SDL2
        if (sdl2::ShowDrawnBox(textUtf8, captionUtf8, type, &answer)) return answer;
        if (SdlBoxCanDraw(textUtf8, captionUtf8) && sdl2::ShowMessageBox(textUtf8, captionUtf8, type, &answer))
          return answer;
#endif
      }
    }
    // No display, or no box could be shown: say it on stderr, readable, and take the first button.
    std::fprintf(stderr, "[box] %s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    std::fflush(stderr);
    return FirstButton(type);
  }
  HeadlessBoxes& b = BoxState();
  int answer = FirstButton(type);
  if (!b.answers.empty()) {
    answer = b.answers.front();
    b.answers.pop_front();
  }
  if (b.echo) {
    std::fprintf(stderr, "[box] %s: %s\n", Big5ToUtf8(caption).c_str(), Big5ToUtf8(text).c_str());
    std::fflush(stderr);
  }
  b.records.push_back(headless::BoxRecord{text, caption, type, answer});
  if (b.openTime) headless::Advance(b.openTime);
  return answer;
}

std::vector<std::string> FileDialog(const FileDialogSpec& desc) {
  if (!IsHeadless()) return desktop::RunChooser(desc);
  HeadlessBoxes& b = BoxState();
  b.dialogs.push_back(desc);
  if (b.dialogAnswers.empty()) return {};
  std::vector<std::string> answer = b.dialogAnswers.front();
  b.dialogAnswers.pop_front();
  return answer;
}

namespace headless {
void QueueDialogAnswer(const std::vector<std::string>& paths) { BoxState().dialogAnswers.push_back(paths); }
const std::vector<FileDialogSpec>& Dialogs() { return BoxState().dialogs; }
void ClearDialogs() {
  BoxState().dialogs.clear();
  BoxState().dialogAnswers.clear();
}
void QueueBoxAnswers(const std::vector<int>& answers) {
  for (int a : answers) BoxState().answers.push_back(a);
}
const std::vector<BoxRecord>& Boxes() { return BoxState().records; }
void ClearBoxes() {
  BoxState().records.clear();
  BoxState().answers.clear();
}
void SetBoxOpenTime(std::uint32_t ms) { BoxState().openTime = ms; }
void SetBoxEcho(bool on) { BoxState().echo = on; }
}  // namespace headless

}  // namespace os
