// The About box: the program's name and version, a second line naming what
// it drives, and OK. Run modally from the window's system menu.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace velmora {

class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  // The two lines as shown.
  QString versionLine() const;
  QString secondLine() const;

 private:
  QLabel* version_ = nullptr;
  QLabel* second_ = nullptr;
};

}  // namespace velmora
