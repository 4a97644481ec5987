#pragma once
// Labels placed to the left of their fields in a fixed layout.
#include <QLabel>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace vx {

// In a font wider than the one a dialog was laid out for, a label would run
// under its field: the column of labels then moves left as one, keeping a
// small gap before the fields.
inline void KeepLabelsLeftOfFields(std::initializer_list<std::pair<QLabel*, QWidget*>> rows) {
  constexpr int kGap = 3;
  int overflow = 0;
  for (const auto& [label, field] : rows)
    overflow = std::max(overflow, label->x() + label->width() + kGap - field->x());
  if (overflow > 0)
    for (const auto& [label, field] : rows) label->move(label->x() - overflow, label->y());
}

}  // namespace vx
