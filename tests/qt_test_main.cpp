// main() of the GUI tests: a QApplication on the offscreen platform, so the
// tests need no display.
#include <gtest/gtest.h>

#include <QApplication>

#include "i18n/ui_language.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The suites check the texts a Chinese locale shows, which are the
  // driver's texts of old, kept exactly; the English ones have tests of
  // their own that switch the language.
  velmora::i18n::InstallTranslations(velmora::i18n::UiLanguage::kChinese);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
