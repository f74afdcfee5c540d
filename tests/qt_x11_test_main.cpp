// main() of the GUI tests that run on a real X server (the Xvfb of
// tools/with-xvfb), never on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "i18n/ui_language.h"

// Under LeakSanitizer: libdbus keeps, for the life of the process, a buffer
// of Qt's session-bus lookups on a bare server (the tray host watcher, a
// failed autolaunch); the driver's own memory is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  // The suites check the texts a Chinese locale shows, which are the
  // driver's texts of old, kept exactly; the English ones have tests of
  // their own that switch the language.
  velmora::i18n::InstallTranslations(velmora::i18n::UiLanguage::kChinese);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
