#include "exchange/card_import.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "exchange/card_export.h"
#include "exchange/text_convert.h"

namespace orvan::exchange {
namespace {

constexpr size_t kShownValue = 60;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A value as a report line shows it: one line, at most 60 characters.
std::string Shown(std::string_view utf8) {
  bool invalid = false;
  std::u32string text = DecodeUtf8(utf8, &invalid);
  std::u32string out;
  for (char32_t c : text) {
    if (out.size() >= kShownValue) {
      out += U"...";
      break;
    }
    out.push_back(c < 0x20 || c == 0x7F ? U' ' : c);
  }
  return "\"" + EncodeUtf8(out) + "\"";
}

bool IsBinary(const VcardProperty& p) {
  if (const VcardParam* enc = p.Param("ENCODING"))
    for (const std::string& v : enc->values)
      if (EqualNoCase(v, "B") || EqualNoCase(v, "BASE64")) return true;
  return p.value.rfind("data:", 0) == 0;
}

class Builder {
 public:
  ImportedCard out;

  Builder() { out.card = CardRecord::Blank(); }

  void Note(const std::string& what, const std::string& text) { out.notes.push_back(what + ": " + text); }
  void NotKept(const VcardProperty& p, const std::string& why) {
    std::string value =
        IsBinary(p) ? "(" + std::to_string(p.value.size()) + " bytes of data)" : Shown(DecodeText(p, p.value).utf8);
    Note(p.Label(), why + ", not kept: " + value);
  }
  // Stores UTF-8 text in a field and says what did not fit.
  void Put(int field, std::string_view utf8, const std::string& what) {
    const size_t width = static_cast<size_t>(LayoutOf(field).width);
    Fitted f = FitText(utf8, width);
    StoreText(out.card, field, f);
    std::string d = DescribeFit(f, width);
    if (!d.empty()) Note(what, d);
  }
  void PutPhone(int field, std::string_view utf8, const std::string& what) {
    bool invalid = false;
    if (DecodeUtf8(utf8, &invalid).size() > 12) {
      std::string digits;
      for (char c : utf8)
        if (c >= '0' && c <= '9') digits.push_back(c);
      if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
      bool only_number =
          utf8.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
      if (digits.size() == 10 && only_number) {
        std::string v = digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6);
        out.card.SetText(field, v);
        Note(what, "longer than 12 characters (" + Shown(utf8) + "), written as \"" + v + "\"");
        return;
      }
    }
    Put(field, utf8, what);
  }
};

// The first TYPE that says what kind of number or address it is.
std::string KindOf(const VcardProperty& p) {
  for (const char* t :
       {"home", "work", "cell", "fax", "pager", "textphone", "video", "modem", "car", "isdn", "bbs", "msg", "other"})
    if (p.HasType(t)) return t;
  return "";
}

bool ParseBday(std::string_view v, int& m, int& d, int& y, bool& has_year) {
  size_t t = v.find('T');
  if (t != std::string_view::npos) v = v.substr(0, t);
  std::string s;
  for (char c : v)
    if (c != '-') s.push_back(c);
  auto all_digits = [](std::string_view x) {
    return !x.empty() && std::all_of(x.begin(), x.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!all_digits(s)) return false;
  auto num = [&](size_t pos, size_t len) { return std::stoi(s.substr(pos, len)); };
  has_year = true;
  if (v.rfind("--", 0) == 0) {
    // --MMDD, --MM-DD: no year.
    if (s.size() != 4) return false;
    has_year = false;
    y = 0;
    m = num(0, 2);
    d = num(2, 2);
  } else if (s.size() == 8) {
    y = num(0, 4);
    m = num(4, 2);
    d = num(6, 2);
  } else if (s.size() == 6 && v.find('-') != std::string_view::npos) {
    y = num(0, 4);  // YYYY-MM
    m = num(4, 2);
    d = 0;
  } else if (s.size() == 4 && v.find('-') == std::string_view::npos) {
    y = num(0, 4);  // a year alone
    m = 0;
    d = 0;
  } else {
    return false;
  }
  if (m < 0 || m > 12 || d < 0 || d > 31 || (m == 0 && d != 0)) return false;
  return true;
}

// Words of a name, for telling whether FN says more than N.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool ParseInt16(std::string_view text, int16_t& out) {
  text = Trim(text);
  if (text.empty()) {
    out = 0;
    return true;
  }
  if (text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < -32768 || v > 32767) return false;
  out = static_cast<int16_t>(v);
  return true;
}

ImportedCard VcardToCard(const VcardEntry& entry) {
  Builder b;
  b.out.notes = entry.notes;
  if (entry.version.empty())
    b.out.notes.push_back("VERSION: missing, read as 3.0");
  else if (entry.version != "2.1" && entry.version != "3.0" && entry.version != "4.0")
    b.out.notes.push_back("VERSION: " + Shown(entry.version) + " unknown, read as 4.0");

  // The card's own date triple, when present, is the exact date.
  const VcardProperty* dob = nullptr;
  for (const VcardProperty& p : entry.properties)
    if (p.name == kDobProperty && !dob) dob = &p;

  bool have_n = false, have_bday = false, have_note = false, have_code = false;
  std::string fn, n_words;
  bool have_fn = false;
  bool home_tel = false, work_tel = false, home_adr = false, work_adr = false;
  std::vector<const VcardProperty*> other_tels, other_adrs;

  auto put_adr = [&](const VcardProperty& p, bool home) {
    std::vector<std::string> c = SplitComponents(p.value);
    c.resize(std::max<size_t>(c.size(), 7));
    auto text = [&](size_t i) {
      DecodedText d = DecodeText(p, c[i]);
      std::string v = d.utf8;
      // A list of street lines (4.0) reads as one line.
      return v;
    };
    std::string label = p.Label();
    std::string street = text(2);
    std::string ext = std::string(Trim(text(1)));
    if (!ext.empty()) {
      street = street.empty() ? ext : street + ", " + ext;
      b.Note(label, "the extended address " + Shown(ext) + " is joined to the street");
    }
    if (std::string box = std::string(Trim(text(0))); !box.empty())
      b.Note(label, "post office box has no place on the card, not kept: " + Shown(box));
    if (std::string country = std::string(Trim(text(6))); !country.empty())
      b.Note(label, "country has no place on the card, not kept: " + Shown(country));
    for (size_t i = 7; i < c.size(); ++i)
      if (!Trim(c[i]).empty()) b.Note(label, "an extra component, not kept: " + Shown(DecodeText(p, c[i]).utf8));
    b.Put(home ? kHomeAddress : kWorkAddress, street, label + " street");
    b.Put(home ? kHomeCity : kWorkCity, text(3), label + " city");
    b.Put(home ? kHomeState : kWorkState, text(4), label + " region");
    b.Put(home ? kHomeZip : kWorkZip, text(5), label + " postal code");
  };
  auto tel_text = [&](const VcardProperty& p) {
    std::string v = DecodeText(p, p.value).utf8;
    std::string_view s(v);
    // A tel: URI (4.0) loses its scheme and its parameters; VALUE=text
    // keeps a number that only looks like one.
    const VcardParam* vt = p.Param("VALUE");
    bool text = vt && !vt->values.empty() && EqualNoCase(vt->values[0], "text");
    std::string_view t = Trim(s);
    if (!text && t.size() >= 4 && EqualNoCase(t.substr(0, 4), "tel:")) {
      s = t.substr(4);
      size_t semi = s.find(';');
      if (semi != std::string_view::npos) {
        b.Note(p.Label(), "URI parameters not kept: " + Shown(s.substr(semi + 1)));
        s = s.substr(0, semi);
      }
    }
    return std::string(s);
  };
  for (const VcardProperty& p : entry.properties) {
    const std::string label = p.Label();
    if (p.name == "N") {
      if (have_n) {
        b.NotKept(p, "a second N");
        continue;
      }
      have_n = true;
      std::vector<std::string> c = SplitComponents(p.value);
      c.resize(std::max<size_t>(c.size(), 5));
      std::vector<std::string> t;
      for (const std::string& part : c) t.push_back(DecodeText(p, part).utf8);
      b.Put(kLastName, t[0], "N family name");
      b.Put(kFirstName, t[1], "N given name");
      // The middle initial: the first letter of the additional names.
      std::string_view extra = Trim(t[2]);
      if (!extra.empty()) {
        bool bad = false;
        std::u32string chars = DecodeUtf8(extra, &bad);
        std::string first;
        AppendUtf8(first, chars[0]);
        b.Put(kMiddleInitial, first, "N additional names");
        std::u32string rest = chars.substr(1);
        if (!rest.empty() && rest != U".")
          b.Note("N additional names", "only the initial is kept: " + Shown(extra) + " kept as " + Shown(first));
      }
      if (!Trim(t[3]).empty()) b.Note("N", "the prefix has no place on the card, not kept: " + Shown(t[3]));
      if (!Trim(t[4]).empty()) b.Note("N", "the suffix has no place on the card, not kept: " + Shown(t[4]));
      for (size_t i = 5; i < t.size(); ++i)
        if (!Trim(t[i]).empty()) b.Note("N", "an extra component, not kept: " + Shown(t[i]));
      n_words = t[0] + " " + t[1] + " " + t[2] + " " + t[3] + " " + t[4];
    } else if (p.name == "FN") {
      if (!have_fn) {
        fn = DecodeText(p, p.value).utf8;
        have_fn = true;
      } else {
        b.NotKept(p, "a second FN");
      }
    } else if (p.name == "TEL") {
      std::string kind = KindOf(p);
      if (kind == "home" && !home_tel) {
        b.PutPhone(kHomePhone, tel_text(p), label);
        home_tel = true;
      } else if (kind == "work" && !work_tel) {
        b.PutPhone(kWorkPhone, tel_text(p), label);
        work_tel = true;
      } else if (kind == "home" || kind == "work") {
        b.NotKept(p, "a second " + kind + " phone");
      } else if (kind == "fax" || kind == "pager" || kind == "textphone" || kind == "video" || kind == "modem" ||
                 kind == "isdn" || kind == "bbs" || kind == "msg") {
        b.NotKept(p, "no place on the card for a " + kind + " number");
      } else {
        other_tels.push_back(&p);
      }
    } else if (p.name == "ADR") {
      std::string kind = KindOf(p);
      if (kind == "home" && !home_adr) {
        put_adr(p, true);
        home_adr = true;
      } else if (kind == "work" && !work_adr) {
        put_adr(p, false);
        work_adr = true;
      } else if (kind == "home" || kind == "work") {
        b.NotKept(p, "a second " + kind + " address");
      } else {
        other_adrs.push_back(&p);
      }
    } else if (p.name == "BDAY") {
      if (have_bday) {
        b.NotKept(p, "a second BDAY");
        continue;
      }
      have_bday = true;
      if (dob) {
        b.NotKept(p, std::string(kDobProperty) + " holds the card's date");
        continue;
      }
      std::string v(Trim(DecodeText(p, p.value).utf8));
      int m = 0, d = 0, y = 0;
      bool has_year = true;
      const VcardParam* vt = p.Param("VALUE");
      if ((vt && !vt->values.empty() && EqualNoCase(vt->values[0], "text")) || !ParseBday(v, m, d, y, has_year)) {
        b.NotKept(p, "not a date the card can hold");
        continue;
      }
      int yy = y;
      if (has_year) {
        yy = y % 100;
        if (y < 1900 || y > 1999)
          b.Note(label, "the year " + std::to_string(y) + " is kept as its last two digits, " + std::to_string(yy));
      } else {
        b.Note(label, "no year given; the year is kept as 0");
      }
      if (m == 0) b.Note(label, "only a year; the card shows no date without a month");
      b.out.card.SetDate(kBirthMonth, static_cast<int16_t>(m));
      b.out.card.SetDate(kBirthDay, static_cast<int16_t>(d));
      b.out.card.SetDate(kBirthYear, static_cast<int16_t>(yy));
    } else if (p.name == kDobProperty) {
      if (&p != dob) {
        b.NotKept(p, "a second " + std::string(kDobProperty));
        continue;
      }
      std::vector<std::string> c = SplitComponents(p.value);
      int16_t v[3] = {0, 0, 0};
      bool ok = c.size() == 3;
      for (size_t i = 0; ok && i < 3; ++i) ok = ParseInt16(c[i], v[i]);
      if (!ok) {
        b.NotKept(p, "not three whole numbers month;day;year");
        continue;
      }
      b.out.card.SetDate(kBirthMonth, v[0]);
      b.out.card.SetDate(kBirthDay, v[1]);
      b.out.card.SetDate(kBirthYear, v[2]);
    } else if (p.name == "NOTE") {
      if (have_note) {
        b.NotKept(p, "a second NOTE");
        continue;
      }
      have_note = true;
      b.Put(kInformation, DecodeText(p, p.value).utf8, label);
    } else if (p.name == "CATEGORIES") {
      if (have_code) {
        b.NotKept(p, "a second CATEGORIES");
        continue;
      }
      have_code = true;
      // A comma-separated list: the first category is the look-up code.
      std::string first, rest;
      bool in_first = true;
      for (size_t i = 0; i < p.value.size(); ++i) {
        char c = p.value[i];
        std::string& into = in_first ? first : rest;
        if (c == '\\' && i + 1 < p.value.size()) {
          into.push_back(c);
          into.push_back(p.value[++i]);
        } else if (c == ',' && in_first) {
          in_first = false;
        } else {
          into.push_back(c);
        }
      }
      b.Put(kCode, DecodeText(p, first).utf8, label);
      if (!in_first)
        b.Note(label, "only the first category is the look-up code; not kept: " + Shown(DecodeText(p, rest).utf8));
    } else if (p.name == "PRODID" || p.name == "REV") {
      // Name the program that wrote the file and the time, not the person.
    } else if (p.name == "UID") {
      if (!b.out.uid.empty()) {
        b.NotKept(p, "a second UID");
        continue;
      }
      b.out.uid = std::string(Trim(p.value));
    } else {
      b.NotKept(p, "no place on the card");
    }
    if (const VcardParam* cs = p.Param("CHARSET"); cs && p.name != "PRODID") {
      DecodedText d = DecodeText(p, "");
      if (!d.charset_note.empty()) b.Note(label, d.charset_note);
    }
  }

  // Numbers and addresses of other kinds fill the places still free.
  for (const VcardProperty* p : other_tels) {
    std::string label = p->Label();
    if (!home_tel) {
      b.PutPhone(kHomePhone, tel_text(*p), label);
      b.Note(label, "kept as the home phone");
      home_tel = true;
    } else if (!work_tel) {
      b.PutPhone(kWorkPhone, tel_text(*p), label);
      b.Note(label, "kept as the work phone");
      work_tel = true;
    } else {
      b.NotKept(*p, "home and work phone are taken");
    }
  }
  for (const VcardProperty* p : other_adrs) {
    std::string label = p->Label();
    if (!home_adr) {
      put_adr(*p, true);
      b.Note(label, "kept as the home address");
      home_adr = true;
    } else if (!work_adr) {
      put_adr(*p, false);
      b.Note(label, "kept as the work address");
      work_adr = true;
    } else {
      b.NotKept(*p, "home and work address are taken");
    }
  }

  if (!have_n && !Trim(fn).empty()) {
    // No structured name: the last word of FN is the last name.
    std::string_view f = Trim(fn);
    size_t sp = f.find_last_of(' ');
    std::string_view last = sp == std::string_view::npos ? f : f.substr(sp + 1);
    std::string_view first = sp == std::string_view::npos ? std::string_view() : Trim(f.substr(0, sp));
    b.Put(kLastName, last, "FN last word");
    b.Put(kFirstName, first, "FN first words");
    b.Note("FN", "no N; the name is taken from FN " + Shown(fn));
  } else if (have_n && have_fn && Words(fn) != Words(n_words)) {
    b.Note("FN", "not kept (the card keeps the name from N): " + Shown(fn));
  }

  std::string name(Trim(fn));
  if (name.empty()) {
    name = CardName(b.out.card);
  }
  b.out.name = name;
  return b.out;
}

CsvLayout::CsvLayout(const std::vector<std::string>& header) : header_(header) {
  auto key = [](std::string_view s) {
    std::string k;
    for (char c : s)
      if (c != ' ' && c != '_' && c != '-') k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return k;
  };
  std::vector<bool> seen(kFieldCount, false);
  for (size_t i = 0; i < header.size(); ++i) {
    std::string h = header[i];
    if (i == 0 && h.rfind("\xEF\xBB\xBF", 0) == 0) h.erase(0, 3), header_[0] = h;
    int found = -1;
    for (int f = 0; f < kFieldCount; ++f)
      if (key(h) == key(kCsvColumns[f])) found = f;
    if (found >= 0 && seen[static_cast<size_t>(found)]) {
      notes_.push_back("column " + Shown(h) + " appears twice; the second is not read");
      found = -1;
    } else if (found >= 0) {
      seen[static_cast<size_t>(found)] = true;
      ++known_;
    } else {
      notes_.push_back("column " + Shown(h) + " has no place on the card; its values are not kept");
    }
    field_.push_back(found);
  }
}

ImportedCard CsvLayout::RowToCard(const std::vector<std::string>& row) const {
  Builder b;
  for (size_t i = 0; i < row.size(); ++i) {
    const std::string col = i < header_.size() ? "column " + Shown(header_[i]) : "column " + std::to_string(i + 1);
    int f = i < field_.size() ? field_[i] : -1;
    if (f < 0) {
      if (!Trim(row[i]).empty()) b.Note(col, "no place on the card, not kept: " + Shown(row[i]));
      continue;
    }
    if (LayoutOf(f).is_integer) {
      int16_t v = 0;
      if (!ParseInt16(row[i], v))
        b.Note(kCsvColumns[f], "not a whole number from -32768 to 32767, kept 0: " + Shown(row[i]));
      b.out.card.SetDate(f, v);
    } else {
      b.Put(f, row[i], kCsvColumns[f]);
    }
  }
  b.out.name = CardName(b.out.card);
  return b.out;
}

}  // namespace orvan::exchange
