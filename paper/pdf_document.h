#pragma once
// A PDF document of pages of one size, drawn with cairo's PDF surface in
// the card fonts. Lengths are in points from the top left corner of the
// page; text is UTF-8.
#include <ctime>
#include <string>
#include <string_view>

#include "paper/card_fonts.h"
#include "paper/sheets.h"

// cairo's own names for its types, so that only paper/'s sources include cairo.h.
// NOLINTBEGIN(bugprone-reserved-identifier)
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
// NOLINTEND(bugprone-reserved-identifier)

namespace orvan::paper {

struct PdfInfo {
  std::string title;
  std::time_t created = 0;  // 0: now
};

class PdfDocument {
 public:
  PdfDocument(const CardFonts& fonts, double width, double height, const PdfInfo& info);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Ends the page drawn so far and starts the next one.
  void NextPage();

  // The advance width of `text` set at `size`.
  double Width(std::string_view text, Face face, double size);
  // The height above and below the baseline of the face's lines, per point
  // of size.
  double Ascent(Face face);
  double Descent(Face face);
  // The size, at most `size`, at which `text` is no wider than `width`.
  double SizeToFit(std::string_view text, Face face, double size, double width);

  void Text(double x, double baseline, std::string_view text, Face face, double size);
  // A hairline frame, in grey.
  void Frame(const Rect& r);
  // A thin rule from (x1, y) to (x2, y).
  void Rule(double x1, double x2, double y);

  // Ends the last page and hands back the PDF. Throws PaperError when cairo
  // failed on the way.
  std::string Finish();

 private:
  void UseFont(Face face, double size);

  const CardFonts& fonts_;
  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace orvan::paper
