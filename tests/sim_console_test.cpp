/*
 * Checks the simulator's text console: parsing command lines, formatting reports as hex, and the
 * reader that turns an input stream into callbacks. A line ends in one of three ways: a command,
 * an error message, or neither when it is blank. The reader tests record both callbacks in one
 * list, so the order between commands and errors is checked too. They look at that list only after
 * Start and Join.
 */
#include "sim/sim_console.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A case with no command and no error is a blank line; one with a command never expects an error.
struct ParseCase {
  std::string line;
  std::optional<SimCommand> command;  // nullopt: no command
  bool error;                         // an error line is printed
};

// GoogleTest finds this by argument-dependent lookup when it names a failed case, so it must stay
// in ParseCase's namespace.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class ParseSimCommandTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSimCommandTest, GivesTheCommandOrOneErrorLine) {
  const ParseCase& c = GetParam();
  const SimCommandParse parsed = ParseSimCommand(c.line);
  EXPECT_EQ(parsed.command, c.command);
  EXPECT_EQ(!parsed.error.empty(), c.error) << parsed.error;
  // The message must not contain a line break, so that one bad line gives one line of error
  // output.
  EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

constexpr auto kPress = SimCommandKind::kPress;
constexpr auto kRelease = SimCommandKind::kRelease;

// Buttons run from 1 to 6, so 0 and 7 test both edges. The twenty-digit number is larger than a
// 64-bit integer can hold and must be an error, not wrap round to some valid button. Commands
// without a button carry 0 in that field, which the comparison checks as well.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSimCommandTest,
    ::testing::Values(
        // Valid commands, with the blanks a typed or piped line may carry.
        ParseCase{"press 1", SimCommand{kPress, 1}, false},
        ParseCase{"press 6", SimCommand{kPress, 6}, false},
        ParseCase{"release 6", SimCommand{kRelease, 6}, false},
        ParseCase{"  release\t3  ", SimCommand{kRelease, 3}, false},
        ParseCase{"press 4\r", SimCommand{kPress, 4}, false},
        ParseCase{"unplug", SimCommand{SimCommandKind::kUnplug, 0}, false},
        ParseCase{"close", SimCommand{SimCommandKind::kClose, 0}, false},
        // Blank lines do nothing and say nothing.
        ParseCase{"", std::nullopt, false}, ParseCase{" \t\r", std::nullopt, false},
        // Buttons out of range or not a plain number.
        ParseCase{"press 0", std::nullopt, true}, ParseCase{"press 7", std::nullopt, true},
        ParseCase{"release -1", std::nullopt, true}, ParseCase{"press +2", std::nullopt, true},
        ParseCase{"press 2x", std::nullopt, true},
        ParseCase{"press 99999999999999999999", std::nullopt, true}, ParseCase{"press", std::nullopt, true},
        ParseCase{"release", std::nullopt, true},
        // Extra words.
        ParseCase{"press 1 2", std::nullopt, true}, ParseCase{"unplug now", std::nullopt, true},
        ParseCase{"close 1", std::nullopt, true},
        // Unknown commands, case included.
        ParseCase{"Press 1", std::nullopt, true}, ParseCase{"CLOSE", std::nullopt, true},
        ParseCase{"quit", std::nullopt, true}, ParseCase{"1", std::nullopt, true}));

TEST(FormatReportLine, TwoDigitHexBytesSeparatedBySingleSpaces) {
  const std::vector<uint8_t> report = {0x07, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(FormatReportLine(report), "07 10 01 01 00 00 00 00");
  const std::vector<uint8_t> high = {0x07, 0x09, 0xAB, 0xFF};
  EXPECT_EQ(FormatReportLine(high), "07 09 AB FF");
  EXPECT_EQ(FormatReportLine({}), "");
}

// Records what the reader hands over, in order.
struct Recorded {
  std::mutex mutex;
  std::vector<std::string> events;

  void Add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
};

std::string Describe(const SimCommand& c) {
  switch (c.kind) {
    case SimCommandKind::kPress: return "press " + std::to_string(c.button);
    case SimCommandKind::kRelease: return "release " + std::to_string(c.button);
    case SimCommandKind::kUnplug: return "unplug";
    case SimCommandKind::kClose: return "close";
  }
  // Reached only by a kind outside the cases above. With no default label, the compiler can warn
  // when a new kind is not handled.
  return "?";
}

TEST(SimConsoleReader, HandsOverEachLineInOrderAndStopsAtTheEnd) {
  // The last line has no line end, as when a pipe is closed mid-line.
  std::istringstream in("press 6\nbogus\n\nrelease 6\r\npress 9\nclose");
  // Declared before the reader, whose callbacks hold a reference to it, so that it is destroyed
  // after the reader.
  Recorded recorded;
  SimConsoleReader reader(
      in, [&](const SimCommand& c) { recorded.Add(Describe(c)); },
      [&](std::string_view error) { recorded.Add("error: " + std::string(error)); });
  reader.Start();
  reader.Join();
  EXPECT_TRUE(reader.finished());
  // Six lines give five events, since the blank third line gives none. Checking the count with
  // ASSERT keeps the indexing below within the vector.
  ASSERT_EQ(recorded.events.size(), 5u);
  EXPECT_EQ(recorded.events[0], "press 6");
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(recorded.events[1].rfind("error: unknown command \"bogus\"", 0), 0u) << recorded.events[1];
  EXPECT_EQ(recorded.events[2], "release 6");
  EXPECT_EQ(recorded.events[3].rfind("error: ", 0), 0u);
  EXPECT_EQ(recorded.events[4], "close");
}

TEST(SimConsoleReader, CallsNothingOnceDisconnected) {
  std::istringstream in("press 1\nclose\n");
  Recorded recorded;
  SimConsoleReader reader(
      in, [&](const SimCommand& c) { recorded.Add(Describe(c)); },
      [&](std::string_view error) { recorded.Add(std::string(error)); });
  // Disconnecting before Start makes the outcome independent of timing: no line can be handed over
  // first. The reader must still come to its end, so that Join returns and finished() holds.
  reader.Disconnect();
  reader.Start();
  reader.Join();
  EXPECT_TRUE(reader.finished());
  EXPECT_TRUE(recorded.events.empty());
}

}  // namespace
}  // namespace velmora
