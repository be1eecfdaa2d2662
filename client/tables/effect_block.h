#pragma once
// Effect blocks: what an item, a magic or a character record does besides its plain numbers,
// read from the repeatable `function` and `function2` lines of its table block. Each line names
// one effect kind by a bit and gives that kind's values; the block records which kinds were
// given (bit words) and their values at fixed places. What an effect does in play is up to the
// code that reads the block.
//
// `function` line shapes (after the kind): value + range (0x40, 0x80, 0x4000, 0x10000 ..
// 0x100000, 0x400000, 0x800000); range (0x10000000, 0x20000000); one value (0x2000); two values
// (0x2, 0x10, 0x20); value, value, range (0x1, 0x4, 0x8; kind 0x1 keeps the range's larger part
// / 10); index + range into the attribute bytes (0x200000, index 0..8); flag list (0x40000000).
// `function2` lines give three values v1, v2, v3: form A (0x80000000, 0x20000000, 0x2000000,
// 0x1000000) keeps v3, v2; form B (0x1, 0x2, 0x4, 0x2000, 0x4000) keeps v1, v3; form C (0x8 ..
// 0x1000) keeps v1, v3, v2; kind 0x40000000 is a flag list. A missing value reports problem 209
// with the line's number; the kind bit is recorded in every case. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/table_read.h"

struct EffectBlock {
  std::uint32_t kinds = 0;    // `function` kinds word; bit 31 marks value-carrying effects
  std::uint32_t status = 0;   // flag lists of `function` kind 0x40000000
  std::uint32_t kinds2 = 0;   // `function2` kinds word
  std::int32_t range20000000 = 0;
  std::int32_t range10000000 = 0;
  std::int32_t value2000 = 0;
  std::int32_t k800000[2] = {};  // value, range
  std::int32_t k400000[2] = {};
  std::uint8_t attributes[10] = {};  // kind 0x200000 entries 0..8; entry 9: a magic's attr_none
  std::int32_t k100000[2] = {};
  std::int32_t k80000[2] = {};
  std::int32_t k40000[2] = {};
  std::int32_t k20000[2] = {};
  std::int32_t k10000[2] = {};
  std::int32_t k4000[2] = {};
  std::int32_t k80[2] = {};
  std::int32_t k40[2] = {};
  std::int32_t k2[2] = {};  // two values
  std::int32_t k10[2] = {};
  std::int32_t k20[2] = {};
  std::int32_t k4[3] = {};  // value, value, range
  std::int32_t k1[3] = {};  // value, value, the range's larger part / 10
  std::int32_t k8[3] = {};
  std::uint32_t status2 = 0;   // flag lists of `function2` kind 0x40000000
  std::int32_t formA[4][2] = {};   // 0x80000000, 0x20000000, 0x2000000, 0x1000000: v3, v2
  std::int32_t formB[5][2] = {};   // 0x1, 0x2, 0x4, 0x2000, 0x4000: v1, v3
  std::int32_t formC[10][3] = {};  // 0x8, 0x10, .. 0x1000: v1, v3, v2
};

// Zero-fills the block and reads every `function` line of the table block in order.
void Tbl_ParseEffectBlock(EffectBlock* block, BlockRef table);
void Tbl_ParseEffectBlock(EffectBlock* block, DefinitionBlock table);
// Reads every `function2` line (and bit 31 of the `function` kinds word); runs after
// Tbl_ParseEffectBlock and does not clear the block.
void Tbl_ParseEffectBlock2(EffectBlock* block, BlockRef table);
void Tbl_ParseEffectBlock2(EffectBlock* block, DefinitionBlock table);
// The kinds words and every non-zero value place, for dumps and tests.
std::string Tbl_DescribeEffectBlock(const EffectBlock& block);
