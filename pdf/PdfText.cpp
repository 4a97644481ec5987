/*
 * Converts between UTF-8 text or time values and the byte forms used in PDF dictionaries, in both
 * directions. Writing picks one form, UTF-16 for text and local time with an offset for dates,
 * while reading accepts several, since files may come from other programs.
 */
#include "pdf/PdfText.h"

#include <QString>

#include <cstdio>

#include "common/DateTime.h"

namespace vx::pdf {

Object TextString(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::string bytes = "\xFE\xFF";
  // Goes by UTF-16 units, high byte first: "С" (U+0421) becomes 04 21, and a character beyond
  // U+FFFF becomes its surrogate pair, four bytes.
  for (const QChar c : text) {
    bytes += static_cast<char>(c.unicode() >> 8);
    bytes += static_cast<char>(c.unicode() & 0xFF);
  }
  return Object::String(std::move(bytes), true);
}

std::string TextStringText(std::string_view utf8) { return Serialize(TextString(utf8)); }

std::string DecodeTextString(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::u16string units;
    // An odd last byte has no partner and is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    return QString::fromStdU16String(units).toStdString();
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  // PDFDocEncoding agrees with Latin-1 for the letters a signer's name or a
  // reason written elsewhere would use.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string PdfDate(std::time_t t) {
  const LocalMoment m = LocalMomentOf(t);
  char text[96];
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", m.year, m.month, m.day, m.hour, m.minute,
                m.second, m.sign, m.offsetHours, m.offsetMinutes);
  return text;
}

std::optional<std::time_t> ReadPdfDate(std::string_view text) {
  if (text.substr(0, 2) == "D:") text.remove_prefix(2);
  const auto digits = [&](std::size_t at, std::size_t count, int& value) {
    // The length check comes before the reset of value, so a part past the end of the text keeps
    // its default: "D:2014" reads as 1 January 2014, 00:00:00 UTC.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  std::tm parts{};
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  if (!digits(0, 4, year)) return std::nullopt;
  digits(4, 2, month);
  digits(6, 2, day);
  digits(8, 2, hour);
  digits(10, 2, minute);
  digits(12, 2, second);
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  std::time_t t = timegm(&parts);
  // The fourteen digits end at index 13, so the sign stands at 14. Local time is UTC plus the
  // offset, hence the reversed sign: 09:05:07+03'00' loses 10800 seconds and gives 06:05:07 UTC.
  if (text.size() > 14 && (text[14] == '+' || text[14] == '-')) {
    int hours = 0, minutes = 0;
    digits(15, 2, hours);
    if (text.size() > 17 && text[17] == '\'') digits(18, 2, minutes);
    const long offset = hours * 3600L + minutes * 60L;
    t -= text[14] == '+' ? offset : -offset;
  }
  return t;
}

}  // namespace vx::pdf
