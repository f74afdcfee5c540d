// Reading a file whole that the user named (settings or macros to import):
// only a regular file, and no more than a cap, so that a wrong choice (a
// FIFO, which would block the reader until someone writes into it, or
// /dev/zero, which never ends) is refused at once instead of hanging the
// driver or filling its memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

struct ChosenFileRead {
  enum class Outcome {
    kRead,        // bytes holds the whole file
    kMissing,     // there is no such file
    kNotAFile,    // a folder, FIFO, socket or device
    kTooLarge,    // larger than the cap; size says how large, nothing was read
    kUnreadable,  // error says why
  };
  Outcome outcome = Outcome::kUnreadable;
  std::string bytes;
  std::uint64_t size = 0;
  std::string error;
};

// Reads file (links followed) if it is a regular file of at most maxBytes.
// Never blocks on the kind of file it finds. Any thread.
ChosenFileRead ReadChosenFile(const std::filesystem::path& file, std::uint64_t maxBytes);

}  // namespace velmora
