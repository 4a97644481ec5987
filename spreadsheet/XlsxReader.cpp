/*
 * Opens an .xlsx package and turns one sheet into a map from (row, column) to text. The
 * constructor follows the relationships from the package root to the workbook part and fills two
 * parallel lists, sheet names and sheet parts. Sheet() then parses the part at the matching index,
 * sets cells that point to shared texts aside, and fills them in after reading the shared strings.
 * The XML loops stop at the end of input and also at an error, so hasError() after a loop tells a
 * complete document from a broken one.
 */
#include "spreadsheet/XlsxReader.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <set>

namespace vx::sheet {
namespace {

// The id attribute of a <sheet> is looked up by this namespace, so the prefix the file binds to it
// does not matter.
const QString kDocumentRelationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

struct Relationship {
  std::string id, type, target;
};

// "xl/workbook.xml" and "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml";
// a target from the package's root ("/xl/...") is taken from there. Steps up
// ("..") stay inside the package: a name outside it is simply not found.
std::string ResolveTarget(const std::string& sourcePart, const std::string& target) {
  std::string base;
  std::string rest = target;
  if (!rest.empty() && rest.front() == '/') {
    rest.erase(0, 1);
  } else {
    const size_t slash = sourcePart.rfind('/');
    if (slash != std::string::npos) base = sourcePart.substr(0, slash + 1);
  }
  // Segments act as a stack: "xl/workbook.xml" with "../a.xml" gives "xl/../a.xml", pushes "xl",
  // pops it at "..", and ends as "a.xml". A ".." on an empty stack does nothing, and empty or "."
  // segments are dropped.
  std::vector<std::string> segments;
  const std::string whole = base + rest;
  size_t start = 0;
  while (start <= whole.size()) {
    const size_t slash = whole.find('/', start);
    const std::string segment = whole.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string resolved;
  for (const std::string& segment : segments) resolved += (resolved.empty() ? "" : "/") + segment;
  return resolved;
}

// The relationships part of `part`: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelationshipsPartOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + name + ".rels";
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "_x000D_" in a stored text is the character it names.
std::string UnescapeStored(const QString& text) {
  if (!text.contains(QStringLiteral("_x"))) return text.toStdString();
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The escape is seven characters long, so i + 6 is its closing underscore and must still lie
    // inside the text.
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      bool ok = false;
      const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        out += QChar(code);
        // Together with the loop's own ++i this passes all seven characters. Output is not scanned
        // again: "_x005F_x000D_" gives "_" and then the plain "x000D_", so an escaped underscore
        // keeps the rest literal.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out.toStdString();
}

}  // namespace

std::optional<std::pair<int, int>> ParseCellReference(const std::string& reference) {
  size_t i = 0;
  long long column = 0, row = 0;
  while (i < reference.size() && reference[i] == '$') ++i;
  const size_t lettersAt = i;
  // Reads at most three letters as a base-26 number without a zero digit: "XFD" is (24 * 26 + 6) *
  // 26 + 4 = 16384, the last column accepted below. A fourth letter stays unread and fails the
  // digit test.
  while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i - lettersAt < 3)
    column = column * 26 + (reference[i++] - 'A' + 1);
  if (i == lettersAt) return std::nullopt;
  if (i < reference.size() && reference[i] == '$') ++i;
  const size_t digitsAt = i;
  // Seven digits are enough for row 1048576. An eighth stays unread, so i does not reach the end
  // and the reference is refused.
  while (i < reference.size() && reference[i] >= '0' && reference[i] <= '9' && i - digitsAt < 7)
    row = row * 10 + (reference[i++] - '0');
  if (i == digitsAt || i != reference.size()) return std::nullopt;
  if (row < 1 || row > 1048576 || column < 1 || column > 16384) return std::nullopt;
  return std::make_pair(static_cast<int>(row), static_cast<int>(column));
}

XlsxReader::XlsxReader(const std::string& path) : path_(path) {
  const std::string notAWorkbook = "Файл \"" + path + "\" не является книгой .xlsx: ";
  try {
    zip_ = std::make_unique<ZipReader>(path);
  } catch (const ZipFormatError& e) {
    throw NotAWorkbookError(notAWorkbook + "это не архив zip или он поврежден (" + e.Reason() + ")");
  } catch (const SheetError& e) {
    throw NotAWorkbookError(e.what());  // a file that cannot be opened is said to be missing, not to be no workbook
  }
  // The package names its main part; a package without the relationship
  // has it at its usual place.
  std::string workbookPart = "xl/workbook.xml";
  // A missing relationships part gives an empty list, not an error, which lets the default
  // workbook name above stand. XML that does not parse throws.
  const auto readRelationships = [this](const std::string& relsPart) {
    std::vector<Relationship> found;
    if (!zip_->Find(relsPart)) return found;
    QXmlStreamReader xml(QByteArray::fromStdString(Part(relsPart)));
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
      const auto a = xml.attributes();
      found.push_back({a.value(QLatin1String("Id")).toString().toStdString(), a.value(QLatin1String("Type")).toString().toStdString(),
                       a.value(QLatin1String("Target")).toString().toStdString()});
    }
    if (xml.hasError())
      throw NotAWorkbookError("Файл \"" + path_ + "\" не является книгой .xlsx: часть \"" + relsPart +
                              "\" повреждена");
    return found;
  };
  // Only the tail of the type is compared, so the URI in front of it may vary. If several
  // relationships match, the last one wins.
  for (const Relationship& r : readRelationships("_rels/.rels"))
    if (EndsWith(r.type, "/officeDocument")) workbookPart = ResolveTarget("", r.target);
  if (!zip_->Find(workbookPart))
    throw NotAWorkbookError(notAWorkbook + "в нем нет части \"" + workbookPart + "\"");

