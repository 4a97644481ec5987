/*
 * Supplies the option table's rows for the report's files, setups, range and chart. A row joins
 * the option's spellings and its help and manual texts to a small function that reads the typed
 * value into CliOptions, so parsing and documentation draw on the same entry. The reading
 * functions mostly hand the value to a helper from the included headers and store what comes back;
 * a wrong --import layout is turned into a UsageError here. No reading function looks at another
 * option's field, so rules that span two options, such as --temp-min below --temp-max, are not
 * enforced in these rows.
 */
#include "cli/OptionRows.h"

#include "cli/OptionValues.h"
#include "loggerfile/TableLayout.h"

namespace vx::cli {

// Builds a new vector on every call, with the texts of --series partly assembled from
// SeriesKeysHelp and SeriesKeysManual. The order of the rows is the order in which --help lists
// them, so a row's place matters. Most reading functions assign one field, so reading the same
// option again replaces the earlier value. --series differs: it passes the whole map, and
// ParseSeriesOption merges into it, so "2:..." given twice adds to the entry of file 2.
// --time-step passes the whole options because its value is held in two fields: 6h means
// timeAxisMode 1 with timeStepCount 6.
std::vector<OptionEntry> ChartOptionRows() {
  // Designated initializers must follow the order in which OptionEntry declares its members, so a
  // new key has to keep the sequence names, argument, help, synopsis, manual, manualTag, read.
  // Members left out take their defaults: --pdf and --grid have no argument and ignore the value
  // passed to them, and --temp-max has no texts because the row of --temp-min describes both. The
  // manual texts are roff source, where a request such as .BR counts only at the very start of a
  // line; indenting the raw strings to match the code would print the requests as text.
  return {
      {.names = {"-o", "--output-dir"},
       .argument = "DIR",
       .help = "папка для сохранения (по умолчанию текущая папка)",
       .manual = R"(Directory to save the report in.
Default: the current directory.
It must exist and be writable.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.outputDir = NonEmpty(name, value); }},
      {.names = {"--from"},
       .argument = "\"дд.мм.гггг чч:мм\"",
       .help = "начало визуализируемого диапазона\n(по умолчанию самое раннее показание)",
       .manual = R"(Start of the visualized range.
Default: the earliest reading of the loaded files.
A date alone means 00:00 of that day.)",
       .manualTag = R"(.BI \-\-from " \(dqdd.mm.yyyy hh:mm\(dq")",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.from = ParseRangeBound(value, false); }},
      {.names = {"--to"},
       .argument = "\"дд.мм.гггг чч:мм\"",
       .help = "конец визуализируемого диапазона\n(по умолчанию самое позднее показание)",
       .manual = R"(End of the visualized range.
Default: the latest reading.
A date alone means 23:59 of that day.
Both bounds are inclusive; the start may not lie after the end.)",
       .manualTag = R"(.BI \-\-to " \(dqdd.mm.yyyy hh:mm\(dq")",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.to = ParseRangeBound(value, true); }},
      {.names = {"--range"},
       .argument = "last-days=N | last-month | this-month | loaded",
       .help = "визуализируемый диапазон по текущей дате: последние N\n"
               "дней, прошлый месяц, этот месяц или весь загруженный\n"
               "(вместо --from и --to)",
       .manual = R"(The visualized range as a rule, taken on the local date when the run starts:
.BI last\-days= N
the N days that end today (1 to 3660),
.B last\-month
the whole calendar month before this one,
.B this\-month
from the first of this month to the end of today,
.B loaded
the whole range of the loaded files.
Each day runs from 00:00 to 23:59.
Not given together with
.B \-\-from
or
.BR \-\-to .)",
       .manualTag = R"(.BR \-\-range " " last\-days=\fIN\fR " | " last\-month " | " this\-month " | " loaded)",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.range = ParseRangeRule(value); }},
      {.names = {"--setup"},
       .argument = "FILE.vxsetup",
       .help = "настройка отчета, сохраненная программой: файлы, вид\n"
               "рядов, диапазон и параметры графика; параметры рядом с\n"
               "ней заменяют ее значения, ФАЙЛы рядом с ней - ее файлы\n"
               "(вид рядов берется по имени файла)",
       .manual = R"(Make the report a report setup describes, as saved by the program's
\(lqСохранить настройку...\(rq or by
.BR \-\-save\-setup :
its files with their names, colours, markers, ticks and own alarm limits, its
range (fixed or a rule taken on today's date), the chart settings, limits and
delays, organisation, boxes and save folder.
Options given beside it win over its values, one by one (\-\-from or \-\-to alone
replaces that bound of its range); the limit keys of
.B \-\-series
change a row's own limits where the setup gives it some.
.I FILE
arguments given beside it replace its files; each takes the look of the
setup's row of the same file name.
A setup that cannot be read or holds a wrong value is refused with a message
naming the file and the first wrong field (exit status 2).)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.setupFile = NonEmpty(name, value); }},
      {.names = {"--save-setup"},
       .argument = "FILE.vxsetup",
       .help = "записать настройку, которую задают остальные параметры,\n"
               "вместо отчета",
       .manual = R"(Write the report setup the other options describe into
.I FILE
instead of making a report: the
.I FILE
arguments (their paths made absolute, or relative to the setup's folder where
they lie below it) with their
.B \-\-series
looks and own limits, the range (both
.B \-\-from
and
.BR \-\-to ,
or
.BR \-\-range ),
the chart settings, limits, boxes and
.BR \-\-output\-dir .
The data files are not read.
With
.B \-\-setup
it writes that setup with the changes the other options make.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.saveSetupFile = NonEmpty(name, value); }},
      {.names = {"--title"},
       .argument = "TEXT",
       .help = "заголовок графика (по умолчанию нет)",
       .manual = R"(Chart title.
Default: none.)",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.title = AsUtf8(value); }},
      {.names = {"--import"},
       .argument = "LAYOUT",
       .help = "таблицы других регистраторов: auto (формат находится сам;\nесли что-то не определено, отчет не пишется) или\n\"delimiter=;,skip=3,time=1,temp=3,dates=dd.mm.yyyy,decimal=comma,unit=C\"",
       .manual = R"(Read files that are tables of readings from other loggers (delimited text: semicolons,
commas, tabs or blanks) as well as the logger files.
.B auto
reads each table with the layout found in it; when something cannot be decided (the order of day
and month, the temperature column), the run stops with status 2 and names it.
Otherwise LAYOUT gives the layout for every table as
.IR key = value
parts apart by commas: delimiter (;, comma, tab, blanks), skip (title lines before the header),
header (yes, no), time (column, or 1+2 for date and time apart), dates (dd.mm.yyyy, dd/mm/yyyy,
mm/dd/yyyy, yyyy-mm-dd, iso), decimal (comma, point), temp (column), unit (C, F), humidity
(column), encoding (auto, utf-8, cp1251, utf-16); columns count from 1.
The layout a setup keeps for a file (its files' "layout") applies to that file first.)",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // The converted text is used for the comparison, the check and the stored value alike, so
         // what is checked here is exactly what is kept in importLayout.
         const std::string text = AsUtf8(value);
         // The word auto is no layout of key=value parts, so it skips the check. The comparison is
         // exact: "Auto" would go to ParseTableLayout like any other text.
         if (text != "auto") {
           try {
             // Called only for its exception; the parsed layout is dropped because CliOptions
             // keeps the text form. Checking now makes a mistyped layout fail while the command
             // line is read, before any data file is opened.
             ParseTableLayout(text);
           } catch (const TableLayoutError& e) {
             // Rethrown as UsageError so that it ends the run like other command line mistakes,
             // with status 2 and a pointer to --help. The option's name goes in front because the
             // layout's own message need not say where the text was typed.
             throw UsageError(name + ": " + e.what());
           }
         }
         // Reached only with auto or a layout that passed the check; after a throw the field keeps
         // its former value.
         o.importLayout = text;
       }},
      {.names = {"--pdf"},
       .help = "сделать копию листа с графиком в формате PDF",
       .manual = "Also write the PDF copy of the chart sheet.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.pdf = true; }},
      {.names = {"--temp-min"},
       .argument = "N",
       .help = "границы оси Температура (обе или ни одной; min < max)",
       .synopsis = "--temp-min N --temp-max N",
       .manual = R"(Fixed bounds of the temperature axis, given both or neither, min below max.
A decimal point or comma is accepted:
.BR "\-\-temp\-min \-5.5 \-\-temp\-max 30" .)",
       .manualTag = R"(.BI \-\-temp\-min " N " \-\-temp\-max " N")",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.tempMin = ParseTemperature(name, value); }},
      {.names = {"--temp-max"},
       .argument = "N",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.tempMax = ParseTemperature(name, value); }},
      {.names = {"--temp-step"},
       .argument = "N",
       .help = "цена деления оси Температура, целых градусов",
       .manual = "Major unit of the temperature axis, whole degrees (1 or more).",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.tempStep = ParseTempStep(value); }},
      {.names = {"--time-step"},
       .argument = "Nh | Nd",
       .help = "цена деления оси Время: от 1h до 23h или от 1d до 31d",
       .manual = "Major unit of the time axis: 1h to 23h or 1d to 31d.",
       .manualTag = R"(.BI \-\-time\-step " N" h " \fR|\fP " N d)",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { ParseTimeStep(value, o); }},
      {.names = {"--grid"},
       .help = "вертикальные линии сетки",
       .manual = "Draw vertical grid lines.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.grid = true; }},
      {.names = {"--series"},
       .argument = "R:KEY=VALUE[,KEY=VALUE...]",
       .help = SeriesKeysHelp("вид ряда ФАЙЛа номер R (с 1):") +
               "\n(upper, lower, delay, total-delay, upper-delay, lower-delay,\n"
               "upper-total, lower-total, zone - свои пределы тревоги\n"
               "ряда; не заданные - общие, пустое значение - нет)",
       .manual = R"(Style of the series of the
.IR R th
.I FILE
(counted from 1 as given on the command line, also when an earlier file was
skipped).
Keys:
)" + SeriesKeysManual() + R"(
The keys upper, lower, delay, total\-delay, upper\-delay, lower\-delay,
upper\-total, lower\-total and zone give the series its own alarm limits,
delays and zones in place of the common ones: a key not given keeps the
common value, an empty value is none; each zone key is one zone of the
series (as
.BR \-\-zone ),
and once one is given the series has only the zones its keys give.
The option may be given more than once; later keys win.)",
       .manualTag = R"(.BI \-\-series " R" : KEY = VALUE\fR[\fB,\fIKEY\fB=\fIVALUE\fR...])",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { ParseSeriesOption(value, o.series); }},
  };
}

}  // namespace vx::cli
