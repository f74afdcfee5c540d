// The driver's language: its choice from the environment, the main texts in
// English and exactly in the Chinese of old, the skin's English text set, and
// texts that stay inside their fields in both languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/control_options.h"
#include "app/core_texts.h"
#include "app/menu_resources.h"
#include "app/velmora_dlg.h"
#include "config/file_messages.h"
#include "i18n/ui_language.h"
#include "macros/macro_editor.h"
#include "skin/dpi_controls.h"
#include "skin/page_painter.h"
#include "skin/skin_images.h"
#include "skin/skin_layout.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

using i18n::UiLanguage;
namespace fs = std::filesystem;

// Looks for characters of the Han script only. Full-width punctuation such as ， or 【 is not part
// of that script, so a text holding nothing else Chinese counts as free of it.
bool HasChinese(const QString& text) {
  static const QRegularExpression kHan(QStringLiteral("\\p{Han}"));
  return text.contains(kHan);
}

TEST(ChooseLanguage, FollowsTheLocaleAndItsOverrides) {
  // Each row names only the variables it sets. C++ wants named fields in declaration order, so a
  // new row has to keep velmoraLang before language, and lcAll before lcMessages before lang.
  const struct {
    i18n::LanguageEnvironment environment;
    UiLanguage expected;
  } cases[] = {
      {{}, UiLanguage::kEnglish},
      {{.lang = "C.UTF-8"}, UiLanguage::kEnglish},
      {{.lang = "de_DE.UTF-8"}, UiLanguage::kEnglish},
      {{.lang = "zh_CN.UTF-8"}, UiLanguage::kChinese},
      {{.lang = "zh_TW.Big5"}, UiLanguage::kChinese},
      {{.lang = "zh"}, UiLanguage::kChinese},
      {{.lang = "zu_ZA.UTF-8"}, UiLanguage::kEnglish},  // zh only as a whole language code
      // LC_ALL wins over LC_MESSAGES, which wins over LANG.
      {{.lcAll = "en_US.UTF-8", .lcMessages = "zh_CN.UTF-8", .lang = "zh_CN.UTF-8"}, UiLanguage::kEnglish},
      {{.lcMessages = "zh_CN.UTF-8", .lang = "en_GB.UTF-8"}, UiLanguage::kChinese},
      // LANGUAGE: the first language with texts decides, others are passed
      // over; it is ignored under the C locale, as gettext does.
      {{.language = "fr:zh_CN:en", .lang = "fr_FR.UTF-8"}, UiLanguage::kChinese},
      {{.language = "en_GB:zh_CN", .lang = "zh_CN.UTF-8"}, UiLanguage::kEnglish},
      {{.language = "fr:de", .lang = "zh_CN.UTF-8"}, UiLanguage::kEnglish},
      {{.language = "zh_CN", .lang = "C"}, UiLanguage::kEnglish},
      {{.language = "zh_CN", .lang = "C.UTF-8"}, UiLanguage::kChinese},
      // VELMORA_LANG wins over everything; another value is ignored.
      {{.velmoraLang = "en", .language = "zh_CN", .lang = "zh_CN.UTF-8"}, UiLanguage::kEnglish},
      {{.velmoraLang = "zh", .lang = "C.UTF-8"}, UiLanguage::kChinese},
      {{.velmoraLang = "fr", .lang = "zh_CN.UTF-8"}, UiLanguage::kChinese},
  };
  // Two rows are easy to misread. LANGUAGE "fr:de" has no language with texts, and the result is
  // English even though LANG is Chinese. LANGUAGE "zh_CN" is ignored under plain "C" but obeyed
  // under "C.UTF-8".
  for (const auto& c : cases) {
    const auto& e = c.environment;
    // The rows have no names, so a failure prints all five variables to tell which one it was.
    EXPECT_EQ(i18n::ChooseLanguage(e), c.expected)
        << "VELMORA_LANG=" << e.velmoraLang << " LANGUAGE=" << e.language << " LC_ALL=" << e.lcAll
        << " LC_MESSAGES=" << e.lcMessages << " LANG=" << e.lang;
  }
}

