#include "cli/CliOptions.h"

#include <cctype>
#include <cmath>
#include <string_view>

#include "common/Convert.h"
#include "common/TextFile.h"
#include "common/Version.h"
#include "loggerfile/LoggerFile.h"


namespace vx::cli {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

int DigitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// Text typed on the command line goes into the workbook; a terminal set to the
// Cyrillic code page hands us Windows-1251 bytes, which must not reach the
// file as broken UTF-8.
std::string AsUtf8(const std::string& text) { return DecodeText(text); }

double ParseTemperature(const std::string& option, const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(ReplaceAll(Trim(text), ".", ","), value) || !std::isfinite(value) ||
      std::fabs(value) >= AxisAuto)
    throw UsageError("Неверное значение оси для " + option + ": " + Quoted(text) +
                     " (ожидается число, например -10 или 25,5)");
  return value;
}

double ParseLimit(const std::string& option, const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(ReplaceAll(Trim(text), ".", ","), value) || !std::isfinite(value))
    throw UsageError("Неверный предел для " + option + ": " + Quoted(text) +
                     " (ожидается температура, например 8 или -2,5)");
  return value;
}

int ParseAlarmDelay(const std::string& text) {
  const std::string t = Trim(text);
  if (!AllDigits(t) || t.size() > 9)
    throw UsageError("Неверная задержка тревоги: " + Quoted(text) +
                     " (ожидается целое число минут от 0, например 30)");
  return DigitsValue(t);
}

int ParseTempStep(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(Trim(text), value) || value < 1)
    throw UsageError("Неверная цена деления оси Температура: " + Quoted(text) +
                     " (ожидается целое число градусов, не меньше 1)");
  return value;
}

void ParseTimeStep(const std::string& text, CliOptions& options) {
  const std::string t = Lower(Trim(text));
  const std::string digits = t.empty() ? "" : t.substr(0, t.size() - 1);
  const char unit = t.empty() ? '\0' : t.back();
  const std::string message = "Неверная цена деления оси Время: " + Quoted(text) +
                              " (ожидается от 1h до 23h или от 1d до 31d)";
  if (digits.size() > 2 || !AllDigits(digits) || (unit != 'h' && unit != 'd'))
    throw UsageError(message);
  const int count = DigitsValue(digits);
  if (count < 1 || count > (unit == 'h' ? 23 : 31)) throw UsageError(message);
  options.timeAxisMode = unit == 'h' ? 1 : 2;
  options.timeStepCount = count;
}

int ParseMarkerSize(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(Trim(text), value) || value < 2 || value > 72)
    throw UsageError("Неверный размер маркера: " + Quoted(text) + " (допустимо от 2 до 72)");
  return value;
}

const char* const kMarkerNames[] = {"none",     "square",    "diamond", "triangle", "circle",
                                    "star",     "short-bar", "long-bar", "x",        "plus"};

const char* const kSeriesKeys[] = {"name", "color", "marker", "marker-color", "marker-fill",
                                   "marker-size"};

bool IsSeriesKey(const std::string& key) {
  for (const char* k : kSeriesKeys)
    if (key == k) return true;
  return false;
}

void SetSeriesValue(const std::string& key, const std::string& value, SeriesStyle& style) {
  if (key == "name") style.name = AsUtf8(value);
  else if (key == "color") style.color = ParseColor(value);
  else if (key == "marker") style.marker = ParseMarkerName(value);
  else if (key == "marker-color") style.markerColor = ParseColor(value);
  else if (key == "marker-fill") style.markerFill = ParseColor(value);
  else if (key == "marker-size") style.markerSize = ParseMarkerSize(value);
}

// Options that take a value, by every spelling; the value is the next argument
// or follows "=" ("--title=Склад") or, for -o, the letter itself ("-o/tmp").
enum class Opt { OutputDir, From, To, Title, TempMin, TempMax, TempStep, TimeStep, Upper, Lower,
                 AlarmDelay, StatsCsv, Organisation, Verify, Series, Pdf, Grid, Stats, FailOnAlarm,
                 Info, Quiet, Help, Version, Unknown };

