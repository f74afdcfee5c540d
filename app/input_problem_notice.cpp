/*
 * Turns the reason why synthetic input fails on a Wayland desktop into a warning the user can act
 * on. The text is chosen per case, and the shell commands are put in through %1, outside the
 * translated string. An empty text is the signal on which the notifier shows nothing.
 */
#include "app/input_problem_notice.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace velmora {

QString InputProblemTitle() {
  return QCoreApplication::translate("velmora::InputProblem", "Velmora: macros and shortcuts unavailable");
}

QString InputProblemText(InputReach reach) {
  // The commands are the same in every language.
  switch (reach) {
    case InputReach::kUinputDenied:
      return QCoreApplication::translate(
                 "velmora::InputProblem",
                 "Velmora may not open /dev/uinput, so on this Wayland desktop its macros, shortcuts and "
                 "mute key do nothing. Install the Velmora package, or its udev rule alone:\n%1\n"
                 "then start Velmora again.")
          .arg(QStringLiteral("  sudo install -m 644 packaging/71-velmora-uinput.rules /etc/udev/rules.d/\n"
                              "  sudo udevadm control --reload && sudo udevadm trigger --name-match=uinput"));
    case InputReach::kUinputMissing:
      return QCoreApplication::translate(
                 "velmora::InputProblem",
                 "This system has no /dev/uinput, so on this Wayland desktop Velmora's macros, shortcuts "
                 "and mute key do nothing. Load the kernel's uinput module:\n%1\n"
                 "(the Velmora package loads it at every start of the system), then start Velmora again.")
          .arg(QStringLiteral("  sudo modprobe uinput"));
    case InputReach::kDesktop:
    case InputReach::kNoDesktop: break;
  }
  // Reached by the two cases that leave the switch with break; the empty string makes
  // NotifyInputProblem return nullptr.
  return {};
}

QMessageBox* NotifyInputProblem(QWidget& window, InputReach reach) {
  const QString text = InputProblemText(reach);
  if (text.isEmpty()) return nullptr;
  // The factory has logged what is missing and the way to mend it.
  auto* box = new QMessageBox(QMessageBox::Warning, InputProblemTitle(), text, QMessageBox::Ok, &window);
  // The box deletes itself when closed, so the returned pointer must not be used after that unless
  // a QPointer guards it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
  return box;
}

}  // namespace velmora
