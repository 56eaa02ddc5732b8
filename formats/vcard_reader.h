#pragma once
// A reader for vCard 2.1, 3.0 and 4.0 files: one card at a time, folded
// lines unfolded, quoted-printable soft line breaks joined, every line and
// card of bounded size, so that no input can make it run out of memory.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace orvan::formats {

struct VcardParam {
  std::string name;                 // upper case; a 2.1 bare type is TYPE
  std::vector<std::string> values;  // quotes removed; TYPE lists split at commas
};

struct VcardProperty {
  std::string group;
  std::string name;  // upper case
  std::vector<VcardParam> params;
  std::string value;  // unfolded, still encoded and escaped
  long line = 0;

  const VcardParam* Param(std::string_view name) const;
  // TYPE=home, TYPE="home,voice" and a 2.1 bare HOME alike, any case.
  bool HasType(std::string_view type) const;
  // The name with its group and types, as a report shows it:
  // "item1.ADR;TYPE=home,postal".
  std::string Label() const;
};

struct VcardEntry {
  std::string version;
  std::vector<VcardProperty> properties;
  long first_line = 0;
  std::vector<std::string> notes;  // what the reader itself could not take
};

class VcardReader {
 public:
  static constexpr size_t kMaxLine = 64 * 1024;         // bytes of one unfolded line
  static constexpr size_t kMaxProperties = 1000;        // a card
  static constexpr size_t kMaxCardBytes = 1024 * 1024;  // values of a card
  static constexpr size_t kMaxLineNotes = 300;          // notes on lines of a card not read

  explicit VcardReader(std::istream& in);
  // The next card of the file; false at the end.
  bool Next(VcardEntry& entry);
  // What was found outside the cards (the first few lines, then a count).
  std::vector<std::string> OutsideNotes() const;

 private:
  // Reads up to the next BEGIN:VCARD; false at the end of the file.
  bool FindBegin(VcardEntry& entry);
  bool ReadPhysical(std::string& line, bool& too_long);
  bool ReadLogical(std::string& line, bool& too_long, long& line_no);
  void NoteOutside(const std::string& note);

  std::streambuf* in_;
  long physical_line_ = 0;
  bool have_pending_ = false;
  bool pending_too_long_ = false;
  std::string pending_;
  long pending_no_ = 0;
  bool begin_pending_ = false;
  long begin_line_ = 0;
  std::vector<std::string> outside_;
  long outside_count_ = 0;
};

// Parses one unfolded content line; false when it is not a property.
bool ParseContentLine(std::string_view line, VcardProperty& out);

// The ;-separated components of a structured value (N, ADR), split at
// semicolons that no backslash escapes.
std::vector<std::string> SplitComponents(std::string_view raw);

// A property value (or one component of it) as UTF-8 text: quoted-printable
// and the CHARSET parameter decoded, backslash escapes resolved.
struct DecodedText {
  std::string utf8;
  std::string charset_note;  // an unknown charset, read as UTF-8
};
DecodedText DecodeText(const VcardProperty& p, std::string_view raw);

// Quoted-printable: =XX codes decoded; a malformed code is kept as written.
std::string DecodeQuotedPrintable(std::string_view raw);
std::string Unescape(std::string_view raw);

}  // namespace orvan::formats
