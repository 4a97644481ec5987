#pragma once
// The chart window's list of excursions as a control, under the statistics
// table: a row an excursion, alarms in bold. A click or Enter on a row shows
// its excursion on the chart; its menu (right button or the menu key) also
// has "Пояснение...".
#include <QTableWidget>
#include <cstddef>
#include <functional>
#include <optional>

#include "preview/ExcursionList.h"

namespace vx {

class ExcursionGrid : public QTableWidget {
 public:
  explicit ExcursionGrid(QWidget* parent = nullptr);

  // The list in place of the one shown; the row of `current` (a log entry)
  // stays the current one.
  void Show(const ExcursionList& list, std::optional<std::size_t> current);
  const ExcursionList& Shown() const { return list_; }
  // The log entry of the current row; none for a row listed apart.
  std::optional<std::size_t> CurrentEntry() const;

  // What a choice leads to, with the log entry chosen.
  std::function<void(std::size_t)> ShowOnChart;
  std::function<void(std::size_t)> Explain;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ExcursionList list_;
};

}  // namespace vx
