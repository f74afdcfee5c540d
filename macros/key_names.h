// Display texts of macro events: key names, event lines and wait lines, as
// the macro event list shows them. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macros/macro_record.h"

namespace velmora {

// The name of the keys that have none (the window shows it in the user's
// language; stored data and the log keep this text).
inline constexpr std::string_view kKeyNameNotRecordable = "不可录制";

// "A", "7", "LSHIFT", "Left_Key", ...; kKeyNameNotRecordable for codes
// without a name.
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
