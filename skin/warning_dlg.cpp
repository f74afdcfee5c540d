#include "skin/warning_dlg.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "skin/dpi_controls.h"
#include "skin/page_painter.h"
#include "skin/skin_image_cache.h"
#include "skin/skin_images.h"

namespace velmora::skin {
namespace {

inline constexpr QRgb kWarningText = qRgb(255, 0, 0);
inline constexpr int kGoOnButton = 0;
inline constexpr int kCancelButton = 1;
inline constexpr int kMessageButton = 2;
// How the program's own question and detail are laid out.
inline constexpr int kWrapped = Qt::AlignHCenter | Qt::TextWordWrap;

QSize FallbackSize(const SkinLayout& layout) {
  const QImage normal = CachedSkinImage(layout.File(files::kWarningNormal));
  if (!normal.isNull()) return normal.size();
  QRect covered;
  for (const SkinButton& b : layout.warningButtons) covered |= ToQRect(b);
  return QSize(std::max(1, covered.right() + 1), std::max(1, covered.bottom() + 1));
}

}  // namespace

QString LeftClickHeirText(int button) {
  const int heir = LeftClickHeir(button);
  if (heir == button)
    return QCoreApplication::translate("velmora::Warning",
                                       "Button %1 keeps the left click whatever is chosen.")
        .arg(button);
  return QCoreApplication::translate("velmora::Warning",
                                     "Another function moves the left click to button %1.")
      .arg(heir);
}

WarningDlg::WarningDlg(const SkinLayout& layout, QPoint position, int button, QWidget* parent)
    : WarningDlg(layout, position, QString(), LeftClickHeirText(button), parent) {}

WarningDlg::WarningDlg(const SkinLayout& layout, QPoint position, QString question, QString detail,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      layout_(layout),
      heirLine_(std::move(detail)),
      question_(std::move(question)) {
  setModal(true);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  const QImage mask = CachedSkinImage(layout_.File(files::kWarningMask));
  const QSize size = mask.isNull() ? FallbackSize(layout_) : mask.size();
  width_ = size.width();
  height_ = size.height();
  setFixedSize(size);
  if (!mask.isNull()) setMask(MaskRegion(mask));
  move(position);
  if (!question_.isEmpty()) {
    // The skin's window has room for a line or two of question and one of
    // detail; a longer text must still be read whole, so then both share
    // the field and the line below it rather than being cut.
    const QFontMetrics metrics(SkinFont(), this);
    const QRect field = ToQRect(layout_.warningButtons[kMessageButton]);
    const QRect below = HeirLineArea();
    const int tall = 1 << 16;
    const int questionHeight =
        metrics.boundingRect(QRect(0, 0, field.width(), tall), kWrapped, question_).height();
    stacked_ = questionHeight > field.height() || metrics.horizontalAdvance(heirLine_) > below.width();
    const QRect both = field.united(below);
    if (stacked_ && metrics.boundingRect(QRect(0, 0, both.width(), tall), kWrapped, StackedText()).height() >
                        both.height()) {
      LogWarning(LogCategory::Ui, "the question is longer than the warning window shows: " +
                                      question_.toStdString() + " / " + heirLine_.toStdString());
    }
  }
}

QString WarningDlg::StackedText() const {
  return heirLine_.isEmpty() ? question_ : question_ + QLatin1Char('\n') + heirLine_;
}

QString WarningDlg::message() const {
  return question_.isEmpty() ? QString::fromStdString(layout_.warningButtons[kMessageButton].text)
                             : question_;
}

QRect WarningDlg::HeirLineArea() const {
  const SkinButton& message = layout_.warningButtons[kMessageButton];
  const int top = message.y + message.height;
  const int lineHeight = QFontMetrics(SkinFont(), this).height();
  const int bottom = std::max(top + lineHeight, layout_.warningButtons[kGoOnButton].y);
  return {message.x, top, message.width, bottom - top};
}

void WarningDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (layout_.warningButtons[kGoOnButton].Contains(p.x(), p.y()))
    hot_ = kHotGoOn;
  else if (layout_.warningButtons[kCancelButton].Contains(p.x(), p.y()))
    hot_ = kHotCancel;
  else
    hot_ = kHotNone;
  if (hot_ != lastHot_) {
    lastHot_ = hot_;
    update();
  }
  QDialog::mouseMoveEvent(event);
}

// The button under the pointer at release decides, wherever the press was.
void WarningDlg::mouseReleaseEvent(QMouseEvent* event) {
  QDialog::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (hot_ == kHotGoOn)
    done(kGoOn);
  else if (hot_ == kHotCancel)
    done(kCancel);
}

void WarningDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: done(kCancel); return;
    // Enter answers nothing: the question needs a button.
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
  }
}

void WarningDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QImage normal = CachedSkinImage(layout_.File(files::kWarningNormal));
  if (!normal.isNull()) painter.drawImage(QRect(0, 0, width_, height_), normal);
  // A question of the program's own keeps only the window's captions
  // ("frame"): the others speak of the skin's question.
  for (const SkinCaption& caption : layout_.warningCaptions) {
    if (question_.isEmpty() || caption.frame) DrawCaption(painter, caption);
  }
  if (hot_ == kHotGoOn || hot_ == kHotCancel) {
    const QImage over = CachedSkinImage(layout_.File(files::kWarningOver));
    CopyButton(painter, over, layout_.warningButtons[hot_ == kHotGoOn ? kGoOnButton : kCancelButton]);
  }
  const QFont font = SkinFont();
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  DrawCentred(painter, metrics, layout_.warningButtons[kGoOnButton],
              QString::fromStdString(layout_.warningButtons[kGoOnButton].text), kWarningText);
  DrawCentred(painter, metrics, layout_.warningButtons[kCancelButton],
              QString::fromStdString(layout_.warningButtons[kCancelButton].text), kWarningText);
  if (stacked_) {
    painter.setPen(QColor(kWarningText));
    painter.drawText(ToQRect(layout_.warningButtons[kMessageButton]).united(HeirLineArea()),
                     Qt::AlignVCenter | kWrapped, StackedText());
    return;
  }
  if (question_.isEmpty()) {
    DrawCentred(painter, metrics, layout_.warningButtons[kMessageButton], message(), kWarningText);
  } else {
    // The program's own question may be longer than the skin's one line: it
    // wraps within the message field.
    painter.setPen(QColor(kWarningText));
    painter.drawText(ToQRect(layout_.warningButtons[kMessageButton]), Qt::AlignVCenter | kWrapped, question_);
  }
  // The skin's message says only that the left click goes; this line says
  // where, so that no button is changed without the user knowing (for a
  // question of the program's own, its detail).
  const QRect area = HeirLineArea();
  DrawCentred(painter, metrics, SkinButton{area.x(), area.y(), area.width(), area.height(), ""}, heirLine_,
              kWarningText);
}

int AskLeftClickWarning(const SkinLayout& layout, QPoint position, int button, QWidget* parent) {
  WarningDlg dialog(layout, position, button, parent);
  return dialog.exec();
}

bool AskToGoOn(const SkinLayout& layout, const QString& question, const QString& detail, QWidget* parent) {
  WarningDlg dialog(layout, QPoint(), question, detail, parent);
  if (parent != nullptr) dialog.move(parent->geometry().center() - dialog.rect().center());
  return dialog.exec() == WarningDlg::kGoOn;
}

}  // namespace velmora::skin
