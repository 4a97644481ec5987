// Parts of the library's output that are set right afterwards: marker
// names in charts, the axes' linked number formats, the exact anchors of
// embedded charts in drawings, and the application named in the document
// properties.
#include "xlsx/LibraryOutputFixups.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/Version.h"

namespace vx::sheet {
namespace {

// The library writes the short and long bar markers with names the file
// format does not know; the valid names are "dot" and "dash".
void FixMarkerSymbols(std::string& xml) {
  const auto replace = [&](const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = xml.find(from, pos)) != std::string::npos; pos += to.size())
      xml.replace(pos, from.size(), to);
  };
  replace("<c:symbol val=\"short_dash\"/>", "<c:symbol val=\"dot\"/>");
  replace("<c:symbol val=\"long_dash\"/>", "<c:symbol val=\"dash\"/>");
}

std::string XmlUnescape(std::string text) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  for (const auto& [entity, c] : kEntities) {
    const std::string e = entity;
    for (size_t pos = 0; (pos = text.find(e, pos)) != std::string::npos; ++pos) text.replace(pos, e.size(), 1, c);
  }
  return text;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Axes linked to their source show the source cells' format; the file says
// which format that is, as the application writes it, so that readers
// without the cached values (the library keeps none while streaming rows)
// still show dates on the time axis. `tag` is "c:xVal" or "c:yVal"; the
// library writes the X axis first.
void LinkAxisFormat(std::string& xml, const Workbook& workbook, const std::string& tag, int axis) {
  const std::string open = "<" + tag + "><c:numRef><c:f>";
  const size_t start = xml.find(open);
  if (start == std::string::npos) return;
  const size_t end = xml.find("</c:f>", start);
  if (end == std::string::npos) return;
  std::optional<CellRef> ref;
  try {
    ref = ParseReference(workbook, "=" + XmlUnescape(xml.substr(start + open.size(), end - start - open.size())));
  } catch (const SheetError&) {
    return;
  }
  if (!ref) return;
  const std::string code = ref->sheet->NumberFormatAt(ref->row1, ref->col1);
  if (code == "General") return;
  const std::string linked = "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
  size_t pos = xml.find("<c:valAx>");
  for (int i = 0; i < axis && pos != std::string::npos; ++i) pos = xml.find("<c:valAx>", pos + 1);
  if (pos == std::string::npos) return;
  const size_t closing = xml.find("</c:valAx>", pos);
  pos = xml.find(linked, pos);
  if (pos == std::string::npos || pos > closing) return;
  xml.replace(pos, linked.size(), "<c:numFmt formatCode=\"" + XmlEscape(code) + "\" sourceLinked=\"1\"/>");
}

// The library places charts in whole pixels (1 pt comes out as 0.75 pt);
// the anchors are rewritten from the shapes' points, exactly, in EMU
// (12,700 to the point), over the sheet's columns and rows.
constexpr long long kEmuPerPoint = 12700, kEmuPerPixel = 9525;

long long ColumnEmu(const Worksheet& sheet, int column) {
  const auto width = sheet.ColumnWidth(column);
  if (!width) return 64 * kEmuPerPixel;  // the default 8.43 characters
  if (*width <= 0) return 0;
  const long long pixels = *width < 1 ? static_cast<long long>(*width * 12 + 0.5)
                                      : static_cast<long long>(*width * 7 + 0.5) + 5;
  return pixels * kEmuPerPixel;
}

std::string AnchorPoint(const Worksheet& sheet, const char* tag, double xPt, double yPt) {
  long long x = std::llround(xPt * kEmuPerPoint), y = std::llround(yPt * kEmuPerPoint);
  int col = 0;
  for (long long w; (w = ColumnEmu(sheet, col + 1)) <= x && col < kMaxColumns - 1; ++col) x -= w;
  const long long rowEmu = 20 * kEmuPerPixel;  // rows keep the default 15 pt
  const long long row = std::min<long long>(y / rowEmu, kMaxRows - 1);
  y -= row * rowEmu;
  return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
         std::to_string(x) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
         std::to_string(y) + "</xdr:rowOff></xdr:" + tag + ">";
}

void PlaceCharts(std::string& xml, const Worksheet& sheet) {
  size_t pos = 0;
  for (const Chart* chart : sheet.EmbeddedCharts()) {
    const size_t from = xml.find("<xdr:from>", pos);
    const size_t to = xml.find("</xdr:to>", from);
    if (from == std::string::npos || to == std::string::npos) return;
    const Shape& s = chart->GetShape();
    const std::string anchor = AnchorPoint(sheet, "from", s.Left(), s.Top()) +
                               AnchorPoint(sheet, "to", s.Left() + s.Width(), s.Top() + s.Height());
    xml.replace(from, to + 9 - from, anchor);
    pos = from + anchor.size();
  }
}

}  // namespace

void FixChartPart(std::string& xml, const Workbook& workbook) {
  FixMarkerSymbols(xml);
  LinkAxisFormat(xml, workbook, "c:xVal", 0);
  LinkAxisFormat(xml, workbook, "c:yVal", 1);
}

void PlaceChartsExactly(std::string& xml, const Worksheet& sheet) { PlaceCharts(xml, sheet); }

void NameTheApplication(std::string& xml) {
  const auto replace = [&](const std::string& tag, const std::string& value) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const size_t start = xml.find(open);
    const size_t end = start == std::string::npos ? start : xml.find(close, start);
    if (end == std::string::npos) return;
    xml.replace(start + open.size(), end - start - open.size(), value);
  };
  // The version in the part's form "XX.YYYY": major, then minor.
  const char* version = kProgramVersion;
  char* dot = nullptr;
  const long major = std::strtol(version, &dot, 10);
  const long minor = *dot == '.' ? std::strtol(dot + 1, nullptr, 10) : 0;
  char appVersion[32];
  std::snprintf(appVersion, sizeof appVersion, "%02ld.%04ld", major % 100, minor % 10000);
  replace("Application", XmlEscape(kProgramName));
  replace("AppVersion", appVersion);
}

}  // namespace vx::sheet
