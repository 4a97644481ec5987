#pragma once
// The setup's alarm limits, delays and zones (the common ones and a row's
// own, with the same keys) and the explanations of excursions, read and
// written as JSON.
#include <QJsonObject>
#include <QJsonValue>

#include <string>

#include "state/SetupObjectReader.h"
#include "stats/AlarmLimits.h"
#include "stats/ExcursionLog.h"

namespace vx::setupjson {

// The limit keys of the object `reader` reads ("upperLimit", "zones", ...),
// checked as the limit dialogs check them.
AlarmLimits ReadLimits(ObjectReader& reader);
void WriteLimits(const AlarmLimits& limits, QJsonObject& o);

// Explanation `number` (from 1) of the list "explanations".
ExcursionExplanation ReadExplanation(const QJsonValue& value, int number);
QJsonObject ExplanationObject(const ExcursionExplanation& e);

}  // namespace vx::setupjson
