#pragma once
// FieldEditor: the one-line editor of every field the user types into. It
// owns the insert/overwrite mode, which outlives each edit: the mode chosen
// in one field holds in the next field, the next card and the next command.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace orvan {

// How an edit ended: Enter ends the caller's form, TAB and ESC move on.
enum class EditEnd { kEnter, kTab, kEscape };

// The edited text and how the edit ended; storing the text is the caller's
// business.
struct FieldEdit {
  std::string text;
  EditEnd end;
};

// What a field keeps when Enter or TAB leaves it: the text to keep (it may
// differ from the typed one), or nullopt to refuse the key, so that the edit
// goes on. ESC always leaves, with the starting text.
using LeaveRule = std::optional<std::string> (*)(std::string_view typed);

class FieldEditor {
 public:
  explicit FieldEditor(Console& con, int16_t insert_mode = 0) : con_(con), InsertMode(insert_mode) {}

  // Edits the field of MaxLength cells at FieldRow, FieldCol, starting from
  // InitialText. The entry blanks take the current colour (the callers set
  // 15 on 0). TabContinue non-zero lets TAB end the edit; with 0 TAB is a
  // refused key. ESC ends with InitialText again. Picture is what the form
  // shows in the field's cells (underscores, and the hyphens of a phone
  // number): while the text is the picture's own (digits on its blank
  // cells, its characters on the others), a digit typed on a cell where it
  // has another character goes in after that character, so that the text
  // kept is the text shown. Leave, when given, decides what Enter and TAB
  // keep.
  FieldEdit Edit(int FieldRow, int FieldCol, std::string_view InitialText, int MaxLength, int16_t TabContinue = -1,
                 std::string_view Picture = {}, LeaveRule Leave = nullptr);

  // 0 overwrite, non-zero insert; only Ins and Ctrl+V change it.
  int16_t insert_mode() const { return InsertMode; }
  Console& console() const { return con_; }

 private:
  Console& con_;
  int16_t InsertMode;
};

}  // namespace orvan
