#pragma once
// Filling a table text with values. Texts from the tables or the server are never printf
// formats: this substitutes only "%d" (the next number) and "%s" (the next text) in order,
// writes "%%" as "%", copies every other byte as it stands, never reads past the values
// given, and cuts the result to the buffer without splitting a double-byte character.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <variant>

using PregameTextArg = std::variant<std::int64_t, const char*>;

// The length written (always NUL-terminated when size > 0).
std::size_t Pregame_FormatText(char* out, std::size_t size, const char* format, std::initializer_list<PregameTextArg> args);
