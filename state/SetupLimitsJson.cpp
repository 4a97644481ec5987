/*
 * Converts alarm limits, alarm zones and excursion explanations between the setup's JSON and
 * AlarmLimits and ExcursionExplanation. Reading goes through an ObjectReader that knows the path
 * of its object, so a refused value is reported with the field it stands in. The code after a
 * reader.Fail call relies on that call not returning. The writers use the same keys and leave out
 * optional values that are not set. ReadLimits does not check for unknown keys, which stays with
 * the caller that owns the reader; zones and explanations check their own objects.
 */
#include "state/SetupLimitsJson.h"

#include <QJsonArray>

#include <cstdint>
#include <limits>
#include <optional>

#include "common/Convert.h"

namespace vx::setupjson {
namespace {

// An absent key gives nullopt, which callers take as "no limit"; a present one must lie within the
// alarm range, both ends included.
std::optional<double> Limit(ObjectReader& reader, const char* key) {
  if (!reader.Has(key)) return std::nullopt;
  const double value = reader.Number(key, "температура числом, например 8 или -2.5");
  if (value < kLowestAlarmLimit || value > kHighestAlarmLimit)
    reader.Fail(key, FloatToStr(value) + " не подходит: предел тревоги - от " +
                         FloatToStr(kLowestAlarmLimit) + " до " + FloatToStr(kHighestAlarmLimit) +
                         " °С");
  return value;
}

std::optional<int> Minutes(ObjectReader& reader, const char* key, const char* what) {
  if (!reader.Has(key)) return std::nullopt;
  // 0 is accepted and differs from an absent key: it is a rule of no delay, while nullopt is no
  // rule.
  return reader.Integer(key, 0, std::numeric_limits<std::int32_t>::max(), what);
}

bool Direction(ObjectReader& reader, const char* key) {
  const std::string direction = reader.Text(key);
  // The match is exact, so "Above" is refused. Past this check, anything that is not "above" is
  // "below".
  if (direction != "above" && direction != "below")
    reader.Fail(key, Quoted(direction) + " не подходит: ожидается above или below");
  return direction == "above";
}

AlarmZone ReadZone(const QJsonValue& value, const std::string& path) {
  // Thrown directly, since no ObjectReader exists for the zone until the value is known to be an
  // object.
  if (!value.isObject()) throw SetupError("поле " + path + ": ожидается объект в фигурных скобках");
  const QJsonObject object = value.toObject();
  ObjectReader reader(object, path);
  AlarmZone zone;
  zone.name = reader.Text("name");
  zone.above = Direction(reader, "direction");
  // Limit returns nullopt for an absent key, so this check is what makes the dereference on the
  // next line valid.
  if (!reader.Has("threshold")) reader.Fail("threshold", "не задан порог зоны");
  zone.threshold = *Limit(reader, "threshold");
  zone.delayMinutes = Minutes(reader, "delay", "задержка тревоги в минутах");
  zone.totalMinutes = Minutes(reader, "total", "суммарная задержка тревоги в минутах");
  // No rule given: any excursion raises the alarm, as for the limits.
  if (!zone.delayMinutes && !zone.totalMinutes) zone.delayMinutes = 0;
  // Kept last, after every key a zone may hold has been asked for.
  reader.CheckNoOtherKeys();
  return zone;
}

}  // namespace

// The common limits (in "chart") and a row's own ones (in its "limits") are
// written with the same keys and checked by the same rules.
AlarmLimits ReadLimits(ObjectReader& reader) {
  AlarmLimits limits;
  limits.upper = Limit(reader, "upperLimit");
  limits.lower = Limit(reader, "lowerLimit");
  // Equal limits are refused too: 2 and 8 form a band, 8 and 8 do not. With only one limit given
  // there is nothing to compare.
  if (limits.upper && limits.lower && !(*limits.lower < *limits.upper))
    reader.Fail("lowerLimit", "нижний предел не ниже верхнего");
  const int most = std::numeric_limits<std::int32_t>::max();
  // delayMinutes is a plain number, not an optional, so without the key it keeps the default of
  // AlarmLimits.
  if (reader.Has("alarmDelay"))
    limits.delayMinutes = reader.Integer("alarmDelay", 0, most, "задержка тревоги в минутах");
  if (reader.Has("alarmTotal"))
    limits.totalDelayMinutes =
        reader.Integer("alarmTotal", 0, most, "суммарная задержка тревоги в минутах");
  limits.upperDelayMinutes = Minutes(reader, "upperDelay", "задержка тревоги верхнего предела в минутах");
  limits.lowerDelayMinutes = Minutes(reader, "lowerDelay", "задержка тревоги нижнего предела в минутах");
  limits.upperTotalMinutes = Minutes(reader, "upperTotal", "суммарная задержка верхнего предела в минутах");
  limits.lowerTotalMinutes = Minutes(reader, "lowerTotal", "суммарная задержка нижнего предела в минутах");
  if (reader.Has("zones")) {
    const QJsonValue zones = reader.Value("zones");
    if (!zones.isArray()) reader.Fail("zones", "ожидается список в квадратных скобках");
    const QJsonArray list = zones.toArray();
    // Checked before the loop, so a list that is too long is refused without reading its zones.
    if (list.size() > static_cast<qsizetype>(kMaxAlarmZones)) reader.Fail("zones", kTooManyZones);
    for (qsizetype i = 0; i < list.size(); ++i) {
      // Positions in messages count from 1: the first entry, i = 0, is reported as "zones[1]".
      const std::string path = reader.Field("zones") + "[" + std::to_string(i + 1) + "]";
      limits.zones.push_back(ReadZone(list[i], path));
      // Run after each zone against the limits and the zones read so far, so the message names the
      // entry at which the set stopped fitting together.
      if (const std::string fault = AlarmLimitsFault(limits); !fault.empty())
        throw SetupError("поле " + path + ": " + fault);
    }
  }
  // Needed when there are no zones, since the loop then never ran the check; after a filled list
  // it repeats the last one.
  if (const std::string fault = AlarmLimitsFault(limits); !fault.empty()) reader.Fail("zones", fault);
  return limits;
}

void WriteLimits(const AlarmLimits& limits, QJsonObject& o) {
  if (limits.upper) o["upperLimit"] = *limits.upper;
  if (limits.lower) o["lowerLimit"] = *limits.lower;
  // Written even when 0, unlike the optional delays around it.
  o["alarmDelay"] = limits.delayMinutes;
  if (limits.totalDelayMinutes) o["alarmTotal"] = *limits.totalDelayMinutes;
  // The keys of each limit's own delays and of the zones only where they
  // are used: a setup that uses none reads as before.
  if (limits.upperDelayMinutes) o["upperDelay"] = *limits.upperDelayMinutes;
  if (limits.lowerDelayMinutes) o["lowerDelay"] = *limits.lowerDelayMinutes;
  if (limits.upperTotalMinutes) o["upperTotal"] = *limits.upperTotalMinutes;
  if (limits.lowerTotalMinutes) o["lowerTotal"] = *limits.lowerTotalMinutes;
  // An empty list leaves the key out altogether. Because of this return, a key added below it
  // would be lost for limits without zones.
  if (limits.zones.empty()) return;
  QJsonArray zones;
  for (const AlarmZone& zone : limits.zones) {
    QJsonObject z;
    z["name"] = Q(zone.name);
    z["direction"] = zone.above ? QStringLiteral("above") : QStringLiteral("below");
    z["threshold"] = zone.threshold;
    // A zone read without either rule holds a delay of 0, so it is written with "delay": 0 and
    // reads back the same.
    if (zone.delayMinutes) z["delay"] = *zone.delayMinutes;
    if (zone.totalMinutes) z["total"] = *zone.totalMinutes;
    zones.append(z);
  }
  o["zones"] = zones;
}

namespace {

std::string ExplanationText(ObjectReader& reader, const char* key) {
  const std::string text = reader.Text(key);
  size_t characters = 0;
  // Counts characters rather than bytes by skipping UTF-8 continuation bytes (binary 10xxxxxx):
  // "Дом" has 6 bytes and counts as 3.
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  if (characters > kMaxExplanationText)
    reader.Fail(key, "текст длиннее " + std::to_string(kMaxExplanationText) + " знаков");
  return text;
}

}  // namespace

// `number` goes into the path unchanged, so the caller decides where the counting starts.
ExcursionExplanation ReadExplanation(const QJsonValue& value, int number) {
  const std::string path = "explanations[" + std::to_string(number) + "]";
  if (!value.isObject()) throw SetupError("поле " + path + ": ожидается объект в фигурных скобках");
  const QJsonObject object = value.toObject();
  ObjectReader reader(object, path);
  ExcursionExplanation e;
  e.logger = reader.Text("logger");
  if (e.logger.empty()) reader.Fail("logger", "не задан логгер (серийный номер или имя файла)");
  e.zone = reader.Text("zone");
  if (e.zone.empty()) reader.Fail("zone", "не задана зона тревоги");
  e.above = Direction(reader, "direction");
  if (!reader.Has("threshold")) reader.Fail("threshold", "не задан порог зоны");
  // Present by the check above, and held to the same range as an alarm limit.
  e.threshold = *Limit(reader, "threshold");
  const std::string start = reader.Text("start");
  // Parses straight into e.start; the text is kept apart so that the message can quote what was
  // written.
  if (!TryReadBoundText(start, e.start))
    reader.Fail("start", Quoted(start) + " не является датой и временем (ожидается \"дд.мм.гггг чч:мм\", например "
                                       "\"05.03.2014 09:00\")");
  // Cause, action and who are limited in length but may be empty, unlike logger and zone.
  e.cause = ExplanationText(reader, "cause");
  e.action = ExplanationText(reader, "action");
  e.who = ExplanationText(reader, "who");
  reader.CheckNoOtherKeys();
  return e;
}

QJsonObject ExplanationObject(const ExcursionExplanation& e) {
  QJsonObject o;
  o["logger"] = Q(e.logger);
  o["zone"] = Q(e.zone);
  o["direction"] = e.above ? QStringLiteral("above") : QStringLiteral("below");
  o["threshold"] = e.threshold;
  // Goes out as text because ReadExplanation takes the start as text, not as a number.
  o["start"] = Q(BoundText(e.start));
  // Empty texts are left out, so an explanation not yet filled in holds just the five keys that
  // identify the excursion.
  if (!e.cause.empty()) o["cause"] = Q(e.cause);
  if (!e.action.empty()) o["action"] = Q(e.action);
  if (!e.who.empty()) o["who"] = Q(e.who);
  return o;
}

}  // namespace vx::setupjson
