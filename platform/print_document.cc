/*
 * Records text lines with their positions first and draws them in one pass at the end. Write and
 * Advance move next_top_ down the last page, NewPage adds a page and resets it, and Finish goes
 * through pages_ once the total is known, so it can number the pages. Heights are measured on the
 * context in Measure, while drawing uses layouts made for the PDF; both work at 72 dpi with fonts
 * from Describe, so the recorded positions fit what is drawn.
 */
#include "platform/print_document.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

namespace vx {
namespace {

constexpr double kPointsPerInch = 72;

// The caller owns the description and must free it.
PangoFontDescription* Describe(const PrintFont& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.name.c_str());
  // Pango takes sizes as integers in 1/PANGO_SCALE of a point: 12 pt becomes 12 * 1024 = 12288. A
  // size of 0 or less falls back to 10 pt.
  pango_font_description_set_size(description,
                                  (font.size_pt > 0 ? font.size_pt : 10) * PANGO_SCALE);
  pango_font_description_set_weight(description,
                                    (font.style & 1) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   (font.style & 2) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// Pango wants UTF-8; a line from a file may hold anything.
std::string ValidUtf8(const std::string& text) {
  // With an explicit length, a NUL inside the text counts as invalid and is replaced too, so
  // building a string from the C pointer loses nothing.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

// A one-line layout of `text` in `font`, ready to draw on `cr`.
PangoLayout* LineLayout(cairo_t* cr, const std::string& text, const PrintFont& font) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Pango's cairo default is 96 dpi, at which a 12 pt font would come out 16 points high. The
  // layout has to be told of the change to its context.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), kPointsPerInch);
  pango_layout_context_changed(layout);
  PangoFontDescription* description = Describe(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  // A font description cannot carry underline or strike-out, so these go in as attributes, which
  // by default span the whole text. The list owns the attributes put into it, and the layout keeps
  // its own reference to the list.
  PangoAttrList* attributes = pango_attr_list_new();
  if (font.style & 4)
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.style & 8) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  std::string valid = ValidUtf8(text);
  pango_layout_set_text(layout, valid.c_str(), static_cast<int>(valid.size()));
  return layout;
}

}  // namespace

// A pango context bound to no surface, so that lines can be measured before Finish creates the
// PDF.
struct PrintDocument::Measure {
  Measure() {
    context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_resolution(context, kPointsPerInch);
  }
  ~Measure() { g_object_unref(context); }
  PangoContext* context;
};

// Letter portrait is 612 by 792 points and legal 612 by 1008; landscape swaps the two. The
// document starts with one empty page, so pages_.back() is valid from the first Write.
PrintDocument::PrintDocument(PaperSize paper, Orientation orientation, const PageLayout& layout)
    : layout_(layout),
      pages_(1),
      next_top_(layout.body_top),
      measure_(std::make_unique<Measure>()) {
  double short_side = 8.5 * kPointsPerInch;
  double long_side = (paper == PaperSize::kLegal ? 14 : 11) * kPointsPerInch;
  bool portrait = orientation == Orientation::kPortrait;
  width_ = portrait ? short_side : long_side;
  height_ = portrait ? long_side : short_side;
}

// Defined here, where Measure is complete, because the unique_ptr has to delete it.
PrintDocument::~PrintDocument() = default;

double PrintDocument::LineHeight(const PrintFont& font) const {
  PangoFontDescription* description = Describe(font);
  // The metrics belong to the font and not to a text, so lines in one font are equally high
  // whatever they say.
  PangoFontMetrics* metrics = pango_context_get_metrics(measure_->context, description, nullptr);
  double height = static_cast<double>(pango_font_metrics_get_ascent(metrics) +
                                      pango_font_metrics_get_descent(metrics)) /
                  PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  pango_font_description_free(description);
  return height;
}

// A line may end exactly at body_bottom. With a body from 72 to 720 and a height of 12, a line at
// 708 stays on the page, and the next, at 720, moves to 72 on a new one.
void PrintDocument::Write(const std::string& text, Align align, double column) {
  double height = LineHeight(font_);
  // A line taller than the whole body still goes on its own page rather than
  // starting pages forever.
  if (next_top_ + height > layout_.body_bottom && next_top_ > layout_.body_top) NewPage();
  // The font is stored by value, so a later SetFont leaves this line as it is.
  pages_.back().push_back(Line{text, font_, align, column, next_top_});
  next_top_ += height;
}

// No page check here: blank lines may run past the body, and the next Write then opens the page
// without carrying them over.
void PrintDocument::Advance() { next_top_ += LineHeight(font_); }

void PrintDocument::NewPage() {
  pages_.emplace_back();
  next_top_ = layout_.body_top;
}

bool PrintDocument::Finish(const std::string& path, std::string* error) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width_, height_);
  cairo_t* cr = cairo_create(surface);
  auto draw = [&](const std::string& text, const PrintFont& font, Align align, double column,
                  double top) {
    PangoLayout* layout = LineLayout(cr, text, font);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Extents come in pango units. On paper 612 wide, a text 100 wide is centred at x = 256; with
    // the right edge at 540 it starts at 440. Only left alignment uses `column`.
    double width = static_cast<double>(logical.width) / PANGO_SCALE;
    double x = column;
    if (align == Align::kCenter) x = (width_ - width) / 2;
    if (align == Align::kRight) x = layout_.right - width;
    cairo_move_to(cr, x, top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  };
  int count = page_count();
  for (int page = 0; page < count; ++page) {
    // The paper's edge cuts every line; nothing wraps.
    for (const Line& line : pages_[page])
      draw(line.text, line.font, line.align, line.column, line.top);
    std::string number = "Page " + std::to_string(page + 1) + " of " + std::to_string(count);
    draw(number, page_number_font_, Align::kRight, 0, layout_.page_number_line);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the file, so the status is read after it, and before the
  // surface is released. A path that could not be opened shows up here as well.
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace vx
