// The driver's process-wide state, owned in one place: made at start-up,
// passed by reference to the window and the worker threads, and outliving
// both. Nothing of it lives in globals.
#pragma once

#include <QRegion>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "actions/action_executor.h"
#include "config/apply.h"
#include "config/config_store.h"
#include "device/device_link.h"
#include "device/find_mouse.h"
#include "device/handover.h"
#include "device/input_listener.h"
#include "device/window_notifier.h"
#include "macros/macro_store.h"
#include "platform/platform_bindings.h"
#include "skin/pointer_interaction.h"
#include "skin/skin_layout.h"

namespace velmora {

// The WindowNotifier the worker threads are given. It outlives the window:
// calls reach the window while one is attached and are dropped before and
// after. Any thread.
class WindowRelay final : public WindowNotifier {
 public:
  // Attaches (or, with nullptr, detaches) the window. Detaching waits for a
  // call in progress, so that no call reaches a window being destroyed.
  void SetTarget(WindowNotifier* target);

  void Invalidate() override;
  void StartStatusBlinker() override;
  void DeviceRemoved() override;

 private:
  std::mutex mutex_;
  WindowNotifier* target_ = nullptr;
};

struct AppContext {
  AppContext(std::filesystem::path appFolder, PlatformBindings bindings,
             std::function<FindMouseResult(DeviceLink&)> findMouse);
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // Ends the worker threads where that is possible: the executor always; the
  // listener when no device is attached or the device can wake a blocked
  // read. False when the listener keeps running (hidapi: it ends with the
  // process), and the context must then never be destroyed. Window thread,
  // after the window has gone.
  bool StopWorkers();

  // Paths: the application folder (executable, config.ini, Macro.dat) and
  // the skins folder in it.
  const std::filesystem::path appFolder;
  const std::filesystem::path configFile;
  const std::filesystem::path macroFile;
  const std::filesystem::path skinsFolder;

  PlatformBindings platform;
  std::function<FindMouseResult(DeviceLink&)> findMouse;

  SharedConfig config;
  SharedMacros macros;
  ConfigStore configStore;
  MacroStore macroStore;
  RuntimeFlags flags;
  DeviceLink link;
  WindowRelay relay;

  // Filled by start-up on the window thread and read-only afterwards.
  skin::SkinLayout layout;
  QRegion windowRegion;
  QRegion repaintRegion;

  skin::PointerState pointer;
  // A macro is being recorded (the recorder sets it); painting reads it. The executor reads nothing of it.
  std::atomic<bool> recording{false};
  // The event list's line to return to (the macro editor's); set by start-up.
  int rememberedLine = 0;

  // The workers: made with the context, started by the window's start-up.
  ConfigApplier applier;
  InputListener listener;
  ActionExecutor executor;
};

}  // namespace velmora
