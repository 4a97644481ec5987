#pragma once
// The texts a report run makes: the corrected temperatures as the data sheet
// receives them, the time stamp and the workbook's base name.
#include <ctime>
#include <string>

namespace vx {

// reading × multiplier + addend, the product kept in extended precision so
// that a correction of 1 + 0 gives back the reading unchanged.
double CorrectReading(double reading, double multiplier, double addend);

// Fixed point with five decimals and a decimal comma, rounded once to at most
// eight significant digits: 23.5 -> "23,50000", -7.25 -> "-7,25000",
// 123.4567891 -> "123,45679", 1234567.891 -> "1234567,90000". A value with more
// than eight integer digits is written in exponent notation ("1,2345679E9").
// Never depends on the process locale.
std::string FormatCorrectedValue(double value);

// The number a data sheet cell holds for FormatCorrectedValue(value), the
// text read back: the same double to the last bit, found mostly without
// making the text (the chart window reads every reading of every file so).
double CorrectedValueAsSheetNumber(double value);

// "ddmmyy_hhmmss" of a local time.
std::string ReportTimeStamp(const std::tm& local);
std::string ReportTimeStampNow();

// The save directory with a path delimiter added where it lacks one, then
// "Vexplot-" and the stamp; an empty directory gives the bare name.
std::string MakeReportBaseName(const std::string& saveDir, const std::string& stamp);

// `base` itself unless a workbook or PDF of that name already exists; then
// base + "_2", "_3", ... (the first whose .xlsx and .pdf are both free). A
// free name is only the candidate: the run's first save takes it only where
// no file has it, and another run that got there first sends it on to the
// next, so that two reports started within one second never overwrite each
// other.
std::string UniqueReportBaseName(const std::string& base);
// The same from the n-th name on (1: `base` itself, 2: base + "_2", ...);
// `n` becomes the number of the name returned.
std::string UniqueReportBaseName(const std::string& base, int& n);

}  // namespace vx
