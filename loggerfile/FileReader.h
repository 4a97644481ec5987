#pragma once
// The kinds of file the program reads, each behind one small interface: the
// loader asks each reader in turn whether it takes a file; the reader that
// takes it gives the summary the file list shows, and the readings that the
// report, the chart window and the statistics take. Another kind of file is
// one more reader among FileReaders(), and the loader stays as it is.
#include <memory>
#include <string>
#include <vector>

#include "loggerfile/ReadingsReader.h"
#include "loggerfile/SummaryReader.h"

namespace vx {

// A reader's answer to "do you take this file?".
struct Admission {
  enum class Answer {
    Takes,       // the file is of its kind
    Refuses,     // it is not; `reason` says why
    AsksLayout,  // it may be, read with a layout the user confirms: `layout` is the one it found
  };
  Answer answer = Answer::Refuses;
  // Why it refuses, in the words of the message after a load.
  std::string reason;
  // How the file is read, in the reader's own words (what a user confirms,
  // and what is remembered for the file); empty for a kind of file that has
  // one layout only.
  std::string layout;
  // The signature of the file's header (HeaderSignature), by which a layout
  // confirmed for one file is remembered for the next of the same header;
  // empty for a kind of file that has one layout only.
  std::string signature;
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Whether it takes the file at `path`, read with `layout` when the user
  // confirmed one (empty: as the reader finds it). Throws FileError when
  // the file cannot be read.
  virtual Admission Admit(const std::string& path, const std::string& layout) const = 0;
  // What the file list shows of a file it takes, read with `layout` (the one
  // its admission gave). Throws FileError when the file cannot be read,
  // ConversionError when its readings' times cannot be.
  virtual FileSummary Summary(const std::string& path, const std::string& layout) const = 0;
  // A reader of the file's readings with `layout`, to be fed its bytes.
  virtual std::unique_ptr<ReadingsReader> Readings(const std::string& layout) const = 0;
};

// The read-out package's logger files: the device test, the summary reader
// and the readings of their table.
class LoggerFileReader final : public FileReader {
 public:
  Admission Admit(const std::string& path, const std::string& layout) const override;
  FileSummary Summary(const std::string& path, const std::string& layout) const override;
  std::unique_ptr<ReadingsReader> Readings(const std::string& layout) const override;
};

// The logger files' reader, which also reads every file the program
// remembers as listed.
const FileReader& LoggerFiles();

// The readers the loader asks, in this order: the logger files' first, so
// that a file it takes is read as it always was.
const std::vector<const FileReader*>& FileReaders();

// The reader that takes a file, asked in FileReaders() order.
struct ChosenReader {
  // The first that takes the file or asks for its layout; none when every
  // reader refuses it.
  const FileReader* reader = nullptr;
  // Its answer; when every reader refuses, the first one's.
  Admission admission;
};
// Throws FileError when the file cannot be read.
ChosenReader ChooseReader(const std::string& path);

}  // namespace vx
