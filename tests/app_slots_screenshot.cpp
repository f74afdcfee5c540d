// Draws the "Application slots" dialog, in English, with a few rules and the
// X server as the source of the window in front, into a PNG for the README:
//   tools/with-xvfb build/tests/velmora-app-slots-screenshot OUT.png
// It runs on the tests' window rig (the simulated mouse, a scratch folder),
// so that the picture is the dialog the driver shows.
#include <gtest/gtest.h>  // the rig asserts as tests do

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstdio>

#include "app/app_slots.h"
#include "app/app_slots_dialog.h"
#include "i18n/ui_language.h"
#include "tests/window_rig.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  velmora::i18n::InstallTranslations(velmora::i18n::UiLanguage::kEnglish);
  velmora::testing::WindowRig rig;
  rig.Make();
  if (!rig.window->Start()) {
    std::fprintf(stderr, "the window did not start\n");
    return 1;
  }
  velmora::AppSlots appSlots(*rig.context, *rig.window);
  appSlots.Start();
  bool invalid = false;
  const QString problem =
      appSlots.SetRules({{QStringLiteral("app"), QStringLiteral("steam_app_730"), 2, true},
                         {QStringLiteral("exe"), QStringLiteral("/usr/games/supertuxkart"), 4, true},
                         {QStringLiteral("title"), QStringLiteral("Blender"), 3, false}},
                        &invalid);
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    return 1;
  }
  // After the X server's own report of the (empty) desktop; then the
  // rule's switch, after the settle time.
  QTest::qWait(500);
  for (const char* front : {"org.gnome.Calculator", "firefox", "steam_app_730"})
    appSlots.SetActiveApplication({front, {}, front, 1});
  QTest::qWait(800);
  velmora::AppSlotsDialog dialog(appSlots);
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) {
    std::fprintf(stderr, "the dialog was never shown\n");
    return 1;
  }
  QTest::qWait(300);
  if (!dialog.grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
