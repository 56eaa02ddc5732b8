#pragma once
// The fonts the cards are set in on paper: found through fontconfig among
// the fonts that have every character of code page 437 (DejaVu Sans, Debian's
// fonts-dejavu-core, is the one asked for first).
#include <string>

// The libraries' own names for their types, so that only paper/'s sources
// include cairo.h and fontconfig.h.
// NOLINTBEGIN(bugprone-reserved-identifier)
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _FcConfig FcConfig;
// NOLINTEND(bugprone-reserved-identifier)

namespace orvan::paper {

enum class Face { kRegular, kBold };

class CardFonts {
 public:
  // Throws PaperError when no installed font has every character.
  CardFonts();
  ~CardFonts();
  CardFonts(const CardFonts&) = delete;
  CardFonts& operator=(const CardFonts&) = delete;

  cairo_font_face_t* face(Face f) const { return f == Face::kBold ? bold_ : regular_; }
  // The font file of each face.
  const std::string& file(Face f) const { return f == Face::kBold ? bold_file_ : regular_file_; }

 private:
  FcConfig* config_ = nullptr;
  cairo_font_face_t* regular_ = nullptr;
  cairo_font_face_t* bold_ = nullptr;
  std::string regular_file_, bold_file_;
};

}  // namespace orvan::paper
