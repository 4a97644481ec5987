/*
 * Builds an XMP metadata packet and adds an information dictionary to a finished PDF by appending
 * to it, leaving the bytes already there unchanged. WithDocumentInformation first has ReadTrailer
 * take the sizes and references out of the last trailer, then appends replaced objects, the
 * dictionary, a cross-reference table and a trailer that points back at the earlier table.
 * XmpMetadata produces its packet on its own. Both format the creation time through LocalTime and
 * ZoneOffset, so the same time passed to both gives the same moment in both places. A file end
 * that does not match what ReadTrailer expects leaves through the exception in Unreadable.
 */
#include "spreadsheet/PdfProperties.h"

#include <QString>
#include <QXmlStreamWriter>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>
#include <tuple>

#include "spreadsheet/XmlText.h"

namespace vx::sheet {
namespace {

// localtime_r fills a struct owned by the caller, so no static buffer is shared between threads.
// It also sets tm_gmtoff, which ZoneOffset reads.
std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// Hours and minutes east of UTC.
void ZoneOffset(const std::tm& local, char& sign, int& hours, int& minutes) {
  long offset = local.tm_gmtoff;
  sign = offset < 0 ? '-' : '+';
  // The sign is taken first, so the division and the remainder work on a magnitude: -12600 seconds
  // becomes '-', 3 hours and 30 minutes.
  if (offset < 0) offset = -offset;
  hours = static_cast<int>(offset / 3600);
  minutes = static_cast<int>(offset % 3600 / 60);
}

// "D:20141225090507+03'00'".
std::string PdfDate(std::time_t t) {
  const std::tm local = LocalTime(t);
  char sign;
  int hours, minutes;
  ZoneOffset(local, sign, hours, minutes);
  char text[96];
  // tm_year counts from 1900 and tm_mon from 0, so 114 and 11 are written as 2014 and 12.
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, hours,
                minutes);
  return text;
}

// "2014-12-25T09:05:07+03:00".
QString XmpDate(std::time_t t) {
  const std::tm local = LocalTime(t);
  char sign;
  int hours, minutes;
  ZoneOffset(local, sign, hours, minutes);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, hours,
                minutes);
  return QString::fromLatin1(text);
}

// A text string as the PDF's UTF-16 form in hexadecimal: no character of
// the text can end the string early.
std::string PdfText(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  // FEFF is the byte order mark that tells a PDF reader the string is UTF-16 and not a one-byte
  // encoding. "A" becomes <FEFF0041>, and a character outside the basic plane becomes two
  // surrogate units of four digits each.
  std::string hex = "<FEFF";
  char unit[5];
  for (const QChar c : text) {
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c.unicode()));
    hex += unit;
  }
  return hex + ">";
}

// qVersion names the Qt library loaded at run time. Both the packet and the dictionary take the
// text from here, so they cannot disagree.
QString Producer() { return QStringLiteral("Qt ") + QString::fromLatin1(qVersion()); }

struct Trailer {
  long long size = 0;
  std::string root;  // "2 0"
  std::string info;  // "1 0", empty when the file has none
  std::string id;    // "[<...> <...>]", empty when none
  long long xref = 0;
};

[[noreturn]] void Unreadable() {
  throw std::runtime_error("Не удается дописать свойства документа в PDF: конец файла записан не так, как ожидалось");
}

