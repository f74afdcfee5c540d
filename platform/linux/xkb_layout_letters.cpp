/*
 * Finds which letter each key types under a named XKB layout, without needing a display server. A
 * desktop's layout string goes through ParseXkbLayoutName, or a human-readable description through
 * XkbLayoutOfDescription; the resulting name is compiled by CompileXkbLayout into a keymap, from
 * which KeyLettersOfKeymap takes the letters. The functions keep no state between calls, and the
 * library objects they create are released when they return.
 */
#include "platform/linux/xkb_layout_letters.h"

#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbregistry.h>

#include <memory>

#include "platform/linux/evdev_key_table.h"
#include "platform/linux/layout_key_map.h"

namespace velmora {
namespace {

constexpr char kRules[] = "evdev";
constexpr char kModel[] = "pc105";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct ContextFree {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct RegistryFree {
  void operator()(rxkb_context* context) const { rxkb_context_unref(context); }
};

}  // namespace

// Accepts "us+dvorak", "de(nodeadkeys)" and a bare "fr", which has an empty variant. Nothing is
// checked against the installed layouts; an unknown name fails only when it is compiled.
XkbLayoutName ParseXkbLayoutName(std::string_view text) {
  text = Trimmed(text);
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    return {std::string(Trimmed(text.substr(0, plus))), std::string(Trimmed(text.substr(plus + 1)))};
  }
  // Finding a parenthesis proves the text is not empty, so back() is valid. In "de(nodeadkeys)",
  // 14 characters with the parenthesis at 2, the variant starts at 3 and is 14 - 2 - 2 = 10 long.
  if (const std::size_t open = text.find('('); open != std::string_view::npos && text.back() == ')') {
    return {std::string(Trimmed(text.substr(0, open))),
            std::string(Trimmed(text.substr(open + 1, text.size() - open - 2)))};
  }
  return {std::string(text), {}};
}

// Yields one spelling whichever form was parsed: "us+dvorak" comes out as "us(dvorak)".
std::string ToString(const XkbLayoutName& name) {
  return name.variant.empty() ? name.layout : name.layout + "(" + name.variant + ")";
}

KeyLetters KeyLettersOfKeymap(xkb_keymap* keymap, uint32_t layoutIndex) {
  KeyLetters letters{};
  for (unsigned code = 1; code < letters.size(); ++code) {
    const xkb_keycode_t keycode = code + kXkbKeycodeOffset;
    // Keycodes rise with the loop, so once past the keymap's last one no later key can exist; the
    // remaining letters keep their zero value.
    if (keycode > xkb_keymap_max_keycode(keymap)) break;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    if (layouts == 0) continue;
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 is the unshifted symbol. A key that gives no keysym or several at once types no
    // single letter and is left at zero.
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layoutIndex % layouts, 0, &symbols) == 1) {
      letters[code] = LetterOfKeysym(symbols[0]);
    }
  }
  return letters;
}

std::optional<KeyboardLayout> CompileXkbLayout(const XkbLayoutName& name) {
  if (name.layout.empty()) return std::nullopt;
  // The session's XKB_DEFAULT_* variables must not stand in for what the
  // desktop said.
  std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) return std::nullopt;
  xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
  // Holds pointers into `name`, so it is valid only while that object lives, which covers the
  // compile call below.
  const xkb_rule_names names{kRules, kModel, name.layout.c_str(), name.variant.c_str(), ""};
  std::unique_ptr<xkb_keymap, KeymapFree> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return std::nullopt;
  return KeyboardLayout{ToString(name), KeyLettersOfKeymap(keymap.get(), 0)};
}

// Walks the registry's layouts and takes the first whose description matches exactly, including
// case; only spaces and tabs around the input are forgiven.
std::optional<XkbLayoutName> XkbLayoutOfDescription(std::string_view description) {
  std::unique_ptr<rxkb_context, RegistryFree> registry(rxkb_context_new(RXKB_CONTEXT_NO_FLAGS));
  if (!registry || !rxkb_context_parse_default_ruleset(registry.get())) return std::nullopt;
  description = Trimmed(description);
  for (rxkb_layout* layout = rxkb_layout_first(registry.get()); layout != nullptr;
       layout = rxkb_layout_next(layout)) {
    const char* text = rxkb_layout_get_description(layout);
    if (text == nullptr || description != text) continue;
    const char* variant = rxkb_layout_get_variant(layout);
    // The registry owns these strings, so they are copied into the result before it is released on
    // return. A layout without a variant reports null, which must not reach a std::string.
    return XkbLayoutName{rxkb_layout_get_name(layout), variant != nullptr ? variant : ""};
  }
  return std::nullopt;
}

}  // namespace velmora