Opt OptionFor(const std::string& name) {
  if (name == "-o" || name == "--output-dir") return Opt::OutputDir;
  if (name == "--from") return Opt::From;
  if (name == "--to") return Opt::To;
  if (name == "--title") return Opt::Title;
  if (name == "--temp-min") return Opt::TempMin;
  if (name == "--temp-max") return Opt::TempMax;
  if (name == "--temp-step") return Opt::TempStep;
  if (name == "--time-step") return Opt::TimeStep;
  if (name == "--upper") return Opt::Upper;
  if (name == "--lower") return Opt::Lower;
  if (name == "--alarm-delay") return Opt::AlarmDelay;
  if (name == "--stats-csv") return Opt::StatsCsv;
  if (name == "--stats") return Opt::Stats;
  if (name == "--fail-on-alarm") return Opt::FailOnAlarm;
  if (name == "--series") return Opt::Series;
  if (name == "--organisation") return Opt::Organisation;
  if (name == "--verify") return Opt::Verify;
  if (name == "--info") return Opt::Info;
  if (name == "--pdf") return Opt::Pdf;
  if (name == "--grid") return Opt::Grid;
  if (name == "-q" || name == "--quiet") return Opt::Quiet;
  if (name == "-h" || name == "--help") return Opt::Help;
  if (name == "--version") return Opt::Version;
  return Opt::Unknown;
}

bool TakesValue(Opt opt) { return opt <= Opt::Series; }

}  // namespace

TDateTime RangeBound::Value() const {
  double days = 0;
  TryEncodeDate(year, month, day, days);
  return ComposeDateTime(days, hour, minute);
}

RangeBound ParseRangeBound(const std::string& text, bool isEnd) {
  const std::string option = isEnd ? "--to" : "--from";
  const std::string message = "Неверные дата и время для " + option + ": " + Quoted(text) +
                              " (ожидается \"дд.мм.гггг чч:мм\", например \"05.03.2014 09:00\")";
  const std::string t = Trim(text);
  const size_t blank = t.find_first_of(" \t");
  const std::string date = t.substr(0, blank);
  const std::string time = blank == std::string::npos ? "" : Trim(t.substr(blank));

  RangeBound bound;
  const size_t dot1 = date.find('.');
  const size_t dot2 = dot1 == std::string::npos ? dot1 : date.find('.', dot1 + 1);
  if (dot2 == std::string::npos) throw UsageError(message);
  const std::string dd = date.substr(0, dot1), mm = date.substr(dot1 + 1, dot2 - dot1 - 1),
                    yyyy = date.substr(dot2 + 1);
  if (!AllDigits(dd) || dd.size() > 2 || !AllDigits(mm) || mm.size() > 2 || !AllDigits(yyyy) ||
      yyyy.size() != 4)
    throw UsageError(message);
  bound.day = DigitsValue(dd);
  bound.month = DigitsValue(mm);
  bound.year = DigitsValue(yyyy);
  double days = 0;
  if (!TryEncodeDate(bound.year, bound.month, bound.day, days)) throw UsageError(message);

  if (time.empty()) {
    // A date alone means the whole day.
    bound.hour = isEnd ? 23 : 0;
    bound.minute = isEnd ? 59 : 0;
    return bound;
  }
  const size_t colon = time.find(':');
  if (colon == std::string::npos) throw UsageError(message);
  const std::string hh = time.substr(0, colon), mi = time.substr(colon + 1);
  if (!AllDigits(hh) || hh.size() > 2 || !AllDigits(mi) || mi.size() != 2)
    throw UsageError(message);
  bound.hour = DigitsValue(hh);
  bound.minute = DigitsValue(mi);
  if (bound.hour > 23 || bound.minute > 59) throw UsageError(message);
  return bound;
}

TColor ParseColor(const std::string& text) {
  const std::string t = Trim(text);
  bool ok = t.size() == 7 && t[0] == '#';
  for (size_t i = 1; ok && i < t.size(); ++i)
    ok = std::isxdigit(static_cast<unsigned char>(t[i])) != 0;
  if (!ok)
    throw UsageError("Неверный цвет: " + Quoted(text) + " (ожидается #RRGGBB, например #FF0000)");
  const unsigned long rgb = std::stoul(t.substr(1), nullptr, 16);
  const TColor red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  return red | (green << 8) | (blue << 16);
}

