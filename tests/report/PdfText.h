#pragma once
// What a PDF shows, read back with poppler's tools: its pages, the text of
// a page and the words of a page with their boxes.
#include <string>
#include <vector>

namespace vx::test {

bool HavePoppler();
int PdfPageCount(const std::string& pdf);  // -1 when it cannot be read
std::string PdfPageText(const std::string& pdf, int page, bool layout = false);

// A word as set on the page, in points from the page's top-left corner.
struct PdfWord {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int page = 0;
  // The type size the word was set in, from its box: the ascent and
  // descent of Arial and its Liberation twin, 1.117 of the size.
  double Size() const { return (yMax - yMin) / 1.117; }
};
// Every word of pages `first` to `last` (0: to the end).
std::vector<PdfWord> PdfWords(const std::string& pdf, int first = 1, int last = 0);

}  // namespace vx::test
