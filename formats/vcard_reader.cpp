/*
 * Reads vCards one at a time from a stream buffer, turning each into its version, its raw
 * properties and notes on what was dropped. ReadPhysical takes one line of the file, ReadLogical
 * joins its continuations, ParseContentLine takes the result apart, and FindBegin and Next decide
 * which card it belongs to. Between calls the reader carries a line read ahead and a BEGIN:VCARD
 * that cut an open card short. Values stay raw: they are split with SplitComponents before
 * DecodeText, since an unescaped semicolon could no longer be told from a separator.
 */
#include "formats/vcard_reader.h"

#include <algorithm>
#include <cctype>

#include "text/latin1.h"
#include "text/text_format.h"

namespace orvan::formats {
namespace {

// Blanks and tabs, the white space of a content line.
std::string_view Trim(std::string_view s) { return TrimOf(s, " \t"); }

// True when the part of a content line before its value names
// quoted-printable, so that a trailing '=' is a soft line break.
bool IsQuotedPrintableLine(std::string_view line) {
  // Without a colon, find gives npos and the whole line counts as the head.
  size_t colon = line.find(':');
  std::string head = UpperAZ(line.substr(0, colon));
  return head.find("QUOTED-PRINTABLE") != std::string::npos;
}

constexpr int kOutsideShown = 5;

// BEGIN:VCARD or END:VCARD.
bool IsCardLine(const VcardProperty& p, std::string_view begin_or_end) {
  // The name was put in upper case by ParseContentLine, so an exact comparison will do; the value
  // is as the file has it.
  return p.name == begin_or_end && EqualNoCase(Trim(p.value), "VCARD");
}

// A physical line that is BEGIN:VCARD or END:VCARD.
bool IsCardBoundary(std::string_view line) {
  VcardProperty p;
  return ParseContentLine(line, p) && (IsCardLine(p, "BEGIN") || IsCardLine(p, "END"));
}

}  // namespace

// The first parameter of that name wins. HasType goes through all of them instead, because TYPE
// may be repeated: TEL;TYPE=home;TYPE=fax has both types.
const VcardParam* VcardProperty::Param(std::string_view want) const {
  for (const VcardParam& p : params)
    if (EqualNoCase(p.name, want)) return &p;
  return nullptr;
}

bool VcardProperty::HasType(std::string_view type) const {
  for (const VcardParam& p : params)
    if (EqualNoCase(p.name, "TYPE"))
      for (const std::string& v : p.values)
        if (EqualNoCase(Trim(v), type)) return true;
  return false;
}

// For notes: a TEL in group item1 with the types HOME and Voice gives "item1.TEL;TYPE=home,voice".
std::string VcardProperty::Label() const {
  std::string out = group.empty() ? name : group + "." + name;
  std::string types;
  for (const VcardParam& p : params) {
    if (!EqualNoCase(p.name, "TYPE")) continue;
    for (const std::string& v : p.values) types += (types.empty() ? "" : ",") + LowerAZ(Trim(v));
  }
  return types.empty() ? out : out + ";TYPE=" + types;
}

// Works on the stream's buffer directly, so the stream's state flags are neither consulted nor set
// here. sgetc looks at a byte without taking it and gives it as 0 to 255, which is why it can be
// compared with 0xEF.
VcardReader::VcardReader(std::istream& in) : in_(in.rdbuf()) {
  // A byte order mark at the start is skipped.
  if (in_ && in_->sgetc() == 0xEF) {
    in_->sbumpc();
    if (in_->sgetc() == 0xBB) {
      in_->sbumpc();
      if (in_->sgetc() == 0xBF) in_->sbumpc();
    }
  }
}

// A line ends at LF, CR LF, a lone CR or the end of the file. Bytes past kMaxLine are dropped but
// still consumed, so that the next call starts at a true line start. An empty line returns true;
// false means that no byte was left.
bool VcardReader::ReadPhysical(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  if (!in_) return false;
  using traits = std::streambuf::traits_type;
  int c = in_->sbumpc();
  if (c == traits::eof()) return false;
  ++physical_line_;
  while (c != traits::eof()) {
    if (c == '\n') break;
    if (c == '\r') {
      if (in_->sgetc() == '\n') in_->sbumpc();
      break;
    }
    if (line.size() < kMaxLine)
      line.push_back(static_cast<char>(c));
    else
      too_long = true;
    c = in_->sbumpc();
  }
  return true;
}

// Whether a line is complete shows only in the one after it, so each call reads one line too far
// and leaves that in pending_, with its own number and length flag, for the next call. line_no is
// the number of the first physical line.
bool VcardReader::ReadLogical(std::string& line, bool& too_long, long& line_no) {
  if (!have_pending_) {
    if (!ReadPhysical(pending_, pending_too_long_)) return false;
    pending_no_ = physical_line_;
    have_pending_ = true;
  }
  line.swap(pending_);
  too_long = pending_too_long_;
  line_no = pending_no_;
  have_pending_ = false;
  bool qp = IsQuotedPrintableLine(line);
  std::string next;
  bool next_long = false;
  while (ReadPhysical(next, next_long)) {
    // A soft break never takes in the line that ends a card or begins one.
    bool soft_break = qp && !line.empty() && line.back() == '=' && !IsCardBoundary(next);
    bool folded = !next.empty() && (next[0] == ' ' || next[0] == '\t');
    if (!soft_break && !folded) {
      pending_.swap(next);
      pending_too_long_ = next_long;
      pending_no_ = physical_line_;
      have_pending_ = true;
      break;
    }
    // A soft break loses its '=' and keeps the next line whole, leading blank included; a fold
    // loses the one blank that marks it. So "a=" and " b" give "a b", while "a" and " b" give
    // "ab".
    std::string_view add(next);
    if (soft_break)
      line.pop_back();
    else
      add.remove_prefix(1);
    // One piece cut short marks the whole logical line as too long.
    too_long = too_long || next_long;
    // The sizes are unsigned; std::min keeps the difference from wrapping around below zero.
    size_t room = kMaxLine - std::min(kMaxLine, line.size());
    if (add.size() > room) {
      too_long = true;
      add = add.substr(0, room);
    }
    line.append(add);
  }
  // A soft break with nothing after it (at the end of the file, or before
  // END:VCARD) breaks nothing.
  if (qp && !line.empty() && line.back() == '=') line.pop_back();
  return true;
}

void VcardReader::NoteOutside(const std::string& note) {
  if (++outside_count_ <= kOutsideShown) outside_.push_back(note);
}

std::vector<std::string> VcardReader::OutsideNotes() const {
  // With 8 such lines the result is the first five notes and "3 more lines".
  std::vector<std::string> out = outside_;
  if (outside_count_ > kOutsideShown)
    out.push_back(std::to_string(outside_count_ - kOutsideShown) +
                  " more lines outside BEGIN:VCARD and END:VCARD, ignored");
  return out;
}

bool VcardReader::FindBegin(VcardEntry& entry) {
  // Next has already consumed this BEGIN:VCARD while reading the card before it; only its line
  // number was kept.
  if (begin_pending_) {
    begin_pending_ = false;
    entry.first_line = begin_line_;
    return true;
  }
  std::string line;
  bool too_long = false;
  long line_no = 0;
  for (;;) {
    if (!ReadLogical(line, too_long, line_no)) return false;
    if (Trim(line).empty()) continue;
    VcardProperty p;
    if (!too_long && ParseContentLine(line, p) && IsCardLine(p, "BEGIN")) {
      entry.first_line = line_no;
      return true;
    }
    NoteOutside("line " + std::to_string(line_no) + ": outside BEGIN:VCARD and END:VCARD, ignored");
  }
}

// False means that no further BEGIN:VCARD was found. A card without its END:VCARD still returns
// true, with the properties read so far and a note.
bool VcardReader::Next(VcardEntry& entry) {
  entry = VcardEntry{};
  if (!FindBegin(entry)) return false;
  std::string line;
  bool too_long = false;
  long line_no = 0;
  size_t bytes = 0;
  bool full = false;
  // The notes on lines not read: a few hundred, then only their count, so
  // that a file of junk lines takes no more memory than its cards.
  long more = 0;
  // Takes a function rather than a string, so that a note's text is built only when there is room
  // for it.
  auto line_note = [&](auto make) {
    if (entry.notes.size() < kMaxLineNotes)
      entry.notes.push_back(make());
    else
      ++more;
  };
  auto done = [&] {
    if (more) entry.notes.push_back("and " + std::to_string(more) + " more lines not read");
    return true;
  };
  for (;;) {
    if (!ReadLogical(line, too_long, line_no)) {
      entry.notes.emplace_back("no END:VCARD before the end of the file");
      return done();
    }
    if (Trim(line).empty()) continue;
    VcardProperty p;
    if (!ParseContentLine(line, p)) {
      line_note([&] { return "line " + std::to_string(line_no) + ": not a property, ignored"; });
      continue;
    }
    p.line = line_no;
    // Tested before END, BEGIN and VERSION, so a line with its end cut off is never acted on.
    if (too_long) {
      line_note([&] {
        return "line " + std::to_string(line_no) + ": " + p.Label() + " longer than " + std::to_string(kMaxLine) +
               " bytes, not read";
      });
      continue;
    }
    if (IsCardLine(p, "END")) return done();
    if (IsCardLine(p, "BEGIN")) {
      entry.notes.push_back("no END:VCARD before the next BEGIN:VCARD (line " + std::to_string(line_no) + ")");
      begin_pending_ = true;
      begin_line_ = line_no;
      return done();
    }
    if (p.name == "VERSION") {
      entry.version = std::string(Trim(p.value));
      continue;
    }
    // The loop goes on past a full card to find its end; stopping here would leave the rest of its
    // lines to be taken as lines outside any card.
    if (full) continue;
    // Only the bytes of values are counted, not names or parameters. The property that would pass
    // the limit is left out, and so are all after it, even small ones.
    if (entry.properties.size() >= kMaxProperties || bytes + p.value.size() > kMaxCardBytes) {
      entry.notes.push_back("line " + std::to_string(line_no) + ": the card is too large; the rest of it is not read");
      full = true;
      continue;
    }
    // Counted before the move, which leaves p.value unspecified.
    bytes += p.value.size();
    entry.properties.push_back(std::move(p));
  }
}

namespace {

// The 2.1 bare values that name an encoding; any other bare value is a TYPE.
bool IsBareEncoding(std::string_view v) {
  // Expects upper case, which ParseParam supplies.
  return v == "QUOTED-PRINTABLE" || v == "BASE64" || v == "8BIT" || v == "7BIT";
}

// TYPE="home,voice" lists inside the quotes too.
std::vector<std::string> SplitAtCommas(const std::vector<std::string>& values) {
  std::vector<std::string> split;
  for (const std::string& v : values) {
    size_t a = 0;
    for (size_t b; (b = v.find(',', a)) != std::string::npos; a = b + 1) split.push_back(v.substr(a, b - a));
    split.push_back(v.substr(a));
  }
  return split;
}

// One parameter from `i`, just after its ';': NAME=VALUE[,VALUE] or a bare
// 2.1 value. Leaves `i` at the ';' or ':' after it; false when the line
// ends first (no colon: a damaged line).
bool ParseParam(std::string_view line, size_t& i, VcardParam& param) {
  // Inside quotes ';', ':', ',' and '=' are plain text, and the quotes themselves are dropped.
  // Outside them the first '=' ends the name; a later one belongs to the value.
  const size_t start = i;
  std::vector<std::string> values;
  std::string cur;
  bool has_eq = false;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        cur.push_back(c);
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';' || c == ':') {
      break;
    } else if (c == '=' && !has_eq) {
      has_eq = true;
      param.name = UpperAZ(Trim(line.substr(start, i - start)));
      cur.clear();
    } else if (c == ',' && has_eq) {
      values.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // An unclosed quote ends here too, as it swallows the colon.
  if (i >= line.size()) return false;
  if (has_eq) {
    values.push_back(cur);
    param.values = std::move(values);
  } else {
    // TEL;HOME;QUOTED-PRINTABLE: gives TYPE=HOME and ENCODING=QUOTED-PRINTABLE, so later code sees
    // one form for both styles.
    std::string bare = UpperAZ(Trim(cur));
    param.name = IsBareEncoding(bare) ? "ENCODING" : "TYPE";
    param.values.push_back(bare);
  }
  // Comes after both branches because a bare HOME,FAX also arrives as a single value.
  if (param.name == "TYPE") param.values = SplitAtCommas(param.values);
  return true;
}

}  // namespace

// "item1.tel;type=home:123" gives group item1, name TEL, one TYPE parameter and the value 123. On
// false, `out` may be partly filled and is not to be used.
bool ParseContentLine(std::string_view line, VcardProperty& out) {
  out = VcardProperty{};
  size_t i = 0;
  while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
  if (i == line.size()) return false;
  std::string_view name = Trim(line.substr(0, i));
  if (name.empty()) return false;
  // The last dot divides, so "a.b.TEL" has the group "a.b".
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    out.group = std::string(name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  out.name = UpperAZ(name);
  for (char c : out.name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  // "item1.:x" gets this far: its name is empty after the dot, and the loop above had nothing to
  // refuse.
  if (out.name.empty()) return false;
  // Indexing is in range: ParseParam returns true only with `i` at a ';' or ':'.
  while (line[i] == ';') {
    ++i;
    VcardParam param;
    if (!ParseParam(line, i, param)) return false;
    out.params.push_back(std::move(param));
  }
  if (line[i] != ':') return false;
  out.value = std::string(line.substr(i + 1));
  return true;
}

// Escapes are kept for DecodeText to resolve: "Doe\;Roe;Ann" gives "Doe\;Roe" and "Ann". Empty
// input gives one empty component, and "a;;" gives three.
std::vector<std::string> SplitComponents(std::string_view raw) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\\' && i + 1 < raw.size()) {
      out.back().push_back(c);
      out.back().push_back(raw[++i]);
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

std::string DecodeQuotedPrintable(std::string_view raw) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // An '=' without two hex digits after it stays as it is. "=C3" becomes 12 * 16 + 3 = 195, one
    // byte.
    if (raw[i] == '=' && i + 2 < raw.size() && hex(raw[i + 1]) >= 0 && hex(raw[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(raw[i + 1]) * 16 + hex(raw[i + 2])));
      i += 2;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

// One pass from left to right, so an escaped backslash followed by n stays a backslash and an n
// and does not become a line break. Unknown escapes and a backslash at the very end are kept.
std::string Unescape(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      char n = raw[++i];
      if (n == 'n' || n == 'N')
        out.push_back('\n');
      else if (n == ',' || n == ';' || n == '\\' || n == ':')
        out.push_back(n);
      else {
        out.push_back('\\');
        out.push_back(n);
      }
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

// The order matters: quoted-printable yields the bytes that CHARSET describes, and escapes are
// resolved last because they may themselves have been encoded. "=E9" in ISO-8859-1 becomes the
// byte E9, then C3 A9 in UTF-8. Without a CHARSET the bytes are passed on as UTF-8 unchecked.
DecodedText DecodeText(const VcardProperty& p, std::string_view raw) {
  DecodedText d;
  std::string bytes(raw);
  if (const VcardParam* enc = p.Param("ENCODING"))
    for (const std::string& v : enc->values)
      if (EqualNoCase(v, "QUOTED-PRINTABLE")) bytes = DecodeQuotedPrintable(bytes);
  if (const VcardParam* cs = p.Param("CHARSET"); cs && !cs->values.empty()) {
    std::string name = UpperAZ(Trim(cs->values.front()));
    if (name == "ISO-8859-1" || name == "ISO8859-1" || name == "LATIN1")
      bytes = Latin1ToUtf8(bytes);
    else if (name == "WINDOWS-1252" || name == "CP1252")
      bytes = Windows1252ToUtf8(bytes);
    else if (name != "UTF-8" && name != "UTF8" && name != "US-ASCII" && name != "ASCII")
      d.charset_note = "unknown CHARSET=" + std::string(Trim(cs->values.front())) + ", read as UTF-8";
  }
  d.utf8 = Unescape(bytes);
  return d;
}

}  // namespace orvan::formats
