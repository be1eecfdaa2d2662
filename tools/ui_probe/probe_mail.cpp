// The mail forms as a scenario sees them: the receive form's rows, selection, text and date, the
// send form's boxes, batch mode and queue, the friend picker (`mail dump`), and the backup files
// on disk.

#include "tools/ui_probe/probe_mail.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/forms/form_listeners.h"
#include "client/forms/mail_forms.h"
#include "engine/platform/os/text.h"

namespace uiprobe {

namespace {

// Bounded by the field's size as well as by a zero byte, so a field filled to its last byte is
// read whole and not beyond.
std::string MailUtf8(const char* field, std::size_t size) {
  return os::Big5ToUtf8(std::string(field, ::strnlen(field, size)));
}

// A missing box and an empty one both give an empty string. Line breaks at the end are cut and
// inner ones stay: "a\nb\n\n" becomes "a\nb" before the conversion.
std::string MailBoxText(const hEdit* box) {
  char buffer[512] = {};
  if (box == nullptr || box->GetText(buffer, sizeof buffer) == 0) return {};
  std::string text = buffer;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return os::Big5ToUtf8(text);
}

}  // namespace

std::string DescribeMailForms() {
  std::string out;
  // The form is reached through its listener. The cast gives null both when nobody listens and
  // when the listener is of another class, and the block is skipped either way.
  if (auto* recv = dynamic_cast<hFormMenuRecvMail*>(Form_GetListener(kListenRecvMail5))) {
    hListRecvMail* list = recv->list();
    // Zero rows for a missing list also keeps the loop below from using the null pointer.
    const std::int32_t rows = list != nullptr ? list->RowCount() : 0;
    out += "receive form, " + std::to_string(rows) + " rows\n";
    for (std::int32_t i = 0; i < rows; ++i) {
      const MailRow* r = list->Row(i);
      // Rows without a mail are skipped but keep their index, so the printed numbers can jump and
      // the count above can exceed the lines that follow.
      if (r == nullptr || Mail_Id(r->mail) == 0) continue;
      const MailRecord& m = r->mail;
      const std::uint32_t kind = m.attachment[0].kind, code = m.attachment[0].itemCode;
      out += "row " + std::to_string(i) + " id " + std::to_string(Mail_Id(m)) + " from \"" +
             MailUtf8(m.sender, sizeof m.sender) + "\" title \"" + MailUtf8(m.title, sizeof m.title) + "\"" +
             (Mail_IsSettled(m) ? " settled" : "") + (r->selected ? " selected" : "") +
             (kind == 2 ? " item " + std::to_string(code) + " x" + std::to_string(+m.attachment[0].count) : "") + "\n";
    }
    out += "title \"" + os::Big5ToUtf8(recv->titleText()->caption) + "\" date \"" + recv->dateText()->caption +
           "\" text \"" + MailBoxText(recv->textView()) + "\" delete " +
           (recv->deleteButton() != nullptr && recv->deleteButton()->shown() ? "shown" : "hidden") + "\n";
  }
  if (auto* send = dynamic_cast<hFormMenuSendMail*>(Form_GetListener(kListenSendMail))) {
    out += "send form to \"" + MailBoxText(send->recipientBox()) + "\" title \"" + MailBoxText(send->titleBox()) +
           "\" text \"" + MailBoxText(send->textBox()) + "\" mode " + std::to_string(send->mode()) + " queued " +
           std::to_string(send->queue().size()) + " picker " + (send->picker() != nullptr ? "open" : "none") + "\n";
  }
  // Tested before the backups are added, so the message appears when neither form was found,
  // whatever lies on disk.
  if (out.empty()) out = "no mail form\n";
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed, a folder that cannot be opened yields an empty range instead of an
  // exception, and the dump says "backups 0".
  for (const auto& e : std::filesystem::directory_iterator(kMailBackupFolder, ec)) names.push_back(e.path().filename().string());
  // A directory is listed in no specified order; sorting lets two dumps be compared line by line.
  std::sort(names.begin(), names.end());
  out += "backups " + std::to_string(names.size()) + "\n";
  for (const std::string& n : names) out += "backup " + os::Big5ToUtf8(n) + "\n";
  return out;
}

}  // namespace uiprobe
