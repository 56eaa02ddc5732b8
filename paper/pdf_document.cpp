/*
 * Builds a PDF in memory: cairo hands its output piece by piece to Append, which collects it in
 * bytes_. One drawing context serves both measuring and drawing, so a width measured here is that
 * of the text drawn later. Errors on the way are not reported by the drawing calls; cairo keeps
 * them until Finish looks. Finish comes last, once, as it closes the surface and gives the bytes
 * away.
 */
#include "paper/pdf_document.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

#include "paper/paper_error.h"

namespace orvan::paper {
namespace {

// Called from cairo's C code, which an exception must not pass through. Lack of memory becomes a
// status instead, which the surface keeps for Finish to throw as a PaperError.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

// The date as the PDF's metadata takes it (ISO 8601, UTC).
std::string IsoDate(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  // The text takes 20 characters and the closing zero, as in 2023-11-14T22:13:20Z.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace

// Cairo keeps the address of bytes_ and the document keeps a reference to the fonts: the document
// must stay where it is, and the fonts must outlive it.
PdfDocument::PdfDocument(const CardFonts& fonts, double width, double height, const PdfInfo& info) : fonts_(fonts) {
  surface_ = cairo_pdf_surface_create_for_stream(Append, &bytes_, width, height);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "orvan-cards");
  const std::time_t created = info.created ? info.created : std::time(nullptr);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATE_DATE, IsoDate(created).c_str());
  cr_ = cairo_create(surface_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

// Destroying a surface that was not finished can still write through Append; bytes_ is alive then,
// as members go after this body.
PdfDocument::~PdfDocument() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void PdfDocument::NextPage() { cairo_show_page(cr_); }

// Face and size stay set in the context, so each measuring or text call sets both anew and does
// not depend on the call before.
void PdfDocument::UseFont(Face face, double size) {
  cairo_set_font_face(cr_, fonts_.face(face));
  cairo_set_font_size(cr_, size);
}

double PdfDocument::Width(std::string_view text, Face face, double size) {
  UseFont(face, size);
  // Cairo wants a closing zero, which a string_view need not have.
  const std::string s(text);
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  // The ink may reach past the advance (an italic or a wide accent).
  return std::max(e.x_advance, e.x_bearing + e.width);
}

double PdfDocument::Ascent(Face face) {
  UseFont(face, 1000);
  cairo_font_extents_t e;
  cairo_font_extents(cr_, &e);
  return e.ascent / 1000;
}

double PdfDocument::Descent(Face face) {
  UseFont(face, 1000);
  cairo_font_extents_t e;
  cairo_font_extents(cr_, &e);
  return e.descent / 1000;
}

double PdfDocument::SizeToFit(std::string_view text, Face face, double size, double width) {
  const double w = Width(text, face, size);
  // Text that fits keeps its size, and text without width avoids the division. Otherwise size 10,
  // 200 points wide in a space of 150, gives 10 * 150 / 200 * 0.995 = 7.46.
  if (w <= width || w <= 0) return size;
  // Widths grow with the size; a little off for the rounding of the hinting.
  return size * width / w * 0.995;
}

void PdfDocument::Text(double x, double baseline, std::string_view text, Face face, double size) {
  UseFont(face, size);
  const std::string s(text);
  cairo_move_to(cr_, x, baseline);
  cairo_show_text(cr_, s.c_str());
}

void PdfDocument::Frame(const Rect& r) {
  // Saved and restored so that the grey and the line width do not carry over to later text and
  // rules.
  cairo_save(cr_);
  cairo_set_source_rgb(cr_, 0.6, 0.6, 0.6);
  cairo_set_line_width(cr_, 0.3);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void PdfDocument::Rule(double x1, double x2, double y) {
  cairo_save(cr_);
  cairo_set_line_width(cr_, 0.5);
  cairo_move_to(cr_, x1, y);
  cairo_line_to(cr_, x2, y);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

std::string PdfDocument::Finish() {
  // Ends the last page, so NextPage belongs between pages and not after the last one.
  cairo_show_page(cr_);
  cairo_surface_finish(surface_);
  // Read after the finish, which writes the end of the PDF and can itself fail.
  const cairo_status_t status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    throw PaperError(std::string("the PDF could not be made: ") +
                     cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : cairo_status(cr_)));
  return std::move(bytes_);
}

}  // namespace orvan::paper
