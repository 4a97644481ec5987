#pragma once
// The files given to the program on its command line ("Open with" in a file
// manager, a desktop entry's %F, a shell).
#include <string>
#include <vector>

namespace vx {

// The arguments after the program's name, those Qt took for itself already
// removed, as full paths in the order given. Relative paths are taken from
// `currentDir`; a first "--" only ends the options and is dropped.
std::vector<std::string> FilesFromArguments(const std::vector<std::string>& args,
                                            const std::string& currentDir);

}  // namespace vx
