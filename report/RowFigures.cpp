/*
 * Turns a row's readings into its statistics and daily journal, storing the readings only where
 * they are needed all at once. Batches go through Add and Finish closes the row: a journal wanted
 * alone is built as the readings come, and every other case ends in Take, which works on stored
 * readings. Memory is drawn from the budget before the vector grows.
 */
#include "report/RowFigures.h"

#include <algorithm>

namespace vx {

RowFigures::RowFigures(const Wanted& wanted, const AlarmLimits& limits) : wanted_(wanted), limits_(limits) {
  // The statistics keep the readings; the journal is then made of them.
  if (wanted_.journal && !wanted_.statistics) journal_.emplace(limits_, *wanted_.journal);
}

bool RowFigures::Add(std::size_t index, ReadingsBudget& budget, const std::vector<SheetReading>& readings) {
  if (wanted_.statistics)
    for (const SheetReading& reading : readings)
      if (reading.Timed() && !Keep(index, budget, reading, readings_)) return false;
  // One reading refused for its order clears the flag for good: later batches skip the builder,
  // and Finish drops the half-made journal.
  if (journal_)
    for (auto r = readings.begin(); inTimeOrder_ && r != readings.end(); ++r)
      if (r->Timed()) inTimeOrder_ = journal_->Add({r->date, r->value});
  return true;
}

bool RowFigures::Finish(std::size_t index, ReadingsBudget& budget, const std::string& path,
                        const std::string& layout, const RangeBounds& bounds, std::size_t maxReadings, const RangeNeighbours& neighbours,
                        ReadBlock& block) {
  if (journal_ && inTimeOrder_) {
    block.journal = journal_->Finish();
    return true;
  }
  // Add stored nothing for a journal wanted alone, so this second reading fills an empty vector.
  if (journal_) {
    SheetReadingReader reader(path, bounds, maxReadings, layout);
    ReadingBatch batch;
    for (bool more = true; more && !budget.Stopped();) {
      batch.Clear();
      more = reader.Read(batch, ReadAhead::kBatchReadings);
      for (const SheetReading& reading : batch.readings)
        if (reading.Timed() && !Keep(index, budget, reading, readings_)) return false;
    }
    if (budget.Stopped()) return false;
  }
  Take(readings_, wanted_, limits_, neighbours, block);
  return true;
}

void RowFigures::Take(std::vector<Reading>& readings, const Wanted& wanted, const AlarmLimits& limits,
                      const RangeNeighbours& neighbours, ReadBlock& block) {
  PutInTimeOrder(readings);
  // The journal comes first, because the statistics take the vector over by move.
  if (wanted.journal) block.journal = JournalInTimeOrder(readings, limits, *wanted.journal);
  if (wanted.statistics)
    block.statistics = ComputeStatistics(std::move(readings), limits, {wanted.mktActivationEnergy, neighbours});
}

bool RowFigures::Keep(std::size_t index, ReadingsBudget& budget, const SheetReading& reading,
                      std::vector<Reading>& readings) {
  // Capacity doubles: for a batch of B readings the budget is asked for B, B, then 2B, giving
  // capacities B, 2B and 4B.
  if (readings.size() == readings.capacity()) {
    const std::size_t more = std::max<std::size_t>(readings.capacity(), ReadAhead::kBatchReadings);
    if (!budget.Take(index, more * sizeof(Reading))) return false;
    readings.reserve(readings.capacity() + more);
  }
  readings.push_back({reading.date, reading.value});
  return true;
}

}  // namespace vx