// The process's language variables set for one case, and put back after.
class ScopedLocale {
 public:
  // Clears all five variables before setting any. Otherwise an LC_ALL or LANGUAGE from the shell
  // that runs the tests would outrank the LANG of the case.
  ScopedLocale(const char* lang, const char* velmoraLang) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied because the pointer from getenv may not outlive the unsetenv below. An
      // unset variable is kept as nullopt, distinct from one set to an empty string.
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("LANG", lang, 1);
    if (velmoraLang) setenv("VELMORA_LANG", velmoraLang, 1);
  }
  // Puts the environment back and also reinstalls Chinese, since restoring the variables does not
  // by itself change the translations already installed. A test that holds a ScopedLocale may
  // therefore install any language and leave without cleaning up.
  ~ScopedLocale() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
    // The suite's own language again.
    i18n::InstallTranslations(UiLanguage::kChinese);
  }

 private:
  // saved_ runs parallel to this list, entry i belonging to name i. A variable added here is
  // saved, cleared and restored with no other change.
  static constexpr const char* kNames[] = {"VELMORA_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// The main texts of the driver, each as the user sees it.
struct MainTexts {
  // The two tables of expected texts fill these fields by position. All are QStrings, so a field
  // moved or inserted here without the same change in both tables still compiles and compares the
  // wrong texts.
  QString caption, insertMouse, running, prompt, recordButton, showWindow, quit, insertBefore, fileMissing,
      badSkinValue, overflow, unrecordable, helpFirstLine, settingsFilter, minimise, aboutItem, aboutVersion;
};

// Collects the texts under whatever translations are installed at the moment of the call, so the
// language has to be installed first.
MainTexts CurrentTexts() {
  MainTexts t;
  t.caption = WindowCaption();
  t.insertMouse = InsertMouseMessage();
  // A default PageView stands for a running driver. Its status text is read before the view is
  // changed to a stopped driver waiting for button 6, which gives the prompt containing "[6]".
  skin::PageView view;
  t.running = skin::StatusText(view);
  view.driverRunning = false;
  view.buttonToClick = 6;
  t.prompt = skin::StatusText(view);
  // The tray resource holds its items one level down, under its first child: item 0 shows the
  // window and item 1 quits.
  const MenuItemResource tray = LoadMenuResource(kMenuTray);
  t.showWindow = tray.children.at(0).children.at(0).text;
  t.quit = tray.children.at(0).children.at(1).text;
  t.insertBefore = LoadMenuResource(kMenuEventList).children.at(0).children.at(0).text;
  // The path comes back split. After the translated first line follow the name, skin_main.ini, and
  // then its folder, /opt/velmora/skins, both the same in either language.
  t.fileMissing = TranslateCoreMessage(FileMissingMessage("/opt/velmora/skins/skin_main.ini"));
  // Only the first line is a text to translate. What follows the newline names the place in the
  // skin file and has to come through unchanged.
  t.badSkinValue =
      TranslateCoreMessage(std::string(skin::kMessageBadIniValue) + "\nskin_main.ini [FUN_STRING] 3");
  t.overflow = TranslateCoreMessage(kMessageOverflow);
  // The marker "[↓]" stays in front and only the words after it are translated, giving "[↓]Not
  // recordable" in English.
  t.unrecordable = TranslateEventLine("[↓]不可录制");
  const std::string help = HelpText();
  t.helpFirstLine = QString::fromStdString(help.substr(0, help.find('\n')));
  // The dialog shows the name as given and reads the pattern from it: one
  // pattern in it, or the user reads it twice.
  t.settingsFilter = QCoreApplication::translate("velmora::Window", "Settings files (*.ini)");
  t.minimise = SystemMenuResource().children.at(0).text;
  t.aboutItem = LoadStringResource(kStringAboutItem);
  t.aboutVersion = CAboutDlg().versionLine();
  return t;
}

// The expected texts are exact, including the spaces at the end of the show-window and
// insert-before items: trimming them here would make the comparison fail. A few entries are
// English in the Chinese set too, such as "Overflow!!!".
const MainTexts kChinese = {
    QStringLiteral("ZarvokRT-537游戏鼠标驱动"),
    QStringLiteral("请插入【ZarvokRT-537】USB鼠标"),
    QStringLiteral("驱动运行中..."),
    QStringLiteral("配置完成，请点击鼠标第[6]键运行驱动"),
    {},
    QStringLiteral("显示界面   "),
    QStringLiteral("退出驱动"),
    QStringLiteral("选项前添加    "),
    QStringLiteral("找不到配置文件\nskin_main.ini\n/opt/velmora/skins"),
    QStringLiteral("加载ini错误！\nskin_main.ini [FUN_STRING] 3"),
    QStringLiteral("Overflow!!!"),
    QStringLiteral("[↓]不可录制"),
    QStringLiteral("用法：velmora [选项]"),
    QStringLiteral("All Files(*.ini)"),
    QStringLiteral("最小化(&N)"),
    QStringLiteral("关于 Velmora(&A)..."),
    QStringLiteral("Velmora Version " VELMORA_VERSION),
};

// Same field order as kChinese. The button number, the file names and the section in the messages
// are the same in both tables, so a translation that drops or alters them is noticed.
const MainTexts kEnglish = {
    QStringLiteral("ZarvokRT-537 gaming mouse driver"),
    QStringLiteral("Please connect the ZarvokRT-537 USB mouse."),
    QStringLiteral("Driver running"),
    QStringLiteral("Applied. Click mouse button [6] to start the driver."),
    {},
    QStringLiteral("Show window"),
    QStringLiteral("Quit"),
    QStringLiteral("Insert before"),
    QStringLiteral("File not found\nskin_main.ini\n/opt/velmora/skins"),
    QStringLiteral("Invalid value in a skin file\nskin_main.ini [FUN_STRING] 3"),
    QStringLiteral("This macro is full: no more events fit in it."),
    QStringLiteral("[↓]Not recordable"),
    QStringLiteral("Usage: velmora [OPTION]"),
    QStringLiteral("Settings files (*.ini)"),
    QStringLiteral("Mi&nimise"),
    QStringLiteral("&About Velmora..."),
    QStringLiteral("Velmora Version " VELMORA_VERSION),
};

// Uses EXPECT for each field, so one wrong text does not hide the others. The where string tells
// which environment the texts came from.
void ExpectTexts(const MainTexts& actual, const MainTexts& expected, const std::string& where) {
  EXPECT_EQ(actual.caption, expected.caption) << where;
  EXPECT_EQ(actual.insertMouse, expected.insertMouse) << where;
  EXPECT_EQ(actual.running, expected.running) << where;
  EXPECT_EQ(actual.prompt, expected.prompt) << where;
  EXPECT_EQ(actual.showWindow, expected.showWindow) << where;
  EXPECT_EQ(actual.quit, expected.quit) << where;
  EXPECT_EQ(actual.insertBefore, expected.insertBefore) << where;
  EXPECT_EQ(actual.fileMissing, expected.fileMissing) << where;
  EXPECT_EQ(actual.badSkinValue, expected.badSkinValue) << where;
  EXPECT_EQ(actual.overflow, expected.overflow) << where;
  EXPECT_EQ(actual.unrecordable, expected.unrecordable) << where;
  EXPECT_EQ(actual.helpFirstLine, expected.helpFirstLine) << where;
  EXPECT_EQ(actual.settingsFilter, expected.settingsFilter) << where;
  EXPECT_EQ(actual.minimise, expected.minimise) << where;
  EXPECT_EQ(actual.aboutItem, expected.aboutItem) << where;
  EXPECT_EQ(actual.aboutVersion, expected.aboutVersion) << where;
}

TEST(MainTexts, EnglishUnderACLocaleTheChineseOfOldUnderAChineseOneAndTheOverrideWins) {
  const struct {
    const char* lang;
    const char* velmoraLang;
    // A reference to one of the two tables above, which live as long as the program, so the rows
    // need no copies.
    const MainTexts& expected;
  } cases[] = {
      {"C.UTF-8", nullptr, kEnglish},  {"en_US.UTF-8", nullptr, kEnglish}, {"zh_CN.UTF-8", nullptr, kChinese},
      {"zh_CN.UTF-8", "en", kEnglish}, {"C.UTF-8", "zh", kChinese},
  };
  for (const auto& c : cases) {
    // Has to exist before LanguageFromEnvironment reads the variables. It is destroyed at the end
    // of each round, so every case starts from the restored environment and the Chinese texts.
    const ScopedLocale locale(c.lang, c.velmoraLang);
    // Takes the whole path from the variables through the choice to the installed texts. If the
    // translations cannot be installed, the comparison would only report a list of misleading
    // differences, so the test stops here.
    ASSERT_TRUE(i18n::InstallTranslations(i18n::LanguageFromEnvironment()));
    ExpectTexts(CurrentTexts(), c.expected,
                std::string("LANG=") + c.lang + " VELMORA_LANG=" + (c.velmoraLang ? c.velmoraLang : ""));
  }
}

TEST(MainTexts, TheEnglishOnesHoldNoChinese) {
  const ScopedLocale locale("C.UTF-8", nullptr);
  // The language is installed directly, without asking the environment. The ScopedLocale above
  // still matters, because its destructor brings back Chinese for the tests that follow.
  i18n::InstallTranslations(UiLanguage::kEnglish);
  const MainTexts t = CurrentTexts();
  // Goes beyond the table comparison: the whole help text is searched, not just its first line,
  // and the no-access message and the second item of the system menu are added.
  for (const QString& text :
       {t.caption, t.insertMouse, NoAccessMessage(), t.running, t.prompt, t.showWindow, t.quit, t.fileMissing,
        t.overflow, t.unrecordable, QString::fromStdString(HelpText()), t.minimise,
        SystemMenuResource().children.at(1).text})
    EXPECT_FALSE(HasChinese(text)) << text.toStdString();
  // Every item of the event list's menu too.
  const MenuItemResource events = LoadMenuResource(kMenuEventList);
  // Walks the menu tree with a stack of its own instead of recursion, so submenus at any depth are
  // checked. The pointers lead into events, which must stay unchanged and alive during the walk.
  std::vector<const MenuItemResource*> pending = {&events};
  while (!pending.empty()) {
    // Points into the menu tree and not into the stack, so it remains valid when pushing the
    // children makes the vector grow.
    const MenuItemResource* item = pending.back();
    pending.pop_back();
    EXPECT_FALSE(HasChinese(item->text)) << item->text.toStdString();
    for (const MenuItemResource& child : item->children) pending.push_back(&child);
  }
}

// Loads the pages first and the warning window second. The second call gets no folder, only the
// layout the first one filled, so the order matters. Messages are dropped, and a failed load shows
// up through the expectations instead.
skin::SkinLayout ShippedLayout(const fs::path& folder = testing::SourcePath("skins")) {
  skin::SkinLayout layout;
  const skin::MessageSink quiet = [](std::string_view) {};
  EXPECT_TRUE(skin::LoadPageLayout(folder, layout, quiet));
  EXPECT_TRUE(skin::LoadWarningLayout(layout, quiet));
  return layout;
}

// Compares a table before and after the text set was applied. The shared N guarantees that both
// have the same number of entries, so one index serves both.
template <std::size_t N>
void ExpectEnglishTable(const std::array<skin::SkinButton, N>& own,
                        const std::array<skin::SkinButton, N>& shown, const char* table) {
  for (std::size_t i = 0; i < N; ++i) {
    // A text set may change words but not geometry, so position and width must equal the skin's
    // own.
    EXPECT_EQ(shown[i].x, own[i].x);
    EXPECT_EQ(shown[i].width, own[i].width);
    // A button without text in the skin needs none in English. One with text must have an English
    // one, which may not be empty.
    if (own[i].text.empty()) continue;
    EXPECT_FALSE(shown[i].text.empty()) << table << " " << i;
    EXPECT_FALSE(HasChinese(QString::fromStdString(shown[i].text)))
        << table << " " << i << ": " << shown[i].text;
  }
}

TEST(SkinTextSet, TheShippedSkinHasEveryTextInEnglish) {
  // Kept as it was loaded, because ApplyTextSet overwrites the layout it is given and the
  // comparison needs both states.
  const skin::SkinLayout own = ShippedLayout();
  skin::SkinLayout english = own;
  ASSERT_TRUE(skin::ApplyTextSet(english, "en"));
  ExpectEnglishTable(own.mainButtons, english.mainButtons, "main");
  ExpectEnglishTable(own.colorButtons, english.colorButtons, "color");
  ExpectEnglishTable(own.advancedButtons, english.advancedButtons, "advanced");
  ExpectEnglishTable(own.warningButtons, english.warningButtons, "warning");
  // Function codes start at 1, so entry 0 is not checked. kFunctionNameCount is one past the last
  // code.
  for (int code = 1; code < skin::kFunctionNameCount; ++code) {
    const std::string& name = english.functionNames[static_cast<std::size_t>(code)];
    EXPECT_FALSE(name.empty()) << code;
    EXPECT_FALSE(HasChinese(QString::fromStdString(name))) << code << ": " << name;
  }
  // The checks above would also pass if the names were shifted by one entry. These two exact texts
  // tie an index to its meaning.
  EXPECT_EQ(english.functionNames[1], "Left click");
  EXPECT_EQ(english.warningButtons[0].text, "Continue");
}

TEST(SkinTextSet, ASkinWithoutOneOrWithGapsKeepsItsOwnNames) {
  testing::TempDir dir;
  // Works on a copy, since the test deletes and rewrites the English text set and must not touch
  // the source tree.
  fs::copy(testing::SourcePath("skins"), dir.path(), fs::copy_options::recursive);
  fs::remove(skin::TextSetFile(dir.path(), "en"));
  const skin::SkinLayout own = ShippedLayout(dir.path());
  skin::SkinLayout shown = own;
  // Without a text set the call returns false, and the names and main buttons stay as the skin has
  // them.
  EXPECT_FALSE(skin::ApplyTextSet(shown, "en"));
  EXPECT_EQ(shown.functionNames, own.functionNames);
  EXPECT_EQ(shown.mainButtons, own.mainButtons);

  // A set that names only some texts (UTF-8 here: the reader takes every
  // encoding the skin files may have).
  testing::WriteFile(skin::TextSetFile(dir.path(), "en"),
                     "[FUN_STRING]\r\n1=Primary\r\n2=\r\n[WARNING]\r\n0=Go on\r\n");
  // The layout still carries the skin's names after the failed call, so each entry the set leaves
  // out can be compared with own. Function 1 becomes "Primary", 2 is present but empty and 3 is
  // absent, so both of these keep their names.
  EXPECT_TRUE(skin::ApplyTextSet(shown, "en"));
  EXPECT_EQ(shown.functionNames[1], "Primary");
  EXPECT_EQ(shown.functionNames[2], own.functionNames[2]);  // empty: the skin's own
  EXPECT_EQ(shown.functionNames[3], own.functionNames[3]);
  EXPECT_EQ(shown.warningButtons[0].text, "Go on");
  EXPECT_EQ(shown.warningButtons[1].text, own.warningButtons[1].text);
}

// Where the pixels of text, drawn the way painting draws it in field, land:
// the painted box of a transparent image larger than the field.
QRect InkOf(const skin::SkinButton& field, const QString& text) {
  // Leaves 200 pixels free on every side, so that text running out of its field is recorded and
  // not clipped by the image edge. A field at 10,10 of 60 by 20 gets an image of 470 by 430.
  constexpr int kMargin = 200;
  QImage image(field.x + field.width + 2 * kMargin, field.y + field.height + 2 * kMargin,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(kMargin, kMargin);
  const QFont font = skin::SkinFont();
  painter.setFont(font);
  // Measured for the image being painted on, because font metrics depend on the resolution of the
  // device.
  const QFontMetrics metrics(font, painter.device());
  skin::DrawCentred(painter, metrics, field, text, qRgb(255, 255, 255));
  painter.end();
  QRect ink;
  // Any pixel that is not fully transparent counts, including the faint edges of smoothed letters.
  // The margin is subtracted, so image pixel 210,210 is reported as 10,10, in the coordinates of
  // the field.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) ink |= QRect(x - kMargin, y - kMargin, 1, 1);
  // Stays a null rectangle if nothing was painted. QRect::contains is false for a null rectangle,
  // so a text that leaves no ink fails the checks instead of passing unseen.
  return ink;
}

// Every text of the window's fixed fields that a language changes: the
// frame's and pages' button texts, the status line, the function menu's rows
// and sub-menu rows, the warning window's texts.
struct FieldText {
  // A copy, so that a field can be narrowed for one text without altering the layout.
  skin::SkinButton field;
  QString text;
  std::string where;
};

// The layout must already have its text set applied and the matching language must be installed,
// because some texts come from the layout and others from the translations.
std::vector<FieldText> FieldTexts(const skin::SkinLayout& layout) {
  std::vector<FieldText> texts;
  // Works for tables of any length and labels each text with table and index, such as "main 3".
  // Entries without text are skipped, as they would leave no ink.
  const auto add = [&](const auto& table, const char* name) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (!table[i].text.empty())
        texts.push_back({table[i], QString::fromStdString(table[i].text), name + std::to_string(i)});
    }
  };
  add(layout.mainButtons, "main ");
  add(layout.colorButtons, "color ");
  add(layout.advancedButtons, "advanced ");
  add(layout.warningButtons, "warning ");
  skin::PageView view;
  view.driverRunning = false;
  view.buttonToClick = 6;
  texts.push_back({layout.mainButtons[skin::kStatusButton], skin::StatusText(view), "status prompt"});
  view.recording = true;
  skin::SkinButton record = layout.advancedButtons[skin::kAdvancedRecord];
  // Pairs the field of the record button with the translated word "Stop", which is not among the
  // texts of the layout's tables.
  texts.push_back({record, QCoreApplication::translate("velmora::Pages", "Stop"), "record button"});
  // The masks give the size of the menu rows: full width, and the height divided by the number of
  // rows. A missing image would have size 0 by 0 and make every row text fail, so the two
  // expectations name the real cause first.
  const QImage menu = skin::CachedSkinImage(layout.File(skin::files::kMenuMask));
  const QImage subMenu = skin::CachedSkinImage(layout.File(skin::files::kSubMenuMask));
  EXPECT_FALSE(menu.isNull());
  EXPECT_FALSE(subMenu.isNull());
  const skin::SkinButton menuRow{0, 0, menu.width(), menu.height() / skin::kMenuRows, ""};
  const skin::SkinButton subMenuRow{0, 0, subMenu.width(), subMenu.height() / skin::kSubMenuMaskRows, ""};
  for (int code = 1; code < skin::kFunctionNameCount; ++code) {
    const QString name = skin::FunctionName(layout, code);
    const std::string where = "function " + std::to_string(code);
    // Codes up to kMenuRows are checked against a row of the main function menu, higher ones
    // against a sub-menu row.
    texts.push_back({code <= skin::kMenuRows ? menuRow : subMenuRow, name, where + " menu row"});
    // The function fields draw the name from an indent.
    skin::SkinButton field = layout.mainButtons[skin::kFirstFunctionField];
    // Moving the left edge by the indent and taking the same amount off the width keeps the right
    // edge in place. The field is copied anew for each code, so the indent does not add up.
    field.x += skin::kFunctionTextIndent;
    field.width -= skin::kFunctionTextIndent;
    texts.push_back({field, name, where + " field"});
  }
  return texts;
}

