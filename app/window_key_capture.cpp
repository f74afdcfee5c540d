#include "app/window_key_capture.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/platform_bindings.h"

namespace velmora {

WindowKeyCapture::~WindowKeyCapture() {
  Stop();
}

bool WindowKeyCapture::Start(Callback onKey) {
  if (running_) return true;
  onKey_ = std::move(onKey);
  QCoreApplication::instance()->installEventFilter(this);
  running_ = true;
  return true;
}

void WindowKeyCapture::Stop() {
  if (!running_) return;
  QCoreApplication::instance()->removeEventFilter(this);
  running_ = false;
  onKey_ = nullptr;
}

std::optional<CapturedKey> WindowKeyCapture::KeyOf(const QKeyEvent& event) {
  const uint8_t vk = NativeScanCodeToVirtualKey(event.nativeScanCode());
  if (vk == 0) return std::nullopt;
  return CapturedKey{vk, event.type() == QEvent::KeyPress};
}

bool WindowKeyCapture::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Swallowed, so that no shortcut of a widget (a line edit's Ctrl+A)
      // acts while recording; the key press follows.
      event->accept();
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      // A held key repeats as presses without releases between them, as
      // the recorder expects from every capture.
      if (key.isAutoRepeat() && event->type() == QEvent::KeyRelease) return true;
      if (const std::optional<CapturedKey> captured = KeyOf(key); captured && onKey_) onKey_(*captured);
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace velmora
