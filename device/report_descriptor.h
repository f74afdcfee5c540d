// A HID report descriptor read for what the driver needs of each top-level
// collection: its usage page and usage, and its report lengths counted as
// Windows' HidP_GetCaps counts them (the longest report of each kind in the
// collection, in whole bytes, plus one byte for the report id, which is
// counted even when the descriptor uses no report ids). Pure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

struct CollectionReports {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  // 0 when the collection has no report of that kind.
  std::size_t inputReportLength = 0;
  std::size_t outputReportLength = 0;
  std::size_t featureReportLength = 0;

  bool operator==(const CollectionReports&) const = default;
};

// The top-level collections in descriptor order. A malformed descriptor (an
// item cut off at the end, unbalanced collections) gives the collections
// read up to the fault; it never reads outside descriptor.
std::vector<CollectionReports> ParseReportDescriptor(std::span<const uint8_t> descriptor);

}  // namespace velmora
