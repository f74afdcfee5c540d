// The skinned question asked before a function menu opens for a button whose
// change could take the left click away: go on (1) or cancel (2). Its shape,
// images and texts all come from the skin (warning_mask.bmp,
// warning_normal.jpg, warning_over.jpg and the buttons of LBWarning.ini).
// Runs modally on the user-interface thread.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

#include "skin/skin_layout.h"

namespace velmora::skin {

class WarningDlg : public QDialog {
 public:
  static constexpr int kGoOn = 1;
  static constexpr int kCancel = 2;
  // Hot button values: warningButtons 0 and 1, or none.
  static constexpr int kHotGoOn = 1;
  static constexpr int kHotCancel = 2;
  static constexpr int kHotNone = 255;

  // Shaped by the mask's dark pixels and placed at position (screen
  // coordinates) with no adjustment for the screen's edges. Without a mask the
  // window takes the size of warning_normal.jpg, or failing that the area the
  // three buttons cover, unshaped, so that it can still be answered.
  WarningDlg(const SkinLayout& layout, QPoint position, QWidget* parent = nullptr);

  int hotButton() const { return hot_; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  const SkinLayout& layout_;
  int width_ = 0;
  int height_ = 0;
  int hot_ = kHotNone;
  int lastHot_ = kHotNone;
};

// Shows the window modally at position and returns its result: kGoOn,
// kCancel, or QDialog::Rejected when it was closed some other way (which the
// caller treats as going on).
int AskLeftClickWarning(const SkinLayout& layout, QPoint position, QWidget* parent);

}  // namespace velmora::skin
