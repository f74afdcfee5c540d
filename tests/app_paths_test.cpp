// Where the driver keeps its files: beside the program in a build folder,
// in the user's XDG folders when installed.
#include "app/app_paths.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

XdgFolders FromVariables(const std::map<std::string, std::string>& variables) {
  return XdgFolders::FromEnvironment([&](const char* name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  });
}

TEST(XdgFoldersTest, DefaultsAndIgnoredValues) {
  const XdgFolders defaults = FromVariables({{"HOME", "/home/ann"}});
  EXPECT_EQ(defaults.configHome, "/home/ann/.config");
  EXPECT_EQ(defaults.dataHome, "/home/ann/.local/share");
  EXPECT_EQ(defaults.dataDirs, (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));

  // Relative and empty entries are ignored, as the base directory rules say.
  const XdgFolders set = FromVariables({{"HOME", "/home/ann"},
                                        {"XDG_CONFIG_HOME", "/c"},
                                        {"XDG_DATA_HOME", "relative"},
                                        {"XDG_DATA_DIRS", "/a::b:/d/"}});
  EXPECT_EQ(set.configHome, "/c");
  EXPECT_EQ(set.dataHome, "/home/ann/.local/share");
  EXPECT_EQ(set.dataDirs, (std::vector<fs::path>{"/a", "/d/"}));
  EXPECT_EQ(FromVariables({{"HOME", "/h"}, {"XDG_DATA_DIRS", ""}}).dataDirs.size(), 2u);
}

class AppPathsTest : public ::testing::Test {
 protected:
  // An installation under prefix: program in bin/, factory files and skin
  // in share/velmora.
  void Install(const fs::path& prefix) {
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/velmora/skins");
    WriteFile(prefix / "share/velmora/skins/skin_main.ini", "skin");
    WriteFile(prefix / "share/velmora/config.ini", "[CfgReset2]\r\nK1=1\r\n");
    WriteFile(prefix / "share/velmora/defMacro.dat", "[Macros]\r\nmacroNum=0\r\n");
    fs::create_directories(prefix / "share/velmora/kwin");
    WriteFile(prefix / "share/velmora/kwin/velmora-focus.js", "// script");
  }
  XdgFolders Xdg() const {
    return {dir / "config", dir / "data", {dir / "usr/local/share", dir / "usr/share"}};
  }

  TempDir dir;
};

TEST_F(AppPathsTest, AWritableFolderWithItsSkinIsPortable) {
  const fs::path folder = dir / "build/velmora";
  fs::create_directories(folder / "skins");
  WriteFile(folder / "skins/skin_main.ini", "skin");
  const AppPaths paths = ResolveAppPaths(folder, true, Xdg(), dir / "Documents");
  EXPECT_TRUE(paths.portable);
  EXPECT_EQ(paths.configFile, folder / "config.ini");
  EXPECT_EQ(paths.macroFile, folder / "Macro.dat");
  EXPECT_EQ(paths.settingsFile, folder / "velmora.ini");
  EXPECT_EQ(paths.skinsFolder, folder / "skins");
  EXPECT_EQ(paths.factoryConfig, folder / "config.ini");
  EXPECT_EQ(paths.factoryMacros, folder / "skins/defMacro.dat");
  EXPECT_EQ(paths.dialogFolder, folder);
  EXPECT_EQ(paths.kwinScript, folder / "kwin/velmora-focus.js");

  // The same folder read-only is an installation.
  EXPECT_FALSE(ResolveAppPaths(folder, false, Xdg(), dir / "Documents").portable);
}