  std::map<std::string, std::string> targets;  // by relationship id
  for (const Relationship& r : readRelationships(RelationshipsPartOf(workbookPart))) {
    // Targets are relative to the workbook part, so they are resolved against it before being
    // stored: "worksheets/sheet1.xml" is kept as "xl/worksheets/sheet1.xml".
    targets[r.id] = ResolveTarget(workbookPart, r.target);
    if (EndsWith(r.type, "/sharedStrings")) sharedStringsPart_ = targets[r.id];
  }
  QXmlStreamReader xml(QByteArray::fromStdString(Part(workbookPart)));
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != u"sheet") continue;
    const auto a = xml.attributes();
    names_.push_back(a.value(QLatin1String("name")).toString().toStdString());
    const auto target = targets.find(a.value(kDocumentRelationshipsNs, QLatin1String("id")).toString().toStdString());
    // One entry is pushed for each name, which keeps both lists in step by index. An id without a
    // relationship leaves an empty part name, so the workbook still opens and the error comes only
    // when that sheet is asked for.
    sheetParts_.push_back(target == targets.end() ? std::string() : target->second);
  }
  if (xml.hasError())
    throw NotAWorkbookError(notAWorkbook + "часть \"" + workbookPart + "\" повреждена");
}

std::string XlsxReader::Part(const std::string& name) {
  const ZipEntryInfo* entry = zip_->Find(name);
  if (!entry) throw NotAWorkbookError("В книге \"" + path_ + "\" нет части \"" + name + "\"");
  // Errors from the archive are rethrown as NotAWorkbookError, so callers have one type to catch
  // for an unreadable part.
  try {
    return zip_->Read(*entry, kPartLimit);
  } catch (const SheetError& e) {
    throw NotAWorkbookError(e.what());
  }
}

