#include "terminal/terminal_keys.h"

#include <curses.h>
#include <term.h>

namespace orvan::terminal {

namespace {

struct Named {
  const char* name;  // a terminfo capability, or the bytes themselves
  NamedKey key;
};

// Terminfo's key capabilities; the keypad's corners, and the VT220 names of
// Home and End (Find, Select), count as those keys.
constexpr Named kCapabilities[] = {
    {"kcuu1", NamedKey::kUp},    {"kcud1", NamedKey::kDown},  {"kcub1", NamedKey::kLeft},
    {"kcuf1", NamedKey::kRight}, {"kpp", NamedKey::kPgUp},    {"knp", NamedKey::kPgDn},
    {"khome", NamedKey::kHome},  {"kend", NamedKey::kEnd},    {"kich1", NamedKey::kIns},
    {"kdch1", NamedKey::kDel},   {"kf1", NamedKey::kF1},      {"kf2", NamedKey::kF2},
    {"kf3", NamedKey::kF3},      {"kf4", NamedKey::kF4},      {"kf5", NamedKey::kF5},
    {"kf6", NamedKey::kF6},      {"kf7", NamedKey::kF7},      {"kf8", NamedKey::kF8},
    {"kf9", NamedKey::kF9},      {"kf10", NamedKey::kF10},    {"kcbt", NamedKey::kShiftTab},
    {"kent", NamedKey::kEnter},  {"ka1", NamedKey::kHome},    {"ka3", NamedKey::kPgUp},
    {"kc1", NamedKey::kEnd},     {"kc3", NamedKey::kPgDn},    {"kfnd", NamedKey::kHome},
    {"kslt", NamedKey::kEnd},
};

constexpr Named kCommonSequences[] = {
    {"\033[A", NamedKey::kUp},     {"\033[B", NamedKey::kDown},   {"\033[C", NamedKey::kRight},
    {"\033[D", NamedKey::kLeft},   {"\033OA", NamedKey::kUp},     {"\033OB", NamedKey::kDown},
    {"\033OC", NamedKey::kRight},  {"\033OD", NamedKey::kLeft},   {"\033[H", NamedKey::kHome},
    {"\033[F", NamedKey::kEnd},    {"\033OH", NamedKey::kHome},   {"\033OF", NamedKey::kEnd},
    {"\033[1~", NamedKey::kHome},  {"\033[4~", NamedKey::kEnd},   {"\033[7~", NamedKey::kHome},
    {"\033[8~", NamedKey::kEnd},   {"\033[2~", NamedKey::kIns},   {"\033[3~", NamedKey::kDel},
    {"\033[5~", NamedKey::kPgUp},  {"\033[6~", NamedKey::kPgDn},  {"\033OP", NamedKey::kF1},
    {"\033OQ", NamedKey::kF2},     {"\033OR", NamedKey::kF3},     {"\033OS", NamedKey::kF4},
    {"\033[11~", NamedKey::kF1},   {"\033[12~", NamedKey::kF2},   {"\033[13~", NamedKey::kF3},
    {"\033[14~", NamedKey::kF4},   {"\033[[A", NamedKey::kF1},    {"\033[[B", NamedKey::kF2},
    {"\033[[C", NamedKey::kF3},    {"\033[[D", NamedKey::kF4},    {"\033[[E", NamedKey::kF5},
    {"\033[15~", NamedKey::kF5},   {"\033[17~", NamedKey::kF6},   {"\033[18~", NamedKey::kF7},
    {"\033[19~", NamedKey::kF8},   {"\033[20~", NamedKey::kF9},   {"\033[21~", NamedKey::kF10},
    {"\033[Z", NamedKey::kShiftTab}, {"\033OM", NamedKey::kEnter},
};

}  // namespace

std::vector<KeySequence> KeySequences() {
  std::vector<KeySequence> out;
  for (const Named& c : kCapabilities) {
    const char* s = tigetstr(c.name);
    // Single bytes (Backspace as DEL or Ctrl-H) are typed characters.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1) || s[0] != '\033' || s[1] == '\0') continue;
    out.emplace_back(s, c.key);
  }
  for (const Named& c : kCommonSequences) out.emplace_back(c.name, c.key);
  return out;
}

}  // namespace orvan::terminal
