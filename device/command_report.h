// The one kind of message the driver sends to the mouse: a feature report with
// id 7 on the vendor write collection, carrying a command and two arguments.
// Pure code: composing a report does no input or output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr uint8_t kReportIdCommand = 7;
// The command and its arguments fill the first four bytes; the rest is zero.
inline constexpr std::size_t kCommandBytes = 4;
inline constexpr std::size_t kCommandOffset = 1;
inline constexpr std::size_t kFirstArgumentOffset = 2;
inline constexpr std::size_t kSecondArgumentOffset = 3;

enum class Command : uint8_t {
  kSetDpiLed = 0x09,  // level, DpiLedArgument(step, led)
  kSetButton = 0x10,  // mouse button index 1..6, device code
  kSetWheel = 0x11,   // wheel setting, 0
  kClose = 0x20,      // 0, 0: the driver is going away
};

// Second argument of kSetDpiLed: ((step + 8) << 4) + led, on 8-bit values, so
// the high nibble has its top bit set for steps 0..7 (step 4, LED 3 is 0xC3).
uint8_t DpiLedArgument(uint8_t stepCode, uint8_t ledMode);

struct CommandReport {
  std::vector<uint8_t> bytes;

  // The report for a write collection of featureLength bytes (report id
  // included). A length below four still gets the four command bytes: the
  // command would be cut otherwise.
  static CommandReport Compose(Command command, uint8_t argument1, uint8_t argument2,
                               std::size_t featureLength);
};

}  // namespace velmora
