// Macro names of every width, for the tests of the places that draw them:
// a short one, one that fills a room to within a narrow glyph, and the two
// longest kinds a record holds (19 code units of wide Latin letters, and of
// Chinese).
#pragma once

#include <QFontMetrics>
#include <QString>
#include <array>
#include <vector>

namespace velmora::testing {

inline constexpr int kNameUnits = 19;

struct NamedWidth {
  const char* kind;
  QString name;
};

inline std::vector<NamedWidth> MacroNamesFor(const QFontMetrics& metrics, int room) {
  QString fitting;
  for (bool grew = true; grew && fitting.size() < kNameUnits;) {
    grew = false;
    for (const QChar c : std::array{QChar(u'W'), QChar(u'm'), QChar(u'x'), QChar(u'i'), QChar(u'.')}) {
      if (metrics.horizontalAdvance(fitting + c) <= room) {
        fitting += c;
        grew = true;
        break;
      }
    }
  }
  return {{"short", QStringLiteral("连发")},
          {"fitting", fitting},
          {"long ASCII", QString(kNameUnits, QChar(u'W'))},
          {"long Chinese", QStringLiteral("一个很长很长的宏名称用来试一试能否放下")}};
}

}  // namespace velmora::testing
