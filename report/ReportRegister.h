#pragma once
// The register of reports: one JSON line for every report made, in the
// window or from the command line, and for every signature added later:
// when, by whom, on which computer, with which program and setup, each
// source's and each written file's path and SHA-256, the signers. Each line
// also holds the SHA-256 of the line before it, so that a line edited or
// taken out breaks the chain at the line after it.
//
// Lines are appended under an exclusive lock (two runs at once each write a
// whole line), each in one write. A run killed while it writes leaves a
// torn last line: it stays as it is and is reported, and the next line
// starts on a line of its own.
#include <cstddef>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/SourceCheck.h"

namespace vx {

// A line longer than this is none the program wrote.
inline constexpr std::size_t kMaxRegisterLine = 8 * 1024 * 1024;

class RegisterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RegisteredFile {
  std::string path;
  std::string sha256;
  bool operator==(const RegisteredFile&) const = default;
};

struct RegisteredSigner {
  std::string name;
  std::string meaning;
  std::time_t time = 0;
  bool operator==(const RegisteredSigner&) const = default;
};

struct RegisterRecord {
  // "отчет" for a report made, "подпись" for a signature added to one.
  std::string action;
  std::time_t time = 0;
  std::string login, computer, program;
  std::string setupJson;  // the setup's file text, empty for none
  std::vector<RegisteredFile> sources;
  std::vector<RegisteredFile> files;
  std::vector<RegisteredSigner> signers;
  bool operator==(const RegisterRecord&) const = default;
};

inline constexpr const char* kReportAction = "отчет";
inline constexpr const char* kSignatureAction = "подпись";

// A record for this moment, this user and this computer.
RegisterRecord NewRegisterRecord(const std::string& action);

// Appends the record's line, creating the file and its folder where
// needed. Throws RegisterError naming the file.
void AppendToRegister(const std::string& path, const RegisterRecord& record);

struct RegisterLine {
  std::size_t number = 0;  // from 1
  // Ends with a line end and reads as a record; a torn line does neither.
  bool complete = false;
  std::optional<RegisterRecord> record;
  // The SHA-256 of the line before, as this line gives it and as it is.
  std::string previousGiven, previousActual;
  bool Chained() const { return previousGiven == previousActual; }
};

// Every line in order, read piece by piece. Throws RegisterError when the
// file cannot be read (FileError's text), a missing file giving none.
std::vector<RegisterLine> ReadRegister(const std::string& path);

// A file the register lists, as it stands now: each path once, with the
// hash of its newest entry (a report signed again later is listed again).
struct RegisteredFileCheck {
  std::string path;
  std::size_t line = 0;
  SourceState state = SourceState::NotFound;
};
std::vector<RegisteredFileCheck> CheckRegisteredFiles(const std::vector<RegisterLine>& lines);

}  // namespace vx
