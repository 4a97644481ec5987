#pragma once
// What a workbook says about itself, carried into the PDF a sheet exports.
#include <ctime>
#include <optional>
#include <string>

namespace vx::sheet {

// What a document says about itself: a PDF's information dictionary and
// metadata, a workbook's document properties.
struct DocumentProperties {
  std::string title;
  std::string author;   // the person or organisation that made the report; may be empty
  std::string subject;
  std::string creator;  // the program that made the document ("Vexplot 1.0")
  std::optional<std::time_t> created;  // nullopt: the moment the file is written
};

}  // namespace vx::sheet
