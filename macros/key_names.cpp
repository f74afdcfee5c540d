/*
 * Turns the key codes, actions and waits of macro events into the lines of the event list. KeyName
 * works out letters, digits, number pad and function keys from the code itself and looks the
 * others up in a table indexed by code. EventLine puts a press or release mark before that name,
 * and FormatEventLines places the wait that precedes an event above the event's line.
 */
#include "macros/key_names.h"

#include <array>
#include <string_view>

namespace velmora {
namespace {

struct NamedKey {
  uint8_t code;
  std::string_view name;
};

constexpr NamedKey kNamedKeys[] = {
    {8, "BACK"},         {9, "TAB"},        {12, "CLEAR"},      {13, "RETURN"},    {16, "SHIFT"},
    {17, "CONTROL"},     {18, "MENU"},      {19, "PAUSE"},      {20, "CAPITAL"},   {21, "KANA"},
    {23, "JUNJA"},       {24, "FINAL"},     {25, "HANJA"},      {27, "ESCAPE"},    {28, "CONVERT"},
    {29, "NONCONVERT"},  {30, "ACCEPT"},    {31, "MODECHANGE"}, {32, "SPACE"},     {33, "PRIOR"},
    {34, "NEXT"},        {35, "END"},       {36, "HOME"},       {37, "LEFT"},      {38, "UP"},
    {39, "RIGHT"},       {40, "DOWN"},      {41, "SELECT"},     {42, "PRINT"},     {43, "EXECUTE"},
    {44, "SNAPSHOT"},    {45, "INSERT"},    {46, "DELETE"},     {47, "HELP"},      {91, "LWIN"},
    {92, "RWIN"},        {93, "APPS"},      {95, "SLEEP"},      {106, "MULTIPLY"}, {107, "ADD"},
    {108, "SEPARATOR"},  {109, "SUBTRACT"}, {110, "DECIMAL"},   {111, "DIVIDE"},   {144, "NUMLOCK"},
    {145, "SCROLL"},     {160, "LSHIFT"},   {161, "RSHIFT"},    {162, "LCONTROL"}, {163, "RCONTROL"},
    {164, "LMENU"},      {165, "RMENU"},    {186, ";:"},        {187, "+"},        {188, ","},
    {189, "-"},          {190, "."},        {191, "/?"},        {192, "`~"},       {219, "[{"},
    {220, "\\|"},        {221, "]}"},       {222, " ' "},       {240, "Left_Key"}, {241, "Right_Key"},
    {242, "Middle_Key"},
};

// The table above as a lookup by code, built once.
const std::array<std::string_view, 256>& NameTable() {
  // Built on the first call and reused after that. Codes missing from kNamedKeys keep an empty
  // view, which KeyName takes to mean that the key has no name.
  static const std::array<std::string_view, 256> table = [] {
    std::array<std::string_view, 256> t{};
    for (const NamedKey& k : kNamedKeys) t[k.code] = k.name;
    return t;
  }();
  return table;
}

constexpr std::string_view kPressMark = "[↓]";
constexpr std::string_view kReleaseMark = "[↑]";

}  // namespace

std::string KeyName(uint8_t key) {
  if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key));
  if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
  // Subtracting the offset leaves the key's number: 100 gives NUMPAD4, and in the next range 116
  // gives F5.
  if (key >= 96 && key <= 105) return "NUMPAD" + std::to_string(key - 96);
  if (key >= 112 && key <= 135) return "F" + std::to_string(key - 111);
  // The table has an entry for every uint8_t value, so the index needs no range check.
  const std::string_view name = NameTable()[key];
  return std::string(name.empty() ? kKeyNameNotRecordable : name);
}

std::string EventLine(const MacroEvent& event) {
  std::string line;
  if (event.action == kActionPress) line = kPressMark;
  if (event.action == kActionRelease) line = kReleaseMark;
  return line + KeyName(event.key);
}

std::string WaitLine(uint16_t waitMs) {
  return "    " + std::to_string(waitMs) + "ms";
}

std::vector<std::string> FormatEventLines(const MacroRecord& record, std::size_t k) {
  if (k >= kMacroEventSlots) return {};
  std::vector<std::string> lines;
  if (k >= 1) lines.push_back(WaitLine(record.delayAfter[k - 1]));
  lines.push_back(EventLine(record.events[k]));
  return lines;
}

}  // namespace velmora
