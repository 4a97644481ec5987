#pragma once
// A file carried inside a PDF (ISO 32000-1, 7.11.4): in the catalog's name
// tree of embedded files, and among the document's associated files, so
// that a reader lists it as the document's attachment.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/PdfFile.h"

namespace vx::pdf {

struct EmbeddedFile {
  std::string name;         // "vexplot-facts.json"
  std::string description;  // shown by readers beside the name
  std::string mimeType;     // "application/json"
  std::string data;
  std::time_t modified = 0;
};

// `pdf` with the file added as an incremental update. Throws PdfError when
// the file's tables cannot be read, or it holds embedded files in a form
// the program does not write.
std::string WithEmbeddedFile(std::string_view pdf, const EmbeddedFile& file);

// The data of the embedded file of that name, nullopt when there is none.
// Throws PdfError when it is larger than `maxSize` or cannot be read.
std::optional<std::string> ReadEmbeddedFile(const PdfFile& file, std::string_view name, std::size_t maxSize);

}  // namespace vx::pdf
