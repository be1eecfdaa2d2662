// The request header table (see request_headers.h).

#include "tools/testpeer/request_headers.h"

#include <algorithm>
#include <iterator>

namespace testpeer {
namespace {

// Short names keep each table row on one line. A kEither row accepts any serial, because neither
// of the two serial tests in CheckRequestHeader applies to it.
constexpr RequestSerial kFresh = RequestSerial::kFresh, kZero = RequestSerial::kZero, kEither = RequestSerial::kEither;

// By code. The shops, the cart, the Alt-key grid, the hot-key bar and the automatic potions take
// a fresh serial; the item mall's requests and the soldier store, the item use and the logout
// have senders of both kinds.
constexpr RequestHeaderRule kRequestHeaderRules[] = {
    {7, {8, -1}, kZero},
    {2001, {64, -1}, kFresh},
    {2008, {21, -1}, kFresh},
    {2010, {61, -1}, kFresh},
    {2018, {2, -1}, kFresh},
    {2020, {16, -1}, kFresh},
    {2022, {4, -1}, kFresh},
    {2023, {4, -1}, kFresh},
    {2024, {4, -1}, kFresh},
    {2026, {4, -1}, kFresh},
    {2028, {4, -1}, kFresh},
    {2040, {4, -1}, kZero},
    {2042, {25, -1}, kFresh},
    {2044, {1, -1}, kFresh},
    {2141, {4, -1}, kFresh},
    {2241, {4, -1}, kFresh},
    {3001, {4, -1}, kFresh},
    {3002, {8, -1}, kFresh},
    {3003, {4, -1}, kZero},
    {3004, {4, -1}, kEither},
    {3020, {4, -1}, kZero},
    {3022, {26, -1}, kFresh},
    {3027, {6, -1}, kFresh},
    {3030, {20, -1}, kZero},
    {3031, {20, -1}, kZero},
    {3033, {184, -1}, kFresh},
    {3034, {4, -1}, kFresh},
    {3035, {4, -1}, kFresh},
    {3039, {4, -1}, kFresh},
    {3043, {230, -1}, kZero},
    {3044, {234, -1}, kFresh},
    {3046, {22, -1}, kFresh},
    {3047, {2, 14}, kZero},
    {3049, {4, -1}, kFresh},
    {3050, {28, -1}, kFresh},
    {3055, {9, -1}, kZero},
    {3057, {9, -1}, kZero},
    {3059, {8, -1}, kFresh},
    {3067, {30, -1}, kZero},
    {3069, {4, -1}, kFresh},
    {3072, {4, -1}, kZero},
    {3087, {2, -1}, kFresh},
    {3088, {2, -1}, kFresh},
    {3089, {4, -1}, kZero},
    {3090, {4, -1}, kZero},
    {3091, {4, -1}, kZero},
    {3093, {8, -1}, kZero},
    {3097, {23, -1}, kFresh},
    {3098, {1608, -1}, kFresh},
    {3099, {16, -1}, kFresh},
    {3100, {16, -1}, kFresh},
    {3101, {12, -1}, kFresh},
    {3102, {8, -1}, kFresh},
    {3103, {4, -1}, kFresh},
    {3104, {4, -1}, kFresh},
    {3106, {16, -1}, kFresh},
    {3108, {20, -1}, kEither},
    {3112, {8, -1}, kFresh},
    {3115, {4, -1}, kZero},
    {3116, {4, -1}, kZero},
    {3117, {613, -1}, kZero},
    {3118, {4, -1}, kZero},
    {3119, {4, -1}, kFresh},
    {3120, {4, -1}, kZero},
    {3121, {4, -1}, kZero},
    {3122, {216, -1}, kZero},
    {3124, {4, -1}, kZero},
    {3126, {12, -1}, kFresh},
    {3127, {107, -1}, kFresh},
    {3133, {21, -1}, kFresh},
    {3142, {28, -1}, kFresh},
    {3143, {27, -1}, kFresh},
    {3149, {4, -1}, kFresh},
    {3151, {91, -1}, kZero},
    {3157, {12, -1}, kZero},
    {3158, {8, -1}, kFresh},
    {3162, {4, -1}, kFresh},
    {3164, {4, -1}, kZero},
    {3165, {17, -1}, kFresh},
    {3167, {17, -1}, kFresh},
    {3173, {4, -1}, kFresh},
    {3180, {4, -1}, kFresh},
    {3181, {4, -1}, kFresh},
    {3182, {4, -1}, kFresh},
    {3184, {4, -1}, kFresh},
    {3190, {26, -1}, kEither},
    {3191, {164, -1}, kFresh},
    {3192, {2408, -1}, kFresh},
    {3193, {132, -1}, kFresh},
    {3197, {56, 14}, kZero},  // the player's move, or a script's walk
    {3198, {14, -1}, kZero},
    {3199, {28, -1}, kZero},
    {3204, {4, -1}, kFresh},
    {3208, {4, -1}, kFresh},
    {3209, {4, -1}, kFresh},
    {3219, {4, -1}, kFresh},
    {3220, {27, -1}, kFresh},
    {3221, {4, -1}, kFresh},
    {3223, {8, -1}, kFresh},
    {3228, {167, -1}, kFresh},
    {3231, {4, -1}, kFresh},
    {3232, {4, -1}, kFresh},
    {3233, {169, -1}, kFresh},
    {3234, {4, -1}, kFresh},
    {3235, {12, -1}, kFresh},
    {3239, {43, -1}, kZero},
    {3240, {5, -1}, kZero},
    {3244, {281, -1}, kZero},
    {3246, {4, -1}, kZero},
    {3249, {8, -1}, kZero},
    {3253, {23, -1}, kFresh},
    {3259, {12, -1}, kFresh},
    {3261, {4, -1}, kZero},
    {3266, {18, -1}, kZero},
    {3270, {8, -1}, kZero},
    {3273, {7, -1}, kZero},
    {3280, {16, -1}, kZero},
    {3284, {1, -1}, kFresh},
    {3288, {264, -1}, kFresh},
    {3293, {14, -1}, kFresh},
    {3294, {26, -1}, kFresh},
    {3295, {26, -1}, kFresh},
    {3298, {22, -1}, kFresh},
    {3302, {1604, -1}, kFresh},
    {3305, {8, -1}, kFresh},
    {3311, {14, -1}, kFresh},
    {3312, {72, -1}, kFresh},
    {3313, {22, -1}, kFresh},
    {3314, {22, -1}, kFresh},
    {3315, {24, -1}, kFresh},
    {3319, {20, -1}, kFresh},
    {3321, {8, -1}, kFresh},
    {3323, {8, -1}, kFresh},
    {4182, {8, -1}, kFresh},
    {4184, {12, -1}, kZero},
    {4186, {59, -1}, kFresh},
    {4188, {290, -1}, kZero},
    {4190, {13, -1}, kZero},
    {4191, {8, -1}, kZero},
    {4195, {12, -1}, kZero},
    {4205, {0, -1}, kFresh},
    {4211, {5768, -1}, kFresh},
};

// The assistant buys at the supply shop (51) or at the NPC it talks with (an object id) and sends
// its purchase without a serial; the shop window's own purchase names a shop code and takes one.
constexpr uint16_t kBuyRequest = 3191;
// Both values are compared with the first four payload bytes of a purchase. Object ids start at
// 100000, so a smaller number other than 51 counts as a shop code and keeps the table's demand for
// a fresh serial.
constexpr uint32_t kHeaderSupplyShop = 51, kHeaderFirstObjectId = 100000;

}  // namespace

// Finds the row by binary search, so the table must stay in ascending order of code, with each
// code once: a row put in the wrong place could be missed, or hide others. The pointer leads into
// the constant table, so it stays valid and must not be freed.
const RequestHeaderRule* FindRequestHeaderRule(uint16_t code) {
  const auto* end = std::end(kRequestHeaderRules);
  // Gives the first row whose code is not below the one sought, which need not be a match. For
  // 2009 it stops at the row of 2010, and for a code above 4211 it gives the end.
  const auto* it = std::lower_bound(std::begin(kRequestHeaderRules), end, code,
                                    [](const RequestHeaderRule& r, uint16_t c) { return r.code < c; });
  // The end test must come first, since there is no row to read there; the code test then turns a
  // mere neighbour into nullptr.
  return it != end && it->code == code ? it : nullptr;
}

// An empty text means there is nothing to object to, and that includes a code without a row, so a
// request missing from the table passes unchecked. The length is tested before the serial and the
// first mismatch returns, so a request wrong in both ways is reported for its length only.
std::string CheckRequestHeader(uint16_t code, uint32_t serial, const Bytes& payload) {
  const RequestHeaderRule* rule = FindRequestHeaderRule(code);
  if (rule == nullptr) return {};
  // The size is made signed to compare with the table, where -1 fills the place of a second
  // length. No payload has that size, so the filler matches nothing. A first length of 0, as for
  // 4205, accepts just the empty payload.
  const auto size = static_cast<int32_t>(payload.size());
  if (size != rule->lengths[0] && size != rule->lengths[1]) {
    std::string want = std::to_string(rule->lengths[0]);
    // The second length is named only where there is one: 20 bytes sent as 3197 give "3197 length
    // 20, 56 or 14 expected", while 5 bytes sent as 3001 give "3001 length 5, 4 expected".
    if (rule->lengths[1] >= 0) want += " or " + std::to_string(rule->lengths[1]);
    return std::to_string(code) + " length " + std::to_string(size) + ", " + want + " expected";
  }
  // A copy, so that the purchase below can relax the demand for this one request while the table
  // stays as it is.
  RequestSerial kind = rule->serial;
  if (code == kBuyRequest && payload.size() >= 4) {
    // The shop number is read in little-endian order. The top byte is widened before its shift
    // because, as an int, a value of 128 or more would run into the sign bit; the other three
    // bytes fit easily.
    const uint32_t shop = static_cast<uint32_t>(payload[0] | payload[1] << 8 | payload[2] << 16) |
                          static_cast<uint32_t>(payload[3]) << 24;
    // The upper bound leaves out numbers that would be negative as signed 32-bit values; those
    // keep the fresh serial rule. Bytes 33 00 00 00 read as 51 and allow any serial, while 34 00
    // 00 00 read as 52 and still need one other than 0.
    if (shop == kHeaderSupplyShop || (shop >= kHeaderFirstObjectId && shop < 0x80000000u)) kind = kEither;
  }
  // Fresh is tested only as not zero. No earlier serials are remembered here, so a repeated one
  // passes.
  if (kind == kFresh && serial == 0) return std::to_string(code) + " serial 0, a fresh serial expected";
  if (kind == kZero && serial != 0)
    return std::to_string(code) + " serial " + std::to_string(serial) + ", serial 0 expected";
  return {};
}

}  // namespace testpeer
