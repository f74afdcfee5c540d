// Draws the driver's own on-screen notice for a DPI change, in English and
// in Chinese one above the other, into a PNG for the README. Run it on a
// display (tools/with-xvfb) so that the notice is the window the user sees.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdio>
#include <vector>

#include "app/feedback_notifier.h"
#include "app/notice_window.h"
#include "i18n/ui_language.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  const velmora::FeedbackEvent event{.kind = velmora::FeedbackEvent::Kind::kDpiLevel,
                                     .levelPlace = 3,
                                     .enabledLevels = 4,
                                     .resolution = 2400};
  std::vector<QImage> shots;
  for (const auto language : {velmora::i18n::UiLanguage::kEnglish, velmora::i18n::UiLanguage::kChinese}) {
    velmora::i18n::InstallTranslations(language);
    velmora::NoticeWindow notice;
    notice.Show(velmora::FeedbackText(event).toStdString(), velmora::FeedbackNotifier::kIconName);
    if (!QTest::qWaitForWindowExposed(&notice)) {
      std::fprintf(stderr, "the notice was never shown\n");
      return 1;
    }
    shots.push_back(notice.grab().toImage());
  }
  constexpr int kGap = 12;
  int width = 0, height = -kGap;
  for (const QImage& shot : shots) {
    width = std::max(width, shot.width());
    height += shot.height() + kGap;
  }
  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  int y = 0;
  for (const QImage& shot : shots) {
    painter.drawImage((width - shot.width()) / 2, y, shot);
    y += shot.height() + kGap;
  }
  painter.end();
  if (!out.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
