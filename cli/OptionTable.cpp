/*
 * Holds the command line grammar as data: one table of options and one of the keys that --series
 * accepts, each with a lookup by exact spelling. An entry carries its help and manual texts beside
 * a read function, which converts one value and writes it into CliOptions or, for a series key,
 * into a SeriesStyle. Both tables are built on first use and stay constant afterwards. Texts of
 * the --series option are generated while the option table is being built, so nothing on the key
 * side may call back into OptionTable.
 */
#include "cli/OptionTable.h"

#include "loggerfile/TableLayout.h"

#include "cli/OptionValues.h"
#include "cli/RegisterRun.h"
#include "cli/SigningRun.h"
#include "cli/VerifyRun.h"

namespace vx::cli {

// The manual page is in English, --help in Russian: each entry carries both.
const std::vector<OptionEntry>& OptionTable() {
  // Built once, by the first caller; other threads wait until it is ready, and a call back into
  // OptionTable from a helper used here would be undefined behaviour. The --series texts join
  // generated parts to literals. In its manual, the newline after "Keys:" and the one that opens
  // the closing literal keep the generated roff macros on lines of their own, as roff requires. In
  // the pairs --temp-min and --temp-max, --upper-delay and --lower-delay, --upper-total and
  // --lower-total the first row documents both, and the second has just an argument and a reader.
  static const std::vector<OptionEntry> table = {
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
         // Converted once and then used for the comparison, the check and the stored field, so the
         // layout that is kept is the very text that was checked and not the raw argument. A
         // change that stores value instead would break that link.
         const std::string text = AsUtf8(value);
         // The word auto is not a layout of key = value parts, so it must not reach
         // ParseTableLayout. The comparison is exact: Auto, or auto with a blank after it, is
         // taken for a layout and goes through the check below, and so does an empty value.
         if (text != "auto") {
           try {
             // Called for its exception alone; the parsed layout is thrown away and the text is
             // kept. The check here makes a mistyped layout fail while the command line is being
             // read, before any table is opened, and not at the first file that needs it.
             ParseTableLayout(text);
           } catch (const TableLayoutError& e) {
             // Turns the layout error into the kind used for a wrong command line and puts the
             // option in front, so the message reads as --import, a colon, a blank and the
             // parser's own reason. Just TableLayoutError is translated; another exception type
             // passes through unchanged. The throw also leaves the reader before the field is
             // assigned.
             throw UsageError(name + ": " + e.what());
           }
         }
         // Reached with auto or with a layout that parsed without error, so code that parses this
         // text again later can expect it to succeed. A second --import replaces the first as a
         // whole; the keys of the two are not merged.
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
      {.names = {"--upper"},
       .argument = "T",
       .help = "верхний предел тревоги, °С (точка или запятая;\nот -273,15 до 1000)",
       .manual = R"(Upper alarm limit, °C (decimal point or comma), from \-273.15 to 1000.
A reading strictly above it is beyond the limit.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.upper = ParseLimit(name, value); }},
      {.names = {"--lower"},
       .argument = "T",
       .help = "нижний предел тревоги, °С (меньше верхнего)",
       .manual = R"(Lower alarm limit, °C, below the upper one when both are given.
A reading strictly below it is beyond the limit.
The limits are drawn on the chart as dashed lines, each distinct limit once:
the common ones dark red and dark blue, a series' own ones in a darker shade
of its colour.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.lower = ParseLimit(name, value); }},
      {.names = {"--alarm-delay"},
       .argument = "MIN",
       .help = "задержка тревоги, целых минут (по умолчанию 0: тревога\n"
               "при любом выходе за предел)",
       .manual = R"(Alarm delay in whole minutes (default 0).
A series raises an alarm when one of its excursions beyond a limit lasts at
least this long; with 0, any excursion raises it.
An excursion lasts from its first reading to its last one plus one interval;
the readings are taken in time order whatever their order in the file.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.alarmDelay = ParseAlarmDelay(name, value); }},
      {.names = {"--alarm-total"},
       .argument = "MIN",
       .help = "суммарная задержка: тревога и тогда, когда все выходы\n"
               "за предел вместе длятся не меньше MIN минут",
       .manual = R"(Total delay in whole minutes (default: none).
A series also raises an alarm when its excursions beyond a limit inside the
range last this long together.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.alarmTotal = ParseTotalDelay(name, value); }},
      {.names = {"--upper-delay"},
       .argument = "MIN",
       .help = "свои задержки верхнего и нижнего предела, целых минут\n"
               "(по умолчанию --alarm-delay для обоих): \"выше 8 °С\n"
               "60 минут, ниже 2 °С 15 минут\"",
       .synopsis = "--upper-delay MIN --lower-delay MIN",
       .manual = R"(Each limit's own alarm delay in whole minutes, in place of
.B \-\-alarm\-delay
for that limit alone: a fridge procedure \(lqabove 8 \(deC for 60 minutes, below 2
\(deC for 15 minutes\(rq is
.BR "\-\-upper 8 \-\-lower 2 \-\-upper\-delay 60 \-\-lower\-delay 15" .)",
       .manualTag = R"(.BI \-\-upper\-delay " MIN " \-\-lower\-delay " MIN")",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.upperDelay = ParseAlarmDelay(name, value); }},
      {.names = {"--lower-delay"},
       .argument = "MIN",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.lowerDelay = ParseAlarmDelay(name, value); }},
      {.names = {"--upper-total"},
       .argument = "MIN",
       .help = "свои суммарные задержки верхнего и нижнего предела\n"
               "(по умолчанию --alarm-total для обоих)",
       .synopsis = "--upper-total MIN --lower-total MIN",
       .manual = R"(Each limit's own total delay in whole minutes, in place of
.B \-\-alarm\-total
for that limit alone.)",
       .manualTag = R"(.BI \-\-upper\-total " MIN " \-\-lower\-total " MIN")",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.upperTotal = ParseTotalDelay(name, value); }},
      {.names = {"--lower-total"},
       .argument = "MIN",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.lowerTotal = ParseTotalDelay(name, value); }},
      {.names = {"--zone"},
       .argument = "ИМЯ:above|below:T[:delay=МИН][:total=МИН]",
       .help = "еще одна зона тревоги (можно задать несколько, всего\n"
               "зон с пределами не больше 8): выше или ниже порога T °С;\n"
               "тревога при одном выходе не короче delay минут, при\n"
               "всех выходах вместе не короче total минут или при любом\n"
               "из двух; без delay и total - при любом выходе",
       .manual = R"(A further alarm zone beside the upper and the lower limit, named
.I NAME
(as the tables and the chart name it), beyond the threshold
.I T
\(deC when a reading is strictly above or below it.
The zone raises an alarm when one excursion beyond it lasts at least
.B delay
minutes, when all of them together last at least
.B total
minutes, or either where both are given; with neither, any excursion raises it.
The option may be given more than once, up to 8 zones with the limits; two
zones of one direction may not share a threshold.
A warning and an action level: \fB\-\-zone "Предупреждение:above:25:total=600"
\-\-zone "Действие:above:30:delay=60"\fR.
Given beside
.BR \-\-setup ,
the zones replace the setup's.)",
       .manualTag = R"(.BI \-\-zone " NAME" :above|below: T\fR[\fB:delay=\fIMIN\fR][\fB:total=\fIMIN\fR])",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // Zones can be in the options before the command line adds its own, and the manual
         // promises that those given beside --setup replace the setup's. Clearing on the first
         // --zone does that, and the flag keeps the second from clearing again. Starting from one
         // setup zone S, --zone A:above:25 gives {A} and --zone B:above:30 then gives {A, B};
         // without the clearing the result would be {S, A, B}. Where no --zone is given, S stays.
         if (!o.zonesGiven) o.zones.clear();
         // Records that the command line named zones, which the vector alone cannot tell: a list
         // with one zone looks the same whether a setup or an option put it there. It must not be
         // reset between two options of one command line.
         o.zonesGiven = true;
         // Appends in command line order. ParseZone gets the option's spelling along with the
         // value and runs before push_back, so if it throws no partial zone is added; the clearing
         // above has already happened, however, and the options object should not be used further
         // after such a failure. Rules that span several zones, such as their number, need the
         // finished list.
         o.zones.push_back(ParseZone(name, value));
       }},
      {.names = {"--mkt-dh"},
       .argument = "KJ",
       .help = "энергия активации средней кинетической температуры,\n"
               "кДж/моль, от 10 до 500 (по умолчанию 83,144)",
       .manual = R"(The energy of activation of the mean kinetic temperature, kJ/mol, from 10 to
500 (default 83.144, \(*DH/R = 10,000 K); every place that shows the figure states
it (\(lqСКТ (\(*DH = 83,144 кДж/моль)\(rq).)",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.mktActivationEnergy = ParseActivationEnergy(value); }},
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
         // The whole list is parsed into a value before it is assigned, so an exception leaves the
         // earlier times in place and the flag below untouched. Like the other single fields, it
         // is overwritten by a repeated option: 08:00 followed by 10:00,18:00 ends as the latter
         // two times and does not add up to three.
         o.journalTimes = ParseJournalTimes(name, value);
         // Someone who sets the times wants the journal, so the option stands alone. As --journal
         // writes just this flag, it neither resets the times when it comes later nor is needed
         // when it comes first.
         o.journal = true;
       }},
      {.names = {"--sign"},
       .argument = "CERT.p12",
       .help = "подписать PDF ключом и сертификатом из файла PKCS#12\n"
               "(вместе с --pdf и --info: подпись стоит на строке\n"
               "\"Составил\" последней страницы сведений); пароль - из\n"
               "файла --sign-password-file или с терминала",
       .manual = R"(Sign the PDF with the key and certificate of the PKCS#12 file
.I CERT.p12
(implies
.B \-\-pdf
and
.BR \-\-info ):
a PDF signature (PAdES baseline B\-B, SHA\-256, the signer\(aqs certificate
and chain in it) over the whole file, added as an incremental update, with the
signer\(aqs name from the certificate, the time and the meaning
.RB ( \-\-sign\-as )
as its reason.
The line \(lqСоставил\(rq of the facts\(aq last page shows the name, the time
and \(lqподписано электронной подписью\(rq.
The password is never taken from the command line: from
.B \-\-sign\-password\-file
or typed at the terminal, which does not show it.
A certificate that has expired, is not yet valid or does not allow its key to
sign, and a wrong password, are refused before any file is read (exit status
2).)",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // This assignment is the one of the three that can fail, and it comes first: if NonEmpty
         // throws, an unusable --sign has not switched on the PDF or the facts. Only the path is
         // stored. The password is asked for elsewhere, so --sign-password-file may come before or
         // after this option.
         o.signCertificate = NonEmpty(name, value);
         // Implied because the signature lives in the PDF and the workbook has no place for it. No
         // option in this table turns the flag off again, so the order of --sign and --pdf does
         // not matter.
         o.pdf = true;
         // Implied because the signature's line stands on the last page of the facts. Note that
         // --countersign works with --sign too, so both flags are also true in that mode, where no
         // new report is made; a check of that mode cannot take them as a sign that the user typed
         // --pdf or --info.
         o.info = true;
       }},
      {.names = {"--sign-as"},
       .argument = "составил | проверил",
       .help = "смысл подписи: \"составил\" (по умолчанию) или \"проверил\";\n"
               "подпись ставится на строке с этим словом",
       .manual = R"(The meaning of the signature, its reason, and the line it is shown on:
\(lqсоставил\(rq (the default for
.BR \-\-sign )
or \(lqпроверил\(rq (the default for
.BR \-\-countersign ).)",
       .manualTag = R"(.BR \-\-sign\-as " " составил " | " проверил)",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // Stores the meaning and leaves the mode alone: --sign-as by itself asks for no
         // signature. The field is not given a default here, because the manual states two,
         // составил for a new report and проверил for a second signature, and which one applies is
         // known only when the command line has been read to its end.
         o.signAs = ParseSignatureMeaning(name, value);
       }},
      {.names = {"--sign-password-file"},
       .argument = "FILE",
       .help = "пароль файла сертификата - первая строка FILE\n"
               "(читать FILE может только владелец)",
       .manual = R"(Take the certificate file\(aqs password from the first line of
.IR FILE ,
which only its owner may read: a file that its group or others can read is
refused.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.signPasswordFile = NonEmpty(name, value); }},
      {.names = {"--countersign"},
       .argument = "ОТЧЕТ.pdf",
       .help = "поставить вторую подпись (--sign, --sign-as проверил)\n"
               "на подписанный отчет вместо построения нового",
       .manual = R"(Add a second signature to the signed report
.I REPORT.pdf
instead of making a report, with the key of
.B \-\-sign
and the meaning of
.B \-\-sign\-as
(default \(lqпроверил\(rq), in that line\(aqs field, as a further
incremental update: the first signature stays valid.
A report changed after a signature, whose signature does not hold, or whose
field of that meaning is signed already, is refused with a message (exit
status 2).
The report is written beside itself and put in its place whole.
Only
.BR \-\-sign ,
.BR \-\-sign\-as ,
.B \-\-sign\-password\-file
and
.B \-\-quiet
go with it.)",
       .manualTag = R"(.BI \-\-countersign " REPORT.pdf")",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.countersign = NonEmpty(name, value); },
       .checkMode = CheckCountersignOptions},
      {.names = {"--verify"},
       .argument = "ОТЧЕТ.xlsx|ОТЧЕТ.pdf [DIR]",
       .positionalArgument = true,
       .help = "проверить источники готового отчета: для каждого файла\n"
               "с листа \"Сведения\" - \"совпадает\", \"изменен\" или\n"
               "\"не найден\" (файл ищется по его пути, затем по имени\n"
               "в папке DIR); у PDF - сначала каждую подпись",
       .manual = R"(Check a report made with
.B \-\-info
instead of making one.
For a workbook, read its sheet \(lqСведения\(rq; for a PDF, first check each
signature (one line each: \(lqподпись верна\(rq or \(lqподпись неверна\(rq,
its meaning, the signer, the time, and whether the document was changed after
it), then read the facts it carries as its file
.BR vexplot\-facts.json .
Then print one line per source on standard output: \(lqсовпадает\(rq (the
file\(aqs SHA\-256 is the recorded one), \(lqизменен\(rq (it differs) or
\(lqне найден\(rq, with the series name and the file looked at.
A file is looked for at its recorded path (a relative one from the
report\(aqs folder), then by its name in
.IR DIR ;
only files stored on a disk are read, a file whose size differs from the
recorded one is \(lqизменен\(rq without being read, and each file is read
once.
A workbook that holds what no report does (elements nested deeper than 32
levels, tags of more than 64 attributes, a single text longer than 2 MB, a
document type, more than 8 MB of text) is refused with the reason; so is a PDF
larger than 256 MB, written with cross\-reference streams, or whose objects
nest deeper than 32 levels.
No other option goes with it.
Exit status 0 when every signature holds and every source matches, 1
otherwise, 2 when the file is no workbook or PDF or carries no facts.)",
       .manualTag = R"(.BI \-\-verify " REPORT.xlsx\fR|\fIREPORT.pdf \fR[\fIDIR\fR]")",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.verify = true; },
       .checkMode = CheckVerifyOptions},
      {.names = {"--register"},
       .help = "показать реестр отчетов: каждый построенный отчет\n"
               "и каждую подпись (с --from ДАТА - с этой даты, с --csv -\n"
               "в виде CSV)",
       .manual = R"(List the register of reports instead of making one: one line per report made
(in the window or from the command line) and per signature added later, with
its time, the user and the computer, the program, the sources and the files
written with their SHA\-256, and the signers.
With
.B \-\-from
only the entries from that date on, with
.B \-\-csv
as CSV.
The register is
.B register.jsonl
in
.B $XDG_DATA_HOME/Vexplot/
.RB ( ~/.local/share/Vexplot/ )
for the installed program, beside the program run from its build folder, or
the file
.B $VEXPLOT_REGISTER
names.)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.registerList = true; },
       .checkMode = CheckRegisterOptions},
      {.names = {"--register-check"},
       .help = "проверить реестр отчетов: цепочку его строк и каждый\n"
               "записанный в нем файл (\"совпадает\", \"изменен\",\n"
               "\"не найден\")",
       .manual = R"(Check the register instead of making a report: each line holds the SHA\-256
of the line before, so a line edited or taken out is named; a line cut short
by a run that was killed is named; then each file the register lists (the
newest entry of each) is compared with its recorded SHA\-256: \(lqсовпадает\(rq,
\(lqизменен\(rq or \(lqне найден\(rq.
Exit status 0 when all hold, 1 otherwise, 2 without a register.)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.registerCheck = true; },
       .checkMode = CheckRegisterOptions},
      {.names = {"--csv"},
       .help = "с --register: реестр в виде CSV",
       .manual = R"(With
.BR \-\-register :
write the register as CSV (UTF\-8, comma\-separated, a header row).)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.csv = true; }},
      {.names = {"-q", "--quiet"},
       .help = "не показывать ход работы",
       .manual = "No progress line.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.quiet = true; }},
      {.names = {"-h", "--help"},
       .help = "эта справка",
       .manual = "Print the usage and exit.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.help = true; },
       .endsParsing = true},
      {.names = {"--version"},
       .help = "версия программы",
       .manual = "Print the version and exit.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.version = true; },
       .endsParsing = true},
  };
  // Callers share this one table, so an entry pointer taken from it remains valid for the rest of
  // the run, up to the destruction of static objects. The readers write to the CliOptions passed
  // to them and not to the table, so one table can serve any number of parses.
  return table;
}

// Searches the table it is given, not OptionTable on its own account, so it works on a part of the
// options as well. The result points into that vector: the vector must outlive it and must not
// grow meanwhile, and a temporary, such as the return value of LimitOptionRows, is gone at the end
// of the statement. For -q and --quiet the same entry comes back, so the caller that needs the
// spelling for a message has to keep it.
const OptionEntry* FindOption(const std::vector<OptionEntry>& table, const std::string& spelling) {
  // A plain scan in table order, which is cheap for a few dozen rows. The first match ends it, so
  // if two rows listed the same name the later one could not be reached. Names are compared whole
  // and with case: --upper does not match --upper-delay, an abbreviation such as --upp finds
  // nothing, and --upper=8 has to be split before the call.
  for (const OptionEntry& entry : table)
    for (const std::string& name : entry.names)
      if (name == spelling) return &entry;
  // Null is the ordinary answer for a spelling no row has, a file name or an empty string for
  // instance, and also for an empty table. The caller must test it before using the entry.
  return nullptr;
}

// The keys that may follow the row number in --series, with their value form, roff text and
// reader. They are a table of their own because their readers fill a SeriesStyle, the look and
// limits of one series, where the option readers fill CliOptions. A new key goes here, and its
// reader must store into a field that later code looks at. The entries are constant after the
// first call, and pointers to them stay valid for the run.
const std::vector<SeriesKey>& SeriesKeys() {
  // The values for marker are joined from MarkerNames, so the texts follow that list without an
  // edit here. These manual strings are ordinary literals, not raw ones, so a roff backslash is
  // doubled: marker\\-color reaches roff as marker\-color. The look keys are parsed at once, while
  // the limit, delay and zone keys keep their text, which lets an empty value stay distinct from a
  // number until the common limits are at hand. valueTakesCommas is set for name and zone; in
  // zone=A:above:25,5,color=#FF0000 the first comma belongs to the threshold and the second starts
  // a key.
  static const std::vector<SeriesKey> keys = {
      {.name = "name",
       .value = "TEXT",
       .manual = ".BI name= TEXT\n(a comma followed by no key belongs to the name)",
       .valueTakesCommas = true,
       .read = [](const std::string& value, SeriesStyle& s) { s.name = AsUtf8(value); }},
      {.name = "color",
       .value = "#RRGGBB",
       .manual = ".BI color= #RRGGBB",
       .read = [](const std::string& value, SeriesStyle& s) { s.color = ParseColor(value); }},
      {.name = "marker",
       .value = Joined(MarkerNames(), "|"),
       .manual = ".B marker=" + RoffText(Joined(MarkerNames(), "|")),
       .read = [](const std::string& value, SeriesStyle& s) { s.marker = ParseMarkerName(value); }},
      {.name = "marker-color",
       .value = "#RRGGBB",
       .manual = ".BI marker\\-color= #RRGGBB\n(outline)",
       .read = [](const std::string& value,
                  SeriesStyle& s) { s.markerColor = ParseColor(value); }},
      {.name = "marker-fill",
       .value = "#RRGGBB",
       .manual = ".BI marker\\-fill= #RRGGBB",
       .read = [](const std::string& value,
                  SeriesStyle& s) { s.markerFill = ParseColor(value); }},
      {.name = "marker-size",
       .value = "2..72",
       .manual = ".B marker\\-size=2..72",
       .read = [](const std::string& value,
                  SeriesStyle& s) { s.markerSize = ParseMarkerSize(value); }},
      // The series' own alarm limits, checked once the common ones are known.
      {.name = "upper",
       .value = "T",
       .manual = ".BI upper= T",
       .read = [](const std::string& value, SeriesStyle& s) { s.upper = value; }},
      {.name = "lower",
       .value = "T",
       .manual = ".BI lower= T",
       .read = [](const std::string& value, SeriesStyle& s) { s.lower = value; }},
      {.name = "delay",
       .value = "MIN",
       .manual = ".BI delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.delay = value; }},
      {.name = "total-delay",
       .value = "MIN",
       .manual = ".BI total\\-delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.totalDelay = value; }},
      {.name = "upper-delay",
       .value = "MIN",
       .manual = ".BI upper\\-delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.upperDelay = value; }},
      {.name = "lower-delay",
       .value = "MIN",
       .manual = ".BI lower\\-delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.lowerDelay = value; }},
      {.name = "upper-total",
       .value = "MIN",
       .manual = ".BI upper\\-total= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.upperTotal = value; }},
      {.name = "lower-total",
       .value = "MIN",
       .manual = ".BI lower\\-total= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.lowerTotal = value; }},
      // Each key one zone of the row; the first replaces the zones it had.
      {.name = "zone",
       .value = "ИМЯ:above|below:T[:delay=МИН][:total=МИН]",
       .manual = ".BI zone= NAME:above|below:T\\fR[\\fB:delay=\\fIMIN\\fR][\\fB:total=\\fIMIN\\fR]",
       .valueTakesCommas = true,
       .read = [](const std::string& value, SeriesStyle& s) {
         // The list does not exist until the first zone key, which keeps two cases apart: a series
         // without the key takes the common zones, and one with it has its own. Creating the list
         // just when it is absent lets later keys add to it. From no list, zone=A:above:25 makes a
         // list of one, and zone=B:above:30 extends it to two; an unconditional emplace would
         // leave B alone.
         if (!s.zones) s.zones.emplace();
         // Unlike --zone, this keeps the text as typed, and a malformed zone passes this point
         // without an error. An empty value is appended too, as an empty string, so after zone=
         // the list exists and has one empty entry. Code that turns these strings into zones has
         // to treat that entry as none and not as a zone to parse.
         s.zones->push_back(value);
       }},
  };
  // Returned by reference to the static vector, so the entries are neither copied nor rebuilt, and
  // addresses taken by FindSeriesKey do not go stale.
  return keys;
}

// Finds the key for a name taken from a --series value. The answer is more than an error check:
// under the rule that a comma followed by no key belongs to the value, whether a word is a key
// decides where a value ends. Adding a key therefore changes how existing text is split; a series
// name holding a comma, that word and an equals sign would then be cut there. The pointer is owned
// by the static table and must not be deleted.
const SeriesKey* FindSeriesKey(const std::string& name) {
  // The whole name has to match, with its case, so total-delay is not taken for delay, and Color
  // or a name with a blank before it is not found. Blanks have to be trimmed before the call if
  // they are to be allowed.
  for (const SeriesKey& key : SeriesKeys())
    if (key.name == name) return &key;
  // Null means that the name is no key, which is a normal outcome while text is being split at
  // commas and not in itself an error; the caller decides which it is.
  return nullptr;
}

}  // namespace vx::cli
