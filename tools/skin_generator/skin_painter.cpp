// Drawing of the default skin's images. Every page is drawn three times, in
// its resting, hover and pressed looks, by the same code: outside the buttons
// the three images are identical, and each button draws strictly inside its
// own rectangle, so that copying a rectangle from one look onto another never
// leaves a seam.
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <string>

#include "tools/skin_generator/skin_design.h"
#include "tools/skin_generator/skin_geometry.h"

namespace velmora::skin::design {
namespace {

// Selects one appearance for everything that can be pressed. PagePicture hands the value down
// unchanged to the page function and to Frame, so one image never mixes looks. Helpers without a
// Look parameter, such as Panel, Well and Badge, draw the same in each image.
enum class Look { kNormal, kOver, kDown };

// The light preview's colours, in the images the color page names them by.
enum class Glow { kPink, kRed, kPurple, kBlue, kUnlit };

namespace color {
// These colours are shared by the helpers below. A colour used in just one place is written out
// where it is used, so a change here does not reach those.
const QColor kBase(10, 12, 16);
const QColor kPanel(17, 21, 27);
const QColor kPanelEdge(34, 42, 53);
const QColor kFlat(14, 17, 22);  // under the sliders: must be one flat colour
const QColor kButtonTop(30, 36, 45);
const QColor kButtonBottom(21, 26, 33);
const QColor kButtonEdge(44, 53, 65);
const QColor kOverTop(34, 48, 63);
const QColor kOverBottom(25, 36, 48);
const QColor kDownTop(12, 92, 122);
const QColor kDownBottom(7, 52, 72);
const QColor kAccent(31, 198, 255);
const QColor kAccentBright(120, 226, 255);
const QColor kAccentDim(22, 110, 143);
const QColor kWell(6, 8, 10);
const QColor kTextDim(112, 126, 142);
const QColor kTextFaint(70, 82, 96);
const QColor kWarning(255, 170, 40);
}  // namespace color

// Turns either rectangle type into the one Qt draws with. A Box already holds a size, while a
// CornerRect holds edges, so its size is a difference: left 10 and right 30 give a width of 20,
// with no extra pixel added for the right edge.
QRectF R(const Box& b) {
  return QRectF(b.x, b.y, b.w, b.h);
}
QRectF R(const CornerRect& r) {
  return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The size is given in pixels, not points, so text does not grow or shrink with the resolution of
// the image it is drawn on. A spacing of zero keeps the font's own spacing; other values add that
// many pixels between letters.
QFont LatinFont(int pixels, bool bold = false, double spacing = 0) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixels);
  font.setBold(bold);
  if (spacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// A rectangle with its top-left and bottom-right corners cut at 45 degrees.
QPainterPath Chamfered(const QRectF& r, double cut) {
  // The path runs clockwise from the end of the top-left cut. Closing it draws that cut, from
  // (left, top + cut) back to (left + cut, top). The cut must not exceed the width or the height,
  // or the edges would run backwards.
  QPainterPath path;
  path.moveTo(r.left() + cut, r.top());
  path.lineTo(r.right(), r.top());
  path.lineTo(r.right(), r.bottom() - cut);
  path.lineTo(r.right() - cut, r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + cut);
  path.closeSubpath();
  return path;
}

// The window's outline: all four corners cut.
QPolygonF WindowOutline(double w, double h, double cut) {
  // Points run clockwise from the top-left cut. The masks fill this shape at full size, while the
  // visible outlines stroke it one pixel smaller, and both must use the same cut for the border to
  // follow the window's real edge.
  return QPolygonF({QPointF(cut, 0), QPointF(w - cut, 0), QPointF(w, cut), QPointF(w, h - cut),
                    QPointF(w - cut, h), QPointF(cut, h), QPointF(0, h - cut), QPointF(0, cut)});
}

// The gradient spans r, not the path, so r should be the path's bounds for both end colours to be
// reached. The fill goes through fillPath, which leaves the painter's pen and brush as they were.
void FillGradient(QPainter& p, const QPainterPath& path, const QRectF& r, const QColor& top,
                  const QColor& bottom) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillPath(path, g);
}

// A button body in one of its looks, drawn inside b only.
void ButtonBody(QPainter& p, const Box& b, Look look, bool primary = false) {
  // The half-pixel inset puts the centre of a one-pixel pen in the middle of a pixel. For a box at
  // x 10 that is 100 wide, the edges lie at 10.5 and 109.5, so the lines cover exactly the first
  // and last columns of the box. Without it they would blur over two columns and spill outside.
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 4, 4);
  p.setPen(Qt::NoPen);
  // drawPath below fills as well as strokes. With a brush left over from earlier drawing it would
  // paint over the gradient.
  p.setBrush(Qt::NoBrush);
  switch (look) {
    case Look::kNormal:
      FillGradient(p, path, r, color::kButtonTop, color::kButtonBottom);
      // The primary flag shows in the resting look alone; hovered and pressed buttons have the
      // same edge whether primary or not.
      p.setPen(QPen(primary ? color::kAccentDim : color::kButtonEdge, 1));
      break;
    case Look::kOver:
      FillGradient(p, path, r, color::kOverTop, color::kOverBottom);
      p.setPen(QPen(color::kAccent, 1));
      break;
    case Look::kDown:
      FillGradient(p, path, r, color::kDownTop, color::kDownBottom);
      p.setPen(QPen(color::kAccentBright, 1));
      break;
  }
  p.drawPath(path);
  if (look != Look::kNormal) {
    // A faint inner line under the top edge, as lit glass.
    p.setPen(QPen(QColor(255, 255, 255, look == Look::kDown ? 40 : 22), 1));
    // The line starts and ends 4 pixels in, where the rounded corners of radius 4 give way to the
    // straight top edge.
    p.drawLine(QPointF(r.left() + 4, r.top() + 1.5), QPointF(r.right() - 4, r.top() + 1.5));
  }
}

// The tick is placed outside the box, from 8 to 5 pixels left of it, and is centred on its height:
// a box at y 100 that is 20 high gets a tick from 103 to 117. Room must be left for it beside the
// heading.
void Heading(QPainter& p, const Box& b) {
  // An accent tick left of the heading text, which the window draws.
  p.fillRect(QRectF(b.x - 8, b.y + b.h / 2.0 - 7, 3, 14), color::kAccent);
}

// A flat panel is needed wherever controls repaint their own background, as CheckBox, LevelPill
// and TrackSegment do with kFlat. Over a gradient their rectangles would show as patches.
void Panel(QPainter& p, const Box& b, bool flat = false) {
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setBrush(Qt::NoBrush);
  const QPainterPath path = Chamfered(r, 10);
  if (flat) {
    p.fillPath(path, color::kFlat);
  } else {
    // The lower colour has the same values as kFlat, so shaded and flat panels end alike at the
    // bottom.
    FillGradient(p, path, r, color::kPanel, QColor(14, 17, 22));
  }
  p.setPen(QPen(color::kPanelEdge, 1));
  p.drawPath(path);
  // Accent on the cut corner.
  p.setPen(QPen(color::kAccentDim, 2));
  // Measured from the panel's corner, the cut edge lies where x + y = 10 and this line where x + y
  // = 15, so it runs parallel to the cut just inside it.
  p.drawLine(QPointF(r.left() + 1, r.top() + 14), QPointF(r.left() + 14, r.top() + 1));
}

// A recessed well where a child control or a value sits.
void Well(QPainter& p, const QRectF& r) {
  p.setBrush(Qt::NoBrush);
  p.fillRect(r, color::kWell);
  p.setPen(QPen(color::kPanelEdge, 1));
  // The border is moved half a pixel outwards, so it covers the ring of pixels around r and leaves
  // all of r in the well's colour. Whatever fills r exactly therefore does not hide the border.
  p.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
}

void WindowBase(QPainter& p, int w, int h) {
  // This must come first and cover the whole image: a new QImage has undefined pixels, and the
  // texture and several later fills are translucent and blend with what lies below.
  p.fillRect(0, 0, w, h, color::kBase);
  // Fine diagonal texture over the base.
  p.setPen(QPen(QColor(255, 255, 255, 6), 1));
  // Each line climbs from (x, h) to (x + h, 0), so it leans right by the full height. Starting at
  // -h rather than 0 is what covers the upper left part of the window.
  for (int x = -h; x < w; x += 6) p.drawLine(x, h, x + h, 0);

  QLinearGradient title(0, 0, 0, kTitleBar.h);
  title.setColorAt(0, QColor(22, 27, 35));
  title.setColorAt(1, QColor(13, 16, 21));
  p.fillRect(R(kTitleBar), title);
  // The line is transparent at both ends and reaches full strength between a quarter and three
  // quarters of the width. It takes up the last two pixels of the title bar's height.
  QLinearGradient line(0, 0, w, 0);
  line.setColorAt(0, QColor(31, 198, 255, 0));
  line.setColorAt(0.25, color::kAccent);
  line.setColorAt(0.75, color::kAccent);
  line.setColorAt(1, QColor(31, 198, 255, 0));
  p.fillRect(QRectF(0, kTitleBar.h - 2, w, 2), line);

  // Logo: a hexagon mark and the model name.
  QPolygonF hex;
  for (int i = 0; i < 6; ++i) {
    // Corners are 60 degrees apart, and the -90 turns the first one to the top: i = 0 gives (38,
    // 13), which is 13 above the centre (38, 26).
    const double a = (60.0 * i - 90) * 3.14159265358979 / 180;
    hex << QPointF(38 + 13 * std::cos(a), 26 + 13 * std::sin(a));
  }
  p.setPen(QPen(color::kAccent, 2));
  p.setBrush(QColor(31, 198, 255, 40));
  p.drawPolygon(hex);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color::kAccentBright, 2));
  p.drawLine(QPointF(32, 20), QPointF(44, 20));
  p.drawLine(QPointF(44, 20), QPointF(32, 32));
  p.drawLine(QPointF(32, 32), QPointF(44, 32));
  const QFont logo = LatinFont(19, true, 2);
  p.setFont(logo);
  p.setPen(QColor(236, 242, 248));
  p.drawText(QPointF(60, 27), "ZARVOK");
  p.setPen(color::kAccent);
  // The start of the second word is measured with the same font, letter spacing included, so the
  // gap of 8 holds even if another font has to stand in for the one asked for.
  p.drawText(QPointF(60 + QFontMetricsF(logo).horizontalAdvance("ZARVOK") + 8, 27), "RT-537");
  // The line under the name is the window's caption kTagline.

  // Sidebar, with the rule after the window's caption kProfilesCaption, and
  // bottom bar.
  Panel(p, kSidebar);
  p.setPen(QPen(color::kPanelEdge, 1));
  p.drawLine(QPointF(118, kProfilesCaptionY), QPointF(190, kProfilesCaptionY));
  // The bottom bar has its own colours and no corner accent, so it is built here instead of by
  // Panel. Fill and stroke use the same rectangle and cut, which keeps the edge on the fill's
  // boundary.
  const QRectF bottom = R(kBottomBar).adjusted(0.5, 0.5, -0.5, -0.5);
  FillGradient(p, Chamfered(bottom, 10), bottom, QColor(16, 20, 26), QColor(12, 15, 20));
  p.setPen(QPen(color::kPanelEdge, 1));
  p.drawPath(Chamfered(bottom, 10));

  // Outline of the window, along the mask's chamfered edge.
  p.setPen(QPen(QColor(48, 60, 74), 2));
  // One pixel is taken off the width and height so that the two-pixel pen stays within the image
  // at the right and bottom. The brush must be empty here, as Panel leaves it, or the polygon
  // would fill the whole window.
  p.drawPolygon(WindowOutline(w - 1, h - 1, kCorner));
  p.setPen(QPen(color::kAccent, 2));
  // Only the top-left and bottom-right cuts are repainted in the accent colour, over the outline
  // just drawn, which matches the two corners that Chamfered cuts on panels.
  p.drawLine(QPointF(1, kCorner), QPointF(kCorner, 1));
  p.drawLine(QPointF(w - 1 - kCorner, h - 1), QPointF(w - 1, h - 1 - kCorner));
}

