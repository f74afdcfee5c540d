// HID report descriptors as a device (or a hostile one) presents them.
// Report lengths must stay within what the item sizes allow, never wrap.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  for (const velmora::CollectionReports& c : velmora::ParseReportDescriptor(std::span(data, size))) {
    // At most 2^40 bits per report (the parser's bound), plus the id byte.
    constexpr std::size_t kLongest = (std::size_t{1} << 37) + 1;
    if (c.inputReportLength > kLongest || c.outputReportLength > kLongest ||
        c.featureReportLength > kLongest) {
      __builtin_trap();
    }
  }
  return 0;
}
