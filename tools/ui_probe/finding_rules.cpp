#include "tools/ui_probe/finding_rules.h"

#include <algorithm>

#include "tools/ui_probe/windows_being_mended.h"

namespace uiprobe {

namespace {

// Findings a window has by design, each with its reason. A row names the window, the rule and the
// text; a finding of the same window and rule with another text still fails.
constexpr AllowedFinding kAllowedFindings[] = {
    // (none yet: every finding of a window that is not being mended is a fault to mend)
    {"", "", "", ""},
};

}  // namespace

std::string_view FindingWindow(std::string_view line) {
  const std::size_t at = line.find(": ");
  return at == std::string_view::npos ? std::string_view() : line.substr(0, at);
}

FindingVerdict JudgeFinding(std::string_view line, std::span<const AllowedFinding> allowed,
                            std::span<const std::string_view> beingMended) {
  const std::string_view window = FindingWindow(line);
  if (window.empty()) return FindingVerdict::Fails;
  const std::string_view rest = line.substr(window.size() + 2);
  for (const AllowedFinding& a : allowed) {
    if (a.window == nullptr || *a.window == 0 || window != a.window) continue;
    // The rule, then a space and the quoted text (a finding keyed on the road says
    // "text faint or hidden" for either figure).
    const std::string_view rule = a.rule;
    std::string quoted = std::string("\"") + a.text + "\"";
    const bool ruleMatches = rest.substr(0, rule.size()) == rule && rest.size() > rule.size() && rest[rule.size()] == ' ';
    const bool keyed = (rule == "text faint" || rule == "text hidden") &&
                       rest.substr(0, 20) == "text faint or hidden" && rest.size() > 20 && rest[20] == ' ';
    if (!ruleMatches && !keyed) continue;
    const std::size_t textAt = keyed ? 21 : rule.size() + 1;
    if (rest.substr(textAt, quoted.size()) == quoted) return FindingVerdict::Allowed;
  }
  if (std::find(beingMended.begin(), beingMended.end(), window) != beingMended.end()) return FindingVerdict::BeingMended;
  return FindingVerdict::Fails;
}

FindingVerdict JudgeFinding(std::string_view line) { return JudgeFinding(line, AllowedFindings(), WindowsBeingMended()); }

std::span<const AllowedFinding> AllowedFindings() { return kAllowedFindings; }

std::span<const std::string_view> WindowsBeingMended() { return kWindowsBeingMended; }

}  // namespace uiprobe
