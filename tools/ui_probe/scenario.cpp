/*
 * Turns scenario text into a list of commands and hex text into bytes. ParseScenario cuts the text
 * into lines, has SplitWords break each one into words, and takes the first word as the command's
 * name and the rest as its arguments. Reading stops at the first bad line, and the commands before
 * it stay in the output. ParseHex works on its own and keeps no state between calls.
 */
#include "tools/ui_probe/scenario.h"

#include <cctype>

namespace uiprobe {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into words; a quoted word keeps its blanks and ends at the next quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A "#" starts a comment only where a word would begin: a#b stays one word, and so does a
    // quoted "#1".
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        *error = "a quoted word has no closing quote";
        return false;
      }
      // There is no escape for a quote inside a quoted word. Two quotes together give an empty
      // word, and scanning resumes right after the closing quote, so "a"b gives two words, a and
      // b.
      word = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    words->push_back(word);
  }
  return true;
}

}  // namespace

bool ParseScenario(const std::string& text, std::vector<Command>* out, std::string* error) {
  out->clear();
  int number = 0;
  std::size_t at = 0;
  // With <=, text ending in a newline gets one more, empty round, which adds no command. The last
  // line sets `at` to size + 1, which ends the loop.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    std::string why;
    if (!SplitWords(line, &words, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    // Skipped lines have already been counted, so Command::line matches the line in the file.
    if (words.empty()) continue;
    Command c;
    c.name = words[0];
    c.args.assign(words.begin() + 1, words.end());
    c.line = number;
    out->push_back(std::move(c));
  }
  return true;
}

bool ParseHex(const std::string& text, std::vector<unsigned char>* out) {
  out->clear();
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (high >= 0) return false;  // a pair split by a blank
      continue;
    }
    const int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      out->push_back(static_cast<unsigned char>(high << 4 | d));
      high = -1;
    }
  }
  // A digit still waiting for its partner fails the whole text: "0a0" stores 10 and then returns
  // false. Empty text succeeds with no bytes.
  return high < 0;
}

}  // namespace uiprobe
