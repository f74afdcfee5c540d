#include "app/app_context.h"

namespace velmora {

AppContext::AppContext(std::filesystem::path folder, PlatformBindings bindings,
                       std::function<FindMouseResult(DeviceLink&)> find)
    : DriverCore({.configFile = folder / "config.ini",
                  .macroFile = folder / "Macro.dat",
                  .defaultMacroFile = folder / "skins" / skin::files::kDefaultMacros,
                  .findMouse = std::move(find),
                  .platform = std::move(bindings)}),
      appFolder(std::move(folder)),
      skinsFolder(appFolder / "skins") {}

}  // namespace velmora
