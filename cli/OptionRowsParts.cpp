/*
 * Describes the options that add parts to a report, namely statistics, the excursion log, the
 * facts sheet and the daily journal, or write some of them as CSV. Plain switches raise a flag in
 * CliOptions, while options with an argument pass it through a parsing helper and store the
 * result. The readers meet only in that shared object, and one of them reaches beyond its own
 * field: --journal-times also turns the journal on. Nothing is computed or written while options
 * are read, so the fields stay mere requests until a run acts on them.
 */
#include "cli/OptionRows.h"

#include "cli/OptionValues.h"
#include "state/ProgramState.h"

namespace vx::cli {

// Returns a new vector on each call, owned by the caller; entries found in it must not be used
// after it is gone. The lambdas capture nothing, so a copied row works just like the one it came
// from, and the same rows can fill several CliOptions objects without one parse touching another.
std::vector<OptionEntry> PartOptionRows() {
  // For --stats-csv and --excursions-csv a single dash is stored like any other path, and its
  // meaning of standard output comes later. The rule that the two may not both use it needs both
  // values, so neither reader can check it. --organisation passes its value through AsUtf8 first
  // and hands the outcome to OrganisationName; keep that order, since the second helper is meant
  // to see the converted text. --fail-on-alarm raises a flag and exits nowhere, which is what lets
  // the report be written before the exit status is chosen.
  return {
      {.names = {"--stats"},
       .help = "лист \"Статистика\" в книге и лист статистики в PDF; при\n"
               "пределах тревоги - и журнал отклонений (лист\n"
               "\"Отклонения\")",
       .manual = R"(Add the sheet \(lqСтатистика\(rq to the workbook (readings, first and last
time, interval, minimum, maximum, mean, standard deviation, mean kinetic
temperature with its energy of activation and the highest over any 24 hours
and any 30 days the record covers wholly, the gaps in the record, the limits
and zones and the excursions of each series, the range and the limits above
the table and a summary across series under it), where some series is judged
by a limit or zone the sheet \(lqОтклонения\(rq with the excursion log, and,
with
.BR \-\-pdf ,
the same tables on the pages after the chart, never set smaller than 7 points:
columns that do not fit the page\(aqs width go on pages of their own, the
series\(aq names repeated on each.)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.stats = true; }},
      {.names = {"--stats-csv"},
       .argument = "PATH",
       .help = "статистика рядов в файл CSV (UTF-8, через запятую,\n"
               "десятичная точка); \"-\" - в стандартный вывод",
       .manual = R"(Write the same figures as CSV (UTF-8, comma-separated, decimal point, times as
\(lqyyyy-mm-dd hh:mm\(rq, a header row of keys, the range after the fixed
figures, then the further zones and the highest day\(aqs and month\(aqs kinetic
temperature with the energy of activation).
With
.B \-
the CSV goes to standard output and the written paths to standard error.
A file is replaced only by a complete one (through a symbolic link, its
target), a FIFO or a device is written into, a directory is refused; so is the
file of
.BR \-\-save\-setup .)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.statsCsv = NonEmpty(name, value); }},
      {.names = {"--excursions-csv"},
       .argument = "PATH",
       .help = "журнал отклонений в файл CSV: каждое отклонение каждого\n"
               "ряда и зоны по времени, с пояснениями из настройки;\n"
               "\"-\" - в стандартный вывод",
       .manual = R"(Write the excursion log as CSV (UTF-8, one line an excursion, in time order over
all series and zones, the same form as
.BR \-\-stats\-csv ),
each with its explanation from the setup, then each explanation whose
excursion the record no longer holds; see ALARM ZONES AND THE EXCURSION LOG
below.
With
.B \-
the log goes to standard output; it cannot share it with
.BR \-\-stats\-csv .)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.excursionsCsv = NonEmpty(name, value); }},
      {.names = {"--fail-on-alarm"},
       .help = "код завершения 3, если хотя бы у одного ряда тревога",
       .manual = R"(Exit with status 3 when some series raised an alarm, after everything was
written.)",
       .read = [](const std::string&, const std::string&,
                  CliOptions& o) { o.failOnAlarm = true; }},
      {.names = {"--info"},
       .help = "лист \"Сведения\": откуда взяты данные, кто и когда\n"
               "составил отчет; в PDF - те же сведения и подписи",
       .manual = R"(Add the sheet \(lqСведения\(rq after the other sheets: the organisation, the
chart title, the visualized range, the date and time of the report, the program
and its version, the user\(aqs login name and the computer\(aqs name, the alarm
limits and delay, then one row per series with the file name, its full path,
the device line and the label block, the coefficients as the file states them,
the readings in the range, the earliest and latest reading, the file\(aqs size,
modification time and SHA\-256; then each file that failed inside the report,
with its reason.
With
.BR \-\-pdf ,
the PDF ends with the same facts and the lines to sign
(\(lqСоставил\(rq, \(lqПроверил\(rq), never alone on their page.
Every PDF page after the chart names the report (its title and file), the
date it was made and its page number of all (\(lqстр. 2 из 4\(rq).)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.info = true; }},
      {.names = {"--organisation"},
       .argument = "TEXT",
       .help = "организация, составившая отчет (в сведениях\n"
               "и в свойствах книги и PDF)",
       .manual = R"(The organisation that made the report, named on the sheet
\(lqСведения\(rq, as the author of the PDF and as the company of the workbook.
Every report names its title, range, creation time and
.B Vexplot
with its version in the document properties of both files.)",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.organisation = OrganisationName(AsUtf8(value)); }},
      {.names = {"--journal"},
       .help = "журнал температуры: лист \"Журнал\" по дням и, с --pdf,\n"
               "страницы журнала для подписи",
       .manual = R"(Add the daily temperature journal: the sheet \(lqЖурнал\(rq after the other sheets
(before \(lqСведения\(rq), one table per series and calendar month, one line per day
in the logger\(aqs own times (a day from 00:00 to 23:59): the reading at each set
time (that of the minute, else the nearest within one interval before or after,
the earlier on a tie, else \(lqнет показания\(rq), the day\(aqs lowest and highest
reading with their times, its mean, the minutes beyond the upper and the lower limit and a note
(\(lqтревога\(rq, \(lqнеполный день\(rq, \(lqнет показаний\(rq) and an empty
column to sign; and, with
.BR \-\-pdf ,
upright A4 pages after the chart, the statistics and the excursion log, one month of one series a
page, with the organisation, the series, its label, the month and the limits
above the table and the line
\(lqОтветственный: ______________ (Ф.И.О., подпись)\(rq under it.
A day has \(lqтревога\(rq when an excursion beyond a limit or a zone that lasts
that limit\(aqs or zone\(aqs own delay falls on it, or when the time beyond the
threshold summed from the range\(aqs start reaches its total delay on it or before
it and the day has time beyond the threshold.
A range of more than 3660 days gets no journal (exit status 1).)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.journal = true; }},
      {.names = {"--journal-times"},
       .argument = "чч:мм[,чч:мм...]",
       .help = "время показаний в журнале, до четырех\n(по умолчанию 08:00,20:00); включает --journal",
       .manual = R"(The set times of the journal, up to four, each
.IR hh : mm
(default 08:00,20:00); implies
.BR \-\-journal .
A time that is not one, or one given twice, is refused (exit status 2).)",
       .manualTag = R"(.BI \-\-journal\-times " hh" : mm\fR[\fB,\fIhh\fB:\fImm\fR...])",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // Parsing comes first, so if ParseJournalTimes throws, this row has not yet switched the
         // journal on. The assignment replaces the whole set: after --journal-times 08:00 and then
         // --journal-times 09:00,21:00 the times are 09:00 and 21:00, not all three.
         o.journalTimes = ParseJournalTimes(name, value);
         // Makes --journal needless beside this option. The two can come in either order, because
         // --journal raises the same flag and leaves the times alone; --journal-times 07:30
         // --journal still ends with 07:30.
         o.journal = true;
       }},
  };
}

}  // namespace vx::cli
