// Where the driver keeps its files. A build folder or a portable unpack
// (the executable's folder writable and holding skins/) keeps everything
// beside the executable. An installed driver keeps the user's config.ini and
// Macro.dat under $XDG_CONFIG_HOME/velmora, made at first start from the
// factory files the installation put under $XDG_DATA_DIRS/velmora, and finds
// its skin under $XDG_DATA_HOME/velmora/skins or in the data folders; it
// never writes into the installation.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replacer.h"

namespace velmora {

// The XDG base folders that matter here, already defaulted as the base
// directory rules say: an unset, empty or relative variable is ignored.
struct XdgFolders {
  std::filesystem::path configHome;
  std::filesystem::path dataHome;
  std::vector<std::filesystem::path> dataDirs;

  // From variables looked up by name (the process environment in the
  // product); home is $HOME.
  static XdgFolders FromEnvironment(
      const std::function<std::optional<std::string>(const char* name)>& lookup);
  static XdgFolders FromProcessEnvironment();
};

struct AppPaths {
  // Everything beside the executable.
  bool portable = true;
  std::filesystem::path configFile;
  std::filesystem::path macroFile;
  // The driver's own settings (config/driver_settings.h), beside config.ini.
  std::filesystem::path settingsFile;
  // The application slots' rules (config/app_rules.h), beside config.ini.
  std::filesystem::path appSlotsFile;
  std::filesystem::path skinsFolder;
  // Where restore defaults reads the factory slots and the default macros.
  // Portable: config.ini itself (its CfgReset sections) and skins/defMacro.dat.
  std::filesystem::path factoryConfig;
  std::filesystem::path factoryMacros;
  // Where the import and export dialogs open.
  std::filesystem::path dialogFolder;
  // The KWin script that tells application slots the window in front on
  // KDE Plasma (loaded into KWin at run time).
  std::filesystem::path kwinScript;
};

// The default macro set of languageCode ("en", "zh") where there is one
// beside the shipped set (defMacro_en.dat beside defMacro.dat, whose names
// are Chinese): what a first start copies to Macro.dat and restore defaults
// loads. The same events either way; a user's Macro.dat is never touched.
void UseDefaultMacrosOf(AppPaths& paths, std::string_view languageCode);

// Everything in folder, as a build folder or a portable unpack has it.
AppPaths PortableAppPaths(const std::filesystem::path& folder);

// The choice for an executable in exeFolder. writable: whether the user may
// create files in exeFolder. documents: the user's documents folder, where
// the installed driver's file dialogs open.
AppPaths ResolveAppPaths(const std::filesystem::path& exeFolder, bool writable, const XdgFolders& xdg,
                         const std::filesystem::path& documents);

// An installed driver's first start: makes the user's folder and copies the
// factory config.ini and defMacro.dat (as Macro.dat) there unless the user
// already has them. A user's file is never replaced. Failures are logged;
// the driver then runs as it would without the file. Does nothing for a
// portable run.
void PrepareUserFiles(const AppPaths& paths, FileReplacer& files);

// ResolveAppPaths for this process: the folder's access for this user, the
// process environment and the documents folder the desktop names.
AppPaths LocateAppFiles(const std::filesystem::path& exeFolder);

}  // namespace velmora
