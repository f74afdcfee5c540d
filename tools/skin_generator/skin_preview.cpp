// Composes screenshots from the generated skin files the way the window
// paints: resting image, the hovered and pressed buttons copied from the
// hover and pressed images, the page's state markers, the frame, then the
// texts. A check of the skin by eye, not the window's own painting.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "skin/page_painter.h"
#include "skin/skin_images.h"
#include "tools/skin_generator/skin_design.h"

namespace velmora::skin::design {
namespace {

// Means no button for both hover and pressed. It lies beyond the highest text index the loops
// reach, so comparisons such as n == hover simply fail, but it must be tested before pageButton,
// which indexes without a range check.
constexpr int kNone = 255;

// Brings each image to RGB32, so painting and copying work on one opaque format. A failed load
// comes back as a null image, which callers either test for or let Copy skip.
QImage Load(const std::filesystem::path& folder, std::string_view name) {
  QImage image = LoadSkinImage(folder / name);
  return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Uses the same rectangle as source and target, so the images of one page must line up pixel for
// pixel. A missing image or an empty button leaves the picture as it was.
void Copy(QPainter& p, const QImage& from, const SkinButton& b) {
  const QRect r = ToQRect(b);
  if (!from.isNull() && !r.isEmpty()) p.drawImage(r.topLeft(), from, r);
}

QFont TextFont() {
  QFont font("SimSun");
  // Sized in pixels, not points, so the text keeps its proportion to the fixed button rectangles
  // whatever the screen resolution.
  font.setPixelSize(13);
  return font;
}

// Centres on both axes without clipping: text wider than the button spills out evenly on both
// sides. For a button at y 100 with height 20, a font height of 16 and ascent 13, the text top is
// 102 and the baseline 115. The ascent is added because drawText at a point expects the baseline.
void Centered(QPainter& p, const SkinButton& b, const QString& text, const QColor& color) {
  if (text.isEmpty()) return;
  const QFontMetrics fm(p.font());
  const int x = b.x + (b.width - fm.horizontalAdvance(text)) / 2;
  const int y = b.y + (b.height - fm.height()) / 2;
  p.setPen(color);
  p.drawText(QPoint(x, y + fm.ascent()), text);
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

}  // namespace

// The page must be 0, 1 or 2, and hover and pressed number the buttons of that page's own list, or
// are kNone. Later layers cover earlier ones, so the order of the steps decides which look a
// button ends with. Only a missing resting image gives a null result.
QImage ComposePreview(const std::filesystem::path& folder, const SkinLayout& layout, int page, int hover,
                      int pressed) {
  // Rows follow the page number; columns are resting, hover and pressed.
  static constexpr std::string_view kImages[3][3] = {
      {files::kMainNormal, files::kMainOver, files::kMainDown},
      {files::kAdvancedNormal, files::kAdvancedOver, files::kAdvancedDown},
      {files::kColorNormal, files::kColorOver, files::kColorDown}};
  const auto& names = kImages[page];
  QImage back = Load(folder, names[0]);
  const QImage over = Load(folder, names[1]);
  const QImage down = Load(folder, names[2]);
  if (back.isNull()) return back;
  QPainter p(&back);
  // The captions, over the resting image as the window draws them.
  DrawCaptions(p, QRegion(back.rect()), layout, page);

  // The explicit return type hands out a reference into the layout; plain auto would copy the
  // button on every call.
  auto pageButton = [&](int i) -> const SkinButton& {
    if (page == 1) return layout.advancedButtons[static_cast<std::size_t>(i)];
    if (page == 2) return layout.colorButtons[static_cast<std::size_t>(i)];
    return layout.mainButtons[static_cast<std::size_t>(i)];
  };

  // Page overlay: the hovered button, then a sample configuration's markers
  // (level 1 current, default steps, all levels on, wheel 0, mouse button 1
  // to click; pointer speed 10; light mode 0 with the blue preview).
  if (hover != kNone) Copy(p, over, pageButton(hover));
  if (pressed != kNone) Copy(p, down, pageButton(pressed));
  if (page == 0) {
    Copy(p, down, layout.mainButtons[65]);
    const QImage knob = Load(folder, files::kDpiSlider);
    const int steps[] = {1, 2, 4, 0};
    for (int level = 0; level < 4; ++level) {
      // Each level owns five consecutive stops starting at 45, so a step must stay within 0 to 4.
      // Level 2 with step 4 gives 45 + 10 + 4 = 59.
      const SkinButton& stop = layout.mainButtons[static_cast<std::size_t>(45 + 5 * level + steps[level])];
      // The knob image holds just the knob, so its source starts at 0, 0 instead of at the
      // button's position as in Copy.
      p.drawImage(QPoint(stop.x, stop.y), knob, QRect(0, 0, stop.width, stop.height));
      Copy(p, down, layout.mainButtons[static_cast<std::size_t>(27 + level)]);
    }
    Copy(p, down, layout.mainButtons[32]);
    Copy(p, over, layout.mainButtons[69]);
  } else if (page == 1) {
    Copy(p, down, layout.advancedButtons[10]);
  } else {
    Copy(p, down, layout.colorButtons[0]);
    Copy(p, Load(folder, files::kColorPreviewBlue), layout.colorButtons[11]);
  }

  // Frame: slot 1 current, the page's tab pressed, a hovered frame button.
  const int tab = 9 + page;
  // On pages 1 and 2 hover counts that page's own buttons, so it must not light the frame button
  // that happens to share the number.
  const int hoverMain = page == 0 ? hover : kNone;
  for (int i = 0; i <= 16; ++i) {
    const SkinButton& b = layout.mainButtons[static_cast<std::size_t>(i)];
    // The order of the tests matters: the current slot keeps its pressed look even when hovered,
    // while a hovered tab shows the hover look instead of the pressed one.
    if (i == 4) {
      Copy(p, down, b);
    } else if (i == hoverMain) {
      Copy(p, over, b);
    } else if (i == tab) {
      Copy(p, down, b);
    }
  }

  p.setFont(TextFont());
  // The first 17 texts belong to the frame and the rest to the page: 28 leaves colour buttons 0 to
  // 10, and 37 leaves advanced buttons 0 to 19.
  const int textCount = page == 2 ? 28 : 37;
  // Maps buttons 17 to 22 to entries of functionNames. The order is not plain counting: button 20
  // shows name 5 and button 21 shows name 4.
  const int functionCodes[] = {1, 2, 3, 5, 4, 6};
  for (int n = 0; n < textCount; ++n) {
    const QColor color = n == 1 ? kYellow : kWhite;
    if (n == 1) {
      Centered(p, layout.mainButtons[1], QString::fromUtf8("配置完成，请点击鼠标第[1]键运行驱动"), kYellow);
    } else if (page == 0 && n >= 17 && n <= 22) {
      const SkinButton& b = layout.mainButtons[static_cast<std::size_t>(n)];
      const QString text = Q(layout.functionNames[static_cast<std::size_t>(functionCodes[n - 17])]);
      const QFontMetrics fm(p.font());
      p.setPen(n == hover ? kRed : kWhite);
      // Left-aligned with a 5 pixel inset, but centred vertically by the same sum as in Centered.
      p.drawText(QPoint(b.x + 5, b.y + (b.height - fm.height()) / 2 + fm.ascent()), text);
    } else if (page == 0 || n <= 16) {
      Centered(p, layout.mainButtons[static_cast<std::size_t>(n)],
               Q(layout.mainButtons[static_cast<std::size_t>(n)].text), color);
    } else if (page == 2) {
      const int j = n - 17;
      const SkinButton& b = layout.colorButtons[static_cast<std::size_t>(j)];
      Centered(p, b, j == 9 ? QString("1200") : Q(b.text), kWhite);
    } else {
      // Turns the running text number into an index in the page's own list, the same numbering
      // hover uses here.
      const int j = n - 17;
      const SkinButton& b = layout.advancedButtons[static_cast<std::size_t>(j)];
      QString text = Q(b.text);
      if (j == 4) text = QString::fromUtf8("录制");
      if (j == 14) text = QString::fromUtf8("↓3");
      if (j == 15) text = QString::fromUtf8("↑3");
      Centered(p, b, text, j == hover ? kRed : kWhite);
    }
  }

  if (page == 1) {
    // Stand-ins for the four child controls (black, white text).
    auto control = [&](const CornerRect& r, const QStringList& lines, int selected) {
      const QRect area = ToQRect(r);
      p.fillRect(area, Qt::black);
      const QFontMetrics fm(p.font());
      for (int i = 0; i < lines.size(); ++i) {
        const QRect line(area.left() + 3, area.top() + 2 + i * fm.height(), area.width() - 6, fm.height());
        // Stops at the first row that would not fit whole. With rows of 16 in an area 50 high, the
        // third row ends exactly on the last pixel and is drawn; a fourth is not.
        if (line.bottom() > area.bottom()) break;
        if (i == selected) p.fillRect(line, QColor(0, 120, 215));
        p.setPen(kWhite);
        p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, lines[i]);
      }
    };
    control(layout.macroListRect, {"Copy name", "Login", "Combo A"}, 1);
    control(layout.eventListRect, {"L ↓", "  30 ms", "O ↓", "  30 ms", "L ↑", "  30 ms", "O ↑", "  30 ms"},
            -1);
    control(layout.macroNameRect, {"Login"}, -1);
    const QRect count = ToQRect(layout.repeatCountRect);
    p.fillRect(count, Qt::black);
    p.setPen(kWhite);
    p.drawText(count, Qt::AlignCenter, "1");
  }
  // Painting must be finished before the picture is used as a source or returned.
  p.end();

  // Outside the window's shape the desktop shows through.
  if (const auto shape = BuildWindowShape(Load(folder, files::kMainMask), layout)) {
    QImage shaped(back.size(), QImage::Format_RGB32);
    shaped.fill(QColor(60, 64, 70));
    QPainter s(&shaped);
    s.setClipRegion(shape->windowRegion);
    s.drawImage(0, 0, back);
    return shaped;
  }
  return back;
}

QImage ComposeWarningPreview(const std::filesystem::path& folder, const SkinLayout& layout, int hover) {
  QImage back = Load(folder, files::kWarningNormal);
  if (back.isNull()) return back;
  const QImage over = Load(folder, files::kWarningOver);
  QPainter p(&back);
  for (const SkinCaption& caption : layout.warningCaptions) DrawCaption(p, caption);
  // Only 0 and 1 are valid indexes here; any other value means no button is hovered.
  if (hover == 0 || hover == 1) Copy(p, over, layout.warningButtons[static_cast<std::size_t>(hover)]);
  p.setFont(TextFont());
  for (const SkinButton& b : layout.warningButtons) Centered(p, b, Q(b.text), kRed);
  p.end();
  QImage shaped(back.size(), QImage::Format_RGB32);
  shaped.fill(QColor(60, 64, 70));
  QPainter s(&shaped);
  s.setClipRegion(MaskRegion(Load(folder, files::kWarningMask)));
  s.drawImage(0, 0, back);
  return shaped;
}

// Rows are counted from 1, and hotRow 7 also opens the sub-menu. All sizes are derived from the
// two masks, so without either of them the result is null.
QImage ComposeMenuPreview(const std::filesystem::path& folder, const SkinLayout& layout, int hotRow) {
  const QImage mask = Load(folder, files::kMenuMask);
  const QImage subMask = Load(folder, files::kSubMenuMask);
  if (mask.isNull() || subMask.isNull()) return {};
  const int width = mask.width();
  // The division drops a leftover closing line: a mask 241 high gives rows of 24, and 10 * 24 + 1
  // restores 241 when the menu is drawn.
  const int row = mask.height() / 10;
  const int subWidth = subMask.width();
  const int subRow = subMask.height() / 12;
  const int items = 9;  // the row-7 sub-menu
  // Leaves a margin of 20 on each side. The menu starts one row below the top margin, which makes
  // room for the sub-menu that opens one row higher.
  QImage canvas(width + subWidth + 40, 10 * row + 1 + 2 * row + 40, QImage::Format_RGB32);
  canvas.fill(QColor(60, 64, 70));
  QPainter p(&canvas);
  p.setFont(TextFont());
  const QPoint menuAt(20, 20 + row);
  QImage menu = Load(folder, files::kMenuNormal);
  {
    // Lives in its own block so that it is closed before the menu image is drawn onto the canvas.
    QPainter m(&menu);
    const QRect band(0, row * (hotRow - 1), width, row);
    m.drawImage(band.topLeft(), Load(folder, files::kMenuOver), band);
    m.setFont(TextFont());
    for (int i = 1; i <= 10; ++i) {
      // A temporary button the size of one row lets Centered place the text. Row 7 with a height
      // of 24 starts at 144.
      SkinButton b{0, row * (i - 1), width, row, layout.functionNames[static_cast<std::size_t>(i)]};
      Centered(m, b, Q(b.text), i == hotRow ? kRed : kWhite);
    }
  }
  p.drawImage(menuAt, menu, QRect(0, 0, width, 10 * row + 1));
  if (hotRow == 7) {
    QImage sub = Load(folder, files::kSubMenuNormal);
    QPainter m(&sub);
    const int hotItem = 2;
    const QRect band(0, subRow * (hotItem - 1), subWidth, subRow);
    m.drawImage(band.topLeft(), Load(folder, files::kSubMenuDown), band);
    m.setFont(TextFont());
    for (int i = 1; i <= items; ++i) {
      SkinButton b{0, subRow * (i - 1), subWidth, subRow,
                   layout.functionNames[static_cast<std::size_t>(10 + i)]};
      Centered(m, b, Q(b.text), i == hotItem ? kRed : kWhite);
    }
    m.end();
    // Only nine of the twelve rows in the image are used, plus one closing pixel line; the rest is
    // cut off by the source rectangle.
    p.drawImage(QPoint(menuAt.x() + width, menuAt.y() - row), sub, QRect(0, 0, subWidth, items * subRow + 1));
  }
  return canvas;
}

}  // namespace velmora::skin::design
