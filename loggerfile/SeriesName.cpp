#include "loggerfile/SeriesName.h"

namespace vx {

std::string SeriesNameFromPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  const std::string extension = name.substr(dot);
  name.erase(name.find(extension), extension.size());
  return name;
}

}  // namespace vx