int ParseMarkerName(const std::string& text) {
  const std::string t = Lower(Trim(text));
  for (int i = 0; i < 10; ++i)
    if (t == kMarkerNames[i]) return i;
  throw UsageError("Неизвестный маркер: " + Quoted(text) +
                   " (допустимо: none, square, diamond, triangle, circle, star, short-bar, "
                   "long-bar, x, plus)");
}

void ParseSeriesOption(const std::string& text, std::map<int, SeriesStyle>& series) {
  const std::string form = " (ожидается R:КЛЮЧ=ЗНАЧЕНИЕ[,КЛЮЧ=ЗНАЧЕНИЕ...], например 1:color=#FF0000)";
  const size_t colon = text.find(':');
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
  auto flush = [&] {
    if (any) SetSeriesValue(key, value, style);
  };
  const std::string body = text.substr(colon + 1);
  size_t pos = 0;
  while (true) {
    const size_t comma = body.find(',', pos);
    const std::string part = body.substr(pos, comma == std::string::npos ? std::string::npos
                                                                          : comma - pos);
    const size_t eq = part.find('=');
    const std::string partKey = eq == std::string::npos ? "" : Lower(Trim(part.substr(0, eq)));
    if (IsSeriesKey(partKey)) {
      flush();
      key = partKey;
      value = part.substr(eq + 1);
      any = true;
    } else if (any && key == "name") {
      value += "," + part;
    } else if (Trim(part).empty()) {
      throw UsageError("Неверный параметр --series: " + Quoted(text) + form);
    } else if (eq == std::string::npos && IsSeriesKey(Lower(Trim(part)))) {
      // A known key typed without "=": saying it is unknown would mislead.
      throw UsageError("Ключу " + Trim(part) + " в --series нужно значение: " + Quoted(text) + form);
    } else {
      throw UsageError("Неизвестный ключ в --series: " + Quoted(Trim(part)) +
                       " (допустимо: name, color, marker, marker-color, marker-fill, "
                       "marker-size)");
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  flush();
  series[row] = style;
}

CliOptions ParseArguments(const std::vector<std::string>& args) {
  CliOptions options;
  bool optionsEnded = false;
  std::string reportOption;  // the first option that makes a report, for --verify's message
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    if (StartsWith(arg, "--")) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2 && arg[1] == 'o') {
      name = "-o";
      inlineValue = arg.substr(2);
    }
    const Opt opt = OptionFor(name);
    if (opt == Opt::Unknown) throw UsageError("Неизвестный параметр: " + arg);
    std::string value;
    if (TakesValue(opt)) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw UsageError("Параметру " + name + " нужно значение");
      }
    } else if (inlineValue) {
      throw UsageError("Параметр " + name + " не принимает значения: " + arg);
    }
    if (reportOption.empty() && opt != Opt::Verify && opt != Opt::Quiet) reportOption = name;

    switch (opt) {
      case Opt::OutputDir:
        if (value.empty()) throw UsageError("Параметру " + name + " нужно значение");
        options.outputDir = value;
        break;
      case Opt::From: options.from = ParseRangeBound(value, false); break;
      case Opt::To: options.to = ParseRangeBound(value, true); break;
      case Opt::Title: options.title = AsUtf8(value); break;
      case Opt::TempMin: options.tempMin = ParseTemperature(name, value); break;
      case Opt::TempMax: options.tempMax = ParseTemperature(name, value); break;
      case Opt::TempStep: options.tempStep = ParseTempStep(value); break;
      case Opt::TimeStep: ParseTimeStep(value, options); break;
      case Opt::Upper: options.upper = ParseLimit(name, value); break;
      case Opt::Lower: options.lower = ParseLimit(name, value); break;
      case Opt::AlarmDelay: options.alarmDelay = ParseAlarmDelay(value); break;
      case Opt::StatsCsv:
        if (value.empty()) throw UsageError("Параметру " + name + " нужно значение");
        options.statsCsv = value;
        break;
      case Opt::Stats: options.stats = true; break;
      case Opt::FailOnAlarm: options.failOnAlarm = true; break;
      case Opt::Series: ParseSeriesOption(value, options.series); break;
      case Opt::Organisation: options.organisation = OrganisationName(AsUtf8(value)); break;
      case Opt::Verify:
        if (value.empty()) throw UsageError("Параметру " + name + " нужно значение");
        options.verify = value;
        break;
      case Opt::Info: options.info = true; break;
      case Opt::Pdf: options.pdf = true; break;
      case Opt::Grid: options.grid = true; break;
      case Opt::Quiet: options.quiet = true; break;
      case Opt::Help: options.help = true; return options;
      case Opt::Version: options.version = true; return options;
      case Opt::Unknown: break;
    }
  }

  if (options.verify) {
    if (!reportOption.empty())
      throw UsageError("Параметр --verify проверяет готовый отчет и не сочетается с " + reportOption);
    if (options.files.size() > 1)
      throw UsageError("После --verify ОТЧЕТ.xlsx допускается одна папка, а задано: " +
                       std::to_string(options.files.size()));
    return options;
  }
  if (options.files.empty()) throw UsageError("Не заданы файлы данных");
  if (options.tempMin.has_value() != options.tempMax.has_value())
    throw UsageError("--temp-min и --temp-max задаются только вместе");
  if (options.tempMin && *options.tempMin >= *options.tempMax)
    throw UsageError("Значение оси задано не верно: --temp-min " + FloatToStr(*options.tempMin) +
                     " должен быть меньше --temp-max " + FloatToStr(*options.tempMax));
  if (options.from && options.to && options.from->Value() > options.to->Value())
    throw UsageError("Начало визуализируемого диапазона (--from) позже его конца (--to)");
  if (options.upper && options.lower && !(*options.lower < *options.upper))
    throw UsageError("Значение оси задано не верно: --lower " + FloatToStr(*options.lower) +
                     " должен быть меньше --upper " + FloatToStr(*options.upper));
  if (options.files.size() > static_cast<size_t>(kMaxFileRows))
    throw UsageError("Слишком много файлов: " + std::to_string(options.files.size()) +
                     ", в отчет входит не более " + std::to_string(kMaxFileRows));
  for (const auto& [row, style] : options.series) {
    (void)style;
    if (row > static_cast<int>(options.files.size()))
      throw UsageError("Строка " + std::to_string(row) + " в --series не существует: задано файлов " +
                       std::to_string(options.files.size()));
  }
  return options;
}

