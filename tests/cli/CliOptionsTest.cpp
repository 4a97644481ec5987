/*
 * Feeds command lines, as vectors of strings without the program's own name, to ParseArguments and
 * checks the CliOptions that come back or the text of the UsageError thrown instead. Ordinary
 * spellings and refusals sit in tables walked by a loop, so a new case is usually one more row.
 * Several tests carry the parsed options on through ApplyChartSettings, and one through
 * ApplySeriesStyle, into a ProgramState to see that the settings arrive there in the form it
 * keeps. Each test builds its own options and state, so their order does not matter.
 */
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace vx::cli {
namespace {

// An accepted command line. The check receives the parsed options, so it runs only when
// ParseArguments returned; a refusal is reported by the loop under the text in `what`.
struct GoodCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const CliOptions&)> check;
};

// The files named in these cases are never created here, so parsing has to succeed on the names
// alone.
TEST(CliOptions, ReadsEveryOptionInEachSpelling) {
  const std::vector<GoodCase> cases = {
      {"file only: defaults", {"a.txt"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.files, std::vector<std::string>{"a.txt"});
         EXPECT_EQ(o.outputDir, "");
         // The optional members are tested for presence and not for value: a bound given as 0
         // would count as set and fail this line.
         EXPECT_FALSE(o.from || o.to || o.tempMin || o.tempStep || o.pdf || o.grid || o.quiet);
         EXPECT_EQ(o.timeAxisMode, 0);
       }},
      {"-o DIR", {"-o", "/r", "a"}, [](const CliOptions& o) { EXPECT_EQ(o.outputDir, "/r"); }},
      {"-oDIR", {"-o/r", "a"}, [](const CliOptions& o) { EXPECT_EQ(o.outputDir, "/r"); }},
      {"--output-dir=DIR", {"--output-dir=/r", "a"},
       [](const CliOptions& o) { EXPECT_EQ(o.outputDir, "/r"); }},
      {"range with times", {"--from", "05.03.2014 09:05", "--to", "6.3.2014 7:30", "a"},
       [](const CliOptions& o) {
         // The lines below dereference both optionals, so the check has to stop here when one is
         // empty. ASSERT_TRUE returns from the lambda only, and the loop goes on to the next case.
         ASSERT_TRUE(o.from && o.to);
         // The fields are compared as one list, so a failure prints them all together. The leading
         // zeros of 05.03 and 09:05 must not change how the numbers are read.
         EXPECT_EQ(std::vector<int>({o.from->day, o.from->month, o.from->year, o.from->hour,
                                     o.from->minute}),
                   std::vector<int>({5, 3, 2014, 9, 5}));
         // This bound is written without leading zeros: 6.3.2014 7:30 is as good as 06.03.2014
         // 07:30.
         EXPECT_EQ(std::vector<int>({o.to->day, o.to->hour, o.to->minute}),
                   std::vector<int>({6, 7, 30}));
       }},
      {"a date alone spans the whole day", {"--from", "05.03.2014", "--to", "05.03.2014", "a"},
       [](const CliOptions& o) {
         // The same date text gives two different moments, depending on the option: minute 0 of
         // the day for --from, and 23 * 60 + 59 = 1439, its last minute, for --to.
         EXPECT_EQ(o.from->hour * 60 + o.from->minute, 0);
         EXPECT_EQ(o.to->hour * 60 + o.to->minute, 23 * 60 + 59);
       }},
      {"axis bounds: point or comma, negative value after the option",
       {"--temp-min", "-5.5", "--temp-max=30,25", "--temp-step", "5", "a"},
       [](const CliOptions& o) {
         // Exact comparison is sound here, since -5.5 and 30.25 have exact binary forms. The
         // separate argument -5.5 has to be taken as the value of --temp-min, not as an unknown
         // option.
         EXPECT_EQ(*o.tempMin, -5.5);
         EXPECT_EQ(*o.tempMax, 30.25);
         EXPECT_EQ(*o.tempStep, 5);
       }},
      {"hours step", {"--time-step", "6h", "a"},
       [](const CliOptions& o) {
         // The mode tells the unit and the count is kept in that unit: mode 1 goes with hours,
         // mode 2 with days, and 0 with no --time-step at all.
         EXPECT_EQ(o.timeAxisMode, 1);
         EXPECT_EQ(o.timeStepCount, 6);
       }},
      {"days step", {"--time-step=31D", "a"},
       [](const CliOptions& o) {
         // 31 is the longest step in days, as 32d is refused below. The capital D is accepted like
         // the small one.
         EXPECT_EQ(o.timeAxisMode, 2);
         EXPECT_EQ(o.timeStepCount, 31);
       }},
      {"flags", {"--pdf", "--grid", "-q", "a"},
       [](const CliOptions& o) { EXPECT_TRUE(o.pdf && o.grid && o.quiet); }},
      {"series style, colour given as RGB and kept as BGR",
       {"--series", "2:color=#FF8000,marker=Circle,marker-color=#000010,marker-fill=#102030,"
                    "marker-size=72", "a", "b"},
       [](const CliOptions& o) {
         // Rows are numbered from 1 in the order of the files, so row 2 is "b"; with one file this
         // --series would be refused.
         const SeriesStyle& s = o.series.at(2);
         // Red and blue change places and green stays: #FF8000 has red FF, green 80, blue 00 and
         // is kept as 0x0080FF. In the same way #000010, blue only, becomes 0x100000 and #102030
         // becomes 0x302010.
         EXPECT_EQ(*s.color, 0x0080FFu);
         // A marker is kept as a number. Its name is matched without regard to case, as the
         // capital in Circle shows.
         EXPECT_EQ(*s.marker, 4);
         EXPECT_EQ(*s.markerColor, 0x100000u);
         EXPECT_EQ(*s.markerFill, 0x302010u);
         EXPECT_EQ(*s.markerSize, 72);
         EXPECT_FALSE(s.name);
       }},
      {"a comma inside a name, and two --series for one row merge",
       {"--series", "1:name=Камера 1, полка 2=верх", "--series", "1:marker=x", "a"},
       [](const CliOptions& o) {
         // A comma ends the name only when a known key follows it. Here " полка 2" stands before
         // the "=", which is no key, so the comma and the rest stay in the name.
         EXPECT_EQ(*o.series.at(1).name, "Камера 1, полка 2=верх");
         // The second --series for the row adds its marker and leaves the name from the first in
         // place.
         EXPECT_EQ(*o.series.at(1).marker, 8);
       }},
      {"every marker name", {"--series", "1:marker=long-bar", "a"},
       [](const CliOptions& o) { EXPECT_EQ(*o.series.at(1).marker, 7); }},
      {"a title in Windows-1251 becomes UTF-8", {"--title", "\xD1\xEA\xEB\xE0\xE4", "a"},
       [](const CliOptions& o) { EXPECT_EQ(o.title, "Склад"); }},
      {"after -- everything is a file", {"--", "-q", "--pdf"},
       [](const CliOptions& o) {
         // Both arguments are spelled like options, yet after "--" they are kept as file names in
         // the order given, and the flag they resemble stays unset.
         EXPECT_EQ(o.files, (std::vector<std::string>{"-q", "--pdf"}));
         EXPECT_FALSE(o.quiet);
       }},
      {"report facts and the organisation, blanks around it dropped",
       {"--info", "--organisation", "  ООО «Холод»\t", "a"},
       [](const CliOptions& o) {
         EXPECT_TRUE(o.info);
         EXPECT_EQ(o.organisation, "ООО «Холод»");
         // The trimmed text, not the raw argument, has to be what reaches the program's state.
         ProgramState state;
         ApplyChartSettings(o, state);
         EXPECT_TRUE(state.ReportInfo);
         EXPECT_EQ(state.Organisation, "ООО «Холод»");
       }},
      {"the journal at its default times", {"--journal", "a"},
       [](const CliOptions& o) {
         EXPECT_TRUE(o.journal);
         // With --journal alone the list is filled with the defaults, so whoever reads the options
         // never meets a journal without times.
         EXPECT_EQ(o.journalTimes, kDefaultJournalTimes);
       }},
      {"the journal's times, in order of the day, give the journal", {"--journal-times=20:00, 8:00,12:30", "a"},
       [](const CliOptions& o) {
         // Only --journal-times was given; it has to switch the journal on by itself.
         EXPECT_TRUE(o.journal);
         // Times are kept as minutes from midnight and sorted, whatever the order typed: 8:00 is 8
         // * 60 = 480, 12:30 is 750 and 20:00 is 1200. The blank after a comma is dropped.
         EXPECT_EQ(o.journalTimes, (std::vector<JournalTime>{480, 750, 1200}));
         ProgramState state;
         ApplyChartSettings(o, state);
         EXPECT_TRUE(state.Journal);
         EXPECT_EQ(state.JournalTimes, o.journalTimes);
       }},
      {"--verify with a folder, quietly", {"-q", "--verify", "r.xlsx", "archive"},
       [](const CliOptions& o) {
         // --verify is a flag without a value of its own. The report is the first of the plain
         // arguments and the folder the second, which is why both are found in `files`.
         EXPECT_TRUE(o.verify);
         EXPECT_EQ(o.files, (std::vector<std::string>{"r.xlsx", "archive"}));
       }},
      {"--help needs no file", {"--help"}, [](const CliOptions& o) { EXPECT_TRUE(o.help); }},
      {"--version needs no file", {"--version"},
       [](const CliOptions& o) { EXPECT_TRUE(o.version); }},
  };
  for (const GoodCase& c : cases) {
    // Adds the name of the case to each failure inside this turn of the loop, including those
    // raised in the lambda, which would otherwise show only a line number.
    SCOPED_TRACE(c.what);
    try {
      c.check(ParseArguments(c.args));
    } catch (const UsageError& e) {
      // A refusal is recorded without leaving the loop, so one broken case does not hide the ones
      // after it.
      ADD_FAILURE() << e.what();
    }
  }
}

