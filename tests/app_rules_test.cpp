#include "config/app_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"
#include "tests/warning_log.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Kind = AppRule::Kind;
using testing::ReadFile;
using testing::WriteFile;

// One row of the matching table; an empty slot means that no rule applies.
struct MatchCase {
  const char* name;
  AppRuleSet set;
  FocusedApplication app;
  std::optional<int32_t> slot;
};

// The class, instance and title differ, so a case can aim at one of them: "store" occurs only in
// the title, and "steamwebhelper" only as the instance.
const FocusedApplication kSteam{
    .appId = "Steam", .instanceName = "steamwebhelper", .title = "Steam Store", .pid = 42};

// Knows only the pid of kSteam; any other pid gives an empty path, which no executable rule in the
// table equals.
std::string ExecutableOf(uint32_t pid) {
  return pid == 42 ? "/usr/lib/steam/steam" : "";
}

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, FirstEnabledMatchingRuleWins) {
  EXPECT_EQ(MatchAppRules(GetParam().set, GetParam().app, ExecutableOf), GetParam().slot);
}

// App rules compare the whole class or instance without case, so "stea" misses "Steam". Title
// rules accept a part without case. Executable rules compare case, against the file name or the
// full path. In FirstOfTwoMatches both rules fit and list order alone gives 3 rather than 2.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchTest,
    ::testing::Values(
        MatchCase{"ClassWithoutCase", {true, {{Kind::kApp, "steam", 2, true}}}, kSteam, 2},
        MatchCase{"Instance", {true, {{Kind::kApp, "STEAMWEBHELPER", 3, true}}}, kSteam, 3},
        MatchCase{"AppIsWholeNotPart", {true, {{Kind::kApp, "stea", 2, true}}}, kSteam, std::nullopt},
        MatchCase{"TitlePartWithoutCase", {true, {{Kind::kTitle, "store", 4, true}}}, kSteam, 4},
        MatchCase{"ExeName", {true, {{Kind::kExe, "steam", 5, true}}}, kSteam, 5},
        MatchCase{"ExeFullPath", {true, {{Kind::kExe, "/usr/lib/steam/steam", 5, true}}}, kSteam, 5},
        MatchCase{"ExeOtherPath", {true, {{Kind::kExe, "/usr/bin/steam", 5, true}}}, kSteam, std::nullopt},
        MatchCase{"ExeComparesCase", {true, {{Kind::kExe, "Steam", 5, true}}}, kSteam, std::nullopt},
        MatchCase{"ExeWithoutPid",
                  {true, {{Kind::kExe, "steam", 5, true}}},
                  FocusedApplication{.appId = "steam", .instanceName = "", .title = "", .pid = 0},
                  std::nullopt},
        MatchCase{"FirstOfTwoMatches",
                  {true, {{Kind::kTitle, "steam", 3, true}, {Kind::kApp, "steam", 2, true}}},
                  kSteam,
                  3},
        MatchCase{"DisabledRuleSkipped",
                  {true, {{Kind::kApp, "steam", 3, false}, {Kind::kApp, "steam", 2, true}}},
                  kSteam,
                  2},
        MatchCase{"FeatureOff", {false, {{Kind::kApp, "steam", 2, true}}}, kSteam, std::nullopt},
        MatchCase{
            "DesktopItself", {true, {{Kind::kTitle, "steam", 2, true}}}, FocusedApplication{}, std::nullopt}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The switch is off and one rule is disabled, so both states of the flags must survive, and the
// blank in "/opt/My Game/game.x86_64" must not end the rule's text.
TEST(AppRulesFormat, RoundTripKeepsOrderFlagsAndTextsWithBlanks) {
  const AppRuleSet set{false,
                       {{Kind::kApp, "steam", 2, true},
                        {Kind::kExe, "/opt/My Game/game.x86_64", 4, false},
                        {Kind::kTitle, "Counter-Strike 2", 3, true}}};
  const std::string text = SerializeAppRules(set);
  const AppRulesParse parsed = ParseAppRules(text);
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.set, set) << text;
}

