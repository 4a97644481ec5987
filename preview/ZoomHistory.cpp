/*
 * Compares each observed state of range texts and include flags with the one before it, and keeps
 * a stack of steps: the range left behind plus the rows that lost their tick with it. Back pops
 * one step and Whole drains the stack; both raise ownChange_, which the next Observe consumes.
 */
#include "preview/ZoomHistory.h"

#include <algorithm>
#include <utility>

namespace vx {

void ZoomHistory::Rebase(const RangeTexts& range, const IncludeFlags& flags) {
  seen_ = true;
  ownChange_ = false;
  lastRange_ = range;
  lastFlags_ = flags;
}

void ZoomHistory::Observe(const RangeTexts& range, const IncludeFlags& flags) {
  // Consumed before any early return, so the mark covers one observed change only, even one that
  // leaves the range as it was.
  const bool own = std::exchange(ownChange_, false);
  if (!seen_) return Rebase(range, flags);
  if (flags.size() < lastFlags_.size()) {
    // Reset: the rows the steps name are gone.
    steps_.clear();
    return Rebase(range, flags);
  }
  // Ticked again, by hand or given back: no longer the rule's to give back.
  for (Step& step : steps_)
    std::erase_if(step.taken, [&](int row) { return row <= static_cast<int>(flags.size()) && flags[row - 1] == 1; });
  const bool loaded = flags.size() > lastFlags_.size();
  if (range != lastRange_ && !loaded) {
    std::set<int> taken;
    // Shorter lists have returned above, so flags[i] exists for every old row. Old flags 1,1,0 and
    // new 1,0,0 give row 2.
    for (std::size_t i = 0; i < lastFlags_.size(); ++i)
      if (lastFlags_[i] == 1 && flags[i] != 1) taken.insert(static_cast<int>(i) + 1);
    if (!own) {
      steps_.push_back({lastRange_, std::move(taken)});
    } else if (!steps_.empty()) {
      // After Whole the stack is empty, and rows unticked by its own change are dropped.
      steps_.back().taken.merge(taken);
    }
  }
  lastRange_ = range;
  lastFlags_ = flags;
}

std::optional<ZoomStep> ZoomHistory::Back() {
  if (steps_.empty()) return std::nullopt;
  Step step = std::move(steps_.back());
  steps_.pop_back();
  ownChange_ = true;
  return ZoomStep{std::move(step.range), std::vector<int>(step.taken.begin(), step.taken.end())};
}

std::vector<int> ZoomHistory::Whole() {
  std::set<int> rows;
  for (Step& step : steps_) rows.merge(step.taken);
  steps_.clear();
  ownChange_ = true;
  return std::vector<int>(rows.begin(), rows.end());
}

}  // namespace vx
