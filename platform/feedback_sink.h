// A short on-screen notice where the user looks (the DPI level a button
// chose, the slot a script switched to), shown by whatever the desktop offers:
// KDE's on-screen display, a notification server, or the driver's own notice
// window. There is one notice: showing a new text while one is on screen
// updates it in place instead of adding a second.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class FeedbackSink {
 public:
  virtual ~FeedbackSink() = default;

  // Shows text (UTF-8, one or two short lines) with the icon of the theme
  // named iconName, or updates the notice on screen with them; it goes away
  // by itself after a moment. The thread that made the sink (the window's,
  // with its event loop running) only; returns at once, never waiting for
  // the desktop's answer. Failures are logged, never reported back: feedback
  // must not hold up what it reports.
  virtual void Show(const std::string& text, const std::string& iconName) = 0;

  // What shows the notices ("KDE on-screen display", ...), for the log.
  virtual std::string_view name() const = 0;
};

}  // namespace velmora
