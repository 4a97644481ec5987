#pragma once
// Texts as an XML part can carry them. XML allows tab, line feed, carriage
// return and the characters from U+0020 on, except the surrogates, U+FFFE
// and U+FFFF: one other character makes the whole part, and with it the
// workbook, unreadable. Bytes that are no UTF-8 stand for a character that
// is not known, and become U+FFFD, the replacement character.
#include <string>
#include <string_view>

namespace vx::sheet {

// A cell's text for the sheet part, before & < > are escaped: characters XML
// forbids, and the carriage return, in the cell format's escape _xHHHH_ that
// readers turn back into the character, and an underscore that would begin
// such an escape as _x005F_, so that the text reads back as it was.
std::string CellTextEscapes(std::string_view text);

// A text for a chart part, where that escape is not read: the characters XML
// forbids are left out, as they show as nothing.
std::string WithoutCharactersXmlForbids(std::string_view text);

}  // namespace vx::sheet
