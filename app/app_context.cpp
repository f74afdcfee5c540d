/*
 * Initialises the core base first, so it takes its file paths from where before where is moved
 * into paths; skinsFolder then reads the stored paths, not the moved-from argument.
 */
#include "app/app_context.h"

namespace velmora {

AppContext::AppContext(AppPaths where, PlatformBindings bindings,
                       std::function<FindMouseResult(DeviceLink&)> find)
    : DriverCore({.configFile = where.configFile,
                  .macroFile = where.macroFile,
                  .defaultMacroFile = where.factoryMacros,
                  .factoryConfigFile = where.factoryConfig,
                  .findMouse = std::move(find),
                  .platform = std::move(bindings)}),
      paths(std::move(where)),
      skinsFolder(paths.skinsFolder) {}

}  // namespace velmora
