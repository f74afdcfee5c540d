// The user's language for the texts that come from the Qt-free core: the
// messages about files, skin values and full macros, and the name of keys
// that cannot be recorded. The core writes them in the Chinese the driver
// has always shown, and they stay so in stored data and in the log; the
// window shows them in the user's language.
#pragma once

#include <QString>
#include <string_view>

namespace velmora {

// A message of the core in the user's language: its first line, when it is
// one of the core's fixed texts, is translated; the lines after it (file
// names, folders, the system's reason) are shown as they are. Any other text
// is returned unchanged, so a text that is already translated may pass
// through again.
QString TranslateCoreMessage(std::string_view text);

// An event line of the macro event list in the user's language: only the
// name of a key that cannot be recorded is a word.
QString TranslateEventLine(std::string_view line);

}  // namespace velmora
