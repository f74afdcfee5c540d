/*
 * Turns the program's arguments into one CommandLine value and writes the help and manual texts,
 * all driven by a single option table. ParseCommandLine looks up each "--" argument in that table,
 * gathers values and the first usage error on the way, and decides on the mode once the arguments
 * are all read. HelpText and ManPageOptions walk the same rows in table order, the first in the
 * user's language, the second in English. Messages are translated at the time of the call, so
 * translators have to be installed before parsing or asking for the help.
 */
#include "app/control_options.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace velmora {
namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below: under another one the
// lookup finds nothing and the English comes back.
std::string Tr(const char* english) {
  return QCoreApplication::translate("velmora::CommandLine", english).toStdString();
}

// english with %1 (and %2) replaced, in the user's language.
std::string Tr(const char* english, std::string_view a, std::string_view b = {}) {
  QString text = QCoreApplication::translate("velmora::CommandLine", english);
  // Both values go in with one arg call, so a "%2" typed by the user inside a is not taken for the
  // second placeholder. An empty b selects the one-value form, which would leave a %2 in the
  // message as it is.
  text = b.empty() ? text.arg(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())))
                   : text.arg(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                              QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
  return text.toStdString();
}

// One row per option: the help lists them in this order.
struct OptionSpec {
  // With its leading dashes, as typed and without any "=value" part.
  std::string_view name;
  std::string_view argument;  // empty: the option takes none
  const char* help;           // English; shown translated
  CommandLine::Mode mode;
  // Read for kControl rows; the other rows carry kStatus as a filler that parsing does not look
  // at.
  ControlAction action;
  // How many values follow the option (argument names them, one word each).
  int values = argument.empty() ? 0 : 1;
};

// The order matters beyond the look of the help: HelpText starts its second group at --hidden, so
// control options belong above that row, and --json follows --status because its help says "the
// same". A row whose option takes two values has to give the count itself, as --add-rule does.
constexpr OptionSpec kOptions[] = {
    {"--slot", "N",
     QT_TRANSLATE_NOOP("velmora::CommandLine", "load slot N (1 to 5) and apply it to the mouse"),
     CommandLine::Mode::kControl, ControlAction::kSelectSlot},
    {"--next-slot", "",
     QT_TRANSLATE_NOOP("velmora::CommandLine", "switch to the next slot (after 5 comes 1) and apply it"),
     CommandLine::Mode::kControl, ControlAction::kNextSlot},
    {"--apply", "", QT_TRANSLATE_NOOP("velmora::CommandLine", "apply the current settings to the mouse"),
     CommandLine::Mode::kControl, ControlAction::kApply},
    {"--export", "FILE", QT_TRANSLATE_NOOP("velmora::CommandLine", "save the current settings to FILE"),
     CommandLine::Mode::kControl, ControlAction::kExport},
    {"--import", "FILE",
     QT_TRANSLATE_NOOP("velmora::CommandLine",
                       "load the settings of FILE into the window (--apply sends them)"),
     CommandLine::Mode::kControl, ControlAction::kImport},
    {"--factory-reset", "",
     QT_TRANSLATE_NOOP("velmora::CommandLine", "restore every slot's factory settings and apply them"),
     CommandLine::Mode::kControl, ControlAction::kFactoryReset},
    {"--osd", "on|off",
     QT_TRANSLATE_NOOP("velmora::CommandLine",
                       "show (on) or stop (off) the short on-screen notices of DPI, light and slot changes"),
     CommandLine::Mode::kControl, ControlAction::kSetOnScreenFeedback},
    {"--auto-switch", "on|off",
     QT_TRANSLATE_NOOP(
         "velmora::CommandLine",
         "let the slot follow the program in front by the application slot rules (on), or not (off)"),
     CommandLine::Mode::kControl, ControlAction::kSetAutoSwitch},
    {"--rules", "",
     QT_TRANSLATE_NOOP("velmora::CommandLine",
                       "list the application slot rules, numbered, the first that matches winning"),
     CommandLine::Mode::kControl, ControlAction::kListRules},
    {"--add-rule", "APP SLOT",
     QT_TRANSLATE_NOOP("velmora::CommandLine",
                       "add a rule after the others: slot SLOT while APP is in front (APP is an application "
                       "id, exe:PROGRAM or title:TEXT)"),
     CommandLine::Mode::kControl, ControlAction::kAddRule, 2},
    {"--remove-rule", "N",
     QT_TRANSLATE_NOOP("velmora::CommandLine", "remove rule N of the list --rules prints"),
     CommandLine::Mode::kControl, ControlAction::kRemoveRule},
    {"--show", "", QT_TRANSLATE_NOOP("velmora::CommandLine", "show the driver's window"),
     CommandLine::Mode::kControl, ControlAction::kShow},
    {"--quit", "",
     QT_TRANSLATE_NOOP("velmora::CommandLine",
                       "close the driver without asking (changes not saved in its window stay unsaved)"),
     CommandLine::Mode::kControl, ControlAction::kQuit},
    {"--status", "",
     QT_TRANSLATE_NOOP("velmora::CommandLine",
                       "print the slot, DPI level and steps, LED mode and connection"),
     CommandLine::Mode::kControl, ControlAction::kStatus},
    {"--json", "",
     QT_TRANSLATE_NOOP("velmora::CommandLine", "the same as one JSON object (--rules --json too)"),
     CommandLine::Mode::kRunDriver, ControlAction::kStatus},
    {"--hidden", "",
     QT_TRANSLATE_NOOP("velmora::CommandLine",
                       "start into the tray, no window; without the mouse, end quietly"),
     CommandLine::Mode::kRunDriver, ControlAction::kStatus},
    {"--help", "", QT_TRANSLATE_NOOP("velmora::CommandLine", "print this help and exit"),
     CommandLine::Mode::kHelp, ControlAction::kStatus},
    {"--version", "", QT_TRANSLATE_NOOP("velmora::CommandLine", "print the version and exit"),
     CommandLine::Mode::kVersion, ControlAction::kStatus},
};

