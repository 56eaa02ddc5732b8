/*
 * Turns paper names, typed sizes and the settings of the environment into a PaperSize measured in
 * points. Typed text goes to ParsePaper, which tries the known names and then a width and height
 * with a unit. DefaultPaper gathers the PAPERSIZE variable, the paper locale and the papersize
 * file, and leaves the decision to ChoosePaper, which reads no environment itself and so can be
 * given made-up sources. A size with an empty name is a custom one, which MediaName and PaperName
 * spell out in millimetres.
 */
#include "paper/paper_size.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "text/text_format.h"

namespace orvan::paper {
namespace {

struct NamedSize {
  const char* name;
  const char* media;  // as CUPS names it
  double width_mm, height_mm;
};
// Names have to be in lower case here, because NamedPaper lowers what it is given before it
// compares.
constexpr NamedSize kPapers[] = {
    {"letter", "Letter", 215.9, 279.4},
    {"legal", "Legal", 215.9, 355.6},
    {"a4", "A4", 210.0, 297.0},
    {"a5", "A5", 148.0, 210.0},
};

PaperSize Make(const NamedSize& n) { return {n.name, n.width_mm * kPointsPerMm, n.height_mm * kPointsPerMm}; }

// The first word of the first line that is not a comment, as libpaper reads
// the papersize file.
std::string FirstName(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    // A blank line yields no word and is passed over like a comment; anything after the first word
    // is ignored.
    if (words >> word && word[0] != '#') return word;
  }
  return "";
}

// These locales express no wish about paper, so their size must not win over the papersize file.
// The dot in the prefix matters: "C.UTF-8" is matched, "ca_ES" is not.
bool SaysNothing(const std::string& locale) {
  const std::string l = LowerAZ(locale);
  return l.empty() || l == "c" || l == "posix" || l.rfind("c.", 0) == 0;
}

// Takes at most 4096 bytes. A file that cannot be opened gives an empty string, which ChoosePaper
// takes as a source with nothing to say.
std::string ReadSmallFile(const char* path) {
  std::ifstream in(path);
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// A numeric locale item: glibc hands back the number in the place of the
// string pointer (a union of the two), as its own `locale -k` reads it.
int LocaleNumber(nl_item item, locale_t loc) {
  const char* p = ::nl_langinfo_l(item, loc);
  unsigned int word = 0;
  // Copies the bytes of the pointer itself; `p` is no address here and must not be followed.
  std::memcpy(&word, &p, sizeof word);
  // A value too large to be a length in millimetres becomes 0, which ChoosePaper takes as no size
  // given.
  return word <= 10000 ? static_cast<int>(word) : 0;
}

// The units a length may be given in.
struct UnitName {
  std::string_view suffix;
  double points;
};
constexpr UnitName kUnits[] = {{"mm", kPointsPerMm}, {"cm", 10 * kPointsPerMm}, {"in", kPointsPerInch}, {"pt", 1.0}};

std::optional<double> Number(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
  // The whole text has to be a number: "1e3" stops at the e, as the fixed format takes no
  // exponent, and is refused. A minus sign does pass, so range checks are up to the callers.
  if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The unit at the end of `text`, and the text before it.
const UnitName* UnitOf(std::string_view text, std::string_view& number) {
  // The text must be longer than the suffix, so a bare "mm" has no unit. `number` is a view into
  // `text`, and is set only when a unit is found.
  for (const UnitName& u : kUnits)
    if (text.size() > u.suffix.size() && LowerAZ(text.substr(text.size() - u.suffix.size())) == u.suffix) {
      number = text.substr(0, text.size() - u.suffix.size());
      return &u;
    }
  return nullptr;
}

}  // namespace

std::optional<double> ParseLength(std::string_view text) {
  std::string_view number;
  const UnitName* unit = UnitOf(text, number);
  if (!unit) return std::nullopt;
  const std::optional<double> v = Number(number);
  if (!v) return std::nullopt;
  return *v * unit->points;
}

std::optional<PaperSize> ParsePaper(std::string_view text) {
  if (auto p = NamedPaper(text)) return p;
  const size_t x = LowerAZ(text).find('x');
  if (x == std::string_view::npos) return std::nullopt;
  std::string_view height;
  // The one unit at the end serves both sides: "210x297mm" is 210 mm by 297 mm, while
  // "210mmx297mm" is refused because "210mm" is not a number. Without a unit `h` stays empty, so
  // the return below comes before `unit` is used.
  const UnitName* unit = UnitOf(text.substr(x + 1), height);
  const std::optional<double> w = Number(text.substr(0, x));
  const std::optional<double> h = unit ? Number(height) : std::nullopt;
  if (!w || !h) return std::nullopt;
  return PaperSize{"", *w * unit->points, *h * unit->points};
}

std::optional<PaperSize> NamedPaper(std::string_view name) {
  const std::string l = LowerAZ(name);
  for (const NamedSize& n : kPapers)
    if (l == n.name) return Make(n);
  return std::nullopt;
}

PaperSize PaperOfMillimetres(double width_mm, double height_mm) {
  // The 2 mm of play is for sources in whole millimetres: 216 x 279 is 0.1 and 0.4 off letter and
  // gets its name. Sides are not swapped, so 297 x 210 stays a custom size.
  for (const NamedSize& n : kPapers)
    if (std::fabs(n.width_mm - width_mm) <= 2 && std::fabs(n.height_mm - height_mm) <= 2) return Make(n);
  return {"", width_mm * kPointsPerMm, height_mm * kPointsPerMm};
}

bool IsLetter(const PaperSize& paper) { return paper.name == "letter"; }

std::string MediaName(const PaperSize& paper) {
  for (const NamedSize& n : kPapers)
    if (paper.name == n.name) return n.media;
  char text[64];
  // A size typed as 8.5x11in has no name, so it comes out as "Custom.215.9x279.4mm" and not as
  // "Letter".
  std::snprintf(text, sizeof text, "Custom.%.1fx%.1fmm", paper.width / kPointsPerMm, paper.height / kPointsPerMm);
  return text;
}

std::string PaperName(const PaperSize& paper) {
  if (!paper.name.empty()) return paper.name;
  char text[64];
  // Rounded to tenths first, after which %g drops a needless ".0": 210.04 is shown as 210.
  std::snprintf(text, sizeof text, "%gx%gmm", std::round(paper.width / kPointsPerMm * 10) / 10,
                std::round(paper.height / kPointsPerMm * 10) / 10);
  return text;
}

std::string KnownPapers() {
  std::string names;
  for (const NamedSize& n : kPapers) names += std::string(names.empty() ? "" : ", ") + n.name;
  return names + " or WxH with a unit";
}

// Asks the variable, then the locale, then the file, and stops at the first size that `check`
// accepts; an empty reason from it means the size fits. Sources after that one are not judged and
// give no warning.
PaperSize ChoosePaper(const PaperSources& s, std::vector<std::string>* warnings, const PaperCheck& check) {
  std::vector<std::string> passed;  // the sources passed over, each with why
  // A size a source gave: taken when it fits.
  auto take = [&](const std::string& source, const std::optional<PaperSize>& p) -> std::optional<PaperSize> {
    if (!p) {
      passed.push_back(source + ": not a paper size known here (" + KnownPapers() + ")");
      return std::nullopt;
    }
    const std::string why = check ? check(*p) : std::string();
    if (!why.empty()) {
      passed.push_back(source + ": " + why);
      return std::nullopt;
    }
    return p;
  };
  std::optional<PaperSize> chosen;
  if (!s.papersize_variable.empty()) chosen = take("PAPERSIZE=" + s.papersize_variable, ParsePaper(s.papersize_variable));
  if (!chosen && s.locale_name && !SaysNothing(*s.locale_name) && s.locale_width_mm > 0 && s.locale_height_mm > 0)
    chosen = take("the paper of the locale " + *s.locale_name,
                  PaperOfMillimetres(s.locale_width_mm, s.locale_height_mm));
  const std::string in_file = FirstName(s.papersize_file);
  if (!chosen && !in_file.empty()) chosen = take(s.papersize_file_name + ": " + in_file, ParsePaper(in_file));
  // The fallback is not put through `check`, so a caller can get a4 even where its check would
  // refuse it.
  PaperSize paper = chosen.value_or(*NamedPaper("a4"));
  // Warnings wait until the choice is made, because each one ends with the paper used:
  // "PAPERSIZE=b9: not a paper size known here (...); a4 used".
  if (warnings)
    for (const std::string& p : passed) warnings->push_back(p + "; " + PaperName(paper) + " used");
  return paper;
}

PaperSize DefaultPaper(std::vector<std::string>* warnings, const PaperCheck& check) {
  PaperSources s;
  if (const char* v = std::getenv("PAPERSIZE")) s.papersize_variable = v;
  // The user's locale for paper alone, without changing the program's.
  if (locale_t loc = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr))) {
    // The name and both measures are read before freelocale, as they belong to `loc`.
    s.locale_name = ::nl_langinfo_l(_NL_LOCALE_NAME(LC_PAPER), loc);
    s.locale_width_mm = LocaleNumber(_NL_PAPER_WIDTH, loc);
    s.locale_height_mm = LocaleNumber(_NL_PAPER_HEIGHT, loc);
    ::freelocale(loc);
  }
  const char* conf = std::getenv("PAPERCONF");
  // An empty PAPERCONF leaves the file name that PaperSources starts with.
  if (conf && *conf) s.papersize_file_name = conf;
  s.papersize_file = ReadSmallFile(s.papersize_file_name.c_str());
  return ChoosePaper(s, warnings, check);
}

}  // namespace orvan::paper
