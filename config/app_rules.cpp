/*
 * Turns the text of a rules file into an AppRuleSet and back, and finds the slot for the
 * application in front. ParseAppRules and SerializeAppRules share one line format, and
 * AppRuleProblem refuses rules that format cannot carry. AppRules keeps the set in effect behind
 * mutex_: Load fills it from disk, Set checks and stores a new one before it takes effect, and
 * Snapshot hands out a copy. MatchAppRules works on the set it is given and takes no lock. Load
 * has to run before Set, because it decides whether the file may be replaced.
 */
#include "config/app_rules.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "config/unread_file.h"
#include "platform/chosen_file.h"
#include "platform/log.h"

namespace velmora {
namespace {

// Hundreds of rules fit easily; anything larger is no rules file of ours.
constexpr std::uint64_t kMaxRulesBytes = 256 * 1024;
// The range is also spelled out as 1..5 in the error messages and in the comment SerializeAppRules
// writes, so a change here needs those texts changed too.
constexpr int32_t kFirstSlot = 1;
constexpr int32_t kLastSlot = 5;
constexpr char kAutoSwitchWord[] = "auto-switch";

// Window titles and application ids are UTF-8; folding ASCII only leaves
// other scripts compared exactly, which never matches a wrong window.
char FoldAscii(char c) {
  // For example 'Q' is 81, so 81 - 65 + 97 gives 113, 'q'.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first because std::equal reads as many characters from b as a has; a
// shorter b would be read past its end.
bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// An empty needle is found in any title that is not empty, which is one reason why both the parser
// and AppRuleProblem refuse a rule without text.
bool ContainsFolded(std::string_view haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                     [](char x, char y) { return FoldAscii(x) == FoldAscii(y); }) != haystack.end();
}

// Returns a view into the caller's characters, which must outlive it. '\r' counts as a blank so
// that lines ending in CR LF read like the others.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The next blank-separated word of rest, taken off its front.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  // From "on 2 app steam" this takes "on" and leaves " 2 app steam"; the next call trims the
  // blank. With nothing left the word is empty, which the number, on/off and kind parsers all turn
  // down.
  const std::size_t end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return word;
}

std::optional<int> ParseNumber(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be the number: "3x" stops at the x and is refused, as are an empty word
  // and a value too large for int.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseOnOff(std::string_view word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

bool MatchesExecutable(std::string_view text, const std::string& path) {
  // An unknown path matches no rule, whatever the text.
  if (path.empty()) return false;
  if (text.find('/') != std::string_view::npos) return path == text;
  const std::size_t slash = path.rfind('/');
  // The part after the last slash is compared, so "supertux2" matches /usr/games/supertux2. A path
  // without a slash is compared whole.
  return std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1) == text;
}

}  // namespace

std::string_view AppRuleKindName(AppRule::Kind kind) {
  switch (kind) {
    case AppRule::Kind::kApp: return "app";
    case AppRule::Kind::kExe: return "exe";
    case AppRule::Kind::kTitle: return "title";
  }
  return "app";
}

std::optional<AppRule::Kind> ParseAppRuleKind(std::string_view name) {
  // Comparing with AppRuleKindName keeps reading and writing on the same words. A new kind has to
  // be added to this list as well as to that switch.
  for (const AppRule::Kind kind : {AppRule::Kind::kApp, AppRule::Kind::kExe, AppRule::Kind::kTitle}) {
    if (name == AppRuleKindName(kind)) return kind;
  }
  return std::nullopt;
}

// Each check guards the way back through ParseAppRules: a line break would split the rule into two
// lines, and blanks at the ends would be trimmed away.
std::string AppRuleProblem(const AppRule& rule) {
  if (rule.slot < kFirstSlot || rule.slot > kLastSlot) {
    return "slot " + std::to_string(rule.slot) + " is not one of 1..5";
  }
  if (Trim(rule.text).empty()) return "the rule has no text to match";
  if (rule.text.find_first_of("\r\n") != std::string::npos) return "the rule's text holds a line break";
  if (Trim(rule.text).size() != rule.text.size()) return "the rule's text starts or ends with a blank";
  return {};
}

