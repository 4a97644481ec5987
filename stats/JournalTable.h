#pragma once
// The journal as the sheet "Журнал" and the PDF's journal pages show it: a
// table per series and month, one line a day, with the series' name, label,
// month and limits above it. The limit columns are there only for the limits
// that are set.
#include <string>
#include <vector>

#include "stats/Journal.h"

namespace vx {

inline constexpr const char* kJournalSheetName = "Журнал";
inline constexpr const char* kJournalHeading = "Журнал регистрации температуры";
inline constexpr const char* kNoReadingText = "нет показания";
inline constexpr const char* kNoReadingsText = "нет показаний";
inline constexpr const char* kPartialDayText = "неполный день";
inline constexpr const char* kOutsideRangeText = "вне диапазона";
inline constexpr const char* kJournalSignatureLine = "Ответственный: ______________ (Ф.И.О., подпись)";

// A series' journal with what names it.
struct NamedJournal {
  int row = 0;            // grid row of the series
  std::string name;       // as the chart shows it
  std::string label;      // the file's label, as the file list shows it
  bool ownLimits = false; // the row's own limits rather than the common ones
  SeriesJournal journal;
};

// One cell's value and how it is to be shown.
struct JournalCell {
  enum class Kind {
    Empty,
    Text,
    Date,         // a day count, "05.03.2014"
    Time,         // a date-time shown as its time of day, "08:15"
    Temperature,  // °С, two decimals
    Minutes,      // a whole number of minutes
  };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;
};

// The columns of a table: the set times, and the limits some series of it
// is judged by.
struct JournalColumns {
  std::vector<JournalTime> times;
  bool upper = false, lower = false;
};
JournalColumns JournalColumnsOf(const std::vector<NamedJournal>& series);

std::vector<std::string> JournalCaptions(const JournalColumns& columns);
// The index of the column "Подпись", the last one.
std::size_t JournalSignatureColumn(const JournalColumns& columns);
// A day's line in the columns: the date; at each set time the reading (its
// temperature; taken at another minute, "5,25 (08:15)"), "нет показания" or
// "вне диапазона"; the lowest and highest reading with their times and the
// mean; the minutes beyond each limit the series has; a note ("тревога",
// "неполный день", "нет показаний"); the empty cell to sign.
std::vector<JournalCell> JournalLine(const SeriesJournal& journal, const JournalDay& day, const JournalColumns& columns);
// "23,50", "05.03.2014", "08:15", "45": one rounding with the statistics.
std::string JournalCellText(const JournalCell& cell);

// The days of one calendar month of a journal.
struct JournalMonth {
  int year = 0, month = 0;
  std::size_t firstDay = 0, dayCount = 0;  // in SeriesJournal::days
};
std::vector<JournalMonth> JournalMonths(const SeriesJournal& journal);
// "март 2014".
std::string MonthText(int year, int month);

// The lines above a month's table: the series, its label, the month and the
// limits with their delays ("Пределы тревоги: не заданы" without).
std::vector<std::string> JournalTableHeading(const NamedJournal& series, const JournalMonth& month);
// "Организация: ООО «Холод»", with a line to write it on where none is set.
std::string OrganisationLine(const std::string& organisation);

}  // namespace vx
