// velmora-sim's console: the commands read on standard input that drive the
// simulated mouse and the window, and the line printed on standard output for
// every feature report the simulated mouse receives. Parsing and formatting
// are pure functions; SimConsoleReader is the thread that reads the lines.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace velmora {

enum class SimCommandKind {
  kPress,    // press N: the mouse's button N goes down
  kRelease,  // release N: it comes up again
  kUnplug,   // the mouse is removed
  kClose,    // a close request to the window, as the system's close gives
};

inline constexpr int kSimFirstButton = 1;
inline constexpr int kSimLastButton = 6;

struct SimCommand {
  SimCommandKind kind = SimCommandKind::kClose;
  // Button 1..6 for press and release, numbered as in the driver's window
  // (not the mouse's index, which swaps 4 and 5); else 0.
  int button = 0;

  bool operator==(const SimCommand&) const = default;
};

// What one input line asks for: a command, nothing (a blank line), or an
// error text of one line, without its line end, for standard error.
struct SimCommandParse {
  std::optional<SimCommand> command;
  std::string error;
};

// Words are separated by blanks or tabs; a trailing carriage return (a line
// typed on Windows or pasted) counts as blank. Commands and their words are
// exact and lower case: "press N", "release N" with N a decimal 1..6,
// "unplug", "close".
SimCommandParse ParseSimCommand(std::string_view line);

// The report as two-digit upper-case hex bytes separated by single spaces,
// without a line end: "07 10 01 01 00 00 00 00".
std::string FormatReportLine(std::span<const uint8_t> report);

// Reads lines from a stream on a thread of its own and hands every parsed
// command to handle and every error text to error, both called on that
// thread, one line at a time. End of the stream ends the reading and does
// nothing else.
class SimConsoleReader {
 public:
  using CommandHandler = std::function<void(const SimCommand&)>;
  using ErrorHandler = std::function<void(std::string_view)>;

  // in must outlive the reading thread: a stream that may never end (the
  // process's standard input) can outlive this object (see the destructor).
  SimConsoleReader(std::istream& in, CommandHandler handle, ErrorHandler error);
  // Disconnects, then joins the thread if the stream has ended; a thread
  // still blocked in a read is left to end with the process, and never calls
  // the handlers again.
  ~SimConsoleReader();
  SimConsoleReader(const SimConsoleReader&) = delete;
  SimConsoleReader& operator=(const SimConsoleReader&) = delete;

  void Start();

  // After this returns no handler call runs or starts, so whatever the
  // handlers use may go away. Any thread except the reader's.
  void Disconnect();

  // Waits for the end of the stream (tests, with a stream that ends).
  void Join();

  bool finished() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace velmora
