#include "tests/report/PdfText.h"

#include <charconv>
#include <regex>

#include "tests/spreadsheet/XlsxTestSupport.h"

namespace vx::test {

bool HavePoppler() { return !RunCommand("command -v pdftotext && command -v pdfinfo").empty(); }

int PdfPageCount(const std::string& pdf) {
  std::smatch match;
  const std::string info = RunCommand("pdfinfo " + ShellQuote(pdf) + " 2>/dev/null");
  if (!std::regex_search(info, match, std::regex("(^|\n)Pages:\\s*([0-9]+)"))) return -1;
  return std::stoi(match[2]);
}

std::string PdfPageText(const std::string& pdf, int page, bool layout) {
  const std::string n = std::to_string(page);
  return RunCommand("pdftotext -enc UTF-8 " + std::string(layout ? "-layout " : "") + "-f " + n + " -l " + n + " " +
                    ShellQuote(pdf) + " -");
}

std::vector<PdfWord> PdfWords(const std::string& pdf, int first, int last) {
  std::string range = "-f " + std::to_string(first);
  if (last > 0) range += " -l " + std::to_string(last);
  const std::string html = RunCommand("pdftotext -enc UTF-8 -bbox " + range + " " + ShellQuote(pdf) + " -");
  static const std::regex kTag(
      "<page |<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" yMax=\"([^\"]+)\">([^<]*)</word>");
  std::vector<PdfWord> words;
  int page = first - 1;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTag); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (!m[1].matched) {
      ++page;
      continue;
    }
    std::string text = m[5];
    for (const auto& [entity, c] : {std::pair<const char*, const char*>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                    {"&amp;", "&"}})
      for (size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), c);
    // Read whatever the locale's decimal mark.
    const auto number = [&](int i) {
      double value = 0;
      const std::string digits = m[i];
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
      return value;
    };
    words.push_back({text, number(1), number(2), number(3), number(4), page});
  }
  return words;
}

}  // namespace vx::test
