// The driver's own on-screen notice, for desktops with neither KDE's
// on-screen display nor a notification server (a bare X11 window manager):
// a small frameless window in the skin's menu colours at the bottom centre
// of the screen the pointer is on, gone after a moment. It never takes the
// focus, nor a click: the game keeps both.
#pragma once

#include <QIcon>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "platform/feedback_sink.h"

namespace velmora {

class NoticeWindow : public QWidget, public FeedbackSink {
  Q_OBJECT

 public:
  // How long a notice stays after its last text.
  static constexpr std::chrono::milliseconds kShownFor{1500};

  explicit NoticeWindow(QWidget* parent = nullptr);

  // Window thread. Shows text (an icon of the theme by name, where the theme
  // has it), or changes the text of the notice shown and keeps it for
  // kShownFor from now.
  void Show(const std::string& text, const std::string& iconName) override;
  std::string_view name() const override { return "the driver's own notice window"; }

  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PlaceOnPointersScreen();

  QString text_;
  QIcon icon_;
  QTimer hideTimer_;
};

}  // namespace velmora
