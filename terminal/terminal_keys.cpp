/*
 * Builds the table that turns incoming byte sequences into named keys. The strings of the
 * terminal's own terminfo entry go in first, and a fixed list of common sequences follows whatever
 * the entry held. Nothing is removed as a duplicate, so the same bytes can stand in the result
 * twice, even with different keys where the entry and the list disagree; the entry's own then
 * stands earlier.
 */
#include "terminal/terminal_keys.h"

namespace orvan {

namespace {

struct Named {
  const char* name;  // the bytes of the sequence
  NamedKey key;
};

// Several sequences lead to one key because terminals differ, and because one terminal can switch:
// ESC [ A is Up in normal cursor mode, ESC O A in application mode. Home alone has four: ESC [ H,
// ESC O H, ESC [ 1 ~ and ESC [ 7 ~.
constexpr Named kCommonSequences[] = {
    {"\033[A", NamedKey::kUp},       {"\033[B", NamedKey::kDown},  {"\033[C", NamedKey::kRight},
    {"\033[D", NamedKey::kLeft},     {"\033OA", NamedKey::kUp},    {"\033OB", NamedKey::kDown},
    {"\033OC", NamedKey::kRight},    {"\033OD", NamedKey::kLeft},  {"\033[H", NamedKey::kHome},
    {"\033[F", NamedKey::kEnd},      {"\033OH", NamedKey::kHome},  {"\033OF", NamedKey::kEnd},
    {"\033[1~", NamedKey::kHome},    {"\033[4~", NamedKey::kEnd},  {"\033[7~", NamedKey::kHome},
    {"\033[8~", NamedKey::kEnd},     {"\033[2~", NamedKey::kIns},  {"\033[3~", NamedKey::kDel},
    {"\033[5~", NamedKey::kPgUp},    {"\033[6~", NamedKey::kPgDn}, {"\033OP", NamedKey::kF1},
    {"\033OQ", NamedKey::kF2},       {"\033OR", NamedKey::kF3},    {"\033OS", NamedKey::kF4},
    {"\033[11~", NamedKey::kF1},     {"\033[12~", NamedKey::kF2},  {"\033[13~", NamedKey::kF3},
    {"\033[14~", NamedKey::kF4},     {"\033[[A", NamedKey::kF1},   {"\033[[B", NamedKey::kF2},
    {"\033[[C", NamedKey::kF3},      {"\033[[D", NamedKey::kF4},   {"\033[[E", NamedKey::kF5},
    {"\033[15~", NamedKey::kF5},     {"\033[17~", NamedKey::kF6},  {"\033[18~", NamedKey::kF7},
    {"\033[19~", NamedKey::kF8},     {"\033[20~", NamedKey::kF9},  {"\033[21~", NamedKey::kF10},
    {"\033[Z", NamedKey::kShiftTab}, {"\033OM", NamedKey::kEnter},
};

}  // namespace

std::vector<KeySequence> KeySequences(const TerminalDescription& d) {
  // Terminfo's key capabilities; the keypad's corners, and the VT220 names
  // of Home and End (Find, Select), count as those keys.
  using S = StringCap;
  const std::pair<StringCap, NamedKey> capabilities[] = {
      {S::kKeyUp, NamedKey::kUp},       {S::kKeyDown, NamedKey::kDown},  {S::kKeyLeft, NamedKey::kLeft},
      {S::kKeyRight, NamedKey::kRight}, {S::kKeyPpage, NamedKey::kPgUp}, {S::kKeyNpage, NamedKey::kPgDn},
      {S::kKeyHome, NamedKey::kHome},   {S::kKeyEnd, NamedKey::kEnd},    {S::kKeyIc, NamedKey::kIns},
      {S::kKeyDc, NamedKey::kDel},      {S::kKeyF1, NamedKey::kF1},      {S::kKeyF2, NamedKey::kF2},
      {S::kKeyF3, NamedKey::kF3},       {S::kKeyF4, NamedKey::kF4},      {S::kKeyF5, NamedKey::kF5},
      {S::kKeyF6, NamedKey::kF6},       {S::kKeyF7, NamedKey::kF7},      {S::kKeyF8, NamedKey::kF8},
      {S::kKeyF9, NamedKey::kF9},       {S::kKeyF10, NamedKey::kF10},    {S::kKeyBtab, NamedKey::kShiftTab},
      {S::kKeyEnter, NamedKey::kEnter}, {S::kKeyA1, NamedKey::kHome},    {S::kKeyA3, NamedKey::kPgUp},
      {S::kKeyC1, NamedKey::kEnd},      {S::kKeyC3, NamedKey::kPgDn},    {S::kKeyFind, NamedKey::kHome},
      {S::kKeySelect, NamedKey::kEnd},
  };
  std::vector<KeySequence> out;
  for (const auto& [cap, key] : capabilities) {
    // The tests below run left to right: s[1] is read only once s[0] has proved to be ESC, so an
    // empty string is not read past its end.
    const char* s = d.String(cap);
    // Single bytes (Backspace as DEL or Ctrl-H) are typed characters.
    if (s == nullptr || s[0] != '\033' || s[1] == '\0') continue;
    out.emplace_back(s, key);
  }
  // Added without a look at what is there: an entry that names ESC O A for Up still gets ESC [ A
  // as Up too.
  for (const Named& c : kCommonSequences) out.emplace_back(c.name, c.key);
  return out;
}

}  // namespace orvan
