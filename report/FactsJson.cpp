/*
 * Turns a report's facts into indented JSON text and reads the list of sources back out of such
 * text. Writing goes through SourceObject for each source, which pairs the cells of its row with
 * fixed keys by position. Reading takes only the series, file, path, hash and size of each source,
 * so those keys must stay the same on both sides. Text that fails the checks on size, syntax,
 * format or source list ends in NoSourcesTableError.
 */
#include "report/FactsJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace vx {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The keys of a source's row, in the order of its columns.
constexpr const char* kSourceKeys[] = {"series", "file",     "path",     "device", "label", "multiplier", "addend",
                                       "readings", "first", "last", "size", "modified", "sha256"};

QJsonValue CellValue(const InfoCell& cell) {
  if (cell.kind == InfoCell::Kind::Count) return cell.number;
  return Q(InfoCellText(cell));
}

QJsonObject SourceObject(const SourceFacts& source) {
  const std::vector<std::string> captions = SourceCaptions();
  const std::vector<InfoCell> cells = SourceRow(source);
  QJsonObject object;
  for (size_t i = 0; i < cells.size(); ++i) {
    // A cell beyond the fixed keys is stored under its caption, so a longer row loses nothing.
    const QString key = i < std::size(kSourceKeys) ? QString::fromLatin1(kSourceKeys[i]) : Q(captions[i]);
    object[key] = CellValue(cells[i]);
  }
  QJsonArray label;
  for (const std::string& line : source.labelBlock) label.append(Q(line));
  // Replaces the text the loop stored under "label" with an array, one element per line.
  object["label"] = label;
  object["labelCut"] = source.labelBlockCut;
  if (!source.layout.empty()) object["layout"] = Q(source.layout);
  return object;
}

[[noreturn]] void NotFacts(const std::string& why) {
  throw NoSourcesTableError("В файле " + std::string(kFactsFileName) + " нет сведений об источниках отчета: " + why);
}

}  // namespace

std::string FactsJson(const ReportFacts& facts, const std::string& setupJson) {
  QJsonObject root;
  root["format"] = kFactsFormat;
  root["madeAt"] = Q(IsoMoment(facts.madeAt));
  QJsonArray general;
  for (const InfoFact& fact : GeneralFacts(facts))
    general.append(QJsonObject{{"caption", Q(fact.caption)}, {"value", Q(InfoCellText(fact.value))}});
  root["facts"] = general;
  QJsonArray sources;
  for (const SourceFacts& source : facts.sources) sources.append(SourceObject(source));
  // Written even when empty, since RecordedSourcesOfFacts refuses facts without this array.
  root["sources"] = sources;
  QJsonArray leftOut;
  for (const LeftOutSource& source : facts.leftOut)
    leftOut.append(QJsonObject{{"series", Q(source.seriesName)},
                               {"file", Q(source.fileName)},
                               {"path", Q(source.path)},
                               {"reason", Q(source.reason)}});
  if (!leftOut.isEmpty()) root["leftOut"] = leftOut;
  if (!setupJson.empty()) root["setup"] = QJsonDocument::fromJson(QByteArray::fromStdString(setupJson)).object();
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

std::vector<RecordedSource> RecordedSourcesOfFacts(const std::string& json) {
  if (json.size() > kMaxFactsSize) NotFacts("файл слишком велик");
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) NotFacts("это не JSON");
  const QJsonObject root = document.object();
  // toInt gives 0 for a missing or non-numeric format, which is refused too.
  if (root["format"].toInt() != kFactsFormat) NotFacts("другой формат");
  if (!root["sources"].isArray()) NotFacts("нет списка источников");
  std::vector<RecordedSource> sources;
  for (const QJsonValue& value : root["sources"].toArray()) {
    // An entry that is no object reads as an empty one and still yields a record, with empty
    // texts.
    const QJsonObject source = value.toObject();
    RecordedSource recorded;
    recorded.seriesName = source["series"].toString().toStdString();
    recorded.fileName = source["file"].toString().toStdString();
    recorded.path = source["path"].toString().toStdString();
    recorded.sha256 = source["sha256"].toString().toStdString();
    const double size = source["size"].toDouble(-1);
    // The range is tested before the cast, which is undefined for a double out of range. Up to
    // 2^53 a double holds every whole number exactly; 10.5 casts to 10, differs and is dropped, as
    // is the -1 of a missing size.
    if (size >= 0 && size <= 9007199254740992.0 && size == static_cast<double>(static_cast<std::uint64_t>(size)))
      recorded.size = static_cast<std::uint64_t>(size);
    sources.push_back(std::move(recorded));
  }
  return sources;
}

}  // namespace vx