void ApplyChartSettings(const CliOptions& options, ProgramState& state) {
  state.VerticalGridlines = options.grid ? "true" : "false";
  state.TempAxisStep = options.tempStep.value_or(0);
  state.TempAxisMin = options.tempMin.value_or(AxisAuto);
  state.TempAxisMax = options.tempMax.value_or(AxisAuto);
  state.TimeAxisMode = options.timeAxisMode;
  if (options.timeAxisMode == 1) {
    state.TimeAxisStep = options.timeStepCount / 24.0;
  } else if (options.timeAxisMode == 2) {
    state.TimeAxisStep = options.timeStepCount;
  } else {
    state.TimeAxisStep = AxisAuto;
  }
  if (options.timeAxisMode != 0) state.TimeStepIndex = std::to_string(options.timeStepCount - 1);
  state.UpperLimit = options.upper;
  state.LowerLimit = options.lower;
  state.AlarmDelay = options.alarmDelay;
  state.StatisticsSheet = options.stats;
  state.ReportInfo = options.info;
  state.Organisation = options.organisation;
}

void ApplySeriesStyle(const SeriesStyle& style, int row, ProgramState& state,
                      std::string& seriesName) {
  if (style.name) seriesName = *style.name;
  if (style.color) state.SeriesColor[row] = *style.color;
  if (style.marker) state.SeriesMarkerStyle[row] = *style.marker;
  if (style.markerColor) state.SeriesMarkerForeColor[row] = *style.markerColor;
  if (style.markerFill) state.SeriesMarkerBackColor[row] = *style.markerFill;
  if (style.markerSize) state.SeriesMarkerSize[row] = *style.markerSize;
}

