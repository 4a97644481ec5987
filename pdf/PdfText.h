#pragma once
// Texts and dates as a PDF's dictionaries hold them.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/PdfObject.h"

namespace vx::pdf {

// A text string in UTF-16 with its byte-order mark, written in hexadecimal:
// no character of the text can end the string early.
Object TextString(std::string_view utf8);
// "<FEFF...>", the same as written.
std::string TextStringText(std::string_view utf8);
// A text string read back: UTF-16 (with its mark) or PDFDocEncoding, as UTF-8.
std::string DecodeTextString(std::string_view bytes);

// "D:20141225090507+03'00'", local time with its offset from UTC.
std::string PdfDate(std::time_t t);
// A date written that way (the offset may be "Z" or left out: UTC).
std::optional<std::time_t> ReadPdfDate(std::string_view text);

}  // namespace vx::pdf