TEST(TextsInFields, StayInsideTheirFieldsInBothLanguages) {
  for (const UiLanguage language : {UiLanguage::kChinese, UiLanguage::kEnglish}) {
    const ScopedLocale locale("C.UTF-8", nullptr);
    i18n::InstallTranslations(language);
    // Loaded again for each language, because applying a text set changes the layout in place.
    skin::SkinLayout layout = ShippedLayout();
    skin::ApplyTextSet(layout, i18n::LanguageCode(language));
    for (const FieldText& t : FieldTexts(layout)) {
      const QRect ink = InkOf(t.field, t.text);
      // The shipped texts fit whole: none of them needs cutting.
      static const QImage kPage(1, 1, QImage::Format_RGB32);
      // Built on an image, not on the screen, so that the widths match those InkOf uses when it
      // paints on one.
      const QFontMetrics metrics(skin::SkinFont(), &kPage);
      // Two separate conditions: the text is not shortened, and its painted pixels stay inside the
      // field in height as well as in width. A shortened text could pass the second one alone.
      EXPECT_EQ(skin::FitText(metrics, t.text, t.field.width), t.text) << t.where;
      EXPECT_TRUE(skin::ToQRect(t.field).contains(ink))
          << i18n::LanguageCode(language) << " " << t.where << " \"" << t.text.toStdString() << "\" ink "
          << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " field " << t.field.x
          << "," << t.field.y << " " << t.field.width << "x" << t.field.height;
    }
  }
}

