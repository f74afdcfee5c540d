// The focused application on KDE Plasma (Wayland and X11): the driver's KWin
// script (velmora-focus.js, installed under share/velmora/kwin/), loaded
// into the running KWin through its scripting D-Bus interface, reports the
// active window's resource class, resource name, caption and pid to the
// driver's FocusReportReceiver on each activation and caption change, and
// the active window as soon as it runs. The script is unloaded when the
// source is destroyed.
//
// Lives on the thread of the connection's event loop (the main thread);
// the callback runs there.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <string>

#include "platform/focus_source.h"

namespace velmora {

class FocusReportReceiver;

class KWinScriptFocusSource final : public FocusSource {
 public:
  // The name KWin knows the script by; a script of this name left loaded by
  // a driver that did not end cleanly is replaced.
  static constexpr char kScriptName[] = "velmora-focus";

  // bus: the driver's session-bus connection, which owns
  // org.velmora.Driver1. script: the absolute path of velmora-focus.js.
  KWinScriptFocusSource(QDBusConnection bus, std::string script);
  // Unloads the script.
  ~KWinScriptFocusSource() override;
  KWinScriptFocusSource(const KWinScriptFocusSource&) = delete;
  KWinScriptFocusSource& operator=(const KWinScriptFocusSource&) = delete;

  std::string mechanism() const override { return "the driver's KWin script (" + script_ + ")"; }
  // false when KWin is not on the bus, or does not load or run the script
  // (logged).
  bool Watch(Callback onChange) override;

 private:
  bool RunScript(int id);
  void Unload();

  QDBusConnection bus_;
  const std::string script_;
  std::unique_ptr<FocusReportReceiver> receiver_;
  bool loaded_ = false;
};

}  // namespace velmora
