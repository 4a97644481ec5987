/*
 * Reads a workbook back for the tests by unzipping single parts and searching their XML as plain
 * text, without a parser. Part fetches the text with a new unzip run on each call, nothing being
 * kept between calls; Elements cuts it into elements, and Attribute and Inner take values out of
 * those. Cells and NumberFormat join several parts, following the indexes that cells hold into the
 * shared strings and the styles. A part that is not there reads as empty text.
 */
#include "tests/report/XlsxParts.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vx::test {
namespace {

// The ampersand comes last, so that text is unescaped once only: "&amp;lt;" becomes "&lt;" and not
// "<".
std::string Unescape(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    const std::string f = from;
    // Each replacement is one character long, and the search goes on right behind it.
    for (size_t pos = 0; (pos = text.find(f, pos)) != std::string::npos; pos += 1)
      text.replace(pos, f.size(), to);
  }
  return text;
}

// Concatenated text of every <t> element in `xml`.
std::string TextOf(const std::string& xml) {
  std::string text;
  // A string with mixed formatting holds one <t> for each run, and these are joined in order. A
  // self-closed <t/> has no closing tag and adds nothing.
  for (const std::string& t : Elements(xml, "t")) {
    const size_t open = t.find('>');
    const size_t close = t.rfind("</t>");
    if (open != std::string::npos && close != std::string::npos && close > open)
      text += t.substr(open + 1, close - open - 1);
  }
  return Unescape(text);
}

// Gives what lies between the first '>' and the last closing tag: "5" for "<v>5</v>". A
// self-closed element gives an empty string.
std::string Inner(const std::string& element, const std::string& tag) {
  const size_t open = element.find('>');
  const size_t close = element.rfind("</" + tag + ">");
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return element.substr(open + 1, close - open - 1);
}

// Inside single quotes the shell leaves all but the quote itself alone, so a quote closes the
// string, adds an escaped one and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

// Columns count from 1 and there is no zero digit, hence the c - 1. Column 28 gives 'B' (27 % 26 =
// 1), then c = 1 gives 'A': "AB".
std::string A1(int row, int column) {
  std::string letters;
  for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

// An element ends at the first closing tag of its name, so the tag asked for must not nest within
// itself.
std::vector<std::string> Elements(const std::string& xml, const std::string& tag) {
  std::vector<std::string> found;
  const std::string open = "<" + tag;
  const std::string close = "</" + tag + ">";
  size_t pos = 0;
  while ((pos = xml.find(open, pos)) != std::string::npos) {
    const size_t after = pos + open.size();
    // The character after the name tells "<c " from "<cols>" and "<sheet " from "<sheets>".
    if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '>' && xml[after] != '/')) {
      pos = after;
      continue;
    }
    const size_t tagEnd = xml.find('>', pos);
    if (tagEnd == std::string::npos) break;
    size_t end = tagEnd + 1;
    if (xml[tagEnd - 1] != '/') {
      const size_t c = xml.find(close, tagEnd);
      end = c == std::string::npos ? xml.size() : c + close.size();
    }
    found.push_back(xml.substr(pos, end - pos));
    pos = end;
  }
  return found;
}

std::string Attribute(const std::string& element, const std::string& name) {
  const std::string tag = element.substr(0, element.find('>'));
  // The leading space keeps "s" from matching the end of "spans".
  const std::string key = " " + name + "=\"";
  const size_t pos = tag.find(key);
  if (pos == std::string::npos) return {};
  const size_t start = pos + key.size();
  return Unescape(tag.substr(start, tag.find('"', start) - start));
}

XlsxBook::XlsxBook(std::string path) : path_(std::move(path)) {}

std::string XlsxBook::Part(const std::string& name) const {
  // The command goes through a shell, so both names are quoted. Errors are dropped, and a missing
  // part shows only as empty output.
  const std::string command = "unzip -p " + ShellQuote(path_) + " " + ShellQuote(name) + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run unzip");
  std::string xml;
  std::array<char, 65536> buf;
  size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) xml.append(buf.data(), n);
  return xml;
}

std::vector<std::string> XlsxBook::SheetNames() const {
  std::vector<std::string> names;
  for (const std::string& sheet : Elements(Part("xl/workbook.xml"), "sheet"))
    names.push_back(Attribute(sheet, "name"));
  return names;
}

std::string XlsxBook::SheetXml(int sheet) const {
  return Part("xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
}

std::map<std::string, XlsxCell> XlsxBook::Cells(int sheet) const {
  std::vector<std::string> shared;
  // Every <si> takes a place, even an empty one, since cells refer to strings by position.
  for (const std::string& si : Elements(Part("xl/sharedStrings.xml"), "si")) shared.push_back(TextOf(si));

  std::map<std::string, XlsxCell> cells;
  for (const std::string& c : Elements(SheetXml(sheet), "c")) {
    XlsxCell cell;
    const std::string s = Attribute(c, "s");
    cell.style = s.empty() ? 0 : std::stoi(s);
    const std::string t = Attribute(c, "t");
    const std::string v = Unescape(Inner(Elements(c, "v").empty() ? std::string() : Elements(c, "v")[0], "v"));
    if (t == "s") {
      cell.type = "s";
      // The value is an index from 0: 2 means the third string, and one past the table throws.
      cell.value = shared.at(static_cast<size_t>(std::stoi(v)));
    } else if (t == "inlineStr" || t == "str") {
      cell.type = "s";
      // A formula's text result stands in <v>, an inline string in <t> elements; both are reported
      // as type "s".
      cell.value = t == "str" ? v : TextOf(c);
    } else if (!v.empty()) {
      cell.type = "n";
      cell.value = v;
    }
    cells[Attribute(c, "r")] = cell;
  }
  return cells;
}

std::string XlsxBook::ChartXml() const { return Part("xl/charts/chart1.xml"); }

std::string XlsxBook::NumberFormat(const XlsxCell& cell) const {
  const std::string styles = Part("xl/styles.xml");
  // Only the entries within cellXfs count, because cellStyleXfs holds <xf> elements too and would
  // shift the index.
  const std::vector<std::string> xfs = Elements(Inner(Elements(styles, "cellXfs").at(0), "cellXfs"), "xf");
  const std::string id = Attribute(xfs.at(static_cast<size_t>(cell.style)), "numFmtId");
  // Built-in formats have no numFmt entry to look up: 0 is General and 49 is text.
  if (id.empty() || id == "0") return "General";
  if (id == "49") return "@";
  for (const std::string& fmt : Elements(styles, "numFmt"))
    if (Attribute(fmt, "numFmtId") == id) return Attribute(fmt, "formatCode");
  return "builtin " + id;
}

}  // namespace vx::test
