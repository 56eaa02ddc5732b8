/*
 * Converts text between UTF-8 and the card's code page 437 and keeps account of what was lost. On
 * the way in, FitText decodes the value, joins letters with their combining marks, maps each
 * character or takes its form from PlainForm, and stops storing at the field's width while it goes
 * on counting. The resulting Fitted feeds both StoreText, which writes the bytes, and DescribeFit,
 * which words the report. FieldUtf8 goes the other way.
 */
#include "formats/text_convert.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "text/cp437.h"

namespace orvan::formats {

std::string FieldUtf8(const CardRecord& card, int field, bool* zero_bytes) {
  std::string_view raw = card.Text(field);
  // Looks at the whole field, so zeros in the trailing fill, which are dropped below, are reported
  // too.
  if (zero_bytes) *zero_bytes = raw.find('\0') != std::string_view::npos;
  size_t end = raw.size();
  while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0')) --end;
  return Cp437ToUtf8(raw.substr(0, end));
}

std::string PlainForm(char32_t ch) {
  static std::map<char32_t, std::string> known;
  if (auto it = known.find(ch); it != known.end()) return it->second;
  // glibc's transliteration tables, from a UTF-8 locale of this thread only.
  static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string result;
  // When the locale could not be made the result stays empty, and FitText writes "?" instead.
  if (utf8 && ch != 0xFFFD) {
    // Switches the calling thread only; the old locale has to be put back below whether or not
    // iconv opens.
    locale_t old = ::uselocale(utf8);
    iconv_t cd = ::iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      std::string in;
      AppendUtf8(in, ch);
      char out[16];
      char* ip = in.data();
      size_t il = in.size();
      char* op = out;
      size_t ol = sizeof out;
      // A transliteration may return a positive count, so only -1 is failure. That includes a form
      // too long for the buffer.
      if (::iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0) {
        result.assign(out, static_cast<size_t>(op - out));
        for (char c : result)
          if (c < 0x20 || c > 0x7E || c == '?') result.clear();
      }
      ::iconv_close(cd);
    }
    ::uselocale(old);
  }
  // Empty results are kept as well, so a character without a plain form is not looked up again.
  known.emplace(ch, result);
  return result;
}

namespace {

// The accented Latin-1 letters as base letter and combining mark, for text
// that arrives decomposed ("e" and U+0301 for "é", as some systems write it).
struct Composed {
  char32_t letter;
  char base;
  char32_t mark;
};
// Holds capitals only, as Compose derives the small letters from them. The small y with diaeresis
// has its own row because its capital lies outside Latin-1.
constexpr Composed kComposed[] = {{0xC0, 'A', 0x300}, {0xC1, 'A', 0x301}, {0xC2, 'A', 0x302}, {0xC3, 'A', 0x303},
                                  {0xC4, 'A', 0x308}, {0xC5, 'A', 0x30A}, {0xC7, 'C', 0x327}, {0xC8, 'E', 0x300},
                                  {0xC9, 'E', 0x301}, {0xCA, 'E', 0x302}, {0xCB, 'E', 0x308}, {0xCC, 'I', 0x300},
                                  {0xCD, 'I', 0x301}, {0xCE, 'I', 0x302}, {0xCF, 'I', 0x308}, {0xD1, 'N', 0x303},
                                  {0xD2, 'O', 0x300}, {0xD3, 'O', 0x301}, {0xD4, 'O', 0x302}, {0xD5, 'O', 0x303},
                                  {0xD6, 'O', 0x308}, {0xD9, 'U', 0x300}, {0xDA, 'U', 0x301}, {0xDB, 'U', 0x302},
                                  {0xDC, 'U', 0x308}, {0xDD, 'Y', 0x301}, {0xFF, 'y', 0x308}};

bool IsCombining(char32_t ch) { return ch >= 0x300 && ch <= 0x36F; }

// Tries each mark against the last character written. For "e" and U+0301 the row of 0xC9 matches
// by its small letter and gives 0xC9 + 0x20 = 0xE9. A mark that finds no row stays in the text,
// and FitText leaves it out and reports it.
std::u32string Compose(const std::u32string& text) {
  std::u32string out;
  for (char32_t ch : text) {
    if (IsCombining(ch) && !out.empty()) {
      char32_t prev = out.back();
      for (const Composed& c : kComposed) {
        if (c.mark != ch) continue;
        if (prev == static_cast<char32_t>(c.base)) {
          out.back() = c.letter;
          ch = 0;
          break;
        }
        // The lower-case letters lie 0x20 above the capitals.
        if (c.letter != 0xFF && c.base >= 'A' && c.base <= 'Z' && prev == static_cast<char32_t>(c.base + 0x20)) {
          out.back() = c.letter + 0x20;
          ch = 0;
          break;
        }
      }
      // Zero says that the mark went into the letter before it; a real zero character is not
      // combining and does not get here.
      if (ch == 0) continue;
    }
    out.push_back(ch);
  }
  return out;
}

}  // namespace

