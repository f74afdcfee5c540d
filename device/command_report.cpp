#include "device/command_report.h"

#include <algorithm>

namespace velmora {

uint8_t DpiLedArgument(uint8_t stepCode, uint8_t ledMode) {
  // The mouse's firmware reads the step from the high nibble offset by 8; the
  // arithmetic wraps on bytes, so a step above 7 from an edited file loses its
  // top bits rather than spilling into another byte.
  const auto shifted = static_cast<uint8_t>(static_cast<uint8_t>(stepCode + 8) << 4);
  return static_cast<uint8_t>(shifted + ledMode);
}

CommandReport CommandReport::Compose(Command command, uint8_t argument1, uint8_t argument2,
                                     std::size_t featureLength) {
  CommandReport report;
  report.bytes.assign(std::max(featureLength, kCommandBytes), 0);
  report.bytes[0] = kReportIdCommand;
  report.bytes[kCommandOffset] = static_cast<uint8_t>(command);
  report.bytes[kFirstArgumentOffset] = argument1;
  report.bytes[kSecondArgumentOffset] = argument2;
  return report;
}

}  // namespace velmora
