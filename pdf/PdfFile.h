#pragma once
// A PDF file read through its cross-reference tables: the newest version of
// each object, the page tree, and each revision the file was written in (the
// first, then one per incremental update). Only what the program writes is
// read: cross-reference tables, not streams (a file of that form is refused
// with a message saying so). The file's bytes are the caller's and must
// outlive the object.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfObject.h"

namespace vx::pdf {

// An object of the file: its value and, for a stream, its data as stored.
struct Indirect {
  Ref ref;
  Object value;
  std::optional<std::string_view> stream;
  std::size_t offset = 0;  // where "N G obj" begins
};

// An object as one revision writes it.
struct RevisionObject {
  Ref ref;
  std::size_t offset = 0;
};

// One cross-reference section and the bytes it ends.
struct Revision {
  std::size_t xrefOffset = 0;
  // Just after its "%%EOF" and the line end that follows it.
  std::size_t end = 0;
  // The objects this revision writes (in use).
  std::vector<RevisionObject> objects;
  // The trailer's /Size of the revision before (0 for the first).
  long long sizeBefore = 0;
};

class PdfFile {
 public:
  // Revisions one file may have, and pages it may list.
  static constexpr std::size_t kMaxRevisions = 1000;
  static constexpr std::size_t kMaxPages = 100000;
  // Entries of all its tables together (a report has some hundreds).
  static constexpr std::size_t kMaxEntries = 1000000;

  // Throws PdfError when the bytes are no PDF or its tables cannot be read.
  explicit PdfFile(std::string_view bytes);

  std::string_view Bytes() const { return bytes_; }
  const Dict& Trailer() const { return trailer_; }
  std::size_t StartXref() const { return startXref_; }
  // The trailer's /Size: one more than the highest object number.
  long long Size() const { return size_; }
  Ref Root() const;
  const std::vector<Revision>& Revisions() const { return revisions_; }  // oldest first

  bool Has(Ref ref) const;
  // Throws PdfError when there is no such object or it cannot be read.
  Indirect Load(Ref ref) const;
  // The version of an object a revision wrote (see Revision::objects).
  Indirect LoadVersion(const RevisionObject& object) const { return LoadAt(object.ref, object.offset, true); }
  // A reference followed (a few steps at most); anything else as it is.
  Object Resolve(const Object& object) const;
  // The value of `key` in `dict`, followed; null when absent.
  Object Get(const Dict& dict, std::string_view key) const;
  // The leaves of the page tree in order.
  std::vector<Ref> Pages() const;

 private:
  struct Entry {
    std::size_t offset = 0;
    int generation = 0;
    bool inUse = false;
  };
  void ReadSections();
  Dict ReadSection(std::size_t offset, Revision& revision);
  std::size_t EndOfRevision(std::size_t from) const;
  Indirect LoadAt(Ref ref, std::size_t offset, bool withStream) const;

  std::string_view bytes_;
  Dict trailer_;
  std::size_t startXref_ = 0;
  long long size_ = 0;
  std::map<long long, Entry> entries_;  // the newest entry of each number
  std::size_t entryCount_ = 0;
  std::vector<Revision> revisions_;
};

// The data of a stream, decoded where it is compressed with /FlateDecode
// (the one filter the program reads); at most `maxSize` bytes, PdfError
// beyond.
std::string StreamData(const Indirect& object, std::size_t maxSize);

}  // namespace vx::pdf