// The length counts every character the value would need, while bytes stops at the width: three
// "Ł" at width 2 give "LL" with length 3, and so cut.
Fitted FitText(std::string_view utf8, size_t width) {
  Fitted f;
  std::u32string text = Compose(DecodeUtf8(utf8, &f.invalid_utf8));
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    if (ch == '\n' && i > 0 && text[i - 1] == '\r') continue;  // CR LF is one break
    uint8_t byte;
    if (ch == '\r' || ch == '\n' || ch == '\t') {
      f.line_breaks = true;
      byte = ' ';
    } else if (ch == 0xFFFD && f.invalid_utf8) {
      // Only for text with broken bytes. A U+FFFD in valid text goes on to the lookup below and is
      // reported as a character of its own.
      byte = '?';
    } else if (auto b = UnicodeToCp437(ch)) {
      byte = *b;
    } else {
      // An accent that fits no letter is left out; any other character
      // goes in as its plain form, or as ?.
      std::string plain;
      if (!IsCombining(ch)) plain = PlainForm(ch);
      if (plain.empty() && !IsCombining(ch)) plain.assign(1, '?');
      if (std::none_of(f.unmapped.begin(), f.unmapped.end(), [&](const auto& u) { return u.first == ch; }))
        f.unmapped.emplace_back(ch, plain);
      // A plain form takes as many places as it has letters, so "€" uses three and may itself be
      // cut.
      for (char c : plain) {
        ++f.length;
        if (f.bytes.size() < width) f.bytes.push_back(c);
      }
      continue;
    }
    ++f.length;
    if (f.bytes.size() < width) f.bytes.push_back(static_cast<char>(byte));
  }
  f.cut = f.length > width;
  return f;
}

std::string DescribeFit(const Fitted& f, size_t width) {
  std::string why;
  auto add = [&](const std::string& part) {
    if (!why.empty()) why += "; ";
    why += part;
  };
  if (!f.unmapped.empty()) {
    std::string chars;
    for (const auto& [ch, plain] : f.unmapped) {
      if (!chars.empty()) chars += ", ";
      // Written as a number, since a control character does not show and a mark would join the
      // character before it.
      if (ch < 0x20 || ch == 0x7F || IsCombining(ch)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(ch));
        chars += hex;
      } else {
        AppendUtf8(chars, ch);
      }
      chars += plain.empty() ? " left out" : " as " + plain;
    }
    add("no code page 437 form: " + chars);
  }
  if (f.invalid_utf8) add("invalid UTF-8 as ?");
  if (f.line_breaks) add("line breaks as blanks");
  if (f.cut) add("cut to " + std::to_string(width) + (width == 1 ? " character" : " characters"));
  if (why.empty()) return why;
  // The quoted text is what the card holds, turned back into UTF-8 for the report.
  std::string kept = Cp437ToUtf8(f.bytes);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return "kept as \"" + kept + "\" (" + why + ")";
}

// The value must have been fitted to this field's own width.
void StoreText(CardRecord& card, int field, const Fitted& f) { card.SetText(field, f.bytes); }

}  // namespace orvan::formats
