#include "ui/field_editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

namespace {

// Cursor shapes: a low underline in insert mode, a full block in overwrite.
void SetModeCursor(Screen& s, int16_t insert_mode) {
  if (insert_mode != 0) {
    s.SetCursorShape(6, 7);
  } else {
    s.SetCursorShape(0, 7);
  }
}

// The state of one edit.
struct EditState {
  EditState(Console& c, int16_t& insert_mode, std::string_view initial, int max_length, int16_t tab_continue,
            std::string_view picture, LeaveRule leave)
      : con(c),
        InsertMode(insert_mode),
        InitialText(initial),
        MaxLength(max_length),
        TabContinue(tab_continue),
        Picture(picture),
        Leave(leave) {}

  Console& con;
  int16_t& InsertMode;
  std::string_view InitialText;
  int MaxLength;
  int16_t TabContinue;
  std::string_view Picture;
  LeaveRule Leave;

  int FieldRow = 1;
  int FieldCol = 1;
  std::string WorkText;
  int CursorPos = 0;
  bool FirstKey = true;
  EditEnd end = EditEnd::kEnter;

  Screen& screen() { return con.screen(); }
  int TextLength() const { return static_cast<int>(WorkText.size()); }
  size_t Pos() const { return static_cast<size_t>(CursorPos); }
};

// An action on the translated key code; true when the key ends the edit.
using Action = bool (*)(EditState&, uint8_t code);

bool Refuse(EditState& e, uint8_t) {
  Beep(e.con);
  return false;
}

bool Nothing(EditState&, uint8_t) { return false; }

// Enter or TAB leaves the field with what its rule keeps; a text the rule
// refuses keeps the edit open. A kept text other than the typed one wipes
// the typed one first.
bool Leave(EditState& e, uint8_t code, EditEnd end) {
  if (e.Leave != nullptr) {
    std::optional<std::string> kept = e.Leave(e.WorkText);
    if (!kept) return Refuse(e, code);
    if (*kept != e.WorkText) {
      Screen& s = e.screen();
      s.Locate(e.FieldRow, e.FieldCol);
      s.Print(std::string(static_cast<size_t>(e.TextLength()), ' '));
      e.WorkText = std::move(*kept);
    }
  }
  e.end = end;
  return true;
}

bool Enter(EditState& e, uint8_t code) { return Leave(e, code, EditEnd::kEnter); }

bool Tab(EditState& e, uint8_t code) {
  if (e.TabContinue == 0) return Refuse(e, code);
  return Leave(e, code, EditEnd::kTab);
}

bool Escape(EditState& e, uint8_t) {
  e.end = EditEnd::kEscape;
  const int old_length = e.TextLength();
  e.WorkText = std::string(e.InitialText);
  Screen& s = e.screen();
  s.Locate(e.FieldRow, e.FieldCol);
  s.ShowCursor(false);
  s.Print(std::string(static_cast<size_t>(old_length), ' '), true);
  return true;
}

bool Left(EditState& e, uint8_t code) {
  if (e.CursorPos == 0) return Refuse(e, code);
  --e.CursorPos;
  return false;
}

bool Right(EditState& e, uint8_t code) {
  if (e.CursorPos >= e.TextLength()) return Refuse(e, code);
  ++e.CursorPos;
  return false;
}

bool Delete(EditState& e, uint8_t code) {
  if (e.CursorPos >= e.TextLength()) return Refuse(e, code);
  e.WorkText.erase(e.Pos(), 1);
  return false;
}

// Backspace at the start of the text is ignored without a sound.
bool Backspace(EditState& e, uint8_t) {
  if (e.CursorPos > 0) {
    e.WorkText.erase(e.Pos() - 1, 1);
    --e.CursorPos;
  }
  return false;
}

bool ToggleInsert(EditState& e, uint8_t) {
  e.InsertMode = e.InsertMode != 0 ? 0 : -1;
  SetModeCursor(e.screen(), e.InsertMode);
  return false;
}

// Room for n more characters typed at the cursor.
bool HasRoom(const EditState& e, int n) {
  const int grows = e.InsertMode != 0 ? n : std::max(0, e.CursorPos + n - e.TextLength());
  return e.TextLength() + grows <= e.MaxLength;
}

// One character at the cursor: inserted, or over the one there, or added.
void Put(EditState& e, char ch) {
  if (e.InsertMode != 0) {
    e.WorkText.insert(e.Pos(), 1, ch);
  } else if (e.CursorPos == e.TextLength()) {
    e.WorkText.push_back(ch);
  } else {
    e.WorkText[e.Pos()] = ch;
  }
  ++e.CursorPos;
}

// The character the form shows in a cell where the user does not type (a
// phone number's hyphen), or 0.
char LiteralAt(const EditState& e, int pos) {
  if (pos >= static_cast<int>(e.Picture.size())) return 0;
  const char c = e.Picture[static_cast<size_t>(pos)];
  return c == '_' || c == ' ' ? '\0' : c;
}

// The text so far is the picture's own: a digit on each cell where the
// picture has none of its characters, the picture's character on the others.
// A number typed another way ("(508) 555", "+1 508") gets no hyphens.
bool FollowsPicture(const EditState& e) {
  for (int i = 0; i < e.TextLength(); ++i) {
    const char c = e.WorkText[static_cast<size_t>(i)];
    const char literal = LiteralAt(e, i);
    if (literal != 0 ? c != literal : (c < '0' || c > '9')) return false;
  }
  return true;
}

// Puts a typed character in (a digit in a phone number's hyphen cell after
// the hyphen, while the number follows the picture); false when the field
// has no room for it.
bool Place(EditState& e, uint8_t code) {
  if (e.FirstKey) {
    // The first key of an edit, when it is a character, replaces the text.
    Screen& s = e.screen();
    s.Locate(e.FieldRow, e.FieldCol);
    s.Print(std::string(static_cast<size_t>(e.TextLength()), ' '));
    s.Locate(e.FieldRow, e.FieldCol);
    e.WorkText.clear();
    e.CursorPos = 0;
    e.FirstKey = false;
  }
  const char ch = static_cast<char>(code);
  std::string typed(1, ch);
  const int start = e.CursorPos;
  const char literal = LiteralAt(e, e.CursorPos);
  if (literal != 0 && ch >= '0' && ch <= '9' && FollowsPicture(e)) {
    if (e.CursorPos < e.TextLength() && e.WorkText[e.Pos()] == literal) {
      ++e.CursorPos;  // the hyphen is there already: the digit goes after it
    } else {
      typed.insert(typed.begin(), literal);
    }
  }
  if (!HasRoom(e, static_cast<int>(typed.size()))) {
    e.CursorPos = start;
    return false;
  }
  for (char c : typed) Put(e, c);
  return true;
}

bool Type(EditState& e, uint8_t code) {
  if (!Place(e, code)) Refuse(e, code);
  return false;
}

// A paste is typed as its characters are. What does not fit, and a
// character the field cannot hold, is left out, with one beep for the whole
// paste.
void TypePaste(EditState& e, const std::vector<Key>& pasted) {
  bool refused = false;
  for (Key k : pasted) refused = (k.extended || !Place(e, k.code)) || refused;
  if (refused) Beep(e.con);
}

// Extended keys become the control codes of their Ctrl equivalents; Home
// and End move the cursor here and become code 0.
enum class Move { kNone, kHome, kEnd };
struct ExtendedKey {
  uint8_t scan;
  uint8_t code;
  Move move;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {keys::kLeft, 19, Move::kNone}, {keys::kRight, 4, Move::kNone}, {keys::kIns, 22, Move::kNone},
    {keys::kDel, 7, Move::kNone},   {keys::kHome, 0, Move::kHome},  {keys::kEnd, 0, Move::kEnd},
};
constexpr uint8_t kRefusedExtended = 1;

// What each code does: the first row whose range holds the code.
struct CodeAction {
  uint8_t low;
  uint8_t high;
  Action action;
};
constexpr CodeAction kCodeActions[] = {
    {0, 0, Nothing},         // Home, End
    {13, 13, Enter},         // Enter, Ctrl+M
    {9, 9, Tab},             // TAB, Ctrl+I
    {27, 27, Escape},        // ESC
    {19, 19, Left},          // Left, Ctrl+S
    {4, 4, Right},           // Right, Ctrl+D
    {7, 7, Delete},          // Del, Ctrl+G
    {8, 8, Backspace},       // Backspace, Ctrl+H
    {127, 127, Backspace},   // Ctrl+Backspace
    {22, 22, ToggleInsert},  // Ins, Ctrl+V
    {32, 126, Type},
    {128, 255, Type},
    {1, 31, Refuse},  // every other control key, refused extended keys
};

uint8_t Translate(EditState& e, Key k) {
  if (!k.extended) return k.code;
  for (const ExtendedKey& x : kExtendedKeys) {
    if (x.scan != k.code) continue;
    if (x.move == Move::kHome) e.CursorPos = 0;
    if (x.move == Move::kEnd) e.CursorPos = e.TextLength();
    return x.code;
  }
  return kRefusedExtended;
}

Action ActionFor(uint8_t code) {
  for (const CodeAction& a : kCodeActions)
    if (code >= a.low && code <= a.high) return a.action;
  return Refuse;
}

void Redraw(EditState& e) {
  Screen& s = e.screen();
  s.SetColour(colours::kBright);
  s.ShowCursor(false);
  s.Locate(e.FieldRow, e.FieldCol);
  s.Print(e.WorkText + " ");
  s.Locate(e.FieldRow, e.FieldCol + e.CursorPos);
  s.ShowCursor(true);
}

}  // namespace

