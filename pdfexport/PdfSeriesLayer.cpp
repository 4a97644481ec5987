#include "pdfexport/PdfSeriesLayer.h"

#include <zlib.h>

#include <charconv>
#include <map>
#include <stdexcept>
#include <string_view>

namespace vx::sheet {

namespace {

// zlib's effort for the series' content: at its default (6) the path text
// of many series takes several times longer to compress than at 4, and
// comes out only a few per cent smaller.
constexpr int kSeriesEffort = 4;

std::string Compressed(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), kSeriesEffort) != Z_OK)
    throw std::runtime_error("Не удается сжать PDF: недостаточно памяти");
  out.resize(size);
  return out;
}

std::string NumberText(double value) {
  char digits[32];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// The whole number written after `key` (and blanks) in `text`, or -1.
long long NumberAfter(std::string_view text, std::string_view key) {
  const size_t at = text.find(key);
  if (at == std::string_view::npos) return -1;
  size_t from = at + key.size();
  while (from < text.size() && (text[from] == ' ' || text[from] == '\n' || text[from] == '\r')) ++from;
  long long value = -1;
  const auto [end, error] = std::from_chars(text.data() + from, text.data() + text.size(), value);
  return error == std::errc() && end != text.data() + from ? value : -1;
}

// The object number of each image of `pdf` one pixel wide, by its height;
// -1 for a height two such images share.
std::map<long long, long long> ImagesByHeight(std::string_view pdf) {
  std::map<long long, long long> images;
  constexpr std::string_view kImage = "/Subtype /Image";
  for (size_t at = pdf.find(kImage); at != std::string_view::npos; at = pdf.find(kImage, at + kImage.size())) {
    // "N 0 obj" before the dictionary, the dictionary up to its stream.
    const size_t header = pdf.rfind(" 0 obj", at);
    size_t numberAt = header;
    while (numberAt > 0 && pdf[numberAt - 1] >= '0' && pdf[numberAt - 1] <= '9') --numberAt;
    const size_t stream = pdf.find("stream", at);
    if (header == std::string_view::npos || numberAt == header || stream == std::string_view::npos) continue;
    long long number = -1;
    std::from_chars(pdf.data() + numberAt, pdf.data() + header, number);
    const std::string_view dictionary = pdf.substr(header, stream - header);
    const long long width = NumberAfter(dictionary, "/Width");
    const long long height = NumberAfter(dictionary, "/Height");
    if (width != 1) continue;
    images[height] = images.count(height) ? -1 : number;
  }
  return images;
}

}  // namespace

QImage PdfSeriesLayer::StandIn() const {
  QImage image(1, mark, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

std::optional<std::vector<PdfObjectText>> FormsForLayers(const QByteArray& pdf,
                                                         const std::vector<PdfSeriesLayer>& layers) {
  std::map<long long, long long> images = ImagesByHeight(std::string_view(pdf.constData(), pdf.size()));
  std::vector<PdfObjectText> forms;
  for (const PdfSeriesLayer& layer : layers) {
    if (!layer.drawn) continue;
    const auto image = images.find(layer.mark);
    if (image == images.end() || image->second < 0) return std::nullopt;
    const long long number = image->second;
    // The stand-in's unit square was drawn with its top-left corner at
    // `standInAt`, the picture upright: the form's matrix takes the
    // content's units onto that square the same way.
    const QRectF& box = layer.box;
    const std::string stream = Compressed(layer.content.Text());
    std::string body = "<<\n/Type /XObject\n/Subtype /Form\n/BBox [" + NumberText(box.left()) + " " +
                       NumberText(box.top()) + " " + NumberText(box.right()) + " " + NumberText(box.bottom()) +
                       "]\n/Matrix [1 0 0 -1 " + NumberText(-layer.standInAt.x()) + " " +
                       NumberText(layer.standInAt.y() + 1) + "]\n/Resources << >>\n/Filter /FlateDecode\n/Length " +
                       std::to_string(stream.size()) + "\n>>\nstream\n";
    body += stream;
    body += "\nendstream\n";
    forms.push_back({number, std::move(body)});
  }
  return forms;
}

}  // namespace vx::sheet
