#pragma once
// The check of a filed report against its sources: the sheet "Сведения" of
// a workbook is read back (any program may have saved it since, so it is
// read as input from elsewhere), and each source file is looked for at its
// recorded path or by its name in a folder, and its SHA-256 compared with
// the recorded one.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

// The workbook has no sheet "Сведения", or the sheet holds no sources table.
class NoSourcesTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RecordedSource {
  std::string seriesName, fileName, path, sha256;
};

// The sources table of the workbook's sheet "Сведения", in its order.
// Throws sheet::NotAWorkbookError when the file is no workbook and
// NoSourcesTableError when it has no such sheet or table.
std::vector<RecordedSource> ReadRecordedSources(const std::string& workbookPath);

enum class SourceState { Matches, Changed, NotFound };

struct SourceCheck {
  SourceState state = SourceState::NotFound;
  std::string checkedPath;  // the file compared; the recorded path when none was found
  std::string note;         // why a file could not be compared, if so
};

// Looks at the recorded path, then (with a folder) at the folder's file of
// the recorded name: a file there whose hash matches is "совпадает";
// otherwise the first file found is "изменен", and no file "не найден".
// Only regular files are read.
SourceCheck CheckSource(const RecordedSource& source, const std::string& folder = {});

// "совпадает", "изменен", "не найден".
const char* SourceStateText(SourceState state);

}  // namespace vx
