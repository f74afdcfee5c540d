/*
 * Turns feedback events into translated notices and limits how often posted ones reach the sink.
 * Post may run on any thread: it leaves the event in a one-place mailbox under the mutex and
 * queues at most one flush to the notifier's thread, where ScheduleFlush runs Flush at once or
 * after a timer. ShowText bypasses the mailbox but shares the time of the last notice, so it
 * delays posted events that follow closely. The menu switch and the notifier keep each other in
 * step through signals.
 */
#include "app/feedback_notifier.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

#include "app/velmora_dlg.h"

namespace velmora {
namespace {

QString Translate(const char* text) {
  // The context must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
  // translation and returns the English text.
  return QCoreApplication::translate("velmora::Feedback", text);
}

QString LightModeText(int mode) {
  switch (mode) {
    case 0: return Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "Light: colour cycle"));
    case 1: return Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "Light: fast colour cycle"));
    case 2: return Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "Light: steady"));
    default: return Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "Light: off"));
  }
}

}  // namespace

QString FeedbackText(const FeedbackEvent& event) {
  switch (event.kind) {
    case FeedbackEvent::Kind::kDpiLevel:
      return Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "DPI level %1 of %2: %3 DPI"))
          .arg(event.levelPlace)
          .arg(event.enabledLevels)
          .arg(event.resolution);
    case FeedbackEvent::Kind::kLight: return LightModeText(event.ledMode);
    case FeedbackEvent::Kind::kSlot:
      return Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "Slot %1")).arg(event.slot);
  }
  return {};
}

QString MouseFoundText() {
  return Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "%1 connected"))
      .arg(QString::fromLatin1(kModelName));
}

FeedbackNotifier::FeedbackNotifier(DriverSettings& settings, std::unique_ptr<FeedbackSink> sink,
                                   QObject* parent)
    : QObject(parent), settings_(settings), sink_(std::move(sink)) {}

FeedbackNotifier::~FeedbackNotifier() = default;

void FeedbackNotifier::Post(const FeedbackEvent& event) {
  if (!enabled()) return;
  {
    const std::lock_guard lock(mutex_);
    latest_ = event;
    // A flush already on its way will pick up the event just stored, so a burst costs one queued
    // call.
    if (std::exchange(flushQueued_, true)) return;
  }
  QMetaObject::invokeMethod(this, &FeedbackNotifier::ScheduleFlush, Qt::QueuedConnection);
}

void FeedbackNotifier::ScheduleFlush() {
  // The first notice of a burst goes out at once; the rest wait for the
  // interval, and only the last of them is shown.
  const auto due = lastShown_ + kGatherInterval;
  const auto now = std::chrono::steady_clock::now();
  if (now >= due) {
    Flush();
    return;
  }
  // With the last notice at 0 ms and this call at 30 ms, the timer runs for 70 ms. Rounding up
  // keeps the wait from being cut short by a fraction of a millisecond.
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(due - now), this, &FeedbackNotifier::Flush);
}

void FeedbackNotifier::Flush() {
  std::optional<FeedbackEvent> event;
  {
    const std::lock_guard lock(mutex_);
    event = std::exchange(latest_, std::nullopt);
    // Cleared under the same lock that empties the mailbox: a later Post then queues its own
    // flush, and no event is left without one.
    flushQueued_ = false;
  }
  // Switched off while the notice was on its way.
  if (!event || !enabled()) return;
  lastShown_ = std::chrono::steady_clock::now();
  ++shown_;
  sink_->Show(FeedbackText(*event).toStdString(), kIconName);
}

bool FeedbackNotifier::ShowText(const QString& text, const char* iconName) {
  if (!enabled()) return false;
  lastShown_ = std::chrono::steady_clock::now();
  ++shown_;
  sink_->Show(text.toStdString(), iconName);
  return true;
}

SaveResult FeedbackNotifier::SetEnabled(bool on) {
  const bool was = enabled();
  SaveResult saved = settings_.SetOnScreenFeedback(on);
  if (was != on) emit enabledChanged(on);
  return saved;
}

QAction* AddFeedbackSwitch(QMenu& menu, FeedbackNotifier& feedback) {
  auto* action = new QAction(Translate(QT_TRANSLATE_NOOP("velmora::Feedback", "On-screen notices")), &menu);
  action->setCheckable(true);
  action->setChecked(feedback.enabled());
  // No command id: the menu's own handler passes it over.
  action->setData(0);
  const QList<QAction*> actions = menu.actions();
  // A null position appends, which covers an empty menu.
  menu.insertAction(actions.isEmpty() ? nullptr : actions.back(), action);
  QObject::connect(action, &QAction::toggled, &feedback, [&feedback](bool on) {
    // A switch made elsewhere comes back here through setChecked; the comparison keeps it from
    // being stored twice.
    if (on != feedback.enabled()) feedback.SetEnabled(on);
  });
  QObject::connect(&feedback, &FeedbackNotifier::enabledChanged, action, &QAction::setChecked);
  return action;
}

}  // namespace velmora