FieldEdit FieldEditor::Edit(int FieldRow, int FieldCol, std::string_view InitialText, int MaxLength,
                            int16_t TabContinue, std::string_view Picture, LeaveRule Leave) {
  EditState e{con_, InsertMode, InitialText, MaxLength, TabContinue, Picture, Leave};
  Screen& s = con_.screen();
  e.WorkText = std::string(InitialText);
  e.FieldRow = FieldRow;
  e.FieldCol = FieldCol;
  e.CursorPos = e.TextLength();

  // The blanks wipe the field, underscores of the form included.
  s.Locate(e.FieldRow, e.FieldCol);
  s.Print(std::string(static_cast<size_t>(MaxLength > 0 ? MaxLength : 0), ' '));
  s.SetColour(colours::kBright);
  s.Locate(e.FieldRow, e.FieldCol);
  s.ShowCursor(true);
  SetModeCursor(s, InsertMode);
  s.Print(e.WorkText);

  for (;;) {
    const Key k = con_.WaitKey();
    if (k == kPasteKey) {
      TypePaste(e, con_.TakePaste());  // a paste that types nothing keeps the first key's rule
      Redraw(e);
      continue;
    }
    const uint8_t code = Translate(e, k);
    if (ActionFor(code)(e, code)) break;
    Redraw(e);
    e.FirstKey = false;
  }

  s.SetColour(colours::kBright);
  s.Locate(e.FieldRow, e.FieldCol);
  s.ShowCursor(false);
  s.Print(e.WorkText);
  s.Locate(e.FieldRow, e.FieldCol);
  return {e.WorkText, e.end};
}

}  // namespace orvan
