#pragma once
// One horizontal run of a queued entry on one screen row.
//
// Nine words: x, source, length, step, next, mode, colour, start fraction, alpha. The
// source, next and alpha words are pointer-sized; the members are ordered to pack them.

#include <cstdint>

struct RowSpan {
  int32_t x;                 // screen x of the first pixel
  int32_t length;            // screen pixels; 0 or less only in list sentinels
  const uint8_t* src;        // first source word (16-bit pixels) or first glyph byte
  int32_t step;              // 16.16 source step; glyph spans: 4-bit cells to skip
  uint32_t mode;             // entry flags with the blitter's mode number in the low bits
  RowSpan* next;             // next span of the same row list
  uint32_t colour;           // entry's processed colour word
  uint32_t frac;             // high half: fraction consumed before the first pixel
  const uint8_t* alpha;      // mode 0x16: alpha byte of the first pixel
};
