/*
 * Keeps the row ticks in step with the visualized range. ChooseZoomRange compares the ticks before
 * and after a range choice and sets marks in SeriesUntickedByZoom; CheckRowsAgainstRange later
 * uses those marks to decide which rows get their tick back. NoReadingsInRangeNote changes nothing
 * and only words the case where no loaded file reaches into the range.
 */
#include "state/RangeTicks.h"

#include <algorithm>

namespace vx {

void CheckRowsAgainstRange(ProgramState& state, const std::vector<RowPlacement>& placements) {
  const size_t rows = std::min(placements.size(), static_cast<size_t>(kMaxFileRows));
  for (size_t r = 1; r <= rows; ++r) {
    switch (placements[r - 1]) {
      case RowPlacement::Outside:
        // The zoom mark is left as it is, so a marked row can still regain its tick later.
        state.SeriesInclude[r] = 0;
        break;
      case RowPlacement::Inside:
        // A marked row whose file is missing stays unticked, yet loses its mark below.
        if (state.SeriesUntickedByZoom[r] && !state.FileMissing(static_cast<int>(r))) state.SeriesInclude[r] = 1;
        state.SeriesUntickedByZoom[r] = false;
        break;
      case RowPlacement::Unknown:
        break;
    }
  }
}

void ChooseZoomRange(ProgramState& state, const std::function<void()>& choose) {
  // A copy, because the callback changes the ticks in place.
  const auto before = state.SeriesInclude;
  choose();
  const int rows = std::min(state.FileRowCount(), kMaxFileRows);
  for (int r = 1; r <= rows; ++r) {
    const auto i = static_cast<size_t>(r);
    if (before[i] == 1 && state.SeriesInclude[i] != 1) state.SeriesUntickedByZoom[i] = true;
  }
}

std::string NoReadingsInRangeNote(const ProgramState& state, const RangeChoice& rule,
                                  const RangeTexts& texts) {
  if (rule.kind != RangeKind::LastDays && rule.kind != RangeKind::LastMonth &&
      rule.kind != RangeKind::ThisMonth)
    return {};
  RangeBounds bounds;
  try {
    bounds = ReadBounds(texts);
  } catch (const std::exception&) {
    return {};
  }
  bool anyLoaded = false;
  const int rows = std::min(state.FileRowCount(), kMaxFileRows);
  for (int r = 1; r <= rows; ++r) {
    if (state.FileMissing(r)) continue;
    anyLoaded = true;
    if (PlaceExtent(state.SeriesExtent[static_cast<size_t>(r)], bounds) == RowPlacement::Inside) return {};
  }
  // With nothing loaded, the range is not what leaves the report empty.
  if (!anyLoaded) return {};
  return "В визуализируемом диапазоне (" + RangeKindText(rule) + ": " + BoundText(bounds.from) +
         " - " + BoundText(bounds.to) + ") нет показаний ни одного файла.";
}

}  // namespace vx
