// The driver's process-wide state, owned in one place: the core (DriverCore)
// and what the window adds to it. Made at start-up, passed by reference to
// the window, and outliving it and the worker threads. Nothing of it lives
// in globals.
#pragma once

#include <QRegion>
#include <atomic>
#include <filesystem>
#include <functional>

#include "app/app_paths.h"
#include "core/driver_core.h"
#include "skin/pointer_interaction.h"
#include "skin/skin_layout.h"

namespace velmora {

struct AppContext : DriverCore {
  AppContext(AppPaths paths, PlatformBindings bindings,
             std::function<FindMouseResult(DeviceLink&)> findMouse);
  // Everything in appFolder (a build folder, a test's folder).
  AppContext(const std::filesystem::path& appFolder, PlatformBindings bindings,
             std::function<FindMouseResult(DeviceLink&)> findMouse)
      : AppContext(PortableAppPaths(appFolder), std::move(bindings), std::move(findMouse)) {}

  // Where the files are (app_paths.h).
  const AppPaths paths;
  const std::filesystem::path skinsFolder;

  // Filled by start-up on the window thread and read-only afterwards.
  skin::SkinLayout layout;
  QRegion windowRegion;
  QRegion repaintRegion;

  skin::PointerState pointer;
  // A macro is being recorded (the recorder sets it); painting reads it.
  // The executor reads nothing of it.
  std::atomic<bool> recording{false};
  // The event list's line to return to (the macro editor's); set by start-up.
  int rememberedLine = 0;
};

}  // namespace velmora
