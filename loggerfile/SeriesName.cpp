/*
 * Cuts a listing name and a logger identity out of plain strings, without opening the file; only
 * the listing name loses its extension.
 */
#include "loggerfile/SeriesName.h"

#include <string_view>

#include "common/TextFile.h"

namespace vx {

std::string SeriesNameFromPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  const std::string extension = name.substr(dot);
  // The search runs from the front and at the latest finds the extension at `dot`, so it cannot
  // fail: "a.tx.t" becomes "ax.t", ".txt" an empty name.
  name.erase(name.find(extension), extension.size());
  return name;
}

std::string LoggerIdentity(const std::optional<std::string>& deviceLine, const std::string& path) {
  if (deviceLine) {
    for (const std::string_view key : {std::string_view("серийный номер"), std::string_view("Серийный номер")}) {
      const size_t at = deviceLine->find(key);
      if (at == std::string::npos) continue;
      size_t start = at + key.size();
      while (start < deviceLine->size() && ((*deviceLine)[start] == ' ' || (*deviceLine)[start] == ':')) ++start;
      size_t end = start;
      while (end < deviceLine->size() && (*deviceLine)[end] != ',' && (*deviceLine)[end] != ';' &&
             (*deviceLine)[end] != ' ' && (*deviceLine)[end] != '\r')
        ++end;
      // An empty number is not accepted: the other spelling of the key is tried, then the file
      // name serves.
      if (end > start) return deviceLine->substr(start, end - start);
    }
  }
  const size_t slash = path.find_last_of('/');
  return DecodeText(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace vx