// Exact match, no abbreviations. The pointer leads into the static table, so it stays valid and
// two lookups of one option compare equal, which ParseCommandLine uses to tell a repeated option
// from a second one.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

// Decimal digits and nothing else: from_chars skips no blanks and takes no sign for an unsigned
// type, so " 3", "+3" and "-1" fail. "3x" stops before the end and "4294967296" overflows; both
// give nullopt too. Zero is a valid result, so callers that exclude it must check.
std::optional<uint32_t> ParseNumber(std::string_view text) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// --add-rule APP SLOT into line: APP's prefix says how the rule matches.
void AddRuleArguments(std::string_view app, std::string_view slot, CommandLine& line,
                      std::string& usageError) {
  // Kept for the message, since app loses its prefix below: "exe:" leaves an empty app, and the
  // error still quotes "exe:".
  const std::string_view given = app;
  line.ruleKind = "app";
  for (const std::string_view kind : {"app", "exe", "title"}) {
    // The size test keeps the index in range, and the colon test keeps an id such as "apple" from
    // counting as prefix "app". One prefix is removed at most: "app:exe:foo" gives kind "app" with
    // the text "exe:foo".
    if (app.size() > kind.size() && app.starts_with(kind) && app[kind.size()] == ':') {
      line.ruleKind = std::string(kind);
      app.remove_prefix(kind.size() + 1);
      break;
    }
  }
  line.ruleText = std::string(app);
  const std::optional<uint32_t> number = ParseNumber(slot);
  // The 0 for a malformed number comes with a usage error. A well-formed number outside 1 to 5
  // passes through unchanged.
  line.slot = number.value_or(0);
  // An error found earlier on the command line stays the one reported.
  if (!usageError.empty()) return;
  if (app.empty() || app.find_first_not_of(' ') == std::string_view::npos) {
    usageError =
        Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "--add-rule needs an application, not \"%1\""), given);
  } else if (!number) {
    usageError = Tr(QT_TRANSLATE_NOOP("velmora::CommandLine",
                                      "--add-rule needs a slot number from 1 to 5 after the application, not "
                                      "\"%1\""),
                    slot);
  }
}