Trailer ReadTrailer(const QByteArray& pdf) {
  // A PDF that was updated earlier holds several trailers, and the last one is in force. The order
  // check also covers a missing startxref, whose position of -1 lies before any trailer.
  const qsizetype trailerAt = pdf.lastIndexOf("trailer");
  const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
  if (trailerAt < 0 || startxrefAt < trailerAt) Unreadable();
  const std::string dictionary = pdf.mid(trailerAt, startxrefAt - trailerAt).toStdString();
  const std::string tail = pdf.mid(startxrefAt).toStdString();
  std::smatch match;
  Trailer trailer;
  // The digit limits in these patterns keep the later number conversions from overflowing.
  if (!std::regex_search(dictionary, match, std::regex(R"(/Size\s+(\d{1,9}))"))) Unreadable();
  trailer.size = std::stoll(match[1]);
  if (!std::regex_search(dictionary, match, std::regex(R"(/Root\s+(\d{1,9})\s+(\d{1,5})\s+R)"))) Unreadable();
  trailer.root = match[1].str() + " " + match[2].str();
  if (std::regex_search(dictionary, match, std::regex(R"(/Info\s+(\d{1,9})\s+(\d{1,5})\s+R)")))
    trailer.info = match[1].str() + " " + match[2].str();
  // The identifier array is kept as text with its brackets, because it is only copied into the new
  // trailer.
  if (std::regex_search(dictionary, match, std::regex(R"(/ID\s*(\[[^\]]*\]))"))) trailer.id = match[1];
  if (!std::regex_search(tail, match, std::regex(R"(^startxref\s+(\d{1,15}))"))) Unreadable();
  trailer.xref = std::stoll(match[1]);
  // Only a cross-reference table can be followed by a table of our own.
  if (trailer.xref >= pdf.size() || pdf.mid(trailer.xref, 4) != "xref") Unreadable();
  return trailer;
}

}  // namespace

QByteArray XmpMetadata(const DocumentProperties& properties, std::time_t created) {
  QByteArray packet;
  QXmlStreamWriter w(&packet);
  w.setAutoFormatting(true);
  w.writeProcessingInstruction(QStringLiteral("xpacket"),
                               QStringLiteral("begin=\"%1\" id=\"W5M0MpCehiHzreSzNTczkc9d\"").arg(QChar(0xFEFF)));
  const QString x = QStringLiteral("adobe:ns:meta/");
  const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
  const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
  const QString xmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");
  const QString pdf = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
  const QString xml = QStringLiteral("http://www.w3.org/XML/1998/namespace");
  // Namespaces declared before the first element are attached to that element, so xmpmeta carries
  // the declarations for everything nested in it.
  w.writeNamespace(x, QStringLiteral("x"));
  w.writeNamespace(rdf, QStringLiteral("rdf"));
  w.writeNamespace(dc, QStringLiteral("dc"));
  w.writeNamespace(xmp, QStringLiteral("xmp"));
  w.writeNamespace(pdf, QStringLiteral("pdf"));
  w.writeStartElement(x, QStringLiteral("xmpmeta"));
  w.writeStartElement(rdf, QStringLiteral("RDF"));
  w.writeStartElement(rdf, QStringLiteral("Description"));
  w.writeAttribute(rdf, QStringLiteral("about"), QString());
  // Typed texts: a character XML forbids would make the packet unreadable.
  const auto xmlText = [](const std::string& text) { return QString::fromStdString(WithoutCharactersXmlForbids(text)); };
  // A language alternative or an ordered list holding one text.
  const auto list = [&](const QString& property, const char* kind, const std::string& text) {
    // The test is made on the filtered text, so a value consisting only of forbidden characters
    // writes no property instead of an empty one.
    if (xmlText(text).isEmpty()) return;
    w.writeStartElement(dc, property);
    w.writeStartElement(rdf, QString::fromLatin1(kind));
    w.writeStartElement(rdf, QStringLiteral("li"));
    if (QLatin1String(kind) == QLatin1String("Alt")) w.writeAttribute(xml, QStringLiteral("lang"), QStringLiteral("x-default"));
    w.writeCharacters(xmlText(text));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
  };
  list(QStringLiteral("title"), "Alt", properties.title);
  list(QStringLiteral("creator"), "Seq", properties.author);
  list(QStringLiteral("description"), "Alt", properties.subject);
  if (!properties.creator.empty())
    w.writeTextElement(xmp, QStringLiteral("CreatorTool"), xmlText(properties.creator));
  w.writeTextElement(xmp, QStringLiteral("CreateDate"), XmpDate(created));
  w.writeTextElement(pdf, QStringLiteral("Producer"), Producer());
  // Closes Description, RDF and xmpmeta. The closing xpacket instruction has to follow the root
  // element.
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  w.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\""));
  w.writeEndDocument();
  return packet;
}

