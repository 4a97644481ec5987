#pragma once
// An incremental update (ISO 32000-1, 7.5.6): objects appended to a finished
// file with a cross-reference table of their own and a trailer pointing back
// to the table before, so that the file's own bytes stay as they were
// written. Readers take the newest version of each object. The document
// information, the embedded facts and each signature go into a file this way.
#include <map>
#include <string>
#include <string_view>

#include "pdf/PdfFile.h"

namespace vx::pdf {

class PdfUpdate {
 public:
  explicit PdfUpdate(const PdfFile& file);

  // A number no object of the file has yet.
  Ref NewObject();
  // The object's new version (or a new object): its value, a stream with
  // its data (the dictionary's /Length is set; compressed with /FlateDecode
  // when asked), or its text as written between "obj" and "endobj".
  void Put(Ref ref, const Object& value);
  void PutStream(Ref ref, Dict dict, std::string_view data, bool compressed = false);
  void PutText(Ref ref, std::string body);
  // An entry of the new trailer (/Info); /Size, /Root, /ID and /Prev are
  // carried over.
  void SetTrailer(const std::string& key, const Object& value);

  // The file's bytes with the update appended.
  std::string AppendTo(std::string_view pdf) const;

 private:
  const PdfFile& file_;
  long long size_;
  std::map<Ref, std::string> bodies_;
  Dict trailer_;
};

}  // namespace vx::pdf
