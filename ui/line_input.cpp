/*
 * Reads an entry key by key at the cursor and turns it into an integer or a text item. ReadRawLine
 * collects and echoes the characters; the two parsers look only at the finished string and report
 * a misfit as nullopt. InputUntilParsed joins them, reading again until the parser accepts.
 */
#include "ui/line_input.h"

#include "text/text_format.h"

namespace orvan {

std::string ReadRawLine(Console& con) {
  Screen& s = con.screen();
  const int start_col = s.Col();
  const int row = s.Row();
  // From column 75 this leaves 80 - 75 = 5 characters, in columns 75 to 79.
  const size_t room = static_cast<size_t>(kCols - start_col);  // keep the last column free
  std::string entry;
  s.ShowCursor(true);
  // A character goes in while there is room; past that it is ignored.
  auto type = [&](uint8_t c) {
    if (entry.size() >= room) return;
    s.Locate(row, start_col + static_cast<int>(entry.size()));
    s.Print(std::string(1, static_cast<char>(c)));
    entry.push_back(static_cast<char>(c));
  };
  for (;;) {
    Key k = con.WaitKey();
    if (k.extended && k != kPasteKey) continue;
    if (k.code == keys::kEnter) break;
    if (k == kPasteKey) {
      // Typed as its characters are.
      for (Key p : con.TakePaste())
        if (!p.extended) type(p.code);
    } else if (k.code == keys::kBackspace || k.code == 127) {
      if (!entry.empty()) {
        entry.pop_back();
        s.Locate(row, start_col + static_cast<int>(entry.size()));
        s.Print(" ");
      }
    } else if (k.code == keys::kEsc) {
      s.Locate(row, start_col);
      s.Print(std::string(entry.size(), ' '));
      entry.clear();
    } else if (k.code >= 32 && k.code != 127) {
      type(k.code);
    }
    // Erasing prints blanks, which moves the cursor on, so it is put back behind the entry here.
    s.Locate(row, start_col + static_cast<int>(entry.size()));
  }
  s.LineEnd();
  return entry;
}

std::optional<int16_t> ParseIntegerEntry(std::string_view entry) {
  std::string_view t = TrimBlanks(entry);
  if (t.empty()) return 0;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // A lone sign or point, such as "-", gets through the loop and is turned away here.
  if (!digits) return std::nullopt;
  return RoundToInt16(ReadNumber(t));
}

std::optional<std::string> ParseItemEntry(std::string_view entry) {
  std::string_view t = TrimBlanks(entry);
  if (!t.empty() && t.front() == '"') {
    size_t close = t.find('"', 1);
    // An unclosed quote takes all the rest, commas included: "a,b gives a,b.
    if (close == std::string_view::npos) return std::string(t.substr(1));
    if (!TrimBlanks(t.substr(close + 1)).empty()) return std::nullopt;
    return std::string(t.substr(1, close - 1));
  }
  if (t.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(t);
}

namespace {

template <class Parse>
auto InputUntilParsed(Console& con, Parse parse) {
  for (;;) {
    std::string entry = ReadRawLine(con);
    if (auto v = parse(entry)) return *v;
    // ReadRawLine has already moved to the next row, so the message lands under the wrong entry.
    Screen& s = con.screen();
    s.Locate(s.Row(), 1);
    s.Print("Redo from start", true);
  }
}

}  // namespace

int16_t InputInteger(Console& con) { return InputUntilParsed(con, ParseIntegerEntry); }
std::string InputItem(Console& con) { return InputUntilParsed(con, ParseItemEntry); }

}  // namespace orvan
