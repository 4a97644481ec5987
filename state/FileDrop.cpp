/*
 * Turns a drop into calls of a window's handlers: local paths are taken from the dragged URLs,
 * matched to the first kind that takes them, and handed over in one call per kind.
 */
#include "state/FileDrop.h"

#include <QMimeData>
#include <QUrl>

namespace vx {

std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

DropKind LoggerFilesDrop(std::function<void(const std::vector<std::string>&)> load) {
  return {[](const std::string&) { return true; }, std::move(load)};
}

const DropKind* FileDrop::KindOf(const std::string& path) const {
  for (const DropKind& kind : kinds_)
    if (kind.takes(path)) return &kind;
  return nullptr;
}

bool FileDrop::Takes(const std::vector<std::string>& files) const {
  for (const std::string& path : files)
    if (KindOf(path)) return true;
  return false;
}

void FileDrop::Open(const std::vector<std::string>& files) const {
  std::vector<std::vector<std::string>> byKind(kinds_.size());
  // A kind's distance from the start of kinds_ is its index in byKind. With kinds A and B,
  // dropping b1, a1, b2 opens {a1} with A, then {b1, b2} with B.
  for (const std::string& path : files)
    if (const DropKind* kind = KindOf(path))
      byKind[static_cast<size_t>(kind - kinds_.data())].push_back(path);
  for (size_t i = 0; i < kinds_.size(); ++i)
    if (!byKind[i].empty()) kinds_[i].open(byKind[i]);
}

}  // namespace vx
