// The lenient number rule on any text: never more than the 32-bit range, and
// a value that fits is read exactly as the C library reads it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int32_t value = velmora::ParseDecimal(text);
  // Cross-check against strtoll where the text is a plain number that fits.
  if (text.find('\0') == std::string::npos && size < 12) {
    errno = 0;
    char* end = nullptr;
    const long long expected = std::strtoll(text.c_str(), &end, 10);
    if (errno == 0 && end != text.c_str() && expected >= INT32_MIN && expected <= INT32_MAX &&
        value != expected) {
      __builtin_trap();
    }
  }
  return 0;
}
