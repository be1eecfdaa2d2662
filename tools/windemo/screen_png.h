#pragma once
// Writing the game's 16-bit screen (RGB565 or RGB555) as an 8-bit RGB PNG: the one PNG writer
// of the tools that take screenshots (textdemo, ui_probe) and of the tests that keep them.

#include <cstdint>
#include <string>
#include <vector>

namespace screenpng {

// Rows of `w` 16-bit pixels, `pitchBytes` apart. False when the file cannot be written.
bool WriteScreen(const std::string& path, const std::uint16_t* pixels, std::int32_t pitchBytes, std::int32_t w,
                 std::int32_t h, bool is555);
// Rows of `w` pixels of three bytes (r, g, b), packed. False when the file cannot be written.
bool WriteRgb(const std::string& path, const std::uint8_t* rgb, std::int32_t w, std::int32_t h);

// Reads an 8-bit RGB PNG (as the writers above make them) into `rgb` (w * h * 3 bytes, packed).
// False, with the outputs untouched, for a file that is missing, not a PNG or of another kind.
bool ReadRgb(const std::string& path, std::vector<std::uint8_t>* rgb, std::int32_t* w, std::int32_t* h);

}  // namespace screenpng
