#include "i18n/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/log.h"

namespace velmora::i18n {
namespace {

// "zh", "zh_CN", "zh_TW.UTF-8", "zh@pinyin": the language part of a locale
// name is what stands before '_', '.' or '@'.
bool IsLanguage(std::string_view locale, std::string_view code) {
  if (!locale.starts_with(code)) return false;
  const std::string_view rest = locale.substr(code.size());
  return rest.empty() || rest.front() == '_' || rest.front() == '.' || rest.front() == '@';
}

bool IsCLocale(std::string_view locale) {
  return locale == "C" || locale == "POSIX";
}

std::optional<UiLanguage> FromLanguageList(std::string_view list) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (IsLanguage(entry, "zh")) return UiLanguage::kChinese;
    if (IsLanguage(entry, "en") || IsLanguage(entry, "C") || entry == "POSIX") return UiLanguage::kEnglish;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

UiLanguage g_current = UiLanguage::kEnglish;
// The installed translators live until the next InstallTranslations.
std::unique_ptr<QTranslator> g_ours;
std::unique_ptr<QTranslator> g_qts;

void Remove(std::unique_ptr<QTranslator>& translator) {
  if (!translator) return;
  QCoreApplication::removeTranslator(translator.get());
  translator.reset();
}

}  // namespace

UiLanguage ChooseLanguage(const LanguageEnvironment& environment) {
  if (environment.velmoraLang == "zh") return UiLanguage::kChinese;
  if (environment.velmoraLang == "en") return UiLanguage::kEnglish;
  const std::string_view locale = !environment.lcAll.empty()        ? environment.lcAll
                                  : !environment.lcMessages.empty() ? environment.lcMessages
                                                                    : environment.lang;
  if (!environment.language.empty() && !IsCLocale(locale)) {
    return FromLanguageList(environment.language).value_or(UiLanguage::kEnglish);
  }
  return IsLanguage(locale, "zh") ? UiLanguage::kChinese : UiLanguage::kEnglish;
}

UiLanguage LanguageFromEnvironment() {
  const std::string_view override = Variable("VELMORA_LANG");
  if (!override.empty() && override != "en" && override != "zh")
    LogWarning(LogCategory::Ui, "VELMORA_LANG=" + std::string(override) + " is neither en nor zh; ignored");
  return ChooseLanguage(
      {override, Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")});
}

bool InstallTranslations(UiLanguage language) {
  Remove(g_ours);
  Remove(g_qts);
  g_current = language;
  LogDebug(LogCategory::Ui, "language: " + std::string(LanguageCode(language)));
  // English is the language the texts are written in: nothing to load.
  if (language == UiLanguage::kEnglish) return true;

  // The driver's own translation is built into the program, so that it is
  // there wherever the program runs from.
  auto ours = std::make_unique<QTranslator>();
  const bool loaded = ours->load(QStringLiteral(":/i18n/velmora_zh_CN.qm"));
  if (loaded) {
    QCoreApplication::installTranslator(ours.get());
    g_ours = std::move(ours);
  } else {
    LogWarning(LogCategory::Ui, "the Chinese translation could not be loaded; the driver speaks English");
    g_current = UiLanguage::kEnglish;
  }
  // Qt's own texts come with the system's Qt translations
  // (qt6-translations-l10n); without them its buttons stay English.
  auto qts = std::make_unique<QTranslator>();
  if (qts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qts.get());
    g_qts = std::move(qts);
  } else {
    // Said at debug only: the command-line client's standard error carries
    // nothing but its answers.
    LogDebug(LogCategory::Ui, "Qt's Chinese translation is not installed; its dialogs' buttons stay English");
  }
  return loaded;
}

UiLanguage CurrentLanguage() {
  return g_current;
}

std::string_view LanguageCode(UiLanguage language) {
  return language == UiLanguage::kChinese ? "zh" : "en";
}

}  // namespace velmora::i18n
