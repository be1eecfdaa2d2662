#pragma once
// Numbers written as text in the settings files that the client and the companion programs
// share (qvconfig.ini's values, the starter's cells): the one reader both sides use, so a value
// reads the same wherever it is read. Any thread.

#include <cstdint>
#include <string_view>

namespace os {

// A text read as a decimal integer: blanks, a sign, digits; anything else stops it, no digits
// give 0; values beyond 32 bits stop at the ends.
std::int32_t LeadingInteger(std::string_view text);

}  // namespace os
