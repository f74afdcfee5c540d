// Display texts of macro events: key names, event lines and wait lines, as
// the macro event list shows them. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "macros/macro_record.h"

namespace velmora {

// "A", "7", "LSHIFT", "Left_Key", ...; "不可录制" for codes without a name.
std::string KeyName(uint8_t key);

// "[↓]A" for a press, "[↑]A" for a release, the bare name otherwise.
std::string EventLine(const MacroEvent& event);

// "    30ms": four blanks, the wait, "ms".
std::string WaitLine(uint16_t waitMs);

// The lines event k adds to the event list: the wait line of
// delayAfter[k - 1] first (for k >= 1), then the event line. An index outside
// the event slots gives no lines.
std::vector<std::string> FormatEventLines(const MacroRecord& record, std::size_t k);

}  // namespace velmora
