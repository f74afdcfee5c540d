#include "app/control_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Mode = CommandLine::Mode;

CommandLine Parse(std::vector<std::string> args) {
  return ParseCommandLine(args);
}

TEST(ControlOptions, EachControlOptionWithItsArgument) {
  struct Case {
    std::vector<std::string> args;
    ControlAction action;
    uint32_t slot;
    std::string file;
    bool json;
    bool onScreenFeedback = false;
    bool autoSwitch = false;
  };
  const std::vector<Case> cases = {
      {{"--slot", "3"}, ControlAction::kSelectSlot, 3, "", false},
      {{"--slot=9"}, ControlAction::kSelectSlot, 9, "", false},  // the driver answers for the range
      {{"--next-slot"}, ControlAction::kNextSlot, 0, "", false},
      {{"--apply"}, ControlAction::kApply, 0, "", false},
      {{"--export", "my settings.ini"}, ControlAction::kExport, 0, "my settings.ini", false},
      {{"--import=a=b.ini"}, ControlAction::kImport, 0, "a=b.ini", false},
      {{"--factory-reset"}, ControlAction::kFactoryReset, 0, "", false},
      {{"--show"}, ControlAction::kShow, 0, "", false},
      {{"--quit"}, ControlAction::kQuit, 0, "", false},
      {{"--status"}, ControlAction::kStatus, 0, "", false},
      {{"--json", "--status"}, ControlAction::kStatus, 0, "", true},
      {{"--osd", "on"}, ControlAction::kSetOnScreenFeedback, 0, "", false, true},
      {{"--osd=off"}, ControlAction::kSetOnScreenFeedback, 0, "", false, false},
      {{"--auto-switch", "on"}, ControlAction::kSetAutoSwitch, 0, "", false, false, true},
      {{"--auto-switch=off"}, ControlAction::kSetAutoSwitch, 0, "", false, false, false},
      // The toolkit's own options are left to it.
      {{"-platform", "offscreen", "--apply"}, ControlAction::kApply, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.mode, Mode::kControl) << line.error;
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.slot, c.slot);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.json, c.json);
    EXPECT_EQ(line.onScreenFeedback, c.onScreenFeedback);
    EXPECT_EQ(line.autoSwitch, c.autoSwitch);
  }
}

TEST(ControlOptions, UsageErrorsSayWhatIsWrong) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--slto", "2"}, "unknown option --slto"},
      {{"--slot"}, "--slot needs N"},
      {{"--slot", "two"}, "--slot needs a number from 1 to 5, not \"two\""},
      {{"--slot", "-1"}, "--slot needs a number from 1 to 5, not \"-1\""},
      {{"--export"}, "--export needs FILE"},
      {{"--import="}, "--import needs a FILE"},
      {{"--apply=now"}, "--apply takes no value"},
      {{"--slot", "2", "--apply"}, "--slot and --apply cannot be combined"},
      {{"--json"}, "--json goes with --status"},
      {{"--osd"}, "--osd needs on|off"},
      {{"--osd", "yes"}, "--osd needs on or off, not \"yes\""},
      {{"--auto-switch", "1"}, "--auto-switch needs on or off, not \"1\""},
      {{"--apply", "--json"}, "--json goes with --status"},
      {{"--hidden", "--apply"}, "--hidden starts the driver; it goes with no other option"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(args.front());
    const CommandLine line = Parse(args);
    EXPECT_EQ(line.mode, Mode::kUsageError);
    EXPECT_EQ(line.error, error);
  }
}

TEST(ControlOptions, HelpAndVersionWinAndNothingStartsTheDriver) {
  EXPECT_EQ(Parse({}).mode, Mode::kRunDriver);
  EXPECT_EQ(Parse({"-style", "fusion"}).mode, Mode::kRunDriver);
  EXPECT_EQ(Parse({"--slot", "x", "--help"}).mode, Mode::kHelp);
  EXPECT_EQ(Parse({"--bogus", "--version"}).mode, Mode::kVersion);
  EXPECT_EQ(Parse({"--status", "--help", "--version"}).mode, Mode::kHelp);
  const CommandLine hidden = Parse({"-platform", "xcb", "--hidden"});
  EXPECT_EQ(hidden.mode, Mode::kRunDriver);
  EXPECT_TRUE(hidden.hidden);
  EXPECT_FALSE(Parse({}).hidden);

  // Every option is in the help, with its argument.
  const std::string help = HelpText();
  for (const char* option :
       {"--slot N", "--next-slot", "--apply", "--export FILE", "--import FILE", "--factory-reset", "--show",
        "--quit", "--status", "--status --json", "--hidden", "--help", "--version", "Exit status"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace velmora