TEST(TextsInFields, AnEnglishTextTooLongIsCutWithAnEllipsisAChineseOneIsLeftAsTheSkinGivesIt) {
  const skin::SkinButton narrow{10, 10, 60, 20, ""};
  const QString longText = QStringLiteral("Repeat while the button is held down");
  {
    const ScopedLocale locale("C.UTF-8", nullptr);
    i18n::InstallTranslations(UiLanguage::kEnglish);
    const QFontMetrics metrics(skin::SkinFont());
    const QString fitted = skin::FitText(metrics, longText, narrow.width);
    // U+2026 is the single ellipsis character, not three dots. The width check below includes it,
    // so room for it has to be reserved within the 60 pixels.
    EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(fitted), narrow.width);
    EXPECT_EQ(skin::FitText(metrics, QStringLiteral("Save"), narrow.width), QStringLiteral("Save"));
    // Passes the uncut text, so this also shows that DrawCentred does the shortening itself.
    EXPECT_TRUE(skin::ToQRect(narrow).contains(InkOf(narrow, longText)));
  }
  i18n::InstallTranslations(UiLanguage::kChinese);
  const QFontMetrics metrics(skin::SkinFont());
  const QString chinese = QStringLiteral("此更改将使鼠标失去左键功能，是否继续？");
  // With Chinese installed, the same width of 60 returns the sentence unchanged: whether FitText
  // cuts depends on the language in use.
  EXPECT_EQ(skin::FitText(metrics, chinese, narrow.width), chinese);
}

