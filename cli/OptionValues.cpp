/*
 * Turns the text typed for one option into a checked value, or throws UsageError saying what was
 * expected. The parsers trim the text first, except ParseJournalTimes, which hands it on as typed,
 * and test its form before any of it is used. DigitsValue checks nothing itself, so its callers
 * run AllDigits and a length limit ahead of it. ParseTimeStep writes its result into CliOptions;
 * the other parsers return theirs.
 */
#include "cli/OptionValues.h"

#include <cctype>
#include <cmath>

#include "common/Convert.h"
#include "common/DateTime.h"
#include "common/TextFile.h"
#include "state/ReportSetup.h"
#include "stats/AlarmLimits.h"
#include "stats/KineticTemperature.h"

namespace vx::cli {

// Empty text gives false, so "h" as a time step or "last-days=" is refused for want of digits. The
// cast keeps isdigit defined for the bytes of UTF-8 letters, which are negative where char is
// signed.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Needs text that passed AllDigits and is short: nine digits reach 999999999, which fits a 32-bit
// int, while ten may overflow. "23" goes 0, 2, 23.
int DigitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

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

std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

std::string AsUtf8(const std::string& text) { return DecodeText(text); }

// Hands back `value` itself, so the reference lives no longer than the caller's string. Blanks
// count as a value, since nothing is trimmed.
const std::string& NonEmpty(const std::string& option, const std::string& value) {
  if (value.empty()) throw UsageError("Параметру " + option + " нужно значение");
  return value;
}

double ParseTemperature(const std::string& option, const std::string& text) {
  double value = 0;
  // With the point turned into a comma, "25.5" and "25,5" both read as 25.5. AxisAuto marks an
  // automatic bound in the report setup, so a typed number must stay below it in size or it would
  // be taken for that mark.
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

namespace {

// A delay is refused in the words of the settings dialog, with what was given.
int ParseMinutes(std::string refusal, const std::string& option, const std::string& text) {
  const std::string t = Trim(text);
  // Nine digits at most keep DigitsValue within int. A sign or a decimal part fails AllDigits:
  // "-5" and "1,5" are refused, "0" passes.
  if (!AllDigits(t) || t.size() > 9) {
    // The message goes on with a colon and the option, so the closing full stop comes off first.
    if (!refusal.empty() && refusal.back() == '.') refusal.pop_back();
    throw UsageError(refusal + ": " + option + " " + text + " (ожидается целое число минут от 0, например 30)");
  }
  return DigitsValue(t);
}

}  // namespace

int ParseAlarmDelay(const std::string& option, const std::string& text) {
  return ParseMinutes(kAlarmDelayInvalid, option, text);
}
int ParseTotalDelay(const std::string& option, const std::string& text) {
  return ParseMinutes(kTotalDelayInvalid, option, text);
}

double ParseActivationEnergy(const std::string& text) {
  const std::optional<double> value = ReadActivationEnergy(Trim(text));
  if (!value)
    throw UsageError("Неверная энергия активации --mkt-dh: " + Quoted(text) + " (ожидается число кДж/моль от " +
                     FloatToStr(kLowestMktActivationEnergy) + " до " + FloatToStr(kHighestMktActivationEnergy) +
                     ", например 83,144)");
  return *value;
}

int ParseTempStep(const std::string& text) {
  int value = 0;
  // A step of 0 must not pass: in a report setup it stands for no step given.
  if (!TryStrToInt(Trim(text), value) || value < 1)
    throw UsageError("Неверная цена деления оси Температура: " + Quoted(text) +
                     " (ожидается целое число градусов, не меньше 1)");
  return value;
}

void ParseTimeStep(const std::string& text, CliOptions& options) {
  const std::string t = Lower(Trim(text));
  // The last character is the unit, the rest the count: " 12H " becomes "12h", then "12" and 'h'.
  // Empty text is handled apart, as back() needs at least one character.
  const std::string digits = t.empty() ? "" : t.substr(0, t.size() - 1);
  const char unit = t.empty() ? '\0' : t.back();
  const std::string message = "Неверная цена деления оси Время: " + Quoted(text) +
                              " (ожидается от 1h до 23h или от 1d до 31d)";
  if (digits.size() > 2 || !AllDigits(digits) || (unit != 'h' && unit != 'd'))
    throw UsageError(message);
  const int count = DigitsValue(digits);
  // The last check before the first write, so a refused step leaves `options` as it was. "24h"
  // fails the limit of 23 hours; "1d" passes.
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

const std::vector<std::string>& MarkerNames() {
  // Filled once, on the first call. The position in the list is the marker's number.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int marker = 0; marker < kMarkerKinds; ++marker) all.push_back(MarkerName(marker));
    return all;
  }();
  return names;
}

RangeBound ParseRangeBound(const std::string& text, bool isEnd) {
  const std::string option = isEnd ? "--to" : "--from";
  const std::string message = "Неверные дата и время для " + option + ": " + Quoted(text) +
                              " (ожидается \"дд.мм.гггг чч:мм\", например \"05.03.2014 09:00\")";
  const std::string t = Trim(text);
  // Date and time part at the first blank: "5.3.2014 9:00" gives "5.3.2014" and "9:00". Without a
  // blank the whole text is the date.
  const size_t blank = t.find_first_of(" \t");
  const std::string date = t.substr(0, blank);
  const std::string time = blank == std::string::npos ? "" : Trim(t.substr(blank));

  RangeBound bound;
  const size_t dot1 = date.find('.');
  const size_t dot2 = dot1 == std::string::npos ? dot1 : date.find('.', dot1 + 1);
  if (dot2 == std::string::npos) throw UsageError(message);
  const std::string dd = date.substr(0, dot1), mm = date.substr(dot1 + 1, dot2 - dot1 - 1),
                    yyyy = date.substr(dot2 + 1);
  // Day and month may have one digit, the year needs four. A third dot ends up in `yyyy` and fails
  // AllDigits.
  if (!AllDigits(dd) || dd.size() > 2 || !AllDigits(mm) || mm.size() > 2 || !AllDigits(yyyy) ||
      yyyy.size() != 4)
    throw UsageError(message);
  bound.day = DigitsValue(dd);
  bound.month = DigitsValue(mm);
  bound.year = DigitsValue(yyyy);
  double days = 0;
  // Digits alone say nothing of the calendar: 31.02.2014 gets this far and is refused here. `days`
  // serves the call only.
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
  // The hour may have one digit but the minute needs two, so "9:5" is refused.
  if (!AllDigits(hh) || hh.size() > 2 || !AllDigits(mi) || mi.size() != 2)
    throw UsageError(message);
  bound.hour = DigitsValue(hh);
  bound.minute = DigitsValue(mi);
  if (bound.hour > 23 || bound.minute > 59) throw UsageError(message);
  return bound;
}

TColor ParseColor(const std::string& text) {
  const std::optional<TColor> color = ColorFromHex(Trim(text));
  if (!color)
    throw UsageError("Неверный цвет: " + Quoted(text) + " (ожидается #RRGGBB, например #FF0000)");
  return *color;
}

int ParseMarkerName(const std::string& text) {
  if (const std::optional<int> marker = MarkerFromName(Trim(text))) return *marker;
  throw UsageError("Неизвестный маркер: " + Quoted(text) + " (допустимо: " +
                   Joined(MarkerNames(), ", ") + ")");
}

RangeChoice ParseRangeRule(const std::string& text) {
  const std::string t = Lower(Trim(text));
  RangeChoice choice;
  // The tests for this prefix rely on their order: StartsWith makes the substr and the subtraction
  // valid, then AllDigits and the limit of four digits make DigitsValue valid. "last-days=30"
  // leaves "30" after the ten characters of the prefix.
  const std::string lastDays = "last-days=";
  if (t == "last-month") {
    choice.kind = RangeKind::LastMonth;
  } else if (t == "this-month") {
    choice.kind = RangeKind::ThisMonth;
  } else if (t == "loaded") {
    choice.kind = RangeKind::WholeLoaded;
  } else if (StartsWith(t, lastDays) && AllDigits(t.substr(lastDays.size())) &&
             t.size() - lastDays.size() <= 4 && DigitsValue(t.substr(lastDays.size())) >= 1 &&
             DigitsValue(t.substr(lastDays.size())) <= kMaxRangeDays) {
    choice.kind = RangeKind::LastDays;
    choice.days = DigitsValue(t.substr(lastDays.size()));
  } else {
    throw UsageError("Неверный диапазон --range: " + Quoted(text) +
                     " (ожидается last-days=N с N от 1 до " + std::to_string(kMaxRangeDays) +
                     ", last-month, this-month или loaded)");
  }
  return choice;
}

std::vector<JournalTime> ParseJournalTimes(const std::string& option, const std::string& text) {
  // Turned into a UsageError that names the option, so callers meet the same kind of refusal as
  // from the other parsers.
  try {
    return ReadJournalTimes(text);
  } catch (const JournalTimesError& e) {
    throw UsageError("Неверный параметр " + option + ": " + e.what());
  }
}

}  // namespace vx::cli
