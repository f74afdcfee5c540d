#include "app/app_context.h"

namespace velmora {

void WindowRelay::SetTarget(WindowNotifier* target) {
  std::lock_guard lock(mutex_);
  target_ = target;
}

void WindowRelay::Invalidate() {
  std::lock_guard lock(mutex_);
  if (target_) target_->Invalidate();
}

void WindowRelay::StartStatusBlinker() {
  std::lock_guard lock(mutex_);
  if (target_) target_->StartStatusBlinker();
}

void WindowRelay::DeviceRemoved() {
  std::lock_guard lock(mutex_);
  if (target_) target_->DeviceRemoved();
}

AppContext::AppContext(std::filesystem::path folder, PlatformBindings bindings,
                       std::function<FindMouseResult(DeviceLink&)> find)
    : appFolder(std::move(folder)),
      configFile(appFolder / "config.ini"),
      macroFile(appFolder / "Macro.dat"),
      skinsFolder(appFolder / "skins"),
      platform(std::move(bindings)),
      findMouse(std::move(find)),
      configStore(configFile, config, *platform.files),
      macroStore(macroFile, skinsFolder / skin::files::kDefaultMacros, macros, *platform.files),
      applier(config, configStore, link, flags, *platform.pointerSpeed, relay),
      listener(
          link, flags,
          [this] {
            std::lock_guard lock(config.mutex);
            return config.state.config.macroMode;
          },
          relay),
      executor({flags, config, macros, link, configStore, applier, *platform.input, *platform.shell, relay}) {
  configStore.SetHooks({[this] { macroStore.ResetMacros(); }, [this] { applier.Apply(); }});
}

bool AppContext::StopWorkers() {
  executor.Stop();
  MouseDevice* device = link.device();
  if (device && !device->InterruptRead()) return false;
  listener.Stop();
  return true;
}

}  // namespace velmora