void SetRangeTexts(const RangeBound& bound, bool isEnd, RangeTexts& texts) {
  // Four year digits also before the year 1000: the selectors' dates are read
  // back with a two- or four-digit year.
  std::string year = std::to_string(bound.year);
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

std::string UsageText() {
  return
      "Использование: vexplot-report [параметры] ФАЙЛ...\n"
      "               vexplot-report --verify ОТЧЕТ.xlsx [DIR]\n"
      "Строит отчет Vexplot (книгу .xlsx с листами \"График\" и \"Данные\" и, по желанию, PDF)\n"
      "из файлов данных логгеров, без окна программы.\n"
      "\n"
      "  -o, --output-dir DIR        папка для сохранения (по умолчанию текущая папка)\n"
      "  --from \"дд.мм.гггг чч:мм\"   начало визуализируемого диапазона\n"
      "                              (по умолчанию самое раннее показание)\n"
      "  --to \"дд.мм.гггг чч:мм\"     конец визуализируемого диапазона\n"
      "                              (по умолчанию самое позднее показание)\n"
      "  --title TEXT                заголовок графика (по умолчанию нет)\n"
      "  --pdf                       сделать копию листа с графиком в формате PDF\n"
      "  --temp-min N --temp-max N   границы оси Температура (обе или ни одной; min < max)\n"
      "  --temp-step N               цена деления оси Температура, целых градусов\n"
      "  --time-step Nh | Nd         цена деления оси Время: от 1h до 23h или от 1d до 31d\n"
      "  --grid                      вертикальные линии сетки\n"
      "  --series R:KEY=VALUE[,KEY=VALUE...]\n"
      "                              вид ряда ФАЙЛа номер R (с 1): name=TEXT, color=#RRGGBB,\n"
      "                              marker=none|square|diamond|triangle|circle|star|\n"
      "                                     short-bar|long-bar|x|plus,\n"
      "                              marker-color=#RRGGBB, marker-fill=#RRGGBB,\n"
      "                              marker-size=2..72\n"
      "  --upper T                   верхний предел тревоги, °С (точка или запятая)\n"
      "  --lower T                   нижний предел тревоги, °С (меньше верхнего)\n"
      "  --alarm-delay MIN           задержка тревоги, целых минут (по умолчанию 0: тревога\n"
      "                              при любом выходе за предел)\n"
      "  --stats                     лист \"Статистика\" в книге и лист статистики в PDF\n"
      "  --stats-csv PATH            статистика рядов в файл CSV (UTF-8, через запятую,\n"
      "                              десятичная точка); \"-\" - в стандартный вывод\n"
      "  --fail-on-alarm             код завершения 3, если хотя бы у одного ряда тревога\n"
      "  --info                      лист \"Сведения\" в книге и сведения об отчете с местом\n"
      "                              для подписей на последней странице PDF\n"
      "  --organisation TEXT         организация, составившая отчет (в сведениях и свойствах\n"
      "                              документов)\n"
      "  --verify ОТЧЕТ.xlsx [DIR]   проверить источники готового отчета: для каждого файла\n"
      "                              с листа \"Сведения\" - \"совпадает\", \"изменен\" или\n"
      "                              \"не найден\" (файл ищется по его пути, затем по имени\n"
      "                              в папке DIR)\n"
      "  -q, --quiet                 не показывать ход работы\n"
      "  -h, --help                  эта справка\n"
      "  --version                   версия программы\n"
      "\n"
      "Пути записанных файлов выводятся в стандартный вывод, по одному в строке\n"
      "(при \"--stats-csv -\" стандартный вывод занят CSV, и пути идут в поток ошибок);\n"
      "сообщения - в стандартный поток ошибок.\n"
      "Код завершения: 0 - все файлы в отчете; 1 - какой-то файл пропущен или не вошел\n"
      "в отчет, или не записан PDF или CSV; 2 - ошибка в параметрах или отчет не записан;\n"
      "3 - при --fail-on-alarm у какого-то ряда тревога (все файлы уже записаны).\n"
      "С --verify: 0 - все источники совпадают; 1 - какой-то изменен или не найден;\n"
      "2 - файл не является книгой или в ней нет листа \"Сведения\".\n";
}

}  // namespace vx::cli
