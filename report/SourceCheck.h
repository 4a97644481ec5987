#pragma once
// The check of a filed report against its sources: the sheet "Сведения" of
// a workbook is read back (any program may have saved it since, so it is
// read as input from elsewhere), and each source file is looked for at its
// recorded path or by its name in a folder, and its size and SHA-256
// compared with the recorded ones.
#include <sys/stat.h>

#include <cstdint>
#include <map>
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
  std::optional<std::uint64_t> size;  // none when the sheet gives no whole number
};

// The sources table of the workbook's sheet "Сведения", in its order.
// Throws sheet::NotAWorkbookError when the file is no workbook (or the
// table holds more text than any report could) and NoSourcesTableError
// when it has no such sheet or table.
std::vector<RecordedSource> ReadRecordedSources(const std::string& workbookPath);

enum class SourceState { Matches, Changed, NotFound };

struct SourceCheck {
  SourceState state = SourceState::NotFound;
  std::string checkedPath;  // the file compared; the recorded path when none was found
  std::string note;         // why a file could not be compared, if so
};

// The check of the sources of one workbook. For each source it looks at the
// recorded path (a relative one taken from the workbook's folder), then,
// with a folder, at the folder's file of the recorded name: a file there
// whose hash matches is "совпадает"; otherwise the first file found is
// "изменен", and no file "не найден". Only regular files are read, a file
// of another size than the recorded one not at all, and each file once
// however many rows name it; a read that would block waits a short while
// at most.
class SourceChecker {
 public:
  explicit SourceChecker(const std::string& workbookPath, std::string folder = {});
  SourceCheck Check(const RecordedSource& source);

 private:
  struct Hashed {
    std::string sha256, failure;
  };
  const Hashed& HashOf(const std::string& path, const struct stat& st);
  std::string workbookFolder_, folder_;
  std::map<std::pair<dev_t, ino_t>, Hashed> hashed_;
};

// "совпадает", "изменен", "не найден".
const char* SourceStateText(SourceState state);

}  // namespace vx