TEST_F(AppPathsTest, AnInstalledProgramUsesTheUsersFoldersAndTheFactoryFiles) {
  Install(dir / "usr");
  // Writable (root may write /usr/bin) but without a skin beside it: still
  // an installation.
  const AppPaths paths = ResolveAppPaths(dir / "usr/bin", true, Xdg(), dir / "Documents");
  EXPECT_FALSE(paths.portable);
  EXPECT_EQ(paths.configFile, dir / "config/velmora/config.ini");
  EXPECT_EQ(paths.macroFile, dir / "config/velmora/Macro.dat");
  EXPECT_EQ(paths.settingsFile, dir / "config/velmora/velmora.ini");
  EXPECT_EQ(paths.skinsFolder, dir / "usr/share/velmora/skins");
  EXPECT_EQ(paths.factoryConfig, dir / "usr/share/velmora/config.ini");
  EXPECT_EQ(paths.factoryMacros, dir / "usr/share/velmora/defMacro.dat");
  EXPECT_EQ(paths.dialogFolder, dir / "Documents");
  EXPECT_EQ(paths.kwinScript, dir / "usr/share/velmora/kwin/velmora-focus.js");

  // A skin of the user's own comes first; an empty folder there does not.
  fs::create_directories(dir / "data/velmora/skins");
  EXPECT_EQ(ResolveAppPaths(dir / "usr/bin", false, Xdg(), {}).skinsFolder, dir / "usr/share/velmora/skins");
  WriteFile(dir / "data/velmora/skins/skin_main.ini", "mine");
  EXPECT_EQ(ResolveAppPaths(dir / "usr/bin", false, Xdg(), {}).skinsFolder, dir / "data/velmora/skins");

  // A prefix the data folders do not list is found beside the program.
  fs::remove_all(dir / "usr");
  Install(dir / "opt/velmora");
  const AppPaths opt = ResolveAppPaths(dir / "opt/velmora/bin", false, Xdg(), {});
  EXPECT_EQ(opt.factoryConfig, dir / "opt/velmora/share/velmora/config.ini");
}

TEST_F(AppPathsTest, FirstStartCopiesTheFactoryFilesAndNeverReplacesTheUsers) {
  Install(dir / "usr");
  const AppPaths paths = ResolveAppPaths(dir / "usr/bin", false, Xdg(), {});
  PrepareUserFiles(paths, testing::TestFiles());
  EXPECT_EQ(ReadFile(paths.configFile), "[CfgReset2]\r\nK1=1\r\n");
  EXPECT_EQ(ReadFile(paths.macroFile), "[Macros]\r\nmacroNum=0\r\n");

  WriteFile(paths.configFile, "mine");
  fs::remove(paths.macroFile);
  PrepareUserFiles(paths, testing::TestFiles());
  EXPECT_EQ(ReadFile(paths.configFile), "mine");
  EXPECT_EQ(ReadFile(paths.macroFile), "[Macros]\r\nmacroNum=0\r\n");

  // Without factory files nothing is made, and nothing fails.
  fs::remove_all(dir / "usr/share");
  fs::remove_all(dir / "config");
  PrepareUserFiles(ResolveAppPaths(dir / "usr/bin", false, Xdg(), {}), testing::TestFiles());
  EXPECT_TRUE(fs::is_directory(dir / "config/velmora"));
  EXPECT_FALSE(fs::exists(paths.configFile));
}

// An English first start gets the English-named set beside the shipped
// one; Chinese, or a language without a set of its own, keeps the shipped
// set; a user's Macro.dat is never replaced by either.
TEST_F(AppPathsTest, AFirstStartInEnglishGetsTheEnglishDefaultMacros) {
  Install(dir / "usr");
  WriteFile(dir / "usr/share/velmora/defMacro_en.dat", "english");
  const AppPaths shipped = ResolveAppPaths(dir / "usr/bin", false, Xdg(), {});
  for (const auto& [language, expected] :
       std::vector<std::pair<std::string, fs::path>>{{"en", dir / "usr/share/velmora/defMacro_en.dat"},
                                                     {"zh", dir / "usr/share/velmora/defMacro.dat"},
                                                     {"fr", dir / "usr/share/velmora/defMacro.dat"}}) {
    AppPaths paths = shipped;
    UseDefaultMacrosOf(paths, language);
    EXPECT_EQ(paths.factoryMacros, expected) << language;
  }
  AppPaths english = shipped;
  UseDefaultMacrosOf(english, "en");
  PrepareUserFiles(english, testing::TestFiles());
  EXPECT_EQ(ReadFile(english.macroFile), "english");
  WriteFile(english.macroFile, "mine");
  PrepareUserFiles(english, testing::TestFiles());
  EXPECT_EQ(ReadFile(english.macroFile), "mine");
}

}  // namespace
}  // namespace velmora
