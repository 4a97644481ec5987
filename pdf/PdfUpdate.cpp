/*
 * Collects new object bodies in memory and writes them after a finished file, followed by a
 * cross-reference table and a trailer that links to the earlier table. Numbers for new objects
 * continue from the file's own size. The PdfFile is held by reference and must outlive the update,
 * and AppendTo must get the same bytes that PdfFile describes, because the offsets and /Prev refer
 * to them.
 */
#include "pdf/PdfUpdate.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace vx::pdf {

PdfUpdate::PdfUpdate(const PdfFile& file) : file_(file), size_(file.Size()) {
  for (const char* key : {"Root", "Info", "ID"})
    if (const Object* value = file.Trailer().Find(key)) trailer_.Set(key, *value);
}

Ref PdfUpdate::NewObject() { return {size_++, 0}; }

void PdfUpdate::Put(Ref ref, const Object& value) { PutText(ref, Serialize(value) + "\n"); }

void PdfUpdate::PutStream(Ref ref, Dict dict, std::string_view data, bool compressed) {
  // Declared outside the branch because data becomes a view of it and is read until the body is
  // built.
  std::string deflated;
  if (compressed) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    deflated.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
      throw PdfError("Не удается сжать поток PDF");
    // compressBound gave the worst case; compress2 has put the real length into size.
    deflated.resize(size);
    data = deflated;
    dict.Set("Filter", Object::Name("FlateDecode"));
  }
  dict.Set("Length", Object::Integer(static_cast<long long>(data.size())));
  std::string body = Serialize(Object::Of(std::move(dict)));
  body += "\nstream\n";
  body.append(data);
  body += "\nendstream\n";
  PutText(ref, std::move(body));
}

void PdfUpdate::PutText(Ref ref, std::string body) {
  // A new object's number must come from NewObject first, which raises size_ past it.
  if (ref.number <= 0 || ref.number >= size_) throw PdfError("Номер объекта вне таблицы объектов PDF");
  if (!body.empty() && body.back() != '\n') body += '\n';
  // A second body for the same reference replaces the first.
  bodies_[ref] = std::move(body);
}

void PdfUpdate::SetTrailer(const std::string& key, const Object& value) { trailer_.Set(key, value); }

std::string PdfUpdate::AppendTo(std::string_view pdf) const {
  std::string out(pdf);
  if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += '\n';
  std::vector<std::pair<Ref, std::size_t>> offsets;
  for (const auto& [ref, body] : bodies_) {
    offsets.emplace_back(ref, out.size());
    out += std::to_string(ref.number) + " " + std::to_string(ref.generation) + " obj\n" + body + "endobj\n";
  }
  const std::size_t xrefAt = out.size();
  out += "xref\n";
  // Runs of consecutive numbers share a subsection.
  for (std::size_t i = 0; i < offsets.size();) {
    // Numbers 3, 4 and 7 give two subsections, headed "3 2" and "7 1".
    std::size_t j = i + 1;
    while (j < offsets.size() && offsets[j].first.number == offsets[j - 1].first.number + 1) ++j;
    out += std::to_string(offsets[i].first.number) + " " + std::to_string(j - i) + "\n";
    for (; i < j; ++i) {
      char line[32];
      // The format requires entries of exactly 20 bytes, which is why a space precedes the line
      // feed.
      std::snprintf(line, sizeof line, "%010zu %05d n \n", offsets[i].second, offsets[i].first.generation);
      out += line;
    }
  }
  Dict trailer;
  trailer.Set("Size", Object::Integer(size_));
  for (const auto& [key, value] : trailer_.Entries()) trailer.Set(key, value);
  trailer.Set("Prev", Object::Integer(static_cast<long long>(file_.StartXref())));
  out += "trailer\n" + Serialize(Object::Of(std::move(trailer))) + "\nstartxref\n" + std::to_string(xrefAt) +
         "\n%%EOF\n";
  return out;
}

}  // namespace vx::pdf
