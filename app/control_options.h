// The command line of velmora: what to do (start the driver, print the help
// or the version, or control the driver already running) and the option's
// argument. No input or output, so that it is tested from plain strings;
// the help and the usage errors are in the language of the translators
// installed (English without any).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The requests the client sends to a running driver.
enum class ControlAction {
  kSelectSlot,
  kNextSlot,
  kApply,
  kExport,
  kImport,
  kFactoryReset,
  kSetOnScreenFeedback,
  kSetAutoSwitch,
  kListRules,
  kAddRule,
  kRemoveRule,
  kShow,
  kQuit,
  kStatus
};

struct CommandLine {
  enum class Mode {
    kRunDriver,   // no option of ours: the driver starts (or shows the running one)
    kHelp,        // --help: print HelpText(), exit 0
    kVersion,     // --version: print the version, exit 0
    kControl,     // one control option: the client talks to the running driver
    kUsageError,  // error says why; exit 2
  };
  Mode mode = Mode::kRunDriver;
  ControlAction action = ControlAction::kStatus;
  // --slot's number as given (the driver checks the range and answers).
  uint32_t slot = 0;
  // --export's and --import's file, as given (the client makes it absolute).
  std::string file;
  // --osd on|off: whether the running driver shows its on-screen notices.
  bool onScreenFeedback = false;
  // --auto-switch on|off: whether the slot follows the application in front.
  bool autoSwitch = false;
  // --add-rule APP SLOT: how the rule matches ("app", "exe", "title": APP's
  // prefix "exe:" or "title:", else the application id) and the text; the
  // slot is in slot.
  std::string ruleKind;
  std::string ruleText;
  // --remove-rule N: the rule's number as --rules lists them (from 1).
  uint32_t ruleNumber = 0;
  // --status --json, --rules --json.
  bool json = false;
  // --hidden (starting the driver only): into the tray without showing the
  // window; without the mouse, end quietly; a driver running already is left
  // as it is.
  bool hidden = false;
  std::string error;
};

// args: the program's arguments after its name. Arguments that do not start
// with "--" are left to the toolkit (its own options such as -platform) and
// ignored here; an unknown "--" option is a usage error. --help and
// --version win over everything else; at most one control option is given.
CommandLine ParseCommandLine(std::span<const std::string> args);

// The whole --help text, ending in a newline.
std::string HelpText();

// The manual page's option list, in English roff (one .TP paragraph per
// option, in the order of --help): the page is made from the same table as
// --help at build time, so the two cannot drift apart.
std::string ManPageOptions();

}  // namespace velmora