// Starts from a fresh CommandLine, so fields half filled before the error do not reach the caller.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.mode = CommandLine::Mode::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  // Remembered rather than returned at once, because the decision waits until the loop has seen
  // all arguments.
  bool help = false, version = false;
  // The control option seen last, or null; its action goes into the result at the end.
  const OptionSpec* control = nullptr;
  // The first error wins. The loop goes on after it, so that a later --help or --version can still
  // take precedence.
  std::string usageError;

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!arg.starts_with("--")) continue;
    // "--export=FILE" is "--export FILE".
    std::optional<std::string> value;
    // Splits at the first "=", so "--export=a=b" names the file "a=b". "--export=" gives an empty
    // value, which differs from no value: it does not take the next argument and is refused
    // further down.
    if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
      value = std::string(arg.substr(equals + 1));
      arg = arg.substr(0, equals);
    }
    const OptionSpec* option = FindOption(arg);
    if (option == nullptr) {
      if (usageError.empty())
        usageError = Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "unknown option %1"), arg);
      // The word after an unknown option is not consumed; it is examined as an argument of its own
      // in the next round.
      continue;
    }
    if (option->argument.empty()) {
      if (value && usageError.empty())
        usageError = Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "%1 takes no value"), arg);
    } else if (!value) {
      // Missing, also after an earlier error: nothing below may read it.
      if (i + 1 >= args.size()) {
        if (usageError.empty())
          usageError = Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "%1 needs %2"), arg, option->argument);
        continue;
      }
      // The next argument is the value whatever it looks like: in "--export --help" the file is
      // named "--help" and no help is asked for.
      value = args[++i];
    }
    // --add-rule's SLOT, after APP (given as --add-rule=APP or not).
    std::optional<std::string> second;
    // i already stands on APP if that was a separate argument, or on the option itself for
    // --add-rule=APP, so the next argument is SLOT in both forms.
    if (option->values == 2) {
      if (i + 1 < args.size()) {
        second = args[++i];
      } else {
        if (usageError.empty())
          usageError = Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "%1 needs %2"), arg, option->argument);
        // Skips the switch, so that AddRuleArguments can rely on both values being there.
        continue;
      }
    }

    switch (option->mode) {
      case CommandLine::Mode::kHelp: help = true; break;
      case CommandLine::Mode::kVersion: version = true; break;
      case CommandLine::Mode::kControl:
        // Compares table rows: repeating one option is allowed and its last value counts, so
        // "--slot 2 --slot 3" selects 3, while "--slot 2 --apply" is an error.
        if (control != nullptr && control != option && usageError.empty())
          usageError = Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "%1 and %2 cannot be combined"),
                          control->name, option->name);
        control = option;
        if (option->action == ControlAction::kSelectSlot) {
          // Reading value is fine here: an option with an argument gets this far only with a
          // value.
          const std::optional<uint32_t> slot = ParseNumber(*value);
          if (!slot && usageError.empty())
            usageError =
                Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "--slot needs a number from 1 to 5, not \"%1\""),
                   *value);
          line.slot = slot.value_or(0);
        } else if (option->action == ControlAction::kSetOnScreenFeedback) {
          // Exact lower-case words; "ON" is a usage error.
          if (*value == "on" || *value == "off") {
            line.onScreenFeedback = *value == "on";
          } else if (usageError.empty()) {
            usageError =
                Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "--osd needs on or off, not \"%1\""), *value);
          }
        } else if (option->action == ControlAction::kSetAutoSwitch) {
          if (*value == "on" || *value == "off") {
            line.autoSwitch = *value == "on";
          } else if (usageError.empty()) {
            usageError =
                Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "--auto-switch needs on or off, not \"%1\""),
                   *value);
          }
        } else if (option->action == ControlAction::kAddRule) {
          AddRuleArguments(*value, *second, line, usageError);
        } else if (option->action == ControlAction::kRemoveRule) {
          const std::optional<uint32_t> number = ParseNumber(*value);
          // Rules are numbered from 1, so 0 is refused at once. The length of the list is not
          // known here, so there is no upper check.
          if ((!number || *number == 0) && usageError.empty())
            usageError =
                Tr(QT_TRANSLATE_NOOP("velmora::CommandLine",
                                     "--remove-rule needs a rule's number (see --rules), not \"%1\""),
                   *value);
          line.ruleNumber = number.value_or(0);
        } else if (value) {
          // Meant for --export and --import. An option without an argument also lands here when
          // given as "--apply=x", but its usage error is already set by then.
          if (value->empty() && usageError.empty())
            usageError = Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "%1 needs a FILE"), arg);
          line.file = *value;
        }
        break;
      case CommandLine::Mode::kRunDriver:
        // --hidden, or --json, which only qualifies --status and --rules.
        if (option->name == "--hidden") {
          line.hidden = true;
        } else {
          line.json = true;
        }
        break;
      // No table row has this mode; the case completes the switch over the enum.
      case CommandLine::Mode::kUsageError: break;
    }
  }

  // Tested before the usage error, so "--bogus --help" prints the help. With both --help and
  // --version, the help wins.
  if (help) {
    line.mode = CommandLine::Mode::kHelp;
    return line;
  }
  if (version) {
    line.mode = CommandLine::Mode::kVersion;
    return line;
  }
  if (!usageError.empty()) return UsageError(std::move(usageError));
  // The combinations are checked after the loop because --json may stand before or after the
  // option it qualifies.
  if (line.json && (control == nullptr || (control->action != ControlAction::kStatus &&
                                           control->action != ControlAction::kListRules)))
    return UsageError(Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "--json goes with --status or --rules")));
  if (line.hidden && control != nullptr)
    return UsageError(Tr(QT_TRANSLATE_NOOP("velmora::CommandLine",
                                           "--hidden starts the driver; it goes with no other option")));
  // Without a control option the mode keeps its default, kRunDriver.
  if (control != nullptr) {
    line.mode = CommandLine::Mode::kControl;
    line.action = control->action;
  }
  return line;
}

