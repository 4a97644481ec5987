// libFuzzer target: the two ways a reading of a logger file becomes numbers
// must agree on every file. The report writes each reading as the texts of
// its two data-sheet cells, which the sheet reads as typed input; the chart
// window and the statistics read the same numbers straight from the file.
// Any difference in the readings' count, times or values (bit for bit)
// aborts; a way that refuses the file counts as no reading, so that one way
// refusing what the other reads is a difference too.
// Built with -DVEXPLOT_FUZZ=ON under clang (see tests/CMakeLists.txt):
//   build-fuzz/tests/fuzz_reading_ways -max_total_time=60 -max_len=4096
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/Convert.h"
#include "common/TextFile.h"
#include "report/ReportData.h"
#include "spreadsheet/Spreadsheet.h"
#include "tests/support/FuzzInputFile.h"

namespace {

using vx::fuzz::InputPath;
using vx::fuzz::InputFile;

// How a way of reading ended: its readings, or the kind of error it threw.
struct Outcome {
  enum Kind { Readings, Conversion, File, Other } kind = Readings;
  std::vector<vx::Reading> readings;
};

[[noreturn]] void Differ(const char* what, size_t index = 0) {
  std::fprintf(stderr, "the two ways of reading differ: %s (reading %zu)\n", what, index);
  std::abort();
}

template <class Read>
Outcome Catching(Read read) {
  Outcome outcome;
  try {
    read(outcome.readings);
  } catch (const vx::ConversionError&) {
    outcome = {Outcome::Conversion, {}};
  } catch (const vx::FileError&) {
    outcome = {Outcome::File, {}};
  } catch (const std::exception&) {
    outcome = {Outcome::Other, {}};
  }
  return outcome;
}

const vx::RangeBounds kEverything{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};

// The report's way: the cells' texts, read back as the sheet reads them. A
// date cell the sheet keeps as text is no reading; a temperature cell must
// always be a number. "No reading in the range" is an empty list here as it
// is for the other way.
Outcome TextWay(const std::string& path, std::vector<vx::Reading>& alongside, bool& tableMade) {
  tableMade = false;
  Outcome outcome = Catching([&](std::vector<vx::Reading>& readings) {
    const vx::ValueTable table =
        vx::ReadValueTable(path, kEverything, std::numeric_limits<size_t>::max(), &alongside);
    tableMade = true;
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i].size() != 2) Differ("a row of the table is not two cells", i);
      const vx::sheet::TypedInput date = vx::sheet::ReadTypedInput(table[i][0]);
      const vx::sheet::TypedInput value = vx::sheet::ReadTypedInput(table[i][1]);
      if (value.value.kind != vx::sheet::CellValue::Kind::Number) Differ("a temperature cell holds no number", i);
      if (date.value.kind != vx::sheet::CellValue::Kind::Number) continue;
      readings.push_back({date.value.number, value.value.number});
    }
  });
  return outcome;
}

Outcome NumberWay(const std::string& path) {
  return Catching([&](std::vector<vx::Reading>& readings) { readings = vx::ReadSheetReadings(path, kEverything); });
}

void Compare(const Outcome& a, const Outcome& b, const char* which) {
  if (a.readings.size() != b.readings.size()) {
    std::fprintf(stderr, "%s: outcomes %d and %d\n", which, a.kind, b.kind);
    std::fprintf(stderr, "%s: %zu readings against %zu\n", which, a.readings.size(), b.readings.size());
    Differ("the count");
  }
  for (size_t i = 0; i < a.readings.size(); ++i) {
    if (std::memcmp(&a.readings[i].time, &b.readings[i].time, sizeof(double)) != 0) {
      std::fprintf(stderr, "%s: time %.17g against %.17g\n", which, a.readings[i].time, b.readings[i].time);
      Differ("a time", i);
    }
    if (std::memcmp(&a.readings[i].value, &b.readings[i].value, sizeof(double)) != 0) {
      std::fprintf(stderr, "%s: value %.17g against %.17g\n", which, a.readings[i].value, b.readings[i].value);
      Differ("a value", i);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InputFile input(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& path = InputPath();
  std::vector<vx::Reading> alongside;
  bool tableMade = false;
  const Outcome text = TextWay(path, alongside, tableMade);
  const Outcome number = NumberWay(path);
  Compare(text, number, "cell texts against the chart window's numbers");
  // The numbers the report keeps beside the texts for its statistics.
  if (tableMade)
    Compare({Outcome::Readings, alongside}, number, "the report's statistics against the chart window's numbers");
  return 0;
}
