#include "sim/sim_companion_window.h"

#include <algorithm>
#include <cstdint>

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "config/mouse_config.h"

namespace velmora {
namespace {

constexpr uint8_t kLedCycleSlow = 0;  // 1200 ms a phase
constexpr uint8_t kLedCycleFast = 1;  // 800 ms a phase
constexpr uint8_t kLedSteady = 2;
constexpr uint8_t kLedOff = 3;
constexpr int kSlowPhaseMs = 1200;
constexpr int kFastPhaseMs = 800;
constexpr int kWindowGap = 8;

QString LedModeText(uint8_t mode) {
  switch (mode) {
    case kLedCycleSlow: return QStringLiteral("LED mode 0: cycling, 1200 ms");
    case kLedCycleFast: return QStringLiteral("LED mode 1: cycling, 800 ms");
    case kLedSteady: return QStringLiteral("LED mode 2: steady");
    case kLedOff: return QStringLiteral("LED mode 3: off");
    default: return QStringLiteral("LED mode %1: unknown").arg(mode);
  }
}

}  // namespace

QColor SimLevelColor(int dpiLevel) {
  static const std::array<QColor, kDpiLevels> kColors = {QColor(0, 0, 255), QColor(255, 105, 180),
                                                         QColor(255, 0, 0), QColor(128, 0, 128)};
  return kColors[static_cast<std::size_t>(LevelIndex(dpiLevel))];
}

QColor SimLedDarkColor() {
  return QColor(60, 60, 60);
}

SimLedLight::SimLedLight(QWidget* parent) : QWidget(parent), color_(SimLedDarkColor()) {
  connect(&timer_, &QTimer::timeout, this, &SimLedLight::Step);
  setMinimumSize(sizeHint());
}

void SimLedLight::SetMode(uint8_t ledMode, uint8_t dpiLevel) {
  // Reports that change neither keep a running cycle where it is.
  if (shown_ && ledMode == mode_ && dpiLevel == level_) return;
  shown_ = true;
  mode_ = ledMode;
  level_ = dpiLevel;
  timer_.stop();
  // Like the mouse, a cycle starts from the current level's colour.
  cycleLevel_ = LevelIndex(dpiLevel);
  dark_ = false;
  if (ledMode == kLedCycleSlow || ledMode == kLedCycleFast) {
    color_ = SimLevelColor(cycleLevel_);
    timer_.start(ledMode == kLedCycleSlow ? kSlowPhaseMs : kFastPhaseMs);
  } else if (ledMode == kLedSteady) {
    color_ = SimLevelColor(cycleLevel_);
  } else {
    color_ = SimLedDarkColor();
  }
  update();
}

void SimLedLight::Step() {
  if (dark_) {
    cycleLevel_ = (cycleLevel_ + 1) % kDpiLevels;
    color_ = SimLevelColor(cycleLevel_);
  } else {
    color_ = SimLedDarkColor();
  }
  dark_ = !dark_;
  update();
}

void SimLedLight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(color_);
  const int side = std::min(width(), height()) - 2;
  painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

SimCompanionWindow::SimCompanionWindow(SimulatedMouse& mouse, QWidget* parent)
    : QWidget(parent, Qt::Window), mouse_(mouse) {
  setWindowTitle(QStringLiteral("velmora-sim: simulated mouse"));
  // The driver's window alone decides when the program ends.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* grid = new QGridLayout;
  for (int i = 0; i < kSimulatedButtons; ++i) {
    // Numbered as in the driver's window; the mouse itself knows buttons 4
    // and 5 the other way round.
    const int mouseIndex = MouseButtonIndex(i + 1);
    auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), this);
    // Held down with the pointer: down on press, up on release, so that a
    // macro in hold-to-repeat mode can be tried.
    connect(button, &QPushButton::pressed, this, [this, mouseIndex] { mouse_.Press(mouseIndex); });
    connect(button, &QPushButton::released, this, [this, mouseIndex] { mouse_.Release(mouseIndex); });
    auto* code = new QLabel(this);
    code->setMinimumWidth(code->fontMetrics().horizontalAdvance(QStringLiteral("device code 000")));
    grid->addWidget(button, i, 0);
    grid->addWidget(code, i, 1);
    buttons_[static_cast<std::size_t>(i)] = button;
    codes_[static_cast<std::size_t>(i)] = code;
  }

  dpi_ = new QLabel(this);
  light_ = new SimLedLight(this);
  led_ = new QLabel(this);
  status_ = new QLabel(this);
  auto* ledRow = new QHBoxLayout;
  ledRow->addWidget(light_);
  ledRow->addWidget(led_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(dpi_);
  layout->addLayout(ledRow);
  layout->addWidget(status_);

  ShowState(mouse_.state(), mouse_.unplugged());
}

void SimCompanionWindow::ShowState(const SimulatedMouseState& state, bool unplugged) {
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    const auto mouseIndex = static_cast<std::size_t>(MouseButtonIndex(static_cast<int>(i) + 1));
    codes_[i]->setText(QStringLiteral("device code %1").arg(state.buttonDeviceCodes[mouseIndex - 1]));
  }
  dpi_->setText(QStringLiteral("DPI level %1, step %2 (%3 DPI)")
                    .arg(state.dpiLevel)
                    .arg(state.dpiStep)
                    .arg(StepToResolution(state.dpiStep)));
  led_->setText(LedModeText(state.ledMode));
  light_->SetMode(state.ledMode, state.dpiLevel);
  if (unplugged) {
    status_->setText(QStringLiteral("Unplugged"));
  } else if (state.closed) {
    status_->setText(QStringLiteral("Driver closed (close report received)"));
  } else {
    status_->setText(QStringLiteral("Connected, %1 commands received").arg(state.commandsReceived));
  }
}

void SimCompanionWindow::PlaceBeside(const QWidget& driver) {
  const QRect frame = driver.frameGeometry();
  // A window never shown reports Qt's default 640x480, not the size it will
  // show at.
  const QSize size = isVisible() ? frameGeometry().size() : sizeHint();
  const QScreen* screen = driver.screen() ? driver.screen() : QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect(frame.topLeft(), size);
  // Right of the driver's window, else left, below, above: the first that
  // lies wholly on the screen beside it. Where none does, the place pulled
  // onto the screen that covers the least of the driver's window.
  const QPoint candidates[] = {
      {frame.right() + 1 + kWindowGap, frame.top()},
      {frame.left() - kWindowGap - size.width(), frame.top()},
      {frame.left(), frame.bottom() + 1 + kWindowGap},
      {frame.left(), frame.top() - kWindowGap - size.height()},
  };
  const auto inside = [&](QPoint topLeft) {
    topLeft.setY(
        std::clamp(topLeft.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    topLeft.setX(
        std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    return topLeft;
  };
  const auto covered = [&](QPoint topLeft) {
    const QRect both = QRect(topLeft, size) & frame;
    return both.isEmpty() ? 0 : int64_t{both.width()} * both.height();
  };
  QPoint best = inside(candidates[0]);
  for (const QPoint& candidate : candidates) {
    const QPoint placed = inside(candidate);
    if (covered(placed) < covered(best)) best = placed;
    if (covered(best) == 0) break;
  }
  move(best);
}

}  // namespace velmora
