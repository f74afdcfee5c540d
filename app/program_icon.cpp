/*
 * Draws one picture, a ringed disc with a letter over it, in two forms: pixels through QPainter
 * and SVG text. Both read the same constants, laid out in a 256-unit square, so a shape or colour
 * changed there changes in both. ProgramIcon builds on the pixel form and needs a QGuiApplication,
 * as QPixmap does.
 */
#include "app/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <array>

namespace velmora {
namespace {

// Everything in a 256-unit square; the pixel and SVG forms scale it.
constexpr double kUnits = 256;
constexpr double kCentre = 128;
// The ring is stroked half to each side of this radius: 118 + 12 / 2 = 124, which leaves 4 units
// to the edge of the square.
constexpr double kRadius = 118;
constexpr double kRingWidth = 12;
constexpr char kDiscColour[] = "#007899";
constexpr char kRingColour[] = "#00c8ff";
constexpr char kLetterColour[] = "#ffffff";

// The Z: top bar, diagonal, bottom bar, as one outline.
constexpr std::array<QPointF, 10> kLetter = {{{74, 66},
                                              {182, 66},
                                              {182, 92},
                                              {112, 166},
                                              {184, 166},
                                              {184, 192},
                                              {72, 192},
                                              {72, 166},
                                              {142, 92},
                                              {74, 92}}};

}  // namespace

QImage DrawProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels; without the fill the corners would show them.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // kUnits is a double, so size 16 gives a scale of 0.0625; an integer division would give 0.
  painter.scale(size / kUnits, size / kUnits);
  painter.setPen(QPen(QColor(QString::fromLatin1(kRingColour)), kRingWidth));
  painter.setBrush(QColor(QString::fromLatin1(kDiscColour)));
  painter.drawEllipse(QPointF(kCentre, kCentre), kRadius, kRadius);
  // The ring's pen would otherwise outline the letter as well.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(QString::fromLatin1(kLetterColour)));
  painter.drawPolygon(kLetter.data(), static_cast<int>(kLetter.size()));
  painter.end();
  return image;
}

QByteArray ProgramIconSvg() {
  QString points;
  for (const QPointF& p : kLetter) {
    if (!points.isEmpty()) points += QLatin1Char(' ');
    points += QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
  }
  // Each arg() replaces the lowest-numbered marker left, so the calls must keep the order of the
  // numbers; the two-string calls fill two markers at once, %4 with %5 and %7 with %8.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
             "  <circle cx=\"%2\" cy=\"%2\" r=\"%3\" fill=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>\n"
             "  <polygon points=\"%7\" fill=\"%8\"/>\n"
             "</svg>\n")
      .arg(kUnits)
      .arg(kCentre)
      .arg(kRadius)
      .arg(QString::fromLatin1(kDiscColour), QString::fromLatin1(kRingColour))
      .arg(kRingWidth)
      .arg(points, QString::fromLatin1(kLetterColour))
      .toUtf8();
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
  return icon;
}

}  // namespace velmora
