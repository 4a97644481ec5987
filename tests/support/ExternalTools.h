#pragma once
// Programs a test asks about a written file, as another user's tools would
// read it (pdfsig, qpdf, ...).
#include <string>
#include <vector>

namespace vx::test {

bool HaveTool(const std::string& name);

struct ToolRun {
  int status = -1;  // -1 when it did not run or crashed
  std::string out, err;
};
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args);

}  // namespace vx::test
