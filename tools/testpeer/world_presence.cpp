// World presence pushes and world-request transcript fields of the test peer (see
// world_presence.h).

#include "tools/testpeer/world_presence.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace testpeer {
namespace {

constexpr size_t kWorldCharacterBytes = 1634;

// Writes the low bytes of v, least significant first. There is no bounds check, so the caller must
// have sized the buffer.
void Put(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Empty parts in the middle are kept, but a trailing separator adds none: "1,2," gives two parts,
// and an empty string gives none.
std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, c)) out.push_back(part);
  return out;
}

// Appends to *out without clearing it, so two calls can gather numbers from separate places, as
// world-entry does around its host word.
bool Numbers(const std::vector<std::string>& words, size_t from, size_t count, std::vector<long long>* out) {
  if (words.size() < from + count) return false;
  for (size_t i = 0; i < count; ++i) {
    long long v = 0;
    if (!ParseNumber(words[from + i], &v)) return false;
    out->push_back(v);
  }
  return true;
}

}  // namespace

Bytes MakeWorldCharacter(uint32_t id, int32_t x, int32_t y, uint8_t width, uint8_t kind, uint16_t body, uint16_t side,
                         const std::string& name) {
  // Every byte not set below stays zero.
  Bytes r(kWorldCharacterBytes, 0);
  r[6] = 100;  // HP and MP percent
  r[7] = 100;
  Put(r, 8, id, 4);
  Put(r, 13, 1, 2);  // officer code
  Put(r, 15, static_cast<uint32_t>(x), 4);
  Put(r, 19, static_cast<uint32_t>(y), 4);
  Put(r, 23, body, 2);  // body code
  Put(r, 25, side, 2);  // side 2: not the players' (0), so they may fight it
  // At most 14 bytes, at 41 to 54; a longer name is cut, and a shorter one is ended by the zero
  // fill.
  for (size_t i = 0; i < name.size() && i < 14; ++i) r[41 + i] = static_cast<uint8_t>(name[i]);
  r[38] = width;  // walk-cell width
  r[39] = kind;   // footprint class
  r[109] = 255;  // no action
  return r;
}