std::optional<SheetTexts> XlsxReader::Sheet(const std::string& name, int maxRow, int maxColumn) {
  size_t index = 0;
  while (index < names_.size() && names_[index] != name) ++index;
  if (index == names_.size()) return std::nullopt;
  if (sheetParts_[index].empty())
    throw NotAWorkbookError("В книге \"" + path_ + "\" не найдена часть листа \"" + name + "\"");
  const std::string part = sheetParts_[index];

  SheetTexts cells;
  // Cells of type "s" hold an index, not text. They wait here by position until the whole sheet
  // has been read.
  std::map<std::pair<int, int>, long long> sharedIndexes;
  QXmlStreamReader xml(QByteArray::fromStdString(Part(part)));
  // Counted wide: a row or cell without its reference follows the one
  // before, whatever number that one claimed.
  long long row = 0, column = 0;
  // Row numbers are capped here so that row + 1 cannot overflow after a huge claimed number. The
  // cap lies above any int, so such rows fail the area test.
  constexpr long long kBeyondAnySheet = 1LL << 32;
  const auto broken = [&] {
    throw NotAWorkbookError("Лист \"" + name + "\" книги \"" + path_ + "\" поврежден");
  };
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"row") {
      bool ok = false;
      const long long r = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
      row = std::min(ok ? r : row + 1, kBeyondAnySheet);
      // Columns restart with each row: the first cell without a reference is column 1, while one
      // that follows "C5" becomes column 4.
      column = 0;
      continue;
    }
    if (xml.name() != u"c") continue;
    const auto a = xml.attributes();
    const std::string type = a.value(QLatin1String("t")).toString().toStdString();
    if (a.hasAttribute(QLatin1String("r"))) {
      const auto at = ParseCellReference(a.value(QLatin1String("r")).toString().toStdString());
      if (!at) broken();
      // A cell's own reference overrides the row counted from the <row> element.
      row = at->first;
      column = at->second;
    } else {
      ++column;
    }
    // The cell's value: <v> or, for an inline text, the runs of <is>.
    QString value, inlineText;
    // Reads up to the closing </c>. If the XML breaks off inside the cell, a partial value may be
    // stored for the moment, but the hasError() check after the outer loop throws before anything
    // is returned.
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement() && xml.name() == u"c") break;
      if (!xml.isStartElement()) continue;
      if (xml.name() == u"v") value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      else if (xml.name() == u"t") inlineText += xml.readElementText(QXmlStreamReader::IncludeChildElements);
      else if (xml.name() == u"rPh") xml.skipCurrentElement();  // phonetic reading, not the text
    }
    // The position is still wide here; this test also guarantees that the casts to int below fit.
    if (row < 1 || row > maxRow || column < 1 || column > maxColumn) continue;
    const std::pair<int, int> at{static_cast<int>(row), static_cast<int>(column)};
    if (type == "s") {
      bool ok = false;
      // The index counts from 0, so "3" means the fourth <si>. An empty, non-numeric or negative
      // value makes the sheet broken.
      const long long shared = value.trimmed().toLongLong(&ok);
      if (!ok || shared < 0) broken();
      sharedIndexes[at] = shared;
    } else if (type == "inlineStr") {
      cells[at] = UnescapeStored(inlineText);
    } else {
      // Other types keep the raw content of <v>. A cell without <v> still enters the map, with an
      // empty text.
      cells[at] = UnescapeStored(value);
    }
  }
  if (xml.hasError()) broken();
  // Returning here means the shared strings part is not required of a workbook whose requested
  // area does not use it.
  if (sharedIndexes.empty()) return cells;

  // Only the shared texts this area uses are kept.
  if (sharedStringsPart_.empty()) sharedStringsPart_ = "xl/sharedStrings.xml";
  // Cells often share an index; the set lets each needed text be decoded once.
  std::set<long long> wanted;
  for (const auto& [at, shared] : sharedIndexes) wanted.insert(shared);
  std::map<long long, std::string> texts;
  QXmlStreamReader strings(QByteArray::fromStdString(Part(sharedStringsPart_)));
  // Starts at -1 so that the first <si> gets index 0. Skipped items are counted too, since the
  // indexes are positions in the full list.
  long long current = -1;
  while (!strings.atEnd()) {
    strings.readNext();
    if (!strings.isStartElement() || strings.name() != u"si") continue;
    ++current;
    if (!wanted.count(current)) {
      strings.skipCurrentElement();
      continue;
    }
    QString text;
    while (!strings.atEnd()) {
      strings.readNext();
      if (strings.isEndElement() && strings.name() == u"si") break;
      if (!strings.isStartElement()) continue;
      // Formatted text is split into runs, each with its own <t>; joining them gives the whole
      // text. <rPh> is skipped because it has <t> elements of its own.
      if (strings.name() == u"t") text += strings.readElementText(QXmlStreamReader::IncludeChildElements);
      else if (strings.name() == u"rPh") strings.skipCurrentElement();
    }
    texts[current] = UnescapeStored(text);
  }
  if (strings.hasError())
    throw NotAWorkbookError("Часть \"" + sharedStringsPart_ + "\" книги \"" + path_ + "\" повреждена");
  for (const auto& [at, shared] : sharedIndexes) {
    const auto text = texts.find(shared);
    // An index past the last <si> has no text, and the sheet is reported as damaged.
    if (text == texts.end()) broken();
    cells[at] = text->second;
  }
  return cells;
}

}  // namespace vx::sheet
