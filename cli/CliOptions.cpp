/*
 * Turns command line arguments into CliOptions and carries these into the ProgramState and the
 * range texts a report is made from. ParseArguments reads the arguments through an option table
 * and, when they name a setup file, reads them a second time over that setup's values. A mode
 * option then runs its own check; otherwise the report's checks run and the rows' own limits are
 * resolved. ApplySeriesStyle only copies those limits, so they must be resolved before it is
 * called. Refused input leaves as a UsageError that says what was wrong.
 */
#include "cli/CliOptions.h"

#include <cmath>
#include <string_view>

#include "cli/OptionTable.h"
#include "cli/OptionValues.h"
#include "cli/SetupOptions.h"
#include "cli/SigningRun.h"
#include "common/Convert.h"
#include "common/DateTime.h"
#include "common/TextFile.h"
#include "common/Version.h"
#include "loggerfile/ReadingLine.h"
#include "state/ReportSetup.h"

namespace vx::cli {
namespace {

struct Spelling {
  std::string name;
  std::optional<std::string> value;  // given in the same argument
};

// A long option also takes its value after "=" ("--title=Склад"), a short one
// right after the letter ("-o/tmp").
Spelling SpellingOf(const std::vector<OptionEntry>& table, const std::string& arg) {
  if (StartsWith(arg, "--")) {
    // Only the first "=" splits, so a value may hold more of them. "--title=" yields an empty
    // value, which is not the same as none: ParseOnto then does not take the next argument for it.
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
  }
  // Only an option that takes a value is cut after its letter. Anything else longer than two
  // characters comes back whole, and ParseOnto looks it up under that full text.
  const OptionEntry* option = arg.size() > 2 ? FindOption(table, arg.substr(0, 2)) : nullptr;
  if (option && option->TakesValue()) return {arg.substr(0, 2), arg.substr(2)};
  return {arg, std::nullopt};
}


// The program's refusal of a limit ("Предел тревоги задан неверно.") with
// what was given and what is allowed.
std::string LimitsRefusal(const std::string& fault, const std::string& given) {
  std::string message = fault;
  if (!message.empty() && message.back() == '.') message.pop_back();
  message += ": " + given;
  if (fault == kAlarmLimitInvalid)
    message += " (допустимо от " + FloatToStr(kLowestAlarmLimit) + " до " + FloatToStr(kHighestAlarmLimit) + " °С)";
  return message;
}

// A row's own limits: `base` with the keys it gives replaced, read and
// checked as the row dialog reads and checks its fields.
AlarmLimits RowLimits(int row, const SeriesStyle& style, const AlarmLimits& base) {
  // The base limits are turned into field texts first, so that a key not given keeps its base
  // value and the mixture goes through ReadAlarmLimits as one set. `given` collects just the keys
  // typed, for the refusals below.
  AlarmLimitsTexts texts = AlarmLimitsFieldTexts(base);
  std::string given;
  const auto take = [&](const std::optional<std::string>& value, std::string& text, const char* key) {
    if (!value) return;
    text = *value;
    given += std::string(given.empty() ? "" : ",") + key + "=" + *value;
  };
  take(style.upper, texts.upper, "upper");
  take(style.lower, texts.lower, "lower");
  take(style.delay, texts.delay, "delay");
  take(style.totalDelay, texts.totalDelay, "total-delay");
  take(style.upperDelay, texts.upperDelay, "upper-delay");
  take(style.lowerDelay, texts.lowerDelay, "lower-delay");
  take(style.upperTotal, texts.upperTotal, "upper-total");
  take(style.lowerTotal, texts.lowerTotal, "lower-total");
  std::vector<AlarmZone> zones = base.zones;
  // Zones are replaced as a whole list, never merged with the base ones. A blank zone adds
  // nothing, so "zone=" alone leaves the row without zones, even where the common limits have
  // some.
  if (style.zones) {
    zones.clear();
    const std::string option = "--series " + std::to_string(row) + ":zone";
    for (const std::string& zone : *style.zones) {
      given += std::string(given.empty() ? "" : ",") + "zone=" + zone;
      if (!Trim(zone).empty()) zones.push_back(ParseZone(option, zone));
    }
  }
  // The refusals show the keys joined as one option, for instance "--series 2:upper=8,delay=30",
  // even if they came from several --series arguments.
  given = "--series " + std::to_string(row) + ":" + given;
  AlarmLimitsReading reading;
  try {
    // There are two ways to fail: a text that is no number throws ConversionError, while limits
    // that can be read but are not allowed come back in `fault`.
    reading = ReadAlarmLimits(texts, std::move(zones));
  } catch (const ConversionError&) {
    throw UsageError("Неверный предел в " + given + " (ожидается температура, например 8 или -2,5)");
  }
  if (!reading.fault.empty()) throw UsageError(LimitsRefusal(reading.fault, given));
  return reading.limits;
}

// Each row's own limits, now that the common ones are known. The keys given
// change the row's own limits of a setup where it has them.
void ResolveSeriesLimits(CliOptions& options) {
  // A row without any of these keys is skipped: its `limits` stay as a setup left them, or unset.
  // For the others the base is the row's own limits if present, else the common ones, so a row
  // given only "upper" still takes over the common lower limit and delays.
  const AlarmLimits common = CommonLimitsOf(options);
  for (auto& [row, style] : options.series)
    if (style.upper || style.lower || style.delay || style.totalDelay || style.upperDelay || style.lowerDelay ||
        style.upperTotal || style.lowerTotal || style.zones)
      style.limits = RowLimits(row, style, style.limits.value_or(common));
}

// What a report needs beyond each option read alone.
void CheckReportOptions(const CliOptions& options) {
  if (options.files.empty() && !options.saveSetupFile)
    throw UsageError(options.setupFile ? "В настройке нет файлов данных" : "Не заданы файлы данных");
  // Asks which options were given, not which values are set: a rule kept by a setup may stand
  // beside a single --from or --to, and RangeFor then replaces just that bound.
  if (options.Given("--range") && (options.Given("--from") || options.Given("--to")))
    throw UsageError("--range не задается вместе с --from и --to");
  if (options.saveSetupFile) {
    // A setup keeps a whole range; one bound would take the other from the
    // files of a run that has not happened.
    if (options.from.has_value() != options.to.has_value())
      throw UsageError("Для --save-setup задаются обе границы (--from и --to) или --range");
    for (const char* runOnly : {"--stats-csv", "--excursions-csv", "--fail-on-alarm"})
      if (options.Given(runOnly))
        throw UsageError(std::string(runOnly) +
                         " относится к построению отчета и не сохраняется в настройке "
                         "(--save-setup)");
  }
  CheckSigningOptions(options);
  if (options.csv) throw UsageError("--csv задается вместе с --register");
  // This has to come before the comparison below, which reads tempMax after testing tempMin alone.
  // Equal ends are refused there too, as the axis would have no height.
  if (options.tempMin.has_value() != options.tempMax.has_value())
    throw UsageError("--temp-min и --temp-max задаются только вместе");
  if (options.tempMin && *options.tempMin >= *options.tempMax)
    throw UsageError("Значение оси задано не верно: --temp-min " + FloatToStr(*options.tempMin) +
                     " должен быть меньше --temp-max " + FloatToStr(*options.tempMax));
  // Equal bounds pass; only a start later than the end is refused. With a single bound there is
  // nothing to compare yet, and RunBatch compares again once the loaded range is known.
  if (options.from && options.to && options.from->Value() > options.to->Value())
    throw UsageError("Начало визуализируемого диапазона (--from) позже его конца (--to)");
  // The common limits are checked together, since each option was read without knowledge of the
  // others. The message names the two limits and the zones, but not the delays.
  if (const std::string fault = AlarmLimitsFault(CommonLimitsOf(options)); !fault.empty()) {
    std::string given;
    if (options.upper) given += "--upper " + FloatToStr(*options.upper);
    if (options.lower) given += std::string(given.empty() ? "" : ", ") + "--lower " + FloatToStr(*options.lower);
    for (const AlarmZone& zone : options.zones)
      given += std::string(given.empty() ? "" : ", ") + "--zone " + zone.name;
    throw UsageError(LimitsRefusal(fault, given));
  }
  // Two CSVs cannot share standard output, nor one file.
  if (options.statsCsv && options.excursionsCsv && *options.statsCsv == *options.excursionsCsv)
    throw UsageError(*options.statsCsv == "-"
                         ? "В стандартный вывод идет только один CSV: --stats-csv или --excursions-csv"
                         : "--stats-csv и --excursions-csv называют один файл: " + *options.statsCsv);
  if (options.files.size() > static_cast<size_t>(kMaxFileRows))
    throw UsageError("Слишком много файлов: " + std::to_string(options.files.size()) +
                     ", в отчет входит не более " + std::to_string(kMaxFileRows));
  // Without files no row exists, so --save-setup with no FILE refuses any --series: row 1 is
  // already greater than 0.
  for (const auto& [row, style] : options.series) {
    (void)style;
    if (row > static_cast<int>(options.files.size()))
      throw UsageError("Строка " + std::to_string(row) + " в --series не существует: задано файлов " +
                       std::to_string(options.files.size()));
  }
}

}  // namespace

AlarmLimits CommonLimitsOf(const CliOptions& options) {
  // The braces fill AlarmLimits by position, so these four values must follow the order of its
  // members; the rest are set by name.
  AlarmLimits limits{options.upper, options.lower, options.alarmDelay, options.alarmTotal};
  limits.upperDelayMinutes = options.upperDelay;
  limits.lowerDelayMinutes = options.lowerDelay;
  limits.upperTotalMinutes = options.upperTotal;
  limits.lowerTotalMinutes = options.lowerTotal;
  limits.zones = options.zones;
  return limits;
}

// Splits the text at every colon, finds the direction word from the right, and takes what is
// before it as the name, the next part as the threshold and the remaining parts as delays.
// "A:above:B:above:30:delay=60" gives the name "A:above:B", the threshold 30 and a delay of 60.
// `option` is used for the messages and passed on to the delay parsers.
AlarmZone ParseZone(const std::string& option, const std::string& text) {
  const std::string form = " (ожидается ИМЯ:above|below:T[:delay=МИН][:total=МИН], например "
                           "\"Действие:above:30:delay=60\")";
  const std::string wrong = "Неверная зона тревоги " + option + ": " + Quoted(text) + form;
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    const size_t colon = text.find(':', at);
    parts.push_back(text.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  // The direction is the last "above" or "below" that a threshold follows:
  // the name before it may hold a colon of its own.
  size_t direction = parts.size();
  // The index runs from the last part down to 1 and never reaches 0, so there is always a part in
  // front of the direction to serve as the name, though it may be empty.
  for (size_t i = parts.size(); i-- > 1;) {
    const std::string word = Lower(Trim(parts[i]));
    if ((word == "above" || word == "below") && i + 1 < parts.size()) {
      bool rules = true;
      // A candidate counts only if each part after its threshold is "delay=" or "total=".
      // "X:above:30:foo" therefore finds no direction and is refused as a whole, instead of the
      // extra part being dropped.
      for (size_t k = i + 2; k < parts.size(); ++k) {
        const std::string key = Lower(Trim(parts[k].substr(0, parts[k].find('='))));
        rules = rules && parts[k].find('=') != std::string::npos && (key == "delay" || key == "total");
      }
      if (rules) {
        direction = i;
        break;
      }
    }
  }
  if (direction >= parts.size()) throw UsageError(wrong);
  AlarmZone zone;
  for (size_t i = 0; i < direction; ++i) zone.name += (i ? ":" : "") + parts[i];
  zone.name = AsUtf8(Trim(zone.name));
  zone.above = Lower(Trim(parts[direction])) == "above";
  // The point is turned into a comma before conversion, so "2.5" and "2,5" mean the same. A value
  // that converts but is not finite is refused as well.
  if (!TryStrToFloat(ReplaceAll(Trim(parts[direction + 1]), ".", ","), zone.threshold) ||
      !std::isfinite(zone.threshold))
    throw UsageError("Неверный порог зоны тревоги " + option + ": " + Quoted(text) +
                     " (ожидается температура, например 30 или -2,5)");
  // Cleared so that the end of the function can tell a delay that was given from a preset one.
  zone.delayMinutes.reset();
  for (size_t k = direction + 2; k < parts.size(); ++k) {
    // The "=" is sure to be there, because the direction search accepted only parts that have one.
    // A key given twice keeps its last value.
    const size_t eq = parts[k].find('=');
    const std::string key = Lower(Trim(parts[k].substr(0, eq)));
    const std::string value = parts[k].substr(eq + 1);
    int minutes = 0;
    try {
      minutes = key == "delay" ? ParseAlarmDelay(option, value) : ParseTotalDelay(option, value);
    } catch (const UsageError&) {
      // Named with the whole zone, not the number alone.
      std::string refusal = key == "delay" ? kAlarmDelayInvalid : kTotalDelayInvalid;
      // Drops the last character of the message so that the colon and the details can follow; this
      // needs a message that is not empty.
      refusal.pop_back();
      throw UsageError(refusal + ": " + option + " " + text + " (ожидается целое число минут от 0, например 30)");
    }
    (key == "delay" ? zone.delayMinutes : zone.totalMinutes) = minutes;
  }
  // "X:above:30" gets a delay of 0, while "X:above:30:total=60" keeps its delay unset and has only
  // the total.
  if (!zone.delayMinutes && !zone.totalMinutes) zone.delayMinutes = 0;
  return zone;
}

TDateTime RangeBound::Value() const {
  double days = 0;
  TryEncodeDate(year, month, day, days);
  return ComposeDateTime(days, hour, minute);
}

void ParseSeriesOption(const std::string& text, std::map<int, SeriesStyle>& series) {
  const std::string form = " (ожидается R:КЛЮЧ=ЗНАЧЕНИЕ[,КЛЮЧ=ЗНАЧЕНИЕ...], например 1:color=#FF0000)";
  const size_t colon = text.find(':');
  // Without a colon the row text is empty and the check below refuses the argument. At most six
  // digits are let through, so the number stays below a million and fits an int.
  const std::string rowText = Trim(text.substr(0, colon == std::string::npos ? 0 : colon));
  if (colon == std::string::npos || !AllDigits(rowText) || rowText.size() > 6)
    throw UsageError("Неверный параметр --series: " + Quoted(text) + form);
  const int row = DigitsValue(rowText);
  if (row < 1)
    throw UsageError("Строка 0 в --series не существует: файлы нумеруются с 1");

  // Pairs are split at commas, but a comma followed by no known key belongs to
  // the series name ("name=Камера 1, полка 2").
  SeriesStyle style = series[row];
  std::string key, value;
  bool any = false;
  // A pair is read only when the next known key begins or the text ends, because its value may
  // still grow. In "name=A, B,color=#FF0000" the part " B" joins the name, and "color" then
  // triggers the reading of "A, B".
  auto flush = [&] {
    if (any) FindSeriesKey(key)->read(value, style);
  };
  const std::string body = text.substr(colon + 1);
  size_t pos = 0;
  while (true) {
    const size_t comma = body.find(',', pos);
    const std::string part = body.substr(pos, comma == std::string::npos ? std::string::npos
                                                                          : comma - pos);
    const size_t eq = part.find('=');
    const std::string partKey = eq == std::string::npos ? "" : Lower(Trim(part.substr(0, eq)));
    if (FindSeriesKey(partKey)) {
      flush();
      key = partKey;
      value = part.substr(eq + 1);
      any = true;
    } else if (any && FindSeriesKey(key)->valueTakesCommas) {
      value += "," + part;
    } else if (Trim(part).empty()) {
      throw UsageError("Неверный параметр --series: " + Quoted(text) + form);
    } else if (eq == std::string::npos && FindSeriesKey(Lower(Trim(part)))) {
      // A known key typed without "=": saying it is unknown would mislead.
      throw UsageError("Ключу " + Trim(part) + " в --series нужно значение: " + Quoted(text) + form);
    } else {
      std::vector<std::string> known;
      for (const SeriesKey& k : SeriesKeys()) known.push_back(k.name);
      throw UsageError("Неизвестный ключ в --series: " + Quoted(Trim(part)) +
                       " (допустимо: " + Joined(known, ", ") + ")");
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  // The last pair has no following key to trigger its reading.
  flush();
  series[row] = style;
}

CliOptions ParseArguments(const std::vector<std::string>& args) {
  return ParseArguments(OptionTable(), args);
}

namespace {

// `mode` is the option whose own check takes the place of the report's checks; it stays null for
// an ordinary report.
struct Parsed {
  CliOptions options;
  const OptionEntry* mode = nullptr;
};

// Reads every argument onto `base`: an option given replaces the value there.
Parsed ParseOnto(const std::vector<OptionEntry>& table, const std::vector<std::string>& args,
                 CliOptions base) {
  Parsed parsed{std::move(base)};
  CliOptions& options = parsed.options;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters and so counts as a file, as does everything after
    // "--", whatever it begins with.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const Spelling spelling = SpellingOf(table, arg);
    const OptionEntry* option = FindOption(table, spelling.name);
    if (!option) throw UsageError("Неизвестный параметр: " + arg);
    std::string value;
    if (option->TakesValue()) {
      if (spelling.value) {
        value = *spelling.value;
      } else if (i + 1 < args.size()) {
        // The next option is no value: taken as one, it would be lost and
        // this option given a value nobody meant. A value that begins with
        // "--" is given after "=".
        if (StartsWith(args[i + 1], "--"))
          throw UsageError("Параметру " + spelling.name + " нужно значение, а следом задан параметр " + args[i + 1]);
        // Moves the index past the value so that it is not read again as an argument. A value with
        // a single dash is accepted, so "--lower -2,5" works without "=".
        value = args[++i];
      } else {
        throw UsageError("Параметру " + spelling.name + " нужно значение");
      }
    } else if (spelling.value) {
      throw UsageError("Параметр " + spelling.name + " не принимает значения: " + arg);
    }
    option->read(spelling.name, value, options);
    // Recorded under the table's name and not as typed, so the checks that ask Given("--from")
    // need to know one name only.
    options.given.insert(option->Name());
    // Stops at once: arguments after such an option are not read, and mistakes in them are not
    // reported.
    if (option->endsParsing) return parsed;
    if (option->checkMode) {
      // The same mode may be repeated; only two different ones clash.
      if (parsed.mode && parsed.mode != option)
        throw UsageError("Параметры " + parsed.mode->Name() + " и " + option->Name() +
                         " не задаются вместе");
      parsed.mode = option;
    }
  }
  return parsed;
}

}  // namespace

CliOptions ParseArguments(const std::vector<OptionEntry>& table,
                          const std::vector<std::string>& args) {
  Parsed parsed = ParseOnto(table, args, CliOptions{});
  // Comes before the setup is opened, so asking for help or the version works even when the setup
  // named beside it cannot be read.
  if (parsed.options.help || parsed.options.version) return parsed.options;
  if (parsed.options.setupFile) {
    ReportSetup setup;
    try {
      // The first pass was needed to learn the setup's name. A fault in the setup is passed on as
      // a UsageError, so the caller handles it like any other mistake in the arguments.
      setup = ReadSetupFile(*parsed.options.setupFile);
    } catch (const SetupError& e) {
      throw UsageError(e.what());
    }
    // The command line once more, over the setup's values.
    parsed = ParseOnto(table, args, OptionsFromSetup(setup, parsed.options));
  }
  // `mode` is that of the latest pass. In a mode neither the report's checks nor the row limits
  // are worked out; for a report the checks come first, so that the rows build on common limits
  // already found valid.
  if (parsed.mode) {
    parsed.mode->checkMode(parsed.options);
  } else {
    CheckReportOptions(parsed.options);
    ResolveSeriesLimits(parsed.options);
  }
  return parsed.options;
}

void ApplyChartSettings(const CliOptions& options, ProgramState& state) {
  state.VerticalGridlines = options.grid ? "true" : "false";
  // A temperature step that was not given becomes 0, whereas the axis ends that were not given
  // become AxisAuto.
  state.TempAxisStep = options.tempStep.value_or(0);
  state.TempAxisMin = options.tempMin.value_or(AxisAuto);
  state.TempAxisMax = options.tempMax.value_or(AxisAuto);
  state.TimeAxisMode = options.timeAxisMode;
  // Mode 1 divides the count by 24, so 6 gives a step of 0.25; mode 2 takes it as it is, so 2
  // gives 2. Any other mode leaves the step automatic.
  if (options.timeAxisMode == 1) {
    state.TimeAxisStep = options.timeStepCount / 24.0;
  } else if (options.timeAxisMode == 2) {
    state.TimeAxisStep = options.timeStepCount;
  } else {
    state.TimeAxisStep = AxisAuto;
  }
  // The index is kept as text and counts from 0: a step count of 1 is stored as "0". In mode 0 the
  // index already in the state stays.
  if (options.timeAxisMode != 0) state.TimeStepIndex = std::to_string(options.timeStepCount - 1);
  state.SetCommonLimits(CommonLimitsOf(options));
  state.MktActivationEnergy = options.mktActivationEnergy;
  state.Explanations = options.explanations;
  state.StatisticsSheet = options.stats;
  state.ReportInfo = options.info;
  state.Organisation = options.organisation;
  state.Journal = options.journal;
  state.JournalTimes = options.journalTimes;
}

// Only the fields that are set are written, so the row keeps what loading gave it for the rest.
// The name goes back through `seriesName` and not into the state. `row` must be a grid row the
// state already has.
void ApplySeriesStyle(const SeriesStyle& style, int row, ProgramState& state,
                      std::string& seriesName) {
  if (style.include) state.SeriesInclude[row] = *style.include ? 1 : 0;
  if (style.name) seriesName = *style.name;
  if (style.color) state.SeriesColor[row] = *style.color;
  if (style.marker) state.SeriesMarkerStyle[row] = *style.marker;
  if (style.markerColor) state.SeriesMarkerForeColor[row] = *style.markerColor;
  if (style.markerFill) state.SeriesMarkerBackColor[row] = *style.markerFill;
  if (style.markerSize) state.SeriesMarkerSize[row] = *style.markerSize;
  if (style.limits) state.SeriesLimits[row] = *style.limits;
}

// Writes the three texts of one end and leaves the other end alone, which is how RangeFor replaces
// a single bound. 5 March 2014, 9:05 becomes "05.03.2014", "9" and "05".
void SetRangeTexts(const RangeBound& bound, bool isEnd, RangeTexts& texts) {
  // Four year digits also before the year 1000: the selectors' dates are read
  // back with a two- or four-digit year.
  std::string year = std::to_string(bound.year);
  // The year 987 becomes "0987".
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  const std::string date = TwoDigits(bound.day) + "." + TwoDigits(bound.month) + "." + year;
  // The hour as the range selectors list it: no leading zero.
  const std::string hour = std::to_string(bound.hour);
  const std::string minute = TwoDigits(bound.minute);
  if (isEnd) {
    texts.toDate = date;
    texts.toHour = hour;
    texts.toMinute = minute;
  } else {
    texts.fromDate = date;
    texts.fromHour = hour;
    texts.fromMinute = minute;
  }
}

std::string VersionText() { return std::string("vexplot-report ") + kProgramVersion + "\n"; }

// The option list comes from OptionsHelp(), but the exit codes are spelled out here by hand and
// must be kept in step with ExitStatus and with what RunBatch returns.
std::string UsageText() {
  return "Использование: vexplot-report [параметры] ФАЙЛ...\n"
         "               vexplot-report --verify ОТЧЕТ.xlsx|ОТЧЕТ.pdf [DIR]\n"
         "               vexplot-report --countersign ОТЧЕТ.pdf --sign CERT.p12 [--sign-as проверил]\n"
         "               vexplot-report --register [--from ДАТА] [--csv] | --register-check\n"
         "               vexplot-report --setup НАСТРОЙКА.vxsetup [параметры] [ФАЙЛ...]\n"
         "               vexplot-report --save-setup НАСТРОЙКА.vxsetup [параметры] [ФАЙЛ...]\n"
         "Строит отчет Vexplot (книгу .xlsx с листами \"График\" и \"Данные\" и, по желанию, PDF)\n"
         "из файлов данных логгеров, без окна программы.\n"
         "\n" +
         OptionsHelp() +
         "\n"
         "Пути записанных файлов выводятся в стандартный вывод, по одному в строке\n"
         "(при \"--stats-csv -\" стандартный вывод занят CSV, и пути идут в поток ошибок);\n"
         "сообщения - в стандартный поток ошибок.\n"
         "Код завершения: 0 - все файлы в отчете; 1 - какой-то файл пропущен или не вошел\n"
         "в отчет, или не записан PDF или CSV; 2 - ошибка в параметрах или отчет не записан;\n"
         "3 - при --fail-on-alarm у какого-то ряда тревога (все файлы уже записаны).\n"
         "С --verify: 0 - все подписи верны и все источники совпадают; 1 - какая-то подпись\n"
         "неверна или какой-то источник изменен или не найден; 2 - файл не является книгой\n"
         "или PDF, или в нем нет сведений об отчете.\n"
         "С --countersign: 0 - подпись поставлена; 2 - не поставлена (причина в потоке ошибок).\n"
         "С --register и --register-check: 0 - все строки целы (и все файлы совпадают);\n"
         "1 - что-то нарушено; 2 - реестра нет.\n";
}

}  // namespace vx::cli
