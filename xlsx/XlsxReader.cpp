/*
 * Reads cell texts from an .xlsx package, a zip of XML parts tied together by relationships. The
 * constructor follows them from the package root to the workbook part, and from there notes each
 * sheet's name and part at the same index of two lists. Sheet() then reads a bounded area of one
 * sheet in two passes: the cells first, with placeholders for shared texts, then the shared texts,
 * which fill the placeholders. Everything kept, in the constructor and in later calls, is charged
 * to the one budget kept_. Damage to the parts ends in NotAWorkbookError, while an unknown sheet
 * name just gives no result.
 */
#include "xlsx/XlsxReader.h"

#include <QString>
#include <algorithm>

namespace vx::sheet {
namespace {

// The sheet's relationship id is looked up by namespace, since the prefix in front of it is the
// document's own choice.
const QString kDocumentRelationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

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
  std::vector<std::string> segments;
  const std::string whole = base + rest;
  size_t start = 0;
  while (start <= whole.size()) {
    const size_t slash = whole.find('/', start);
    const std::string segment = whole.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // A step up with nothing left to remove is dropped: "../../a.xml" seen from "xl/workbook.xml"
    // removes "xl", ignores the second step and gives "a.xml".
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
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "_x000D_" in a stored text is the character it names.
std::string UnescapeStored(std::string stored) {
  // Most texts have no escape and return here without the conversion to UTF-16 and back.
  if (stored.find("_x") == std::string::npos) return stored;
  const QString text = QString::fromStdString(stored);
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      bool ok = false;
      const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        out += QChar(code);
        // Together with the loop's own step this passes all seven characters of the escape. The
        // result is not scanned again, so "_x005F_x000D_" becomes the literal text "_x000D_": the
        // first escape yields "_", and the rest is copied.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out.toStdString();
}

std::string Utf8(QStringView text) { return text.toString().toStdString(); }

}  // namespace

// Turns "$B$12" into row 12, column 2; the row comes first in the pair. Letters are digits in base
// 26 starting from 1, so "AA" is 1 * 26 + 1 = 27. Lower case letters, an area such as "A1:B2" and
// any trailing characters give no result.
std::optional<std::pair<int, int>> ParseCellReference(const std::string& reference) {
  size_t i = 0;
  long long column = 0, row = 0;
  while (i < reference.size() && reference[i] == '$') ++i;
  const size_t lettersAt = i;
  while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i - lettersAt < 3)
    column = column * 26 + (reference[i++] - 'A' + 1);
  // At most three letters and seven digits are taken, which keeps the numbers small. A longer run
  // is not cut short but refused: in "ABCD1" the "D" stands where a digit must be, and an eighth
  // digit leaves the text unfinished.
  if (i == lettersAt) return std::nullopt;
  if (i < reference.size() && reference[i] == '$') ++i;
  const size_t digitsAt = i;
  while (i < reference.size() && reference[i] >= '0' && reference[i] <= '9' && i - digitsAt < 7)
    row = row * 10 + (reference[i++] - '0');
  if (i == digitsAt || i != reference.size()) return std::nullopt;
  // The sheet's limits: 1048576 rows and 16384 columns, the last of them "XFD".
  if (row < 1 || row > 1048576 || column < 1 || column > 16384) return std::nullopt;
  return std::make_pair(static_cast<int>(row), static_cast<int>(column));
}

// A cell without a text gives one static empty string, so the returned reference is valid in both
// cases.
const std::string& CellText::str() const {
  static const std::string empty;
  return text_ ? *text_ : empty;
}

XlsxReader::XlsxReader(const std::string& path)
    : path_(path), kept_(kTextBudget, "В книге \"" + path + "\" текста больше допустимого: более 8 МБ") {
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
  // Only the end of the type is compared, so the address in front of it does not matter. If
  // several relationships match, the last one wins.
  for (const Relationship& r : ReadRelationships("_rels/.rels"))
    if (EndsWith(r.type, "/officeDocument")) workbookPart = ResolveTarget("", r.target);
  if (!zip_->Find(workbookPart))
    throw NotAWorkbookError(notAWorkbook + "в нем нет части \"" + workbookPart + "\"");

  std::map<std::string, std::string> targets;  // by relationship id
  for (const Relationship& r : ReadRelationships(RelationshipsPartOf(workbookPart))) {
    targets[r.id] = ResolveTarget(workbookPart, r.target);
    if (EndsWith(r.type, "/sharedStrings")) sharedStringsPart_ = targets[r.id];
  }
  PartXml xml(*zip_, Entry(workbookPart), kPartLimit, notAWorkbook + "часть \"" + workbookPart + "\" повреждена");
  while (xml.Next()) {
    if (!xml.IsStart() || xml.Name() != u"sheet") continue;
    const auto a = xml.Attributes();
    names_.push_back(Utf8(a.value(QLatin1String("name"))));
    const auto target = targets.find(Utf8(a.value(kDocumentRelationshipsNs, QLatin1String("id"))));
    // A sheet whose relationship is missing still gets an entry, an empty one, to keep the two
    // lists in step. Sheet() reports it only when that sheet is asked for.
    sheetParts_.push_back(target == targets.end() ? std::string() : target->second);
    // The fixed cost on top of the text's length makes a great many tiny entries use up the budget
    // too.
    kept_.Take(kCostOfACell + names_.back().size() + sheetParts_.back().size());
  }
}

const ZipEntryInfo& XlsxReader::Entry(const std::string& name) const {
  const ZipEntryInfo* entry = zip_->Find(name);
  if (!entry) throw NotAWorkbookError("В книге \"" + path_ + "\" нет части \"" + name + "\"");
  return *entry;
}

std::vector<XlsxReader::Relationship> XlsxReader::ReadRelationships(const std::string& relsPart) {
  std::vector<Relationship> found;
  // Having no relationships part is allowed and gives an empty list; the callers then fall back to
  // the usual part names.
  if (!zip_->Find(relsPart)) return found;
  PartXml xml(*zip_, Entry(relsPart), kPartLimit,
              "Файл \"" + path_ + "\" не является книгой .xlsx: часть \"" + relsPart + "\" повреждена");
  while (xml.Next()) {
    if (!xml.IsStart() || xml.Name() != u"Relationship") continue;
    const auto a = xml.Attributes();
    found.push_back({Utf8(a.value(QLatin1String("Id"))), Utf8(a.value(QLatin1String("Type"))),
                     Utf8(a.value(QLatin1String("Target")))});
    kept_.Take(kCostOfACell + found.back().id.size() + found.back().type.size() + found.back().target.size());
  }
  return found;
}

// The area runs from row 1 and column 1 to the two limits, inclusive. The result is keyed by row
// and column, and holds only cells present in the file; if one position occurs twice, the later
// cell replaces the earlier. Of sheets with the same name the first is read.
std::optional<SheetTexts> XlsxReader::Sheet(const std::string& name, int maxRow, int maxColumn) {
  size_t index = 0;
  while (index < names_.size() && names_[index] != name) ++index;
  if (index == names_.size()) return std::nullopt;
  if (sheetParts_[index].empty())
    throw NotAWorkbookError("В книге \"" + path_ + "\" не найдена часть листа \"" + name + "\"");
  const std::string damaged = "Лист \"" + name + "\" книги \"" + path_ + "\" поврежден";
  // This always throws, and the code after each call relies on it: the reference or number just
  // tested is used without another check.
  const auto broken = [&] { throw NotAWorkbookError(damaged); };

  SheetTexts cells;
  // The shared texts the area uses, by their number: each kept once, for
  // all the cells that show it, and filled in when the shared texts are read.
  struct SharedText {
    std::shared_ptr<std::string> text = std::make_shared<std::string>();
    bool found = false;
  };
  std::map<long long, SharedText> shared;
  PartXml xml(*zip_, Entry(sheetParts_[index]), kPartLimit, damaged);
  // Counted wide: a row or cell without its reference follows the one
  // before, whatever number that one claimed.
  long long row = 0, column = 0;
  // Far above what an int limit can reach, so a capped row stays outside the area, and adding 1
  // for the next unnumbered row cannot overflow.
  constexpr long long kBeyondAnySheet = 1LL << 32;
  while (xml.Next()) {
    if (!xml.IsStart()) continue;
    if (xml.Name() == u"row") {
      bool ok = false;
      const long long r = xml.Attributes().value(QLatin1String("r")).toLongLong(&ok);
      row = std::min(ok ? r : row + 1, kBeyondAnySheet);
      column = 0;
      continue;
    }
    if (xml.Name() != u"c") continue;
    const auto a = xml.Attributes();
    const std::string type = Utf8(a.value(QLatin1String("t")));
    if (a.hasAttribute(QLatin1String("r"))) {
      const auto at = ParseCellReference(Utf8(a.value(QLatin1String("r"))));
      if (!at) broken();
      // The cell's own reference overrides the row element's number as well. After "C5", a cell
      // without a reference is taken as row 5, column 4.
      row = at->first;
      column = at->second;
    } else {
      ++column;
    }
    // This check also makes the later casts to int lossless. A skipped cell costs nothing from the
    // budget and does not mark its shared text as wanted.
    if (row < 1 || row > maxRow || column < 1 || column > maxColumn) {
      xml.Skip();
      continue;
    }
    // The cell's value: <v> or, for an inline text, the runs of <is>.
    std::string value, inlineText;
    kept_.Take(kCostOfACell);
    while (xml.Next()) {
      if (xml.IsEnd() && xml.Name() == u"c") break;
      if (!xml.IsStart()) continue;
      if (xml.Name() == u"v") {
        // A repeated <v> replaces the value, whereas the <t> pieces of an inline text are joined
        // in order.
        value.clear();
        xml.AppendElementText(value, kept_);
      } else if (xml.Name() == u"t") {
        xml.AppendElementText(inlineText, kept_);
      } else if (xml.Name() == u"rPh") {
        xml.Skip();  // phonetic reading, not the text
      }
    }
    const std::pair<int, int> at{static_cast<int>(row), static_cast<int>(column)};
    if (type == "s") {
      bool ok = false;
      const long long number = QString::fromStdString(value).trimmed().toLongLong(&ok);
      if (!ok || number < 0) broken();
      // Cells with the same number share one string. It is still empty here; the cell holds a
      // pointer to it, so filling it below reaches all of them at once.
      const auto [slot, fresh] = shared.try_emplace(number);
      if (fresh) kept_.Take(kCostOfACell);
      cells[at] = CellText(std::shared_ptr<const std::string>(slot->second.text));
    } else {
      // Other types, numbers and formula results included, keep their value as the text stored in
      // the file.
      cells[at] = CellText(UnescapeStored(type == "inlineStr" ? std::move(inlineText) : std::move(value)));
    }
  }
  if (shared.empty()) return cells;

  if (sharedStringsPart_.empty()) sharedStringsPart_ = "xl/sharedStrings.xml";
  PartXml strings(*zip_, Entry(sharedStringsPart_), kPartLimit,
                  "Часть \"" + sharedStringsPart_ + "\" книги \"" + path_ + "\" повреждена");
  long long current = -1;
  while (strings.Next()) {
    if (!strings.IsStart() || strings.Name() != u"si") continue;
    // Shared texts are numbered from 0 by their order in the part, so the counter must advance for
    // unwanted ones too.
    const auto wanted = shared.find(++current);
    if (wanted == shared.end()) {
      strings.Skip();
      continue;
    }
    std::string text;
    while (strings.Next()) {
      if (strings.IsEnd() && strings.Name() == u"si") break;
      if (!strings.IsStart()) continue;
      // A text with mixed formatting is split into runs, each with its own <t>: "Hel" and "lo" are
      // joined to "Hello". The escapes are resolved after joining.
      if (strings.Name() == u"t") strings.AppendElementText(text, kept_);
      else if (strings.Name() == u"rPh") strings.Skip();
    }
    *wanted->second.text = UnescapeStored(std::move(text));
    wanted->second.found = true;
  }
  // A number beyond the end of the shared texts means a damaged sheet, rather than a cell silently
  // shown as empty.
  for (const auto& [number, text] : shared)
    if (!text.found) broken();
  return cells;
}

}  // namespace vx::sheet