std::optional<int32_t> MatchAppRules(const AppRuleSet& set, const FocusedApplication& app,
                                     const ExecutableOf& executableOf) {
  if (!set.autoSwitch) return std::nullopt;
  std::optional<std::string> executable;  // read once, and only when an exe rule asks
  for (const AppRule& rule : set.rules) {
    if (!rule.enabled) continue;
    bool matches = false;
    switch (rule.kind) {
      case AppRule::Kind::kApp:
        // Either name is enough, and both must equal the text whole, unlike a title, which only
        // has to contain it.
        matches = EqualFolded(app.appId, rule.text) || EqualFolded(app.instanceName, rule.text);
        break;
      case AppRule::Kind::kTitle: matches = ContainsFolded(app.title, rule.text); break;
      case AppRule::Kind::kExe:
        // An empty answer is kept too, so a process whose path cannot be told is looked up once
        // and not again for each further exe rule.
        if (!executable) executable = (app.pid != 0 && executableOf) ? executableOf(app.pid) : std::string();
        matches = MatchesExecutable(rule.text, *executable);
        break;
    }
    if (matches) return rule.slot;
  }
  return std::nullopt;
}

// The first line that is neither blank nor a comment must be the magic word with its version.
// After it, auto-switch lines and rules may come in any order, and the last auto-switch counts.
AppRulesParse ParseAppRules(std::string_view text) {
  AppRulesParse result;
  bool versionSeen = false;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', pos);
    const std::string_view line = Trim(text.substr(pos, end == std::string_view::npos ? end : end - pos));
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // One bad line discards the rules read before it, so a caller never gets half a file. The line
    // number includes blank and comment lines, as an editor counts them.
    const auto fail = [&](const std::string& why) {
      result.set = {};
      result.error = "line " + std::to_string(lineNumber) + ": " + why;
      return result;
    };
    // Only a '#' at the start of the trimmed line makes a comment; further on it belongs to the
    // rule's text.
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    const std::string_view first = NextWord(rest);
    if (!versionSeen) {
      if (first != kAppRulesMagic) return fail(std::string("expected \"") + kAppRulesMagic + " 1\"");
      const std::optional<int> version = ParseNumber(NextWord(rest));
      if (!version || *version < 1 || !Trim(rest).empty()) return fail("the version is not a number");
      if (*version > kAppRulesVersion) {
        return fail("written by a newer driver (version " + std::to_string(*version) + ", this one reads " +
                    std::to_string(kAppRulesVersion) + ")");
      }
      versionSeen = true;
      continue;
    }
    if (first == kAutoSwitchWord) {
      const std::optional<bool> on = ParseOnOff(NextWord(rest));
      if (!on || !Trim(rest).empty()) return fail("auto-switch is neither on nor off");
      result.set.autoSwitch = *on;
      continue;
    }
    AppRule rule;
    const std::optional<bool> on = ParseOnOff(first);
    if (!on) return fail("a rule starts with on or off, not \"" + std::string(first) + "\"");
    rule.enabled = *on;
    const std::string_view slotWord = NextWord(rest);
    const std::optional<int> slot = ParseNumber(slotWord);
    if (!slot || *slot < kFirstSlot || *slot > kLastSlot) {
      return fail("slot \"" + std::string(slotWord) + "\" is not one of 1..5");
    }
    rule.slot = *slot;
    const std::string_view kindWord = NextWord(rest);
    const std::optional<AppRule::Kind> kind = ParseAppRuleKind(kindWord);
    if (!kind) return fail("\"" + std::string(kindWord) + "\" is none of app, exe, title");
    rule.kind = *kind;
    // Everything after the kind is the text, inner blanks included: "on 3 title Half Life" yields
    // "Half Life".
    rule.text = std::string(Trim(rest));
    if (rule.text.empty()) return fail("the rule has no text to match");
    result.set.rules.push_back(std::move(rule));
  }
  // A file with nothing but blanks and comments (made by touch) holds no rules.
  return result;
}

