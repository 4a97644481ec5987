#pragma once
// Thinning a line to the columns it is drawn into, as the points arrive: of
// each run of neighbouring points that fall into one column, the first, the
// lowest, the highest and the last are kept in their order (a run of four or
// fewer whole). The line then covers in every column what the whole line
// covers, no spike is lost, and a series far denser than the page or the
// window can show is drawn from a few points per column. The chart window,
// the PDF export and the renderer all thin this one way.
#include <cmath>
#include <cstddef>

namespace vx::sheet {

// `keep(x, y)` receives the kept points in order. Columns are `width` wide
// from `origin`; a width that is not positive keeps every point.
template <class Keep>
class ColumnThinner {
 public:
  ColumnThinner(double origin, double width, Keep keep) : origin_(origin), width_(width), keep_(keep) {}

  void Add(double x, double y) {
    if (!(width_ > 0)) {
      keep_(x, y);
      return;
    }
    const double column = std::floor((x - origin_) / width_);
    if (count_ > 0 && column != column_) Flush();
    if (count_ == 0) {
      column_ = column;
      first_ = low_ = high_ = {x, y, 0};
    }
    if (count_ < 4) run_[count_] = {x, y, count_};
    if (y < low_.y) low_ = {x, y, count_};
    if (y > high_.y) high_ = {x, y, count_};
    last_ = {x, y, count_};
    ++count_;
  }

  // Hands over the last run.
  void Finish() {
    if (count_ > 0) Flush();
  }

 private:
  struct Point {
    double x = 0, y = 0;
    std::size_t index = 0;
  };

  void Flush() {
    if (count_ <= 4) {
      for (std::size_t i = 0; i < count_; ++i) keep_(run_[i].x, run_[i].y);
    } else {
      const Point& earlier = low_.index <= high_.index ? low_ : high_;
      const Point& later = low_.index <= high_.index ? high_ : low_;
      const Point* picks[4] = {&first_, &earlier, &later, &last_};
      std::size_t previous = count_;  // none yet
      for (const Point* pick : picks) {
        if (pick->index != previous) keep_(pick->x, pick->y);
        previous = pick->index;
      }
    }
    count_ = 0;
  }

  double origin_, width_;
  Keep keep_;
  double column_ = 0;
  std::size_t count_ = 0;
  Point run_[4];
  Point first_, low_, high_, last_;
};

}  // namespace vx::sheet
