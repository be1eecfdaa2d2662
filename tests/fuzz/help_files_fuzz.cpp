// Reads arbitrary bytes as helpex.txt and as taibai.txt, looks up every id read, examines every
// PLUG entry for a destination and wraps every text at a few widths: nothing may read past the
// text or grow a box or table beyond its cap.
#include <cstdint>
#include <string>
#include <vector>

#include "client/forms/help_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string copy = text;
  Help_ResetData();
  Help_ReadText(Form_GetHelpData(), text.data());
  const HelpData& help = Form_GetHelpData();
  for (const HelpButton& b : help.buttons) Help_FindOpen(b.open.c_str());
  for (const HelpItem& item : help.items) {
    for (const std::string& plug : item.plugs) Help_ParsePlug(plug, nullptr);
    for (const std::string& id : item.texts) Help_FindText(id.c_str());
  }
  std::vector<std::string> lines;
  for (const HelpText& t : help.texts)
    for (std::int32_t width : {-1, 0, 1, 2, 32}) {
      Help_WrapText(t.name.c_str(), &lines, 0, width);
      Help_WrapText(t.tip.c_str(), &lines, 1, width);
    }
  // The raw bytes as one text (cut at their first NUL, as a C text is).
  Help_WrapText(copy.c_str(), &lines, 1, 5);
  Help_ResetData();

  Taibai_ResetData();
  Taibai_ReadText(Taibai_GetData(), copy.data());
  for (const auto& box : Taibai_GetData().boxStore)
    if (box->entries.size() > kTaibaiBoxEntries) __builtin_trap();
  Taibai_ResetData();
  return 0;
}
