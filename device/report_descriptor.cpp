#include "device/report_descriptor.h"

#include <algorithm>
#include <map>

namespace velmora {
namespace {

// Item types of the short item prefix (bits 2..3).
constexpr uint8_t kTypeMain = 0;
constexpr uint8_t kTypeGlobal = 1;
constexpr uint8_t kTypeLocal = 2;

// Main item tags.
constexpr uint8_t kTagInput = 0x8;
constexpr uint8_t kTagOutput = 0x9;
constexpr uint8_t kTagFeature = 0xB;
constexpr uint8_t kTagCollection = 0xA;
constexpr uint8_t kTagEndCollection = 0xC;

// Global item tags.
constexpr uint8_t kTagUsagePage = 0x0;
constexpr uint8_t kTagReportSize = 0x7;
constexpr uint8_t kTagReportId = 0x8;
constexpr uint8_t kTagReportCount = 0x9;
constexpr uint8_t kTagPush = 0xA;
constexpr uint8_t kTagPop = 0xB;

// Local item tags.
constexpr uint8_t kTagUsage = 0x0;

constexpr uint8_t kLongItemPrefix = 0xFE;

// The bits of a report saturate here: no real report comes near, and the
// bound keeps every sum far from wrapping.
constexpr uint64_t kMaxReportBits = uint64_t{1} << 40;

struct GlobalState {
  uint16_t usagePage = 0;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint8_t reportId = 0;
};

enum ReportKind { kInput, kOutput, kFeature, kReportKinds };

struct OpenCollection {
  CollectionReports reports;
  // Bits per report id, per kind.
  std::map<uint8_t, uint64_t> bits[kReportKinds];
};

std::size_t ByteLength(const std::map<uint8_t, uint64_t>& bitsPerReport) {
  uint64_t longest = 0;
  for (const auto& [id, bits] : bitsPerReport) longest = std::max(longest, bits);
  if (bitsPerReport.empty()) return 0;
  return static_cast<std::size_t>((longest + 7) / 8 + 1);
}

}  // namespace

std::vector<CollectionReports> ParseReportDescriptor(std::span<const uint8_t> descriptor) {
  std::vector<CollectionReports> collections;
  GlobalState global;
  std::vector<GlobalState> pushed;
  // The first local usage since the last main item, page in the high half.
  bool haveUsage = false;
  uint32_t usage = 0;
  int depth = 0;
  OpenCollection top;

  std::size_t pos = 0;
  while (pos < descriptor.size()) {
    const uint8_t prefix = descriptor[pos];
    if (prefix == kLongItemPrefix) {
      if (pos + 2 >= descriptor.size()) break;
      pos += 3 + std::size_t{descriptor[pos + 1]};
      continue;
    }
    const std::size_t size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
    if (pos + 1 + size > descriptor.size()) break;
    uint32_t data = 0;
    for (std::size_t i = 0; i < size; ++i) data |= uint32_t{descriptor[pos + 1 + i]} << (8 * i);
    const uint8_t type = (prefix >> 2) & 0x3;
    const uint8_t tag = prefix >> 4;
    pos += 1 + size;

    if (type == kTypeGlobal) {
      switch (tag) {
        case kTagUsagePage: global.usagePage = static_cast<uint16_t>(data); break;
        case kTagReportSize: global.reportSize = data; break;
        case kTagReportId: global.reportId = static_cast<uint8_t>(data); break;
        case kTagReportCount: global.reportCount = data; break;
        case kTagPush: pushed.push_back(global); break;
        case kTagPop:
          if (!pushed.empty()) {
            global = pushed.back();
            pushed.pop_back();
          }
          break;
        default: break;
      }
      continue;
    }
    if (type == kTypeLocal) {
      // Only the usage that names a collection matters here: the first of the
      // usage list. A 4-byte usage carries its own page in the high half.
      if (tag == kTagUsage && !haveUsage) {
        usage = size == 4 ? data : (uint32_t{global.usagePage} << 16) | (data & 0xFFFF);
        haveUsage = true;
      }
      continue;
    }
    if (type != kTypeMain) continue;

    switch (tag) {
      case kTagCollection:
        if (depth == 0) {
          top = OpenCollection{};
          const uint32_t named = haveUsage ? usage : uint32_t{global.usagePage} << 16;
          top.reports.usagePage = static_cast<uint16_t>(named >> 16);
          top.reports.usage = static_cast<uint16_t>(named & 0xFFFF);
        }
        ++depth;
        break;
      case kTagEndCollection:
        if (depth == 0) return collections;  // unbalanced: stop at the fault
        if (--depth == 0) {
          top.reports.inputReportLength = ByteLength(top.bits[kInput]);
          top.reports.outputReportLength = ByteLength(top.bits[kOutput]);
          top.reports.featureReportLength = ByteLength(top.bits[kFeature]);
          collections.push_back(top.reports);
        }
        break;
      case kTagInput:
      case kTagOutput:
      case kTagFeature: {
        if (depth == 0) break;  // a field outside every collection belongs to none
        const ReportKind kind = tag == kTagInput ? kInput : tag == kTagOutput ? kOutput : kFeature;
        uint64_t& bits = top.bits[kind][global.reportId];
        // The field alone fits in 64 bits (two 32-bit factors); the sum is
        // bounded before it is added, since a wrapped sum could come out as
        // a plausible length (the mouse's own 9 bytes) for a hostile device.
        const uint64_t field = uint64_t{global.reportSize} * global.reportCount;
        bits = field >= kMaxReportBits - bits ? kMaxReportBits : bits + field;
        break;
      }
      default: break;
    }
    // Local items describe only the next main item.
    haveUsage = false;
  }
  return collections;
}

}  // namespace velmora
