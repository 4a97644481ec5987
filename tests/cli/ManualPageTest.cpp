#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/CliOptions.h"

namespace vx::cli {
namespace {

// The options a text names: "-o", "--output-dir", ... where a word starts.
std::set<std::string> OptionsNamed(const std::string& text) {
  static const std::regex option(R"((^|[\s(\[,|`])(--?[a-z][a-z-]*))");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator();
       ++it)
    names.insert((*it)[2]);
  return names;
}

// The manual page's entries are written from the option table, but the text
// around them by hand: it must name exactly the options that --help names.
TEST(ManualPage, NamesTheOptionsOfTheHelp) {
  std::ifstream in(VX_MANUAL_PAGE);
  ASSERT_TRUE(in) << VX_MANUAL_PAGE;
  std::stringstream page;
  page << in.rdbuf();
  // roff writes the minus sign of an option as "\-".
  const std::string text = std::regex_replace(page.str(), std::regex(R"(\\-)"), "-");
  const std::set<std::string> help = OptionsNamed(UsageText());
  EXPECT_TRUE(help.count("--output-dir") && help.count("-o") && help.count("--series"));
  EXPECT_EQ(OptionsNamed(text), help);
}

// The README's section on vexplot-report mirrors the manual page.
TEST(ManualPage, TheReadmeNamesTheOptionsOfTheHelp) {
  std::ifstream in(VX_README);
  ASSERT_TRUE(in) << VX_README;
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = readme.str();
  const size_t begin = text.find("\n### OPTIONS\n");
  const size_t end = text.find("\n### EXIT STATUS\n", begin);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(OptionsNamed(text.substr(begin, end - begin)), OptionsNamed(UsageText()));
}

}  // namespace
}  // namespace vx::cli
