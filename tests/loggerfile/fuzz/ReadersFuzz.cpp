// libFuzzer target for the logger file readers and the texts cut from them.
// Built with -DVEXPLOT_FUZZ=ON under clang (see tests/CMakeLists.txt), or by hand:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     tests/loggerfile/fuzz/ReadersFuzz.cpp loggerfile/*.cpp \
//     range/VisibleRange.cpp common/*.cpp -lcrypto -o /tmp/readers-fuzz
//   /tmp/readers-fuzz -max_total_time=60 -max_len=4096
// A finding is a crash, a sanitizer report or a hang; a reader's own
// FileError or ConversionError is the expected answer to bad content.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/Convert.h"
#include "loggerfile/CoefficientLine.h"
#include "loggerfile/DeviceTest.h"
#include "loggerfile/LabelBlock.h"
#include "loggerfile/ReadingLine.h"
#include "loggerfile/SeriesName.h"
#include "loggerfile/SummaryReader.h"
#include "range/VisibleRange.h"
#include "tests/support/FuzzInputFile.h"

namespace {

using vx::fuzz::InputPath;
using vx::fuzz::InputFile;

void ReadersOnFile(std::string_view bytes) {
  const InputFile input(bytes);
  const std::string& path = InputPath();
  try {
    const vx::FileSummary s = vx::ReadSummary(path);
    if (s.extent)
      (void)vx::PlaceExtent(s.extent, vx::TextsForLoadedRange(s.extent->earliest, s.extent->latest));
    (void)vx::IntervalTextReadable(vx::MakeIntervalText(s));
  } catch (const vx::ConversionError&) {
  }
  (void)vx::PassesDeviceTest(path);
  (void)vx::ReadLabelBlock(path);
}

void LineHelpers(std::string_view line) {
  vx::TDateTime t = 0;
  (void)vx::TryReadingTime(line, t);
  (void)vx::TemperatureField(line);
  (void)vx::ReadingDateTimeText(line);
  (void)vx::ParseCoefficientLine(line);
  (void)vx::SeriesNameFromPath(std::string(line));
  const vx::RangeTexts texts = vx::TextsFromInterval(std::string(line));
  (void)vx::IntervalTextReadable(std::string(line));
  vx::ReadingExtent extent;
  if (vx::TryReadingTime(line, extent.earliest)) {
    extent.latest = extent.earliest;
    (void)vx::PlaceExtent(extent, texts);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadersOnFile(bytes);
  LineHelpers(bytes);
  return 0;
}
