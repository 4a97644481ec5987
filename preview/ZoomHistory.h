#pragma once
// The chart window's way back from a zoom. A narrower range makes the grid's
// range rule untick the rows whose files lie wholly outside it, and nothing
// ticks them again when the range widens. While the window is open it sees
// every change of the main window, remembers the ranges it passed through
// and the rows each change of range took, and gives them back when the user
// steps back or asks for the whole range. A row unticked by hand is never
// taken for one the rule took, and a row ticked again is forgotten.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "range/VisibleRange.h"

namespace vx {

// Include flags of file rows 1..n, as entries 0..n-1.
using IncludeFlags = std::vector<std::uint8_t>;

// Where a step back leads: the range to set and the file rows (1-based) to
// tick again before it is set.
struct ZoomStep {
  RangeTexts range;
  std::vector<int> rows;
};

class ZoomHistory {
 public:
  // The main window after one of its changes. A change of range by the user
  // becomes a step to go back to, taking the rows it unticked; a load (more
  // rows, the range widened by the program) and Reset (fewer rows: the
  // history goes with the files) are no steps.
  void Observe(const RangeTexts& range, const IncludeFlags& flags);
  // Watching starts again from here, attributing nothing: the window was
  // opened, or hidden while things changed. The steps are kept.
  void Rebase(const RangeTexts& range, const IncludeFlags& flags);

  bool CanGoBack() const { return !steps_.empty(); }
  // The range before the last change of range and the rows that change
  // took; nullopt when there is none. The next observed change is taken for
  // this one.
  std::optional<ZoomStep> Back();
  // Every row taken since the first narrowing, for the whole range; the
  // history starts anew.
  std::vector<int> Whole();

 private:
  struct Step {
    RangeTexts range;    // before the change
    std::set<int> taken;  // file rows the change unticked
  };
  std::vector<Step> steps_;
  bool seen_ = false;
  RangeTexts lastRange_;
  IncludeFlags lastFlags_;
  // A change the window itself asked for (a step back, the whole range):
  // what it unticks goes to the step below, not into a step of its own.
  bool ownChange_ = false;
};

}  // namespace vx
