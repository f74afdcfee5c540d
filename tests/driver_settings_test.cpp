/*
 * Runs DriverSettings against a real file in a scratch folder. Each test leaves the file missing,
 * valid, damaged or unreadable, calls Load, then checks the value in memory and the file on disk;
 * the two bad states also check the warning caught by the log sink. Feedback is on by default, so
 * reading back off proves that the file was used.
 */
#include "config/driver_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"
#include "tests/warning_log.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

class DriverSettingsTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves a test early, possibly before its own reset, and the sink would then
  // still point to that test's local log.
  void TearDown() override { SetLogSink(nullptr); }

  testing::TempDir dir;
  fs::path file = dir.path() / "velmora.ini";
};

TEST_F(DriverSettingsTest, AMissingFileGivesTheDefaultsAndTheFirstChangeMakesIt) {
  DriverSettings settings(file, testing::TestFiles());
  settings.Load();
  EXPECT_TRUE(settings.onScreenFeedback());
  EXPECT_FALSE(fs::exists(file));

  ASSERT_TRUE(settings.SetOnScreenFeedback(false));
  EXPECT_FALSE(settings.onScreenFeedback());
  // A file made from nothing gets CRLF line ends, while the next test's LF file keeps its own.
  EXPECT_EQ(ReadFile(file), "[Velmora]\r\nON_SCREEN_FEEDBACK=0\r\n");

  DriverSettings again(file, testing::TestFiles());
  again.Load();
  EXPECT_FALSE(again.onScreenFeedback());
}

TEST_F(DriverSettingsTest, AChangeKeepsEveryOtherLineOfTheFileIncludingEditsMadeSinceStart) {
  WriteFile(file, "; mine\n[Velmora]\nON_SCREEN_FEEDBACK=0\nWINDOW_X=40\n");
  DriverSettings settings(file, testing::TestFiles());
  settings.Load();
  EXPECT_FALSE(settings.onScreenFeedback());
  // Written after Load: a save built from the contents read at start would lose the [Later]
  // section.
  WriteFile(file, "; mine\n[Velmora]\nON_SCREEN_FEEDBACK=0\nWINDOW_X=40\n[Later]\nA=1\n");
  ASSERT_TRUE(settings.SetOnScreenFeedback(true));
  EXPECT_EQ(ReadFile(file), "; mine\n[Velmora]\nON_SCREEN_FEEDBACK=1\nWINDOW_X=40\n[Later]\nA=1\n");
}

TEST_F(DriverSettingsTest, ADamagedValueIsNamedOnceAndTheFileStaysAsItIs) {
  const std::string damaged = "[Velmora]\r\nON_SCREEN_FEEDBACK=maybe\r\n";
  WriteFile(file, damaged);
  testing::WarningLog log;
  SetLogSink(&log);
  DriverSettings settings(file, testing::TestFiles());
  settings.Load();
  SetLogSink(nullptr);
  EXPECT_TRUE(settings.onScreenFeedback());
  // Exactly one warning, which has to name both the file and the bad value.
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find(file.string()), std::string::npos) << log.warnings[0];
  EXPECT_NE(log.warnings[0].find("maybe"), std::string::npos) << log.warnings[0];
  EXPECT_EQ(ReadFile(file), damaged);
}

TEST_F(DriverSettingsTest, AnUnreadableFileGivesTheDefaultsAndIsNeverReplaced) {
  if (geteuid() == 0) {
    // Root reads a file of mode 000; a folder in the file's place is
    // unreadable as a settings file for everyone.
    fs::create_directory(file);
  } else {
    WriteFile(file, "[Velmora]\r\nON_SCREEN_FEEDBACK=0\r\n");
    fs::permissions(file, fs::perms::none);
  }
  testing::WarningLog log;
  SetLogSink(&log);
  DriverSettings settings(file, testing::TestFiles());
  settings.Load();
  EXPECT_TRUE(settings.onScreenFeedback());
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find(file.string()), std::string::npos) << log.warnings[0];

  // What the file holds is unknown here, so saving must fail rather than write over it.
  const SaveResult saved = settings.SetOnScreenFeedback(false);
  SetLogSink(nullptr);
  EXPECT_FALSE(saved);
  EXPECT_NE(saved.error().find(file.string()), std::string::npos) << saved.error();
  // In effect for this run all the same.
  EXPECT_FALSE(settings.onScreenFeedback());
  if (geteuid() == 0) {
    EXPECT_TRUE(fs::is_directory(file));
  }
}

}  // namespace
}  // namespace velmora
