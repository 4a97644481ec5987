#pragma once
// What happens to the six range selectors, and to the grid after them, when
// files are loaded, when the list is reset, when a range is written into them
// and when the user changes one: each step in its order. The main window
// carries the steps out on its combo boxes and its grid (RangeControls).
#include <string>
#include <vector>

#include "range/RangeChoice.h"
#include "range/VisibleRange.h"

namespace vx {

// In the order the window writes them: from-date, from-hour, from-minute,
// then the three to-selectors.
enum class RangeSelector { FromDate, FromHour, FromMinute, ToDate, ToHour, ToMinute };

// The selectors and the grid as the steps see them.
class RangeControls {
 public:
  virtual ~RangeControls() = default;
  // The items of both date selectors become the days of `days`, those of both
  // hour selectors `hours` and of both minute selectors `minutes`; all empty
  // empties the lists.
  virtual void FillLists(const DaySpan& days, const std::vector<std::string>& hours,
                         const std::vector<std::string>& minutes) = 0;
  // One selector's text, written as it stands ("09" over item "9"), and the
  // list item it makes current (-1 for none).
  virtual void WriteSelector(RangeSelector selector, const std::string& text, int item) = 0;
  virtual void ShowSelectors(bool shown) = 0;
  // The grid checks every row against the range as the selectors now hold it,
  // then draws itself `times` times.
  virtual void RepaintGrid(int times) = 0;
};

class RangeSteps {
 public:
  explicit RangeSteps(RangeControls& controls) : controls_(controls) {}

  // After a load that added rows: the lists of the loaded range min..m, the
  // whole of it as the texts (any range set before is gone), the selectors
  // shown; then the grid checks its rows once.
  void Rebuild(TDateTime min, TDateTime m);
  // Reset: lists and texts empty, the selectors hidden.
  void Clear();
  // The six texts written as they are, the lists left alone (a grid row's
  // interval, the chart window's pick): each text stands on its list item, so
  // that the opened list and the arrow keys go on from the day or hour shown.
  void Write(const RangeTexts& texts);
  // The user chose an item or typed: the grid is drawn twice, the first
  // drawing clearing the include flags of rows wholly outside the range, the
  // second showing their boxes so.
  void Changed();
  // A range picked elsewhere (the chart window) is taken as if the user had
  // chosen it in the selectors.
  void Choose(const RangeTexts& texts);
  // The range of an opened setup: its rule taken on `today` (the whole
  // loaded range min..m for that rule), taken as a choice is; the rule stays
  // in force until the selectors are written otherwise.
  void Apply(const RangeChoice& rule, const CalendarDay& today, TDateTime min, TDateTime m);

  // The loaded range changed under the texts (a row removed, a file found
  // for a row): the lists become those of min..m and the texts those the
  // rule in force gives for it (the whole loaded range, a setup's rule on
  // `today`), or for a range chosen otherwise `shown` as they stand; the
  // rule stays, and the grid checks its rows once. With nothing loaded
  // (`loaded` false; min and m are then no range) the selectors are emptied
  // and hidden instead, the rule kept.
  void Refit(bool loaded, TDateTime min, TDateTime m, const RangeTexts& shown, const CalendarDay& today);
  // A setup's rule while none of its files is loaded: the selectors stay
  // hidden until a file is (Refit then writes the rule's texts).
  void Adopt(const RangeChoice& rule) { rule_ = rule; }

  // The rule the texts follow, for a setup saved now: the whole loaded range
  // after a rebuild or Reset, a setup's rule after Apply, fixed after any
  // other writing and after the user's change.
  const RangeChoice& Rule() const { return rule_; }

  // The list item `text` stands on: the day of a date text within the date
  // list, the number of an hour or minute text ("09" is item 9); -1 when the
  // list has no such item.
  int ItemOf(RangeSelector selector, const std::string& text) const;

 private:
  // The lists of the loaded range min..m.
  void FillLists(TDateTime min, TDateTime m);

  RangeControls& controls_;
  // What the lists hold.
  DaySpan days_;
  int hourItems_ = 0, minuteItems_ = 0;
  RangeChoice rule_;
};

}  // namespace vx