// At rest the button is just its glyph on the title bar. The other looks lay a rounded box down
// first, so the glyph must be drawn after it.
void TitleIcon(QPainter& p, const Box& b, Look look, bool close) {
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  if (look != Look::kNormal) {
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    p.fillPath(path, look == Look::kDown ? color::kDownBottom : color::kOverBottom);
    p.setPen(QPen(look == Look::kDown ? color::kAccentBright : color::kAccent, 1));
    // This strokes the edge over the fill above, and relies on the current brush being empty.
    // Frame runs straight after a page function, so the page functions have to leave Qt::NoBrush
    // behind.
    p.drawPath(path);
  }
  p.setPen(
      QPen(look == Look::kNormal ? color::kTextDim : QColor(240, 248, 255), 2, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = r.center();
  if (close) {
    p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
    p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
  } else {
    p.drawLine(c + QPointF(-7, 4), c + QPointF(7, 4));
  }
}

// The icon is drawn around its centre c in a single ink, so the caller alone decides how a look
// changes it. Tab numbers other than 0 and 1 get the light.
void TabIcon(QPainter& p, const QPointF& c, int tab, const QColor& ink) {
  p.setPen(QPen(ink, 1.6));
  p.setBrush(Qt::NoBrush);
  switch (tab) {
    case 0: {  // a mouse
      p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 9, 12, 18), 6, 6);
      p.drawLine(c + QPointF(0, -9), c + QPointF(0, -3));
      break;
    }
    case 1: {  // a macro: keys in a row
      // Keys 6 wide at steps of 7 start at -10, -3 and 4 from the centre. The last one ends at 10,
      // so the row is as wide as the line below it.
      for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(c.x() - 10 + 7 * i, c.y() - 3, 6, 6), 1, 1);
      p.drawLine(c + QPointF(-10, 7), c + QPointF(10, 7));
      break;
    }
    default: {  // a light
      p.drawEllipse(c, 6, 6);
      for (int i = 0; i < 8; ++i) {
        // Eight rays stand 45 degrees apart and run from radius 8.5 to 10.5, leaving a gap around
        // the circle of radius 6.
        const double a = i * 3.14159265358979 / 4;
        p.drawLine(c + QPointF(8.5 * std::cos(a), 8.5 * std::sin(a)),
                   c + QPointF(10.5 * std::cos(a), 10.5 * std::sin(a)));
      }
      break;
    }
  }
}

