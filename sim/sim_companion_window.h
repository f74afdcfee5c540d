// The small window velmora-sim shows beside the driver's: what the command
// reports have set in the simulated mouse (each button's device code, the
// DPI level and step, the LED mode as a coloured light) and six buttons that
// press the mouse's buttons while held down with the pointer.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>

#include "sim/simulated_mouse.h"

namespace velmora {

// The light of the mouse, as a round lamp. Window thread only.
class SimLedLight : public QWidget {
  Q_OBJECT

 public:
  explicit SimLedLight(QWidget* parent = nullptr);

  // The mode and level the mouse was last given. Modes 0 and 1 step through
  // the four level colours with a dark phase between them (1200 and 800 ms a
  // phase), mode 2 is the current level's colour, mode 3 and unknown modes
  // are dark.
  void SetMode(uint8_t ledMode, uint8_t dpiLevel);

  // The colour shown now.
  QColor color() const { return color_; }
  // Phase length of the cycling modes, 0 when the light is steady.
  int phaseMilliseconds() const { return timer_.isActive() ? timer_.interval() : 0; }

  QSize sizeHint() const override { return {28, 28}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Step();

  QTimer timer_;
  QColor color_;
  bool shown_ = false;
  uint8_t mode_ = 0;
  uint8_t level_ = 0;
  int cycleLevel_ = 0;
  bool dark_ = false;
};

// The level colours the mouse's light uses: level 0 blue, 1 pink, 2 red,
// 3 purple; a level outside 0..3 is clamped to the nearest level.
QColor SimLevelColor(int dpiLevel);
QColor SimLedDarkColor();

class SimCompanionWindow : public QWidget {
  Q_OBJECT

 public:
  // mouse must outlive the window. Window thread only.
  explicit SimCompanionWindow(SimulatedMouse& mouse, QWidget* parent = nullptr);

  // Puts the window to the right of driver's window, tops aligned, or to its
  // left when the screen has no room on the right.
  void PlaceBeside(const QWidget& driver);

  // Shows a state of the mouse. Window thread; other threads post it with
  // QMetaObject::invokeMethod.
  void ShowState(const SimulatedMouseState& state, bool unplugged);

  // Rows by button 1..6 as the driver's window numbers them.
  const QLabel& codeLabel(int button) const { return *codes_.at(static_cast<std::size_t>(button - 1)); }
  QPushButton& pressButton(int button) { return *buttons_.at(static_cast<std::size_t>(button - 1)); }
  const QLabel& dpiLabel() const { return *dpi_; }
  const QLabel& ledLabel() const { return *led_; }
  const QLabel& statusLabel() const { return *status_; }
  SimLedLight& light() const { return *light_; }

 private:
  SimulatedMouse& mouse_;
  std::array<QLabel*, kSimulatedButtons> codes_{};
  std::array<QPushButton*, kSimulatedButtons> buttons_{};
  QLabel* dpi_ = nullptr;
  QLabel* led_ = nullptr;
  QLabel* status_ = nullptr;
  SimLedLight* light_ = nullptr;
};

}  // namespace velmora
