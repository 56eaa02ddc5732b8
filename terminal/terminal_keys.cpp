#include "terminal/terminal_keys.h"

#include <curses.h>

#include <utility>

namespace orvan::terminal {

namespace {

// The key code ncurses gives ESC [ Z when terminfo names it otherwise
// (the Linux console reports it as a code of its own).
int g_back_tab_code = KEY_BTAB;

struct Sequence {
  const char* bytes;
  int code;
};

// Sequences of xterm, the VT220 family and the Linux console.
constexpr Sequence kCommonSequences[] = {
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},     {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},     {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},    {"\033[F", KEY_END},      {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},     {"\033[7~", KEY_HOME},   {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},      {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},     {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},   {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},    {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)},   {"\033[15~", KEY_F(5)},   {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},   {"\033[21~", KEY_F(10)}, {"\033[Z", KEY_BTAB},
    {"\033OM", KEY_ENTER},
};

constexpr std::pair<int, NamedKey> kCodes[] = {
    {KEY_UP, NamedKey::kUp},         {KEY_DOWN, NamedKey::kDown},   {KEY_LEFT, NamedKey::kLeft},
    {KEY_RIGHT, NamedKey::kRight},   {KEY_PPAGE, NamedKey::kPgUp},  {KEY_NPAGE, NamedKey::kPgDn},
    {KEY_HOME, NamedKey::kHome},     {KEY_END, NamedKey::kEnd},     {KEY_IC, NamedKey::kIns},
    {KEY_DC, NamedKey::kDel},        {KEY_BTAB, NamedKey::kShiftTab}, {KEY_ENTER, NamedKey::kEnter},
    {KEY_BACKSPACE, NamedKey::kBackspace}, {KEY_SUSPEND, NamedKey::kSuspend},
    // The keypad's corners, and the VT220 names of Home and End.
    {KEY_A1, NamedKey::kHome},       {KEY_A3, NamedKey::kPgUp},     {KEY_C1, NamedKey::kEnd},
    {KEY_C3, NamedKey::kPgDn},       {KEY_FIND, NamedKey::kHome},   {KEY_SELECT, NamedKey::kEnd},
};

}  // namespace

void DefineMissingKeys() {
  for (const Sequence& s : kCommonSequences)
    if (key_defined(s.bytes) == 0) define_key(s.bytes, s.code);
  const int back_tab = key_defined("\033[Z");
  if (back_tab > 0) g_back_tab_code = back_tab;
}

NamedKey NamedKeyFor(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10))
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (code - KEY_F(1)));
  if (code == g_back_tab_code) return NamedKey::kShiftTab;
  for (const auto& [c, k] : kCodes)
    if (c == code) return k;
  return NamedKey::kOther;
}

}  // namespace orvan::terminal
