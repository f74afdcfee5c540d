#include "app/input_problem_notice.h"

#include <QMessageBox>

#include "platform/platform_bindings.h"

namespace velmora {

QMessageBox* NotifyInputProblem(QWidget& window, InputReach reach) {
  const std::string text = InputProblemMessage(reach);
  if (text.empty()) return nullptr;
  // The factory has logged what is missing and the way to mend it.
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(kInputProblemTitle),
                              QString::fromStdString(text), QMessageBox::Ok, &window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
  return box;
}

}  // namespace velmora
