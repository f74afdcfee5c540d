// The driver's own small files read at start (its settings, the application
// slot rules): one it could not read is left as it is for the whole run,
// since replacing it would lose what it holds. The words the log and the
// refused saves use for that.
#pragma once

#include <filesystem>
#include <string>

#include "platform/chosen_file.h"
#include "platform/file_replacer.h"

namespace velmora {

// Why read (neither read nor missing) holds no contents.
inline std::string WhyNotRead(const ChosenFileRead& read) {
  switch (read.outcome) {
    case ChosenFileRead::Outcome::kTooLarge: return "it is too large";
    case ChosenFileRead::Outcome::kNotAFile: return "it is not a regular file";
    default: return read.error;
  }
}

// The answer to a save over a file that could not be read at start.
inline SaveResult RefuseReplacingUnreadFile(const std::filesystem::path& file) {
  return SaveResult::Failure(file.string() +
                             ": not saved, since the file could not be read at start and replacing it would "
                             "lose what it holds");
}

}  // namespace velmora
