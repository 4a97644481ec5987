#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace vx {
namespace {

TEST(CommandLine, ArgumentsBecomeFullPathsInTheirOrder) {
  using Files = std::vector<std::string>;
  struct Case {
    Files args;
    Files files;
  } cases[] = {
      {{}, {}},
      {{"b.txt", "/data/a.txt", "./sub/../Склад 1.txt"},
       {"/work/dir/b.txt", "/data/a.txt", "/work/dir/Склад 1.txt"}},
      // Only the first "--" ends the options; a later one is a file's name.
      {{"--", "-dash.txt", "--"}, {"/work/dir/-dash.txt", "/work/dir/--"}},
      // Bytes that are not UTF-8 name a file all the same.
      {{"\xCA\xE0\xEC\xE5\xF0\xE0.txt"}, {"/work/dir/\xCA\xE0\xEC\xE5\xF0\xE0.txt"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilesFromArguments(c.args, "/work/dir"), c.files) << ::testing::PrintToString(c.args);
}

}  // namespace
}  // namespace vx
