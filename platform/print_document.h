#ifndef VANTORIX_PLATFORM_PRINT_DOCUMENT_H_
#define VANTORIX_PLATFORM_PRINT_DOCUMENT_H_

#include <memory>
#include <string>
#include <vector>

namespace vx {

// A font as the print job names it. Style bits: 1 bold, 2 italic, 4 underline,
// 8 strike-out. A family the system lacks is replaced by fontconfig's closest.
struct PrintFont {
  std::string name;
  int size_pt = 10;
  int style = 0;
};

enum class PaperSize { kLetter, kLegal };
enum class Orientation { kPortrait, kLandscape };

// The page layout in points (72 per inch) from the paper's top left corner.
struct PageLayout {
  double left = 0;
  double right = 0;
  // The baseline area of the page-number line starts here.
  double page_number_line = 0;
  double body_top = 0;
  double body_bottom = 0;
};

// The print-and-preview component: records a text report line by line, with
// automatic paging, and renders it as a PDF when finished, so that every page
// can carry "Page n of m". Lines are never wrapped; a line wider than the
// paper is cut at its edge. Rendering uses cairo and pango at 72 dpi, so sizes
// are points.
//
// Usage: set the font, then Write* and Advance/NewPage in reading order, then
// Finish. One object makes one document.
class PrintDocument {
 public:
  enum class Align { kLeft, kCenter, kRight };

  PrintDocument(PaperSize paper, Orientation orientation, const PageLayout& layout);
  ~PrintDocument();
  PrintDocument(const PrintDocument&) = delete;
  PrintDocument& operator=(const PrintDocument&) = delete;

  // The font of the lines written from now on.
  void SetFont(const PrintFont& font) { font_ = font; }
  const PrintFont& font() const { return font_; }
  // The font of the "Page n of m" line of every page.
  void SetPageNumberFont(const PrintFont& font) { page_number_font_ = font; }

  // Writes `text` on the next line: left at `column` points, centred on the
  // middle of the paper, or ending at the layout's right edge. A line that
  // would end below the body starts a new page first.
  void Write(const std::string& text, Align align, double column = 0);
  // An empty line.
  void Advance();
  void NewPage();

  // Renders every recorded page into a PDF at `path`. False, with `error`,
  // when the file cannot be written.
  bool Finish(const std::string& path, std::string* error);

  int page_count() const { return static_cast<int>(pages_.size()); }
  double paper_width() const { return width_; }
  double paper_height() const { return height_; }

 private:
  struct Line {
    std::string text;
    PrintFont font;
    Align align;
    double column;
    double top;
  };

  double LineHeight(const PrintFont& font) const;

  double width_;
  double height_;
  PageLayout layout_;
  PrintFont font_;
  PrintFont page_number_font_;
  std::vector<std::vector<Line>> pages_;
  // The top of the next line on the last page.
  double next_top_;
  struct Measure;
  std::unique_ptr<Measure> measure_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_PRINT_DOCUMENT_H_
