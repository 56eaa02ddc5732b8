#include "terminal/terminal_keys.h"

#include <curses.h>
#include <term.h>

namespace orvan::terminal {

namespace {

struct Named {
  const char* name;  // the bytes of the sequence
  NamedKey key;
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
  // Terminfo's key capabilities (term.h names them, without a look-up by
  // name); the keypad's corners, and the VT220 names of Home and End (Find,
  // Select), count as those keys.
  const Named capabilities[] = {
      {key_up, NamedKey::kUp},      {key_down, NamedKey::kDown},  {key_left, NamedKey::kLeft},
      {key_right, NamedKey::kRight}, {key_ppage, NamedKey::kPgUp}, {key_npage, NamedKey::kPgDn},
      {key_home, NamedKey::kHome},  {key_end, NamedKey::kEnd},    {key_ic, NamedKey::kIns},
      {key_dc, NamedKey::kDel},     {key_f1, NamedKey::kF1},      {key_f2, NamedKey::kF2},
      {key_f3, NamedKey::kF3},      {key_f4, NamedKey::kF4},      {key_f5, NamedKey::kF5},
      {key_f6, NamedKey::kF6},      {key_f7, NamedKey::kF7},      {key_f8, NamedKey::kF8},
      {key_f9, NamedKey::kF9},      {key_f10, NamedKey::kF10},    {key_btab, NamedKey::kShiftTab},
      {key_enter, NamedKey::kEnter}, {key_a1, NamedKey::kHome},   {key_a3, NamedKey::kPgUp},
      {key_c1, NamedKey::kEnd},     {key_c3, NamedKey::kPgDn},    {key_find, NamedKey::kHome},
      {key_select, NamedKey::kEnd},
  };
  std::vector<KeySequence> out;
  for (const Named& c : capabilities) {
    const char* s = c.name;
    // Single bytes (Backspace as DEL or Ctrl-H) are typed characters.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1) || s[0] != '\033' || s[1] == '\0') continue;
    out.emplace_back(s, c.key);
  }
  for (const Named& c : kCommonSequences) out.emplace_back(c.name, c.key);
  return out;
}

}  // namespace orvan::terminal
