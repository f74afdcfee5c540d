/*
 * Shows a short-lived notice with an icon and a text in one reused window. Show stores both, fits
 * the size, places the window and starts the timer that hides it; paintEvent draws from the stored
 * values alone. The two share the layout constants, so a change to the size sum needs the same
 * change in the painting.
 */
#include "app/notice_window.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "app/orv_menu.h"
#include "app/program_icon.h"

namespace velmora {
namespace {

constexpr int kPadding = 14;
constexpr int kIconSize = 32;
constexpr int kRadius = 10;
constexpr int kPointSize = 13;
// Above the bottom edge by this share of the screen's height, clear of a
// panel and of a game's own bottom bar.
constexpr int kBottomMarginDivisor = 8;
// The menu's teal, a little see-through where the screen can show that.
constexpr int kBackgroundAlpha = 230;

}  // namespace

NoticeWindow::NoticeWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                          // Past the window manager on X11, as on-screen displays
                          // are: none then frames, places, lists or focuses it,
                          // whatever its rules for new windows.
                          Qt::X11BypassWindowManagerHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The see-through background and the rounded corners need this; without it the corners would be
  // opaque.
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QStringLiteral("Velmora"));
  QFont font = this->font();
  font.setPointSize(kPointSize);
  font.setBold(true);
  // Set on the widget so that the measuring in Show and the painter use the same font.
  setFont(font);
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kShownFor);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void NoticeWindow::Show(const std::string& text, const std::string& iconName) {
  text_ = QString::fromStdString(text);
  icon_ = QIcon::fromTheme(QString::fromStdString(iconName), ProgramIcon());
  const QSize textSize = QFontMetrics(font()).size(0, text_);
  // A text of 200 by 20 pixels gives 14 + 32 + 14 + 200 + 14 = 274 wide and 14 + 32 + 14 = 60
  // high, the icon being the taller part.
  resize(kPadding + kIconSize + kPadding + textSize.width() + kPadding,
         kPadding + std::max(kIconSize, textSize.height()) + kPadding);
  PlaceOnPointersScreen();
  // A new text of the same size causes no resize, so the repaint has to be asked for.
  update();
  if (!isVisible()) show();
  hideTimer_.start();
}

void NoticeWindow::PlaceOnPointersScreen() {
  const QPoint pointer = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(pointer);
  // The pointer may lie on no known screen; with no screen at all the window stays where it is.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // On an area of 1920 by 1040 at the origin, a notice of 274 by 60 goes to x = 959 - 137 = 822
  // and y = 1039 - 130 - 60 = 849.
  move(area.center().x() - width() / 2, area.bottom() - area.height() / kBottomMarginDivisor - height());
}

void NoticeWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Source mode replaces the pixels; blending transparent ones over them would change nothing.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QColor background(kOrvMenuBackground);
  background.setAlpha(kBackgroundAlpha);
  QPainterPath frame;
  // The half-pixel inset puts the one-pixel outline on pixel centres, inside the window.
  frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter.fillPath(frame, background);
  painter.setPen(QColor(kOrvGradientBottom));
  painter.drawPath(frame);
  const QRect iconArea(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
  icon_.paint(&painter, iconArea);
  painter.setPen(QColor(kOrvMenuText));
  // QRect::right() is the last pixel inside, hence the + 1: the text starts at 45 + 1 + 14 = 60.
  const QRect textArea = rect().adjusted(iconArea.right() + 1 + kPadding, kPadding, -kPadding, -kPadding);
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace velmora
