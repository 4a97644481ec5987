#pragma once
// Reading the value of one option as typed, with the message the user sees
// when it cannot be read. The option table is made of these.
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliOptions.h"

namespace vx::cli {

std::string Quoted(const std::string& text);
std::string Trim(std::string_view text);
std::string Lower(std::string text);
bool AllDigits(std::string_view text);  // and not empty
int DigitsValue(std::string_view text);
// `items` with `separator` between them.
std::string Joined(const std::vector<std::string>& items, const std::string& separator);

// Text typed on the command line goes into the workbook; a terminal set to the
// Cyrillic code page hands us Windows-1251 bytes, which must not reach the
// file as broken UTF-8.
std::string AsUtf8(const std::string& text);

// An option whose value may not be empty ("-o ''").
const std::string& NonEmpty(const std::string& option, const std::string& value);

double ParseTemperature(const std::string& option, const std::string& text);  // axis bound
double ParseLimit(const std::string& option, const std::string& text);        // alarm limit
// Whole minutes; refused as the settings dialog refuses a delay.
int ParseAlarmDelay(const std::string& option, const std::string& text);
int ParseTotalDelay(const std::string& option, const std::string& text);
int ParseTempStep(const std::string& text);
double ParseActivationEnergy(const std::string& text);  // kJ/mol, 10 to 500
void ParseTimeStep(const std::string& text, CliOptions& options);  // "6h", "2d"
int ParseMarkerSize(const std::string& text);
// "08:00,20:00": up to four set times of the journal.
std::vector<JournalTime> ParseJournalTimes(const std::string& option, const std::string& text);

// The marker styles by the names the command line uses, in the order of the
// marker dialog's list.
const std::vector<std::string>& MarkerNames();

}  // namespace vx::cli
