/*
 * Decides where the driver's files live and seeds the user's copies on a first start.
 * LocateAppFiles gathers the folder's access, the environment and the documents folder and hands
 * them to ResolveAppPaths, which picks the portable layout or searches the XDG folders.
 * UseDefaultMacrosOf may then swap the macro source in the result, and PrepareUserFiles copies the
 * factory files; the swap has to come before the copy to affect it. Resolving only looks at the
 * disk, and writing is left to PrepareUserFiles.
 */
#include "app/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/log.h"
#include "skin/skin_layout.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kAppName[] = "velmora";
constexpr char kConfigName[] = "config.ini";
constexpr char kMacroName[] = "Macro.dat";
constexpr char kSettingsName[] = "velmora.ini";
constexpr char kAppSlotsName[] = "app-slots.conf";
constexpr char kSkinsName[] = "skins";
// A skins folder counts when it holds the main page's INI file; an empty or
// half-made folder in the user's data folder does not hide the installed one.
constexpr char kSkinMarker[] = "skin_main.ini";
constexpr char kKwinScript[] = "kwin/velmora-focus.js";

// An unset, empty or relative value gives an empty path, which callers take as "not set".
fs::path AbsoluteOrEmpty(const std::optional<std::string>& value) {
  if (!value || value->empty()) return {};
  fs::path path(*value);
  return path.is_absolute() ? path : fs::path();
}

// The error_code overload does not throw on a lookup failure: a path that cannot be examined
// counts as absent and the search goes on.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The first folder of the list that holds name, else the first folder's
// (which a missing file then names in messages and logs).
fs::path FirstHolding(const std::vector<fs::path>& folders, const fs::path& name) {
  // Order is priority: an earlier folder hides later ones holding the same name.
  for (const fs::path& folder : folders) {
    if (Exists(folder / name)) return folder / name;
  }
  return folders.empty() ? name : folders.front() / name;
}

bool CopyIfMissing(const fs::path& from, const fs::path& to, FileReplacer& files) {
  // A file already there counts as success, and its contents are not looked at.
  if (Exists(to)) return true;
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    LogWarning(LogCategory::Config, "no factory file " + from.string() + " to make " + to.string() + " from");
    return false;
  }
  // The whole source is read before the target is touched. The extra parentheses keep this from
  // being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    LogWarning(LogCategory::Config, "cannot read " + from.string() + " to make " + to.string() + " from");
    return false;
  }
  if (const SaveResult saved = files.Replace(to, bytes); !saved) {
    LogWarning(LogCategory::Config, "cannot copy " + from.string() + ": " + saved.error());
    return false;
  }
  LogInfo(LogCategory::Config, "made " + to.string() + " from " + from.string());
  return true;
}

}  // namespace

XdgFolders XdgFolders::FromEnvironment(
    const std::function<std::optional<std::string>(const char* name)>& lookup) {
  XdgFolders xdg;
  // Read first because both single-folder defaults below are built from it.
  const fs::path home = AbsoluteOrEmpty(lookup("HOME"));
  xdg.configHome = AbsoluteOrEmpty(lookup("XDG_CONFIG_HOME"));
  if (xdg.configHome.empty()) xdg.configHome = home / ".config";
  xdg.dataHome = AbsoluteOrEmpty(lookup("XDG_DATA_HOME"));
  if (xdg.dataHome.empty()) xdg.dataHome = home / ".local" / "share";
  std::string dirs = lookup("XDG_DATA_DIRS").value_or("");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // Splits at colons: "/a::/b" gives "/a", an empty piece that is dropped, then "/b". The last
  // piece ends at the string's size, so start becomes size + 1 and the loop stops.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path dir = AbsoluteOrEmpty(dirs.substr(start, end - start));
    if (!dir.empty()) xdg.dataDirs.push_back(dir);
    start = end + 1;
  }
  return xdg;
}

