/*
 * Lays out finished journals as table cells and as text. JournalColumnsOf first settles one set of
 * columns for the series given to it, and JournalCaptions and JournalLine both build from that
 * set, each in its own code, so a column added, moved or dropped in one must be in the other too.
 * JournalMonths cuts a journal's days into runs by calendar month, which JournalTableHeading
 * names. Cells keep their numbers unformatted until JournalCellText turns them into text.
 */
#include "stats/JournalTable.h"

#include <cmath>

#include "common/DateTime.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

using Kind = JournalCell::Kind;

JournalCell Text(std::string text) { return {Kind::Text, 0, std::move(text)}; }
JournalCell Number(Kind kind, double value) { return {kind, value, {}}; }

std::string TimeOfDayText(TDateTime t) {
  const DateParts p = DecodeDateTime(t);
  return TwoDigits(p.hour) + ":" + TwoDigits(p.minute);
}

// A reading taken for a set time at another minute says when it was taken;
// one of the day before or after says its day as well.
std::string NearestText(const Reading& reading, const JournalDay& day) {
  std::string when = TimeOfDayText(reading.time);
  // The whole part of a date-time is its day at 00:00, as in day.date. For a set time of 00:00 a
  // reading at 23:55 on 4 March gives "04.03 23:55": the first five characters of the date are day
  // and month.
  if (std::floor(reading.time) != day.date) when = FormatDate(reading.time).substr(0, 5) + " " + when;
  return TemperatureText(reading.value) + " (" + when + ")";
}

// Only a reading of the very minute stays a number; a nearest one becomes text, since its cell has
// to carry the time as well.
JournalCell AtTimeCell(const JournalReading& at, const JournalDay& day) {
  switch (at.kind) {
    case JournalReading::Kind::AtTime: return Number(Kind::Temperature, at.reading.value);
    case JournalReading::Kind::Nearest: return Text(NearestText(at.reading, day));
    case JournalReading::Kind::None: return Text(kNoReadingText);
    case JournalReading::Kind::OutsideRange: return Text(kOutsideRangeText);
  }
  return {};
}

// An empty cell differs from 0: 0 is a limit that was kept all day, empty is no limit or no
// minutes known.
JournalCell MinutesCell(bool limitSet, const std::optional<std::int64_t>& minutes) {
  return limitSet && minutes ? Number(Kind::Minutes, static_cast<double>(*minutes)) : JournalCell{};
}

const char* const kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

}  // namespace

// Set times come from the first series that has some and are not compared with the others', while
// a limit column appears as soon as one series has that limit.
JournalColumns JournalColumnsOf(const std::vector<NamedJournal>& series) {
  JournalColumns columns;
  for (const NamedJournal& s : series) {
    if (columns.times.empty()) columns.times = s.journal.times;
    columns.upper = columns.upper || s.journal.limits.upper.has_value();
    columns.lower = columns.lower || s.journal.limits.lower.has_value();
  }
  return columns;
}

std::vector<std::string> JournalCaptions(const JournalColumns& columns) {
  std::vector<std::string> captions = {"Дата"};
  for (JournalTime time : columns.times) captions.push_back(JournalTimeText(time) + ", °С");
  // Short enough for four set times and both limits across an upright page.
  captions.insert(captions.end(), {"Мин., °С", "Время мин.", "Макс., °С", "Время макс.", "Среднее, °С"});
  if (columns.upper) captions.push_back("Выше верхнего, мин");
  if (columns.lower) captions.push_back("Ниже нижнего, мин");
  captions.push_back("Примечание");
  captions.push_back("Подпись");
  return captions;
}

// Counted from the captions, so it follows the optional columns: two set times and both limits
// make 12 captions and index 11. It holds only while the signature caption is pushed last.
std::size_t JournalSignatureColumn(const JournalColumns& columns) { return JournalCaptions(columns).size() - 1; }

std::vector<JournalCell> JournalLine(const SeriesJournal& journal, const JournalDay& day,
                                     const JournalColumns& columns) {
  std::vector<JournalCell> cells = {Number(Kind::Date, day.date)};
  // Set times are matched by position, not by value; a day with fewer of them gets empty cells, so
  // the later columns stay in place.
  for (size_t t = 0; t < columns.times.size(); ++t)
    cells.push_back(t < day.atTimes.size() ? AtTimeCell(day.atTimes[t], day) : JournalCell{});
  const ReadingFigures& f = day.figures;
  if (f.readings > 0) {
    cells.insert(cells.end(), {Number(Kind::Temperature, f.min), Number(Kind::Time, f.minTime),
                               Number(Kind::Temperature, f.max), Number(Kind::Time, f.maxTime),
                               Number(Kind::Temperature, f.mean)});
  } else {
    // Five empty cells stand in for the lowest, its time, the highest, its time and the mean.
    cells.resize(cells.size() + 5);
  }
  // The column belongs to the table, the limit to the series: a series without it still needs a
  // cell here, or the note would slide to the left.
  if (columns.upper) cells.push_back(MinutesCell(journal.limits.upper.has_value(), day.upperMinutes));
  if (columns.lower) cells.push_back(MinutesCell(journal.limits.lower.has_value(), day.lowerMinutes));
  std::string note;
  const auto add = [&](const char* text) { note += (note.empty() ? "" : ", ") + std::string(text); };
  if (day.alarm) add(kAlarmText);
  if (day.partial) add(kPartialDayText);
  if (f.readings == 0) add(kNoReadingsText);
  cells.push_back(note.empty() ? JournalCell{} : Text(note));
  cells.emplace_back();  // "Подпись", signed by hand
  return cells;
}

std::string JournalCellText(const JournalCell& cell) {
  switch (cell.kind) {
    case Kind::Empty: return {};
    case Kind::Text: return cell.text;
    case Kind::Date: return FormatDate(cell.number);
    case Kind::Time: return TimeOfDayText(cell.number);
    case Kind::Temperature: return TemperatureText(cell.number);
    // Rounded to an integer first, as std::to_string of a double would give "45.000000".
    case Kind::Minutes: return std::to_string(std::llround(cell.number));
  }
  return {};
}

std::vector<JournalMonth> JournalMonths(const SeriesJournal& journal) {
  std::vector<JournalMonth> months;
  for (size_t d = 0; d < journal.days.size(); ++d) {
    const DateParts p = DecodeDateTime(journal.days[d].date);
    // Relies on the days being in order. Days from 30 March to 2 April give March with firstDay 0
    // and dayCount 2, then April with firstDay 2 and dayCount 2; a new month starts at 0 because
    // the line below counts its first day.
    if (months.empty() || months.back().year != p.year || months.back().month != p.month)
      months.push_back({p.year, p.month, d, 0});
    ++months.back().dayCount;
  }
  return months;
}

std::string MonthText(int year, int month) {
  return std::string(month >= 1 && month <= 12 ? kMonthNames[month - 1] : "") + " " + std::to_string(year);
}

std::vector<std::string> JournalTableHeading(const NamedJournal& series, const JournalMonth& month) {
  const std::string limits = LimitsText(series.journal.limits);
  return {"Ряд: " + series.name,
          "Ярлык: " + (series.label.empty() ? std::string("нет") : series.label),
          "Месяц: " + MonthText(month.year, month.month),
          std::string(series.ownLimits ? "Пределы ряда: " : "Пределы тревоги: ") +
              (limits.empty() ? "не заданы" : limits)};
}

std::string OrganisationLine(const std::string& organisation) {
  return "Организация: " + (organisation.empty() ? std::string("______________________________") : organisation);
}

}  // namespace vx
