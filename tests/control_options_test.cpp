/*
 * Feeds argument lists to ParseCommandLine and compares the CommandLine it returns with tables of
 * expected values. The first test covers accepted control options field by field, the second the
 * exact text of refusals, the third how a rule's application and slot are split. The last covers
 * what runs the driver, which options override errors, and the help text. The tests share no
 * state, and each row is parsed afresh.
 */
#include "app/control_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Mode = CommandLine::Mode;

// The lists hold no program name: the first entry is already an option. Taking the vector by value
// lets a test pass a braced list.
CommandLine Parse(std::vector<std::string> args) {
  return ParseCommandLine(args);
}

TEST(ControlOptions, EachControlOptionWithItsArgument) {
  struct Case {
    std::vector<std::string> args;
    ControlAction action;
    // Stays 0 for options without a slot. The number after --remove-rule is no slot either, so
    // that row expects 0 here; it arrives in ruleNumber, checked further down.
    uint32_t slot;
    std::string file;
    bool json;
    // The two switches have defaults so that rows about other options can leave them out. An off
    // row expects the same false as a row that never sets the switch, so there the action tells
    // them apart.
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
      {{"--rules"}, ControlAction::kListRules, 0, "", false},
      {{"--rules", "--json"}, ControlAction::kListRules, 0, "", true},
      {{"--remove-rule", "2"}, ControlAction::kRemoveRule, 0, "", false},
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
  // Pairs arguments with the whole message. --export with nothing after it and --import= with an
  // empty value get different wording, and a value that starts with a dash, as in --slot -1, is
  // read as the value rather than as an option. In the --bogus rows the first error is the one
  // kept.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--slto", "2"}, "unknown option --slto"},
      {{"--slot"}, "--slot needs N"},
      {{"--slot", "two"}, "--slot needs a number from 1 to 5, not \"two\""},
      {{"--slot", "-1"}, "--slot needs a number from 1 to 5, not \"-1\""},
      {{"--export"}, "--export needs FILE"},
      {{"--import="}, "--import needs a FILE"},
      {{"--apply=now"}, "--apply takes no value"},
      {{"--slot", "2", "--apply"}, "--slot and --apply cannot be combined"},
      {{"--json"}, "--json goes with --status or --rules"},
      {{"--osd"}, "--osd needs on|off"},
      {{"--osd", "yes"}, "--osd needs on or off, not \"yes\""},
      {{"--auto-switch", "1"}, "--auto-switch needs on or off, not \"1\""},
      {{"--apply", "--json"}, "--json goes with --status or --rules"},
      {{"--hidden", "--apply"}, "--hidden starts the driver; it goes with no other option"},
      {{"--add-rule", "steam"}, "--add-rule needs APP SLOT"},
      {{"--add-rule", "steam", "two"},
       "--add-rule needs a slot number from 1 to 5 after the application, not \"two\""},
      {{"--add-rule", "exe:", "2"}, "--add-rule needs an application, not \"exe:\""},
      {{"--remove-rule", "0"}, "--remove-rule needs a rule's number (see --rules), not \"0\""},
      // A value missing after an earlier error is not read.
      {{"--bogus", "--slot"}, "unknown option --bogus"},
      {{"--bogus", "--add-rule", "steam"}, "unknown option --bogus"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(args.front());
    const CommandLine line = Parse(args);
    EXPECT_EQ(line.mode, Mode::kUsageError);
    EXPECT_EQ(line.error, error);
  }
}

TEST(ControlOptions, AddRuleTakesTheApplicationAndTheSlot) {
  struct Case {
    std::vector<std::string> args;
    // A known prefix is cut at its colon and becomes the kind; the rest is the text, later colons
    // included: title:Counter-Strike: 2 gives title and "Counter-Strike: 2". Without a known
    // prefix the kind is app and the text stays whole.
    std::string kind, text;
    uint32_t slot;
  };
  const std::vector<Case> cases = {
      {{"--add-rule", "steam", "2"}, "app", "steam", 2},
      {{"--add-rule=exe:/usr/games/super tux", "4"}, "exe", "/usr/games/super tux", 4},
      {{"--add-rule", "title:Counter-Strike: 2", "3"}, "title", "Counter-Strike: 2", 3},
      {{"--add-rule", "app:org.gnome.Calculator", "5"}, "app", "org.gnome.Calculator", 5},
      // Not a prefix of ours: the application id as written.
      {{"--add-rule", "wine:game", "1"}, "app", "wine:game", 1},
      {{"--add-rule", "steam", "9"}, "app", "steam", 9},  // the driver answers for the range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CommandLine line = Parse(c.args);
    // Fatal, unlike the checks below: a refused row ends the test, as its rule fields would mean
    // nothing.
    ASSERT_EQ(line.mode, Mode::kControl) << line.error;
    EXPECT_EQ(line.action, ControlAction::kAddRule);
    EXPECT_EQ(line.ruleKind, c.kind);
    EXPECT_EQ(line.ruleText, c.text);
    EXPECT_EQ(line.slot, c.slot);
  }
  EXPECT_EQ(Parse({"--remove-rule", "12"}).ruleNumber, 12u);
}

TEST(ControlOptions, HelpAndVersionWinAndNothingStartsTheDriver) {
  EXPECT_EQ(Parse({}).mode, Mode::kRunDriver);
  EXPECT_EQ(Parse({"-style", "fusion"}).mode, Mode::kRunDriver);
  EXPECT_EQ(Parse({"--slot", "x", "--help"}).mode, Mode::kHelp);
  EXPECT_EQ(Parse({"--bogus", "--version"}).mode, Mode::kVersion);
  EXPECT_EQ(Parse({"--status", "--help", "--version"}).mode, Mode::kHelp);
  // The rule that --hidden goes with no other option does not count the toolkit's own.
  const CommandLine hidden = Parse({"-platform", "xcb", "--hidden"});
  EXPECT_EQ(hidden.mode, Mode::kRunDriver);
  EXPECT_TRUE(hidden.hidden);
  EXPECT_FALSE(Parse({}).hidden);

  // Every option is in the help, with its argument.
  const std::string help = HelpText();
  // Plain substring search: --status is also found inside --status --json, so the longer entry is
  // what proves that the pair is described.
  for (const char* option :
       {"--slot N", "--next-slot", "--rules", "--add-rule APP SLOT", "--remove-rule N", "--apply",
        "--export FILE", "--import FILE", "--factory-reset", "--show", "--quit", "--status",
        "--status --json", "--hidden", "--help", "--version", "Exit status"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace velmora
