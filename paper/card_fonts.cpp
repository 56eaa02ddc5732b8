/*
 * Picks a regular and a bold font face through fontconfig and hands them to cairo. The constructor
 * gathers the characters needed, and FindFace walks the installed fonts from the closest match on
 * until one covers them all. A missing regular face is an error, while a missing bold one is
 * replaced by the regular. The object owns the configuration and a reference to each face until it
 * is destroyed.
 */
#include "paper/card_fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>

#include "paper/paper_error.h"
#include "text/cp437.h"

namespace orvan::paper {
namespace {

// One deleter with an overload per type lets FcPtr serve all three kinds of fontconfig object.
struct FcDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
template <typename T>
using FcPtr = std::unique_ptr<T, FcDeleter>;

// Every character a card can show.
FcPtr<FcCharSet> Cp437Characters() {
  FcPtr<FcCharSet> set(FcCharSetCreate());
  for (int b = 0; b < 256; ++b) FcCharSetAddChar(set.get(), Cp437ToUnicode(static_cast<uint8_t>(b)));
  return set;
}

// The closest match to DejaVu Sans of the weight that has every character
// of `needed`; its file name goes to `file`.
cairo_font_face_t* FindFace(FcConfig* config, int weight, const FcCharSet* needed, std::string& file) {
  FcPtr<FcPattern> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, const_cast<FcCharSet*>(needed));
  // Both substitutions have to run before the sort, since fontconfig expects a completed pattern
  // when it matches.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // FcFalse keeps the full list. Trimming would drop a font whose characters are covered by
  // earlier ones together, though it might be the first to have them all by itself.
  FcPtr<FcFontSet> fonts(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  if (!fonts) return nullptr;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcCharSet* has = nullptr;
    FcChar8* name = nullptr;
    // The sort ranks by closeness only, so coverage is checked here. The set and the name belong
    // to the font's pattern and are not freed.
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetIsSubset(needed, has))
      continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &name) != FcResultMatch) continue;
    FcPtr<FcPattern> chosen(FcFontRenderPrepare(config, pattern.get(), fonts->fonts[i]));
    if (!chosen) continue;
    file = reinterpret_cast<const char*>(name);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(chosen.get());
    // Cairo reports failure through a face in an error state, not a null pointer, so the face is
    // released before the next font is tried.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(face);
      continue;
    }
    return face;
  }
  return nullptr;
}

}  // namespace

CardFonts::CardFonts() {
  // A configuration of our own, given back at the end, rather than
  // fontconfig's process-wide one that lives until the exit.
  config_ = FcInitLoadConfigAndFonts();
  if (!config_) throw PaperError("fontconfig could not be set up");
  FcPtr<FcCharSet> needed = Cp437Characters();
  regular_ = FindFace(config_, FC_WEIGHT_REGULAR, needed.get(), regular_file_);
  if (!regular_) {
    // A destructor does not run for an object whose constructor throws, so the configuration is
    // given back by hand.
    FcConfigDestroy(config_);
    throw PaperError("no installed font has every character of the cards (install fonts-dejavu-core)");
  }
  bold_ = FindFace(config_, FC_WEIGHT_BOLD, needed.get(), bold_file_);
  if (!bold_) {
    // The regular face serves for both.
    bold_ = cairo_font_face_reference(regular_);
    bold_file_ = regular_file_;
  }
}

// Both faces are released even when they are the same one, because the constructor took a second
// reference for bold_.
CardFonts::~CardFonts() {
  cairo_font_face_destroy(regular_);
  cairo_font_face_destroy(bold_);
  FcConfigDestroy(config_);
}

}  // namespace orvan::paper
