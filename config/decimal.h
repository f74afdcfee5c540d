// Lenient decimal parsing, the one rule for every number read from an INI
// value or typed into a text box.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// Leading white space skipped, an optional sign, then decimal digits up to the
// first other character; no digits gives 0. A value beyond the 32-bit range
// saturates at INT32_MIN or INT32_MAX.
int32_t ParseDecimal(std::string_view text);

}  // namespace velmora
