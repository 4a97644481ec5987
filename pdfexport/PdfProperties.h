#pragma once
// A PDF's document properties. The PDF writer of our Qt takes a title and a
// creator only; the rest goes in through the two ways a PDF carries them:
// an XMP metadata packet, which the writer embeds as given, and a new
// document information dictionary, appended to the finished file as an
// incremental update (the file's own bytes stay as written, readers take
// the newest dictionary).
#include <QByteArray>
#include <ctime>
#include <string>
#include <vector>

#include "spreadsheet/DocumentProperties.h"

namespace vx::sheet {

// The XMP packet of the properties: title, author, subject, creator tool,
// producer and creation date.
QByteArray XmpMetadata(const DocumentProperties& properties, std::time_t created);

// An object of a PDF file: its number (generation 0) and what stands
// between "N 0 obj" and "endobj".
struct PdfObjectText {
  long long number = 0;
  std::string body;
};

// `pdf` with an incremental update appended whose information dictionary
// holds the properties (empty ones left out), and that gives `objects` the
// bodies they carry. Throws std::runtime_error when the file's trailer
// cannot be read.
QByteArray WithDocumentInformation(const QByteArray& pdf, const DocumentProperties& properties,
                                   std::time_t created, const std::vector<PdfObjectText>& objects = {});

}  // namespace vx::sheet