int ParseWorldDirective(const std::vector<std::string>& w, std::vector<ScenarioRule>* rules, std::string* why) {
  // rfind from position 0 can match only at the start, so this is a prefix test. Any word starting
  // with "world-" is claimed, and an unknown one ends as -1 rather than 0.
  if (w.empty() || w[0].rfind("world-", 0) != 0) return 0;
  long long after = 0;
  // Checked before the narrowing to 16 bits, which would otherwise turn 65536 into 0.
  if (w.size() < 3 || !ParseNumber(w[1], &after) || after < 0 || after > 0xFFFF) {
    *why = "bad " + w[0];
    return -1;
  }
  ScenarioRule r;
  r.after = static_cast<uint16_t>(after);
  r.kind = ScenarioRule::kSend;
  std::vector<long long> n;
  if (w[0] == "world-in") {
    r.code = 4018;
    const size_t count = w.size() - 2;
    if (count > 18) {  // a frame holds at most 18 full records
      *why = "world-in: at most 18 characters";
      return -1;
    }
    // The payload opens with a two-byte count, and the records follow back to back; 18 of them
    // make 2 + 18 * 1634 = 29414 bytes.
    r.payload.assign(2, 0);
    Put(r.payload, 0, static_cast<uint32_t>(count), 2);
    for (size_t i = 2; i < w.size(); ++i) {
      const std::vector<std::string> parts = Split(w[i], ':');
      std::vector<long long> v;
      std::string name;
      if (parts.size() == 8) {
        const std::string& hex = parts[7];
        // Each pair of digits becomes one byte, so "41" gives "A"; a lone last digit is dropped.
        // Hex also lets a name contain a colon, which Split would cut at.
        for (size_t k = 0; k + 1 < hex.size() + (hex.size() % 2 ? 1 : 0) && k + 1 < hex.size(); k += 2)
          name += static_cast<char>(std::strtol(hex.substr(k, 2).c_str(), nullptr, 16));
      }
      // The eighth part is the name and must not be parsed as a number. It is recognised by
      // position, so giving a name means giving all four optional numbers before it.
      const size_t numbers = parts.size() == 8 ? 7 : parts.size();
      if (parts.size() < 3 || parts.size() > 8 || !Numbers(parts, 0, numbers, &v)) {
        *why = "world-in: bad character " + w[i];
        return -1;
      }
      // Missing parts take defaults: "5:10:20:2" is character 5 at (10, 20) with width 2, kind 1,
      // body 12 and side 2.
      const Bytes c = MakeWorldCharacter(static_cast<uint32_t>(v[0]), static_cast<int32_t>(v[1]),
                                         static_cast<int32_t>(v[2]), static_cast<uint8_t>(v.size() > 3 ? v[3] : 1),
                                         static_cast<uint8_t>(v.size() > 4 ? v[4] : 1),
                                         static_cast<uint16_t>(v.size() > 5 ? v[5] : 12),
                                         static_cast<uint16_t>(v.size() > 6 ? v[6] : 2), name);
      r.payload.insert(r.payload.end(), c.begin(), c.end());
    }
  } else if (w[0] == "world-walk" && (w.size() == 8 || w.size() == 9) && Numbers(w, 2, w.size() - 2, &n)) {
    r.code = 4008;
    // Five 4-byte values (ID, SX, SY, EX, EY) fill bytes 0 to 19, then come two bytes of speed and
    // one of mode, which is 0 when left out.
    r.payload.assign(23, 0);
    for (int i = 0; i < 5; ++i) Put(r.payload, 4 * static_cast<size_t>(i), static_cast<uint32_t>(n[static_cast<size_t>(i)]), 4);
    Put(r.payload, 20, static_cast<uint32_t>(n[5]), 2);
    r.payload[22] = static_cast<uint8_t>(n.size() > 6 ? n[6] : 0);
  } else if (w[0] == "world-out" && w.size() == 3) {
    r.code = 4019;
    const std::vector<std::string> ids = Split(w[2], ',');
    // Numbers succeeds on an empty list, so the empty case needs its own test.
    if (!Numbers(ids, 0, ids.size(), &n) || n.empty() || n.size() > 1000) {
      *why = "world-out: bad ids";
      return -1;
    }
    // "7,9" gives ten bytes: the count 02 00, then 07 00 00 00 and 09 00 00 00.
    r.payload.assign(2 + 4 * n.size(), 0);
    Put(r.payload, 0, static_cast<uint32_t>(n.size()), 2);
    for (size_t i = 0; i < n.size(); ++i) Put(r.payload, 2 + 4 * i, static_cast<uint32_t>(n[i]), 4);
  } else if (w[0] == "world-entry" && w.size() == 7 && Numbers(w, 2, 3, &n) && Numbers(w, 6, 1, &n)) {
    r.code = 4006;
    r.payload.assign(44, 0);
    Put(r.payload, 4, static_cast<uint32_t>(n[0]), 4);
    Put(r.payload, 8, static_cast<uint32_t>(n[1]), 4);
    Put(r.payload, 12, static_cast<uint32_t>(n[2]), 4);
    // The host may fill bytes 16 to 38; stopping at 23 characters keeps byte 39 zero as its
    // terminator before the port at 40. The port is n[3], since the second Numbers call appended
    // it after MAP, X and Y.
    for (size_t i = 0; i < w[5].size() && i < 23; ++i) r.payload[16 + i] = static_cast<uint8_t>(w[5][i]);
    Put(r.payload, 40, static_cast<uint32_t>(n[3]), 4);
  } else {
    *why = "bad " + w[0];
    return -1;
  }
  // Reached only by a complete rule, so a malformed line leaves *rules unchanged.
  rules->push_back(std::move(r));
  return 1;
}

// A listed code with an empty payload still yields " bytes=", which sets it apart from an unlisted
// code's empty string.
std::string WorldRequestFields(uint16_t code, const Bytes& payload) {
  switch (code) {
    case 3019: case 3076: case 3113: case 3137: case 3194: case 3195: case 3196: case 3197: break;
    case 2040: case 3022: case 3046: case 3047: case 3205: case 3206: case 3286: break;  // the status window's
    case 3190: break;  // the item use: the used slot and the target
    case 3259: case 3310: break;  // the wawa panels' slots
    default: return {};
  }
  std::string out = " bytes=";
  char hex[3];
  for (uint8_t b : payload) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}

}  // namespace testpeer
