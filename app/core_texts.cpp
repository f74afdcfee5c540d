/*
 * Replaces the core's fixed texts by their translations just before they are shown.
 * TranslateCoreMessage matches the first line of a message against a table, while
 * TranslateEventLine looks for one fixed name at the end of a line. Both pass text they do not
 * recognise through unchanged.
 */
#include "app/core_texts.h"

#include <QCoreApplication>

#include "config/file_messages.h"
#include "macros/key_names.h"
#include "macros/macro_editor.h"
#include "skin/skin_layout.h"

namespace velmora {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Pairs the core's exact text, used as the key, with the English source string that the
// translators look up.
struct CoreText {
  std::string_view core;
  const char* english;
};

// The translations file gives each of these its Chinese, which is the core's
// own text again.
const CoreText kMessageHeadings[] = {
    {kMessageFileMissingText, QT_TRANSLATE_NOOP("velmora::CoreText", "File not found")},
    {kMessageFileTooLargeText, QT_TRANSLATE_NOOP("velmora::CoreText", "File too large to read")},
    {kMessageFileUnreadableText, QT_TRANSLATE_NOOP("velmora::CoreText", "Cannot read the file")},
    {kMessageSaveFailedText, QT_TRANSLATE_NOOP("velmora::CoreText", "Could not save")},
    {kMessageNotSettingsFileText,
     QT_TRANSLATE_NOOP("velmora::CoreText", "This is not a settings file exported by the driver")},
    {kMessageSettingMissingText,
     QT_TRANSLATE_NOOP("velmora::CoreText", "A setting is missing from this settings file")},
    {kMessageSettingNotNumberText,
     QT_TRANSLATE_NOOP("velmora::CoreText", "A setting in this file has a value that is not a number")},
    {skin::kMessageBadIniValue, QT_TRANSLATE_NOOP("velmora::CoreText", "Invalid value in a skin file")},
    {kMessageOverflow,
     QT_TRANSLATE_NOOP("velmora::CoreText", "This macro is full: no more events fit in it.")},
};

const char* const kNotRecordableName = QT_TRANSLATE_NOOP("velmora::CoreText", "Not recordable");

}  // namespace

QString TranslateCoreMessage(std::string_view text) {
  // Without a line break end is npos, and the heading is then the whole text.
  const std::size_t end = text.find('\n');
  const std::string_view heading = text.substr(0, end);
  for (const CoreText& known : kMessageHeadings) {
    // The whole heading has to match, so a fixed text with anything added on its line stays
    // untranslated.
    if (heading != known.core) continue;
    const QString translated = QCoreApplication::translate("velmora::CoreText", known.english);
    // The rest starts at the line break itself, so the break is kept.
    return end == std::string_view::npos ? translated : translated + Utf8(text.substr(end));
  }
  return Utf8(text);
}

QString TranslateEventLine(std::string_view line) {
  QString text = Utf8(line);
  // The name follows the press or release mark, or stands alone.
  if (line.ends_with(kKeyNameNotRecordable)) {
    // The length is taken after conversion because chop counts UTF-16 units, while the view's size
    // counts UTF-8 bytes and would cut too much.
    text.chop(Utf8(kKeyNameNotRecordable).size());
    text += QCoreApplication::translate("velmora::CoreText", kNotRecordableName);
  }
  return text;
}

}  // namespace velmora
