// Application slots: rules that choose a slot by the application in front.
// The rules live in a file of their own beside config.ini (config.ini stays
// exchangeable with the Windows program), a plain text file with a version:
//
//   # comments and blank lines are kept out of the rules
//   velmora-app-slots 1
//   auto-switch on
//   on 2 app steam
//   off 4 exe /usr/games/supertux2
//   on 3 title Counter-Strike
//
// A rule line is: on|off, the slot 1..5, what it matches (app: the
// application id, X11 WM_CLASS class or instance; exe: the executable's
// name, or its full path when the text holds a '/'; title: a text contained
// in the window's title), then the text itself up to the end of the line.
// app and title compare without regard to case; exe compares exactly, as
// file names do. The first rule that is on and matches wins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replacer.h"
#include "platform/focus_source.h"

namespace velmora {

inline constexpr int kAppRulesVersion = 1;
inline constexpr char kAppRulesMagic[] = "velmora-app-slots";

struct AppRule {
  enum class Kind : uint8_t { kApp, kExe, kTitle };
  Kind kind = Kind::kApp;
  std::string text;
  int32_t slot = 1;
  bool enabled = true;

  bool operator==(const AppRule&) const = default;
};

struct AppRuleSet {
  bool autoSwitch = true;
  std::vector<AppRule> rules;

  bool operator==(const AppRuleSet&) const = default;
};

// "app", "exe", "title", and back; nullopt for any other word.
std::string_view AppRuleKindName(AppRule::Kind kind);
std::optional<AppRule::Kind> ParseAppRuleKind(std::string_view name);

// Why a rule cannot be stored (an empty text, a line break in it, a slot
// outside 1..5); empty when it can.
std::string AppRuleProblem(const AppRule& rule);

// The executable of a process as a full path, "" when it cannot be told (the
// process ended, belongs to another user, or pid is 0). Supplied by the
// platform (platform/process_executable.h); called only when an exe rule
// needs it.
using ExecutableOf = std::function<std::string(uint32_t pid)>;

// The slot of the first rule that is on and matches app; nullopt when none
// does (and always when the feature is off).
std::optional<int32_t> MatchAppRules(const AppRuleSet& set, const FocusedApplication& app,
                                     const ExecutableOf& executableOf);

struct AppRulesParse {
  AppRuleSet set;
  // Empty when the text was read whole; else "line N: why".
  std::string error;
};
AppRulesParse ParseAppRules(std::string_view text);
std::string SerializeAppRules(const AppRuleSet& set);

// The rules of the driver, owned here. Any thread reads; Load and Set run on
// the window thread (or a test's).
class AppRules {
 public:
  // file: AppPaths::appSlotsFile. files outlives this object.
  AppRules(std::filesystem::path file, FileReplacer& files);

  // Reads the file. Missing: no rules, the feature on. Damaged, unreadable
  // or written by a newer driver: one warning naming the file and the line,
  // no rules, and the file is never replaced by this run (its contents would
  // be lost).
  void Load();

  AppRuleSet Snapshot() const;

  // Replaces the rules and stores them durably. A rule AppRuleProblem
  // objects to is refused (nothing changes, the result says why). After a
  // file that could not be read, refused too. A set equal to the one in
  // effect writes nothing.
  SaveResult Set(AppRuleSet set);

  const std::filesystem::path& file() const { return file_; }
  // Why the file could not be read at Load ("" when it was, or is missing):
  // the same words as the log's warning.
  std::string problem() const;

 private:
  const std::filesystem::path file_;
  FileReplacer& files_;
  mutable std::mutex mutex_;
  AppRuleSet set_;
  bool unreadable_ = false;
  std::string problem_;
};

}  // namespace velmora
