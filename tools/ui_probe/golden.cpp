/*
 * Splits both texts into lines, walks them forward by a table of common-subsequence lengths to tag
 * each line kept, removed or added, then prints the changes with their surroundings.
 */
#include "tools/ui_probe/golden.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace uiprobe {

namespace {

// A final '\n' adds no empty line: "a" and "a\n" both give {"a"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string DiffLines(const std::string& expected, const std::string& got) {
  if (expected == got) return {};
  const std::vector<std::string> a = Lines(expected), b = Lines(got);
  // Longest common subsequence over the lines; transcripts are small.
  const std::size_t n = a.size(), m = b.size();
  // l[i][j] covers the suffixes from a[i] and b[j]; the extra zero row and column stand for an
  // exhausted side.
  std::vector<std::vector<std::uint32_t>> l(n + 1, std::vector<std::uint32_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
  std::vector<std::pair<char, std::string>> d;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      d.push_back({' ', a[i]});
      ++i;
      ++j;
    } else if (i < n && (j == m || l[i + 1][j] >= l[i][j + 1])) {
      // A tie removes first, so "x" against "y" gives "- x", then "+ y".
      d.push_back({'-', a[i++]});
    } else {
      d.push_back({'+', b[j++]});
    }
  }
  // Changed lines with two lines of context; gaps become "...".
  constexpr std::size_t kContext = 2;
  std::vector<bool> show(d.size(), false);
  for (std::size_t k = 0; k < d.size(); ++k) {
    if (d[k].first == ' ') continue;
    // The test on k keeps the unsigned subtraction from wrapping.
    for (std::size_t c = (k > kContext ? k - kContext : 0); c < d.size() && c <= k + kContext; ++c) show[c] = true;
  }
  std::string out;
  bool gap = false;
  for (std::size_t k = 0; k < d.size(); ++k) {
    if (!show[k]) {
      gap = true;
      continue;
    }
    // Written only before a shown line, so an unchanged tail leaves no mark.
    if (gap) out += "...\n";
    gap = false;
    out += std::string(1, d[k].first) + " " + d[k].second + "\n";
  }
  // Reached when one text merely lacks the other's final '\n'.
  if (out.empty()) out = "(the texts differ only in their line ends)\n";
  return out;
}

}  // namespace uiprobe