// A resting tab paints no background, so the sidebar shows through behind the icon. The fills are
// translucent for the same reason. They have no stroked edge, so the rectangle needs no half-pixel
// inset.
void Tab(QPainter& p, int t, Look look) {
  const Box b = TabBox(t);
  const QRectF r = R(b);
  if (look == Look::kOver) {
    p.fillRect(r, QColor(31, 198, 255, 22));
    // The hover bar stops 6 pixels short at each end and is dim, while the pressed bar below is
    // bright and takes the full height, so the two states differ in shape as well as in colour.
    p.fillRect(QRectF(r.left(), r.top() + 6, 3, r.height() - 12), color::kAccentDim);
  } else if (look == Look::kDown) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(31, 198, 255, 90));
    g.setColorAt(1, QColor(31, 198, 255, 8));
    p.fillRect(r, g);
    p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), color::kAccent);
  }
  TabIcon(p, QPointF(r.left() + 24, r.center().y()), t,
          look == Look::kNormal ? color::kTextDim : color::kAccentBright);
}

// Works like ButtonBody but with flatter colours and a smaller radius, and adds a marker dot at
// the left that is filled in the pressed look and hollow otherwise.
void Slot(QPainter& p, int s, Look look) {
  const Box b = SlotBox(s);
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 3, 3);
  if (look == Look::kNormal) {
    p.fillPath(path, QColor(22, 27, 34));
    p.setPen(QPen(QColor(33, 40, 50), 1));
  } else if (look == Look::kOver) {
    p.fillPath(path, color::kOverBottom);
    p.setPen(QPen(color::kAccent, 1));
  } else {
    FillGradient(p, path, r, color::kDownTop, color::kDownBottom);
    p.setPen(QPen(color::kAccentBright, 1));
  }
  p.drawPath(path);
  const QPointF dot(r.left() + 16, r.center().y());
  p.setPen(QPen(look == Look::kNormal ? color::kTextFaint : color::kAccent, 1.5));
  p.setBrush(look == Look::kDown ? QBrush(color::kAccentBright) : Qt::NoBrush);
  p.drawEllipse(dot, 4, 4);
  // Needed because Frame draws the slots one after another: in the pressed look the next slot's
  // drawPath would otherwise be filled with the dot's bright colour.
  p.setBrush(Qt::NoBrush);
}

void StatusWell(QPainter& p) {
  const QRectF r = R(kStatus);
  Well(p, r);
  p.setPen(Qt::NoPen);
  // The gradient's radius equals the ellipse's, so the lamp fades to nothing exactly at its rim.
  // The pen is off because an outline would show as a ring there.
  QRadialGradient g(QPointF(r.left() + 12, r.center().y()), 6);
  g.setColorAt(0, QColor(255, 226, 90));
  g.setColorAt(1, QColor(255, 226, 90, 0));
  p.setBrush(g);
  p.drawEllipse(QPointF(r.left() + 12, r.center().y()), 6, 6);
  p.setBrush(Qt::NoBrush);
}

// Draws the controls that all pages have in common. PagePicture calls it after the page's own
// content, and it must be given the same look, since one image stands for one state of all its
// buttons.
void Frame(QPainter& p, Look look) {
  TitleIcon(p, kMinimise, look, false);
  TitleIcon(p, kToTray, look, true);
  for (int t = 0; t < 3; ++t) Tab(p, t, look);
  for (int s = 0; s < 5; ++s) Slot(p, s, look);
  ButtonBody(p, kImport, look);
  ButtonBody(p, kExport, look);
  StatusWell(p);  // the status line has one look
  ButtonBody(p, kReset, look);
  ButtonBody(p, kSave, look);
  ButtonBody(p, kApply, look, true);
  ButtonBody(p, kCancel, look);
}

// The number plate beside a function field. It has no look, so it comes out the same in the three
// images and need not be part of the field's button rectangle.
void Badge(QPainter& p, const Box& b, const QString& digit) {
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath path = Chamfered(r, 5);
  p.fillPath(path, QColor(20, 40, 52));
  p.setPen(QPen(color::kAccentDim, 1));
  p.drawPath(path);
  p.setFont(LatinFont(12, true));
  p.setPen(color::kAccentBright);
  p.drawText(r, Qt::AlignCenter, digit);
}

// The path is filled first and then stroked with the edge pen, so the fill does not cover the
// inner half of the edge. As in Slot, the brush must be empty on entry.
void FunctionFieldLook(QPainter& p, const Box& b, Look look) {
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 3, 3);
  if (look == Look::kNormal) {
    p.fillPath(path, QColor(12, 15, 20));
    p.setPen(QPen(color::kButtonEdge, 1));
  } else if (look == Look::kOver) {
    p.fillPath(path, QColor(20, 30, 40));
    p.setPen(QPen(color::kAccent, 1));
  } else {
    FillGradient(p, path, r, QColor(10, 62, 84), QColor(7, 40, 56));
    p.setPen(QPen(color::kAccentBright, 1));
  }
  p.drawPath(path);
  // The drop-down chevron.
  const QPointF c(r.right() - 14, r.center().y());
  p.setPen(QPen(look == Look::kNormal ? color::kAccentDim : color::kAccentBright, 1.8, Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin));
  // The middle point lies 4 pixels below the two outer ones, which makes the V point down. Round
  // joins keep its tip from ending in a spike.
  p.drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
}

