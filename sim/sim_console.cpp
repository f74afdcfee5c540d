#include "sim/sim_console.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace velmora {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

SimCommandParse Error(std::string text) {
  return SimCommandParse{std::nullopt, std::move(text)};
}

SimCommandParse ParseButtonCommand(SimCommandKind kind, const std::vector<std::string_view>& words) {
  const std::string name(words[0]);
  if (words.size() != 2) return Error(name + " takes one button number, 1 to 6");
  const std::string_view number = words[1];
  int button = 0;
  // Digits only: from_chars alone would take "-1" and stop early at "2x".
  const bool digits = number.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), button);
  if (!digits || ec != std::errc{} || end != number.data() + number.size() || button < kSimFirstButton ||
      button > kSimLastButton) {
    return Error(name + ": no button " + std::string(number) + " (buttons are 1 to 6)");
  }
  return SimCommandParse{SimCommand{kind, button}, {}};
}

}  // namespace

SimCommandParse ParseSimCommand(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.empty()) return {};
  const std::string_view name = words[0];
  if (name == "press") return ParseButtonCommand(SimCommandKind::kPress, words);
  if (name == "release") return ParseButtonCommand(SimCommandKind::kRelease, words);
  const bool bare = name == "unplug" || name == "close";
  if (bare && words.size() != 1) return Error(std::string(name) + " takes no arguments");
  if (name == "unplug") return SimCommandParse{SimCommand{SimCommandKind::kUnplug, 0}, {}};
  if (name == "close") return SimCommandParse{SimCommand{SimCommandKind::kClose, 0}, {}};
  return Error("unknown command \"" + std::string(name) + "\" (commands: press N, release N, unplug, close)");
}

std::string FormatReportLine(std::span<const uint8_t> report) {
  // The driver's debug log shows the reports it sends in this same form.
  return HexBytes(report);
}

// Lives as long as the reading thread or the reader, whichever is longer: a
// thread blocked on the process's standard input may outlast the reader.
struct SimConsoleReader::Shared {
  Shared(std::istream& stream, CommandHandler h, ErrorHandler e)
      : in(stream), handle(std::move(h)), error(std::move(e)) {}

  std::istream& in;
  std::mutex dispatch;  // held while a handler runs; Disconnect takes it
  bool connected = true;
  CommandHandler handle;
  ErrorHandler error;
  std::atomic<bool> finished{false};
};

SimConsoleReader::SimConsoleReader(std::istream& in, CommandHandler handle, ErrorHandler error)
    : shared_(std::make_shared<Shared>(in, std::move(handle), std::move(error))) {}

SimConsoleReader::~SimConsoleReader() {
  Disconnect();
  if (!thread_.joinable()) return;
  if (shared_->finished.load()) {
    thread_.join();
  } else {
    // Standard input cannot be woken portably; the thread holds its own
    // reference to the shared state and ends with the process.
    thread_.detach();
  }
}

void SimConsoleReader::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([shared = shared_] {
    std::string line;
    while (std::getline(shared->in, line)) {
      const SimCommandParse parsed = ParseSimCommand(line);
      std::lock_guard lock(shared->dispatch);
      if (!shared->connected) continue;
      if (parsed.command) {
        shared->handle(*parsed.command);
      } else if (!parsed.error.empty()) {
        shared->error(parsed.error);
      }
    }
    shared->finished.store(true);
  });
}

void SimConsoleReader::Disconnect() {
  std::lock_guard lock(shared_->dispatch);
  shared_->connected = false;
}

void SimConsoleReader::Join() {
  if (thread_.joinable()) thread_.join();
}

bool SimConsoleReader::finished() const {
  return shared_->finished.load();
}

}  // namespace velmora
