#pragma once
// What a sheet's export to PDF is given beside its own page.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

class QPainter;

namespace vx::sheet {

// Draws one more page after the charts' page: the painter works in points
// from the paper's top-left corner. The page has the charts' paper, or the
// same paper upright where `portrait` is set (a journal of days under a
// landscape chart).
class PageDrawer {
 public:
  using Draw = std::function<void(QPainter& painter, double paperWidth, double paperHeight)>;
  PageDrawer() = default;
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, QPainter&, double, double>>>
  PageDrawer(F draw, bool portrait = false) : draw_(std::move(draw)), portrait_(portrait) {}
  void operator()(QPainter& painter, double paperWidth, double paperHeight) const {
    draw_(painter, paperWidth, paperHeight);
  }
  bool Portrait() const { return portrait_; }

 private:
  Draw draw_;
  bool portrait_ = false;
};

// The finished PDF's bytes turned into those saved (a file embedded, a
// signature added) before anything is written; when it throws, nothing is.
using PdfFinisher = std::function<std::string(std::string pdf)>;

}  // namespace vx::sheet
