#pragma once
// What becomes of a finding of the visibility check: every finding fails its scenario, but for
// two tables kept here, never in a golden.
//
//   kAllowedFindings     a finding a window has by design (window, rule and text, with the reason):
//                        left out of the transcript altogether
//   kWindowsBeingMended  windows still being mended (windows_being_mended.h, written by
//                        tools/ui_probe/list_unclean.sh): their findings are recorded in the golden,
//                        so a mend or a regression shows as a golden diff, but do not fail the run
//
// A finding names its window first, as the check names it ("menu 22 hForm_Auction",
// "window login", "tooltip"), then its rule ("text faint", "stray tooltip", "scroll", ...) and the
// text in double quotes where it has one.

#include <span>
#include <string>
#include <string_view>

namespace uiprobe {

struct AllowedFinding {
  const char* window;  // as the finding names it
  const char* rule;    // the words after the window's colon up to the text: "text overlaps"
  const char* text;    // the text's words (UTF-8) as the finding quotes them
  const char* reason;  // why the window draws it so
};

enum class FindingVerdict { Fails, Allowed, BeingMended };

// The window a finding line names (the words before its first ": ").
std::string_view FindingWindow(std::string_view line);
// The verdict on a finding line, by the tables given.
FindingVerdict JudgeFinding(std::string_view line, std::span<const AllowedFinding> allowed,
                            std::span<const std::string_view> beingMended);
// By the check's own tables.
FindingVerdict JudgeFinding(std::string_view line);

std::span<const AllowedFinding> AllowedFindings();
std::span<const std::string_view> WindowsBeingMended();

}  // namespace uiprobe
