// On-screen feedback: turns the changes the user did not make in the window
// (a DPI button, the LED button, the next-slot button, a script's slot) into
// short notices in the user's language, gathers a burst of them into one
// (ten DPI presses in a second show the last level, not ten notices), and
// hands them to the desktop's feedback binding, unless the user switched
// feedback off.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "config/driver_settings.h"
#include "device/window_notifier.h"
#include "platform/feedback_sink.h"

class QAction;
class QMenu;

namespace velmora {

// The notice's text for an event, in the language of the translators
// installed.
QString FeedbackText(const FeedbackEvent& event);
// The notice when the mouse was found at a start into the tray.
QString MouseFoundText();

class FeedbackNotifier : public QObject {
  Q_OBJECT

 public:
  // The icon every notice of the driver carries (installed in the hicolor
  // theme).
  static constexpr char kIconName[] = "velmora";
  // Notices closer together than this are gathered into the last one.
  static constexpr std::chrono::milliseconds kGatherInterval{100};

  // settings and sink are used on the thread that makes the notifier (the
  // window's); settings outlives it.
  FeedbackNotifier(DriverSettings& settings, std::unique_ptr<FeedbackSink> sink, QObject* parent = nullptr);
  ~FeedbackNotifier() override;

  // Any thread: the event's notice is shown soon on the notifier's thread,
  // or gathered into a later one. Nothing when feedback is off.
  void Post(const FeedbackEvent& event);
  // Notifier's thread: a notice of the application's own (the mouse found,
  // input that cannot reach the desktop), at once. False, and nothing shown,
  // when feedback is off.
  bool ShowText(const QString& text, const char* iconName = kIconName);

  // Whether notices are shown. Any thread.
  bool enabled() const { return settings_.onScreenFeedback(); }
  // Switches notices on or off and stores the choice; emits enabledChanged
  // when it changed. Notifier's thread. A failed save is logged; the
  // choice holds for this run all the same.
  SaveResult SetEnabled(bool on);

  FeedbackSink& sink() { return *sink_; }
  // Notices handed to the sink so far.
  int shown() const { return shown_; }

 signals:
  void enabledChanged(bool on);

 private:
  void ScheduleFlush();
  void Flush();

  DriverSettings& settings_;
  std::unique_ptr<FeedbackSink> sink_;
  // The latest event not shown yet, and whether a flush is on its way to
  // the notifier's thread; written by any thread under mutex_.
  std::mutex mutex_;
  std::optional<FeedbackEvent> latest_;
  bool flushQueued_ = false;
  // Notifier's thread only.
  std::chrono::steady_clock::time_point lastShown_{};
  int shown_ = 0;
};

// The tray menu's check item "On-screen notices", put before the menu's last
// item (Quit): it switches feedback and follows a switch made elsewhere (the
// D-Bus property). Window thread.
QAction* AddFeedbackSwitch(QMenu& menu, FeedbackNotifier& feedback);

}  // namespace velmora
