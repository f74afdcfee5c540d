// Key names and the event list's lines for any key code, action and wait, and
// for a whole macro record decoded from the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "macros/key_names.h"
#include "macros/macro_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size >= 4) {
    velmora::MacroEvent event{};
    event.key = data[0];
    event.action = data[1];
    (void)velmora::KeyName(data[0]);
    (void)velmora::EventLine(event);
    (void)velmora::WaitLine(static_cast<uint16_t>(data[2] | (data[3] << 8)));
  }
  const velmora::MacroRecord record =
      velmora::DecodeRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t k = 0; k <= record.eventCount + 1u && k < 600; ++k)
    (void)velmora::FormatEventLines(record, k);
  return 0;
}