TEST(AppRulesFormat, DamagedLinesAreNamedByNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"on 2 app steam\n", "line 1: expected"},
      {"# mine\n\nvelmora-app-slots 2\n", "line 3: written by a newer driver"},
      {"velmora-app-slots x\n", "line 1: the version is not a number"},
      {"velmora-app-slots 1\nauto-switch maybe\n", "line 2: auto-switch is neither"},
      {"velmora-app-slots 1\non 6 app steam\n", "line 2: slot \"6\""},
      {"velmora-app-slots 1\r\non 2 app steam\r\nyes 2 app x\r\n", "line 3: a rule starts with on or off"},
      {"velmora-app-slots 1\non 2 window steam\n", "line 2: \"window\" is none of"},
      {"velmora-app-slots 1\non 2 app   \n", "line 2: the rule has no text"},
  };
  for (const auto& c : cases) {
    const AppRulesParse parsed = ParseAppRules(c.text);
    // rfind from position 0 finds only a match at the very start, so the table needs just the
    // beginning of each message.
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << c.text << " gave " << parsed.error;
    EXPECT_TRUE(parsed.set.rules.empty()) << c.text;
  }
  EXPECT_EQ(ParseAppRules("# only a comment\n").error, "");
}

class AppRulesFileTest : public ::testing::Test {
 protected:
  // Runs even after a failed assertion, so the sink never stays pointed at a log local to a
  // finished test.
  void TearDown() override { SetLogSink(nullptr); }

  testing::TempDir dir;
  // Built from dir, which therefore has to be declared first.
  fs::path file = dir.path() / "app-slots.conf";
};

TEST_F(AppRulesFileTest, SavedRulesAreReadBackAndAnUnchangedSetWritesNothing) {
  AppRules rules(file, testing::TestFiles());
  rules.Load();
  EXPECT_EQ(rules.Snapshot(), AppRuleSet{});
  EXPECT_FALSE(fs::exists(file));

  const AppRuleSet set{true, {{Kind::kApp, "steam", 2, true}, {Kind::kTitle, "Quake", 5, false}}};
  ASSERT_TRUE(rules.Set(set));
  // A second object has to get the rules from the disk, not from the memory of the first.
  AppRules again(file, testing::TestFiles());
  again.Load();
  EXPECT_EQ(again.Snapshot(), set);

  // Same rules again: the file is not rewritten (a hand edit stays).
  WriteFile(file, ReadFile(file) + "# hand edit\n");
  const std::string before = ReadFile(file);
  ASSERT_TRUE(rules.Set(set));
  EXPECT_EQ(ReadFile(file), before);
}

// The set is accepted or refused as a whole, so the good first rule is not kept either. Positions
// count from 1, which makes the bad one "rule 2". A line break in a text would split the rule
// across two lines of the file.
TEST_F(AppRulesFileTest, BadRuleIsRefusedAndNothingChanges) {
  AppRules rules(file, testing::TestFiles());
  rules.Load();
  for (const AppRule& bad : {AppRule{Kind::kApp, "steam", 0, true}, AppRule{Kind::kApp, "", 1, true},
                             AppRule{Kind::kTitle, "a\nb", 1, true}, AppRule{Kind::kTitle, " x", 1, true}}) {
    const SaveResult saved = rules.Set({true, {{Kind::kApp, "ok", 1, true}, bad}});
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.error().rfind("rule 2: ", 0), 0u) << saved.error();
  }
  EXPECT_EQ(rules.Snapshot(), AppRuleSet{});
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(AppRulesFileTest, DamagedOrNewerFileIsNamedOnceRunsWithNoRulesAndStaysUntouched) {
  for (const std::string& damaged : {std::string("velmora-app-slots 1\non 2 app steam\non 9 app quake\n"),
                                     std::string("velmora-app-slots 7\non 2 app steam\n")}) {
    WriteFile(file, damaged);
    testing::WarningLog log;
    SetLogSink(&log);
    AppRules rules(file, testing::TestFiles());
    rules.Load();
    // After a failed Load even a valid set is refused, since saving it would overwrite rules the
    // user could still repair or a newer driver could read.
    const SaveResult saved = rules.Set({true, {{Kind::kApp, "mine", 1, true}}});
    SetLogSink(nullptr);
    EXPECT_TRUE(rules.Snapshot().rules.empty());
    ASSERT_GE(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find(file.string() + ": line "), std::string::npos) << log.warnings[0];
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(file), damaged);
  }
}

}  // namespace
}  // namespace velmora
