// libFuzzer target for the zip reader, the workbook reader and the reading of
// a report's sources table, which read workbooks handed over from elsewhere
// (vexplot-report --verify). Built with -DVEXPLOT_FUZZ=ON under clang (see
// tests/CMakeLists.txt). Start it from the seeds its build writes, or it
// spends its time on bytes that are no archive:
//   build-fuzz/tests/fuzz_workbook -max_len=65536 -rss_limit_mb=1024 CORPUS build-fuzz/tests/workbook-seeds
// A finding is a crash, a sanitizer report, a hang or memory out of bounds;
// the readers' own SheetError is the expected answer to bad content.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "report/SourceCheck.h"
#include "tests/support/FuzzInputFile.h"
#include "xlsx/XlsxReader.h"
#include "zip/ZipReader.h"

namespace {

using vx::fuzz::InputPath;
using vx::fuzz::InputFile;

// Every entry, with a limit small enough that a forged size is met often.
void ReadEntries() {
  try {
    vx::sheet::ZipReader zip(InputPath());
    for (const vx::sheet::ZipEntryInfo& entry : zip.Entries()) {
      try {
        (void)zip.Read(entry, 1 << 20);
      } catch (const vx::sheet::SheetError&) {
      }
    }
  } catch (const vx::sheet::SheetError&) {
  }
}

void ReadSheets() {
  try {
    vx::sheet::XlsxReader book(InputPath());
    for (const std::string& name : book.SheetNames()) {
      try {
        (void)book.Sheet(name, 10000, 64);
      } catch (const vx::sheet::SheetError&) {
      }
    }
  } catch (const vx::sheet::SheetError&) {
  }
}

// What --verify takes from the workbook before it looks at any file.
void ReadSourcesTable() {
  try {
    (void)vx::ReadRecordedSources(InputPath());
  } catch (const vx::sheet::SheetError&) {
  } catch (const vx::NoSourcesTableError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InputFile input(std::string_view(reinterpret_cast<const char*>(data), size));
  ReadEntries();
  ReadSheets();
  ReadSourcesTable();
  return 0;
}