// The mouse seen from above; its light zones in the glow colour.
void MouseDrawing(QPainter& p, const QPointF& top, double scale, const QColor& glow, bool lit,
                  bool sideButtons) {
  // The move and scale below apply to all that follows, so the body can be described in fixed
  // units and the callers choose place and size: at scale 1.22 its 200 units become 244 pixels.
  // The matching restore also brings back the caller's pen and brush.
  p.save();
  p.translate(top);
  p.scale(scale, scale);
  // Body: 120 wide, 200 tall, origin at the top centre.
  QPainterPath body;
  // Four curves go round from the top centre through the right side, the bottom and the left side.
  // The left control points mirror the right ones with x negated, so a change to one side has to
  // be made on the other too.
  body.moveTo(0, 0);
  body.cubicTo(38, 0, 60, 20, 60, 70);
  body.cubicTo(62, 130, 54, 200, 0, 200);
  body.cubicTo(-54, 200, -62, 130, -60, 70);
  body.cubicTo(-60, 20, -38, 0, 0, 0);
  if (lit) {
    // The halo is painted before the body, which then covers its middle and leaves just the light
    // around the mouse. It reaches zero opacity at radius 120, about where the ellipse's sides
    // end, so no hard rim shows there.
    QRadialGradient halo(QPointF(0, 110), 120);
    halo.setColorAt(0, QColor(glow.red(), glow.green(), glow.blue(), 90));
    halo.setColorAt(0.6, QColor(glow.red(), glow.green(), glow.blue(), 30));
    halo.setColorAt(1, QColor(glow.red(), glow.green(), glow.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(0, 105), 118, 128);
  }
  QLinearGradient shell(QPointF(-60, 0), QPointF(60, 0));
  shell.setColorAt(0, QColor(24, 28, 35));
  shell.setColorAt(0.5, QColor(40, 46, 56));
  shell.setColorAt(1, QColor(20, 24, 30));
  p.setBrush(shell);
  p.setPen(QPen(QColor(70, 82, 98), 1.5));
  p.drawPath(body);
  // Button split and palm line.
  p.setPen(QPen(QColor(12, 14, 18), 2));
  p.drawLine(QPointF(0, 2), QPointF(0, 78));
  QPainterPath palm;
  palm.moveTo(-58, 80);
  palm.cubicTo(-30, 90, 30, 90, 58, 80);
  p.setBrush(Qt::NoBrush);
  p.drawPath(palm);
  // Wheel.
  p.setPen(QPen(QColor(80, 92, 108), 1));
  p.setBrush(QColor(14, 16, 20));
  p.drawRoundedRect(QRectF(-7, 18, 14, 34), 6, 6);
  // The wheel strip and the tail strip share this colour. When lit is false the glow argument is
  // not used anywhere in this function, so callers may pass a default QColor.
  const QColor zone = lit ? glow : QColor(52, 58, 66);
  p.setPen(Qt::NoPen);
  p.setBrush(zone);
  p.drawRoundedRect(QRectF(-3, 22, 6, 26), 3, 3);
  // DPI button behind the wheel.
  p.setBrush(QColor(30, 34, 42));
  p.setPen(QPen(QColor(80, 92, 108), 1));
  p.drawRoundedRect(QRectF(-5, 58, 10, 14), 3, 3);
  // Logo light and the side strips.
  p.setPen(Qt::NoPen);
  if (lit) {
    // The light goes from a brightened centre through the glow colour to full transparency at
    // radius 22, the ellipse's own radius. Unlit, it is left out and the hexagon mark below turns
    // grey.
    QRadialGradient logo(QPointF(0, 140), 22);
    logo.setColorAt(0, glow.lighter(140));
    logo.setColorAt(0.5, glow);
    logo.setColorAt(1, QColor(glow.red(), glow.green(), glow.blue(), 0));
    p.setBrush(logo);
    p.drawEllipse(QPointF(0, 140), 22, 22);
  }
  QPolygonF mark;
  for (int i = 0; i < 6; ++i) {
    const double a = (60.0 * i - 90) * 3.14159265358979 / 180;
    mark << QPointF(10 * std::cos(a), 140 + 10 * std::sin(a));
  }
  // The mark and the strip are lines only. The strip is an open path, and with a brush set
  // drawPath would close it and fill the area between its ends.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(lit ? glow.lighter(160) : QColor(60, 68, 78), 2));
  p.drawPolygon(mark);
  p.setPen(QPen(zone, 3, Qt::SolidLine, Qt::RoundCap));
  QPainterPath strip;
  strip.moveTo(-52, 150);
  strip.cubicTo(-44, 184, -24, 194, 0, 195);
  strip.cubicTo(24, 194, 44, 184, 52, 150);
  p.drawPath(strip);
  if (sideButtons) {
    p.setPen(QPen(QColor(80, 92, 108), 1));
    p.setBrush(QColor(30, 34, 42));
    // The side buttons straddle the body's left edge: they span -64 to -56 while the body is about
    // 60 wide there. They come last so that its outline does not cut through them.
    p.drawRoundedRect(QRectF(-64, 88, 8, 24), 3, 3);
    p.drawRoundedRect(QRectF(-64, 118, 8, 24), 3, 3);
  }
  // Returns to image coordinates. Without it, everything drawn after the mouse would be moved and
  // scaled as well.
  p.restore();
}

// Draws the numbered circle for button k on top of the mouse. The resting fill is slightly
// translucent, so the mouse still shows faintly through it.
void ClickMarkerLook(QPainter& p, int k, Look look) {
  const Box b = ClickMarker(k);
  const QRectF r = R(b).adjusted(1, 1, -1, -1);
  const QPointF c = r.center();
  if (look == Look::kNormal) {
    p.setPen(QPen(QColor(70, 84, 100), 1.2));
    p.setBrush(QColor(14, 17, 22, 220));
  } else if (look == Look::kOver) {
    QRadialGradient g(c, r.width() / 2);
    g.setColorAt(0, QColor(31, 198, 255, 120));
    g.setColorAt(1, QColor(31, 198, 255, 20));
    p.setPen(QPen(color::kAccentBright, 1.5));
    p.setBrush(g);
  } else {
    p.setPen(QPen(QColor(255, 255, 255), 1.5));
    p.setBrush(color::kAccent);
  }
  // The radius leaves room for the pen. For a box 20 wide, r is 18 and the radius 8.5; the widest
  // pen of 1.5 adds 0.75, which gives 9.25 and stays within the 10 available.
  p.drawEllipse(c, r.width() / 2 - 0.5, r.height() / 2 - 0.5);
  p.setBrush(Qt::NoBrush);
  p.setFont(LatinFont(11, true));
  p.setPen(look == Look::kDown ? QColor(4, 30, 42)
                               : (look == Look::kOver ? QColor(255, 255, 255) : color::kTextDim));
  p.drawText(r, Qt::AlignCenter, QString::number(k + 1));
}

// The ring goes over the button body, so ButtonBody has to run first. The inner dot appears in the
// pressed look alone, which makes that look read as the chosen option.
void RadioOption(QPainter& p, const Box& b, Look look) {
  ButtonBody(p, b, look);
  const QPointF c(b.x + 16, b.y + b.h / 2.0);
  p.setPen(QPen(look == Look::kNormal ? color::kTextFaint : color::kAccentBright, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 5.5, 5.5);
  if (look == Look::kDown) {
    p.setPen(Qt::NoPen);
    p.setBrush(color::kAccentBright);
    p.drawEllipse(c, 3, 3);
    p.setBrush(Qt::NoBrush);
  }
}

void CheckBox(QPainter& p, const Box& b, Look look) {
  p.fillRect(R(b), color::kFlat);
  // The visible square is smaller than the button's rectangle, and the margin of 4.5 again puts
  // the thin pen on pixel centres: a box 22 wide gives a square 13 wide. The margin was filled
  // with the panel's flat colour above.
  const QRectF r = QRectF(b.x + 4.5, b.y + 4.5, b.w - 9, b.h - 9);
  if (look == Look::kDown) {
    p.setPen(QPen(color::kAccentBright, 1));
    p.setBrush(color::kAccent);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(QColor(4, 30, 42), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick is three points joined by two strokes: down to the low point left of centre, then
    // up to the right. Being in the pressed look only, it shows which state counts as ticked.
    p.drawPolyline(QPolygonF(
        {r.center() + QPointF(-5, 0), r.center() + QPointF(-1.5, 3.5), r.center() + QPointF(5, -4)}));
  } else {
    p.setPen(QPen(look == Look::kOver ? color::kAccent : QColor(70, 84, 100), 1.2));
    p.setBrush(QColor(8, 10, 13));
    p.drawRoundedRect(r, 3, 3);
  }
  p.setBrush(Qt::NoBrush);
}

void LevelPill(QPainter& p, int level, Look look) {
  const Box b = LevelSelect(level);
  p.fillRect(R(b), color::kFlat);
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  // A corner radius of half the height makes both ends full half circles whatever the height is.
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  QColor ink = color::kTextDim;
  if (look == Look::kNormal) {
    p.fillPath(path, QColor(22, 27, 34));
    p.setPen(QPen(QColor(40, 48, 60), 1));
  } else if (look == Look::kOver) {
    p.fillPath(path, color::kOverBottom);
    p.setPen(QPen(color::kAccent, 1));
    ink = QColor(230, 240, 250);
  } else {
    FillGradient(p, path, r, color::kAccent, QColor(14, 130, 175));
    p.setPen(QPen(color::kAccentBright, 1));
    ink = QColor(4, 26, 36);
  }
  p.drawPath(path);
  p.setFont(LatinFont(11, true, 0.5));
  // The pen has served as the border until now, so the switch to the text colour must stay after
  // drawPath.
  p.setPen(ink);
  p.drawText(r, Qt::AlignCenter, QString("DPI %1").arg(level + 1));
}

// The slider track through one stop, the same in every stop so that the
// knob image fits all twenty.
void TrackSegment(QPainter& p, const QRectF& r) {
  p.fillRect(r, color::kFlat);
  const double cy = r.top() + r.height() / 2;
  // Three bars of height 6, 4 and 2 lie on top of each other to form the groove. Each runs the
  // full width of r, so the groove has no gaps where stops adjoin.
  p.fillRect(QRectF(r.left(), cy - 3, r.width(), 6), QColor(40, 49, 60));
  p.fillRect(QRectF(r.left(), cy - 2, r.width(), 4), QColor(5, 7, 9));
  p.fillRect(QRectF(r.left(), cy - 1, r.width(), 2), QColor(14, 60, 80));
  // Tick marks stand above and below the groove, from 5 to 10 pixels off its centre, so a stop has
  // to be at least 20 high to hold them.
  p.fillRect(QRectF(r.center().x() - 1, cy - 10, 2, 5), QColor(70, 84, 100));
  p.fillRect(QRectF(r.center().x() - 1, cy + 5, 2, 5), QColor(70, 84, 100));
}

// Paints a knob 18 wide, centred in the stop and 2 pixels short of its top and bottom. It draws no
// background, so TrackSegment must have painted the stop before. The overload without arguments
// returns a separate image of the knob at rest.
void Knob(QPainter& p, const QRectF& stop, bool pressed) {
  const QRectF k(stop.center().x() - 9, stop.top() + 2, 18, stop.height() - 4);
  QPainterPath path;
  path.addRoundedRect(k.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  QLinearGradient g(k.topLeft(), k.bottomLeft());
  g.setColorAt(0, pressed ? QColor(200, 245, 255) : color::kAccentBright);
  g.setColorAt(1, pressed ? color::kAccent : QColor(16, 150, 200));
  p.fillPath(path, g);
  p.setPen(QPen(QColor(4, 30, 42), 1));
  p.drawLine(QPointF(k.center().x() - 3, k.center().y() - 4),
             QPointF(k.center().x() - 3, k.center().y() + 4));
  p.drawLine(QPointF(k.center().x() + 3, k.center().y() - 4),
             QPointF(k.center().x() + 3, k.center().y() + 4));
  p.setPen(QPen(color::kAccentBright, 1));
  p.drawPath(path);
}

// The track is repainted in each look, so copying a stop from the resting image removes a knob
// that was shown there. Hover adds a dashed outline of the knob and pressed adds the knob itself.
void Stop(QPainter& p, const Box& b, Look look) {
  const QRectF r = R(b);
  TrackSegment(p, r);
  if (look == Look::kOver) {
    // This is the same rectangle that Knob computes for itself, which makes the dashed outline sit
    // exactly where the knob will appear. The two must be changed together.
    const QRectF k(r.center().x() - 9, r.top() + 2, 18, r.height() - 4);
    p.setPen(QPen(color::kAccent, 1.2, Qt::DashLine));
    p.setBrush(QColor(31, 198, 255, 40));
    p.drawRoundedRect(k.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The last stop of the main page is followed by TitleIcon, whose drawPath would otherwise be
    // filled with this tint.
    p.setBrush(Qt::NoBrush);
  } else if (look == Look::kDown) {
    Knob(p, r, true);
  }
}

// A scroll wheel with its two directions, under the wheel choice.
void WheelGlyph(QPainter& p, const QPointF& c) {
  // The glyph is decoration and has no look. Its halo fades out at radius 56, the radius of the
  // ellipse that carries it.
  QRadialGradient halo(c, 56);
  halo.setColorAt(0, QColor(31, 198, 255, 36));
  halo.setColorAt(1, QColor(31, 198, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(c, 56, 56);
  const QRectF wheel(c.x() - 13, c.y() - 30, 26, 60);
  QLinearGradient g(wheel.topLeft(), wheel.topRight());
  g.setColorAt(0, QColor(20, 24, 30));
  g.setColorAt(0.5, QColor(52, 60, 72));
  g.setColorAt(1, QColor(20, 24, 30));
  p.setBrush(g);
  p.setPen(QPen(QColor(80, 92, 108), 1.2));
  p.drawRoundedRect(wheel, 12, 12);
  p.setPen(QPen(QColor(14, 17, 22), 2));
  // Seven ridges at steps of 7 reach from -21 to 21 around the centre, well inside the wheel's
  // half height of 30, so they stay clear of its round ends.
  for (int i = -3; i <= 3; ++i)
    p.drawLine(QPointF(wheel.left() + 5, c.y() + 7 * i), QPointF(wheel.right() - 5, c.y() + 7 * i));
  p.setPen(QPen(color::kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  for (int dir : {-1, 1}) {
    const QPointF tip(c.x() + 30, c.y() + dir * 26);
    p.drawLine(QPointF(c.x() + 30, c.y() + dir * 6), tip);
    // Multiplying by dir draws both arrows with one formula. For -1 the tip is 26 above the centre
    // and the barbs are 5 below the tip, so it points up; for 1 all of this is mirrored.
    p.drawPolyline(QPolygonF({tip + QPointF(-5, -dir * 5), tip, tip + QPointF(5, -dir * 5)}));
  }
}

// Paints from back to front: panels, then static decoration and controls on top. The slider panel
// is the flat one because the controls on it refill their background.
void MainPage(QPainter& p, Look look) {
  Panel(p, {224, 68, 424, 244});
  Panel(p, {656, 68, 168, 244});
  Panel(p, kDpiPanel, true);
  Heading(p, kKeysHeading);
  Heading(p, kWheelHeading);
  Heading(p, kDpiHeading);
  for (int k = 0; k < 6; ++k) {
    Badge(p, FunctionBadge(k), QString::number(k + 1));
    FunctionFieldLook(p, FunctionField(k), look);
  }
  MouseDrawing(p, QPointF(563, 92), 0.98, QColor(), false, true);
  // This is a loop of its own because the markers lie on the mouse and have to be drawn after it.
  for (int k = 0; k < 6; ++k) ClickMarkerLook(p, k, look);
  RadioOption(p, kWheel0, look);
  RadioOption(p, kWheel1, look);
  WheelGlyph(p, QPointF(742, 244));
  // Resolution scale above the slider columns.
  p.setFont(LatinFont(10, true, 1));
  // One label for each of the five columns of stops. The number of entries must match the five
  // steps drawn per level below, and the last one is picked out in the accent colour.
  const int scale[] = {1200, 1600, 2000, 2400, 3200};
  for (int col = 0; col < 5; ++col) {
    p.setPen(col == 4 ? color::kAccent : color::kTextDim);
    // Each label is centred in a cell as wide as a stop: column 2 starts two stop widths right of
    // kTrackLeft.
    p.drawText(QRectF(kTrackLeft + kStopWidth * col, kScaleY, kStopWidth, 18), Qt::AlignCenter,
               QString::number(scale[col]));
  }
  for (int level = 0; level < 4; ++level) {
    CheckBox(p, LevelBox(level), look);
    LevelPill(p, level, look);
    for (int step = 0; step < 5; ++step) Stop(p, SliderStop(level, step), look);
  }
}

void Toggle(QPainter& p, const Box& b, Look look) {
  ButtonBody(p, b, look);
  // The track is 26 wide and starts 38 from the button's right edge, which leaves a margin of 12:
  // with that edge at 200 it spans 162 to 188. The handle's centre is then at 168, or at 182 in
  // the pressed look.
  const QRectF track(b.x + b.w - 38, b.y + b.h / 2.0 - 6, 26, 12);
  p.setPen(QPen(look == Look::kDown ? color::kAccentBright : QColor(70, 84, 100), 1));
  p.setBrush(look == Look::kDown ? color::kAccent : QColor(8, 10, 13));
  p.drawRoundedRect(track, 6, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(look == Look::kDown ? QColor(240, 250, 255) : QColor(110, 124, 140));
  p.drawEllipse(QPointF(look == Look::kDown ? track.right() - 6 : track.left() + 6, track.center().y()), 4.5,
                4.5);
  p.setBrush(Qt::NoBrush);
}

void AdvancedPage(QPainter& p, Look look) {
  // The three panels adjoin without a gap: 224 + 176 = 400, 400 + 240 = 640 and 640 + 184 = 824.
  // Changing one width means moving its neighbour.
  Panel(p, {224, 68, 176, 408});
  Panel(p, {400, 68, 240, 408});
  Panel(p, {640, 68, 184, 408});
  Heading(p, {kListHeading.x, kListHeading.y, kListHeading.w, kListHeading.h});
  Heading(p, kEventsHeading);
  Heading(p, kRepeatHeading);
  Heading(p, kMacroModeHeading);
  Heading(p, kSpeedHeading);
  // The wells have no look, and their borders lie one pixel outside these rectangles, so that ring
  // has to stay free of other drawing.
  Well(p, R(kMacroListRect));
  Well(p, R(kEventListRect));
  Well(p, R(kMacroNameRect));
  Well(p, R(kRepeatCountRect));
  for (const Box& b : {kMacroAdd, kMacroDelete, kMacroImport, kMacroExport, kSaveCount})
    ButtonBody(p, b, look);
  ButtonBody(p, kRecord, look);
  const QPointF dot(kRecord.x + 20, kRecord.y + kRecord.h / 2.0);
  p.setPen(Qt::NoPen);
  p.setBrush(look == Look::kDown ? QColor(255, 60, 60) : QColor(200, 40, 48));
  p.drawEllipse(dot, 5, 5);
  if (look == Look::kDown) {
    // The halo is laid over the finished dot. As both have the same red, the dot keeps its colour
    // and only the ring around it changes.
    p.setBrush(QColor(255, 60, 60, 70));
    p.drawEllipse(dot, 8, 8);
  }
  p.setBrush(Qt::NoBrush);
  // These plates have the fill colour of Badge but no edge, and no look, because they are not
  // drawn as buttons.
  for (const Box& b : {kPressCount, kReleaseCount}) {
    QPainterPath path;
    path.addRoundedRect(R(b).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    p.fillPath(path, QColor(20, 40, 52));
  }
  Toggle(p, kRepeatMode, look);
  Toggle(p, kMacroMode, look);
  for (int s = 0; s < 3; ++s) ButtonBody(p, SpeedBox(s), look);
  // Speed scale under the three choices; its captions and the note under it
  // are the window's (kSpeedScaleLow, kSpeedScaleHigh, kMacroNote).
  const QRectF scale = R(kSpeedScaleBar);
  QLinearGradient bar(scale.left(), 0, scale.right(), 0);
  bar.setColorAt(0, color::kAccentDim);
  bar.setColorAt(1, color::kAccent);
  p.fillRect(scale, bar);
}

QColor GlowColor(Glow glow) {
  switch (glow) {
    case Glow::kPink: return QColor(255, 92, 184);
    case Glow::kRed: return QColor(255, 40, 48);
    case Glow::kPurple: return QColor(160, 80, 255);
    case Glow::kBlue: return QColor(40, 130, 255);
    // Falls through to the grey after the switch. For this value ColorPage also tells MouseDrawing
    // that the mouse is unlit, so the grey does not reach the picture.
    case Glow::kUnlit: break;
  }
  return QColor(60, 66, 74);
}

void LedModeIcon(QPainter& p, int mode, const QPointF& c) {
  // These are the values GlowColor returns for blue, pink, red and purple, in the level order
  // ColorPage uses for its legend. The two have to be kept in step.
  const QColor colors[] = {QColor(40, 130, 255), QColor(255, 92, 184), QColor(255, 40, 48),
                           QColor(160, 80, 255)};
  p.setPen(Qt::NoPen);
  switch (mode) {
    case 0:
    case 1:
      for (int i = 0; i < 4; ++i) {
        p.setBrush(colors[i]);
        // Four dots at steps of 6 land at -9, -3, 3 and 9, evenly around the centre. Modes 0 and 1
        // share them, and mode 1 adds an arrow below.
        p.drawEllipse(c + QPointF(-9 + 6 * i, 0), mode == 0 ? 2.5 : 2.2, mode == 0 ? 2.5 : 2.2);
      }
      if (mode == 1) {
        p.setPen(QPen(color::kAccentBright, 1.2));
        p.drawLine(c + QPointF(-9, 6), c + QPointF(9, 6));
        p.drawLine(c + QPointF(5, 3), c + QPointF(9, 6));
      }
      break;
    case 2:
      p.setBrush(colors[0]);
      p.drawEllipse(c, 5, 5);
      p.setBrush(QColor(40, 130, 255, 60));
      p.drawEllipse(c, 9, 9);
      break;
    default:
      p.setPen(QPen(QColor(90, 100, 112), 1.5));
      // The circle stays hollow because ButtonBody, which the caller runs before each icon, leaves
      // the brush empty.
      p.drawEllipse(c, 5, 5);
      p.drawLine(c + QPointF(-7, 7), c + QPointF(7, -7));
      break;
  }
  p.setBrush(Qt::NoBrush);
}

// The glow reaches the preview mouse alone. The mode buttons follow the look, and the legend has
// fixed colours that do not depend on either.
void ColorPage(QPainter& p, Look look, Glow glow) {
  Panel(p, {224, 68, 228, 408});
  Panel(p, {458, 68, 366, 408});
  Heading(p, kModeHeading);
  Heading(p, kDpiValueHeading);
  Heading(p, kPreviewHeading);
  for (int m = 0; m < 4; ++m) {
    const Box b = LedMode(m);
    ButtonBody(p, b, look);
    LedModeIcon(p, m, QPointF(b.x + 22, b.y + b.h / 2.0));
  }
  // The resolution readout: a well with accent corners.
  const QRectF value = R(kDpiValue);
  Well(p, value);
  p.setPen(QPen(color::kAccent, 2));
  // The accents mark two opposite corners. Their lines run one pixel inside the edge, so the
  // two-pixel pen covers the outermost two pixels of the well and does not cross its border.
  p.drawLine(value.topLeft() + QPointF(1, 1), value.topLeft() + QPointF(12, 1));
  p.drawLine(value.topLeft() + QPointF(1, 1), value.topLeft() + QPointF(1, 12));
  p.drawLine(value.bottomRight() + QPointF(-1, -1), value.bottomRight() + QPointF(-12, -1));
  p.drawLine(value.bottomRight() + QPointF(-1, -1), value.bottomRight() + QPointF(-1, -12));
  // Which colour stands for which resolution level in the preview, under
  // the window's caption kLevelColoursCaption.
  const Glow levelGlows[] = {Glow::kBlue, Glow::kPink, Glow::kRed, Glow::kPurple};
  for (int level = 0; level < 4; ++level) {
    // Places the four entries in two columns and two rows, left to right: level 3 has column 1 and
    // row 1, which gives (344, 448).
    const QPointF at(240 + 104 * (level % 2), 422 + 26 * (level / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(GlowColor(levelGlows[level]));
    p.drawEllipse(at, 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setFont(LatinFont(10, true, 1));
    p.setPen(color::kTextDim);
    p.drawText(at + QPointF(12, 4), QString("DPI %1").arg(level + 1));
  }
  // The preview: a stage with the mouse lit in the glow colour.
  const QRectF stage = R(kPreview);
  QRadialGradient floor(stage.center() + QPointF(0, 40), stage.width() / 1.6);
  floor.setColorAt(0, QColor(24, 30, 38));
  floor.setColorAt(1, QColor(10, 12, 16));
  p.fillRect(stage, floor);
  p.setPen(QPen(QColor(28, 34, 42), 1));
  for (int i = 1; i < 6; ++i) {
    // Five lines divide the stage into six equal bands. They are drawn before the mouse, so they
    // pass behind it.
    const double y = stage.top() + stage.height() * i / 6.0;
    p.drawLine(QPointF(stage.left() + 8, y), QPointF(stage.right() - 8, y));
  }
  // The 46 pixels above the mouse make room for its halo, which begins 23 units above the body: at
  // this scale that is about 28 pixels, so some 18 remain up to the stage's edge.
  MouseDrawing(p, QPointF(stage.center().x(), stage.top() + 46), 1.22, GlowColor(glow), glow != Glow::kUnlit,
               true);
  p.setPen(QPen(color::kPanelEdge, 1));
  p.drawRect(stage.adjusted(0.5, 0.5, -0.5, -0.5));
}

// The order matters: WindowBase covers the whole image, the page goes on top, and Frame adds the
// shared controls last. The hints are set first because they affect only what is drawn afterwards.
// The glow is ignored for pages 0 and 1.
void PagePicture(QPainter& p, int page, Look look, Glow glow) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  WindowBase(p, kWindowWidth, kWindowHeight);
  switch (page) {
    case 0: MainPage(p, look); break;
    case 1: AdvancedPage(p, look); break;
    default: ColorPage(p, look, glow); break;
  }
  Frame(p, look);
}

// Starts from a new image for each call, so nothing carries over from one look to the next. The
// RGB32 format has no transparency, which is why the window's cut corners need a mask of their
// own.
QImage Page(int page, Look look, Glow glow = Glow::kPink) {
  QImage image(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
  QPainter p(&image);
  PagePicture(p, page, look, glow);
  return image;
}

// Black marks the window's area and white the corners cut away. Antialiasing stays off, so the
// edge holds no grey pixels between the two. The polygon is filled, not stroked, and so uses the
// full width and height.
QImage MainMask() {
  QImage mask(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
  mask.fill(Qt::white);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawPolygon(WindowOutline(kWindowWidth, kWindowHeight, kCorner));
  return mask;
}

// The slider's image has the size of one stop, with the track painted behind the knob because the
// format cannot be transparent. Coordinates start at zero here, and the track matches since it is
// laid out relative to its rectangle.
QImage Knob() {
  const Box stop = SliderStop(0, 0);
  QImage image(stop.w, stop.h, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  TrackSegment(p, QRectF(0, 0, stop.w, stop.h));
  Knob(p, QRectF(0, 0, stop.w, stop.h), false);
  return image;
}

// All rows are drawn in the same look, so a row taken from one image fits the same place in
// another. The extra pixel of height is for the bottom border: 3 rows of 20 would give 61.
QImage Menu(int rows, bool chevrons, Look look) {
  const int height = rows * kMenuRow + 1;
  QImage image(kMenuWidth, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(image.rect(), QColor(15, 18, 24));
  for (int row = 0; row < rows; ++row) {
    // One column is left free on each side for the border, which is drawn after the rows.
    const QRectF r(1, row * kMenuRow, kMenuWidth - 2, kMenuRow);
    if (look == Look::kOver) {
      p.fillRect(r, QColor(26, 40, 54));
      p.fillRect(QRectF(r.left(), r.top() + 3, 3, r.height() - 6), color::kAccent);
    } else if (look == Look::kDown) {
      // Dark enough for the hot row's red text.
      QLinearGradient g(r.topLeft(), r.bottomLeft());
      g.setColorAt(0, QColor(12, 56, 76));
      g.setColorAt(1, QColor(8, 36, 50));
      p.fillRect(r, g);
      p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), color::kAccentBright);
    }
    // The separator lies in the first pixel of its own row, so it must follow the highlight fill
    // or be covered by it. The first row has none, as the window's top edge is there.
    if (row > 0) p.fillRect(QRectF(8, row * kMenuRow, kMenuWidth - 16, 1), QColor(30, 37, 46));
    // Rows 7 to 10 open the sub-menus.
    if (chevrons && row >= 6) {
      const QPointF c(kMenuWidth - 14, r.center().y());
      p.setPen(QPen(look == Look::kNormal ? color::kAccentDim : color::kAccentBright, 1.6, Qt::SolidLine,
                    Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)}));
    }
  }
  p.setPen(QPen(QColor(48, 60, 74), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, kMenuWidth - 1, height - 1));
  // The accent strip replaces the top of the border and therefore comes after it.
  p.fillRect(QRectF(0, 0, kMenuWidth, 2), color::kAccent);
  return image;
}

// A mask that is black throughout, so by the convention of MainMask no part is cut away. Its size
// has to equal that of the image it belongs to.
QImage PlainMask(int w, int h) {
  QImage mask(w, h, QImage::Format_RGB32);
  mask.fill(Qt::black);
  return mask;
}

// The cut of 12 appears again in the outline that Warning draws; both must change together.
QImage WarningMask() {
  QImage mask(kWarningWidth, kWarningHeight, QImage::Format_RGB32);
  mask.fill(Qt::white);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawPolygon(WindowOutline(kWarningWidth, kWarningHeight, 12));
  return mask;
}

// The warning's texts are all drawn red by the window: its buttons stay dark
// in every look, with a warm edge when hovered.
void WarningButton(QPainter& p, const Box& b, Look look) {
  const QRectF r = R(b).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 4, 4);
  p.setBrush(Qt::NoBrush);
  // Anything other than the resting look gets the hover colours, so a pressed button would not
  // differ from a hovered one.
  if (look == Look::kNormal) {
    FillGradient(p, path, r, QColor(30, 33, 38), QColor(22, 24, 28));
    p.setPen(QPen(QColor(60, 62, 66), 1));
  } else {
    FillGradient(p, path, r, QColor(44, 36, 24), QColor(30, 25, 18));
    p.setPen(QPen(color::kWarning, 1.5));
  }
  p.drawPath(path);
}

QImage Warning(Look look) {
  QImage image(kWarningWidth, kWarningHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(image.rect(), QColor(16, 19, 24));
  QLinearGradient band(0, 0, 0, 40);
  band.setColorAt(0, QColor(48, 34, 14));
  band.setColorAt(1, QColor(22, 20, 18));
  p.fillRect(QRectF(0, 0, kWarningWidth, 40), band);
  p.fillRect(QRectF(0, 38, kWarningWidth, 2), color::kWarning);
  // Warning sign; the captions beside it (kWarnTitle, kWarnSubject) are the
  // window's.
  QPolygonF sign({QPointF(30, 9), QPointF(42, 30), QPointF(18, 30)});
  p.setPen(QPen(color::kWarning, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(255, 170, 40, 50));
  p.drawPolygon(sign);
  p.setBrush(Qt::NoBrush);
  p.setFont(LatinFont(11, true));
  // The exclamation mark takes the pen still set from the sign. Its rectangle spans 18 to 42, the
  // width of the triangle, so centring puts it below the apex.
  p.drawText(QRectF(18, 11, 24, 20), Qt::AlignHCenter | Qt::AlignBottom, "!");
  Well(p, R(kWarnMessage));
  WarningButton(p, kWarnGoOn, look);
  WarningButton(p, kWarnCancel, look);
  p.setPen(QPen(QColor(60, 70, 84), 2));
  p.setBrush(Qt::NoBrush);
  // Drawn last, so that the band's fill does not cover the border, and with an empty brush, so
  // that the polygon does not hide the contents.
  p.drawPolygon(WindowOutline(kWarningWidth - 1, kWarningHeight - 1, 12));
  return image;
}

}  // namespace

// Builds the complete set as pairs of file name and image, in the order of the calls below. The
// images are held in memory and returned; nothing is written to disk here.
std::vector<std::pair<std::string, QImage>> Images(const SkinLayout& layout) {
  (void)layout;  // the geometry is shared with DefaultLayout through skin_geometry.h
  std::vector<std::pair<std::string, QImage>> images;
  auto add = [&](std::string_view name, QImage image) {
    images.emplace_back(std::string(name), std::move(image));
  };
  add(files::kMainMask, MainMask());
  add(files::kMainNormal, Page(0, Look::kNormal));
  add(files::kMainOver, Page(0, Look::kOver));
  add(files::kMainDown, Page(0, Look::kDown));
  add(files::kAdvancedNormal, Page(1, Look::kNormal));
  add(files::kAdvancedOver, Page(1, Look::kOver));
  add(files::kAdvancedDown, Page(1, Look::kDown));
  // On this page each look also carries a glow of its own, so these images differ in the preview
  // as well as in the buttons. Changing a pairing changes which file shows which light.
  add(files::kColorNormal, Page(2, Look::kNormal, Glow::kPink));
  add(files::kColorOver, Page(2, Look::kOver, Glow::kRed));
  add(files::kColorDown, Page(2, Look::kDown, Glow::kPurple));
  // The two remaining lights reuse the resting and hover looks; what sets these files apart from
  // those above is the preview.
  add(files::kColorPreviewGray, Page(2, Look::kNormal, Glow::kUnlit));
  add(files::kColorPreviewBlue, Page(2, Look::kOver, Glow::kBlue));
  add(files::kDpiSlider, Knob());
  // The height repeats the formula inside Menu, including the extra pixel for the border. A mask
  // of another height would not fit its menu image.
  add(files::kMenuMask, PlainMask(kMenuWidth, kMenuRows * kMenuRow + 1));
  add(files::kMenuNormal, Menu(kMenuRows, true, Look::kNormal));
  add(files::kMenuOver, Menu(kMenuRows, true, Look::kOver));
  add(files::kMenuDown, Menu(kMenuRows, true, Look::kDown));
  add(files::kSubMenuMask, PlainMask(kMenuWidth, kSubMenuRows * kMenuRow + 1));
  add(files::kSubMenuNormal, Menu(kSubMenuRows, false, Look::kNormal));
  add(files::kSubMenuOver, Menu(kSubMenuRows, false, Look::kOver));
  add(files::kSubMenuDown, Menu(kSubMenuRows, false, Look::kDown));
  // The warning has a resting and a hover image and no pressed one.
  add(files::kWarningMask, WarningMask());
  add(files::kWarningNormal, Warning(Look::kNormal));
  add(files::kWarningOver, Warning(Look::kOver));
  return images;
}

}  // namespace velmora::skin::design