XdgFolders XdgFolders::FromProcessEnvironment() {
  return FromEnvironment([](const char* name) -> std::optional<std::string> {
    // A null result means unset and must be caught before a string is built from it.
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

void UseDefaultMacrosOf(AppPaths& paths, std::string_view languageCode) {
  // The shipped set is the Chinese one: other languages have a file of
  // their own or keep it.
  if (languageCode.empty() || languageCode == "zh" || paths.factoryMacros.empty()) return;
  // The code goes between stem and extension, in the same folder. The result replaces the shipped
  // path only if that file exists, so a language without a set keeps the shipped one.
  fs::path own = paths.factoryMacros;
  own.replace_filename(own.stem().string() + "_" + std::string(languageCode) + own.extension().string());
  if (Exists(own)) paths.factoryMacros = own;
}

AppPaths PortableAppPaths(const fs::path& folder) {
  AppPaths paths;
  paths.portable = true;
  paths.configFile = folder / kConfigName;
  paths.macroFile = folder / kMacroName;
  paths.settingsFile = folder / kSettingsName;
  paths.appSlotsFile = folder / kAppSlotsName;
  paths.skinsFolder = folder / kSkinsName;
  paths.factoryConfig = paths.configFile;
  paths.factoryMacros = paths.skinsFolder / skin::files::kDefaultMacros;
  paths.dialogFolder = folder;
  paths.kwinScript = folder / kKwinScript;
  return paths;
}

AppPaths ResolveAppPaths(const fs::path& exeFolder, bool writable, const XdgFolders& xdg,
                         const fs::path& documents) {
  // A writable folder alone is not enough: root may write /usr/bin, and an
  // installed driver run as root must still not put its files there.
  if (writable && Exists(exeFolder / kSkinsName / kSkinMarker)) return PortableAppPaths(exeFolder);

  // The installation's own data folder comes last, so that a prefix the
  // session's XDG_DATA_DIRS does not list (/opt/...) still finds its files.
  std::vector<fs::path> factoryFolders;
  for (const fs::path& dir : xdg.dataDirs) factoryFolders.push_back(dir / kAppName);
  // For an executable in /opt/x/bin this gives /opt/x/share/velmora.
  factoryFolders.push_back((exeFolder.parent_path() / "share" / kAppName).lexically_normal());

  // Only the skin search starts in the user's data folder; factory files are looked up in
  // factoryFolders alone.
  std::vector<fs::path> skinFolders{xdg.dataHome / kAppName};
  skinFolders.insert(skinFolders.end(), factoryFolders.begin(), factoryFolders.end());

  AppPaths paths;
  paths.portable = false;
  const fs::path userFolder = xdg.configHome / kAppName;
  paths.configFile = userFolder / kConfigName;
  paths.macroFile = userFolder / kMacroName;
  paths.settingsFile = userFolder / kSettingsName;
  paths.appSlotsFile = userFolder / kAppSlotsName;
  // The search is for the marker file, so parent_path strips its name and leaves the skins folder.
  // With no match this is the skins folder under the user's data folder.
  paths.skinsFolder = FirstHolding(skinFolders, fs::path(kSkinsName) / kSkinMarker).parent_path();
  paths.factoryConfig = FirstHolding(factoryFolders, kConfigName);
  paths.factoryMacros = FirstHolding(factoryFolders, skin::files::kDefaultMacros);
  paths.dialogFolder = documents;
  paths.kwinScript = FirstHolding(factoryFolders, kKwinScript);
  return paths;
}

void PrepareUserFiles(const AppPaths& paths, FileReplacer& files) {
  if (paths.portable) return;
  std::error_code ec;
  // An existing folder is no error, so ec is set only when the folder cannot be made.
  fs::create_directories(paths.configFile.parent_path(), ec);
  if (ec) {
    LogWarning(LogCategory::Config,
               "cannot make the folder " + paths.configFile.parent_path().string() + ": " + ec.message());
    return;
  }
  // The two copies are independent: if one fails, the other is still tried.
  CopyIfMissing(paths.factoryConfig, paths.configFile, files);
  CopyIfMissing(paths.factoryMacros, paths.macroFile, files);
}

AppPaths LocateAppFiles(const fs::path& exeFolder) {
  // Paths cross between Qt and the filesystem library through decodeName and encodeName, which
  // keep to the system's file name encoding.
  const QString folder = QFile::decodeName(exeFolder.c_str());
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // A documents folder that is unnamed or does not exist is replaced by the home folder.
  if (documents.isEmpty() || !QDir(documents).exists()) documents = QDir::homePath();
  AppPaths paths =
      ResolveAppPaths(exeFolder, QFileInfo(folder).isWritable(), XdgFolders::FromProcessEnvironment(),
                      fs::path(QFile::encodeName(documents).toStdString()));
  LogInfo(LogCategory::Config, (paths.portable ? "portable: files beside the program in " : "settings in ") +
                                   paths.configFile.parent_path().string() + ", skin in " +
                                   paths.skinsFolder.string());
  return paths;
}

}  // namespace velmora
