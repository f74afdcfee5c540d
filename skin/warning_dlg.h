// The skinned question asked before a function menu opens for a button whose
// change could take the left click away: go on (1) or cancel (2). Its shape,
// images, three texts and captions come from the skin (warning_mask.bmp,
// warning_normal.jpg, warning_over.jpg and LBWarning.ini);
// a line of the program's own, below the skin's message, says which button
// takes the left click. Runs modally on the user-interface thread.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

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

  // The question for the function menu of mouse button (1..6). Shaped by
  // the mask's dark pixels and placed at position (screen coordinates) with
  // no adjustment for the screen's edges. Without a mask the window takes the
  // size of warning_normal.jpg, or failing that the area the three buttons
  // cover, unshaped, so that it can still be answered.
  WarningDlg(const SkinLayout& layout, QPoint position, int button, QWidget* parent = nullptr);
  // A question of the program's own in the same window and with the skin's
  // two buttons: question in place of the skin's message, detail in place
  // of the left-click line.
  WarningDlg(const SkinLayout& layout, QPoint position, QString question, QString detail,
             QWidget* parent = nullptr);

  // The message drawn in the message field: the skin's, or the question.
  QString message() const;

  int hotButton() const { return hot_; }
  // The program's line: which button takes the left click if another
  // function is chosen (LeftClickHeirText).
  const QString& heirLine() const { return heirLine_; }
  // Where it is drawn: the message's width, from the message's bottom to the
  // top of the go-on button (at least one line high).
  QRect HeirLineArea() const;
  // For a question of the program's own: whether the question and its
  // detail are drawn together, wrapped and centred over the message field
  // and the line below it, because the question needs more than the field
  // or the detail more than one line.
  bool questionStacked() const { return stacked_; }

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
  QString heirLine_;
  // Set for a question of the program's own.
  QString question_;
  bool stacked_ = false;

  QString StackedText() const;
};

// In the user's language: another function chosen for button (1..6) gives
// the left click to the next button, or for button 6 is replaced by it.
QString LeftClickHeirText(int button);

// Shows the window for mouse button (1..6) modally at position and returns
// its result: kGoOn, kCancel, or QDialog::Rejected when it was closed some
// other way (which the caller treats as going on).
int AskLeftClickWarning(const SkinLayout& layout, QPoint position, int button, QWidget* parent);

// Asks a question of the program's own (go on or cancel) modally, centred
// on parent (or at position without one). True only for go on: a question
// before something is thrown away takes any other end as no.
bool AskToGoOn(const SkinLayout& layout, const QString& question, const QString& detail, QWidget* parent);

}  // namespace velmora::skin
