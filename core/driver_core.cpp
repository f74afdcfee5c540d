/*
 * Builds the driver's shared state, stores and workers as one object, and starts and stops its two
 * threads. Worker calls to the window go through a relay whose one mutex covers both the target
 * pointer and the forwarded call. Old hand-over values are cleared before the threads start, and
 * the executor is stopped before the listener.
 */
#include "core/driver_core.h"

namespace velmora {

void WindowRelay::SetTarget(WindowNotifier* target) {
  // This mutex is not recursive and is held during forwarded calls, so a target must not call
  // SetTarget from inside one.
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

void WindowRelay::SessionNotLocked() {
  std::lock_guard lock(mutex_);
  if (target_) target_->SessionNotLocked();
}

void WindowRelay::Feedback(const FeedbackEvent& event) {
  std::lock_guard lock(mutex_);
  if (target_) target_->Feedback(event);
}

// Members initialise in the header's declaration order, and the stores take the members already
// filled, not the moved-from fields of d.
DriverCore::DriverCore(Description d)
    : configFile(std::move(d.configFile)),
      macroFile(std::move(d.macroFile)),
      platform(std::move(d.platform)),
      findMouse(std::move(d.findMouse)),
      configStore(configFile, config, *platform.files),
      macroStore(macroFile, d.defaultMacroFile, macros, *platform.files),
      applier(config, configStore, link, flags, prompt, *platform.pointerSpeed, relay),
      listener(
          link, flags, prompt,
          [this] { return config.Read([](const ConfigState& s) { return s.config.macroMode; }); }, relay),
      executor({flags, config, macros, link, configStore, applier, *platform.input, *platform.shell, relay}) {
  if (!d.factoryConfigFile.empty()) configStore.SetFactoryFile(d.factoryConfigFile);
  configStore.SetHooks({[this] { macroStore.ResetMacros(); }, [this] { applier.Apply(); }});
}

DriverCore::~DriverCore() {
  if (!stopped_) StopWorkers();
}

FindMouseResult DriverCore::FindMouse() {
  if (!findMouse) return {};
  return findMouse(link);
}

void DriverCore::StartWorkers() {
  flags.pendingEvent.store(false);
  flags.stopRequest.store(false);
  listener.Start();
  executor.Start();
  stopped_ = false;
}

bool DriverCore::StopWorkers() {
  // Set even when false is returned below, so that the destructor does not try again.
  stopped_ = true;
  executor.Stop();
  MouseDevice* device = link.device();
  if (device && !device->InterruptRead()) return false;
  listener.Stop();
  return true;
}

}  // namespace velmora
