/*
 * Carries out each change of range as an ordered series of calls on RangeControls, while keeping
 * what the lists hold and which rule the texts follow. FillLists has to come before Write, because
 * ItemOf places each text by the stored list sizes. Write marks the rule fixed, so the steps that
 * keep another rule set it afterwards.
 */
#include "range/RangeSteps.h"

#include <array>
#include <cmath>

#include "common/Convert.h"

namespace vx {
namespace {

bool IsDate(RangeSelector selector) {
  return selector == RangeSelector::FromDate || selector == RangeSelector::ToDate;
}

bool IsHour(RangeSelector selector) {
  return selector == RangeSelector::FromHour || selector == RangeSelector::ToHour;
}

// The order must match RangeSelector, since Write casts the array index to a selector.
std::array<const std::string*, 6> InWritingOrder(const RangeTexts& texts) {
  return {&texts.fromDate, &texts.fromHour, &texts.fromMinute,
          &texts.toDate,   &texts.toHour,   &texts.toMinute};
}

}  // namespace

void RangeSteps::FillLists(TDateTime min, TDateTime m) {
  days_ = DateSpan(min, m);
  const std::vector<std::string> hours = HourItems(), minutes = MinuteItems();
  hourItems_ = static_cast<int>(hours.size());
  minuteItems_ = static_cast<int>(minutes.size());
  controls_.FillLists(days_, hours, minutes);
}

void RangeSteps::Rebuild(TDateTime min, TDateTime m) {
  FillLists(min, m);
  Write(TextsForLoadedRange(min, m));
  // A default RangeChoice is the whole loaded range; set before Write, it would be turned into a
  // fixed one.
  rule_ = RangeChoice{};
  controls_.ShowSelectors(true);
  controls_.RepaintGrid(1);
}

void RangeSteps::Clear() {
  days_ = {};
  hourItems_ = minuteItems_ = 0;
  controls_.FillLists(days_, {}, {});
  Write({});
  rule_ = RangeChoice{};
  controls_.ShowSelectors(false);
}

void RangeSteps::Write(const RangeTexts& texts) {
  const auto order = InWritingOrder(texts);
  for (size_t i = 0; i < order.size(); ++i) {
    const auto selector = static_cast<RangeSelector>(i);
    controls_.WriteSelector(selector, *order[i], ItemOf(selector, *order[i]));
  }
  rule_.kind = RangeKind::Fixed;
}

void RangeSteps::Changed() {
  rule_.kind = RangeKind::Fixed;
  controls_.RepaintGrid(2);
}

void RangeSteps::Choose(const RangeTexts& texts) {
  Write(texts);
  Changed();
}

void RangeSteps::Apply(const RangeChoice& rule, const CalendarDay& today, TDateTime min,
                       TDateTime m) {
  Choose(RangeTextsFor(rule, today, min, m));
  // Choose has left the rule fixed, so the setup's rule goes in last.
  rule_ = rule;
}

void RangeSteps::Refit(bool loaded, TDateTime min, TDateTime m, const RangeTexts& shown,
                       const CalendarDay& today) {
  // Both copies are taken first: Clear, FillLists and Write overwrite rule_ and days_, which the
  // choice of texts below still depends on.
  const RangeChoice rule = rule_;
  const bool wereShown = days_.count > 0;
  if (!loaded) {
    Clear();
  } else {
    FillLists(min, m);
    // A fixed rule shown is the user's range, whatever bounds a setup gave
    // before it.
    Write(rule.kind == RangeKind::Fixed && wereShown ? shown : RangeTextsFor(rule, today, min, m));
    controls_.ShowSelectors(true);
  }
  rule_ = rule;
  controls_.RepaintGrid(1);
}

int RangeSteps::ItemOf(RangeSelector selector, const std::string& text) const {
  if (IsDate(selector)) {
    TDateTime day = 0;
    if (!TryStrToDateTime(text, day, '.')) return -1;
    // The time of day is dropped and the first day subtracted: with firstDay 41700 and count 3,
    // day 41702 is item 2, while 41703 is past the end and gives -1.
    const double index = std::floor(day) - days_.firstDay;
    return index >= 0 && index < days_.count ? static_cast<int>(index) : -1;
  }
  // Hour and minute items are their own numbers.
  const int items = IsHour(selector) ? hourItems_ : minuteItems_;
  int value = 0;
  return TryStrToInt(text, value) && value >= 0 && value < items ? value : -1;
}

}  // namespace vx