TEST(TextsInFields, TheInsertMouseMessageShowsWholeInBothLanguages) {
  for (const UiLanguage language : {UiLanguage::kChinese, UiLanguage::kEnglish}) {
    i18n::InstallTranslations(language);
    for (const QString& text : {InsertMouseMessage(), NoAccessMessage()}) {
      QMessageBox box(QMessageBox::NoIcon, QStringLiteral("velmora"), text, QMessageBox::Ok);
      // Showing the box makes Qt lay it out, so the label has its real size when it is measured.
      // Unlike exec, show does not wait for a click.
      box.show();
      // Qt gives the text label of a message box this object name, and it is the only handle on it
      // from outside.
      const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), text);
      const QRect room = label->contentsRect();
      // Wraps the text at the width the label really has. If the wrapped lines need more height
      // than the label offers, the end of the message would be cut off.
      const QRect needed =
          label->fontMetrics().boundingRect(room, Qt::TextWordWrap | int(label->alignment()), text);
      EXPECT_LE(needed.width(), room.width()) << text.toStdString();
      EXPECT_LE(needed.height(), room.height()) << text.toStdString();
      // The button says OK in the user's language too (from Qt's own
      // translations where they are installed).
      EXPECT_FALSE(box.button(QMessageBox::Ok)->text().isEmpty());
    }
  }
  // The loop ends with English installed and no ScopedLocale is used here, so Chinese is put back
  // by hand.
  i18n::InstallTranslations(UiLanguage::kChinese);
}

