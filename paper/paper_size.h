#pragma once
// Paper sizes: the named ones, and the one the user prints on, from the
// environment the way the print tools take it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvan::paper {

constexpr double kPointsPerInch = 72.0;
constexpr double kPointsPerMm = 72.0 / 25.4;

struct PaperSize {
  std::string name;              // "letter", "a4", ...; empty for a size without a name
  double width = 0, height = 0;  // points
};

// A named size ("letter", "A4", case ignored), or nothing.
std::optional<PaperSize> NamedPaper(std::string_view name);
// A length given as a number with mm, cm, in or pt ("63.5mm"), in points.
std::optional<double> ParseLength(std::string_view text);
// A named size, or width x height with one unit at the end ("210x297mm").
std::optional<PaperSize> ParsePaper(std::string_view text);
// The named size within 2 mm of w x h millimetres, or that size unnamed.
PaperSize PaperOfMillimetres(double width_mm, double height_mm);
bool IsLetter(const PaperSize& paper);
// The paper as the print system names it: "Letter", "A4", or
// "Custom.WxHmm" for a size without a name.
std::string MediaName(const PaperSize& paper);
// The paper as a report names it: "a4", or "WxHmm".
std::string PaperName(const PaperSize& paper);
// The sizes known by name, as a report lists them: "letter, legal, a4, a5
// or WxH with a unit".
std::string KnownPapers();

// What the environment says about the paper, gathered by DefaultPaper.
struct PaperSources {
  std::string papersize_variable;          // $PAPERSIZE
  std::optional<std::string> locale_name;  // the locale of LC_PAPER
  int locale_width_mm = 0, locale_height_mm = 0;
  std::string papersize_file;  // the text of $PAPERCONF or /etc/papersize
  std::string papersize_file_name = "/etc/papersize";
};
// Why a paper will not do for what is to be printed on it; "" when it will.
using PaperCheck = std::function<std::string(const PaperSize&)>;
// The paper: $PAPERSIZE when it gives a size (a name or WxH with a unit),
// then the locale's paper when LC_PAPER (or LC_ALL, or LANG) names a locale
// other than C or POSIX, then the first size in the papersize file, else
// A4. A source that gives no size it can read, or one that `check` finds
// unfit, is passed over with a line in `warnings` that names it and the
// paper used instead.
PaperSize ChoosePaper(const PaperSources& sources, std::vector<std::string>* warnings = nullptr,
                      const PaperCheck& check = {});
// ChoosePaper on this process's environment.
PaperSize DefaultPaper(std::vector<std::string>* warnings = nullptr, const PaperCheck& check = {});

}  // namespace orvan::paper
