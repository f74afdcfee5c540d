/*
 * Builds a modal dialog with an icon beside two lines of text and an OK button below, and reads
 * the two lines back from the labels that show them.
 */
#include "app/about_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/program_icon.h"
#include "app/velmora_dlg.h"

namespace velmora {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QCoreApplication::translate("velmora::About", "About Velmora"));
  setModal(true);
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  // The build's own version, the one --version and the package give: a
  // second, fixed number beside it only puzzled.
  version_ = new QLabel(QCoreApplication::translate("velmora::About", "Velmora Version %1")
                            .arg(QStringLiteral(VELMORA_VERSION)),
                        this);
  second_ = new QLabel(WindowCaption(), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  // The button box closes nothing by itself: this connection is what makes OK end the dialog.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(version_);
  texts->addWidget(second_);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  // The dialog takes its size from the layout and cannot be resized by hand, so a longer
  // translated line makes the box wider instead of being cut.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::versionLine() const {
  return version_->text();
}

QString CAboutDlg::secondLine() const {
  return second_->text();
}

}  // namespace velmora
