/*
 * Turns arguments into normalized full paths by text alone, so a file that does not exist is still
 * listed.
 */
#include "app/CommandLine.h"

#include <filesystem>

namespace vx {

std::vector<std::string> FilesFromArguments(const std::vector<std::string>& args,
                                            const std::string& currentDir) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  bool first = true;
  for (const std::string& arg : args) {
    // Only the very first argument can end the options; a later "--" is kept as a file name.
    const bool endOfOptions = first && arg == "--";
    first = false;
    if (endOfOptions || arg.empty()) continue;
    // The settings file remembers full paths, whatever the user typed.
    const fs::path path(arg);
    // With currentDir "/d/e", "../a.txt" becomes "/d/a.txt".
    files.push_back((path.is_absolute() ? path : fs::path(currentDir) / path)
                        .lexically_normal()
                        .string());
  }
  return files;
}

}  // namespace vx
