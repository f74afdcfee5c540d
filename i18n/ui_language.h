// The language the driver speaks: Chinese for Chinese locales, English for
// every other, chosen once at start from the environment, and the
// translators that make every tr() text and Qt's own dialogs speak it.
#pragma once

#include <string_view>

namespace velmora::i18n {

// The program's texts are written in English; Chinese is their translation
// (translations/velmora_zh_CN.ts), which keeps the Chinese texts the driver
// has always shown character for character.
enum class UiLanguage { kEnglish, kChinese };

// The variables the choice reads; an unset variable is empty.
struct LanguageEnvironment {
  std::string_view velmoraLang = {};  // VELMORA_LANG: "en" or "zh", the driver's own override
  std::string_view language = {};     // LANGUAGE: gettext's priority list, "fr:zh_CN:en"
  std::string_view lcAll = {};        // LC_ALL
  std::string_view lcMessages = {};   // LC_MESSAGES
  std::string_view lang = {};         // LANG
};

// VELMORA_LANG=en|zh wins (another value is ignored). Then LANGUAGE as
// gettext reads it: its first entry we have texts for decides (zh* Chinese;
// en*, C and POSIX English; other languages are passed over), and a list
// with none of them gives English; gettext ignores LANGUAGE when the locale
// is "C" or "POSIX", and so does this. Otherwise the locale of messages
// (LC_ALL, else LC_MESSAGES, else LANG): zh* is Chinese, anything else,
// unset included, English.
UiLanguage ChooseLanguage(const LanguageEnvironment& environment);

// ChooseLanguage over this process's environment.
UiLanguage LanguageFromEnvironment();

// Makes language the program's language: installs the driver's translator
// and, where the system has them, Qt's own (file dialogs, message-box
// buttons), replacing those of an earlier call. Main thread, with the
// application object made and before any text is shown; false when a
// translation could not be loaded (the program then speaks English).
bool InstallTranslations(UiLanguage language);

// The language of the last InstallTranslations (English before any). Set on
// the main thread before any window exists; read by painting and the skin's
// text choice on the same thread.
UiLanguage CurrentLanguage();

// "en" or "zh": the suffix of the skin's text sets, and what the log says.
std::string_view LanguageCode(UiLanguage language);

}  // namespace velmora::i18n