std::string HelpText() {
  std::string text =
      Tr(QT_TRANSLATE_NOOP("velmora::CommandLine",
                           "Usage: velmora [OPTION]\n"
                           "The ZarvokRT-537 mouse driver. Without an option it starts the driver, or\n"
                           "shows the window of the driver already running.\n"
                           "\n"
                           "Options that control the running driver:\n"));
  // Width of the left column, with at least two blanks before the help. "  --slot N" has 10
  // characters and is padded to 20; "  --add-rule APP SLOT" has 21, so its help starts after 23.
  constexpr std::size_t kColumn = 20;
  for (const OptionSpec& option : kOptions) {
    // Relies on --hidden being the first row after the control options and --json.
    if (option.name == "--hidden")
      text += Tr(QT_TRANSLATE_NOOP("velmora::CommandLine", "\nOther options:\n"));
    std::string left = "  " + std::string(option.name);
    if (!option.argument.empty()) left += " " + std::string(option.argument);
    // Shown together with --status, since --json alone is a usage error.
    if (option.name == "--json") left = "  --status --json";
    left.resize(std::max(left.size() + 2, kColumn), ' ');
    text += left + Tr(option.help) + "\n";
  }
  text += Tr(QT_TRANSLATE_NOOP("velmora::CommandLine",
                               "\n"
                               "Exit status: 0 done; 1 the driver refused (its message is on standard\n"
                               "error); 2 a usage error, or no driver is running.\n"));
  return text;
}

namespace {

// Text for roff: a leading dot or quote would start a request, a backslash
// an escape, and a plain hyphen may be set as a dash.
std::string Roff(std::string_view text) {
  // One pass over the input, so the backslashes added here are not escaped again: "--slot" becomes
  // "\-\-slot".
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // "\&" prints nothing but moves the dot or quote off the start of the line. Only the start of
  // the text is checked, so the text should be a single line.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

// Each option becomes a .TP paragraph with its name in bold, the argument in italics and the help
// as a sentence below.
std::string ManPageOptions() {
  std::string page;
  for (const OptionSpec& option : kOptions) {
    page += ".TP\n.B " + Roff(option.name == "--json" ? "--status --json" : option.name);
    // The font escapes are added outside Roff, which would turn them into printed text.
    if (!option.argument.empty()) page += " \\fI" + Roff(option.argument) + "\\fR";
    // Taken without Tr, so the page stays English whatever translators are installed.
    std::string help = option.help;
    // The help texts begin in lower case for --help. front() needs a non-empty string, and toupper
    // needs a value in the range of unsigned char.
    if (!help.empty())
      help.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(help.front())));
    page += "\n" + Roff(help) + ".\n";
  }
  return page;
}

}  // namespace velmora
