#include "engine/platform/os/dialog.h"

#include <cstdio>
#include <deque>

#include "engine/platform/os/backend.h"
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

int MessageBox(const char* textBig5, const char* captionBig5, std::uint32_t type) {
  std::string text = textBig5 ? textBig5 : "";
  std::string caption = captionBig5 ? captionBig5 : "";
  if (!IsHeadless()) {
    // The desktop's box, not SDL's: SDL draws its X11 box in a forked copy of this process,
    // whose threads' locks it inherits (a hang, or a crash in the copy), with core X fonts that
    // have no Chinese.
    int answer = 0;
    if (desktop::RunMessageBox(Big5ToUtf8(text), Big5ToUtf8(caption), type, &answer)) return answer;
    // No desktop box: say it on stderr, readable, and take the first button.
    std::fprintf(stderr, "[box] %s: %s\n", Big5ToUtf8(caption).c_str(), Big5ToUtf8(text).c_str());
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