// A refused command line. Only a part of the message is compared, so a case can name the words
// that matter, such as the option at fault, and leave the rest of the wording free.
struct BadCase {
  std::vector<std::string> args;
  const char* message;  // part of the message the user sees
};

// A year below 1000 has to be written with its leading zero. The parser wants four digits, as the
// refusal of 05.03.14 below shows, so a text of "01.01.999" could not be relied on to read back.
TEST(CliOptions, RangeTextsOfAnEarlyYearReadBackAsTheGivenBound) {
  // The texts start from another date and time, so a SetRangeTexts that left the from side alone
  // would be noticed.
  RangeTexts texts{"05.03.2014", "9", "00", "05.03.2014", "10", "00"};
  // The false given to SetRangeTexts picks the from side: fromDate is the text that changes.
  SetRangeTexts(ParseRangeBound("01.01.0999 07:05", false), false, texts);
  EXPECT_EQ(texts.fromDate, "01.01.0999");
  // The date text alone could be right while the hour or minute was lost. Reading all the texts
  // back and comparing with the parsed moment covers 07:05 as well.
  EXPECT_EQ(ReadBounds(texts).from, ParseRangeBound("01.01.0999 07:05", false).Value());
}

// Many cases stand just outside a limit: 24h, 0d and 32d for the time step, row 0, and row 3 of
// two files. The --series cases name the row before the files appear, so the number of rows can be
// checked only after the whole command line has been read.
TEST(CliOptions, RefusesBadArgumentsWithAClearMessage) {
  const std::vector<BadCase> cases = {
      {{}, "Не заданы файлы данных"},
      {{"-q"}, "Не заданы файлы данных"},
      {{"--bogus", "a"}, "Неизвестный параметр: --bogus"},
      {{"-x", "a"}, "Неизвестный параметр: -x"},
      {{"a", "--title"}, "Параметру --title нужно значение"},
      {{"--pdf=yes", "a"}, "не принимает значения"},
      {{"--verify", "r.xlsx", "--info"}, "не сочетается с --info"},
      {{"--organisation", "x", "--verify", "r.xlsx"}, "не сочетается с --organisation"},
      {{"--verify", "r.xlsx", "d1", "d2"}, "допускается одна папка"},
      {{"--verify"}, "Параметру --verify нужен файл отчета"},
      {{"--verify=r.xlsx"}, "Параметр --verify не принимает значения"},
      {{"-o", "", "a"}, "Параметру -o нужно значение"},
      {{"--from", "31.02.2014 10:00", "a"}, "Неверные дата и время для --from"},
      {{"--to", "05.03.2014 24:00", "a"}, "Неверные дата и время для --to"},
      {{"--from", "2014-03-05 10:00", "a"}, "Неверные дата и время для --from"},
      {{"--from", "05.03.14 10:00", "a"}, "Неверные дата и время для --from"},
      {{"--from", "05.03.2014 10:00 x", "a"}, "Неверные дата и время для --from"},
      // An hour without its minutes is no time: "10" is not taken for 10:00 nor "1030" for 10:30.
      {{"--from", "05.03.2014 10", "a"}, "Неверные дата и время для --from"},
      {{"--from", "05.03.2014 1030", "a"}, "Неверные дата и время для --from"},
      {{"--to", "05.03.2014 9", "a"}, "Неверные дата и время для --to"},
      {{"--from", "06.03.2014", "--to", "05.03.2014", "a"}, "позже его конца"},
      {{"--temp-min", "5", "a"}, "задаются только вместе"},
      {{"--temp-min", "5", "--temp-max", "5", "a"}, "должен быть меньше"},
      {{"--temp-min", "30", "--temp-max", "-5", "a"}, "должен быть меньше"},
      {{"--temp-min", "abc", "--temp-max", "5", "a"}, "Неверное значение оси для --temp-min"},
      {{"--temp-min", "0", "--temp-max", "999999", "a"}, "Неверное значение оси для --temp-max"},
      {{"--temp-min", "nan", "--temp-max", "5", "a"}, "Неверное значение оси"},
      {{"--temp-step", "0", "a"}, "Неверная цена деления оси Температура"},
      {{"--temp-step", "2.5", "a"}, "Неверная цена деления оси Температура"},
      {{"--time-step", "24h", "a"}, "Неверная цена деления оси Время"},
      {{"--time-step", "0d", "a"}, "Неверная цена деления оси Время"},
      {{"--time-step", "32d", "a"}, "Неверная цена деления оси Время"},
      {{"--time-step", "6", "a"}, "Неверная цена деления оси Время"},
      {{"--series", "1:marker-size=100", "a"}, "Неверный размер маркера: \"100\""},
      {{"--series", "1:marker-size=1", "a"}, "Неверный размер маркера"},
      {{"--series", "1:color=red", "a"}, "Неверный цвет: \"red\""},
      {{"--series", "1:color=#12345", "a"}, "Неверный цвет"},
      {{"--series", "1:marker=dot", "a"}, "Неизвестный маркер: \"dot\""},
      {{"--series", "1:colour=#FF0000", "a"}, "Неизвестный ключ в --series: \"colour=#FF0000\""},
      {{"--series", "1:color=#FF0000,marker", "a"}, "Ключу marker в --series нужно значение"},
      {{"--series", "color=#FF0000", "a"}, "Неверный параметр --series"},
      {{"--series", "1:", "a"}, "Неверный параметр --series"},
      {{"--series", "0:color=#FF0000", "a"}, "Строка 0"},
      {{"--series", "3:color=#FF0000", "a", "b"}, "Строка 3 в --series не существует"},
      {{"--upper", "тепло", "a"}, "Неверный предел для --upper"},
      {{"--lower", "inf", "a"}, "Неверный предел для --lower"},
      {{"--upper", "2", "--lower", "8", "a"}, "Нижний предел должен быть меньше верхнего: --upper 2, --lower 8"},
      {{"--upper", "5", "--lower", "5", "a"}, "Нижний предел должен быть меньше верхнего"},
      {{"--upper", "99999999999", "a"}, "Предел тревоги задан неверно: --upper 99999999999 (допустимо от -273,15 до 1000 °С)"},
      {{"--lower", "-300", "a"}, "Предел тревоги задан неверно: --lower -300"},
      {{"--alarm-delay", "-5", "a"}, "Задержка тревоги задана не верно: --alarm-delay -5 (ожидается"},
      {{"--alarm-delay", "1.5", "a"}, "Задержка тревоги задана не верно: --alarm-delay 1.5"},
      {{"--alarm-total", "-5", "a"}, "Суммарная задержка задана не верно: --alarm-total -5"},
      {{"--alarm-total", "", "a"}, "Суммарная задержка задана не верно"},
      // The next option is no value: it would be lost, and the option given
      // a value nobody meant.
      {{"--alarm-total", "--fail-on-alarm", "a"}, "Параметру --alarm-total нужно значение, а следом задан параметр --fail-on-alarm"},
      {{"--title", "--pdf", "a"}, "Параметру --title нужно значение, а следом задан параметр --pdf"},
      {{"-o", "--stats", "a"}, "Параметру -o нужно значение"},
      {{"--stats-csv", "--", "a"}, "Параметру --stats-csv нужно значение"},
      {{"--upper", "8", "--series", "1:lower=9", "a"},
       "Нижний предел должен быть меньше верхнего: --series 1:lower=9"},
      {{"--series", "1:upper=5000", "a"}, "Предел тревоги задан неверно: --series 1:upper=5000"},
      {{"--series", "1:upper=тепло", "a"}, "Неверный предел в --series 1:upper=тепло"},
      {{"--series", "1:delay=-1", "a"}, "Задержка тревоги задана не верно: --series 1:delay=-1"},
      {{"--series", "1:total-delay=час", "a"}, "Суммарная задержка задана не верно: --series 1:total-delay=час"},
      {{"--series", "1:upper", "a"}, "Ключу upper в --series нужно значение"},
      {{"--stats-csv", "", "a"}, "Параметру --stats-csv нужно значение"},
      {{"--stats=1", "a"}, "не принимает значения"},
      {{"--journal-times", "8.00", "a"},
       "Неверный параметр --journal-times: \"8.00\" не является временем (ожидается чч:мм от 00:00 до 23:59"},
      {{"--journal-times", "08:00,24:00", "a"}, "\"24:00\" не является временем"},
      {{"--journal-times", "08:00,,20:00", "a"}, "\"\" не является временем"},
      {{"--journal-times", "08:00,08:00", "a"}, "Неверный параметр --journal-times: время 08:00 задано дважды"},
      {{"--journal-times", "1:00,2:00,3:00,4:00,5:00", "a"}, "задано 5 времен, в журнале не более 4"},
      {{"--journal-times"}, "Параметру --journal-times нужно значение"},
      {{"--journal=yes", "a"}, "не принимает значения"},
      // Signing and the register.
      {{"--sign-as", "проверил", "a"}, "--sign-as задается вместе с --sign"},
      {{"--sign-password-file", "p", "a"}, "--sign-password-file задается вместе с --sign"},
      {{"--sign", "k.p12", "--sign-as", "утвердил", "a"}, "Неверное значение --sign-as: \"утвердил\""},
      {{"--sign", "k.p12", "--save-setup", "s.vxsetup", "a"}, "не сохраняется в настройке"},
      {{"--countersign", "r.pdf"}, "Для --countersign нужен сертификат подписи"},
      {{"--countersign", "r.pdf", "--sign", "k.p12", "--title", "x"}, "не сочетается с --title"},
      {{"--countersign", "r.pdf", "--sign", "k.p12", "a.txt"}, "файлы данных не задаются"},
      {{"--countersign", "r.pdf", "--verify", "r.pdf"}, "не задаются вместе"},
      {{"--csv", "a"}, "--csv задается вместе с --register"},
      {{"--register-check", "--csv"}, "не сочетается с --csv"},
      {{"--register", "--pdf"}, "не сочетается с --pdf"},
      {{"--register", "a.txt"}, "файлы не задаются"},
  };
  for (const BadCase& c : cases) {
    std::string shown;
    // The brackets make an empty argument and blanks visible in the trace: {"-o", "", "a"} is
    // shown as "[-o] [] [a] ".
    for (const auto& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    try {
      ParseArguments(c.args);
      // Reached only when ParseArguments returned, that is, when the bad command line was
      // accepted.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // The full message is printed on a mismatch, because the check itself can only say that the
      // expected part was not found.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A signed PDF is made with its facts, whatever else is given.
TEST(CliOptions, SigningBringsThePdfAndTheFacts) {
  CliOptions o = ParseArguments({"--sign", "k.p12", "--sign-as", "Проверил", "--sign-password-file", "p", "a"});
  EXPECT_EQ(o.signCertificate, "k.p12");
  // The role is typed with a capital and kept in small letters, so later comparisons need only one
  // spelling.
  EXPECT_EQ(o.signAs, "проверил");
  EXPECT_EQ(o.signPasswordFile, "p");
  // Neither --pdf nor --info was typed; --sign alone has to set both.
  EXPECT_TRUE(o.pdf && o.info);
  // With --countersign the PDF to sign is the option's value, so no data file is needed and one
  // would be refused. -q is still allowed beside it, while --title is not.
  o = ParseArguments({"--countersign", "r.pdf", "--sign", "k.p12", "-q"});
  EXPECT_EQ(o.countersign, "r.pdf");
  // The register also works without files. It takes a date range, and --csv is valid here only
  // because --register is present.
  o = ParseArguments({"--register", "--from", "01.12.2014", "--csv"});
  EXPECT_TRUE(o.registerList && o.csv);
  // Guards the dereference on the next line; an empty optional there would be undefined behaviour.
  ASSERT_TRUE(o.from);
  EXPECT_EQ(o.from->day, 1);
}

// A value may begin with a dash (a negative number, "-" for standard
// output); one that begins with two is given after "=".
TEST(CliOptions, AValueMayBeginWithADash) {
  const CliOptions o = ParseArguments({"--temp-min", "-5", "--temp-max", "-0,5", "--lower", "-2", "--stats-csv", "-",
                                       "--title=--Склад--", "a"});
  // An optional compared with a plain number is equal only when it holds that number, so these
  // lines also prove that the option was seen.
  EXPECT_EQ(o.tempMin, -5);
  EXPECT_EQ(o.tempMax, -0.5);
  EXPECT_EQ(o.lower, -2);
  EXPECT_EQ(o.statsCsv, "-");
  // After "=" the text is taken as it stands, so the leading dashes do not make it an option.
  EXPECT_EQ(o.title, "--Склад--");
  // Had a dashed value been refused its option and taken for a file, it would appear in this list.
  EXPECT_EQ(o.files, std::vector<std::string>{"a"});
}

// A delay past the largest whole number the program keeps is refused in
// each of its options, never read as what is left of it.
TEST(CliOptions, RefusesDelaysPastTheLargestWholeNumber) {
  // Cut to 32 bits, 5000000000 would become 5000000000 - 4294967296 = 705032704, a positive number
  // that looks like a real delay. 2147483648 is one more than the largest signed 32-bit number, so
  // it checks the border itself.
  const std::vector<std::vector<std::string>> cases = {
      {"--alarm-delay", "5000000000", "a"},
      {"--alarm-total", "5000000000", "a"},
      {"--series", "1:delay=5000000000", "a"},
      {"--series", "1:total-delay=5000000000", "a"},
      {"--series", "1:delay=2147483648", "a"},
  };
  for (const auto& args : cases) {
    // In these cases the second argument holds the value, and for --series also the key, which is
    // enough to tell which one failed.
    SCOPED_TRACE(args[1]);
    EXPECT_THROW(ParseArguments(args), UsageError);
  }
  // A large delay that still fits has to pass unchanged, so the refusal is not simply for long
  // numbers.
  EXPECT_EQ(ParseArguments({"--alarm-delay", "999999999", "a"}).alarmDelay, 999999999);
}

TEST(CliOptions, RefusesMoreFilesThanTheListHolds) {
  // One name more than the limit. The same name is repeated on purpose: the accepted call below
  // shows that repeats are not refused, so only the count decides.
  std::vector<std::string> args(kMaxFileRows + 1, "a.txt");
  EXPECT_THROW(ParseArguments(args), UsageError);
  // Leaves exactly kMaxFileRows names, the largest list that must still be accepted.
  args.pop_back();
  EXPECT_NO_THROW(ParseArguments(args));
}

TEST(CliOptions, ChartSettingsAreStoredAsTheSettingsDialogStoresThem) {
  ProgramState state;
  ApplyChartSettings(ParseArguments({"--time-step", "6h", "--temp-min", "-5,5", "--temp-max", "30",
                                     "--temp-step", "5", "--grid", "a"}),
                     state);
  EXPECT_EQ(state.TimeAxisMode, 1);
  // The step is also kept as text holding its position in a list counted from 0, one less than the
  // count: 6h gives "5", and 2d further down gives "1".
  EXPECT_EQ(state.TimeStepIndex, "5");
  // The axis step is in days whatever the unit typed: 6 hours are 6 / 24 = 0.25, while 2d is
  // stored as 2.
  EXPECT_DOUBLE_EQ(state.TimeAxisStep, 0.25);
  EXPECT_EQ(state.TempAxisMin, -5.5);
  EXPECT_EQ(state.TempAxisMax, 30);
  EXPECT_EQ(state.TempAxisStep, 5);
  EXPECT_EQ(state.VerticalGridlines, "true");

  // The state of the first call is used again on purpose. Options missing from the second command
  // line have to put their settings back to automatic bounds, step 0 and no gridlines; values left
  // from the first call would fail below.
  ApplyChartSettings(ParseArguments({"--time-step", "2d", "a"}), state);
  EXPECT_EQ(state.TimeAxisMode, 2);
  EXPECT_EQ(state.TimeStepIndex, "1");
  EXPECT_EQ(state.TimeAxisStep, 2);
  EXPECT_EQ(state.TempAxisMin, AxisAuto);
  EXPECT_EQ(state.TempAxisMax, AxisAuto);
  EXPECT_EQ(state.TempAxisStep, 0);
  EXPECT_EQ(state.VerticalGridlines, "false");
}

}  // namespace
}  // namespace vx::cli

namespace vx::cli {
namespace {

TEST(CliOptions, LimitsAndStatisticsOptions) {
  const CliOptions o = ParseArguments({"--upper", "8.5", "--lower=-2,5", "--alarm-delay", "30", "--stats",
                                       "--stats-csv", "-", "--fail-on-alarm", "a"});
  // The limits accept a point or a comma, and a negative one can follow "=" as well as stand as a
  // separate argument.
  EXPECT_EQ(o.upper, 8.5);
  EXPECT_EQ(o.lower, -2.5);
  EXPECT_EQ(o.alarmDelay, 30);
  EXPECT_TRUE(o.stats);
  EXPECT_EQ(o.statsCsv, "-");
  EXPECT_TRUE(o.failOnAlarm);
  // The same values must come through to the state, --stats arriving there as StatisticsSheet.
  ProgramState state;
  ApplyChartSettings(o, state);
  EXPECT_EQ(state.UpperLimit, 8.5);
  EXPECT_EQ(state.LowerLimit, -2.5);
  EXPECT_EQ(state.AlarmDelay, 30);
  EXPECT_TRUE(state.StatisticsSheet);

  // Without the options the limits must be absent and not 0, since 0 is itself a possible
  // temperature limit.
  const CliOptions none = ParseArguments({"a"});
  EXPECT_FALSE(none.upper || none.lower || none.alarmTotal || none.stats || none.statsCsv || none.failOnAlarm);
  // The help text must name each of these options. "--stats " ends in a blank so that the line for
  // --stats-csv cannot satisfy it.
  for (const char* option : {"--upper T", "--lower T", "--alarm-delay MIN", "--alarm-total MIN", "--stats ",
                             "--stats-csv PATH", "--fail-on-alarm", "total-delay=MIN"})
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
}

// A row's own limits start from the common ones: the keys given replace
// theirs, an empty value is none.
TEST(CliOptions, SeriesLimitsReplaceTheCommonOnesKeyByKey) {
  // Row 2 has a name with a comma in it, followed by keys: the name runs up to ",upper=", the
  // first comma with a known key after it.
  const CliOptions o = ParseArguments({"--upper", "8", "--lower", "2", "--alarm-delay", "30", "--alarm-total=120",
                                       "--series", "2:name=Морозильник, полка 1,upper=-17,lower=-20.5,delay=0",
                                       "--series", "3:lower=,total-delay=", "--series", "1:color=#FF0000", "a",
                                       "b", "c"});
  EXPECT_EQ(o.alarmTotal, 120);
  // A row styled only by colour gets no limits of its own, which is different from having a copy
  // of the common ones.
  EXPECT_FALSE(o.series.at(1).limits);
  EXPECT_EQ(*o.series.at(2).name, "Морозильник, полка 1");
  // The order is upper, lower, delay, total. The first three come from the row's keys, a delay of
  // 0 included; the total of 120 was not given for the row and is taken from --alarm-total.
  EXPECT_EQ(o.series.at(2).limits, (AlarmLimits{-17.0, -20.5, 0, 120}));
  // An empty value removes a limit instead of inheriting it: lower and total are none, while upper
  // 8 and delay 30 still come from the common options.
  EXPECT_EQ(o.series.at(3).limits, (AlarmLimits{8.0, std::nullopt, 30, std::nullopt}));
  ProgramState state;
  ApplyChartSettings(o, state);
  EXPECT_EQ(state.AlarmTotalDelay, 120);
  std::string name;
  ApplySeriesStyle(o.series.at(2), 2, state, name);
  // Row 2 answers with its own limits once its style is applied. Row 1 has none, so LimitsOfRow
  // has to fall back to the common ones.
  EXPECT_EQ(state.LimitsOfRow(2), *o.series.at(2).limits);
  EXPECT_EQ(state.LimitsOfRow(1), state.CommonLimits());
}

}  // namespace
}  // namespace vx::cli

namespace vx::cli {
namespace {

// The fridge procedure, a warning and an action level, a zone whose name
// holds a colon, each row's own zones, the energy of activation and the
// excursion log's CSV.
TEST(CliOptions, ZonesEachLimitsDelaysAndTheEnergy) {
  // Commas separate the keys of a --series but also serve as decimal marks. In
  // "above:30,5:delay=10,zone=" the first comma belongs to 30,5 and the second begins the next
  // zone.
  const CliOptions o = ParseArguments(
      {"--upper", "8", "--lower", "2", "--upper-delay", "60", "--lower-delay=15", "--lower-total", "90", "--zone",
       "Предупреждение:above:25:total=600", "--zone", "Действие:ABOVE:30:delay=60:total=120", "--zone",
       "Склад: холод:below:-5", "--series", "1:zone=Жар:above:30,5:delay=10,zone=Холод:below:0", "--series",
       "2:zone=", "--mkt-dh", "90.5", "--excursions-csv", "log.csv", "a", "b", "c"});
  const AlarmLimits common = CommonLimitsOf(o);
  EXPECT_EQ(common.upperDelayMinutes, 60);
  EXPECT_EQ(common.lowerDelayMinutes, 15);
  EXPECT_EQ(common.lowerTotalMinutes, 90);
  // Each side keeps its own delay and total: --lower-total must not fill in the upper one.
  EXPECT_FALSE(common.upperTotalMinutes);
  ASSERT_EQ(common.zones.size(), 3u);
  // The members are name, above or below, threshold, delay, total. With only a total given the
  // delay stays empty, so the zone does not get an immediate alarm nobody asked for.
  EXPECT_EQ(common.zones[0], (AlarmZone{"Предупреждение", true, 25, std::nullopt, 600}));
  EXPECT_EQ(common.zones[1], (AlarmZone{"Действие", true, 30, 60, 120}));
  // With neither delay nor total the delay becomes 0. The name keeps its colon, because the side
  // is found by the word "below" and not by the first colon.
  EXPECT_EQ(common.zones[2], (AlarmZone{"Склад: холод", false, -5, 0, std::nullopt}));
  ASSERT_TRUE(o.series.at(1).limits);
  // The row's two zones take the place of the three common ones and are not added to them.
  EXPECT_EQ(o.series.at(1).limits->zones,
            (std::vector<AlarmZone>{{"Жар", true, 30.5, 10, std::nullopt}, {"Холод", false, 0, 0, std::nullopt}}));
  EXPECT_EQ(o.series.at(1).limits->upperDelayMinutes, 60);  // the rest from the common ones
  // An empty "zone=" gives the row an empty list of its own, so the common zones do not apply to
  // it. The limits must be present for that to differ from inheriting.
  EXPECT_TRUE(o.series.at(2).limits->zones.empty());
  EXPECT_EQ(o.excursionsCsv, "log.csv");
  ProgramState state;
  ApplyChartSettings(o, state);
  EXPECT_EQ(state.CommonLimits(), common);
  EXPECT_EQ(state.MktActivationEnergy, 90.5);
  for (const char* option : {"--upper-delay MIN", "--lower-total MIN", "--zone ИМЯ:above|below:T", "--mkt-dh KJ",
                             "--excursions-csv PATH", "zone=ИМЯ:above|below:T"})
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;

  // The upper and lower limits count as zones too. --upper 8 therefore clashes with a zone above
  // 8, and two limits with seven zones make 9, one over the 8 allowed.
  const std::vector<BadCase> cases = {
      {{"--zone", "Действие:upward:30", "a"}, "Неверная зона тревоги --zone: \"Действие:upward:30\""},
      {{"--zone", "Действие:above", "a"}, "Неверная зона тревоги --zone"},
      {{"--zone", "Действие:above:30:after=5", "a"}, "Неверная зона тревоги --zone"},
      {{"--zone", "Действие:above:тепло", "a"}, "Неверный порог зоны тревоги --zone"},
      {{"--zone", "Действие:above:30:delay=-1", "a"},
       "Задержка тревоги задана не верно: --zone Действие:above:30:delay=-1 (ожидается целое число минут"},
      {{"--zone", ":above:30", "a"}, "Имя зоны тревоги не задано: --zone"},
      {{"--zone", "Жар:above:2000", "a"}, "Предел тревоги задан неверно: --zone Жар (допустимо от -273,15 до 1000 °С)"},
      {{"--upper", "8", "--zone", "Действие:above:8", "a"},
       "Зоны тревоги «Верхний предел» и «Действие» заданы выше одного порога: --upper 8, --zone Действие"},
      {{"--upper", "8", "--lower", "2", "--zone", "1:above:10", "--zone", "2:above:11", "--zone", "3:above:12",
        "--zone", "4:above:13", "--zone", "5:above:14", "--zone", "6:above:15", "--zone", "7:above:16", "a"},
       "Зон тревоги не может быть больше 8 (вместе с верхним и нижним пределом): --upper 8"},
      {{"--series", "1:zone=Жар:above", "a"}, "Неверная зона тревоги --series 1:zone"},
      {{"--upper", "8", "--series", "1:zone=Жар:above:8", "a"}, "заданы выше одного порога: --series 1:zone=Жар"},
      {{"--series", "1:upper-delay=час", "a"}, "Задержка тревоги задана не верно: --series 1:upper-delay=час"},
      {{"--upper-delay", "-1", "a"}, "Задержка тревоги задана не верно: --upper-delay -1"},
      {{"--lower-total", "час", "a"}, "Суммарная задержка задана не верно: --lower-total час"},
      {{"--mkt-dh", "5", "a"}, "Неверная энергия активации --mkt-dh: \"5\" (ожидается число кДж/моль от 10 до 500"},
      {{"--mkt-dh", "тепло", "a"}, "Неверная энергия активации"},
      {{"--stats-csv", "-", "--excursions-csv", "-", "a"}, "В стандартный вывод идет только один CSV"},
      {{"--stats-csv", "x.csv", "--excursions-csv", "x.csv", "a"}, "называют один файл: x.csv"},
      {{"--save-setup", "s.vxsetup", "--excursions-csv", "x.csv", "a"},
       "--excursions-csv относится к построению отчета"},
  };
  // Same walk as in the table of refusals above: the arguments go into the trace, and a command
  // line that gets through is recorded as a failure without stopping the rest.
  for (const BadCase& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    try {
      ParseArguments(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vx::cli