// The result parses back to an equal set only if every rule passes AppRuleProblem, which Set
// checks first. Rules keep their order, since the first match wins.
std::string SerializeAppRules(const AppRuleSet& set) {
  std::string out =
      "# Velmora's application slots: the first rule that is on and matches the\n"
      "# window in front chooses the slot. A rule: on|off, slot 1..5, app|exe|title, text.\n";
  out += std::string(kAppRulesMagic) + " " + std::to_string(kAppRulesVersion) + "\n";
  out += std::string(kAutoSwitchWord) + (set.autoSwitch ? " on\n" : " off\n");
  for (const AppRule& rule : set.rules) {
    out += (rule.enabled ? "on " : "off ") + std::to_string(rule.slot) + " " +
           std::string(AppRuleKindName(rule.kind)) + " " + rule.text + "\n";
  }
  return out;
}

// Touches no file: until Load runs, the set is empty with switching on.
AppRules::AppRules(std::filesystem::path file, FileReplacer& files) : file_(std::move(file)), files_(files) {}

void AppRules::Load() {
  // Recovery comes before the read, so that the read finds the file as recovery leaves it.
  files_.RecoverInterruptedSave(file_);
  const ChosenFileRead read = ReadChosenFile(file_, kMaxRulesBytes);
  AppRuleSet loaded;
  std::string problem;
  if (read.outcome == ChosenFileRead::Outcome::kRead) {
    AppRulesParse parsed = ParseAppRules(read.bytes);
    if (parsed.error.empty()) {
      loaded = std::move(parsed.set);
    } else {
      problem = file_.string() + ": " + parsed.error +
                "; application slots run with no rules and the file is left as it is";
    }
  } else if (read.outcome != ChosenFileRead::Outcome::kMissing) {
    problem = file_.string() + ": cannot read the application slots (" + WhyNotRead(read) +
              "); they run with no rules and the file is left as it is";
  }
  if (!problem.empty()) LogWarning(LogCategory::Config, problem);
  // File reading and parsing are done before the lock is taken, so readers wait only for the swap.
  // After a problem, loaded is still the default set.
  const std::lock_guard lock(mutex_);
  set_ = std::move(loaded);
  unreadable_ = !problem.empty();
  problem_ = std::move(problem);
}

std::string AppRules::problem() const {
  const std::lock_guard lock(mutex_);
  return problem_;
}

AppRuleSet AppRules::Snapshot() const {
  const std::lock_guard lock(mutex_);
  return set_;
}

SaveResult AppRules::Set(AppRuleSet set) {
  for (std::size_t i = 0; i < set.rules.size(); ++i) {
    if (const std::string problem = AppRuleProblem(set.rules[i]); !problem.empty()) {
      return SaveResult::Failure("rule " + std::to_string(i + 1) + ": " + problem);
    }
  }
  // Held across the file write as well, so that the file and set_ change in step; Snapshot waits
  // meanwhile.
  const std::lock_guard lock(mutex_);
  if (unreadable_) {
    SaveResult refused = RefuseReplacingUnreadFile(file_);
    LogWarning(LogCategory::Config, refused.error());
    return refused;
  }
  // After a missing file, storing the default set therefore creates no file.
  if (set == set_) return {};
  SaveResult saved = files_.Replace(file_, SerializeAppRules(set));
  if (!saved) {
    LogWarning(LogCategory::Config, saved.error());
    return saved;
  }
  // Reached only once the file is replaced; a failed save leaves the old rules in effect.
  set_ = std::move(set);
  return saved;
}

}  // namespace velmora
