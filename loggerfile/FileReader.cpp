/*
 * Keeps the readers of the program's file kinds in one fixed list and picks the one for a path.
 * ChooseReader asks them in list order through Admit; LoggerFileReader answers by the device test
 * alone and leaves the summary to ReadSummary and the readings to LoggerReadingsReader.
 */
#include "loggerfile/FileReader.h"

#include "loggerfile/DeviceTest.h"
#include "loggerfile/TableReader.h"

namespace vx {

Admission LoggerFileReader::Admit(const std::string& path, const std::string&) const {
  if (PassesDeviceTest(path)) return {Admission::Answer::Takes, {}, {}, {}};
  return {Admission::Answer::Refuses, kOtherDeviceReason, {}, {}};
}

FileSummary LoggerFileReader::Summary(const std::string& path, const std::string&) const {
  return ReadSummary(path);
}

std::unique_ptr<ReadingsReader> LoggerFileReader::Readings(const std::string&) const {
  return std::make_unique<LoggerReadingsReader>();
}

const FileReader& LoggerFiles() {
  static const LoggerFileReader reader;
  return reader;
}

const std::vector<const FileReader*>& FileReaders() {
  static const std::vector<const FileReader*> readers = {&LoggerFiles(), &TableFiles()};
  return readers;
}

ChosenReader ChooseReader(const std::string& path) {
  ChosenReader chosen;
  for (const FileReader* reader : FileReaders()) {
    Admission admission = reader->Admit(path, {});
    // A reader that asks for its layout ends the search too, so those after it are not asked.
    if (admission.answer != Admission::Answer::Refuses) return {reader, std::move(admission)};
    if (reader == FileReaders().front()) chosen.admission = std::move(admission);
  }
  return chosen;
}

}  // namespace vx