QByteArray WithDocumentInformation(const QByteArray& pdf, const DocumentProperties& properties,
                                   std::time_t created, const std::vector<PdfObjectText>& objects) {
  const Trailer trailer = ReadTrailer(pdf);
  long long size = trailer.size;
  std::string info = trailer.info;
  // /Size is one more than the highest object number, so it is itself the next free number: with
  // /Size 12 the dictionary becomes object "12 0" and the new trailer says 13.
  if (info.empty()) info = std::to_string(size++) + " 0";
  const std::string number = info.substr(0, info.find(' '));
  const std::string generation = info.substr(info.find(' ') + 1);
  // A replacement must name an object the file already counts. It may not be the information
  // dictionary, which is written below and would then have two entries in the table.
  for (const PdfObjectText& object : objects)
    if (object.number <= 0 || object.number >= trailer.size || std::to_string(object.number) == number) Unreadable();

  QByteArray out = pdf;
  // This has to happen before the first call of entry, since the offsets are computed from the
  // length of out.
  if (!out.endsWith('\n') && !out.endsWith('\r')) out += '\n';
  std::string update;
  // Where each object of the update begins: (number, generation, offset).
  std::vector<std::tuple<long long, int, long long>> entries;
  // Call it immediately before appending an object: the offset is the length of everything so far.
  // With 5000 bytes in out and 120 in update, the object begins at 5120.
  const auto entry = [&](long long objectNumber, int objectGeneration) {
    entries.emplace_back(objectNumber, objectGeneration,
                         static_cast<long long>(out.size()) + static_cast<long long>(update.size()));
  };
  for (const PdfObjectText& object : objects) {
    entry(object.number, 0);
    update += std::to_string(object.number) + " 0 obj\n" + object.body + "endobj\n";
  }
  // An existing dictionary is superseded under its own number and generation, so its old contents
  // are no longer reached.
  entry(std::stoll(number), std::stoi(generation));
  update += info + " obj\n<<\n";
  const auto field = [&](const char* key, const std::string& value) {
    if (!value.empty()) update += std::string("/") + key + " " + value + "\n";
  };
  // PdfText turns an empty string into <FEFF>, which field would not recognise as empty, so
  // emptiness is tested first.
  const auto text = [](const std::string& value) { return value.empty() ? std::string() : PdfText(value); };
  field("Title", text(properties.title));
  field("Author", text(properties.author));
  field("Subject", text(properties.subject));
  field("Creator", text(properties.creator));
  field("Producer", PdfText(Producer().toStdString()));
  field("CreationDate", "(" + PdfDate(created) + ")");
  update += ">>\nendobj\n";
  // Measured before the keyword is appended, because startxref must give the offset of "xref"
  // itself.
  const long long xrefAt = static_cast<long long>(out.size()) + static_cast<long long>(update.size());
  // One subsection of the cross-reference table per object, in their order.
  std::sort(entries.begin(), entries.end());
  update += "xref\n";
  for (const auto& [objectNumber, objectGeneration, offset] : entries) {
    char line[64];
    // The format requires entries of exactly 20 bytes: ten digits, a space, five digits, a space,
    // "n", a space and the newline.
    std::snprintf(line, sizeof line, "%010lld %05d n \n", offset, objectGeneration);
    update += std::to_string(objectNumber) + " 1\n" + line;
  }
  update += "trailer\n<<\n/Size " + std::to_string(size) + "\n/Root " + trailer.root + " R\n/Info " + info + " R\n";
  if (!trailer.id.empty()) update += "/ID " + trailer.id + "\n";
  // /Prev leads readers on to the earlier table for objects this update does not list.
  update += "/Prev " + std::to_string(trailer.xref) + "\n>>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  out += QByteArray::fromStdString(update);
  return out;
}

}  // namespace vx::sheet