// velmora --help, run as the user runs it.
QString Help(const char* lang, const char* velmoraLang) {
  // Runs the program in a process of its own with a changed copy of the environment, so the
  // variables of the test process stay as they are.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removes everything that could outrank LANG, including a VELMORA_LANG inherited from the shell.
  // That one is set again below only if the caller asks for it.
  for (const char* name : {"VELMORA_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
  if (velmoraLang) env.insert(QStringLiteral("VELMORA_LANG"), QString::fromLatin1(velmoraLang));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(VELMORA_APP_DIR "/velmora"), {QStringLiteral("--help")});
  // A program that does not start or does not end within 30 seconds gives an empty string, which
  // then fails the check of the first line.
  if (!process.waitForFinished(30000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(CommandLineHelp, FollowsTheLanguage) {
  const QString english = Help("C.UTF-8", nullptr);
  EXPECT_TRUE(english.startsWith(QStringLiteral("Usage: velmora [OPTION]\n"))) << english.toStdString();
  EXPECT_FALSE(HasChinese(english)) << english.toStdString();
  // The spaces are part of the check: the descriptions have to line up in a column.
  EXPECT_TRUE(english.contains(
      QStringLiteral("  --slot N          load slot N (1 to 5) and apply it to the mouse\n")));

  const QString chinese = Help("zh_CN.UTF-8", nullptr);
  EXPECT_TRUE(chinese.startsWith(QStringLiteral("用法：velmora [选项]\n"))) << chinese.toStdString();
  EXPECT_TRUE(chinese.contains(QStringLiteral("  --slot N          载入配置 N（1 到 5）并应用到鼠标\n")));

  // Compares the complete output, so the override must give exactly the help that the other locale
  // gives, not just the same first line.
  EXPECT_EQ(Help("zh_CN.UTF-8", "en"), english);
  EXPECT_EQ(Help("C.UTF-8", "zh"), chinese);
}

}  // namespace
}  // namespace velmora
